#include "calc/springback.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace calc {

namespace {

bool positive(double v)
{
    return std::isfinite(v) && v > 0.0;
}

// A result beyond the range of reals is no result.
std::optional<double> finite(double v)
{
    return std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

// A plastic modulus at or above the elastic one is no hardening a metal shows
// (the part would spring back past straight).
bool isValidMaterial(const Material &material)
{
    return positive(material.yieldStrength) && positive(material.modulus) && std::isfinite(material.hardeningModulus)
        && material.hardeningModulus >= 0.0 && material.hardeningModulus < material.modulus;
}

// The depth of the elastic core on either side of the neutral axis at the
// curvature kappa (> 0): where E·κ·y reaches σ_y.
double elasticCore(const Material &m, double kappa)
{
    return m.yieldStrength / (m.modulus * kappa);
}

// A full rectangle of height h (in the bending plane) and width b, kappa > 0.
// Beyond the core e the stress is σ_y: M = b·σ_y·(h²/4 − e²/3).
double rectangleMoment(double h, double b, const Material &m, double kappa)
{
    if (h <= 0.0 || b <= 0.0)
        return 0.0;
    const double e = elasticCore(m, kappa);
    if (e >= h / 2)
        return m.modulus * kappa * b * h * h * h / 12;
    return b * m.yieldStrength * (h * h / 4 - e * e / 3);
}

// A full disc of radius rho, kappa > 0. With the chord 2·√(ρ² − y²) at the
// height y, the core contributes 4·E·κ·∫₀ᵉ y²·√(ρ² − y²) dy, whose primitive
// is (y/8)(2y² − ρ²)√(ρ² − y²) + (ρ⁴/8)·asin(y/ρ), and the yielded rest
// 4·σ_y·∫ₑ^ρ y·√(ρ² − y²) dy = (4/3)·σ_y·(ρ² − e²)^(3/2).
double discMoment(double rho, const Material &m, double kappa)
{
    if (rho <= 0.0)
        return 0.0;
    const double e = elasticCore(m, kappa);
    if (e >= rho)
        return m.modulus * kappa * std::numbers::pi * rho * rho * rho * rho / 4;
    const double rest = rho * rho - e * e;
    // E·κ = σ_y ÷ e, so the core's primitive is divided by e; a core too thin
    // to represent carries nothing (its limit is 0).
    const double core = e > 0.0
        ? (2 * e * e - rho * rho) * std::sqrt(rest) / 8 + rho * rho * rho * rho * std::asin(e / rho) / (8 * e)
        : 0.0;
    return 4 * m.yieldStrength * (core + rest * std::sqrt(rest) / 3);
}

// The stress depends on y alone, so a hollow section carries the moment of
// its outline less that of its hole.
double momentForPositiveCurvature(const Section &s, const Material &m, double kappa)
{
    switch (s.shape) {
    case SectionShape::RoundTube:
        return discMoment(s.height / 2, m, kappa) - discMoment(s.height / 2 - s.wall, m, kappa);
    case SectionShape::SolidRound: return discMoment(s.height / 2, m, kappa);
    case SectionShape::Rectangle: return rectangleMoment(s.height, s.width, m, kappa);
    case SectionShape::RectangularTube:
        return rectangleMoment(s.height, s.width, m, kappa)
            - rectangleMoment(s.height - 2 * s.wall, s.width - 2 * s.wall, m, kappa);
    }
    return 0.0;
}

// The curvature at which the outer fibre, half the height from the neutral
// axis, reaches the yield strength.
double firstYieldCurvature(const Section &s, const Material &m)
{
    return m.yieldStrength / (m.modulus * s.height / 2);
}

// Bisection of an increasing function f on [lo, hi] with f(lo) ≤ 0 ≤ f(hi),
// down to the last representable step.
double bisect(const std::function<double(double)> &f, double lo, double hi)
{
    for (int i = 0; i < 2000; ++i) {
        const double mid = lo + (hi - lo) / 2;
        if (mid <= lo || mid >= hi)
            break;
        if (f(mid) < 0.0)
            lo = mid;
        else
            hi = mid;
    }
    return lo + (hi - lo) / 2;
}

// The neutral-axis curvature of a part whose outer radius is given; empty when
// the outer radius lies within half the height.
std::optional<double> curvatureForOuterRadius(const Section &s, double outerRadius)
{
    const double neutral = outerRadius - s.height / 2;
    if (!positive(outerRadius) || !positive(neutral))
        return std::nullopt;
    return 1.0 / neutral;
}

// An outer radius from the neutral-axis curvature; a part without curvature is straight.
double outerRadiusForCurvature(const Section &s, double kappa)
{
    return kappa > 0.0 ? 1.0 / kappa + s.height / 2 : std::numeric_limits<double>::infinity();
}

} // namespace

bool IsValidSection(const Section &s)
{
    switch (s.shape) {
    case SectionShape::RoundTube: return positive(s.height) && positive(s.wall) && s.wall <= s.height / 2;
    case SectionShape::SolidRound: return positive(s.height);
    case SectionShape::Rectangle: return positive(s.height) && positive(s.width);
    case SectionShape::RectangularTube:
        return positive(s.height) && positive(s.width) && positive(s.wall) && s.wall <= std::min(s.height, s.width) / 2;
    }
    return false;
}

std::optional<double> SecondMomentOfArea(const Section &s)
{
    if (!IsValidSection(s))
        return std::nullopt;
    const auto disc = [](double d) { return std::numbers::pi * d * d * d * d / 64; };
    const auto rect = [](double h, double b) { return h > 0.0 && b > 0.0 ? b * h * h * h / 12 : 0.0; };
    double inertia = 0.0;
    switch (s.shape) {
    case SectionShape::RoundTube: inertia = disc(s.height) - disc(s.height - 2 * s.wall); break;
    case SectionShape::SolidRound: inertia = disc(s.height); break;
    case SectionShape::Rectangle: inertia = rect(s.height, s.width); break;
    case SectionShape::RectangularTube:
        inertia = rect(s.height, s.width) - rect(s.height - 2 * s.wall, s.width - 2 * s.wall);
        break;
    }
    // A section so small or so large that its fourth powers leave the range
    // of reals has no stiffness to divide by.
    if (!positive(inertia))
        return std::nullopt;
    return inertia;
}

std::optional<double> BendingMoment(const Section &section, const Material &material, double kappa)
{
    if (!IsValidSection(section) || !isValidMaterial(material) || !std::isfinite(kappa))
        return std::nullopt;
    if (kappa == 0.0)
        return 0.0;
    // The stress is odd in y, so bending the other way turns the moment round.
    // Linear hardening σ = σ_y + E_p·(ε − ε_y) is, fibre by fibre, the share
    // (1 − E_p/E) of the elastic–perfectly plastic stress plus the share E_p/E
    // of the purely elastic one (both give E·ε in the core, and beyond it
    // (1 − E_p/E)·σ_y + E_p·ε = σ_y + E_p·(ε − ε_y)); so the moment is
    // (1 − E_p/E)·M_ep(κ) + E_p·I·κ for every section, in closed form.
    double m = momentForPositiveCurvature(section, material, std::abs(kappa));
    if (material.hardeningModulus > 0.0) {
        const std::optional<double> inertia = SecondMomentOfArea(section);
        if (!inertia)
            return std::nullopt;
        m = (1 - material.hardeningModulus / material.modulus) * m
            + material.hardeningModulus * *inertia * std::abs(kappa);
    }
    return finite(kappa < 0.0 ? -m : m);
}

std::optional<double> UnloadedCurvature(const Section &section, const Material &material, double kappa)
{
    const std::optional<double> moment = BendingMoment(section, material, kappa);
    const std::optional<double> inertia = SecondMomentOfArea(section);
    if (!moment || !inertia)
        return std::nullopt;
    // Exactly straight, rather than a rounding's remainder, while no fibre yielded.
    if (std::abs(kappa) <= firstYieldCurvature(section, material))
        return 0.0;
    // The moment never exceeds E·I·κ, so the part never springs back past
    // straight; just beyond the first yield the difference is a rounding's.
    const double unloaded = std::abs(kappa) - std::abs(*moment) / (material.modulus * *inertia);
    return finite(std::copysign(std::max(unloaded, 0.0), kappa));
}

std::optional<double> LoadedOuterRadius(const Section &section, const Material &material, double desiredOuterRadius)
{
    if (!IsValidSection(section) || !isValidMaterial(material))
        return std::nullopt;
    const std::optional<double> target = curvatureForOuterRadius(section, desiredOuterRadius);
    if (!target)
        return std::nullopt;
    // A curvature whose springback leaves the range of reals counts as too tight.
    const auto residual = [&](double kappa) {
        const std::optional<double> unloaded = UnloadedCurvature(section, material, kappa);
        return unloaded ? *unloaded - *target : std::numeric_limits<double>::infinity();
    };
    // The unloaded curvature is below the loaded one and 0 up to the first
    // yield, and grows without bound beyond it (the moment stays below the
    // plastic moment), so the loaded curvature lies above both.
    const double lo = std::max(*target, firstYieldCurvature(section, material));
    double hi = 2 * lo;
    while (std::isfinite(hi) && residual(hi) < 0.0)
        hi *= 2;
    if (!std::isfinite(hi))
        return std::nullopt;
    const double kappa = bisect(residual, lo, hi);
    if (!UnloadedCurvature(section, material, kappa))
        return std::nullopt;
    return finite(outerRadiusForCurvature(section, kappa));
}

std::optional<double> EffectiveYield(const Section &section, double modulus, double loadedOuterRadius,
                                     double reachedOuterRadius)
{
    return EffectiveYield(section, modulus, 0.0, loadedOuterRadius, reachedOuterRadius);
}

std::optional<double> EffectiveYield(const Section &section, double modulus, double hardeningModulus,
                                     double loadedOuterRadius, double reachedOuterRadius)
{
    if (!IsValidSection(section) || !positive(modulus) || !std::isfinite(hardeningModulus) || hardeningModulus < 0.0
        || hardeningModulus >= modulus)
        return std::nullopt;
    const std::optional<double> loaded = curvatureForOuterRadius(section, loadedOuterRadius);
    const std::optional<double> reached = curvatureForOuterRadius(section, reachedOuterRadius);
    // As the yield strength goes to 0 the hardening alone springs the part
    // back to (1 − E_p/E)·κ: a part that kept more needs no yield strength.
    if (!loaded || !reached || *reached >= (1 - hardeningModulus / modulus) * *loaded)
        return std::nullopt;
    // The unloaded curvature falls from the loaded one (no yield strength: no
    // springback) to 0 (a yield strength at which the bend stays elastic); it
    // falls the faster the higher the yield strength, so one value meets the
    // curvature reached.
    // A yield strength whose springback leaves the range of reals counts as too high.
    const auto shortfall = [&](double yield) {
        const std::optional<double> unloaded = UnloadedCurvature(section, {yield, modulus, hardeningModulus}, *loaded);
        return unloaded ? *reached - *unloaded : std::numeric_limits<double>::infinity();
    };
    const double elasticLimit = modulus * *loaded * section.height / 2;
    if (!std::isfinite(elasticLimit))
        return std::nullopt;
    const double yield = bisect(shortfall, 0.0, elasticLimit);
    if (!positive(yield) || !UnloadedCurvature(section, {yield, modulus, hardeningModulus}, *loaded))
        return std::nullopt;
    return yield;
}

std::optional<double> OuterRadiusForInfeed(double rollRadius, double shaftDistance, double directInfeed)
{
    if (!std::isfinite(rollRadius) || rollRadius < 0.0 || !positive(shaftDistance) || !positive(directInfeed))
        return std::nullopt;
    const double halfA = shaftDistance / 2;
    // The stepwise infeed s from z = s·(a/2) ÷ (a/2 + r).
    const double s = directInfeed * (halfA + rollRadius) / halfA;
    // With c = R + r the distance from the bend centre to a roll centre and h
    // the bend centre's height above the roll centres, s = c − h and
    // c² = h² + (a/2)², so c = (s² + (a/2)²) ÷ (2s). For s beyond a/2 the bend
    // centre would lie below the roll centres, which the geometry never gives.
    if (s > halfA)
        return std::nullopt;
    const double c = (s * s + halfA * halfA) / (2 * s);
    const double outer = c - rollRadius;
    if (!positive(outer))
        return std::nullopt;
    return outer;
}

std::optional<double> DirectInfeedForOuterRadius(double rollRadius, double shaftDistance, double outerRadius)
{
    if (!std::isfinite(rollRadius) || rollRadius < 0.0 || !positive(shaftDistance) || !positive(outerRadius))
        return std::nullopt;
    const double halfA = shaftDistance / 2;
    const double c = outerRadius + rollRadius;
    if (c < halfA)
        return std::nullopt;
    const double h = std::sqrt((c - halfA) * (c + halfA));
    // s = c − h, written without the difference of two large numbers.
    const double s = halfA * halfA / (c + h);
    return finite(s * halfA / (halfA + rollRadius));
}

// ---- The pass plan ----

double InfeedOnScale(double infeed, double scaleStep)
{
    if (!positive(scaleStep) || !std::isfinite(infeed))
        return infeed;
    // 13,4 may arrive as 13,39999999…; a millionth of a step is no setting.
    const double onScale = std::floor(infeed / scaleStep + 1e-6) * scaleStep;
    // A step finer than the reals can count leaves the infeed as it is.
    return std::isfinite(onScale) ? onScale : infeed;
}

namespace {

bool isValidSettings(const PassPlanSettings &s)
{
    return positive(s.tolerance) && s.tolerance < 1.0 && positive(s.scaleStep) && positive(s.approachFraction)
        && s.approachFraction <= 1.0 && std::isfinite(s.machineMargin) && s.machineMargin > -1.0;
}

bool isValidJob(const BendJob &job)
{
    return IsValidSection(job.section) && isValidMaterial(job.material) && std::isfinite(job.rollRadius)
        && job.rollRadius >= 0.0 && positive(job.shaftDistance) && positive(job.desiredOuterRadius);
}

// The outer radius after springback, by the model with the given yield
// strength, of a part bent with the infeed on a machine that bends its
// geometry's curvature times the factor; infinite when it springs back straight.
std::optional<double> modelOuterRadius(const BendJob &job, double yield, double curvatureFactor, double infeed)
{
    const std::optional<double> geometric = OuterRadiusForInfeed(job.rollRadius, job.shaftDistance, infeed);
    if (!geometric)
        return std::nullopt;
    const std::optional<double> kappa = curvatureForOuterRadius(job.section, *geometric);
    if (!kappa)
        return std::nullopt;
    const std::optional<double> unloaded
        = UnloadedCurvature(job.section, {yield, job.material.modulus}, *kappa * curvatureFactor);
    if (!unloaded)
        return std::nullopt;
    return outerRadiusForCurvature(job.section, *unloaded);
}

// The direct infeed, in reals, that gives the outer radius after springback
// by the model with the given yield strength, on a machine that bends its
// geometry's curvature times the factor.
std::optional<double> modelInfeed(const BendJob &job, double yield, double curvatureFactor, double outerRadius)
{
    const std::optional<double> loaded = LoadedOuterRadius(job.section, {yield, job.material.modulus}, outerRadius);
    if (!loaded)
        return std::nullopt;
    const std::optional<double> kappa = curvatureForOuterRadius(job.section, *loaded);
    if (!kappa)
        return std::nullopt;
    const double geometric = outerRadiusForCurvature(job.section, *kappa / curvatureFactor);
    return DirectInfeedForOuterRadius(job.rollRadius, job.shaftDistance, geometric);
}

using Predictor = std::function<std::optional<double>(double infeed)>;

// The band around the desired radius, judged on the deviation so that a
// radius on an edge (1005 for 1000 ± 0,5 %) counts as inside.
struct Band
{
    double desired;
    double halfWidth;

    bool flatOutside(double R) const { return R - desired > halfWidth; }
    bool tightOutside(double R) const { return desired - R > halfWidth; }
    // Tighter than half-way from the desired radius to the tight edge.
    bool beyondTightHalf(double R) const { return desired - R > halfWidth / 2; }
};

Band bandOf(const BendJob &job, const PassPlanSettings &settings)
{
    return {job.desiredOuterRadius, job.desiredOuterRadius * settings.tolerance};
}

// The step of the scale for an infeed aimed at: the flat one, unless it is
// expected outside the band while the next one up is expected no tighter than
// the tight half of the band.
double chooseOnScale(double aimed, const Predictor &predict, const Band &band, const PassPlanSettings &settings)
{
    const double flat = InfeedOnScale(aimed, settings.scaleStep);
    const double tight = flat + settings.scaleStep;
    const std::optional<double> flatRadius = predict(flat);
    const std::optional<double> tightRadius = predict(tight);
    if ((!flatRadius || band.flatOutside(*flatRadius)) && tightRadius && !band.beyondTightHalf(*tightRadius))
        return tight;
    return flat;
}

PassAdvice bendAdvice(double infeed, const Predictor &predict, std::optional<double> yield)
{
    const std::optional<double> expected = predict(infeed);
    return {PassAdviceKind::Bend, infeed, expected ? *expected : std::numeric_limits<double>::infinity(), yield};
}

} // namespace

std::optional<PassAdvice> FirstPass(const BendJob &job, const PassPlanSettings &settings)
{
    if (!isValidJob(job) || !isValidSettings(settings))
        return std::nullopt;
    const std::optional<double> aimed
        = modelInfeed(job, job.material.yieldStrength, 1 + settings.machineMargin, job.desiredOuterRadius);
    if (!aimed)
        return std::nullopt;
    const Predictor predict
        = [&](double z) { return modelOuterRadius(job, job.material.yieldStrength, 1 + settings.machineMargin, z); };
    const double infeed = InfeedOnScale(*aimed, settings.scaleStep);
    if (infeed <= 0.0)
        return PassAdvice{PassAdviceKind::ScaleTooCoarse, 0.0, std::numeric_limits<double>::infinity(), std::nullopt};
    return bendAdvice(infeed, predict, std::nullopt);
}

std::optional<PassAdvice> NextPass(const BendJob &job, const PassPlanSettings &settings, double infeedSet,
                                   double measuredOuterRadius)
{
    if (!isValidJob(job) || !isValidSettings(settings) || !positive(infeedSet) || !positive(measuredOuterRadius))
        return std::nullopt;
    const Band band = bandOf(job, settings);
    const double R = job.desiredOuterRadius;

    const std::optional<double> loaded = OuterRadiusForInfeed(job.rollRadius, job.shaftDistance, infeedSet);
    const std::optional<double> yield
        = loaded ? EffectiveYield(job.section, job.material.modulus, *loaded, measuredOuterRadius) : std::nullopt;

    if (band.tightOutside(measuredOuterRadius))
        return PassAdvice{PassAdviceKind::OverBent, infeedSet, measuredOuterRadius, yield};
    if (!band.flatOutside(measuredOuterRadius))
        return PassAdvice{PassAdviceKind::Done, infeedSet, measuredOuterRadius, yield};

    // The infeed the calibrated model asks for, for the desired radius and for
    // a radius a quarter of the tolerance flatter; and what it expects of an infeed.
    Predictor predict;
    std::optional<double> full, nearlyFull;
    if (yield) {
        predict = [&job, y = *yield](double z) { return modelOuterRadius(job, y, 1.0, z); };
        full = modelInfeed(job, *yield, 1.0, R);
        nearlyFull = modelInfeed(job, *yield, 1.0, R * (1 + settings.tolerance / 4));
    } else {
        // The part reached its geometric loaded radius or a tighter one, which
        // no yield strength explains (a machine that bends tighter than its
        // geometry by more than the springback): the infeed is corrected by
        // the geometry alone, as if the part kept the shortfall it showed.
        const std::optional<double> geometricReached
            = DirectInfeedForOuterRadius(job.rollRadius, job.shaftDistance, measuredOuterRadius);
        if (!geometricReached)
            return std::nullopt;
        const double shortfall = infeedSet - *geometricReached;
        predict = [&job, shortfall](double z) {
            return OuterRadiusForInfeed(job.rollRadius, job.shaftDistance, z - shortfall);
        };
        const auto geometric = [&](double radius) -> std::optional<double> {
            const std::optional<double> z = DirectInfeedForOuterRadius(job.rollRadius, job.shaftDistance, radius);
            return z ? std::optional<double>(*z + shortfall) : std::nullopt;
        };
        full = geometric(R);
        nearlyFull = geometric(R * (1 + settings.tolerance / 4));
    }
    if (!full || !nearlyFull)
        return std::nullopt;

    // A share of the remaining difference, but at least as far as a quarter
    // of the tolerance flat of the desired radius, and never beyond it: the
    // calibration is good near the radius it was made at, and the share keeps
    // what is left of its error on the flat side.
    const double share = infeedSet + settings.approachFraction * (*full - infeedSet);
    const double aimed = std::min(std::max(share, *nearlyFull), *full);
    double infeed = chooseOnScale(aimed, predict, band, settings);
    if (infeed <= infeedSet + settings.scaleStep * 1e-6) {
        // Within one step of the scale: the next step up, unless the model
        // expects it tighter than the band's tight half.
        const double next = InfeedOnScale(infeedSet, settings.scaleStep) + settings.scaleStep;
        const std::optional<double> expected = predict(next);
        if (!expected || band.beyondTightHalf(*expected))
            return PassAdvice{PassAdviceKind::ScaleTooCoarse, infeedSet, measuredOuterRadius, yield};
        infeed = next;
    }
    return bendAdvice(infeed, predict, yield);
}

std::optional<PassAdvice> InfeedForNextPart(const BendJob &job, const PassPlanSettings &settings, double effectiveYield)
{
    if (!isValidJob(job) || !isValidSettings(settings) || !positive(effectiveYield))
        return std::nullopt;
    const std::optional<double> aimed = modelInfeed(job, effectiveYield, 1.0, job.desiredOuterRadius);
    if (!aimed)
        return std::nullopt;
    const Predictor predict = [&](double z) { return modelOuterRadius(job, effectiveYield, 1.0, z); };
    const double infeed = chooseOnScale(*aimed, predict, bandOf(job, settings), settings);
    if (infeed <= 0.0)
        return PassAdvice{PassAdviceKind::ScaleTooCoarse, 0.0, std::numeric_limits<double>::infinity(), effectiveYield};
    return bendAdvice(infeed, predict, effectiveYield);
}

// ---- Learning the machine, the band it holds, the batch ----
// First forms, to be worked out: the machine is not learned yet, the band
// asked for is taken as holdable, the batch is calibrated on its last pass.

std::optional<MachineKnowledge> LearnMachine(const std::vector<PastBend> &bends)
{
    (void)bends;
    return std::nullopt;
}

std::optional<double> HoldableTolerance(const BendJob &job, const PassPlanSettings &settings)
{
    if (!isValidJob(job) || !isValidSettings(settings))
        return std::nullopt;
    return settings.tolerance;
}

std::optional<RadiusRange> PlausibleOuterRadii(const BendJob &job, const MachineKnowledge &machine, double infeedSet,
                                               double lowYieldShare, double highYieldShare)
{
    if (!isValidJob(job) || !std::isfinite(lowYieldShare) || lowYieldShare < 0.0 || !positive(highYieldShare)
        || highYieldShare < lowYieldShare)
        return std::nullopt;
    const double spread
        = 3 * std::sqrt(machine.factorUncertainty * machine.factorUncertainty + machine.scatter * machine.scatter);
    const double tightFactor = machine.curvatureFactor * (1 + spread);
    const double flatFactor = machine.curvatureFactor * (1 - spread);
    if (!positive(flatFactor))
        return std::nullopt;
    std::optional<double> tightest;
    if (lowYieldShare > 0.0) {
        tightest = modelOuterRadius(job, job.material.yieldStrength * lowYieldShare, tightFactor, infeedSet);
    } else if (const std::optional<double> geometric
               = OuterRadiusForInfeed(job.rollRadius, job.shaftDistance, infeedSet)) {
        if (const std::optional<double> kappa = curvatureForOuterRadius(job.section, *geometric))
            tightest = outerRadiusForCurvature(job.section, *kappa * tightFactor);
    }
    const std::optional<double> flattest
        = modelOuterRadius(job, job.material.yieldStrength * highYieldShare, flatFactor, infeedSet);
    if (!tightest || !flattest)
        return std::nullopt;
    return RadiusRange{*tightest, *flattest};
}

BatchAdvice AdviseBatch(const BendJob &job, const PassPlanSettings &settings, const std::vector<MeasuredPass> &passes)
{
    BatchAdvice advice;
    if (passes.empty())
        return advice;
    const MeasuredPass &last = passes.back();
    if (const std::optional<double> loaded = OuterRadiusForInfeed(job.rollRadius, job.shaftDistance, last.infeedSet))
        advice.effectiveYield = EffectiveYield(job.section, job.material.modulus, *loaded, last.measuredOuterRadius);
    if (advice.effectiveYield)
        advice.nextPart = InfeedForNextPart(job, settings, *advice.effectiveYield);
    return advice;
}

} // namespace calc
