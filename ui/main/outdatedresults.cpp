#include "ui/main/outdatedresults.h"

#include "ui/kit/textbox.h"

namespace kalmero {

OutdatedResults::OutdatedResults(QObject *parent)
    : QObject(parent)
{
}

void OutdatedResults::computed(const QList<TextBox *> &results, const QList<TextBox *> &inputs)
{
    for (TextBox *result : results) {
        forget(result);
        Note note{result, {}, {}};
        for (TextBox *input : inputs) {
            note.inputs << input;
            note.texts << input->text();
            watch(input);
        }
        m_notes << note;
        // A result that is an input of another changes that one's standing too.
        watch(result);
    }
    recheck();
}

void OutdatedResults::forget(TextBox *result)
{
    m_notes.removeIf([result](const Note &note) { return note.result == result; });
    recheck();
}

void OutdatedResults::forgetAll()
{
    m_notes.clear();
    recheck();
}

void OutdatedResults::watch(TextBox *input)
{
    if (m_watched.contains(input))
        return;
    m_watched << input;
    // After the write's own handlers: a result written inside the same
    // handler as its inputs is noted when the handler is done.
    connect(input, &QLineEdit::textChanged, this, &OutdatedResults::recheck);
    connect(input, &QObject::destroyed, this, [this, input] { m_watched.removeAll(input); });
}

QList<TextBox *> OutdatedResults::changedInputs(const TextBox *result) const
{
    QList<TextBox *> changed;
    for (const Note &note : m_notes) {
        if (note.result != result || !note.result || note.result->text().isEmpty())
            continue;
        for (int i = 0; i < note.inputs.size(); ++i)
            if (note.inputs.at(i) && note.inputs.at(i)->text() != note.texts.at(i))
                changed << note.inputs.at(i).data();
    }
    return changed;
}

bool OutdatedResults::isOutdated(const TextBox *result) const
{
    return !changedInputs(result).isEmpty();
}

QList<TextBox *> OutdatedResults::outdated() const
{
    QList<TextBox *> results;
    for (const Note &note : m_notes)
        if (note.result && isOutdated(note.result) && !results.contains(note.result.data()))
            results << note.result.data();
    return results;
}

void OutdatedResults::recheck()
{
    // Each outdated result followed by the inputs that changed: a change of
    // either is told.
    QList<TextBox *> now;
    for (TextBox *result : outdated())
        now << result << changedInputs(result) << nullptr;
    if (now == m_lastOutdated)
        return;
    m_lastOutdated = now;
    emit changed();
}

} // namespace kalmero
