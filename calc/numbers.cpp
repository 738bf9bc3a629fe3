#include "numbers.h"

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
    return !prefix.empty() && text.substr(pos, prefix.size()) == prefix;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A number read from a field text: digits × 10^exponent, with the digits
// free of leading zeros (empty for zero).
struct Decimal
{
    bool negative = false;
    std::string digits;
    std::int64_t exponent = 0;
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

    std::string digits;
    std::size_t wholeCount = 0;
    for (;;) {
        if (pos < end && isDigit(text[pos])) {
            digits.push_back(text[pos++]);
            ++wholeCount;
        } else if (wholeCount > 0 && !startsWith(text, pos, seps.decimal)
                   && startsWith(text, pos, seps.grouping)) {
            pos += seps.grouping.size();
        } else {
            break;
        }
    }

    std::size_t fractionCount = 0;
    if (startsWith(text, pos, seps.decimal)) {
        pos += seps.decimal.size();
        while (pos < end && isDigit(text[pos])) {
            digits.push_back(text[pos++]);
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

    std::size_t firstNonZero = digits.find_first_not_of('0');
    d.digits = firstNonZero == std::string::npos ? std::string() : digits.substr(firstNonZero);
    d.exponent = exponent - static_cast<std::int64_t>(fractionCount);
    return d;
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
    if (d->digits.empty())
        return d->negative ? -0.0 : 0.0;

    // Beyond 10^400 every value overflows, below 10^-400 every value is zero.
    const std::int64_t magnitude = d->exponent + static_cast<std::int64_t>(d->digits.size());
    if (magnitude > 400)
        return std::nullopt;
    if (magnitude < -400)
        return d->negative ? -0.0 : 0.0;

    // The standard library's conversion is correctly rounded.
    std::string normal = d->digits;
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
    if (d->digits.empty())
        return Fixed4();

    // count = digits × 10^shift, rounded to an integer with ties to even.
    const std::int64_t shift = d->exponent + 4;
    const std::int64_t kept = static_cast<std::int64_t>(d->digits.size()) + std::min<std::int64_t>(shift, 0);
    if (kept > 19 || (shift > 0 && kept + shift > 19))
        return std::nullopt;

    int128 count = 0;
    for (std::int64_t i = 0; i < kept; ++i)
        count = count * 10 + (d->digits[i] - '0');
    for (std::int64_t i = 0; i < shift; ++i)
        count *= 10;

    if (shift < 0) {
        // With kept < 0 the dropped part starts with zeros, so it is below
        // one half and nothing rounds up.
        int firstDigit = 0;
        bool restNonZero = false;
        if (kept >= 0) {
            const std::size_t first = static_cast<std::size_t>(kept);
            firstDigit = d->digits[first] - '0';
            restNonZero = d->digits.find_first_not_of('0', first + 1) != std::string::npos;
        }
        if (firstDigit > 5 || (firstDigit == 5 && (restNonZero || count % 2 != 0)))
            ++count;
    }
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

    // 15 significant digits, correctly rounded by the standard library.
    char buffer[40];
    const auto converted = std::to_chars(buffer, buffer + sizeof buffer - 1, value, std::chars_format::scientific, 14);
    *converted.ptr = '\0';
    std::string_view text(buffer, converted.ptr - buffer);

    std::string result;
    if (text.front() == '-') {
        result.push_back('-');
        text.remove_prefix(1);
    }
    std::string digits;
    digits.push_back(text[0]);
    digits.append(text.substr(2, 14));
    const int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
    digits.erase(digits.find_last_not_of('0') + 1);

    if (exponent >= -4 && exponent <= 14) {
        if (exponent >= 0) {
            const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
            if (digits.size() <= whole) {
                result += digits;
                result.append(whole - digits.size(), '0');
            } else {
                result += digits.substr(0, whole);
                result += seps.decimal;
                result += digits.substr(whole);
            }
        } else {
            result += '0';
            result += seps.decimal;
            result.append(static_cast<std::size_t>(-exponent - 1), '0');
            result += digits;
        }
        return result;
    }

    result += digits[0];
    if (digits.size() > 1) {
        result += seps.decimal;
        result += digits.substr(1);
    }
    char exponentText[16];
    std::snprintf(exponentText, sizeof exponentText, "E%c%02d", exponent < 0 ? '-' : '+',
                  exponent < 0 ? -exponent : exponent);
    result += exponentText;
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
    constexpr double kLimit = 9223372036854775808.0; // 2^63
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
    const double factor = std::pow(10.0, n);
    const double scaled = v * factor;
    if (!std::isfinite(scaled))
        return v;
    const double result = std::nearbyint(scaled) / factor;
    return result == 0.0 ? 0.0 : result;
}

} // namespace calc
