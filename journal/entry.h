#pragma once

#include "calc/numbers.h"

#include <QDateTime>
#include <QString>

#include <array>
#include <optional>

namespace kalmero::journal {

// The values a journal entry keeps, in the order the journal shows them.
enum class Quantity {
    Material,
    ShaftDistance,
    RollRadius,
    BridgeWidth,
    Deduction,
    DesiredRadius,
    DirectInfeed,
    StepwiseInfeed,
    // The reading as taken at the bridge, and what is left of it once the
    // bridge's deduction is subtracted: the evaluation takes the one and
    // writes the other back into the field, which the sheet then prints.
    Reading,
    NetReading,
    RadiusReached,
    Correction,
    HelixRadius,
    // What the springback window knew of a measurement: the section as the
    // operator reads it ("Rundrohr 48,3 × 2,6 mm"), the grade, the batch
    // (heat) number, the direct infeed actually set and the batch's
    // effective yield strength that follows from it; empty without the window.
    Section,
    Grade,
    Batch,
    InfeedSet,
    EffectiveYield,
    // Which PC and which user wrote the entry: on a server several PCs write
    // one journal.
    Host,
    User,
    // A reading that gave a radius outside what the job makes possible,
    // taken because the operator confirmed it: it never enters the
    // experience or what is learned of the machine.
    ReadingConfirmed,
    // The section as numbers (its shape by name), and the infeed the batch's
    // passes advise for its next part; empty without the springback window.
    SectionShape,
    SectionHeight,
    SectionWidth,
    SectionWall,
    NextPartInfeed,
};
constexpr int kQuantityCount = int(Quantity::NextPartInfeed) + 1;

// How a value is stored and shown: its column in the file (the number; the
// text as shown stands beside it under the same name with "_text") and its
// title in the journal window and the export.
struct QuantityColumn
{
    const char *column;
    const char *title;
};
const QuantityColumn &quantityColumn(Quantity quantity);
QString textColumn(Quantity quantity);

// What an entry records.
enum class Kind { Messung, Druck };
QString kindName(Kind kind);

// One entry: the moment, the kind, the order number of a printed sheet, and
// each value as the field showed it. The number is what the text reads as
// in the user's locale; a text that is no number has none.
struct Entry
{
    QDateTime time;
    Kind kind = Kind::Messung;
    QString order;
    std::array<QString, kQuantityCount> texts;
    // A key of its own, the same wherever the entry is kept (the outbox, the
    // server), so that an entry sent twice is stored once; empty for one
    // written straight to a file.
    QString key;

    QString &text(Quantity quantity) { return texts[int(quantity)]; }
    const QString &text(Quantity quantity) const { return texts[int(quantity)]; }
    std::optional<double> textAsNumber(Quantity quantity, const calc::Separators &seps) const;
};

// The moment as ISO 8601 with the offset from UTC ("2026-12-14T09:30:00+01:00"),
// so that an entry says when it was made wherever it is read.
QString isoTime(const QDateTime &time);

} // namespace kalmero::journal
