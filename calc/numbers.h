#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace calc {

// The separators of the user's regional settings, taken once from the
// toolkit's locale at the edge of the program and passed in explicitly.
// Each is the UTF-8 text of one character (it may be U+00A0 or U+202F).
struct Separators
{
    std::string decimal = ",";
    std::string grouping = ".";

    static Separators german() { return {",", "."}; }
    static Separators english() { return {".", ","}; }
};

// An exact decimal number with four decimal places. The infeed computations
// of the machine work in ten-thousandths of a millimetre so that sums and
// differences never pick up binary rounding errors: the count is the value
// times 10000, held in a signed 64-bit integer.
class Fixed4
{
public:
    static constexpr std::int64_t scale = 10000;

    constexpr Fixed4() = default;
    static constexpr Fixed4 fromCount(std::int64_t count)
    {
        Fixed4 f;
        f.m_count = count;
        return f;
    }
    // A whole number as Fixed4; fails when it does not fit.
    static std::optional<Fixed4> fromWhole(std::int64_t n);

    constexpr std::int64_t count() const { return m_count; }

    friend constexpr bool operator==(Fixed4, Fixed4) = default;
    friend constexpr auto operator<=>(Fixed4, Fixed4) = default;

private:
    std::int64_t m_count = 0;
};

// Exact arithmetic of Fixed4; each fails (empty) when the result leaves the range.
std::optional<Fixed4> add(Fixed4 a, Fixed4 b);
std::optional<Fixed4> subtract(Fixed4 a, Fixed4 b);
// The exact product rounded to four decimals, ties to even.
std::optional<Fixed4> multiply(Fixed4 a, Fixed4 b);
// A Fixed4 times a whole number, exact.
std::optional<Fixed4> multiply(std::int64_t whole, Fixed4 f);

// Reading a field text. Fails on an empty text, a text that is no number and
// a value beyond the range of the result.
std::optional<double> ParseReal(std::string_view text, const Separators &seps);
std::optional<Fixed4> ParseFixed4(std::string_view text, const Separators &seps);

// Writing a number as field text: never fails, writes no grouping characters.
std::string FormatReal(double value, const Separators &seps);
std::string FormatFixed4(Fixed4 value, const Separators &seps);

// x * 10000 rounded to the nearest count, ties to even; fails for a
// non-finite real or one beyond the range.
std::optional<Fixed4> ToFixed4(double x);
// The real nearest to the exact value.
double ToReal(Fixed4 f);

// Rounding to n decimals, ties to even.
Fixed4 RoundHalfEven(Fixed4 v, int n);
double RoundHalfEven(double v, int n);

} // namespace calc
