#pragma once

#include "calc/bendgeometry.h"
#include "calc/numbers.h"

#include <QString>

#include <array>
#include <optional>

namespace kalmero {

// The fields of a job, as the main window shows them.
enum class JobField {
    Material,
    ShaftDistance,
    RollRadius,
    BridgeWidth,
    Deduction,
    DesiredRadius,
    DirectInfeed,
    StepwiseInfeed,
    // The measured-value field: the reading typed, or predicted, or the net
    // reading an evaluation wrote back.
    Reading,
    RadiusReached,
    Correction,
    // The helix results: the twist of the tube, the twist on its length and
    // the tube's length within the bend.
    Twist,
    TwistOnLength,
    TubeLength,
    Order,
};
constexpr int kJobFieldCount = int(JobField::Order) + 1;

// The job as the main window holds it at one moment, handed to whoever
// needs it (the sketch, the journal, the job sheet, the springback window)
// so that none of them reads the window's fields. Each field's text, and
// what it reads as by the number rules of the user's separators.
class Job
{
public:
    Job() = default;
    // The texts as the fields show them, read with these separators.
    Job(const std::array<QString, kJobFieldCount> &texts, const calc::Separators &seps);

    const QString &text(JobField field) const { return m_texts[int(field)]; }
    // None for a text that is no number.
    std::optional<double> value(JobField field) const { return m_values[int(field)]; }
    // A positive number, or none.
    std::optional<double> positive(JobField field) const;
    const calc::Separators &separators() const { return m_separators; }

    // A result computed before one of its inputs changed: "Veraltet: …"
    // with the inputs that changed; empty for a current value.
    const QString &outdatedNote(JobField field) const { return m_outdatedNotes[int(field)]; }
    bool isOutdated(JobField field) const { return !outdatedNote(field).isEmpty(); }
    void setOutdatedNote(JobField field, const QString &note) { m_outdatedNotes[int(field)] = note; }

    // The reading the last evaluation took, while the measured-value field
    // still shows the net reading it wrote back; none otherwise.
    const std::optional<QString> &takenReading() const { return m_takenReading; }
    void setTakenReading(const std::optional<QString> &reading) { m_takenReading = reading; }

    // Counts the readings the operator typed and the jobs begun with "NEU":
    // the same evaluation of the same reading is one measurement, the next
    // part that happens to read the same is another.
    int readingNumber() const { return m_readingNumber; }
    void setReadingNumber(int number) { m_readingNumber = number; }

    // The evaluated reading gave a radius outside what the job makes
    // possible, and the operator took it all the same: it is kept marked,
    // out of what is learned from the journal.
    bool readingConfirmed() const { return m_readingConfirmed; }
    void setReadingConfirmed(bool confirmed) { m_readingConfirmed = confirmed; }

    // The texts the picture of the bend is made from.
    calc::JobTexts bendTexts() const;

private:
    std::array<QString, kJobFieldCount> m_texts;
    std::array<std::optional<double>, kJobFieldCount> m_values;
    std::array<QString, kJobFieldCount> m_outdatedNotes;
    calc::Separators m_separators;
    std::optional<QString> m_takenReading;
    int m_readingNumber = 0;
    bool m_readingConfirmed = false;
};

} // namespace kalmero
