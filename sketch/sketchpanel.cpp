#include "sketch/sketchpanel.h"

#include "sketch/sketchtexts.h"
#include "ui/kit/fieldtext.h"
#include "ui/kit/look.h"
#include "ui/kit/textbox.h"
#include "ui/kit/twips.h"
#include "ui/main/eingang.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kalmero {

namespace {

// The laid-out main window, in twips: the panel stays outside it.
constexpr int kLaidOutWidth = 11880, kLaidOutHeight = 8130;

// Inside the panel, in pixels.
constexpr int kInset = 8;
constexpr QRect kTitlePlace(kInset, 4, 200, 22);
constexpr int kLegendTop = 26, kLegendHeight = 14;
constexpr int kLineHeight = 16;
// Room around the drawing for the dimensions and their labels.
constexpr double kDimensionRoom = 34, kSideRoom = 14, kTopRoom = 44;
constexpr int kArcSteps = 120;

const QColor kBlack(0, 0, 0);

// How many lines of the given height a text takes when it is wrapped at
// words into the width: a narrow panel keeps every word of its lines.
int linesFor(const QFont &font, const QString &text, int width, int lineHeight)
{
    if (text.isEmpty())
        return 0;
    const QRect needed = QFontMetrics(font).boundingRect(QRect(0, 0, width, 0), Qt::TextWordWrap, text);
    return std::max(1, (needed.height() + lineHeight - 1) / lineHeight);
}
// Where the middle roll would stand on a straight tube.
const QColor kStraightGrey(96, 96, 96);
// The measuring bridge's bar.
const QColor kBridgeGrey(80, 80, 80);

QRect largestWithAspect(const QRect &room, int aspectW, int aspectH)
{
    const int w = std::min(room.width(), room.height() * aspectW / aspectH);
    return QRect(room.topLeft(), QSize(w, w * aspectH / aspectW));
}

bool fits(const QRect &room)
{
    return room.width() >= SketchPanel::kMinimumSize.width() && room.height() >= SketchPanel::kMinimumSize.height();
}

QPointF unit(QPointF v)
{
    const double length = std::hypot(v.x(), v.y());
    return length > 0 ? v / length : QPointF(0, 0);
}

// A line with an arrowhead at its end.
void arrow(QPainter &p, QPointF from, QPointF to, double head = 7)
{
    p.drawLine(from, to);
    const QPointF u = unit(to - from), n(-u.y(), u.x());
    if (u.isNull())
        return;
    const QPolygonF tip{to, to - u * head + n * head * 0.38, to - u * head - n * head * 0.38};
    p.save();
    p.setBrush(p.pen().color());
    p.drawPolygon(tip);
    p.restore();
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

void doubleArrow(QPainter &p, QPointF from, QPointF to)
{
    const QPointF middle = (from + to) / 2;
    arrow(p, middle, from);
    arrow(p, middle, to);
}

// A value of the job written as its field would show it, in the user's format.
QString asTheFieldsShow(double value)
{
    return qtext(calc::FormatReal(calc::RoundHalfEven(value, 4), separators()));
}

} // namespace

SketchPanel::SketchPanel(Eingang &eingang)
    : QWidget(&eingang)
    , m_eingang(eingang)
{
    setObjectName("Skizze");
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    eingang.installEventFilter(this);
    refresh();
    place();
}

std::optional<QRect> SketchPanel::placeIn(const QSize &window)
{
    const int laidOutWidth = px(kLaidOutWidth), laidOutHeight = px(kLaidOutHeight);
    const QRect right(laidOutWidth + kMargin, kMargin, window.width() - laidOutWidth - 2 * kMargin,
                      window.height() - 2 * kMargin);
    if (fits(right) && fits(largestWithAspect(right, 4, 3)))
        return largestWithAspect(right, 4, 3);
    const QRect below(kMargin, laidOutHeight + kMargin, window.width() - 2 * kMargin,
                      window.height() - laidOutHeight - 2 * kMargin);
    if (fits(below) && fits(largestWithAspect(below, 4, 3)))
        return largestWithAspect(below, 4, 3);
    return std::nullopt;
}

void SketchPanel::place()
{
    const std::optional<QRect> where = placeIn(m_eingang.size());
    if (!where) {
        hide();
        emit placed(false);
        return;
    }
    setGeometry(*where);
    show();
    refresh();
    emit placed(true);
}

bool SketchPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_eingang && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void SketchPanel::setPreviewRadius(const std::optional<QString> &radius)
{
    m_previewRadius = radius;
    refresh();
}

void SketchPanel::setFootnote(const QString &text)
{
    m_footnote = text;
    refresh();
}

void SketchPanel::refresh()
{
    const Eingang::Ui &ui = m_eingang.ui;
    const calc::JobTexts job{text(ui.txtmat),     text(ui.txtmas),
                             text(ui.txtrolle),   m_previewRadius ? m_previewRadius->toStdString() : text(ui.txtradius),
                             text(ui.txtbruecke), text(ui.txtabzug)};
    m_job = calc::ComputeBendGeometry(job, separators());
    m_exaggeration = calc::VerticalExaggeration(m_job);
    m_shown = m_exaggeration > 1
        ? calc::BendGeometryForRadius(m_job, calc::RadiusForLowering(m_job, m_exaggeration * m_job.lowering))
        : m_job;

    const int textWidth = width() - 2 * kInset;
    m_legendLines = linesFor(legendFont(), sketchtexts::kLegend, textWidth, kLegendHeight);
    m_statusLines = std::max(1, linesFor(statusFont(), statusLine(), textWidth, kLineHeight));
    m_footnoteLines = linesFor(font(), m_footnote, textWidth, kLineHeight);
    const int bottomLines = m_statusLines + m_footnoteLines;
    const int legendBottom = kLegendTop + m_legendLines * kLegendHeight;
    const QRectF room(kInset + kSideRoom, legendBottom + kTopRoom, width() - 2 * (kInset + kSideRoom),
                      height() - (legendBottom + kTopRoom) - kDimensionRoom - bottomLines * kLineHeight - kInset);
    fit(room);
    update();
}

QFont SketchPanel::legendFont() const
{
    QFont small = font();
    small.setPointSizeF(8);
    return small;
}

QFont SketchPanel::statusFont() const
{
    return look::boldFont(this, font().pointSizeF());
}

QString SketchPanel::statusLine() const
{
    namespace t = sketchtexts;
    QStringList missing;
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
    if (m_job.unreachable)
        return t::kUnreachable;
    if (!missing.isEmpty())
        return missing.join(t::kMissingSeparator);
    if (m_job.bridgeTooWide)
        return t::kBridgeTooWide;
    return {};
}

QPointF SketchPanel::toPanel(calc::Point p) const
{
    return {m_origin.x() + m_scale * p.x, m_origin.y() - m_scale * p.y};
}

QRectF SketchPanel::worldBounds() const
{
    const calc::BendGeometry &g = m_shown;
    if (!g.hasMachine())
        return {};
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
    include({-g.a / 2 - g.r, -g.r});
    include({g.a / 2 + g.r, std::max(g.middleRollStraight, g.middleRoll.y) + g.r});
    if (g.unreachable) {
        include({g.bendCentre.x - g.outerRadius, g.bendCentre.y - g.outerRadius});
        include({g.bendCentre.x + g.outerRadius, g.bendCentre.y + g.outerRadius});
    } else if (g.hasBend()) {
        for (int i = 0; i <= kArcSteps; ++i) {
            const double angle = g.arcFrom + (g.arcTo - g.arcFrom) * i / kArcSteps;
            include(
                {g.bendCentre.x + g.outerRadius * std::sin(angle), g.bendCentre.y - g.outerRadius * std::cos(angle)});
        }
        if (g.hasBridge()) {
            // The bridge stands a little above its feet, with its dial.
            const double dx = g.bridgeMiddle.x - g.gaugeTip.x, dy = g.bridgeMiddle.y - g.gaugeTip.y;
            const double length = std::hypot(dx, dy);
            const double lift = (g.a + 2 * g.r) * 0.08;
            include({g.bridgeLeftFoot.x + dx / length * lift, g.bridgeLeftFoot.y + dy / length * lift});
            include({g.bridgeRightFoot.x + dx / length * lift, g.bridgeRightFoot.y + dy / length * lift});
        }
    }
    const double pad = (right - left) * 0.04;
    return QRectF(left - pad, bottom - pad, right - left + 2 * pad, top - bottom + 2 * pad);
}

void SketchPanel::fit(const QRectF &room)
{
    const QRectF world = worldBounds();
    if (world.isEmpty() || room.width() <= 0 || room.height() <= 0) {
        m_scale = 1;
        m_origin = room.center();
        return;
    }
    m_scale = std::min(room.width() / world.width(), room.height() / world.height());
    // Centred in the room.
    const double usedWidth = world.width() * m_scale, usedHeight = world.height() * m_scale;
    m_origin = QPointF(room.left() + (room.width() - usedWidth) / 2 - world.left() * m_scale,
                       room.bottom() - (room.height() - usedHeight) / 2 + world.top() * m_scale);
}

void SketchPanel::paintEvent(QPaintEvent *)
{
    namespace t = sketchtexts;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), look::panelBlue);
    p.setPen(QPen(kBlack, 1));
    p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));

    p.setFont(look::boldFont(this, 12, true));
    p.drawText(kTitlePlace, Qt::AlignLeft | Qt::AlignVCenter, t::kTitle);
    const int textWidth = width() - 2 * kInset;
    const int legendBottom = kLegendTop + m_legendLines * kLegendHeight;
    p.setFont(legendFont());
    p.drawText(QRect(kInset, kLegendTop, textWidth, legendBottom - kLegendTop),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, t::kLegend);
    p.setFont(font());

    // The lines under the drawing.
    const int footTop = height() - kInset - m_footnoteLines * kLineHeight;
    const int statusTop = footTop - m_statusLines * kLineHeight;
    const QString status = statusLine();
    if (!status.isEmpty()) {
        p.setPen(m_job.unreachable || m_job.bridgeTooWide ? look::red : kBlack);
        p.setFont(statusFont());
        p.drawText(QRect(kInset, statusTop, textWidth, footTop - statusTop),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, status);
        p.setFont(font());
    }
    if (!m_footnote.isEmpty()) {
        p.setPen(kBlack);
        p.drawText(QRect(kInset, footTop, textWidth, m_footnoteLines * kLineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, m_footnote);
    }
    if (m_exaggeration > 1) {
        p.setPen(kBlack);
        QFont italic = font();
        italic.setItalic(true);
        p.setFont(italic);
        p.drawText(QRect(kInset, kTitlePlace.top(), width() - 2 * kInset, kTitlePlace.height()),
                   Qt::AlignRight | Qt::AlignVCenter, t::kExaggerated.arg(m_exaggeration));
        p.setFont(font());
    }

    const calc::BendGeometry &g = m_shown;
    if (!g.hasMachine())
        return;
    // The values are read from the drawing as from the fields: bold, and
    // larger on a larger panel.
    p.setFont(look::boldFont(this, std::clamp(height() / 75.0, 8.0, 11.0)));
    p.setClipRect(QRect(1, legendBottom, width() - 2, statusTop - legendBottom));
    const double k = m_scale;
    const auto P = [this](double x, double y) { return toPanel({x, y}); };
    // Outlines one pixel wide: the toolkit draws those smooth on a fast path.
    const QPen line(kBlack, 1);
    const QPen thin(kBlack, 1);
    const QPen red(look::red, 2);

    const auto shaft = [&](QPointF c) {
        p.setPen(Qt::NoPen);
        p.setBrush(kBlack);
        const double dot = std::clamp(k * g.r * 0.12, 2.0, 5.0);
        p.drawEllipse(c, dot, dot);
    };
    const auto roll = [&](calc::Point c) {
        fillAndOutline(p, circle(toPanel(c), k * g.r), look::white, line);
        shaft(toPanel(c));
    };
    const auto label = [&](QPointF at, const QString &text, Qt::Alignment align, const QColor &color) {
        const QFontMetricsF m(p.font());
        QRectF box(QPointF(0, 0), m.size(0, text) + QSizeF(4, 0));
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
        p.setPen(Qt::NoPen);
        p.setBrush(look::panelBlue);
        p.drawRect(box);
        p.setPen(color);
        p.drawText(box, Qt::AlignCenter, text);
    };

    const QString aText = asTheFieldsShow(m_job.a);
    if (!g.hasRolls()) {
        // The machine alone: its shafts, a apart.
        for (const calc::Point c : {g.leftRoll, g.rightRoll}) {
            p.setPen(QPen(kBlack, 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(toPanel(c), k * g.a / 12, k * g.a / 12);
            shaft(toPanel(c));
        }
        const double y = toPanel(g.leftRoll).y() + k * g.a / 12 + 12;
        p.setPen(thin);
        doubleArrow(p, QPointF(toPanel(g.leftRoll).x(), y), QPointF(toPanel(g.rightRoll).x(), y));
        label(QPointF(toPanel({0, 0}).x(), y + 2), t::kShaftDistance.arg(aText), Qt::AlignHCenter | Qt::AlignTop,
              kBlack);
        return;
    }

    // The line across the tops of both lower rolls.
    p.setPen(QPen(kBlack, 1, Qt::DashLine));
    p.drawLine(P(-g.a / 2 - 1.6 * g.r, g.topLine), P(g.a / 2 + 1.6 * g.r, g.topLine));

    // The tube.
    if (g.unreachable) {
        // Too tight a bend: the tube falls between the rolls, touching neither.
        QPainterPath ring;
        ring.addEllipse(toPanel(g.bendCentre), k * g.outerRadius, k * g.outerRadius);
        if (g.innerRadius > 0)
            ring.addEllipse(toPanel(g.bendCentre), k * g.innerRadius, k * g.innerRadius);
        fillAndOutline(p, ring, look::lightRed, red);
    } else if (g.hasBend()) {
        QPolygonF outer, inner;
        for (int i = 0; i <= kArcSteps; ++i) {
            const double angle = g.arcFrom + (g.arcTo - g.arcFrom) * i / kArcSteps;
            outer << P(g.bendCentre.x + g.outerRadius * std::sin(angle),
                       g.bendCentre.y - g.outerRadius * std::cos(angle));
            if (g.hasTube())
                inner << P(g.bendCentre.x + g.innerRadius * std::sin(angle),
                           g.bendCentre.y - g.innerRadius * std::cos(angle));
        }
        if (g.hasTube()) {
            QPolygonF section = outer;
            std::reverse(inner.begin(), inner.end());
            section << inner;
            section << outer.first();
            QPainterPath tube;
            tube.addPolygon(section);
            fillAndOutline(p, tube, look::dialogBlue, line);
        } else {
            p.setPen(QPen(kBlack, 2));
            p.setBrush(Qt::NoBrush);
            p.drawPolyline(outer);
        }
    }

    roll(g.leftRoll);
    roll(g.rightRoll);

    // The middle roll, and where it would touch a straight tube.
    const bool fedIn = g.hasBend();
    if (fedIn) {
        p.setPen(QPen(kStraightGrey, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(P(0, g.middleRollStraight), k * g.r, k * g.r);
    }
    roll(g.middleRoll);

    // Dimensions: a under everything drawn, r on the right roll.
    double lowest = -g.r;
    if (g.unreachable || g.hasBend())
        lowest = std::min(lowest, g.bendCentre.y - g.outerRadius);
    const double dimY = toPanel({0, lowest}).y() + 14;
    p.setPen(thin);
    for (const calc::Point c : {g.leftRoll, g.rightRoll})
        p.drawLine(toPanel({c.x, c.y - g.r}) + QPointF(0, 3), QPointF(toPanel(c).x(), dimY + 4));
    doubleArrow(p, QPointF(toPanel(g.leftRoll).x(), dimY), QPointF(toPanel(g.rightRoll).x(), dimY));
    label(QPointF(toPanel({0, 0}).x(), dimY + 2), t::kShaftDistance.arg(aText), Qt::AlignHCenter | Qt::AlignTop,
          kBlack);

    const QPointF rc = toPanel(g.rightRoll);
    const QPointF rEdge = rc + QPointF(k * g.r * std::cos(-M_PI / 4), -k * g.r * std::sin(-M_PI / 4));
    p.setPen(thin);
    arrow(p, rc, rEdge);
    label(rEdge + QPointF(3, 0), t::kRollRadius.arg(asTheFieldsShow(m_job.r)), Qt::AlignLeft | Qt::AlignTop, kBlack);

    if (!fedIn)
        return;

    // R: a radius from the outer arc towards the bend centre, left of the middle.
    const double contactAngle = std::atan2(g.a / 2, g.bendCentre.y);
    const double radiusAngle = -0.55 * contactAngle;
    const QPointF onArc = P(g.bendCentre.x + g.outerRadius * std::sin(radiusAngle),
                            g.bendCentre.y - g.outerRadius * std::cos(radiusAngle));
    const QPointF towards = unit(toPanel(g.bendCentre) - onArc);
    const double reach = std::min(k * g.outerRadius, std::max(40.0, k * (g.r + g.M) * 1.2));
    const QPointF radiusEnd = onArc + towards * reach;
    p.setPen(thin);
    arrow(p, radiusEnd, onArc);
    label(radiusEnd, t::kBendRadius.arg(asTheFieldsShow(m_job.R)), Qt::AlignHCenter | Qt::AlignBottom, kBlack);

    // The infeed: the middle roll comes down by s from where it would touch a straight tube.
    const QPointF straightTop = P(0, g.middleRollStraight + g.r);
    const QPointF fedTop = P(0, g.middleRoll.y + g.r);
    p.setPen(red);
    const QPointF arrowStart = (fedTop.y() - straightTop.y() < 16) ? fedTop - QPointF(0, 22) : straightTop;
    arrow(p, arrowStart, fedTop, 9);
    // The two infeeds stand above the arrow, clear of the rolls.
    if (!m_job.sText.empty()) {
        const double lineHeight = QFontMetricsF(p.font()).height();
        const QPointF above = arrowStart - QPointF(0, 3);
        label(above - QPointF(0, lineHeight), t::kStepwise.arg(qtext(m_job.sText)), Qt::AlignHCenter | Qt::AlignBottom,
              look::red);
        label(above, t::kDirect.arg(qtext(m_job.zText)), Qt::AlignHCenter | Qt::AlignBottom, look::red);
    }

    // The measuring bridge on the inner arc, its gauge touching the arc in the middle.
    if (!g.hasBridge())
        return;
    const QPointF leftFoot = toPanel(g.bridgeLeftFoot), rightFoot = toPanel(g.bridgeRightFoot);
    const QPointF tip = toPanel(g.gaugeTip);
    const QPointF away = unit(toPanel(g.bridgeMiddle) - tip);
    const QPointF middle = toPanel(g.bridgeMiddle);
    const double leg = 14, bar = 6;
    const QPolygonF beam{leftFoot + away * leg, rightFoot + away * leg, rightFoot + away * (leg + bar),
                         leftFoot + away * (leg + bar)};
    p.setPen(QPen(kBlack, 3, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(leftFoot, leftFoot + away * leg);
    p.drawLine(rightFoot, rightFoot + away * leg);
    p.setPen(thin);
    p.setBrush(kBridgeGrey);
    p.drawPolygon(beam);
    const QPointF barMiddle = middle + away * (leg + bar);
    p.setPen(QPen(kBlack, 1.5));
    p.drawLine(tip, barMiddle);
    const double dial = 11;
    p.setBrush(look::white);
    p.drawEllipse(barMiddle + away * dial, dial, dial);
    p.setPen(QPen(look::red, 1.5));
    p.drawLine(barMiddle + away * dial, barMiddle + away * dial + QPointF(dial * 0.7, -dial * 0.4));
    if (m_job.reading) {
        // Beside the dial on the middle roll's side, where the bridge's bar
        // runs below it; above the dial, running away from the middle roll,
        // where that would cover the roll or its infeed arrow.
        const QString reading = t::kReading.arg(qtext(*m_job.reading));
        const QPointF dialCentre = barMiddle + away * dial;
        const QPointF middleRoll = toPanel(g.middleRoll);
        const bool rightOfMiddle = dialCentre.x() >= middleRoll.x();
        const double width = QFontMetricsF(p.font()).size(0, reading).width() + 4;
        const double rollEdge = middleRoll.x() + (rightOfMiddle ? 1 : -1) * k * g.r;
        const double besideEnd = dialCentre.x() + (rightOfMiddle ? -1 : 1) * (dial + 3 + width);
        if (rightOfMiddle ? besideEnd > rollEdge : besideEnd < rollEdge)
            label(QPointF(dialCentre.x() + (rightOfMiddle ? -1 : 1) * (dial + 3), dialCentre.y()), reading,
                  (rightOfMiddle ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, look::red);
        else
            label(QPointF(dialCentre.x() + (rightOfMiddle ? -dial : dial), dialCentre.y() - dial - 3), reading,
                  (rightOfMiddle ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignBottom, look::red);
    }
}

} // namespace kalmero
