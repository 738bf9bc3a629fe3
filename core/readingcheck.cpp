#include "core/readingcheck.h"

#include <cmath>

namespace kalmero {

namespace {

bool positive(const std::optional<double> &value)
{
    return value && std::isfinite(*value) && *value > 0;
}

} // namespace

std::optional<calc::RadiusRange> ExpectedRadii(const ReadingJob &job, const ReadingKnowledge &known)
{
    const std::optional<double> infeed = positive(known.infeedSet) ? known.infeedSet : job.directInfeed;
    if (!positive(infeed))
        return std::nullopt;
    if (known.grade) {
        // A journal that tells the machine's factor less well than an unknown
        // machine is assumed to be known would widen the range until a
        // mistyped reading passes: the factor is then the unknown machine's,
        // the scatter the one learned.
        calc::MachineKnowledge machine = known.machine;
        if (const calc::MachineKnowledge unknown; machine.factorUncertainty > unknown.factorUncertainty) {
            machine.curvatureFactor = unknown.curvatureFactor;
            machine.factorUncertainty = unknown.factorUncertainty;
        }
        return calc::PlausibleOuterRadii(*known.grade, machine, *infeed, kLowYieldShare, kHighYieldShare);
    }
    if (!positive(job.material) || !job.rollRadius || !positive(job.shaftDistance))
        return std::nullopt;
    calc::BendJob generic;
    generic.section = calc::Section::solidRound(*job.material);
    generic.material = {kGenericYieldToModulus * kGenericModulus, kGenericModulus, 0};
    generic.rollRadius = *job.rollRadius;
    generic.shaftDistance = *job.shaftDistance;
    // The plausible radii do not depend on the radius desired; a job needs one.
    generic.desiredOuterRadius = *job.material;
    calc::MachineKnowledge unknown;
    unknown.factorUncertainty = kGenericFactorUncertainty;
    unknown.scatter = kGenericScatter;
    // The tightest is the loaded radius itself: no yield strength at all.
    return calc::PlausibleOuterRadii(generic, unknown, *infeed, 0.0, 1.0);
}

ReadingVerdict CheckReadingRadius(std::optional<double> radius, const ReadingJob &job, const ReadingKnowledge &known)
{
    ReadingVerdict verdict;
    verdict.expected = ExpectedRadii(job, known);
    if (!positive(radius))
        verdict.doubt = ReadingDoubt::NoRadius;
    else if (verdict.expected && *radius < verdict.expected->tightest)
        verdict.doubt = ReadingDoubt::TooTight;
    else if (verdict.expected && *radius > verdict.expected->flattest)
        verdict.doubt = ReadingDoubt::TooFlat;
    return verdict;
}

} // namespace kalmero
