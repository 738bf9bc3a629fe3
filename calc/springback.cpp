#include "calc/springback.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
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
    // The product of the two roots, not the root of the product, whose
    // square leaves the range of reals beyond some 1e154 mm.
    const double h = std::sqrt(c - halfA) * std::sqrt(c + halfA);
    // s = c − h, written without the difference of two large numbers, and
    // without their sum, which leaves the range near the largest reals.
    const double s = halfA * (halfA / c) / (1 + h / c);
    const double z = s * halfA / (halfA + rollRadius);
    // A radius so large that its infeed is no representable depth has none.
    return positive(z) ? std::optional<double>(z) : std::nullopt;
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

bool isValidKnowledge(const MachineKnowledge &m)
{
    const auto share = [](double v) { return std::isfinite(v) && v >= 0.0 && v < 1.0; };
    return positive(m.curvatureFactor) && share(m.factorUncertainty) && share(m.scatter);
}

bool isValidSettings(const PassPlanSettings &s)
{
    return positive(s.tolerance) && s.tolerance < 1.0 && positive(s.scaleStep) && positive(s.approachFraction)
        && s.approachFraction <= 1.0 && std::isfinite(s.machineMargin) && s.machineMargin >= 0.0
        && s.machineMargin < 1.0 && isValidKnowledge(s.machine) && positive(s.overBendRisk) && s.overBendRisk < 0.5;
}

// A desired radius within half the section gives no bend, for every step of
// the plan alike.
bool isValidJob(const BendJob &job)
{
    return IsValidSection(job.section) && isValidMaterial(job.material) && std::isfinite(job.rollRadius)
        && job.rollRadius >= 0.0 && positive(job.shaftDistance) && positive(job.desiredOuterRadius)
        && curvatureForOuterRadius(job.section, job.desiredOuterRadius);
}

// What the plan takes of the machine: a machine the journal does not know
// (no bends) has the settings' margin as its factor's uncertainty.
MachineKnowledge knownMachine(const PassPlanSettings &settings)
{
    MachineKnowledge m = settings.machine;
    if (m.bends <= 0)
        m.factorUncertainty = settings.machineMargin;
    return m;
}

// How far a pass must aim flatter than the tight edge, in standard
// deviations: z with P(Z > z) = risk for a standard normal Z (2,33 for 1 %).
double standardDeviationsForRisk(double risk)
{
    double lo = -40.0, hi = 40.0;
    for (int i = 0; i < 200; ++i) {
        const double mid = (lo + hi) / 2;
        (0.5 * std::erfc(mid / std::numbers::sqrt2) > risk ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

// The curvature of the circle through the three rolls' contacts for a direct
// infeed, at the part's neutral axis.
std::optional<double> geometricCurvature(const BendJob &job, double infeed)
{
    const std::optional<double> outer = OuterRadiusForInfeed(job.rollRadius, job.shaftDistance, infeed);
    return outer ? curvatureForOuterRadius(job.section, *outer) : std::nullopt;
}

// The deepest direct infeed the geometry gives: the stepwise one at a/2.
double deepestInfeed(const BendJob &job)
{
    const double halfA = job.shaftDistance / 2;
    return halfA * halfA / (halfA + job.rollRadius);
}

// The model of a batch on a machine: the yield strength, the hardening and the
// machine's curvature factor.
struct Model
{
    double yield;
    double hardening;
    double factor;
};

Material materialOf(const BendJob &job, const Model &model)
{
    return {model.yield, job.material.modulus, model.hardening};
}

// The outer radius after springback of a part bent with the infeed, by the
// model, with the loaded curvature scaled as well (1: as the model expects);
// infinite when it springs back straight.
std::optional<double> modelOuterRadius(const BendJob &job, const Model &model, double infeed, double scale = 1.0)
{
    const std::optional<double> kappa = geometricCurvature(job, infeed);
    if (!kappa)
        return std::nullopt;
    const std::optional<double> unloaded
        = UnloadedCurvature(job.section, materialOf(job, model), *kappa * model.factor * scale);
    if (!unloaded)
        return std::nullopt;
    return outerRadiusForCurvature(job.section, *unloaded);
}

// The direct infeed, in reals, that gives the outer radius after springback by the model.
std::optional<double> modelInfeed(const BendJob &job, const Model &model, double outerRadius)
{
    const std::optional<double> loaded = LoadedOuterRadius(job.section, materialOf(job, model), outerRadius);
    if (!loaded)
        return std::nullopt;
    const std::optional<double> kappa = curvatureForOuterRadius(job.section, *loaded);
    if (!kappa)
        return std::nullopt;
    const double geometric = outerRadiusForCurvature(job.section, *kappa / model.factor);
    return DirectInfeedForOuterRadius(job.rollRadius, job.shaftDistance, geometric);
}

// What a pass is expected to reach: the outer radius for an infeed with its
// loaded curvature scaled (1: as expected), and the standard deviation of
// that loaded curvature as a share of it, for the infeed.
using RadiusAt = std::function<std::optional<double>(double infeed, double curvatureScale)>;
using Spread = std::function<double(double infeed)>;

RadiusAt radiusByModel(const BendJob &job, const Model &model)
{
    return [&job, model](double z, double scale) { return modelOuterRadius(job, model, z, scale); };
}

// A part that reached its loaded radius or a tighter one, which no yield
// strength explains (a machine that bends tighter than its geometry by more
// than the springback): it is taken as if it kept the geometry's curvature of
// an infeed smaller by the shortfall it showed.
std::optional<RadiusAt> radiusByShortfall(const BendJob &job, double infeedSet, double measuredOuterRadius)
{
    const std::optional<double> reached
        = DirectInfeedForOuterRadius(job.rollRadius, job.shaftDistance, measuredOuterRadius);
    if (!reached)
        return std::nullopt;
    const double shortfall = infeedSet - *reached;
    return RadiusAt([&job, shortfall](double z, double scale) -> std::optional<double> {
        if (z - shortfall <= 0.0)
            return std::numeric_limits<double>::infinity();
        const std::optional<double> kappa = geometricCurvature(job, z - shortfall);
        if (!kappa)
            return std::nullopt;
        return outerRadiusForCurvature(job.section, *kappa * scale);
    });
}

// The largest infeed in [0, deepest] for which the test holds, the test
// holding for the small ones and failing beyond one infeed (more infeed, a
// tighter part); and the smallest found where it fails (the deepest when it
// never fails).
struct Bracket
{
    double holds, fails;
};

Bracket largestInfeed(const BendJob &job, const std::function<bool(double)> &holds)
{
    double lo = 0.0, hi = deepestInfeed(job);
    if (holds(hi))
        return {hi, hi};
    for (int i = 0; i < 200 && hi - lo > 1e-12 * hi; ++i) {
        const double mid = (lo + hi) / 2;
        (holds(mid) ? lo : hi) = mid;
    }
    return {lo, hi};
}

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

// Where a pass may aim: the infeed for the desired radius (none where the
// machine does not reach it), and the deepest infeed whose chance of ending
// tighter than the band is at most the risk: its loaded curvature raised by z
// standard deviations still ends on the tight edge.
struct Aim
{
    std::optional<double> centre;
    double safe;
};

Aim aimFor(const BendJob &job, const PassPlanSettings &settings, const RadiusAt &radiusAt, const Spread &spread)
{
    const Band band = bandOf(job, settings);
    const double z = standardDeviationsForRisk(settings.overBendRisk);
    Aim aim;
    // The desired radius is reached where an infeed just beyond the centre
    // gives a tighter one, not where the geometry ends first.
    const Bracket centre = largestInfeed(job, [&](double infeed) {
        const std::optional<double> R = radiusAt(infeed, 1.0);
        return R && *R >= band.desired;
    });
    if (const std::optional<double> beyond = radiusAt(centre.fails, 1.0); beyond && *beyond <= band.desired)
        aim.centre = centre.holds;
    aim.safe = largestInfeed(job, [&](double infeed) {
                   const std::optional<double> R = radiusAt(infeed, 1 + z * spread(infeed));
                   return R && !band.tightOutside(*R);
               }).holds;
    return aim;
}

// The step of the scale for an infeed aimed at: the flat one, unless it is
// expected outside the band while the next one up is safe and expected no
// tighter than the tight half of the band.
double chooseOnScale(double aimed, double safe, const RadiusAt &radiusAt, const Band &band,
                     const PassPlanSettings &settings)
{
    const double flat = InfeedOnScale(aimed, settings.scaleStep);
    const double tight = flat + settings.scaleStep;
    const std::optional<double> flatRadius = radiusAt(flat, 1.0);
    const std::optional<double> tightRadius = radiusAt(tight, 1.0);
    if ((!flatRadius || band.flatOutside(*flatRadius)) && tight <= safe * (1 + 1e-12) && tightRadius
        && !band.beyondTightHalf(*tightRadius))
        return tight;
    return flat;
}

PassAdvice bendAdvice(double infeed, const RadiusAt &radiusAt, std::optional<double> yield)
{
    const std::optional<double> expected = radiusAt(infeed, 1.0);
    return {PassAdviceKind::Bend, infeed, expected ? *expected : std::numeric_limits<double>::infinity(), yield};
}

// A part's first pass from what is expected of it: aimed at the desired
// radius, or flatter where the risk asks it. Empty where the machine does not
// reach the desired radius.
std::optional<PassAdvice> freshPart(const BendJob &job, const PassPlanSettings &settings, const RadiusAt &radiusAt,
                                    const Spread &spread, std::optional<double> yield, bool flatStepOnly = false)
{
    const Aim aim = aimFor(job, settings, radiusAt, spread);
    if (!aim.centre)
        return std::nullopt;
    const double aimed = std::min(*aim.centre, aim.safe);
    const double infeed = flatStepOnly ? InfeedOnScale(aimed, settings.scaleStep)
                                       : chooseOnScale(aimed, aim.safe, radiusAt, bandOf(job, settings), settings);
    if (infeed <= 0.0)
        return PassAdvice{PassAdviceKind::ScaleTooCoarse, 0.0, std::numeric_limits<double>::infinity(), yield};
    return bendAdvice(infeed, radiusAt, yield);
}

// The uncertainty of the hardening taken from the table, as a share of E: half
// its value. It acts, like the factor, in proportion to the curvature.
constexpr double kHardeningDoubt = 0.5;

// The standard deviation, as a share of the loaded curvature, of a bend at
// the geometric curvature kappa predicted from a calibration on a bend at
// kappaCalibrated (both scattering, the calibration's error carried over in
// proportion): s·√(1 + ρ²) from the scatter, and the factor's (and the
// hardening's) uncertainty on the step 1 − ρ that the calibration did not see.
double spreadAfterCalibration(const MachineKnowledge &m, const BendJob &job, double kappaCalibrated, double kappa)
{
    const double rho = kappa > 0.0 ? std::clamp(kappaCalibrated / kappa, 0.0, 1.0) : 1.0;
    const double hardening = kHardeningDoubt * job.material.hardeningModulus / job.material.modulus;
    const double unknown = std::hypot(m.factorUncertainty, hardening) * (1 - rho);
    return std::hypot(m.scatter * std::hypot(1.0, rho), unknown);
}

} // namespace

std::optional<PassAdvice> FirstPass(const BendJob &job, const PassPlanSettings &settings)
{
    if (!isValidJob(job) || !isValidSettings(settings))
        return std::nullopt;
    // The minimum yield strength (a higher real one only leaves the part
    // flatter) and no hardening (a softer real one than the table's would
    // leave it tighter), on the machine's factor as far as it is known.
    const MachineKnowledge m = knownMachine(settings);
    const Model model{job.material.yieldStrength, 0.0, m.curvatureFactor};
    const double spread = std::hypot(m.factorUncertainty, m.scatter);
    // The flat step of the scale: the first pass always ends flat as far as
    // the model knows.
    return freshPart(
        job, settings, radiusByModel(job, model), [spread](double) { return spread; }, std::nullopt, true);
}

std::optional<PassAdvice> NextPass(const BendJob &job, const PassPlanSettings &settings, double infeedSet,
                                   double measuredOuterRadius)
{
    if (!isValidJob(job) || !isValidSettings(settings) || !positive(infeedSet) || !positive(measuredOuterRadius))
        return std::nullopt;
    const Band band = bandOf(job, settings);
    const MachineKnowledge m = knownMachine(settings);

    // The batch's effective yield, calibrated with the table's hardening on
    // the machine's factor.
    const std::optional<double> kappaSet = geometricCurvature(job, infeedSet);
    std::optional<double> yield;
    if (kappaSet)
        yield
            = EffectiveYield(job.section, job.material.modulus, job.material.hardeningModulus,
                             outerRadiusForCurvature(job.section, *kappaSet * m.curvatureFactor), measuredOuterRadius);

    if (band.tightOutside(measuredOuterRadius))
        return PassAdvice{PassAdviceKind::OverBent, infeedSet, measuredOuterRadius, yield};
    if (!band.flatOutside(measuredOuterRadius))
        return PassAdvice{PassAdviceKind::Done, infeedSet, measuredOuterRadius, yield};
    if (!kappaSet)
        return std::nullopt;

    RadiusAt radiusAt;
    if (yield) {
        radiusAt = radiusByModel(job, {*yield, job.material.hardeningModulus, m.curvatureFactor});
    } else if (const std::optional<RadiusAt> byShortfall = radiusByShortfall(job, infeedSet, measuredOuterRadius)) {
        radiusAt = *byShortfall;
    } else {
        return std::nullopt;
    }
    const Spread spread = [&](double z) {
        const std::optional<double> kappa = geometricCurvature(job, z);
        return spreadAfterCalibration(m, job, *kappaSet, kappa ? *kappa : *kappaSet);
    };
    const Aim aim = aimFor(job, settings, radiusAt, spread);
    // The machine does not reach the loaded radius the desired one needs: the
    // part stays as it is, and the yield it showed is kept.
    if (!aim.centre)
        return PassAdvice{PassAdviceKind::ScaleTooCoarse, infeedSet, measuredOuterRadius, yield};

    // The share of the way to where the pass may aim: the desired radius, or
    // flatter where the risk asks it.
    const double full = std::min(*aim.centre, aim.safe);
    const double aimed = infeedSet + settings.approachFraction * (full - infeedSet);
    double infeed = chooseOnScale(aimed, aim.safe, radiusAt, band, settings);
    if (infeed <= infeedSet + settings.scaleStep * 1e-6) {
        // Within one step of the scale: the next step up, if it is safe and
        // not expected tighter than the band's tight half.
        const double next = InfeedOnScale(infeedSet, settings.scaleStep) + settings.scaleStep;
        const std::optional<double> expected = radiusAt(next, 1.0);
        if (next > aim.safe * (1 + 1e-12) || !expected || band.beyondTightHalf(*expected))
            return PassAdvice{PassAdviceKind::ScaleTooCoarse, infeedSet, measuredOuterRadius, yield};
        infeed = next;
    }
    return bendAdvice(infeed, radiusAt, yield);
}

std::optional<PassAdvice> InfeedForNextPart(const BendJob &job, const PassPlanSettings &settings, double effectiveYield)
{
    if (!isValidJob(job) || !isValidSettings(settings) || !positive(effectiveYield))
        return std::nullopt;
    // The yield was calibrated near the desired radius on one bend at least:
    // the new bend scatters, and so did the one it was calibrated on.
    const MachineKnowledge m = knownMachine(settings);
    const double spread = m.scatter * std::numbers::sqrt2;
    const Model model{effectiveYield, job.material.hardeningModulus, m.curvatureFactor};
    return freshPart(
        job, settings, radiusByModel(job, model), [spread](double) { return spread; }, effectiveYield);
}

// ---- The band a machine holds, the plausible radii, the batch ----

std::optional<double> HoldableTolerance(const BendJob &job, const PassPlanSettings &settings)
{
    if (!isValidJob(job) || !isValidSettings(settings))
        return std::nullopt;
    const MachineKnowledge m = knownMachine(settings);
    const Model model{job.material.yieldStrength, job.material.hardeningModulus, m.curvatureFactor};
    const double R = job.desiredOuterRadius;
    const std::optional<double> centre = modelInfeed(job, model, R);
    if (!centre)
        return std::nullopt;
    // A pass after a measurement close to the band (as NextPass aims it):
    // its loaded curvature z standard deviations up must still end on the
    // tight edge, while it aims no flatter than the flat edge, with room for
    // one step of the scale between the two.
    const double z = standardDeviationsForRisk(settings.overBendRisk);
    const double spread = m.scatter * std::numbers::sqrt2;
    const std::optional<double> tight = modelOuterRadius(job, model, *centre, 1 + z * spread);
    const std::optional<double> flatByStep = modelOuterRadius(job, model, std::max(*centre - settings.scaleStep, 0.0));
    if (!tight || !flatByStep)
        return std::nullopt;
    return finite((R - *tight + std::min(*flatByStep - R, R)) / (2 * R));
}

std::optional<RadiusRange> PlausibleOuterRadii(const BendJob &job, const MachineKnowledge &machine, double infeedSet,
                                               double lowYieldShare, double highYieldShare)
{
    if (!isValidJob(job) || !isValidKnowledge(machine) || !std::isfinite(lowYieldShare) || lowYieldShare < 0.0
        || !positive(highYieldShare) || highYieldShare < lowYieldShare)
        return std::nullopt;
    // Three standard deviations of the factor as known and of the bend's
    // scatter either way.
    const double spread = 3 * std::hypot(machine.factorUncertainty, machine.scatter);
    const double tightFactor = machine.curvatureFactor * (1 + spread);
    const double flatFactor = machine.curvatureFactor * (1 - spread);
    if (!positive(flatFactor))
        return std::nullopt;
    // The tightest with no hardening at all, the flattest with a hardening
    // twice the table's, or as strong as a stainless steel's (E/30) where the
    // table has less.
    const double strongHardening
        = std::min(std::max(2 * job.material.hardeningModulus, job.material.modulus / 30), job.material.modulus / 2);
    std::optional<double> tightest;
    if (lowYieldShare > 0.0) {
        tightest = modelOuterRadius(job, {job.material.yieldStrength * lowYieldShare, 0.0, tightFactor}, infeedSet);
    } else if (const std::optional<double> kappa = geometricCurvature(job, infeedSet)) {
        tightest = outerRadiusForCurvature(job.section, *kappa * tightFactor);
    }
    const std::optional<double> flattest
        = modelOuterRadius(job, {job.material.yieldStrength * highYieldShare, strongHardening, flatFactor}, infeedSet);
    if (!tightest || !flattest)
        return std::nullopt;
    return RadiusRange{*tightest, *flattest};
}

BatchAdvice AdviseBatch(const BendJob &job, const PassPlanSettings &settings, const std::vector<MeasuredPass> &passes)
{
    BatchAdvice advice;
    if (!isValidJob(job) || !isValidSettings(settings))
        return advice;
    const MachineKnowledge m = knownMachine(settings);
    const Band band = bandOf(job, settings);
    const double hardening = job.material.hardeningModulus;

    // Each pass that bent its part further (more infeed than any before on
    // that part: less bends it elastically, and it keeps its curvature) gives
    // a yield strength, and how much one bend's scatter moves it: the change
    // of yield strength per share of the loaded curvature.
    struct Calibrated
    {
        double kappa, yield, perShare;
    };
    std::vector<Calibrated> calibrated;
    std::map<int, double> bentTo;
    struct Unexplained
    {
        double infeed, measured;
    };
    std::vector<Unexplained> unexplained;
    const auto yieldAt = [&](double kappa, double measured) {
        return EffectiveYield(job.section, job.material.modulus, hardening,
                              outerRadiusForCurvature(job.section, kappa * m.curvatureFactor), measured);
    };
    for (const MeasuredPass &p : passes) {
        if (!positive(p.infeedSet) || !positive(p.measuredOuterRadius))
            continue;
        const std::optional<double> kappa = geometricCurvature(job, p.infeedSet);
        if (!kappa)
            continue;
        double &before = bentTo[p.part];
        if (*kappa <= before)
            continue;
        before = *kappa;
        const std::optional<double> yield = yieldAt(*kappa, p.measuredOuterRadius);
        if (!yield) {
            unexplained.push_back({p.infeedSet, p.measuredOuterRadius});
            continue;
        }
        const std::optional<double> moved = yieldAt(*kappa * 1.001, p.measuredOuterRadius);
        const double perShare = moved ? (*moved - *yield) / 0.001 : 0.0;
        calibrated.push_back({*kappa, *yield, positive(perShare) ? perShare : 0.0});
    }

    // The batch's yield: the passes' yields weighted by how little a bend's
    // scatter moves each (a pass at a large curvature moves its yield more),
    // so that a wide bend of the first part counts less than one close to
    // the desired radius. Passes whose yield no scatter moves count alike.
    double weights = 0.0, sum = 0.0;
    bool allWeighed = !calibrated.empty();
    for (const Calibrated &c : calibrated)
        allWeighed = allWeighed && c.perShare > 0.0;
    for (const Calibrated &c : calibrated) {
        const double w = allWeighed ? 1 / (c.perShare * c.perShare) : 1.0;
        weights += w;
        sum += w * c.yield;
    }
    if (weights > 0.0)
        advice.effectiveYield = sum / weights;

    if (advice.effectiveYield) {
        const Model model{*advice.effectiveYield, hardening, m.curvatureFactor};
        const std::optional<double> centre = modelInfeed(job, model, job.desiredOuterRadius);
        const std::optional<double> kappaCentre = centre ? geometricCurvature(job, *centre) : std::nullopt;
        // The new bend's scatter and the calibration's, carried to the new
        // bend; the factor's uncertainty on the step from where the batch was
        // measured (its curvatures weighted as its yields) to the new one.
        double calibration = 0.0, rho = 1.0;
        if (kappaCentre && allWeighed) {
            const std::optional<double> moved = yieldAt(*kappaCentre * 1.001, job.desiredOuterRadius);
            const std::optional<double> here = yieldAt(*kappaCentre, job.desiredOuterRadius);
            const double perShare = moved && here ? (*moved - *here) / 0.001 : 0.0;
            double information = 0.0, rhoSum = 0.0;
            for (const Calibrated &c : calibrated) {
                information += 1 / (c.perShare * c.perShare);
                rhoSum += std::min(c.kappa / *kappaCentre, 1.0) / (c.perShare * c.perShare);
            }
            calibration = positive(perShare) ? 1 / (information * perShare * perShare) : 1.0;
            rho = rhoSum / information;
        }
        const double unknown
            = std::hypot(m.factorUncertainty, kHardeningDoubt * hardening / job.material.modulus) * (1 - rho);
        const double spread = std::hypot(m.scatter * std::sqrt(1 + calibration), unknown);
        advice.nextPart = freshPart(
            job, settings, radiusByModel(job, model), [spread](double) { return spread; }, advice.effectiveYield);
    } else if (!unexplained.empty()) {
        // No yield explains the batch: the geometry with the largest shortfall it showed.
        std::optional<RadiusAt> worst;
        double worstRadius = std::numeric_limits<double>::infinity();
        for (const Unexplained &u : unexplained) {
            const std::optional<RadiusAt> r = radiusByShortfall(job, u.infeed, u.measured);
            const std::optional<double> at = r ? (*r)(u.infeed, 1.0) : std::nullopt;
            if (at && *at < worstRadius) {
                worst = r;
                worstRadius = *at;
            }
        }
        if (worst) {
            const double spread = m.scatter * std::numbers::sqrt2;
            advice.nextPart = freshPart(
                job, settings, *worst, [spread](double) { return spread; }, std::nullopt);
        }
    }

    // After an over-bend the next part starts flatter by what that bend
    // showed: no deeper than that bend's own calibration allows at the risk
    // (its scatter and the new bend's), and at least one step of the scale
    // below its infeed, whatever the rest of the batch says.
    if (advice.nextPart && advice.nextPart->kind == PassAdviceKind::Bend) {
        double limit = std::numeric_limits<double>::infinity();
        for (const MeasuredPass &p : passes) {
            if (!positive(p.infeedSet) || !positive(p.measuredOuterRadius) || !band.tightOutside(p.measuredOuterRadius))
                continue;
            const std::optional<double> kappa = geometricCurvature(job, p.infeedSet);
            limit = std::min(limit, InfeedOnScale(p.infeedSet, settings.scaleStep) - settings.scaleStep);
            if (!kappa)
                continue;
            const std::optional<double> yield = yieldAt(*kappa, p.measuredOuterRadius);
            const std::optional<RadiusAt> radiusAt = yield
                ? std::optional<RadiusAt>(radiusByModel(job, {*yield, hardening, m.curvatureFactor}))
                : radiusByShortfall(job, p.infeedSet, p.measuredOuterRadius);
            if (!radiusAt)
                continue;
            const Spread spread = [&](double z) {
                const std::optional<double> k = geometricCurvature(job, z);
                return spreadAfterCalibration(m, job, *kappa, k ? *k : *kappa);
            };
            limit = std::min(limit, aimFor(job, settings, *radiusAt, spread).safe);
        }
        if (advice.nextPart->infeed > limit) {
            const double infeed = InfeedOnScale(limit, settings.scaleStep);
            if (infeed <= 0.0)
                advice.nextPart = PassAdvice{PassAdviceKind::ScaleTooCoarse, 0.0,
                                             std::numeric_limits<double>::infinity(), advice.effectiveYield};
            else
                advice.nextPart = bendAdvice(
                    infeed,
                    advice.effectiveYield ? radiusByModel(job, {*advice.effectiveYield, hardening, m.curvatureFactor})
                                          : RadiusAt([&](double z, double) {
                                                return OuterRadiusForInfeed(job.rollRadius, job.shaftDistance, z);
                                            }),
                    advice.effectiveYield);
        }
    }
    return advice;
}

} // namespace calc
