#pragma once

#include "journal/entry.h"
#include "journal/journalstore.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

namespace kalmero::journal {

// The journal as the calculator uses it: entries are handed over and written
// on a thread of their own, so that a file that is locked for seconds, or
// cannot be written at all, never holds up a click. With a server, that
// thread puts each entry into the outbox on the disk, and a second one sends
// the outbox to the server, so that no entry waits in memory for a server
// that is slow, gone, or busy with a backlog. An entry that cannot be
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
    // seconds: what is not sent by then waits in the outbox, and a thread
    // the server holds is left to the end of the program.
    ~Journal() override;
    // The deadline the end of the program waits for everything by; the
    // journal's own end keeps to it.
    void endBy(QDeadlineTimer deadline) { m_programEnd = deadline; }
    // The deadline of the last settle(), if any.
    std::optional<QDeadlineTimer> endDeadline() const { return m_endDeadline; }

    // Returns at once; the entry is on the disk (the journal's file or the
    // outbox) as soon as the ones before it are, never later for a server.
    void record(const Entry &entry, const calc::Separators &seps);
    // Looks for the experience of like jobs; experienceFound() answers.
    void askExperience(const ExperienceQuery &query);
    // Looks for the effective yield strength learned for the springback
    // window's grade and section, or, where they have none, the experience of
    // like jobs; experienceFound() answers, and only the answer to the latest
    // question of either kind counts.
    void askExperience(const SpringbackQuery &query);
    // Reads the plausible springback measurements made on the machine and
    // learns from them what the machine does; machineLearned() answers, and
    // only the answer to the latest question counts.
    void askMachine(const MachineQuery &query);

    // Empty while every entry was written.
    QString fault() const { return m_fault; }
    // Whether the last entry could not be written: entries are being lost.
    bool isLosing() const { return m_faultSince.isValid() && !m_faultUntil.isValid(); }
    // The entries that could not be written since the program started, over
    // every fault.
    int lostCount() const { return m_lostInAll; }
    // Waits until everything handed over so far is done: on the disk, and
    // sent once to the server.
    void waitForIdle();
    // Waits at most until the deadline; whether everything handed over is on
    // the disk and the sends it asked for are over.
    bool settle(QDeadlineTimer deadline);
    // Entries handed over and not on the disk yet.
    int pending() const;
    // Entries in the outbox, as the journal last heard; -1 while the outbox
    // cannot be read.
    int waitingCount() const { return m_waiting; }
    // Whether entries wait for a server that could not take them: the
    // journal's line says so.
    bool isWaiting() const { return !m_waitingLine.isEmpty(); }
    // The line about them, empty while none waits.
    QString waitingLine() const { return m_waitingLine; }

signals:
    void written();
    void faultChanged(const QString &line);
    // The line, or an empty text when the journal holds no like job.
    void experienceFound(const QString &line);
    // The mean correction of the like jobs, just before their line.
    void experienceCorrection(double meanCorrection);
    // The like jobs' line's tip: which jobs counted, and the correction
    // added to the infeed they were bent with; just before their line.
    void experienceTip(const QString &tip);
    // What the journal's measurements on the machine with this shaft
    // distance say of it; none where they do not say enough.
    void machineLearned(double shaftDistance, const std::optional<calc::MachineKnowledge> &knowledge);

private:
    // On the journal's threads: the one that puts entries on the disk, and
    // the one that sends the outbox to the server and answers questions.
    class Writer;
    class Sender;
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
    void showWaiting();
    void updateFault();
    // Entries not on the disk yet, or a send asked for or going on.
    bool isBusy() const;
    // Puts a question to the sender after the entries handed over before.
    void askInTurn(std::function<void(Sender &)> question);

    std::shared_ptr<Shared> m_shared;
    // Owned here, unless a server holds them at the end (see ~Journal()).
    QThread *m_thread = nullptr;
    QThread *m_senderThread = nullptr;
    Writer *m_writer = nullptr;
    Sender *m_sender = nullptr;
    std::optional<QDeadlineTimer> m_endDeadline;
    std::optional<QDeadlineTimer> m_programEnd;
    int m_experienceTicket = 0;
    int m_machineTicket = 0;

    QString m_fault;
    // The line of lost entries, and of those waiting for the server.
    QString m_lossLine, m_waitingLine;
    QString m_problem;
    // The outbox's entries, and why the last send left some there.
    int m_waiting = 0;
    QString m_sendProblem;
    // Since when entries wait for a server that has not answered yet.
    QElapsedTimer m_waitingSince;
    QDateTime m_faultSince, m_faultUntil;
    int m_lost = 0;
    int m_lostInAll = 0;
};

// "1 Eintrag wartet auf den Server", "2 Einträge warten auf den Server".
QString waitingEntries(int count);

// The notices at "Ende" after entries were lost, and while entries wait in
// the outbox, which the next start sends; each says that a second "Ende"
// ends. They fit the notice's box without scrolling.
QString lostEntriesNotice(int count);
QString waitingEntriesNotice(int count);

} // namespace kalmero::journal
