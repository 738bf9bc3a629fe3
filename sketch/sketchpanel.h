#pragma once

#include "calc/bendgeometry.h"

#include <QPointF>
#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>

namespace kalmero {

class Eingang;

// The sketch of the bend ("Skizze"): the lower rolls, the tube bent to the
// radius, the middle roll fed in by the stepwise infeed and the measuring
// bridge with its reading, drawn to scale from the main window's fields. It
// stands in the part of the main window that the laid-out controls leave
// free, takes no focus and writes nothing.
class SketchPanel : public QWidget
{
    Q_OBJECT

public:
    // The smallest room worth drawing in, in pixels.
    static constexpr QSize kMinimumSize{320, 240};
    // Kept between the laid-out controls and the panel, and to the window's edge.
    static constexpr int kMargin = 12;

    explicit SketchPanel(Eingang &eingang);

    // The panel's place in a main window of the given size: to the right of
    // the laid-out window, else below it, else none. The drawing's aspect of
    // 4:3 is kept, as large as the room allows.
    static std::optional<QRect> placeIn(const QSize &window);

    // Reads the fields again and draws anew.
    void refresh();
    // While the infeed dialog is open, the radius typed there instead of the
    // main window's; none when it has closed.
    void setPreviewRadius(const std::optional<QString> &radius);
    // One line of further information under the drawing; empty hides it.
    void setFootnote(const QString &text);
    QString footnote() const { return m_footnote; }

    // What the picture shows, for the tests.
    const calc::BendGeometry &job() const { return m_job; }
    // The line that says what is missing or wrong, empty when nothing is.
    QString statusLine() const;
    // The heights of the bend are drawn this many times exaggerated.
    int exaggeration() const { return m_exaggeration; }
    // A place of the drawn (exaggerated) picture in pixels of the panel.
    QPointF toPanel(calc::Point p) const;
    // The drawn geometry (the job's, or the exaggerated one).
    const calc::BendGeometry &shown() const { return m_shown; }

signals:
    // The panel was placed anew: shown when the window leaves it room, hidden when not.
    void placed(bool shown);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void fit(const QRectF &room);
    QRectF worldBounds() const;
    QFont legendFont() const;
    QFont statusFont() const;

    Eingang &m_eingang;
    std::optional<QString> m_previewRadius;
    QString m_footnote;
    calc::BendGeometry m_job, m_shown;
    int m_exaggeration = 1;
    // The lines the legend, the status line and the footnote take at the
    // panel's width, wrapped at words.
    int m_legendLines = 1, m_statusLines = 1, m_footnoteLines = 0;
    // mm to pixels: x → m_origin.x + m_scale·x, y → m_origin.y − m_scale·y.
    QPointF m_origin;
    double m_scale = 1;
};

} // namespace kalmero
