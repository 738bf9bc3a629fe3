#include "calc/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace calc {

namespace {

using int128 = __int128;

constexpr int128 kMinCount = std::numeric_limits<std::int64_t>::min();
constexpr int128 kMaxCount = std::numeric_limits<std::int64_t>::max();

std::optional<Fixed4> fromWide(int128 count)
{
    if (count < kMinCount || count > kMaxCount)
        return std::nullopt;
    return Fixed4::fromCount(static_cast<std::int64_t>(count));
}

// Divides by a positive divisor and rounds the quotient to the nearest
// integer, ties to even.
int128 divideHalfEven(int128 value, int128 divisor)
{
    int128 q = value / divisor;
    int128 r = value % divisor; // same sign as value
    int128 twice = (r < 0 ? -r : r) * 2;
    if (twice > divisor || (twice == divisor && (q % 2) != 0))
        q += (value < 0) ? -1 : 1;
    return q;
}

bool startsWith(std::string_view text, std::size_t pos, std::string_view prefix)
{
    return !prefix.empty() && pos < text.size() && text[pos] == prefix[0] && prefix.size() <= text.size() - pos
        && std::memcmp(text.data() + pos, prefix.data(), prefix.size()) == 0;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A number read from a field text: digits × 10^exponent. The first 19
// significant digits are held as an integer; only a longer number keeps all
// its digits as text.
struct Decimal
{
    bool negative = false;
    std::uint64_t mantissa = 0;  // the first (up to 19) significant digits
    std::size_t significant = 0; // how many significant digits there are
    std::string longDigits;      // all significant digits, when more than 19
    std::int64_t exponent = 0;   // of the last significant digit

    bool isZero() const { return significant == 0; }
    std::string digits() const { return significant > 19 ? longDigits : std::to_string(mantissa); }
};

// Reads the text form shared by ParseReal and ParseFixed4: blanks, sign,
// whole-number digits with grouping characters, decimal part, exponent, blanks.
std::optional<Decimal> scanDecimal(std::string_view text, const Separators &seps)
{
    std::size_t pos = 0;
    const std::size_t end = text.size();
    while (pos < end && isBlank(text[pos]))
        ++pos;

    Decimal d;
    if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
        d.negative = text[pos] == '-';
        ++pos;
    }

    const auto takeDigit = [&d](char c) {
        if (d.significant == 0 && c == '0')
            return; // a leading zero
        if (d.significant < 19) {
            d.mantissa = d.mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        } else {
            if (d.longDigits.empty())
                d.longDigits = std::to_string(d.mantissa);
            d.longDigits.push_back(c);
        }
        ++d.significant;
    };

    std::size_t wholeCount = 0;
    for (;;) {
        if (pos < end && isDigit(text[pos])) {
            takeDigit(text[pos++]);
            ++wholeCount;
        } else if (wholeCount > 0 && !startsWith(text, pos, seps.decimal) && startsWith(text, pos, seps.grouping)) {
            pos += seps.grouping.size();
        } else {
            break;
        }
    }

    std::int64_t fractionCount = 0;
    if (startsWith(text, pos, seps.decimal)) {
        pos += seps.decimal.size();
        while (pos < end && isDigit(text[pos])) {
            takeDigit(text[pos++]);
            ++fractionCount;
        }
    }
    if (wholeCount == 0 && fractionCount == 0)
        return std::nullopt;

    std::int64_t exponent = 0;
    if (pos < end && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        bool negativeExponent = false;
        if (pos < end && (text[pos] == '+' || text[pos] == '-')) {
            negativeExponent = text[pos] == '-';
            ++pos;
        }
        if (pos >= end || !isDigit(text[pos]))
            return std::nullopt;
        // Saturate: any exponent this large already decides the outcome.
        constexpr std::int64_t kCap = 1'000'000'000;
        while (pos < end && isDigit(text[pos])) {
            exponent = std::min(kCap, exponent * 10 + (text[pos] - '0'));
            ++pos;
        }
        if (negativeExponent)
            exponent = -exponent;
    }

    while (pos < end && isBlank(text[pos]))
        ++pos;
    if (pos != end)
        return std::nullopt;

    d.exponent = exponent - fractionCount;
    return d;
}

// The first 15 significant digits of x > 0, rounded half to even by the
// standard library ("d.dddddddddddddde±xx"), and the decimal exponent of the first.
void fifteenDigits(double x, char (&digits)[15], int &exponent)
{
    char buffer[40];
    const char *end = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific, 14).ptr;
    const char *e = std::find(static_cast<const char *>(buffer), end, 'e');
    exponent = 0;
    for (const char *p = e + 2; p < end; ++p)
        exponent = exponent * 10 + (*p - '0');
    if (e[1] == '-')
        exponent = -exponent;
    digits[0] = buffer[0];
    std::memcpy(digits + 1, buffer + 2, 14);
}

} // namespace

std::optional<Fixed4> Fixed4::fromWhole(std::int64_t n)
{
    return fromWide(int128(n) * scale);
}

std::optional<Fixed4> add(Fixed4 a, Fixed4 b)
{
    return fromWide(int128(a.count()) + b.count());
}

std::optional<Fixed4> subtract(Fixed4 a, Fixed4 b)
{
    return fromWide(int128(a.count()) - b.count());
}

std::optional<Fixed4> multiply(Fixed4 a, Fixed4 b)
{
    // The product of two counts needs at most 126 bits.
    return fromWide(divideHalfEven(int128(a.count()) * b.count(), Fixed4::scale));
}

std::optional<Fixed4> multiply(std::int64_t whole, Fixed4 f)
{
    return fromWide(int128(whole) * f.count());
}

std::optional<double> ParseReal(std::string_view text, const Separators &seps)
{
    const std::optional<Decimal> d = scanDecimal(text, seps);
    if (!d)
        return std::nullopt;
    if (d->isZero())
        return d->negative ? -0.0 : 0.0;

    // Up to 15 digits are exact in a double, and so is 10^e up to e = 22:
    // one multiplication or division then rounds correctly (Clinger's fast path).
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                              1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (d->significant <= 15 && d->exponent >= -22 && d->exponent <= 22) {
        double value = static_cast<double>(d->mantissa);
        value = d->exponent < 0 ? value / kPowersOfTen[-d->exponent] : value * kPowersOfTen[d->exponent];
        return d->negative ? -value : value;
    }

    // Beyond 10^400 every value overflows, below 10^-400 every value is zero.
    const std::int64_t magnitude = d->exponent + static_cast<std::int64_t>(d->significant);
    if (magnitude > 400)
        return std::nullopt;
    if (magnitude < -400)
        return d->negative ? -0.0 : 0.0;

    // Otherwise the standard library's conversion, also correctly rounded.
    std::string normal = d->digits();
    normal += 'e';
    normal += std::to_string(d->exponent);
    double value = 0.0;
    const auto [ptr, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (ec == std::errc::result_out_of_range) {
        if (magnitude > 0)
            return std::nullopt;
        value = 0.0; // an underflow is no failure
    } else if (ec != std::errc() || ptr != normal.data() + normal.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return d->negative ? -value : value;
}

std::optional<Fixed4> ParseFixed4(std::string_view text, const Separators &seps)
{
    const std::optional<Decimal> d = scanDecimal(text, seps);
    if (!d)
        return std::nullopt;
    if (d->isZero())
        return Fixed4();

    // count = digits × 10^shift, rounded to an integer with ties to even.
    const std::int64_t shift = d->exponent + 4;
    const std::int64_t digitCount = static_cast<std::int64_t>(d->significant);
    if (digitCount + shift > 19)
        return std::nullopt; // at least 10^19 ten-thousandths
    if (digitCount + shift < 0)
        return Fixed4(); // below 0.00001: rounds to zero

    if (d->significant <= 19) {
        int128 count = d->mantissa;
        if (shift >= 0) {
            for (std::int64_t i = 0; i < shift; ++i)
                count *= 10;
        } else {
            int128 divisor = 1;
            for (std::int64_t i = 0; i < -shift; ++i)
                divisor *= 10;
            count = divideHalfEven(count, divisor);
        }
        return fromWide(d->negative ? -count : count);
    }

    // More than 19 digits: keep the first digitCount + shift of them and
    // round on the rest.
    const std::string digits = d->longDigits;
    const std::size_t kept = static_cast<std::size_t>(digitCount + shift);
    int128 count = 0;
    for (std::size_t i = 0; i < kept; ++i)
        count = count * 10 + (digits[i] - '0');
    const int firstDropped = digits[kept] - '0';
    const bool restNonZero = digits.find_first_not_of('0', kept + 1) != std::string::npos;
    if (firstDropped > 5 || (firstDropped == 5 && (restNonZero || count % 2 != 0)))
        ++count;
    return fromWide(d->negative ? -count : count);
}

std::string FormatReal(double value, const Separators &seps)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0.0)
        return "0";

    char digits[15];
    int exponent = 0;
    fifteenDigits(std::abs(value), digits, exponent);
    int count = 15;
    while (count > 1 && digits[count - 1] == '0')
        --count;

    std::string result;
    result.reserve(32);
    if (value < 0)
        result.push_back('-');
    if (exponent >= -4 && exponent <= 14) {
        if (exponent >= 0) {
            const int whole = exponent + 1;
            if (count <= whole) {
                result.append(digits, static_cast<std::size_t>(count));
                result.append(static_cast<std::size_t>(whole - count), '0');
            } else {
                result.append(digits, static_cast<std::size_t>(whole));
                result += seps.decimal;
                result.append(digits + whole, static_cast<std::size_t>(count - whole));
            }
        } else {
            result.push_back('0');
            result += seps.decimal;
            result.append(static_cast<std::size_t>(-exponent - 1), '0');
            result.append(digits, static_cast<std::size_t>(count));
        }
        return result;
    }

    result.push_back(digits[0]);
    if (count > 1) {
        result += seps.decimal;
        result.append(digits + 1, static_cast<std::size_t>(count - 1));
    }
    result.push_back('E');
    result.push_back(exponent < 0 ? '-' : '+');
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude >= 100)
        result.push_back(static_cast<char>('0' + magnitude / 100));
    result.push_back(static_cast<char>('0' + magnitude / 10 % 10));
    result.push_back(static_cast<char>('0' + magnitude % 10));
    return result;
}

std::string FormatFixed4(Fixed4 value, const Separators &seps)
{
    const int128 count = value.count();
    const int128 magnitude = count < 0 ? -count : count;
    std::string whole = std::to_string(static_cast<unsigned long long>(magnitude / Fixed4::scale));
    int fraction = static_cast<int>(magnitude % Fixed4::scale);

    std::string result = count < 0 ? "-" : "";
    result += whole;
    if (fraction != 0) {
        char decimals[8];
        std::snprintf(decimals, sizeof decimals, "%04d", fraction);
        std::string_view d(decimals);
        d = d.substr(0, d.find_last_not_of('0') + 1);
        result += seps.decimal;
        result += d;
    }
    return result;
}

std::optional<Fixed4> ToFixed4(double x)
{
    if (!std::isfinite(x))
        return std::nullopt;
    const double scaled = std::nearbyint(x * 10000.0); // ties to even in the default mode
    constexpr double kLimit = 9223372036854775808.0;   // 2^63
    if (!std::isfinite(scaled) || scaled < -kLimit || scaled >= kLimit)
        return std::nullopt;
    return Fixed4::fromCount(static_cast<std::int64_t>(scaled));
}

double ToReal(Fixed4 f)
{
    constexpr std::int64_t kExact = std::int64_t(1) << 53;
    if (f.count() >= -kExact && f.count() <= kExact) {
        // Both operands are exact, so the one division rounds correctly.
        return static_cast<double>(f.count()) / 10000.0;
    }
    const std::string text = FormatFixed4(f, Separators::english());
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

Fixed4 RoundHalfEven(Fixed4 v, int n)
{
    if (n >= 4)
        return v;
    if (n < 0)
        n = 0;
    int128 unit = 1;
    for (int i = n; i < 4; ++i)
        unit *= 10;
    const int128 rounded = divideHalfEven(v.count(), unit) * unit;
    if (auto f = fromWide(rounded))
        return *f;
    // Only the outermost values of the range round beyond it: keep the
    // representable neighbour towards zero.
    return Fixed4::fromCount(static_cast<std::int64_t>(int128(v.count()) / unit * unit));
}

double RoundHalfEven(double v, int n)
{
    if (n < 0)
        n = 0;
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    const double factor = n < 9 ? kPowersOfTen[n] : std::pow(10.0, n);
    const double scaled = v * factor;
    if (!std::isfinite(scaled))
        return v;
    const double result = std::nearbyint(scaled) / factor;
    return result == 0.0 ? 0.0 : result;
}

} // namespace calc
