#pragma once

#include <optional>
#include <string>
#include <vector>

namespace calc {

// Springback of a part bent in the three-roll machine, worked in reals:
// elastic–perfectly plastic pure bending of the section about its neutral
// axis, with elastic unloading. Lengths in mm, stresses in N/mm², curvatures
// in 1/mm (of the neutral axis, which lies in the middle of the section's
// height), moments in N·mm. Linear work hardening is taken into the moment;
// ovalisation of a tube and the uneven curvature between the rolls are left
// out: the batch's effective yield strength and the machine's curvature
// factor, learned from measured parts, absorb them.

enum class SectionShape {
    RoundTube,       // height = outer diameter (the material field), wall
    SolidRound,      // height = diameter
    Rectangle,       // height in the bending plane (the material field), width
    RectangularTube, // height in the bending plane, width, wall
};

struct Section
{
    SectionShape shape = SectionShape::RoundTube;
    double height = 0; // in the bending plane: what the material field holds
    double width = 0;  // across the bending plane (Rectangle, RectangularTube)
    double wall = 0;   // wall thickness (RoundTube, RectangularTube)

    static Section roundTube(double diameter, double wall) { return {SectionShape::RoundTube, diameter, 0, wall}; }
    static Section solidRound(double diameter) { return {SectionShape::SolidRound, diameter, 0, 0}; }
    static Section rectangle(double height, double width) { return {SectionShape::Rectangle, height, width, 0}; }
    static Section rectangularTube(double height, double width, double wall)
    {
        return {SectionShape::RectangularTube, height, width, wall};
    }
};

struct Material
{
    double yieldStrength = 0;    // N/mm²
    double modulus = 0;          // modulus of elasticity, N/mm²
    double hardeningModulus = 0; // plastic (tangent) modulus beyond the yield, N/mm²; 0 for none
};

// What a grade's values may be, in the material table and in the springback
// window alike. The ranges hold every metal a tube or profile is bent from,
// with room to spare: a yield strength from soft annealed aluminium and
// copper (some 20 N/mm²) to the strongest spring and maraging steels (some
// 2,500 N/mm²), a modulus from lead (some 16,000 N/mm²) to tungsten (some
// 410,000 N/mm²). A value outside is a typing error (a sign, a missing or
// extra digit) that the springback would compute with.
struct MaterialRange
{
    double low;
    double high;
};
inline constexpr MaterialRange kYieldStrengthRange{10, 3000};
inline constexpr MaterialRange kModulusRange{10000, 500000};
// The plastic (hardening) modulus: 0 for none, up to a fifth of the stiffest
// metal's modulus of elasticity. Metals harden beyond their yield with some
// hundreds to a few thousand N/mm² (a hundredth to a thirtieth of E); a value
// above is a slip (the modulus of elasticity typed into the wrong field).
inline constexpr MaterialRange kHardeningModulusRange{0, 100000};

// Whether the dimensions describe a section: all positive and finite, a wall
// no thicker than half the section (a round tube of wall D/2 is solid).
bool IsValidSection(const Section &section);

// The second moment of area about the neutral axis, mm⁴; empty for no section.
std::optional<double> SecondMomentOfArea(const Section &section);

// The moment that holds the section at the curvature kappa of its neutral
// axis: the stress E·κ·y, capped at ±σ_y, integrated over the section; with
// linear hardening the stress beyond the yield grows on as σ_y + E_p·(ε − ε_y).
// Up to the first yield (the outer fibre at σ_y) it is E·I·κ. Empty when the
// section or the material is no such thing (a plastic modulus negative or not
// below E), kappa is not finite, or the moment leaves the range of reals.
std::optional<double> BendingMoment(const Section &section, const Material &material, double kappa);

// The curvature left when the load is taken off the part bent to kappa: the
// unloading is elastic, κ_u = κ − M(κ) ÷ (E·I). A bend that stayed elastic
// springs back straight (0).
std::optional<double> UnloadedCurvature(const Section &section, const Material &material, double kappa);

// The outer radius to bend to under load so that the part springs back to
// the desired outer radius (outer radius = neutral radius + half the height).
// Empty where no bend reaches it: a desired radius within half the height,
// or no section or material.
std::optional<double> LoadedOuterRadius(const Section &section, const Material &material, double desiredOuterRadius);

// The yield strength that explains a part bent under load to one outer radius
// and sprung back to another. Springback grows with the yield strength, so
// there is at most one; empty when none explains it (the part reached its
// loaded radius or a tighter one) or the inputs are no section or radii.
std::optional<double> EffectiveYield(const Section &section, double modulus, double loadedOuterRadius,
                                     double reachedOuterRadius);
// The same for a grade that hardens with the plastic modulus given: the
// yield strength that, with that hardening, explains the pair. Empty also
// where the hardening alone springs back further than the part did.
std::optional<double> EffectiveYield(const Section &section, double modulus, double hardeningModulus,
                                     double loadedOuterRadius, double reachedOuterRadius);

// The outer radius under load that a direct infeed bends to: the exact
// inverse, in reals, of the infeed's geometry (the outer arc resting on both
// lower rolls, the stepwise infeed s its depth below the line across their
// tops, the direct infeed s·(a/2) ÷ (a/2 + r)). The material does not enter:
// that geometry is worked on the outer radius. Empty for an infeed that is not
// positive or deeper than the geometry reaches (s beyond a/2, the bend centre
// below the roll centres), and for a radius that would not be positive.
std::optional<double> OuterRadiusForInfeed(double rollRadius, double shaftDistance, double directInfeed);

// The direct infeed for an outer radius, the infeed's geometry in reals
// without its roundings. Empty where the part cannot rest on both rolls.
std::optional<double> DirectInfeedForOuterRadius(double rollRadius, double shaftDistance, double outerRadius);

// ---- The pass plan that never over-bends ----

// What the plan needs to know of the job.
struct BendJob
{
    Section section;
    Material material; // the grade's minimum yield strength (or the certificate's) and the modulus
    double rollRadius = 0;
    double shaftDistance = 0;
    double desiredOuterRadius = 0;
};

// What the journal's measured bends tell of one machine. The machine bends
// a loaded curvature of its geometry's times the factor, and scatters around
// that from bend to bend (hand-set scale, backlash, the stock's own
// variation). Default constructed it is what is assumed of a machine the
// journal does not know: its geometry, with a conservative uncertainty (the
// pass plan takes PassPlanSettings::machineMargin for it while bends is 0)
// and a scatter at which a band of ±0,5 % is not held at 1 % risk: until the
// journal shows the machine repeats better, the plan stays flat of such a band.
struct MachineKnowledge
{
    // The machine's loaded curvature against its geometry's (1: as the
    // geometry says; 1,02: 2 % tighter).
    double curvatureFactor = 1.0;
    // The standard deviation of the factor as known, a share of it: wide
    // while few bends are known.
    double factorUncertainty = 0.03;
    // The standard deviation from bend to bend of the loaded curvature, a
    // share of it. Until the journal knows the machine, one that scatters
    // as much as a hand-set machine may (0,5 %): its parts then stay flat of
    // a narrow band rather than risk a tight one. A batch bent in passes at
    // two infeeds soon tells the machine.
    double scatter = 0.005;
    // The bends it rests on; 0 for the default.
    int bends = 0;
};

// One measured pass from the journal, for learning a machine.
struct PastBend
{
    Section section;
    double modulus = 0;          // N/mm²
    double minimumYield = 0;     // the grade's minimum yield strength, N/mm²
    double hardeningModulus = 0; // the grade's plastic modulus, N/mm²
    double rollRadius = 0;
    double shaftDistance = 0;
    double infeedSet = 0;           // the direct infeed set for the pass, mm
    double measuredOuterRadius = 0; // what the part reached after it, mm
    std::string batch;              // the grade and batch, as one key
    int part = 0;                   // the part's number within the batch, from 1
    int pass = 0;                   // the pass's number on the part, from 1
};

// The machine as its journal shows it: from plausible measurements on it
// (all of one machine), its curvature factor, scatter and their certainty.
// Each batch has a yield of its own (a constant springback offset); the
// factor is what the passes of a part, or the parts of a batch, at different
// infeeds share (an offset proportional to the curvature). Least squares over
// both; the scatter is the spread of the passes around their batch's fit as a
// share of the loaded curvature (at least 0,1 %, the gauge's own), the
// factor's uncertainty its standard error. A grade's hardening error also
// acts in proportion to the curvature: the factor learned absorbs it, which
// the plan, working with the same table, wants. A pass that bent its part no
// further (no more infeed than before) is left out. Empty where the bends do
// not say enough: no batch measured at two curvatures, fewer than two bends
// beyond the batches' yields and the factor, a best factor outside 0,7 … 1,4.
// The hardening itself is not refined.
std::optional<MachineKnowledge> LearnMachine(const std::vector<PastBend> &bends);

struct PassPlanSettings
{
    // The band around the desired outer radius that counts as reached, as a
    // share of it on either side.
    double tolerance = 0.005;
    // The resolution of the machine's infeed scale, mm (0,1 / 0,05 / 0,01).
    double scaleStep = 0.1;
    // The standard deviation of the curvature factor, as a share, of a
    // machine the journal does not know yet (machine.bends 0): it stands in
    // for machine.factorUncertainty until bends are known, so that the first
    // pass on such a machine is safe against one that bends tighter than its
    // geometry by some per cent.
    double machineMargin = 0.03;
    // The share of the way from the infeed set to the infeed the calibrated
    // model asks for (the desired radius, or flatter where the risk asks it)
    // that one pass after a measurement closes: 1 the whole way; less creeps
    // up more slowly where the model is not trusted. The risk alone keeps a
    // pass safe; the share can only leave it flatter.
    double approachFraction = 1.0;
    // What is known of the machine.
    MachineKnowledge machine;
    // The accepted chance that a pass ends tighter than the band: a pass aims
    // its loaded curvature z standard deviations (2,33 for 1 %) below the one
    // that ends on the band's tight edge, the deviation made of the machine's
    // scatter and its factor's uncertainty, as far as they bear on the pass.
    double overBendRisk = 0.01;
};

// The narrowest band (a share of the desired radius on either side) that a
// pass on this machine reaches with no more than the settings' risk of
// ending tighter than it, for the job: a pass calibrated on a measurement
// close to the band (two bends' scatter, √2·s) aimed flat enough for the
// risk must still aim inside the band, one step of the scale from its flat
// edge. Empty when the job gives no bend or the settings are none. Where it
// is wider than the settings' tolerance, the band asked for is not safely
// reachable on this machine: the plan then aims flat of the band.
std::optional<double> HoldableTolerance(const BendJob &job, const PassPlanSettings &settings);

// The infeed on the machine's scale: the largest step at or below the value
// (less infeed leaves the part flatter). A value that lies on a step but for
// binary rounding counts as on it.
double InfeedOnScale(double infeed, double scaleStep);

enum class PassAdviceKind {
    Bend,          // set the infeed and bend (again)
    Done,          // the measured radius lies within the band
    OverBent,      // the measured radius is tighter than the band: stop, the curve must come out by other means
    ScaleTooCoarse // the next step of the scale would risk a tight part: the part stays as flat as it is
};

struct PassAdvice
{
    PassAdviceKind kind = PassAdviceKind::Bend;
    double infeed = 0; // the direct infeed to set (on the scale), for Bend
    // What the model expects from it after springback; for the first pass the
    // tightest it expects (the minimum yield strength, the machine's margin).
    double expectedOuterRadius = 0;
    std::optional<double> effectiveYield; // calibrated from the measurement, when there was one
};

// The first pass: the infeed for the minimum yield strength and no hardening
// (a higher real yield and any hardening only leave the part flatter), on the
// machine's factor, aimed at the desired radius or flatter, so far that the
// factor's uncertainty and the bend's scatter end it tighter than the band
// with at most the settings' risk; the flat step of the scale. Its expected
// radius is the model's for those values. Empty when the job gives no bend
// (no section, a radius within half the section, no radius the machine
// reaches) or the settings are none (a tolerance, scale step, share or risk
// that is not positive, a share above 1, a risk of a half or more, a machine
// knowledge that is none).
std::optional<PassAdvice> FirstPass(const BendJob &job, const PassPlanSettings &settings);

// After a pass: the infeed that was set and the outer radius measured on the
// part. Calibrates the batch's effective yield on it (the table's hardening,
// the machine's factor) and gives the next pass: the settings' share of the
// way to the infeed for the desired radius, or flatter where the risk asks it
// (the scatter of this bend and of the one calibrated on, the factor's
// uncertainty on the step between them), on the scale; or says the part is
// done, over-bent, or stays as it is (ScaleTooCoarse: the next step of the
// scale is not safe, or the machine does not reach the loaded radius the
// desired one needs; the yield calibrated is kept). Empty when the job gives
// no bend or the settings are none.
std::optional<PassAdvice> NextPass(const BendJob &job, const PassPlanSettings &settings, double infeedSet,
                                   double measuredOuterRadius);

// The infeed for the next part of the batch, from the effective yield the
// batch has shown (calibrated near the desired radius): aimed at the desired
// radius or flatter where the risk asks it (the scatter of the new bend and
// of one bend calibrated on), on the scale, the flat step unless it would
// leave the part outside the band while the tight one stays safe and well
// within it. AdviseBatch uses all the batch's passes instead. Empty when the
// job gives no bend or the settings are none.
std::optional<PassAdvice> InfeedForNextPart(const BendJob &job, const PassPlanSettings &settings,
                                            double effectiveYield);

// ---- A reading held against what the job makes possible ----

struct RadiusRange
{
    double tightest = 0; // the tightest outer radius a part plausibly reaches, mm
    double flattest = 0; // the flattest; infinite where it may spring back straight
};

// The outer radii a part bent with the direct infeed set plausibly reaches
// after springback: from the tightest (a yield strength of lowYieldShare ×
// the job's, no hardening, the machine bending tighter by its factor, its
// uncertainty and scatter three standard deviations over) to the flattest
// (highYieldShare × the job's, a hardening twice the table's or E/30 where
// that is more, as far flatter). A lowYieldShare of 0 takes the tightest as
// the loaded radius itself (no springback). Empty where the infeed gives no
// bend or the job or the machine knowledge is none.
std::optional<RadiusRange> PlausibleOuterRadii(const BendJob &job, const MachineKnowledge &machine, double infeedSet,
                                               double lowYieldShare = 0.7, double highYieldShare = 2.0);

// ---- The batch: one owner for its effective yield and the next part ----

// A pass measured on a part of the batch.
struct MeasuredPass
{
    double infeedSet = 0;           // the direct infeed set, mm
    double measuredOuterRadius = 0; // the outer radius reached, mm
    int part = 1;                   // the part's number within the batch, from 1
};

struct BatchAdvice
{
    // The batch's effective yield strength from its passes; none where no
    // yield strength explains them (a part that reached its loaded radius
    // or a tighter one).
    std::optional<double> effectiveYield;
    // The first infeed for the next part: from the effective yield, and
    // flatter than any infeed that over-bent a part of the batch. None when
    // the job gives no bend.
    std::optional<PassAdvice> nextPart;
};

// What the batch's measured passes, in their order, say: the one place the
// batch's effective yield and the next part's infeed are computed. The
// window, the journal, the experience line and the job sheet show its answer.
// Each pass that bent its part further gives a yield (the table's hardening,
// the machine's factor); the batch's is their mean weighted by how little one
// bend's scatter moves each (a pass close to the desired radius counts more
// than a wide first one). The next part aims by it at the risk (its bend's
// scatter, the calibration's, the factor's uncertainty on the step from the
// curvatures measured). After an over-bend it starts no deeper than that
// bend's own calibration allows at the risk, and at least one step of the
// scale below the infeed that over-bent: never with the same infeed. A batch
// that no yield explains goes by the geometry and its largest shortfall.
BatchAdvice AdviseBatch(const BendJob &job, const PassPlanSettings &settings, const std::vector<MeasuredPass> &passes);

} // namespace calc
