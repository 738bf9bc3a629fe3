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
// a radius by the program's own evaluation of the measuring bridge. The pass
// plan knows that the machine repeats, not its factor.
//
// A second workshop follows, family by family: machines biased by a factor
// drawn for each (and in one family scattering from bend to bend), learned
// from a journal of earlier batches on them by LearnMachine; strong work
// hardening (a linear E/30, a power law, a stainless steel by Ramberg–Osgood);
// and readings mistyped now and then, held against the program's check of a
// reading before they count.
#include "calc/infeed.h"
#include "calc/measurement.h"
#include "calc/numbers.h"
#include "calc/springback.h"
#include "core/readingcheck.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <optional>
#include <random>
#include <string>
#include <utility>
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

// How the stress grows beyond the yield.
enum class Law {
    Linear,        // σ = σ_y + H·(ε − ε_y)
    Power,         // σ = K·εⁿ, with K = σ_y·ε_yⁿ where it meets the elastic line
    RambergOsgood, // ε = σ/E + 0,002·(σ/σ_0,2)ⁿ: a stainless steel, which has no yield point
};

struct TrueMaterial
{
    double yield, modulus, hardening = 0; // yield: σ_0,2 for Ramberg–Osgood
    Law law = Law::Linear;
    double exponent = 0; // n of the power law or of Ramberg–Osgood

    double stress(double strain) const
    {
        const double e = std::abs(strain);
        const double limit = yield / modulus;
        double s = 0;
        switch (law) {
        case Law::Linear: s = e <= limit ? modulus * e : yield + hardening * (e - limit); break;
        case Law::Power: s = e <= limit ? modulus * e : yield * std::pow(e / limit, exponent); break;
        case Law::RambergOsgood: s = rambergOsgood(e); break;
        }
        return strain < 0 ? -s : s;
    }

    // The stress for a strain e ≥ 0 of Ramberg–Osgood's law. The strain is
    // convex and increasing in the stress, so Newton's steps from a stress
    // above the solution (both the elastic line and the plastic term alone
    // give one) fall onto it without overshooting.
    double rambergOsgood(double e) const
    {
        if (e <= 0.0)
            return 0.0;
        double s = std::min(modulus * e, yield * std::pow(e / 0.002, 1 / exponent));
        for (int i = 0; i < 40; ++i) {
            const double plastic = 0.002 * std::pow(s / yield, exponent);
            const double step = (s / modulus + plastic - e) / (1 / modulus + exponent * plastic / s);
            s -= step;
            if (step <= 1e-9 * s)
                break;
        }
        return s;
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

    // The outer radius the part has after a bend with the direct infeed; the
    // deviation is this bend's own, a share of the loaded curvature, on a
    // machine that scatters from bend to bend.
    double bend(Part &part, double infeed, double deviation = 0.0) const
    {
        const std::optional<double> geometric = OuterRadiusForInfeed(rollRadius, shaftDistance, infeed);
        if (geometric) {
            const double kappa = machineFactor * (1 + deviation) / (*geometric - section.height / 2);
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
// hundredth, off by up to ±0,02 mm.
std::optional<double> gaugeReading(double trueRadius, const Section &s, const Machine &m, std::mt19937_64 &gen)
{
    const std::optional<std::string> exact
        = MeasuredValueForRadius(text(trueRadius), text(s.height), text(m.bridgeWidth), "0", de);
    if (!exact)
        return std::nullopt;
    return RoundHalfEven(*ParseReal(*exact, de) + uniform(gen, -0.02, 0.02), 2);
}

// The outer radius the program's evaluation of the bridge gives for a reading as typed.
std::optional<double> radiusForReading(const std::string &typed, const Section &s, const Machine &m)
{
    const std::optional<std::string> net = NetReading(typed, "0", de);
    if (!net)
        return std::nullopt;
    const std::optional<std::string> radius = RadiusFromReading(*net, text(m.bridgeWidth), text(s.height), de);
    if (!radius)
        return std::nullopt;
    return ParseReal(*radius, de);
}

std::optional<double> measure(double trueRadius, const Section &s, const Machine &m, std::mt19937_64 &gen)
{
    const std::optional<double> shown = gaugeReading(trueRadius, s, m, gen);
    return shown ? radiusForReading(text(*shown), s, m) : std::nullopt;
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

// The scatter a journal shows for a machine that repeats from bend to bend:
// the gauge's alone (LearnMachine's least).
constexpr double kRepeatingScatter = 0.001;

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
    // These machines repeat from bend to bend, and their journals have shown
    // it; their factor (1 ± 2 %) is left as unknown as an unknown machine's.
    settings.machine.scatter = kRepeatingScatter;

    Part part;
    std::optional<PassAdvice> advice = FirstPass(bendJob, settings);
    double reached = INFINITY, secondReached = INFINITY, lastInfeed = 0;
    int bends = 0;
    std::vector<MeasuredPass> passes;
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
        passes.push_back({lastInfeed, *measured, 1});
        advice = NextPass(bendJob, settings, lastInfeed, *measured);
    }
    if (advice && advice->kind == PassAdviceKind::ScaleTooCoarse && !inside(reached, R))
        ++t.stoppedByScale;
    if (advice && advice->kind == PassAdviceKind::Done && !inside(reached, R))
        ++t.stoppedByReading;
    if (advice && advice->kind == PassAdviceKind::Bend)
        ++t.stoppedByCount;
    // The batch's advice, as the program gives it; where it has none, the
    // operator sets what the part was finished with.
    double nextInfeed = lastInfeed;
    if (const std::optional<PassAdvice> next = AdviseBatch(bendJob, settings, passes).nextPart;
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

// ---- The second workshop: machines the journal knows ----
//
// Each machine bends its geometry's curvature times a factor drawn for it
// (1 + 3 % standard deviation), on some machines scattering from bend to
// bend besides. Its journal holds earlier batches bent on it by the plan
// before the machine was known (three parts each, passes as the plan gave
// them, of the family's grades at radii across the machine's range); the
// plausible readings among them go to LearnMachine, whose answer the plan
// takes from then on. The operator mistypes some readings; each typed
// reading goes through the program's check (CheckReadingRadius: the radii
// PlausibleOuterRadii gives for the infeed set, the grade and the machine),
// and one it doubts is measured again.

struct FamilyGrade
{
    const char *name;
    double minimumYield, modulus;
    double tableHardening; // the plastic modulus the material table gives the grade, N/mm²
    Law law;
    double lawFrom, lawTo; // the hardening modulus as a share of E (linear), or the exponent
    double yieldTo;        // the real yield strength lies between the minimum and this many times it
    std::vector<Section> sections;
};

struct Family
{
    const char *name;
    double scatter; // from bend to bend, a share of the loaded curvature (one standard deviation)
    std::vector<FamilyGrade> grades;
    bool repeats() const { return scatter == 0.0; }
    bool hardensStrongly = false;
};

// The radii each type of machine (by its index in machines) is used for.
constexpr std::array<std::array<double, 2>, 4> radiusRanges{{{400, 800}, {800, 1600}, {1500, 3000}, {2500, 4000}}};

constexpr int knownMachineCount = 48; // per family, of the four types in turn
constexpr int pastRadii = 3;          // radii in each machine's journal per grade
constexpr int batchesPerMachine = 40; // batches bent once the machine is known
constexpr double machineBias = 0.03;  // one standard deviation of the factor, drawn per machine
constexpr double typoShare = 0.1;     // readings mistyped

// A normal number from two uniform ones (Box–Muller), the same on every library.
double normal(std::mt19937_64 &gen)
{
    const double u = 1.0 - uniform(gen); // in (0, 1]
    return std::sqrt(-2 * std::log(u)) * std::cos(2 * std::numbers::pi * uniform(gen));
}

std::vector<Family> families()
{
    const Section t48 = Section::roundTube(48.3, 2.6), t33 = Section::roundTube(33.7, 2.0),
                  t60 = Section::roundTube(60.3, 2.9), t42 = Section::roundTube(42.4, 2.0),
                  al50 = Section::roundTube(50.0, 3.0), box = Section::rectangularTube(40.0, 40.0, 3.0);
    const std::vector<Section> steelSections{t48, t33, t60, box};
    const std::vector<Section> tubes{t42, t48, t33, t60};
    // The workshop's grades with their mild linear hardening, the table's
    // typical plastic modulus beside it.
    const std::vector<FamilyGrade> mild{
        {"S235", 235, 210000, 1700, Law::Linear, 0.004, 0.012, 1.3, steelSections},
        {"S355", 355, 210000, 1700, Law::Linear, 0.004, 0.012, 1.3, steelSections},
        {"1.4301", 230, 200000, 4000, Law::Linear, 0.010, 0.030, 1.3, {t42}},
        {"EN AW-6060 T66", 150, 70000, 700, Law::Linear, 0.005, 0.015, 1.3, {al50}},
        {"EN AW-6082 T6", 250, 70000, 700, Law::Linear, 0.005, 0.015, 1.3, {al50}},
    };
    std::vector<Family> list{
        {"biased machines, repeating", 0.0, mild},
        {"biased machines, scattering 0,5 %", 0.005, mild},
        {"linear hardening E/30",
         0.0,
         {{"S235", 235, 210000, 1700, Law::Linear, 1.0 / 30, 1.0 / 30, 1.3, steelSections},
          {"S355", 355, 210000, 1700, Law::Linear, 1.0 / 30, 1.0 / 30, 1.3, steelSections}}},
        // A structural steel without its yield plateau: n of 0,1 to 0,2.
        {"power law, n = 0,1 to 0,2",
         0.0,
         {{"S235", 235, 210000, 1700, Law::Power, 0.10, 0.20, 1.3, steelSections},
          {"S355", 355, 210000, 1700, Law::Power, 0.10, 0.20, 1.3, steelSections}}},
        // Ramberg–Osgood with n = 6, the exponent EN 1993-1-4 gives 1.4301.
        {"stainless 1.4301, Ramberg-Osgood n = 6",
         0.0,
         {{"1.4301", 230, 200000, 4000, Law::RambergOsgood, 6, 6, 1.4, tubes}}},
    };
    for (std::size_t i = 2; i < list.size(); ++i)
        list[i].hardensStrongly = true;
    return list;
}

struct KnownBatch
{
    BendJob job;
    Truth truth;
    int type;       // the machine's index in machines
    double scatter; // the machine's from bend to bend
    std::string key;
    std::uint64_t seed; // the bends', gauge's and typing's own, so that a batch is the same whatever came before
};

// A batch on a machine of the type; of the grade given, or of one drawn.
KnownBatch drawBatch(const Family &f, int type, double factor, const std::string &key, std::mt19937_64 &gen,
                     std::optional<std::size_t> grade = std::nullopt)
{
    const std::size_t drawn = gen() % f.grades.size();
    const FamilyGrade &g = f.grades[grade.value_or(drawn)];
    const Section section = g.sections[gen() % g.sections.size()];
    const Machine &m = machines[type];
    const double radius = std::round(uniform(gen, radiusRanges[type][0], radiusRanges[type][1]));
    const double yield = g.minimumYield * uniform(gen, 1.0, g.yieldTo);
    const double p = uniform(gen, g.lawFrom, g.lawTo);
    TrueMaterial material{yield, g.modulus};
    material.law = g.law;
    if (g.law == Law::Linear)
        material.hardening = p * g.modulus;
    else
        material.exponent = p;
    const double stiffness = trueMoment(section, TrueMaterial{INFINITY, g.modulus}, 1.0);
    return {{section, {g.minimumYield, g.modulus, g.tableHardening}, m.rollRadius, m.shaftDistance, radius},
            {section, material, stiffness, factor, m.rollRadius, m.shaftDistance},
            type,
            f.scatter,
            std::string(g.name) + "/" + key,
            gen()};
}

struct KnownTally
{
    std::vector<double> plainErrors, proposalErrors, planFirstErrors; // first bends, |R − R_d| ÷ R_d
    int batches = 0, parts = 0, passes = 0, overBentPasses = 0, secondInside = 0;
    std::array<int, 2> overBentByPart{}; // over-bent passes on the first part, on the second
    int readings = 0, doubted = 0;       // true readings, and those the check doubted
    int typos = 0, typosCaught = 0, typosChangingInfeed = 0;
    int machines = 0, learned = 0;
    std::vector<double> factorErrors; // |learned − true| ÷ true, of the learned machines
    std::vector<double> learnedScatter, learnedUncertainty;

    static double median(std::vector<double> v)
    {
        if (v.empty())
            return 0.0;
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return 100.0 * v[v.size() / 2];
    }
    static double largest(const std::vector<double> &v)
    {
        return v.empty() ? 0.0 : 100.0 * *std::max_element(v.begin(), v.end());
    }
    double overBentShare() const { return passes ? 100.0 * overBentPasses / passes : 0.0; }
    double passesPerPart() const { return parts ? double(passes) / parts : 0.0; }
    double secondInsideShare() const { return batches ? 100.0 * secondInside / batches : 0.0; }
};

// A slip of the keys that a check can tell: the first digit dropped or
// doubled, the decimal comma moved by one place, or 0. A slip in the last
// decimals changes the radius no more than the gauge's own error does, so
// no check can tell it from a true reading; it is left out.
std::string typo(std::string s, std::mt19937_64 &gen)
{
    const std::size_t comma = s.find(',');
    if (s.empty())
        return "0";
    switch (gen() % 4) {
    case 0: return "0";
    case 1: s.erase(0, 1); return s.empty() ? "0" : s;
    case 2: return s.substr(0, 1) + s;
    default:
        if (comma == std::string::npos)
            return s.substr(0, s.size() - 1) + "," + s.substr(s.size() - 1);
        else if (gen() % 2 && comma + 1 < s.size())
            std::swap(s[comma], s[comma + 1]);
        else if (comma > 0)
            std::swap(s[comma - 1], s[comma]);
        return s;
    }
}

// The program's check of a reading, as the springback window makes it: the
// grade, the section and the machine known, the infeed set.
bool plausible(std::optional<double> radius, const BendJob &job, const MachineKnowledge &machine, double infeedSet)
{
    const kalmero::ReadingJob mainWindow{job.section.height, job.rollRadius, job.shaftDistance, std::nullopt};
    const kalmero::ReadingKnowledge known{infeedSet, job, machine};
    return kalmero::CheckReadingRadius(radius, mainWindow, known).doubt == kalmero::ReadingDoubt::None;
}

bool sameAdvice(const std::optional<PassAdvice> &a, const std::optional<PassAdvice> &b)
{
    if (!a || !b)
        return !a && !b;
    return a->kind == b->kind && (a->kind != PassAdviceKind::Bend || std::abs(a->infeed - b->infeed) < 1e-9);
}

// The bend of a part of the batch: the machine's own deviation drawn for it.
double bendOnce(const KnownBatch &b, Part &part, double infeed, std::mt19937_64 &gen)
{
    return b.truth.bend(part, infeed, b.scatter > 0.0 ? b.scatter * normal(gen) : 0.0);
}

// One part bent by the plan from its first advice until the plan stops. Its
// measured passes join the batch's; the plausible ones its journal, if given.
// Returns the radius of the first bend.
double planPart(const KnownBatch &b, const PassPlanSettings &settings, std::optional<PassAdvice> advice, int partNumber,
                std::vector<MeasuredPass> &passes, std::mt19937_64 &gen, double typoRate, KnownTally *t,
                std::vector<PastBend> *journal)
{
    const BendJob &job = b.job;
    const Machine &m = machines[b.type];
    Part part;
    double first = INFINITY;
    for (int pass = 1; advice && advice->kind == PassAdviceKind::Bend && pass <= maximumBends; ++pass) {
        const double infeed = advice->infeed;
        const double reached = bendOnce(b, part, infeed, gen);
        if (pass == 1)
            first = reached;
        if (t) {
            ++t->passes;
            t->overBentPasses += overBent(reached, job.desiredOuterRadius);
            t->overBentByPart[std::min(partNumber, 2) - 1] += overBent(reached, job.desiredOuterRadius);
        }
        const std::optional<double> shown = gaugeReading(reached, job.section, m, gen);
        const std::optional<double> radius = shown ? radiusForReading(text(*shown), job.section, m) : std::nullopt;
        if (!radius)
            break;
        // A true reading the check doubts is measured again and confirmed:
        // it counts for the part, never for the machine's learning.
        const bool doubted = !plausible(radius, job, settings.machine, infeed);
        if (t) {
            ++t->readings;
            t->doubted += doubted;
        }
        double used = *radius;
        if (uniform(gen) < typoRate) {
            const std::string typed = typo(text(*shown), gen);
            const std::optional<double> typedRadius = radiusForReading(typed, job.section, m);
            if (t)
                ++t->typos;
            if (!plausible(typedRadius, job, settings.machine, infeed)) {
                // Doubted: measured again, and the true reading counts.
                if (t)
                    ++t->typosCaught;
            } else {
                // Taken: what it changes against the true reading, in the
                // next pass and in the batch's next part.
                std::vector<MeasuredPass> withTypo = passes, withReading = passes;
                withTypo.push_back({infeed, *typedRadius, partNumber});
                withReading.push_back({infeed, *radius, partNumber});
                const bool changes = !sameAdvice(NextPass(job, settings, infeed, *typedRadius),
                                                 NextPass(job, settings, infeed, *radius))
                    || !sameAdvice(AdviseBatch(job, settings, withTypo).nextPart,
                                   AdviseBatch(job, settings, withReading).nextPart);
                if (t)
                    t->typosChangingInfeed += changes;
                used = *typedRadius;
            }
        }
        if (journal && !doubted && used == *radius)
            journal->push_back({job.section, job.material.modulus, job.material.yieldStrength,
                                job.material.hardeningModulus, job.rollRadius, job.shaftDistance, infeed, used, b.key,
                                partNumber, pass});
        passes.push_back({infeed, used, partNumber});
        advice = NextPass(job, settings, infeed, used);
    }
    return first;
}

// A batch of parts bent by the plan, the first from FirstPass, each further
// one from the batch's advice (a first pass again where it gives no infeed).
void planBatch(const KnownBatch &b, const PassPlanSettings &settings, int parts, double typoRate, KnownTally *t,
               std::vector<PastBend> *journal)
{
    std::mt19937_64 gen(b.seed);
    std::vector<MeasuredPass> passes;
    const double R = b.job.desiredOuterRadius;
    for (int p = 1; p <= parts; ++p) {
        std::optional<PassAdvice> advice;
        if (p > 1)
            advice = AdviseBatch(b.job, settings, passes).nextPart;
        // A part is never left straight: without an infeed from the batch it
        // starts as a first part.
        if (!advice || advice->kind != PassAdviceKind::Bend)
            advice = FirstPass(b.job, settings);
        const double first = planPart(b, settings, advice, p, passes, gen, typoRate, t, journal);
        if (!t)
            continue;
        ++t->parts;
        if (p == 1)
            t->planFirstErrors.push_back(std::abs(first - R) / R);
        if (p == 2)
            t->secondInside += inside(first, R);
    }
}

// The springback proposal once the machine is known: the loaded radius for
// the grade's minimum yield and the table's hardening, bent by a machine
// that bends tighter than its geometry by the learned factor, on the scale.
double proposalInfeed(const BendJob &job, const MachineKnowledge &machine, double step)
{
    const std::optional<double> loaded = LoadedOuterRadius(job.section, job.material, job.desiredOuterRadius);
    if (!loaded)
        return 0.0;
    const double kappa = 1.0 / (*loaded - job.section.height / 2) / machine.curvatureFactor;
    const std::optional<double> z
        = DirectInfeedForOuterRadius(job.rollRadius, job.shaftDistance, 1.0 / kappa + job.section.height / 2);
    return z ? InfeedOnScale(*z, step) : 0.0;
}

KnownTally runFamily(const Family &f, double step)
{
    KnownTally t;
    std::mt19937_64 gen(27);
    for (int i = 0; i < knownMachineCount; ++i) {
        const int type = i % 4;
        const double factor = 1 + machineBias * normal(gen);
        PassPlanSettings settings;
        settings.tolerance = tolerance;
        settings.scaleStep = step;
        std::vector<PastBend> journal;
        // Every grade of the family at several radii, so that the part of
        // springback proportional to the curvature can show.
        for (int k = 0; k < pastRadii * int(f.grades.size()); ++k)
            planBatch(drawBatch(f, type, factor, "past " + std::to_string(k), gen, k % f.grades.size()), settings, 3,
                      0.0, nullptr, &journal);
        ++t.machines;
        if (const std::optional<MachineKnowledge> known = LearnMachine(journal)) {
            settings.machine = *known;
            ++t.learned;
            t.factorErrors.push_back(std::abs(known->curvatureFactor - factor) / factor);
            t.learnedScatter.push_back(known->scatter);
            t.learnedUncertainty.push_back(known->factorUncertainty);
        }
        for (int k = 0; k < batchesPerMachine; ++k) {
            const KnownBatch b = drawBatch(f, type, factor, std::to_string(k), gen);
            const Machine &m = machines[type];
            const double R = b.job.desiredOuterRadius;
            ++t.batches;
            std::mt19937_64 firstBends(b.seed ^ 0x5eed);
            // The plain way: the infeed field as the infeed dialog fills it.
            const Infeed field = ComputeInfeed(text(m.rollRadius), text(R), text(m.shaftDistance), de);
            Part plain, proposed;
            t.plainErrors.push_back(std::abs(bendOnce(b, plain, *ParseReal(field.direct, de), firstBends) - R) / R);
            t.proposalErrors.push_back(
                std::abs(bendOnce(b, proposed, proposalInfeed(b.job, settings.machine, step), firstBends) - R) / R);
            planBatch(b, settings, 2, typoShare, &t, nullptr);
        }
    }
    return t;
}

void printKnown(const char *name, const KnownTally &t)
{
    std::printf(
        "%-40s %6.2f %6.2f %6.2f %6.1f %6.2f %6.2f %4d/%-4d %5d/%-5d %5d %6.1f %3d/%-3d %6.2f %6.2f %6.2f %6.2f\n",
        name, KnownTally::median(t.plainErrors), KnownTally::median(t.proposalErrors),
        KnownTally::median(t.planFirstErrors), t.secondInsideShare(), t.passesPerPart(), t.overBentShare(),
        t.overBentByPart[0], t.overBentByPart[1], t.typosCaught, t.typos, t.typosChangingInfeed,
        t.readings ? 100.0 * t.doubted / t.readings : 0.0, t.learned, t.machines, KnownTally::median(t.factorErrors),
        KnownTally::median(t.learnedScatter), KnownTally::median(t.learnedUncertainty),
        KnownTally::largest(t.learnedUncertainty));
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
        print("(c) pass plan, next part from the batch", plan[sc]);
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

    // The second workshop, family by family, on both scales.
    const std::vector<Family> shop = families();
    std::vector<std::pair<bool, std::string>> results;
    std::printf(
        "\nMachines known from their journals: %d machines per family (factor 1 ± %.0f %% drawn per machine), "
        "a journal of %d batches of three parts per grade and machine, each at a radius of its own, %d batches of two\n"
        "parts each per machine, %.0f %% of the readings mistyped\n",
        knownMachineCount, 100 * machineBias, pastRadii, batchesPerMachine, 100 * typoShare);
    std::printf("%-40s %6s %6s %6s %6s %6s %6s %9s %11s %5s %6s %7s %6s %6s %6s %6s\n", "", "plain1", "prop1", "plan1",
                "part2", "passes", "tight%", "tight 1/2", "typos seen", "moved", "doubt%", "learned", "f err%", "s %",
                "u %", "u max");
    for (int sc = 0; sc < 2; ++sc) {
        std::printf("-- infeed set to %s mm\n", scales[sc].name);
        for (const Family &f : shop) {
            const KnownTally t = runFamily(f, scales[sc].step);
            printKnown(f.name, t);
            const std::string on = std::string(" — ") + f.name + " (" + scales[sc].name + " mm)";
            const double plain = KnownTally::median(t.plainErrors), proposal = KnownTally::median(t.proposalErrors);
            results.push_back({t.overBentShare() <= 1.0, "over-bent passes ≤ 1 %" + on});
            const double passes = f.repeats() ? 3.0 : 4.0;
            results.push_back(
                {t.passesPerPart() <= passes,
                 (f.repeats() ? "≤ 3 passes per part on average" : "≤ 4 passes per part on average") + on});
            if (f.repeats() && sc == 1)
                results.push_back(
                    {t.secondInsideShare() >= 95.0, "second part of a batch inside ±0,5 % in ≥ 95 %" + on});
            // Where the machine repeats. On the scattering machine a single
            // bend scatters by 0,5 % of its curvature and the factor learned
            // from a journal of such bends is some 2 % off: that, not the
            // model, bounds the first bend there (its figure is shown above).
            if (f.repeats())
                results.push_back(
                    {proposal <= plain / 4, "the proposal's first-part median error ≤ ¼ of the plain way's" + on});
            results.push_back({t.typosChangingInfeed == 0, "a typo never changes an infeed" + on});
        }
    }
    std::printf(
        "plain1/prop1/plan1: median radius error of the first bend, by the infeed field, by the springback "
        "proposal with the learned machine, by the pass plan;\npart2: second part of the batch inside after "
        "its first bend; passes: per part; tight%%: over-bent passes of all;\ntight 1/2: over-bent passes on first and "
        "on second parts;\ntypos seen: mistyped readings the "
        "check doubted, of all; moved: mistyped readings taken that changed an infeed;\ndoubt%%: true readings "
        "the check doubted; learned: machines LearnMachine knew, of all; f err%%: median error of their factor against "
        "the\n"
        "machine's own (with strong hardening the learned factor takes the hardening's proportional part too);\n"
        "s %%, u %%: median scatter and factor uncertainty learned; u max: the largest uncertainty learned.\n");
    for (const auto &[met, what] : results)
        goal(met, what.c_str());
    return ok ? 0 : 1;
}
