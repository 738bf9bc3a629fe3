#pragma once

#include "calc/numbers.h"

#include <optional>
#include <string>
#include <string_view>

namespace calc {

// A place on the machine in millimetres: x across the machine from the middle
// between the two lower shafts, y upwards from the line through their centres.
struct Point
{
    double x = 0;
    double y = 0;
};

// The texts of the job that the picture of the bend is made from.
struct JobTexts
{
    std::string material;      // tube diameter or material height M
    std::string shaftDistance; // centre distance a of the lower shafts
    std::string rollRadius;    // radius r of the bending rolls
    std::string radius;        // desired outer bending radius R
    std::string bridgeWidth;   // width B of the measuring bridge
    std::string deduction;     // the bridge's deduction D
};

// Where everything of a job stands on the machine, in millimetres, worked
// with the infeed's own geometry so that the picture agrees with the fields.
// A part whose inputs are missing is flagged and left at 0.
struct BendGeometry
{
    // Inputs that are missing, no number or not positive (the deduction may be 0).
    bool noMaterial = false, noMachine = false, noRoll = false, noRadius = false, noBridge = false, noDeduction = false;
    // 4c² < a²: a tube bent that tight falls between the rolls and cannot rest on both.
    bool unreachable = false;
    // The bridge is wider than the inner diameter and cannot stand on the arc.
    bool bridgeTooWide = false;

    bool hasMachine() const { return !noMachine; }
    bool hasRolls() const { return !noMachine && !noRoll; }
    bool hasBend() const { return hasRolls() && !noRadius && !unreachable; }
    bool hasTube() const { return hasBend() && !noMaterial && innerRadius > 0; }
    bool hasBridge() const { return hasTube() && !noBridge && !bridgeTooWide; }

    double a = 0, r = 0, R = 0, M = 0, B = 0, D = 0;

    Point leftRoll, rightRoll; // centres of the lower rolls, a apart
    double topLine = 0;        // height of the line across the tops of both lower rolls

    // The tube: both arcs about the bend centre; for an unreachable radius the
    // whole tube as it drops between the rolls, its centre on their centre line.
    Point bendCentre;
    double outerRadius = 0, innerRadius = 0;
    Point leftContact, rightContact; // where the outer arc touches the lower rolls
    // The arcs are drawn between these angles, counted from straight down
    // (towards the right positive), in radians.
    double arcFrom = 0, arcTo = 0;

    // The middle roll, radius r, resting on the inner arc at its lowest point,
    // and where it would rest on a straight tube lying on both lower rolls.
    Point middleRoll;
    double middleRollStraight = 0; // height of its centre over a straight tube
    double lowering = 0;           // how much lower it stands: c − h

    // The infeed, as the infeed dialog computes it.
    double s = 0, z = 0;
    std::string sText, zText;

    // The measuring bridge on the inner arc, turned about the bend centre so
    // that it stands clear of the middle roll (it reads the same anywhere on
    // the arc): both feet on the inner arc, the gauge's tip on the arc under
    // the middle of the bridge, and the middle of the chord between the feet.
    Point bridgeLeftFoot, bridgeRightFoot, gaugeTip, bridgeMiddle;
    double bridgeTilt = 0;              // the turn, in radians from straight down
    double sagitta = 0;                 // height of the inner arc over the bridge's chord
    std::optional<std::string> reading; // what the gauge shows, as the measured-value field would
};

// The picture of the job from its texts, read by the number rules.
BendGeometry ComputeBendGeometry(const JobTexts &job, const Separators &seps);

// The same machine, tube and bridge bent to another outer radius, worked in
// reals; the texts of the job (infeed, reading) stay those of the job. The
// picture uses it to show a shallow bend with its heights exaggerated.
BendGeometry BendGeometryForRadius(const BendGeometry &job, double radius);

// The lowering of the middle roll as the picture draws it: the job's own
// when it can be seen beside the width of the machine (a fortieth of it at
// least); a shallower bend is drawn deeper, the more so the shallower it is,
// but never as deep as a tighter bend is drawn: the drawn lowering grows
// with the true one, so a flatter bend never looks more bent.
double DrawnLowering(const BendGeometry &job);

// How many times the heights of the bend are drawn exaggerated: the drawn
// lowering over the true one, 1 when the bend is deep enough.
double VerticalExaggeration(const BendGeometry &job);

// The outer radius at which the middle roll stands `lowering` lower than on
// a straight tube, on the job's machine and rolls.
double RadiusForLowering(const BendGeometry &job, double lowering);

} // namespace calc
