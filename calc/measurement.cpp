#include "calc/measurement.h"

#include "calc/checked.h"

namespace calc {

std::optional<std::string> MeasuredValueForRadius(std::string_view radius, std::string_view material,
                                                  std::string_view bridgeWidth, std::string_view deduction,
                                                  const Separators &seps)
{
    CheckedReal H = 0.0;
    std::optional<std::string> reading;

    // Distance from the centre of the arc to the chord of the bridge's feet.
    {
        const CheckedReal R = ParseReal(radius, seps);
        const CheckedReal M = ParseReal(material, seps);
        const CheckedReal B = ParseReal(bridgeWidth, seps);
        const CheckedReal inner = R - M;
        step(H, sqrt((inner * inner) * 4 - B * B) / 2);
    }
    {
        const CheckedReal R = ParseReal(radius, seps);
        const CheckedReal M = ParseReal(material, seps);
        const CheckedReal D = ParseReal(deduction, seps);
        const CheckedReal v = RoundHalfEven(((R - M) - H) + D, 2);
        if (v)
            reading = FormatReal(*v, seps);
    }
    return reading;
}

namespace {

CheckedReal real(std::string_view text, const Separators &seps)
{
    return ParseReal(text, seps);
}

// The height of the bend centre above the line through both roll centres,
// half of √(4c² − a²); fails when the part cannot reach both lower rolls.
CheckedReal bendCentreHeight(CheckedReal c, std::string_view shaftDistance, const Separators &seps)
{
    // The shaft distance is read at each use, as every step that needs it does.
    return sqrt((c * c) * 4 - real(shaftDistance, seps) * real(shaftDistance, seps)) / 2;
}

} // namespace

std::optional<std::string> NetReading(std::string_view reading, std::string_view deduction, const Separators &seps)
{
    const CheckedReal net = RoundHalfEven(real(reading, seps) - real(deduction, seps), 2);
    if (!net)
        return std::nullopt;
    return FormatReal(*net, seps);
}

std::optional<std::string> RadiusFromReading(std::string_view netReading, std::string_view bridgeWidth,
                                             std::string_view material, const Separators &seps)
{
    // The circle through both feet of the bridge and the gauge point has the
    // radius (m² + (B/2)²) ÷ (2m); it is the inner radius of the bend.
    const CheckedReal m = real(netReading, seps);
    const CheckedReal B = real(bridgeWidth, seps);
    const CheckedReal M = real(material, seps);
    const CheckedReal b = (B / 2) * (B / 2);
    const CheckedReal q = b / m;
    const CheckedReal w = (m + q) / 2;
    const CheckedReal v = RoundHalfEven(M + w, 2);
    if (!v)
        return std::nullopt;
    return FormatReal(*v, seps);
}

CorrectionSteps ComputeCorrectionSteps(std::string_view radiusReached, std::string_view rollRadius,
                                       std::string_view shaftDistance, std::string_view directInfeed,
                                       const Separators &seps)
{
    const auto P = [&seps](std::string_view text) { return real(text, seps); };
    // Held checked, so that a step that uses one of them stays a checked formula.
    CheckedReal c = 0.0, h = 0.0, alpha = 0.0, beta = 0.0, x = 0.0, y = 0.0, d = 0.0, k = 0.0, RminusK = 0.0,
                rminusX = 0.0, s = 0.0, zBeforeRounding = 0.0;
    CheckedFixed4 aHalf = Fixed4(), aHalfPlusR = Fixed4(), gamma = Fixed4(), z = Fixed4();
    std::optional<std::string> correction;

    const CheckedReal pi = calc::pi();
    step(c, P(radiusReached) + P(rollRadius));
    step(h, bendCentreHeight(c, shaftDistance, seps));
    step(alpha, (atan(h / (P(shaftDistance) / 2)) * 180) / pi);
    step(beta, 90 - alpha);
    step(x, P(rollRadius) * cos((pi * beta) / 180));
    step(y, x / tan((pi * alpha) / 180));
    step(d, P(shaftDistance) - 2 * y);
    step(k, sqrt((P(radiusReached) * P(radiusReached)) * 4 - d * d) / 2);
    step(RminusK, P(radiusReached) - k);
    step(rminusX, P(rollRadius) - x);
    // The stepwise infeed for the radius reached, not rounded.
    step(s, RminusK + rminusX);
    step(aHalf, ToFixed4(P(shaftDistance) / 2));
    step(aHalfPlusR, aHalf + CheckedFixed4(ParseFixed4(rollRadius, seps)));
    step(gamma, ToFixed4((atan(s / ToReal(aHalfPlusR)) * 180) / pi));
    {
        const CheckedReal zReal = ToReal(aHalf) * tan((pi * ToReal(gamma)) / 180);
        const CheckedFixed4 zValue = ToFixed4(RoundHalfEven(zReal, 1));
        if (zValue) {
            zBeforeRounding = zReal;
            z = zValue;
        }
    }
    if (const CheckedFixed4 difference = ToFixed4(P(directInfeed)) - z)
        correction = FormatFixed4(*difference, seps);

    return {*c,          *h,     *alpha,           *beta, *x,        *y, *d, *k, *RminusK, *rminusX, *s, *aHalf,
            *aHalfPlusR, *gamma, *zBeforeRounding, *z,    correction};
}

std::optional<std::string> InfeedCorrectionForRadius(std::string_view radiusReached, std::string_view rollRadius,
                                                     std::string_view shaftDistance, std::string_view directInfeed,
                                                     const Separators &seps)
{
    return ComputeCorrectionSteps(radiusReached, rollRadius, shaftDistance, directInfeed, seps).correction;
}

bool CorrectionIsComputable(std::string_view radiusReached, std::string_view rollRadius, std::string_view shaftDistance,
                            std::string_view directInfeed, const Separators &seps)
{
    const CheckedReal R = real(radiusReached, seps);
    const CheckedReal r = real(rollRadius, seps);
    const CheckedReal a = real(shaftDistance, seps);
    const CheckedReal z = real(directInfeed, seps);
    return R && r && a && z && bendCentreHeight(R + r, shaftDistance, seps);
}

} // namespace calc
