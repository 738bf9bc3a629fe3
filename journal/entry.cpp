/*
 * Maps each journal quantity to its stored column name and its operator title, names the two entry
 * kinds, reads a field's text as a number with the given separators, and writes a moment as ISO
 * 8601 with its offset from UTC.
 */
#include "journal/entry.h"

namespace kalmero::journal {

namespace {

// The column names are the file's; the titles are the operator's.
constexpr QuantityColumn kColumns[kQuantityCount] = {
    {"material", "Material mm"},
    {"abstand", "Abstand Wellen mm"},
    {"rolle", "Radius Walzen mm"},
    {"bruecke", "Breite Messbrücke mm"},
    {"abzug", "Abzug Brücke mm"},
    {"radius", "Biegeradius mm"},
    {"zustellung", "Direkte Zustellung mm"},
    {"schrittweise", "Schrittweise Zustellung mm"},
    {"messwert", "Messwert mm"},
    {"messwert_netto", "Messwert nach Abzug mm"},
    {"radius_erreicht", "Erreichter Radius mm"},
    {"korrektur", "Korrektur mm"},
    {"wendelradius", "Wendelradius mm"},
    {"querschnitt", "Querschnitt"},
    {"werkstoff", "Werkstoff"},
    {"charge", "Charge"},
    {"zustellung_eingestellt", "eingestellte Zustellung mm"},
    {"streckgrenze_wirksam", "wirksame Streckgrenze N/mm²"},
    {"pc", "PC"},
    {"benutzer", "Benutzer"},
    {"messwert_bestaetigt", "Messwert trotz Zweifel bestätigt"},
    {"querschnitt_form", "Querschnittsform"},
    {"querschnitt_hoehe", "Querschnitt Höhe mm"},
    {"querschnitt_breite", "Querschnitt Breite mm"},
    {"querschnitt_wand", "Querschnitt Wanddicke mm"},
    {"zustellung_naechstes_teil", "Zustellung nächstes Teil mm"},
};

} // namespace

const QuantityColumn &quantityColumn(Quantity quantity)
{
    // kColumns is indexed by the enum's value, so its lines must stay in the order of Quantity and
    // number exactly kQuantityCount.
    return kColumns[int(quantity)];
}

QString textColumn(Quantity quantity)
{
    // The text column is the number column's name plus "_text": Material gives "material_text".
    return QString::fromLatin1(quantityColumn(quantity).column) + QStringLiteral("_text");
}

QString kindName(Kind kind)
{
    // Every kind other than Messung is named "Druck".
    return kind == Kind::Messung ? QStringLiteral("Messung") : QStringLiteral("Druck");
}

std::optional<double> Entry::textAsNumber(Quantity quantity, const calc::Separators &seps) const
{
    return calc::ParseReal(text(quantity).toStdString(), seps);
}

QString isoTime(const QDateTime &time)
{
    // The offset is in seconds; its sign is written apart and its size as hours and minutes: -5400
    // gives 90 minutes, "-01:30", and 3600 gives "+01:00".
    const int offset = time.offsetFromUtc();
    const int minutes = qAbs(offset) / 60;
    return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        + QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

} // namespace kalmero::journal
