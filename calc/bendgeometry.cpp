#include "calc/bendgeometry.h"

#include "calc/checked.h"
#include "calc/infeed.h"
#include "calc/measurement.h"

#include <algorithm>
#include <cmath>

namespace calc {

namespace {

// A point on a circle about the centre, at an angle counted from straight down.
Point onCircle(Point centre, double radius, double angle)
{
    return {centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle)};
}

bool positive(const std::optional<double> &v)
{
    return !atMostZero(v);
}

// The real a Fixed4 input stands for, or 0 when it is no number.
double fixed4Real(std::string_view text, const Separators &seps)
{
    const std::optional<Fixed4> f = ParseFixed4(text, seps);
    return f ? ToReal(*f) : 0.0;
}

// Places the tube, the middle roll and the bridge once the bend centre's
// height h over the roll centres is known.
void placeBend(BendGeometry &g, double h)
{
    const double c = g.R + g.r;
    g.bendCentre = {0, h};
    g.outerRadius = g.R;
    g.innerRadius = g.R - g.M;

    // The contact points lie on the lines from the roll centres to the bend
    // centre, r from the roll centre (and so R from the bend centre).
    const auto contact = [&](Point roll) {
        const double dx = g.bendCentre.x - roll.x, dy = g.bendCentre.y - roll.y;
        const double length = std::hypot(dx, dy);
        return Point{roll.x + g.r * dx / length, roll.y + g.r * dy / length};
    };
    g.leftContact = contact(g.leftRoll);
    g.rightContact = contact(g.rightRoll);

    g.middleRollStraight = 2 * g.r + g.M;
    g.middleRoll = {0, h - g.innerRadius + g.r};
    g.lowering = c - h;

    // The arcs run over both rolls and a little beyond.
    const double contactAngle = std::atan2(g.a / 2, h);
    const double beyond = std::min(1.3 * g.r / g.R, 0.5);
    double to = contactAngle + beyond;

    g.bridgeTooWide = g.B > 2 * g.innerRadius;
    if (g.hasTube() && !g.noBridge && !g.bridgeTooWide) {
        const double H = std::sqrt(4 * g.innerRadius * g.innerRadius - g.B * g.B) / 2;
        const double halfAngle = std::asin(g.B / 2 / g.innerRadius);
        // Its left foot stands a little to the right of the middle roll.
        const double clear = std::min(1.15 * g.r / g.innerRadius, 0.9);
        g.bridgeTilt = halfAngle + std::asin(clear);
        g.bridgeLeftFoot = onCircle(g.bendCentre, g.innerRadius, g.bridgeTilt - halfAngle);
        g.bridgeRightFoot = onCircle(g.bendCentre, g.innerRadius, g.bridgeTilt + halfAngle);
        g.gaugeTip = onCircle(g.bendCentre, g.innerRadius, g.bridgeTilt);
        g.bridgeMiddle = onCircle(g.bendCentre, H, g.bridgeTilt);
        g.sagitta = g.innerRadius - H;
        to = std::max(to, g.bridgeTilt + halfAngle + beyond / 2);
    }
    // Never more than most of the circle, so that the ends stay apart.
    const double most = 0.92 * 3.141592653589793;
    g.arcFrom = -std::min(contactAngle + beyond, most);
    g.arcTo = std::min(to, most);
}

} // namespace

BendGeometry ComputeBendGeometry(const JobTexts &job, const Separators &seps)
{
    BendGeometry g;
    const std::optional<double> M = ParseReal(job.material, seps), a = ParseReal(job.shaftDistance, seps),
                                r = ParseReal(job.rollRadius, seps), R = ParseReal(job.radius, seps),
                                B = ParseReal(job.bridgeWidth, seps), D = ParseReal(job.deduction, seps);
    g.noMaterial = !positive(M);
    g.noMachine = !positive(a);
    g.noRoll = !positive(r);
    g.noRadius = !positive(R);
    g.noBridge = !positive(B);
    g.noDeduction = !D;

    // Machine, rolls and radius as the infeed works with them, to four
    // decimals; material and bridge as the measured value reads them.
    g.a = fixed4Real(job.shaftDistance, seps);
    g.r = fixed4Real(job.rollRadius, seps);
    g.R = fixed4Real(job.radius, seps);
    g.M = g.noMaterial ? 0.0 : *M;
    g.B = g.noBridge ? 0.0 : *B;
    g.D = D.value_or(0.0);
    g.noMachine = g.noMachine || g.a <= 0;
    g.noRoll = g.noRoll || g.r <= 0;
    g.noRadius = g.noRadius || g.R <= 0;

    g.leftRoll = {-g.a / 2, 0};
    g.rightRoll = {g.a / 2, 0};
    g.topLine = g.r;
    g.middleRollStraight = 2 * g.r + g.M;
    g.middleRoll = {0, g.middleRollStraight};

    if (!g.hasRolls() || g.noRadius)
        return g;

    g.unreachable
        = CheckInfeedInputs(job.rollRadius, job.radius, job.shaftDistance, seps) == InfeedRefusal::RadiusTooSmall;
    if (g.unreachable) {
        g.bendCentre = {0, 0};
        g.outerRadius = g.R;
        g.innerRadius = g.noMaterial ? 0.0 : g.R - g.M;
        // The middle roll stays above the dropped tube.
        g.middleRoll.y = std::max(g.middleRollStraight, g.R + g.r);
        return g;
    }

    // The bend centre's height h and the infeed exactly as the infeed dialog
    // computes them, so that the picture and the fields agree.
    const InfeedSteps steps = ComputeInfeedSteps(job.rollRadius, job.radius, job.shaftDistance, seps);
    g.s = ToReal(steps.s);
    g.z = ToReal(steps.z);
    g.sText = FormatFixed4(steps.s, seps);
    g.zText = FormatFixed4(steps.z, seps);
    placeBend(g, ToReal(steps.h));
    if (g.hasTube())
        g.reading = MeasuredValueForRadius(job.radius, job.material, job.bridgeWidth, job.deduction, seps);
    return g;
}

BendGeometry BendGeometryForRadius(const BendGeometry &job, double radius)
{
    BendGeometry g = job;
    g.R = radius;
    const double c = g.R + g.r;
    const double root = 4 * c * c - g.a * g.a;
    g.unreachable = root < 0;
    if (!g.hasRolls() || g.noRadius || g.unreachable)
        return g;
    placeBend(g, std::sqrt(root) / 2);
    return g;
}

double RadiusForLowering(const BendGeometry &job, double lowering)
{
    // The lowering t = c − √(c² − a²/4) solved for c.
    const double q = job.a * job.a / 4;
    return (q + lowering * lowering) / (2 * lowering) - job.r;
}

double DrawnLowering(const BendGeometry &job)
{
    if (!job.hasBend() || job.lowering <= 0)
        return job.lowering;
    const double visible = (job.a + 2 * job.r) / 40;
    if (job.lowering >= visible)
        return job.lowering;
    // Below the visible lowering, a logarithmic scale: ten times shallower
    // draws about a third less deep, however shallow the bend. It meets the
    // true lowering at the visible one and rises with it everywhere.
    return visible / (1 + std::log(visible / job.lowering) / 4);
}

double VerticalExaggeration(const BendGeometry &job)
{
    if (!job.hasBend() || job.lowering <= 0)
        return 1;
    return DrawnLowering(job) / job.lowering;
}

} // namespace calc
