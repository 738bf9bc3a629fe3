#include "calc/infeed.h"

#include "calc/checked.h"

namespace calc {

namespace {

// 4c² − a², the root argument of the bend centre's height.
CheckedFixed4 rootArgument(CheckedFixed4 c, CheckedFixed4 a)
{
    return 4 * (c * c) - a * a;
}

} // namespace

std::optional<InfeedRefusal> CheckInfeedInputs(std::string_view rollRadius, std::string_view radius,
                                               std::string_view shaftDistance, const Separators &seps)
{
    // A field counts as given as the main window's guards count it, by
    // ParseReal: a shaft distance the guard let through is never named as
    // missing here, even where four decimals round it to 0.
    if (atMostZero(ParseReal(shaftDistance, seps)))
        return InfeedRefusal::NoMachine;
    if (atMostZero(ParseReal(rollRadius, seps)))
        return InfeedRefusal::NoRoll;
    if (atMostZero(ParseReal(radius, seps)))
        return InfeedRefusal::NoRadius;
    // The tube's reach is judged on the values the computation works with.
    const CheckedFixed4 a = ParseFixed4(shaftDistance, seps);
    const CheckedFixed4 r = ParseFixed4(rollRadius, seps);
    const CheckedFixed4 R = ParseFixed4(radius, seps);
    const CheckedFixed4 root = rootArgument(r + R, a);
    if (root && root->count() < 0)
        return InfeedRefusal::RadiusTooSmall;
    return std::nullopt;
}

InfeedSteps ComputeInfeedSteps(std::string_view rollRadius, std::string_view radius, std::string_view shaftDistance,
                               const Separators &seps)
{
    // Held checked, so that every operation of a formula, the conversions to
    // reals included, is tested for failure.
    CheckedFixed4 r = Fixed4(), R = Fixed4(), a = Fixed4(), c = Fixed4(), h = Fixed4(), alpha = Fixed4(),
                  beta = Fixed4(), x = Fixed4(), y = Fixed4(), d = Fixed4(), k = Fixed4(), RminusK = Fixed4(),
                  rminusX = Fixed4(), s = Fixed4(), aHalf = Fixed4(), aHalfPlusR = Fixed4(), gamma = Fixed4(),
                  z = Fixed4();

    step(r, ParseFixed4(rollRadius, seps));
    step(R, ParseFixed4(radius, seps));
    step(a, ParseFixed4(shaftDistance, seps));
    const CheckedReal pi = calc::pi();
    step(c, r + R);
    step(h, ToFixed4(sqrt(ToReal(rootArgument(c, a))) / 2));
    step(alpha, ToFixed4((atan(ToReal(h) / (ToReal(a) / 2)) * 180) / pi));
    step(beta, 90 - alpha);
    step(x, ToFixed4(ToReal(r) * cos((ToReal(beta) * pi) / 180)));
    step(y, ToFixed4(ToReal(x) / tan((ToReal(alpha) * pi) / 180)));
    step(d, a - 2 * y);
    step(k, ToFixed4(sqrt(ToReal(4 * (R * R) - d * d)) / 2));
    step(RminusK, R - k);
    step(rminusX, r - x);
    step(s, RoundHalfEven(RminusK + rminusX, 1));
    step(aHalf, ToFixed4(ToReal(a) / 2));
    step(aHalfPlusR, aHalf + r);
    // γ is worked from s after its rounding to one decimal.
    step(gamma, ToFixed4((atan(ToReal(s) / ToReal(aHalfPlusR)) * 180) / pi));
    step(z, ToFixed4(RoundHalfEven(ToReal(aHalf) * tan((ToReal(gamma) * pi) / 180), 1)));

    return {*r, *R, *a, *c, *h, *alpha, *beta, *x, *y, *d, *k, *RminusK, *rminusX, *s, *aHalf, *aHalfPlusR, *gamma, *z};
}

Infeed ComputeInfeed(std::string_view rollRadius, std::string_view radius, std::string_view shaftDistance,
                     const Separators &seps)
{
    const InfeedSteps v = ComputeInfeedSteps(rollRadius, radius, shaftDistance, seps);
    return {FormatFixed4(v.s, seps), FormatFixed4(v.z, seps)};
}

} // namespace calc
