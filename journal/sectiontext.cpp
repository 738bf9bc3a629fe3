/*
 * Reads the section texts the journal keeps, such as "Rechteckrohr 40 × 20 × 2 mm": the shape's
 * German name, then the height, the width and the wall as far as the shape has them, joined by " ×
 * " and ended by " mm". sectionOfText takes such a text apart by the names sectionShapeName gives,
 * keeping each number as written beside its value. sameSection compares two sections within the
 * rounding of the window.
 */
#include "journal/sectiontext.h"

#include <QStringList>

#include <cmath>

namespace kalmero::journal {

namespace {

constexpr calc::SectionShape kShapes[] = {calc::SectionShape::RoundTube, calc::SectionShape::SolidRound,
                                          calc::SectionShape::Rectangle, calc::SectionShape::RectangularTube};

// A number as the springback window writes it: digits with at most one
// separator, a comma or a point.
std::optional<double> windowNumber(const QString &text)
{
    // Empty, or with more than one separator (as in "1.000,5"), it is no number.
    if (text.isEmpty() || text.count(QLatin1Char(',')) + text.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    // Only digits and separators: a sign, a space or an exponent makes the text no number.
    for (const QChar c : text)
        if (!c.isDigit() && c != QLatin1Char(',') && c != QLatin1Char('.'))
            return std::nullopt;
    QString plain = text;
    plain.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = plain.toDouble(&ok);
    // Zero, as in "0,00", passes the characters but is no size.
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

} // namespace

QString sectionShapeName(calc::SectionShape shape)
{
    switch (shape) {
    case calc::SectionShape::RoundTube: return QStringLiteral("Rundrohr");
    case calc::SectionShape::SolidRound: return QStringLiteral("Rundmaterial");
    case calc::SectionShape::Rectangle: return QStringLiteral("Flachmaterial");
    case calc::SectionShape::RectangularTube: return QStringLiteral("Rechteckrohr");
    }
    return {};
}

std::optional<calc::SectionShape> sectionShapeOf(const QString &name)
{
    // A name is found only when it is exactly as sectionShapeName writes it, case and all.
    for (const calc::SectionShape shape : kShapes)
        if (sectionShapeName(shape) == name)
            return shape;
    return std::nullopt;
}

bool hasSectionWidth(calc::SectionShape shape)
{
    return shape == calc::SectionShape::Rectangle || shape == calc::SectionShape::RectangularTube;
}

bool hasSectionWall(calc::SectionShape shape)
{
    return shape == calc::SectionShape::RoundTube || shape == calc::SectionShape::RectangularTube;
}

std::optional<SectionOfText> sectionOfText(const QString &text)
{
    QString rest = text.trimmed();
    if (!rest.endsWith(QStringLiteral(" mm")))
        return std::nullopt;
    rest.chop(3);
    const int space = rest.indexOf(QLatin1Char(' '));
    if (space < 0)
        return std::nullopt;
    const std::optional<calc::SectionShape> shape = sectionShapeOf(rest.left(space));
    if (!shape)
        return std::nullopt;
    const QStringList numbers = rest.mid(space + 1).split(QStringLiteral(" × "));
    // Rundmaterial has 1 number, Rundrohr and Flachmaterial 2 each, Rechteckrohr 3.
    const qsizetype expected = 1 + (hasSectionWidth(*shape) ? 1 : 0) + (hasSectionWall(*shape) ? 1 : 0);
    if (numbers.size() != expected)
        return std::nullopt;
    SectionOfText found;
    found.section.shape = *shape;
    int next = 0;
    // Takes the next number in order, keeping its trimmed text as written, and tells whether it is
    // a window number.
    const auto take = [&](double &value, QString &written) {
        written = numbers.at(next++).trimmed();
        const std::optional<double> number = windowNumber(written);
        if (number)
            value = *number;
        return number.has_value();
    };
    if (!take(found.section.height, found.height))
        return std::nullopt;
    if (hasSectionWidth(*shape) && !take(found.section.width, found.width))
        return std::nullopt;
    if (hasSectionWall(*shape) && !take(found.section.wall, found.wall))
        return std::nullopt;
    return found;
}

bool sameSection(const calc::Section &a, const calc::Section &b)
{
    // Half a unit of the second decimal the window rounds to.
    constexpr double kSame = 0.005 + 1e-9;
    // For example, 40.004 and 40.00 are the same; 40.01 and 40.00 are not.
    return a.shape == b.shape && std::abs(a.height - b.height) <= kSame && std::abs(a.width - b.width) <= kSame
        && std::abs(a.wall - b.wall) <= kSame;
}

} // namespace kalmero::journal
