#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

namespace kalmero {

class TextBox;

// Which results on the main window still belong to the inputs they were
// computed from. The job's state stays its fields: a result is never
// emptied or recomputed behind the operator's back. A handler that writes
// results notes them with the inputs it read; when one of those inputs
// changes afterwards, the result is outdated until a handler computes it
// again or the operator types it himself.
class OutdatedResults : public QObject
{
    Q_OBJECT

public:
    explicit OutdatedResults(QObject *parent = nullptr);

    // The results were just computed from the inputs as they stand now.
    void computed(const QList<TextBox *> &results, const QList<TextBox *> &inputs);
    // The result is no computed value any more (typed, or left empty).
    void forget(TextBox *result);
    void forgetAll();

    // Whether the result holds a value computed from inputs that have
    // changed since. An empty field is never outdated.
    bool isOutdated(const TextBox *result) const;
    // The inputs of an outdated result that changed, in the order given.
    QList<TextBox *> changedInputs(const TextBox *result) const;
    // Every result that is outdated now.
    QList<TextBox *> outdated() const;

signals:
    // A result became outdated or current again.
    void changed();

private:
    struct Note
    {
        QPointer<TextBox> result;
        QList<QPointer<TextBox>> inputs;
        QStringList texts;
    };
    void watch(TextBox *input);
    void recheck();

    QList<Note> m_notes;
    QList<TextBox *> m_watched;
    // What was told last: each outdated result, the inputs that changed, a null.
    QList<TextBox *> m_lastOutdated;
};

} // namespace kalmero
