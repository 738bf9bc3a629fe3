// A virtual workshop for springback: batches of parts bent on simulated
// machines, with a truth the program's model does not share, worked three
// ways: (a) the infeed field and its correction as the main window gives them,
// (b) the springback proposal followed by the same correction, (c) the pass
// plan. Not a timing: it prints the shares and exits non-zero when a goal is
// missed. Fixed seed; arguments are ignored (tools/bench.sh passes
// benchmark options to every program).
//
// The truth, per batch: the yield strength 0–30 % above the grade's minimum,
// linear work hardening, the section's moment integrated numerically through
// its real wall, elastic unloading; a machine whose loaded curvature is that
// of the infeed's geometry times 1 ± 2 %; a gauge read to ±0,02 mm, turned into
// a radius by the program's own evaluation of the measuring bridge.
#include "calc/infeed.h"
#include "calc/measurement.h"
#include "calc/numbers.h"
#include "calc/springback.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace calc;

const Separators de = Separators::german();

// ---- The truth ----

struct Grade
{
    const char *name;
    double minimumYield;
    double modulus;
    double hardeningFrom, hardeningTo; // the tangent modulus beyond the yield, as a share of E
};

// Linear work hardening: σ = σ_y + H·(ε − ε_y) beyond the yield strain.
struct TrueMaterial
{
    double yield, modulus, hardening;
    double stress(double strain) const
    {
        const double limit = yield / modulus;
        if (std::abs(strain) <= limit)
            return modulus * strain;
        const double s = yield + hardening * (std::abs(strain) - limit);
        return strain < 0 ? -s : s;
    }
};

// Simpson's rule on [from, to] with n (even) intervals.
template <typename F>
double simpson(const F &f, double from, double to, int n)
{
    if (to <= from)
        return 0.0;
    const double h = (to - from) / n;
    double sum = f(from) + f(to);
    for (int i = 1; i < n; ++i)
        sum += f(from + i * h) * (i % 2 ? 4 : 2);
    return sum * h / 3;
}

// The same, split at a point where the integrand has a kink.
template <typename F>
double simpsonSplit(const F &f, double from, double to, double kink, int n)
{
    if (kink > from && kink < to)
        return simpson(f, from, kink, n) + simpson(f, kink, to, n);
    return simpson(f, from, to, n);
}

// ∫ σ(κ·y)·y dA over the real section: a round one ring by ring in polar
// coordinates, a rectangular one wall by wall.
double trueMoment(const Section &s, const TrueMaterial &m, double kappa)
{
    const double core = m.yield / (m.modulus * kappa); // where the fibres start to yield
    const auto plate = [&](double from, double to, double width) {
        return width * simpsonSplit([&](double y) { return m.stress(kappa * y) * y; }, from, to, core, 16);
    };
    switch (s.shape) {
    case SectionShape::RoundTube:
    case SectionShape::SolidRound: {
        const double outer = s.height / 2;
        const double bore = s.shape == SectionShape::RoundTube ? outer - s.wall : 0.0;
        const auto ring = [&](double rho) {
            // 4·∫₀^{π/2} σ(κρ sin θ)·ρ sin θ dθ, split where the ring yields.
            const double kinkAngle = core < rho ? std::asin(core / rho) : std::numbers::pi / 2;
            const auto f
                = [&](double theta) { return m.stress(kappa * rho * std::sin(theta)) * rho * std::sin(theta); };
            return 4 * simpsonSplit(f, 0.0, std::numbers::pi / 2, kinkAngle, 16) * rho;
        };
        return simpsonSplit(ring, bore, outer, core, 16);
    }
    case SectionShape::Rectangle: return 2 * plate(0.0, s.height / 2, s.width);
    case SectionShape::RectangularTube: {
        const double inner = s.height / 2 - s.wall;
        return 2 * (plate(inner, s.height / 2, s.width) + plate(0.0, inner, 2 * s.wall));
    }
    }
    return 0.0;
}

// A part: its curvature is set by the tightest bend it has seen, since a
// bend to less curvature than before stays elastic.
struct Part
{
    double maxLoadedCurvature = 0;
};

struct Truth
{
    Section section;
    TrueMaterial material;
    double inertia;       // E·I from the same integration, elastically
    double machineFactor; // the machine's loaded curvature against its geometry
    double rollRadius, shaftDistance;

    // The outer radius the part has after a bend with the direct infeed.
    double bend(Part &part, double infeed) const
    {
        const std::optional<double> geometric = OuterRadiusForInfeed(rollRadius, shaftDistance, infeed);
        if (geometric) {
            const double kappa = machineFactor / (*geometric - section.height / 2);
            part.maxLoadedCurvature = std::max(part.maxLoadedCurvature, kappa);
        }
        const double k = part.maxLoadedCurvature;
        if (k <= 0.0)
            return INFINITY;
        const double unloaded = k - trueMoment(section, material, k) / inertia;
        return unloaded > 0.0 ? 1.0 / unloaded + section.height / 2 : INFINITY;
    }
};

// ---- The workshop ----

struct Machine
{
    double shaftDistance, rollRadius, bridgeWidth; // the bridge the operator takes for its radii
};

struct Job
{
    Section section;
    int grade;
    double radius;
    int machine;
};

const std::array<Grade, 5> grades{{
    {"S235", 235, 210000, 0.004, 0.012},
    {"S355", 355, 210000, 0.004, 0.012},
    {"1.4301", 230, 200000, 0.010, 0.030},
    {"EN AW-6060 T66", 150, 70000, 0.005, 0.015},
    {"EN AW-6082 T6", 250, 70000, 0.005, 0.015},
}};

const std::array<Machine, 4> machines{{
    {300, 50, 300},
    {400, 80, 300},
    {600, 100, 500},
    {800, 120, 1000},
}};

// The radius each machine suits, by the machine's index.
constexpr std::array<double, 4> radii{500.0, 1000.0, 2000.0, 3000.0};

// Sections, grades and radii as a workshop bends them, each radius on the
// machine that suits it; solid rounds and flat bars only at the smaller radii,
// where they still bend well beyond their first yield.
std::vector<Job> jobs()
{
    const Section t48 = Section::roundTube(48.3, 2.6), t33 = Section::roundTube(33.7, 2.0),
                  t60 = Section::roundTube(60.3, 2.9), t42 = Section::roundTube(42.4, 2.0),
                  al50 = Section::roundTube(50.0, 3.0), solid = Section::solidRound(20.0),
                  bar = Section::rectangle(10.0, 40.0), box = Section::rectangularTube(40.0, 40.0, 3.0);
    enum { S235, S355, Stainless, Al6060, Al6082 };
    std::vector<Job> list;
    for (int m = 0; m < 4; ++m) {
        for (const Section &s : {t48, t33, t60, box})
            for (int g : {S235, S355})
                list.push_back({s, g, radii[m], m});
        list.push_back({t42, Stainless, radii[m], m});
        for (int g : {Al6060, Al6082})
            list.push_back({al50, g, radii[m], m});
        if (m < 2)
            for (int g : {S235, S355}) {
                list.push_back({solid, g, radii[m], m});
                list.push_back({bar, g, radii[m], m});
            }
    }
    return list;
}

// A uniform number in [0, 1) from the generator's bits, the same on every library.
double uniform(std::mt19937_64 &gen)
{
    return static_cast<double>(gen() >> 11) * 0x1.0p-53;
}
double uniform(std::mt19937_64 &gen, double from, double to)
{
    return from + (to - from) * uniform(gen);
}

std::string text(double v)
{
    return FormatReal(v, de);
}

// The operator measures the part: the gauge shows the bridge's reading to a
// hundredth, off by up to ±0,02 mm, and the program turns it into a radius.
std::optional<double> measure(double trueRadius, const Section &s, const Machine &m, std::mt19937_64 &gen)
{
    const std::optional<std::string> exact
        = MeasuredValueForRadius(text(trueRadius), text(s.height), text(m.bridgeWidth), "0", de);
    if (!exact)
        return std::nullopt;
    const double shown = RoundHalfEven(*ParseReal(*exact, de) + uniform(gen, -0.02, 0.02), 2);
    const std::optional<std::string> net = NetReading(text(shown), "0", de);
    if (!net)
        return std::nullopt;
    const std::optional<std::string> radius = RadiusFromReading(*net, text(m.bridgeWidth), text(s.height), de);
    if (!radius)
        return std::nullopt;
    return ParseReal(*radius, de);
}

// ---- Tallies ----

struct Tally
{
    std::vector<double> firstErrors; // |R − R_d| ÷ R_d of the first bend
    int batches = 0;
    int firstInside = 0, firstOverBent = 0;
    int secondInside = 0;   // the second bend of the first part
    int nextPartInside = 0; // the second part of the batch, in one bend
    int bends = 0;          // bends of the first parts
    int finishedInside = 0; // first parts that end inside the band
    int allBends = 0, overBentBends = 0;
    // Pass plans that ended outside the band, and why: the scale, a reading
    // inside the band off the truth, or the count of passes.
    int stoppedByScale = 0, stoppedByReading = 0, stoppedByCount = 0;

    double share(int n) const { return batches ? 100.0 * n / batches : 0.0; }
    double medianFirstError() const
    {
        std::vector<double> v = firstErrors;
        if (v.empty())
            return 0.0;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return 100.0 * v[v.size() / 2];
    }
};

constexpr double tolerance = 0.005;
constexpr int maximumBends = 6;

bool inside(double R, double desired)
{
    return std::abs(R - desired) <= tolerance * desired;
}
bool overBent(double R, double desired)
{
    return desired - R > tolerance * desired;
}

struct Batch
{
    Job job;
    Truth truth;
};

void count(Tally &t, double R, double desired)
{
    ++t.allBends;
    if (overBent(R, desired))
        ++t.overBentBends;
}

void countFirst(Tally &t, double R, double desired)
{
    t.firstErrors.push_back(std::abs(R - desired) / desired);
    t.firstInside += inside(R, desired);
    t.firstOverBent += overBent(R, desired);
}

// The part's end and the second part of the batch, bent once at its infeed.
void countEnd(Tally &t, const Batch &b, int bends, double secondReached, double reached, double nextPartInfeed)
{
    const double R = b.job.radius;
    t.secondInside += inside(secondReached, R);
    t.bends += bends;
    t.finishedInside += inside(reached, R);
    Part fresh;
    const double R2 = b.truth.bend(fresh, nextPartInfeed);
    count(t, R2, R);
    t.nextPartInside += inside(R2, R);
}

// (a) and (b): bend at the infeed, measure, change the middle roll's position
// by the correction the main window shows ("Zustellung korrigieren um": the
// direct infeed field, which holds the geometry's infeed for the desired
// radius, less the geometry's infeed for the radius reached), bend again,
// until the reading says the part is in the band or tight, or the correction
// takes nothing more. The second part of the batch goes in at the first
// corrected infeed.
void correctionWay(Tally &t, const Batch &b, const std::string &directInfeedField, double firstInfeed,
                   std::mt19937_64 &gen)
{
    const Job &job = b.job;
    const Machine &m = machines[job.machine];
    const double R = job.radius;
    Part part;
    double infeed = firstInfeed;
    double reached = b.truth.bend(part, infeed);
    count(t, reached, R);
    countFirst(t, reached, R);
    double secondReached = reached;
    std::optional<double> nextPartInfeed;
    int bends = 1;
    while (bends < maximumBends) {
        const std::optional<double> measured = measure(reached, job.section, m, gen);
        if (!measured || inside(*measured, R) || *measured < R * (1 - tolerance))
            break;
        const std::optional<std::string> correction = InfeedCorrectionForRadius(
            text(*measured), text(m.rollRadius), text(m.shaftDistance), directInfeedField, de);
        if (!correction)
            break;
        const double next = RoundHalfEven(infeed + *ParseReal(*correction, de), 4);
        if (!nextPartInfeed)
            nextPartInfeed = next;
        if (next <= infeed)
            break;
        infeed = next;
        reached = b.truth.bend(part, infeed);
        count(t, reached, R);
        if (++bends == 2)
            secondReached = reached;
    }
    countEnd(t, b, bends, secondReached, reached, nextPartInfeed.value_or(firstInfeed));
}

// (c) The pass plan on the first part, then the next part from the batch's
// effective yield.
void passPlanWay(Tally &t, const Batch &b, double scaleStep, std::mt19937_64 &gen)
{
    const Job &job = b.job;
    const Machine &m = machines[job.machine];
    const double R = job.radius;
    const Grade &g = grades[job.grade];
    const BendJob bendJob{job.section, {g.minimumYield, g.modulus}, m.rollRadius, m.shaftDistance, R};
    PassPlanSettings settings;
    settings.tolerance = tolerance;
    settings.scaleStep = scaleStep;

    Part part;
    std::optional<PassAdvice> advice = FirstPass(bendJob, settings);
    double reached = INFINITY, secondReached = INFINITY, lastInfeed = 0;
    int bends = 0;
    std::optional<double> yield;
    while (advice && advice->kind == PassAdviceKind::Bend && bends < maximumBends) {
        lastInfeed = advice->infeed;
        reached = b.truth.bend(part, lastInfeed);
        count(t, reached, R);
        if (++bends == 1)
            countFirst(t, reached, R);
        if (bends <= 2)
            secondReached = reached;
        const std::optional<double> measured = measure(reached, job.section, m, gen);
        if (!measured)
            break;
        advice = NextPass(bendJob, settings, lastInfeed, *measured);
        if (advice && advice->effectiveYield)
            yield = advice->effectiveYield;
    }
    if (advice && advice->kind == PassAdviceKind::ScaleTooCoarse && !inside(reached, R))
        ++t.stoppedByScale;
    if (advice && advice->kind == PassAdviceKind::Done && !inside(reached, R))
        ++t.stoppedByReading;
    if (advice && advice->kind == PassAdviceKind::Bend)
        ++t.stoppedByCount;
    double nextInfeed = lastInfeed;
    if (yield)
        if (const std::optional<PassAdvice> next = InfeedForNextPart(bendJob, settings, *yield);
            next && next->kind == PassAdviceKind::Bend)
            nextInfeed = next->infeed;
    countEnd(t, b, bends, secondReached, reached, nextInfeed);
}

void print(const char *name, const Tally &t)
{
    std::printf("%-44s %6.2f %6.1f %6.2f %6.1f %6.1f %6.2f %6.1f %6.2f\n", name, t.medianFirstError(),
                t.share(t.firstInside), t.share(t.firstOverBent), t.share(t.secondInside), t.share(t.nextPartInside),
                t.batches ? double(t.bends) / t.batches : 0.0, t.share(t.finishedInside),
                t.allBends ? 100.0 * t.overBentBends / t.allBends : 0.0);
}

} // namespace

int main()
{
    const std::vector<Job> list = jobs();
    constexpr int batchCount = 10000;
    std::mt19937_64 gen(22);

    std::vector<Batch> batches;
    batches.reserve(batchCount);
    for (int i = 0; i < batchCount; ++i) {
        const Job job = list[gen() % list.size()];
        const Grade &g = grades[job.grade];
        const Machine &m = machines[job.machine];
        TrueMaterial material{g.minimumYield * uniform(gen, 1.0, 1.3), g.modulus,
                              g.modulus * uniform(gen, g.hardeningFrom, g.hardeningTo)};
        const TrueMaterial elastic{INFINITY, g.modulus, 0.0};
        const double stiffness = trueMoment(job.section, elastic, 1.0);
        batches.push_back(
            {job, {job.section, material, stiffness, 1 + uniform(gen, -0.02, 0.02), m.rollRadius, m.shaftDistance}});
    }

    struct Scale
    {
        double step;
        const char *name;
    };
    const std::array<Scale, 2> scales{{{0.1, "0,1"}, {0.01, "0,01"}}};
    std::array<Tally, 2> specified, proposal, plan;
    for (int sc = 0; sc < 2; ++sc) {
        const double step = scales[sc].step;
        // Each way reads the gauge with its own noise, from the same seed on both scales.
        std::mt19937_64 noiseA(1), noiseB(2), noiseC(3);
        for (const Batch &b : batches) {
            const Job &job = b.job;
            const Machine &m = machines[job.machine];
            const Grade &g = grades[job.grade];
            // (a) the infeed field as the infeed dialog fills it, one decimal on either scale.
            const Infeed infeed = ComputeInfeed(text(m.rollRadius), text(job.radius), text(m.shaftDistance), de);
            ++specified[sc].batches;
            correctionWay(specified[sc], b, infeed.direct, *ParseReal(infeed.direct, de), noiseA);
            // (b) the infeed for the loaded radius of the minimum yield strength, on the scale.
            const std::optional<double> loaded
                = LoadedOuterRadius(job.section, {g.minimumYield, g.modulus}, job.radius);
            const std::optional<double> z
                = loaded ? DirectInfeedForOuterRadius(m.rollRadius, m.shaftDistance, *loaded) : std::nullopt;
            ++proposal[sc].batches;
            correctionWay(proposal[sc], b, infeed.direct, z ? InfeedOnScale(*z, step) : 0.0, noiseB);
            // (c) the pass plan.
            ++plan[sc].batches;
            passPlanWay(plan[sc], b, step, noiseC);
        }
    }

    std::printf("Virtual workshop: %d batches (two parts each) over %zu jobs, tolerance ±0,5 %% of the radius\n",
                batchCount, list.size());
    std::printf("%-44s %6s %6s %6s %6s %6s %6s %6s %6s\n", "", "med1 %", "in1 %", "tight1", "in2 %", "part2", "bends",
                "end in", "tight%");
    for (int sc = 0; sc < 2; ++sc) {
        std::printf("-- infeed set to %s mm\n", scales[sc].name);
        print("(a) infeed field, + correction", specified[sc]);
        print("(b) springback proposal, + correction", proposal[sc]);
        print("(c) pass plan, next part from effective yield", plan[sc]);
        std::printf("    (c) first parts ended outside the band: left flat by the scale %.1f %%, read inside %.1f %%, "
                    "still bending after %d passes %.1f %%\n",
                    plan[sc].share(plan[sc].stoppedByScale), plan[sc].share(plan[sc].stoppedByReading), maximumBends,
                    plan[sc].share(plan[sc].stoppedByCount));
    }
    std::printf("med1: median radius error of the first bend; in1/in2: share inside after the first/second bend;\n"
                "tight1: first bends tighter than the band; part2: second part of the batch inside, in one bend;\n"
                "bends: bends per first part; end in: first parts finished inside; tight%%: over-bent bends of all.\n");

    bool ok = true;
    const auto goal = [&ok](bool met, const char *what) {
        std::printf("%s %s\n", met ? "met:   " : "MISSED:", what);
        ok = ok && met;
    };
    for (int sc = 0; sc < 2; ++sc)
        goal(proposal[sc].medianFirstError() <= specified[sc].medianFirstError() / 4,
             sc == 0 ? "first part's median error at most a quarter of the infeed field's (0,1 mm)"
                     : "first part's median error at most a quarter of the infeed field's (0,01 mm)");
    goal(plan[1].share(plan[1].nextPartInside) >= 95.0, "second part of a batch inside ±0,5 % in ≥ 95 % (0,01 mm)");
    goal(plan[0].share(plan[0].nextPartInside) > specified[0].share(specified[0].nextPartInside),
         "second part better than the infeed field's second part (0,1 mm)");
    goal(proposal[0].share(proposal[0].nextPartInside) > specified[0].share(specified[0].nextPartInside),
         "the proposal's second part better than the infeed field's too (0,1 mm)");
    for (int sc = 0; sc < 2; ++sc) {
        const Tally &t = plan[sc];
        goal(100.0 * t.overBentBends / t.allBends <= 1.0,
             sc == 0 ? "pass plan over-bends ≤ 1 % of its bends (0,1 mm)"
                     : "pass plan over-bends ≤ 1 % of its bends (0,01 mm)");
        goal(double(t.bends) / t.batches <= 3.0,
             sc == 0 ? "pass plan ≤ 3 passes per part on average (0,1 mm)"
                     : "pass plan ≤ 3 passes per part on average (0,01 mm)");
    }
    return ok ? 0 : 1;
}
