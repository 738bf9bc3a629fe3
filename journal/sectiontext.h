#pragma once

#include "calc/springback.h"

#include <QString>

#include <optional>

namespace kalmero::journal {

// The section of a springback measurement as the journal keeps it: its shape
// by the name the springback window's pick list gives it, and its height,
// width and wall as numbers. The experience compares these, never the
// section's text, which is written with the number settings of the PC that
// made the entry ("Rundrohr 48,3 × 2,6 mm" on one, "Rundrohr 48.3 × 2.6 mm"
// on another).

// "Rundrohr", "Rundmaterial", "Flachmaterial", "Rechteckrohr".
QString sectionShapeName(calc::SectionShape shape);
std::optional<calc::SectionShape> sectionShapeOf(const QString &name);
// Whether the shape has a width, a wall.
bool hasSectionWidth(calc::SectionShape shape);
bool hasSectionWall(calc::SectionShape shape);

// A section read from the text of a journal written before the journal kept
// it as numbers, with each number's text as the entry shows it.
struct SectionOfText
{
    calc::Section section;
    QString height, width, wall;
};

// The section a text of the springback window stands for: the shape's name,
// then height, width and wall as the shape has them, joined by "×", then
// "mm". The window writes a number without grouping, with at most two
// decimals, so a comma or a point in it is the decimal separator whatever the
// settings of the PC that wrote it. None for a text of another form.
std::optional<SectionOfText> sectionOfText(const QString &text);

// Whether two sections are the same as the journal keeps them: the same
// shape, and numbers that agree at the two decimals the window writes.
bool sameSection(const calc::Section &a, const calc::Section &b);

} // namespace kalmero::journal
