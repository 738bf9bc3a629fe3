/*
 * Shows a SketchDrawing as a child of the main window, placed right of or below its laid-out area.
 * It filters the main window's resizes to re-place itself, hides when no 4:3 area of the minimum
 * size fits, and emits placed with the outcome. Each setter stores its input and calls refresh,
 * which rebuilds the geometry, lays the drawing out over the panel's rect and schedules a repaint.
 */
#include "sketch/sketchpanel.h"

#include "core/numbertext.h"
#include "sketch/sketchtexts.h"
#include "ui/kit/look.h"
#include "ui/kit/twips.h"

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

QRect largestWithAspect(const QRect &room, int aspectW, int aspectH)
{
    // The largest rectangle of the aspect at the room's top-left: a 500×300 room at 4:3 gives
    // min(500, 400) = 400, so 400×300.
    const int w = std::min(room.width(), room.height() * aspectW / aspectH);
    return QRect(room.topLeft(), QSize(w, w * aspectH / aspectW));
}

bool fits(const QRect &room)
{
    return room.width() >= SketchPanel::kMinimumSize.width() && room.height() >= SketchPanel::kMinimumSize.height();
}

} // namespace

SketchPanel::SketchPanel(QWidget &mainWindow)
    : QWidget(&mainWindow)
    , m_mainWindow(mainWindow)
{
    setObjectName("Skizze");
    setFocusPolicy(Qt::NoFocus);
    // Painting fills the whole target each time, so the background need not be erased first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    mainWindow.installEventFilter(this);
    refresh();
    place();
}

std::optional<QRect> SketchPanel::placeIn(const QSize &window)
{
    // The right side is tried first, then the area below; neither fitting leaves the panel hidden.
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
    const std::optional<QRect> where = placeIn(m_mainWindow.size());
    if (!where) {
        hide();
        emit placed(false);
        return;
    }
    setGeometry(*where);
    show();
    // Laid out again after the geometry changes, so the drawing uses the new size.
    refresh();
    emit placed(true);
}

bool SketchPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_mainWindow && event->type() == QEvent::Resize)
        place();
    // Resizes are only observed; the event is passed on.
    return QWidget::eventFilter(watched, event);
}

void SketchPanel::setPreviewRadius(const std::optional<QString> &radius)
{
    m_previewRadius = radius;
    refresh();
}

void SketchPanel::setFootnote(const QString &text)
{
    m_drawing.setFootnote(text);
    refresh();
}

void SketchPanel::setJob(const Job &job)
{
    m_job = job;
    refresh();
}

void SketchPanel::refresh()
{
    calc::JobTexts job = m_job.bendTexts();
    // The preview radius replaces only the radius text being drawn; m_job keeps its own.
    if (m_previewRadius)
        job.radius = m_previewRadius->toStdString();
    m_drawing.setJob(calc::ComputeBendGeometry(job, separators()));
    m_drawing.layout(rect(), font());
    update();
}

void SketchPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    m_drawing.paint(p);
}

} // namespace kalmero
