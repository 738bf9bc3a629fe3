#pragma once

#include "journal/entry.h"
#include "journal/journalfile.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QThread>

namespace kalmero::journal {

// The journal as the calculator uses it: entries are handed over and written
// on a thread of their own, so that a file that is locked for seconds, or
// cannot be written at all, never holds up a click. An entry that cannot be
// written is dropped; fault() then says in one line what happened and since
// when.
class Journal : public QObject
{
    Q_OBJECT

public:
    explicit Journal(QObject *parent = nullptr);
    // Writes what was handed over first.
    ~Journal() override;

    // Returns at once; the entry is written after the ones before it.
    void record(const Entry &entry, const calc::Separators &seps);
    // Looks for the experience of like jobs; experienceFound() answers.
    void askExperience(const ExperienceQuery &query);

    // Empty while every entry was written.
    QString fault() const { return m_fault; }
    // Waits until everything handed over so far is done.
    void waitForIdle();

signals:
    void written();
    void faultChanged(const QString &line);
    // The line, or an empty text when the journal holds no like job.
    void experienceFound(const QString &line);

private:
    // On the journal's thread.
    class Writer;
    void writeDone(bool ok, const QString &problem, const QDateTime &when);

    QThread m_thread;
    Writer *m_writer = nullptr;
    int m_experienceTicket = 0;

    QString m_fault;
    QString m_problem;
    QDateTime m_faultSince, m_faultUntil;
    int m_lost = 0;
};

} // namespace kalmero::journal
