#pragma once

#include "calc/bendgeometry.h"
#include "core/job.h"
#include "sketch/sketchdrawing.h"

#include <QPointF>
#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>

namespace kalmero {

// The sketch of the bend ("Skizze") on the main window: the drawing of the
// job (see SketchDrawing), to scale, from the job the main window hands it.
// It stands in the part of the main window that the laid-out controls leave
// free, takes no focus and writes nothing.
class SketchPanel : public QWidget
{
    Q_OBJECT

public:
    // The smallest room worth drawing in, in pixels.
    static constexpr QSize kMinimumSize{320, 240};
    // Kept between the laid-out controls and the panel, and to the window's edge.
    static constexpr int kMargin = 12;

    // On the main window, whose size places it.
    explicit SketchPanel(QWidget &mainWindow);

    // The panel's place in a main window of the given size: to the right of
    // the laid-out window, else below it, else none. The drawing's aspect of
    // 4:3 is kept, as large as the room allows.
    static std::optional<QRect> placeIn(const QSize &window);

    // The job to draw.
    void setJob(const Job &job);
    // While the infeed dialog is open, the radius typed there instead of the
    // main window's; none when it has closed.
    void setPreviewRadius(const std::optional<QString> &radius);
    // One line of further information under the drawing; empty hides it.
    void setFootnote(const QString &text);
    QString footnote() const { return m_drawing.footnote(); }

    // What the picture shows, for the tests.
    const calc::BendGeometry &job() const { return m_drawing.job(); }
    // The line that says what is missing or wrong, empty when nothing is.
    QString statusLine() const { return m_drawing.statusLine(); }
    // The heights of the bend are drawn this many times exaggerated.
    double exaggeration() const { return m_drawing.exaggeration(); }
    // A place of the drawn (exaggerated) picture in pixels of the panel.
    QPointF toPanel(calc::Point p) const { return m_drawing.toTarget(p); }
    // The drawn geometry (the job's, or the exaggerated one).
    const calc::BendGeometry &shown() const { return m_drawing.shown(); }
    // The drawing as the panel shows it, to paint elsewhere.
    const SketchDrawing &drawing() const { return m_drawing; }

signals:
    // The panel was placed anew: shown when the window leaves it room, hidden when not.
    void placed(bool shown);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    // Works the picture out again from the job and draws anew.
    void refresh();

    QWidget &m_mainWindow;
    Job m_job;
    std::optional<QString> m_previewRadius;
    SketchDrawing m_drawing;
};

} // namespace kalmero
