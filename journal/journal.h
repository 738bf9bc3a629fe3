#pragma once

#include "journal/entry.h"
#include "journal/journalfile.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>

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
    // Whether the last entry could not be written: entries are being lost.
    bool isLosing() const { return m_faultSince.isValid() && !m_faultUntil.isValid(); }
    // The entries that could not be written since the program started, over
    // every fault.
    int lostCount() const { return m_lostInAll; }
    // Waits until everything handed over so far is done.
    void waitForIdle();
    // Waits at most until the deadline; whether everything handed over is done.
    bool settle(QDeadlineTimer deadline);
    // Entries handed over and not done yet.
    int pending() const { return m_handedOver - m_settled.load(); }

signals:
    void written();
    void faultChanged(const QString &line);
    // The line, or an empty text when the journal holds no like job.
    void experienceFound(const QString &line);

private:
    // On the journal's thread.
    class Writer;
    // What became of an entry: written, kept in the outbox to wait for the
    // server, or lost; waiting counts the entries in the outbox.
    enum class Outcome { Written, Waiting, Lost };
    struct Answer
    {
        Outcome outcome = Outcome::Lost;
        QString problem;
        int waiting = 0;
    };
    void writeDone(const Answer &answer, const QDateTime &when);
    void setWaiting(int waiting, const QString &problem);
    void updateFault();

    QThread m_thread;
    Writer *m_writer = nullptr;
    int m_experienceTicket = 0;

    QString m_fault;
    // The line of lost entries, and of those waiting for the server.
    QString m_lossLine, m_waitingLine;
    QString m_problem;
    QDateTime m_faultSince, m_faultUntil;
    int m_lost = 0;
    int m_lostInAll = 0;
    int m_handedOver = 0;
    // Counted on the journal's thread.
    std::atomic<int> m_settled = 0;
};

// The notice at "Ende" after entries were lost: "3 Einträge konnten nicht ins
// Auftragsbuch geschrieben werden." and that a second "Ende" ends.
QString lostEntriesNotice(int count);

} // namespace kalmero::journal
