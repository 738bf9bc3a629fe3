#pragma once

#include "calc/bendgeometry.h"

#include <QFont>
#include <QPointF>
#include <QRect>
#include <QString>

class QPainter;

namespace kalmero {

// The sketch of the bend as a drawing: the lower rolls, the tube bent to the
// radius, the middle roll fed in by the stepwise infeed, the measuring bridge
// with its reading, the dimensions and the lines that say what is missing.
// It is painted by named steps onto any paint device (the panel on the main
// window, a printed page, a PDF) inside a target rectangle, in the fonts
// derived from the one it is given.
class SketchDrawing
{
public:
    SketchDrawing() = default;
    // The job as the fields give it; a shallow bend is drawn with its heights
    // exaggerated.
    void setJob(const calc::BendGeometry &job);
    // Where the drawing goes: the screen, on the panel's blue, or paper, on
    // a white ground, its reading named as the one expected for the radius
    // (a sheet also shows the readings taken).
    enum class Medium { Screen, Paper };
    void setMedium(Medium medium) { m_medium = medium; }
    // One line of further information under the drawing; empty hides it.
    void setFootnote(const QString &text) { m_footnote = text; }
    QString footnote() const { return m_footnote; }

    // Lays the drawing out in the rectangle, in the font's sizes: the lines
    // its texts take at that width (wrapped at words), the scale and the
    // place of the drawing.
    void layout(const QRect &target, const QFont &font);
    // Paints the drawing into the rectangle it was laid out in.
    void paint(QPainter &p) const;

    const calc::BendGeometry &job() const { return m_job; }
    // The drawn geometry (the job's, or the exaggerated one).
    const calc::BendGeometry &shown() const { return m_shown; }
    // The heights of the bend are drawn this many times exaggerated.
    double exaggeration() const { return m_exaggeration; }
    // "Höhen überhöht ×4,2", or empty when the heights are drawn as they are.
    QString exaggerationLine() const;
    // The line that says what is missing or wrong, empty when nothing is.
    QString statusLine() const;
    // A place of the drawn (exaggerated) picture, in the target's coordinates.
    QPointF toTarget(calc::Point p) const;

private:
    // The steps of paint(), in their order.
    void paintGround(QPainter &p) const;
    void paintHeadings(QPainter &p) const;
    void paintStatus(QPainter &p) const;
    void paintMachineAlone(QPainter &p) const;
    void paintTopLine(QPainter &p) const;
    void paintTube(QPainter &p) const;
    void paintRolls(QPainter &p) const;
    void paintDimensions(QPainter &p) const;
    void paintInfeed(QPainter &p) const;
    void paintBridge(QPainter &p) const;

    // A text on a patch of the ground, placed at a point by the alignment.
    void paintLabel(QPainter &p, QPointF at, const QString &text, Qt::Alignment align, const QColor &color) const;
    void paintShaft(QPainter &p, QPointF centre) const;
    void paintRoll(QPainter &p, calc::Point centre) const;

    QRectF worldBounds() const;
    void fit(const QRectF &room);
    QFont legendFont() const;
    QFont statusFont() const;
    QFont valueFont() const;
    // The colour the drawing stands on.
    QColor ground() const;

    calc::BendGeometry m_job, m_shown;
    double m_exaggeration = 1;
    QString m_footnote;
    Medium m_medium = Medium::Screen;

    QRect m_target;
    QFont m_font;
    // The lines the legend, the status line and the footnote take at the
    // target's width, wrapped at words.
    int m_legendLines = 1, m_statusLines = 1, m_footnoteLines = 0;
    // mm to the target's pixels: x → m_origin.x + m_scale·x, y → m_origin.y − m_scale·y.
    QPointF m_origin;
    double m_scale = 1;
};

} // namespace kalmero
