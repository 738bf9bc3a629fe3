/*
 * Draws the bend sketch into a target rectangle on any painter. setJob keeps the job as given and,
 * when its heights get exaggerated, a second geometry recomputed for the radius that gives the
 * drawn lowering. layout counts the wrapped lines of the legend, status and footnote, then fits
 * the shown geometry's world bounds into the room left between them. paint runs the steps in a
 * fixed order, with later shapes covering earlier ones, and maps millimetres through toTarget with
 * y pointing up. Labels always quote the job's own values, never the exaggerated ones. layout must
 * follow setJob, because fit reads m_shown.
 */
#include "sketch/sketchdrawing.h"

#include "sketch/sketchtexts.h"
#include "ui/kit/fieldtext.h"
#include "ui/kit/look.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kalmero {

namespace {

namespace t = sketchtexts;

// Inside the target, in pixels.
constexpr int kInset = 8;
// Relative to the target's top-left; the exaggeration line shares this row, right-aligned, using
// its top and height.
constexpr QRect kTitlePlace(kInset, 4, 200, 22);
// The legend starts 26 px down, one line per 14 px; its bottom, 26 + lines·14, is where the
// drawing's clip begins.
constexpr int kLegendTop = 26, kLegendHeight = 14;
constexpr int kLineHeight = 16;
// Room around the drawing for the dimensions and their labels.
constexpr double kDimensionRoom = 34, kSideRoom = 14, kTopRoom = 44;
// Every arc is sampled as 120 segments, so 121 points from one contact to the other.
constexpr int kArcSteps = 120;

const QColor kBlack(0, 0, 0);
// Where the middle roll would stand on a straight tube.
const QColor kStraightGrey(96, 96, 96);
// The measuring bridge's bar.
const QColor kBridgeGrey(80, 80, 80);

// Outlines one pixel wide: the toolkit draws those smooth on a fast path.
const QPen kOutline(kBlack, 1);
const QPen kRedLine(look::red, 2);

// How many lines of the given height a text takes when it is wrapped at
// words into the width: a narrow panel keeps every word of its lines.
int linesFor(const QFont &font, const QString &text, int width, int lineHeight)
{
    // An empty text takes no lines, so an empty footnote reserves no room; layout forces the
    // status to at least one line itself.
    if (text.isEmpty())
        return 0;
    // A zero-height rectangle with word wrap yields the height the text needs at that width.
    const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, text);
    // Rounds up: 35 px at 16 px per line gives (35 + 15) / 16 = 3 lines, and never fewer than one
    // for a non-empty text.
    return std::max(1, (needed.height() + lineHeight - 1) / lineHeight);
}

QPointF unit(QPointF v)
{
    const double length = std::hypot(v.x(), v.y());
    // A zero vector stays zero rather than dividing by zero; arrow uses that to skip the head.
    return length > 0 ? v / length : QPointF(0, 0);
}

// A line with an arrowhead at its end.
void arrow(QPainter &p, QPointF from, QPointF to, double head = 7)
{
    p.drawLine(from, to);
    // n is u turned a quarter, giving the head its width.
    const QPointF u = unit(to - from), n(-u.y(), u.x());
    // A zero-length arrow still draws its (empty) line, but gets no head.
    if (u.isNull())
        return;
    // With head 7 the base lies 7 px back from the tip, 2.66 px to each side of the line.
    const QPolygonF tip{to, to - u * head + n * head * 0.38, to - u * head - n * head * 0.38};
    // The brush is set to the pen colour only for the head; restoring keeps it from filling later
    // shapes.
    p.save();
    p.setBrush(p.pen().color());
    p.drawPolygon(tip);
    p.restore();
}

void doubleArrow(QPainter &p, QPointF from, QPointF to)
{
    // Two arrows out from the middle give a head at each end.
    const QPointF middle = (from + to) / 2;
    arrow(p, middle, from);
    arrow(p, middle, to);
}

// A large shape: its area filled without smoothing (the cheaper way, which
// keeps a redraw within a frame), its outline drawn smooth over the rough edge.
void fillAndOutline(QPainter &p, const QPainterPath &shape, const QColor &fill, const QPen &outline)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillPath(shape, fill);
    p.restore();
    p.strokePath(shape, outline);
}

QPainterPath circle(QPointF centre, double radius)
{
    QPainterPath path;
    path.addEllipse(centre, radius, radius);
    return path;
}

// The point of an arc about the bend centre, at an angle from its lowest point.
calc::Point onArc(const calc::BendGeometry &g, double radius, double angle)
{
    // Angle 0 gives the point straight below the centre; positive angles move towards +x, so π/2
    // gives (centre.x + radius, centre.y).
    return {g.bendCentre.x + radius * std::sin(angle), g.bendCentre.y - radius * std::cos(angle)};
}

// The bent tube's arc of the radius, from one contact to the other.
std::vector<calc::Point> sampledArc(const calc::BendGeometry &g, double radius)
{
    std::vector<calc::Point> points;
    points.reserve(kArcSteps + 1);
    for (int i = 0; i <= kArcSteps; ++i)
        points.push_back(onArc(g, radius, g.arcFrom + (g.arcTo - g.arcFrom) * i / kArcSteps));
    return points;
}

// A value of the job written as its field would show it, in the user's format.
QString asTheFieldsShow(double value)
{
    // Rounded half-even to four decimals, then written with the user's separators.
    return qtext(calc::FormatReal(calc::RoundHalfEven(value, 4), separators()));
}

QFont withSize(QFont font, qreal points, bool bold)
{
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

void SketchDrawing::setJob(const calc::BendGeometry &job)
{
    // m_job stays as given for the labels and the status line; only m_shown is drawn.
    m_job = job;
    m_exaggeration = calc::VerticalExaggeration(m_job);
    // An exaggeration above 1 redraws the bend for the radius whose lowering is the drawn one;
    // otherwise the job is drawn as it is.
    m_shown = m_exaggeration > 1
        ? calc::BendGeometryForRadius(m_job, calc::RadiusForLowering(m_job, calc::DrawnLowering(m_job)))
        : m_job;
}

void SketchDrawing::layout(const QRect &target, const QFont &font)
{
    m_target = target;
    m_font = font;
    const int textWidth = target.width() - 2 * kInset;
    m_legendLines = linesFor(legendFont(), t::kLegend, textWidth, kLegendHeight);
    // The status row is always reserved, even when empty, so the drawing does not jump when a
    // message appears.
    m_statusLines = std::max(1, linesFor(statusFont(), statusLine(), textWidth, kLineHeight));
    m_footnoteLines = linesFor(m_font, m_footnote, textWidth, kLineHeight);
    const int bottomLines = m_statusLines + m_footnoteLines;
    const int legendBottom = kLegendTop + m_legendLines * kLegendHeight;
    // Example: a 400×300 target with one legend line, one status line and no footnote gives
    // legendBottom 40, a room from y 84 that is 300 − 84 − 34 − 16 − 8 = 158 px high and 400 − 44
    // = 356 px wide.
    const QRectF room(target.left() + kInset + kSideRoom, target.top() + legendBottom + kTopRoom,
                      target.width() - 2 * (kInset + kSideRoom),
                      target.height() - (legendBottom + kTopRoom) - kDimensionRoom - bottomLines * kLineHeight
                          - kInset);
    fit(room);
}

QFont SketchDrawing::legendFont() const
{
    QFont small = m_font;
    // The legend keeps 8 points whatever font the drawing was given.
    small.setPointSizeF(8);
    return small;
}

QFont SketchDrawing::statusFont() const
{
    return withSize(m_font, m_font.pointSizeF(), true);
}

QFont SketchDrawing::valueFont() const
{
    // The values are read from the drawing as from the fields: bold, and
    // larger on a larger drawing.
    return withSize(m_font, std::clamp(m_target.height() / 75.0, 8.0, 11.0), true);
}

QString SketchDrawing::statusLine() const
{
    QStringList missing;
    // The missing inputs are gathered in the order of the fields; a missing deduction is only
    // reported when a measuring tool is present.
    if (m_job.noMaterial)
        missing << t::kNoMaterial;
    if (m_job.noMachine)
        missing << t::kNoMachine;
    if (m_job.noRoll)
        missing << t::kNoRoll;
    if (m_job.noRadius)
        missing << t::kNoRadius;
    if (m_job.noBridge)
        missing << t::kNoMeasuringTool;
    else if (m_job.noDeduction)
        missing << t::kNoDeduction;
    // An unreachable bend outranks everything, missing inputs come next, and a too-wide bridge is
    // reported only when nothing is missing.
    if (m_job.unreachable)
        return t::kUnreachable;
    if (!missing.isEmpty())
        return missing.join(t::kMissingSeparator);
    if (m_job.bridgeTooWide)
        return t::kBridgeTooWide;
    return {};
}

QString SketchDrawing::exaggerationLine() const
{
    // Heights drawn up to 5 % deeper than they are go unsaid: the eye does
    // not tell them apart, and "×1" would read as a contradiction.
    if (m_exaggeration < 1.05)
        return {};
    // One decimal below 10 and none above: 4.23 shows as 4,2 in a German format, 12.6 as 13.
    const double shown = calc::RoundHalfEven(m_exaggeration, m_exaggeration < 10 ? 1 : 0);
    return t::kExaggerated.arg(qtext(calc::FormatReal(shown, separators())));
}

QPointF SketchDrawing::toTarget(calc::Point p) const
{
    // World y points up and target y down, hence the minus.
    return {m_origin.x() + m_scale * p.x, m_origin.y() - m_scale * p.y};
}

QRectF SketchDrawing::worldBounds() const
{
    const calc::BendGeometry &g = m_shown;
    // Without a machine the bounds are empty, and fit falls back to scale 1.
    if (!g.hasMachine())
        return {};
    // The shaft positions ±a/2 at height 0 are always inside the bounds.
    double left = -g.a / 2, right = g.a / 2, bottom = 0, top = 0;
    const auto include = [&](calc::Point p) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        bottom = std::min(bottom, p.y);
        top = std::max(top, p.y);
    };
    if (!g.hasRolls()) {
        // The machine alone: its two shafts.
        include({-g.a / 2 - g.a / 6, -g.a / 8});
        include({g.a / 2 + g.a / 6, g.a / 4});
        return QRectF(left, bottom, right - left, top - bottom);
    }
    // The lower rolls' full circles, up to the higher of the straight and fed middle roll plus its
    // radius.
    include({-g.a / 2 - g.r, -g.r});
    include({g.a / 2 + g.r, std::max(g.middleRollStraight, g.middleRoll.y) + g.r});
    // An unreachable bend is drawn as a full ring, so its whole square counts.
    if (g.unreachable) {
        include({g.bendCentre.x - g.outerRadius, g.bendCentre.y - g.outerRadius});
        include({g.bendCentre.x + g.outerRadius, g.bendCentre.y + g.outerRadius});
    } else if (g.hasBend()) {
        for (const calc::Point p : sampledArc(g, g.outerRadius))
            include(p);
        if (g.hasBridge()) {
            // The bridge stands a little above its feet, with its dial.
            const double dx = g.bridgeMiddle.x - g.gaugeTip.x, dy = g.bridgeMiddle.y - g.gaugeTip.y;
            const double length = std::hypot(dx, dy);
            // Each foot is moved 8 % of a + 2r along the direction from the gauge tip to the
            // bridge's middle, the side the bridge is drawn on.
            const double lift = (g.a + 2 * g.r) * 0.08;
            include({g.bridgeLeftFoot.x + dx / length * lift, g.bridgeLeftFoot.y + dy / length * lift});
            include({g.bridgeRightFoot.x + dx / length * lift, g.bridgeRightFoot.y + dy / length * lift});
        }
    }
    // 4 % of the width on every side: a 500 mm wide picture gets 20 mm around it.
    const double pad = (right - left) * 0.04;
    return QRectF(left - pad, bottom - pad, right - left + 2 * pad, top - bottom + 2 * pad);
}

void SketchDrawing::fit(const QRectF &room)
{
    const QRectF world = worldBounds();
    // Without bounds or without room the scale is 1 and the origin the room's centre, so toTarget
    // still gives finite points.
    if (world.isEmpty() || room.width() <= 0 || room.height() <= 0) {
        m_scale = 1;
        m_origin = room.center();
        return;
    }
    // The smaller ratio keeps both directions inside and the aspect undistorted: a 356×158 px room
    // and a 500×200 mm world give min(0.712, 0.79) = 0.712.
    m_scale = std::min(room.width() / world.width(), room.height() / world.height());
    // Centred in the room.
    const double usedWidth = world.width() * m_scale, usedHeight = world.height() * m_scale;
    // The world rectangle was built with its lowest y as top(), so this puts the lowest world
    // point on the lower edge of the centred box.
    m_origin = QPointF(room.left() + (room.width() - usedWidth) / 2 - world.left() * m_scale,
                       room.bottom() - (room.height() - usedHeight) / 2 + world.top() * m_scale);
}

void SketchDrawing::paint(QPainter &p) const
{
    // Saved so the font, pens and clip set by the steps do not reach the caller's painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(m_font);
    paintGround(p);
    paintHeadings(p);
    paintStatus(p);
    if (m_shown.hasMachine()) {
        p.setFont(valueFont());
        const int legendBottom = kLegendTop + m_legendLines * kLegendHeight;
        // Measured from the target's top like the other layout rows; the clip spans from below the
        // legend to above the status and footnote.
        const int statusTop = m_target.height() - kInset - (m_footnoteLines + m_statusLines) * kLineHeight;
        // Intersecting keeps any clip the caller already set, such as a page region.
        p.setClipRect(
            QRect(m_target.left() + 1, m_target.top() + legendBottom, m_target.width() - 2, statusTop - legendBottom),
            p.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
        // Without rolls only the shafts can be drawn; the tube, dimensions and bridge need them.
        if (!m_shown.hasRolls()) {
            paintMachineAlone(p);
        } else {
            paintTopLine(p);
            paintTube(p);
            paintRolls(p);
            paintDimensions(p);
            if (m_shown.hasBend()) {
                paintInfeed(p);
                paintBridge(p);
            }
        }
    }
    p.restore();
}

QColor SketchDrawing::ground() const
{
    // Paper stands on white, the screen on the panel's blue; labels are backed with the same
    // colour.
    return m_medium == Medium::Paper ? look::white : look::panelBlue;
}

void SketchDrawing::paintGround(QPainter &p) const
{
    p.fillRect(m_target, ground());
    p.setPen(kOutline);
    // Moved in half a pixel so the one-pixel frame falls on pixel centres inside the target.
    p.drawRect(QRectF(m_target).adjusted(0.5, 0.5, -0.5, -0.5));
}

void SketchDrawing::paintHeadings(QPainter &p) const
{
    const QPoint o = m_target.topLeft();
    QFont title = withSize(m_font, 12, true);
    title.setUnderline(true);
    p.setFont(title);
    p.drawText(kTitlePlace.translated(o), Qt::AlignLeft | Qt::AlignVCenter, t::kTitle);
    const int legendBottom = kLegendTop + m_legendLines * kLegendHeight;
    p.setFont(legendFont());
    p.drawText(QRect(kInset, kLegendTop, m_target.width() - 2 * kInset, legendBottom - kLegendTop).translated(o),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, t::kLegend);
    p.setFont(m_font);
}

void SketchDrawing::paintStatus(QPainter &p) const
{
    const QPoint o = m_target.topLeft();
    const int textWidth = m_target.width() - 2 * kInset;
    const int footTop = m_target.height() - kInset - m_footnoteLines * kLineHeight;
    const int statusTop = footTop - m_statusLines * kLineHeight;
    const QString status = statusLine();
    if (!status.isEmpty()) {
        // Only an unreachable bend and a too-wide bridge are shown in red; missing inputs are
        // black.
        p.setPen(m_job.unreachable || m_job.bridgeTooWide ? look::red : kBlack);
        p.setFont(statusFont());
        p.drawText(QRect(kInset, statusTop, textWidth, footTop - statusTop).translated(o),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, status);
        p.setFont(m_font);
    }
    if (!m_footnote.isEmpty()) {
        p.setPen(kBlack);
        p.drawText(QRect(kInset, footTop, textWidth, m_footnoteLines * kLineHeight).translated(o),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_footnote);
    }
    // The exaggeration note stands right-aligned on the title's row.
    if (const QString exaggerated = exaggerationLine(); !exaggerated.isEmpty()) {
        p.setPen(kBlack);
        QFont italic = m_font;
        italic.setItalic(true);
        p.setFont(italic);
        p.drawText(QRect(kInset, kTitlePlace.top(), textWidth, kTitlePlace.height()).translated(o),
                   Qt::AlignRight | Qt::AlignVCenter, exaggerated);
        p.setFont(m_font);
    }
}

void SketchDrawing::paintLabel(QPainter &p, QPointF at, const QString &text, Qt::Alignment align,
                               const QColor &color) const
{
    const QFontMetricsF m(p.font());
    // Two pixels of ground on each side of the text; the height is the font's line height.
    QRectF box(QPointF(0, 0), m.size(0, text) + QSizeF(4, 0));
    // Horizontally centred, ending at the point for right alignment, otherwise starting at it;
    // vertically the same, with top as the default.
    if (align & Qt::AlignHCenter)
        box.moveLeft(at.x() - box.width() / 2);
    else if (align & Qt::AlignRight)
        box.moveRight(at.x());
    else
        box.moveLeft(at.x());
    if (align & Qt::AlignVCenter)
        box.moveTop(at.y() - box.height() / 2);
    else if (align & Qt::AlignBottom)
        box.moveBottom(at.y());
    else
        box.moveTop(at.y());
    // The patch of ground hides lines running behind the label, so the text stays readable.
    p.setPen(Qt::NoPen);
    p.setBrush(ground());
    p.drawRect(box);
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, text);
}

void SketchDrawing::paintShaft(QPainter &p, QPointF centre) const
{
    p.setPen(Qt::NoPen);
    p.setBrush(kBlack);
    // The dot is 12 % of the drawn roll radius, kept between 2 and 5 px: r = 40 mm at scale 0.7
    // gives 3.36 px.
    const double dot = std::clamp(m_scale * m_shown.r * 0.12, 2.0, 5.0);
    p.drawEllipse(centre, dot, dot);
}

void SketchDrawing::paintRoll(QPainter &p, calc::Point centre) const
{
    // White fill, so a roll covers whatever was drawn before it.
    fillAndOutline(p, circle(toTarget(centre), m_scale * m_shown.r), look::white, kOutline);
    paintShaft(p, toTarget(centre));
}

void SketchDrawing::paintMachineAlone(QPainter &p) const
{
    // The machine alone: its shafts, a apart.
    const calc::BendGeometry &g = m_shown;
    const double k = m_scale;
    for (const calc::Point c : {g.leftRoll, g.rightRoll}) {
        p.setPen(QPen(kBlack, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        // With no roll to draw, a dashed circle of a/12 around each shaft stands for it.
        p.drawEllipse(toTarget(c), k * g.a / 12, k * g.a / 12);
        paintShaft(p, toTarget(c));
    }
    // The dimension line runs 12 px below the shaft circles.
    const double y = toTarget(g.leftRoll).y() + k * g.a / 12 + 12;
    p.setPen(kOutline);
    doubleArrow(p, QPointF(toTarget(g.leftRoll).x(), y), QPointF(toTarget(g.rightRoll).x(), y));
    paintLabel(p, QPointF(toTarget({0, 0}).x(), y + 2), t::kShaftDistance.arg(asTheFieldsShow(m_job.a)),
               Qt::AlignHCenter | Qt::AlignTop, kBlack);
}

void SketchDrawing::paintTopLine(QPainter &p) const
{
    // The line across the tops of both lower rolls.
    const calc::BendGeometry &g = m_shown;
    p.setPen(QPen(kBlack, 1, Qt::DashLine));
    // The dashed line runs 1.6 r past each shaft, clear of the roll outlines.
    p.drawLine(toTarget({-g.a / 2 - 1.6 * g.r, g.topLine}), toTarget({g.a / 2 + 1.6 * g.r, g.topLine}));
}

void SketchDrawing::paintTube(QPainter &p) const
{
    const calc::BendGeometry &g = m_shown;
    const double k = m_scale;
    if (g.unreachable) {
        // Too tight a bend: the tube falls between the rolls, touching neither.
        QPainterPath ring;
        // A QPainterPath fills odd-even by default, so the inner circle cuts a hole; without an
        // inner radius the disc is solid.
        ring.addEllipse(toTarget(g.bendCentre), k * g.outerRadius, k * g.outerRadius);
        if (g.innerRadius > 0)
            ring.addEllipse(toTarget(g.bendCentre), k * g.innerRadius, k * g.innerRadius);
        fillAndOutline(p, ring, look::lightRed, kRedLine);
        return;
    }
    if (!g.hasBend())
        return;
    QPolygonF outer;
    for (const calc::Point point : sampledArc(g, g.outerRadius))
        outer << toTarget(point);
    // Without a tube section only the outer arc is drawn, as a 2 px line.
    if (!g.hasTube()) {
        p.setPen(QPen(kBlack, 2));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(outer);
        return;
    }
    // The closed section runs along the outer arc, back along the inner arc reversed, then to the
    // start.
    QPolygonF section = outer;
    const std::vector<calc::Point> inner = sampledArc(g, g.innerRadius);
    for (auto point = inner.rbegin(); point != inner.rend(); ++point)
        section << toTarget(*point);
    section << outer.first();
    QPainterPath tube;
    tube.addPolygon(section);
    fillAndOutline(p, tube, look::dialogBlue, kOutline);
}

void SketchDrawing::paintRolls(QPainter &p) const
{
    const calc::BendGeometry &g = m_shown;
    paintRoll(p, g.leftRoll);
    paintRoll(p, g.rightRoll);
    // The middle roll, and where it would touch a straight tube.
    if (g.hasBend()) {
        p.setPen(QPen(kStraightGrey, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(toTarget({0, g.middleRollStraight}), m_scale * g.r, m_scale * g.r);
    }
    // The fed middle roll is painted after its dashed outline so it covers the overlap.
    paintRoll(p, g.middleRoll);
}

void SketchDrawing::paintDimensions(QPainter &p) const
{
    const calc::BendGeometry &g = m_shown;
    const double k = m_scale;
    // a under everything drawn.
    double lowest = -g.r;
    // The dimension line stays 14 px below the lowest of the lower rolls' bottoms and the tube's
    // lowest point.
    if (g.unreachable || g.hasBend())
        lowest = std::min(lowest, g.bendCentre.y - g.outerRadius);
    const double dimY = toTarget({0, lowest}).y() + 14;
    p.setPen(kOutline);
    for (const calc::Point c : {g.leftRoll, g.rightRoll})
        p.drawLine(toTarget({c.x, c.y - g.r}) + QPointF(0, 3), QPointF(toTarget(c).x(), dimY + 4));
    doubleArrow(p, QPointF(toTarget(g.leftRoll).x(), dimY), QPointF(toTarget(g.rightRoll).x(), dimY));
    paintLabel(p, QPointF(toTarget({0, 0}).x(), dimY + 2), t::kShaftDistance.arg(asTheFieldsShow(m_job.a)),
               Qt::AlignHCenter | Qt::AlignTop, kBlack);

    // r on the right roll.
    const QPointF rc = toTarget(g.rightRoll);
    // cos and −sin of −45° are both +0.707, so the radius arrow points down and to the right in
    // target coordinates.
    const QPointF rEdge = rc + QPointF(k * g.r * std::cos(-M_PI / 4), -k * g.r * std::sin(-M_PI / 4));
    p.setPen(kOutline);
    arrow(p, rc, rEdge);
    paintLabel(p, rEdge + QPointF(3, 0), t::kRollRadius.arg(asTheFieldsShow(m_job.r)), Qt::AlignLeft | Qt::AlignTop,
               kBlack);

    if (!g.hasBend())
        return;
    // R: a radius from the outer arc towards the bend centre, left of the middle.
    const double contactAngle = std::atan2(g.a / 2, g.bendCentre.y);
    const QPointF arcEnd = toTarget(onArc(g, g.outerRadius, -0.55 * contactAngle));
    const QPointF towards = unit(toTarget(g.bendCentre) - arcEnd);
    // At least 40 px or 1.2·(r + M) drawn, but never longer than the drawn radius.
    const double reach = std::min(k * g.outerRadius, std::max(40.0, k * (g.r + g.M) * 1.2));
    const QPointF radiusEnd = arcEnd + towards * reach;
    p.setPen(kOutline);
    arrow(p, radiusEnd, arcEnd);
    paintLabel(p, radiusEnd, t::kBendRadius.arg(asTheFieldsShow(m_job.R)), Qt::AlignHCenter | Qt::AlignBottom, kBlack);
}

void SketchDrawing::paintInfeed(QPainter &p) const
{
    // The middle roll comes down by s from where it would touch a straight tube.
    const calc::BendGeometry &g = m_shown;
    const QPointF straightTop = toTarget({0, g.middleRollStraight + g.r});
    const QPointF fedTop = toTarget({0, g.middleRoll.y + g.r});
    p.setPen(kRedLine);
    // Target y grows downwards; a drop under 16 px would hide the arrow, so it then starts 22 px
    // above the fed top.
    const QPointF arrowStart = (fedTop.y() - straightTop.y() < 16) ? fedTop - QPointF(0, 22) : straightTop;
    arrow(p, arrowStart, fedTop, 9);
    // The two infeeds stand above the arrow, clear of the rolls.
    if (m_job.sText.empty())
        return;
    const double lineHeight = QFontMetricsF(p.font()).height();
    const QPointF above = arrowStart - QPointF(0, 3);
    // The stepwise line stands one line height above the direct one, both bottom-aligned 3 px
    // above the arrow's start.
    paintLabel(p, above - QPointF(0, lineHeight), t::kStepwise.arg(qtext(m_job.sText)),
               Qt::AlignHCenter | Qt::AlignBottom, look::red);
    paintLabel(p, above, t::kDirect.arg(qtext(m_job.zText)), Qt::AlignHCenter | Qt::AlignBottom, look::red);
}

void SketchDrawing::paintBridge(QPainter &p) const
{
    // The measuring bridge on the inner arc, its gauge touching the arc in the middle.
    const calc::BendGeometry &g = m_shown;
    if (!g.hasBridge())
        return;
    const double k = m_scale;
    const QPointF leftFoot = toTarget(g.bridgeLeftFoot), rightFoot = toTarget(g.bridgeRightFoot);
    const QPointF tip = toTarget(g.gaugeTip);
    // Legs, bar and dial are stacked from the feet along this direction.
    const QPointF away = unit(toTarget(g.bridgeMiddle) - tip);
    const QPointF middle = toTarget(g.bridgeMiddle);
    // Legs and bar are fixed pixel sizes, the same at every scale.
    const double leg = 14, bar = 6;
    const QPolygonF beam{leftFoot + away * leg, rightFoot + away * leg, rightFoot + away * (leg + bar),
                         leftFoot + away * (leg + bar)};
    // Flat caps end the legs exactly at the feet and at the bar.
    p.setPen(QPen(kBlack, 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(leftFoot, leftFoot + away * leg);
    p.drawLine(rightFoot, rightFoot + away * leg);
    p.setPen(kOutline);
    p.setBrush(kBridgeGrey);
    p.drawPolygon(beam);
    const QPointF barMiddle = middle + away * (leg + bar);
    p.setPen(QPen(kBlack, 1.5));
    p.drawLine(tip, barMiddle);
    const double dial = 11;
    p.setBrush(look::white);
    // Centred one dial radius past the bar's middle, so the dial's edge touches the bar.
    p.drawEllipse(barMiddle + away * dial, dial, dial);
    p.setPen(QPen(look::red, 1.5));
    p.drawLine(barMiddle + away * dial, barMiddle + away * dial + QPointF(dial * 0.7, -dial * 0.4));
    // Without a reading the bridge is drawn without its label.
    if (!m_job.reading)
        return;
    // Beside the dial on the middle roll's side, where the bridge's bar runs
    // below it; above the dial, running away from the middle roll, where that
    // would cover the roll or its infeed arrow.
    const QString reading = (m_medium == Medium::Paper ? t::kExpectedReading : t::kReading).arg(qtext(*m_job.reading));
    const QPointF dialCentre = barMiddle + away * dial;
    const QPointF middleRoll = toTarget(g.middleRoll);
    const bool rightOfMiddle = dialCentre.x() >= middleRoll.x();
    const double width = QFontMetricsF(p.font()).size(0, reading).width() + 4;
    const double rollEdge = middleRoll.x() + (rightOfMiddle ? 1 : -1) * k * g.r;
    const double besideEnd = dialCentre.x() + (rightOfMiddle ? -1 : 1) * (dial + 3 + width);
    // Example: dial centre at 300 px, middle roll at 200 px with 40 px drawn radius gives a roll
    // edge at 240; a 50 px label beside the dial would end at 300 − 64 = 236, past the edge, so it
    // goes above the dial instead.
    if (rightOfMiddle ? besideEnd > rollEdge : besideEnd < rollEdge)
        paintLabel(p, QPointF(dialCentre.x() + (rightOfMiddle ? -1 : 1) * (dial + 3), dialCentre.y()), reading,
                   (rightOfMiddle ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, look::red);
    else
        paintLabel(p, QPointF(dialCentre.x() + (rightOfMiddle ? -dial : dial), dialCentre.y() - dial - 3), reading,
                   (rightOfMiddle ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignBottom, look::red);
}

} // namespace kalmero
