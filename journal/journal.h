#pragma once

#include "journal/entry.h"
#include "journal/journalstore.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QThread>

#include <memory>
#include <optional>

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
    // How long the end of the program waits for the journal at most.
    static constexpr int kEndWaitMs = 2000;

    explicit Journal(QObject *parent = nullptr);
    // Writes what was handed over first. With a server that does not answer
    // it waits at most until the end's deadline (see endBy()), or two
    // seconds: what is not written by then is kept in the outbox, and the
    // journal's thread is left to the end of the program.
    ~Journal() override;
    // The deadline the end of the program waits for everything by; the
    // journal's own end keeps to it.
    void endBy(QDeadlineTimer deadline) { m_programEnd = deadline; }
    // The deadline of the last settle(), if any.
    std::optional<QDeadlineTimer> endDeadline() const { return m_endDeadline; }

    // Returns at once; the entry is written after the ones before it.
    void record(const Entry &entry, const calc::Separators &seps);
    // Looks for the experience of like jobs; experienceFound() answers.
    void askExperience(const ExperienceQuery &query);
    // Looks for the effective yield strength learned for the springback
    // window's grade and section, or, where they have none, the experience of
    // like jobs; experienceFound() answers, and only the answer to the latest
    // question of either kind counts.
    void askExperience(const SpringbackQuery &query);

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
    int pending() const;

signals:
    void written();
    void faultChanged(const QString &line);
    // The line, or an empty text when the journal holds no like job.
    void experienceFound(const QString &line);
    // The mean correction of the like jobs, just before their line.
    void experienceCorrection(double meanCorrection);

private:
    // On the journal's thread.
    class Writer;
    // What the journal and its thread share.
    struct Shared;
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

    std::shared_ptr<Shared> m_shared;
    // Owned here, unless a server holds it at the end (see ~Journal()).
    QThread *m_thread = nullptr;
    Writer *m_writer = nullptr;
    std::optional<QDeadlineTimer> m_endDeadline;
    std::optional<QDeadlineTimer> m_programEnd;
    int m_experienceTicket = 0;

    QString m_fault;
    // The line of lost entries, and of those waiting for the server.
    QString m_lossLine, m_waitingLine;
    QString m_problem;
    QDateTime m_faultSince, m_faultUntil;
    int m_lost = 0;
    int m_lostInAll = 0;
};

// The notice at "Ende" after entries were lost: "3 Einträge konnten nicht ins
// Auftragsbuch geschrieben werden." and that a second "Ende" ends.
QString lostEntriesNotice(int count);

} // namespace kalmero::journal
