#pragma once

#include "calc/numbers.h"

#include <cmath>
#include <optional>
#include <string_view>

namespace calc {

// A number in flight inside one step of a handler. It is empty once any
// operation that formed it failed (a field that is no number, a zero divisor,
// a negative root, a result beyond the range), and every later operation on
// it fails too. So a formula reads as it is written and the whole step fails
// or none of it.
template <typename T>
class Checked : public std::optional<T>
{
public:
    using std::optional<T>::optional;
    Checked(const std::optional<T> &value)
        : std::optional<T>(value)
    {
    }
};

using CheckedReal = Checked<double>;
using CheckedFixed4 = Checked<Fixed4>;

// Real arithmetic: a result that is not finite fails.
namespace detail {
inline CheckedReal finite(double v)
{
    return std::isfinite(v) ? CheckedReal(v) : CheckedReal();
}
} // namespace detail

inline CheckedReal operator+(CheckedReal a, CheckedReal b)
{
    return a && b ? detail::finite(*a + *b) : CheckedReal();
}
inline CheckedReal operator-(CheckedReal a, CheckedReal b)
{
    return a && b ? detail::finite(*a - *b) : CheckedReal();
}
inline CheckedReal operator*(CheckedReal a, CheckedReal b)
{
    return a && b ? detail::finite(*a * *b) : CheckedReal();
}
inline CheckedReal operator/(CheckedReal a, CheckedReal b)
{
    return a && b && *b != 0.0 ? detail::finite(*a / *b) : CheckedReal();
}

inline CheckedReal sqrt(CheckedReal a)
{
    return a && *a >= 0.0 ? detail::finite(std::sqrt(*a)) : CheckedReal();
}
inline CheckedReal sin(CheckedReal a)
{
    return a ? detail::finite(std::sin(*a)) : CheckedReal();
}
inline CheckedReal cos(CheckedReal a)
{
    return a ? detail::finite(std::cos(*a)) : CheckedReal();
}
inline CheckedReal tan(CheckedReal a)
{
    return a ? detail::finite(std::tan(*a)) : CheckedReal();
}
inline CheckedReal atan(CheckedReal a)
{
    return a ? detail::finite(std::atan(*a)) : CheckedReal();
}

// Fixed4 arithmetic: exact sums and differences, products rounded half to even.
inline CheckedFixed4 operator+(CheckedFixed4 a, CheckedFixed4 b)
{
    return a && b ? CheckedFixed4(add(*a, *b)) : CheckedFixed4();
}
inline CheckedFixed4 operator-(CheckedFixed4 a, CheckedFixed4 b)
{
    return a && b ? CheckedFixed4(subtract(*a, *b)) : CheckedFixed4();
}
inline CheckedFixed4 operator*(CheckedFixed4 a, CheckedFixed4 b)
{
    return a && b ? CheckedFixed4(multiply(*a, *b)) : CheckedFixed4();
}
// A whole-number constant in a Fixed4 formula is exact.
inline CheckedFixed4 whole(long long n)
{
    return Fixed4::fromWhole(n);
}
inline CheckedFixed4 operator*(long long n, CheckedFixed4 a)
{
    return a ? CheckedFixed4(multiply(n, *a)) : CheckedFixed4();
}
inline CheckedFixed4 operator+(long long n, CheckedFixed4 a)
{
    return whole(n) + a;
}
inline CheckedFixed4 operator-(long long n, CheckedFixed4 a)
{
    return whole(n) - a;
}

// Conversions between the two kinds, passing failure on.
inline CheckedReal ToReal(CheckedFixed4 f)
{
    return f ? CheckedReal(ToReal(*f)) : CheckedReal();
}
inline CheckedFixed4 ToFixed4(CheckedReal x)
{
    return x ? CheckedFixed4(ToFixed4(*x)) : CheckedFixed4();
}
inline CheckedReal RoundHalfEven(CheckedReal v, int n)
{
    return v ? CheckedReal(RoundHalfEven(*v, n)) : CheckedReal();
}
inline CheckedFixed4 RoundHalfEven(CheckedFixed4 v, int n)
{
    return v ? CheckedFixed4(RoundHalfEven(*v, n)) : CheckedFixed4();
}

// The resume-next rule: a step stores its value only when every operation in
// it succeeded; otherwise the target keeps the value it had and the handler
// goes on with its next step.
template <typename Target, typename Value>
void step(Target &target, const std::optional<Value> &value)
{
    if (value)
        target = *value;
}

// A test whose value cannot be formed enters the branch it guards, so a
// field that is empty or no number counts as not positive.
inline bool atMostZero(const std::optional<double> &v)
{
    return !v || *v <= 0.0;
}
inline bool atLeastZero(const std::optional<double> &v)
{
    return !v || *v >= 0.0;
}
inline bool notZero(const std::optional<double> &v)
{
    return !v || *v != 0.0;
}

// pi as every handler computes it before its first use.
inline double pi()
{
    return 4.0 * std::atan(1.0);
}

} // namespace calc
