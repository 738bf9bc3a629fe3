#include "journal/journal.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMutex>
#include <QSysInfo>
#include <QTimer>
#include <QUuid>

#include <pwd.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace kalmero::journal {

namespace {

// How long after an entry was kept in the outbox it is sent again, when no
// newer entry comes first.
constexpr int kRetryMs = 30000;

// How long entries may wait for a server that has not answered yet before
// the journal's line says they wait.
constexpr int kQuietServerMs = 1000;

// The entries of the outbox read at a time for sending.
constexpr int kSendPart = 200;

// The last line of a notice at "Ende".
const QString kEndAgain = QStringLiteral("Zum Beenden erneut „Ende“.");

// The login name of the user the program runs as: the account, not $USER,
// which anybody may set to anything.
QString loginName()
{
    if (const passwd *pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

} // namespace

struct Journal::Shared
{
    QMutex mutex;
    // Null once the journal is gone.
    Journal *journal = nullptr;
    // Null once the journal has ended the sender's thread.
    Sender *sender = nullptr;
    // The entries handed over and not on the disk yet, with their separators.
    QList<std::pair<Entry, calc::Separators>> unsettled;
    // Set when the journal has gone without waiting for its threads, which
    // then write and send nothing more.
    std::atomic<bool> abandoned = false;
    // A send of the outbox is asked for, or going on.
    std::atomic<bool> sendAsked = false;
    std::atomic<bool> sending = false;

    // Both threads change the outbox, each through a connection of its own,
    // under this lock, and count its entries with it: nothing while an
    // outbox that is there cannot be read.
    QMutex outboxMutex;
    std::optional<int> waiting;

    // Calls the journal on its own thread, while there is one.
    void post(std::function<void(Journal &)> call)
    {
        QMutexLocker lock(&mutex);
        if (journal)
            QMetaObject::invokeMethod(
                journal, [journal = journal, call = std::move(call)] { call(*journal); }, Qt::QueuedConnection);
    }
    // Asks the sender to send what waits, unless it is asked already.
    void askToSend();
    // Calls the sender on its thread, while there is one.
    void toSender(std::function<void(Sender &)> call);
    // After the answer is posted, so that settle() finds it.
    void settle(const QString &key)
    {
        QMutexLocker lock(&mutex);
        for (int i = 0; i < unsettled.size(); ++i)
            if (unsettled.at(i).first.key == key) {
                unsettled.removeAt(i);
                return;
            }
    }
    int pending()
    {
        QMutexLocker lock(&mutex);
        return int(unsettled.size());
    }
};

namespace {

// A file deleted, or replaced under its name, while it was held open is let
// go, and the journal under the name is opened (or created) afresh.
void letGoOfMovedFile(std::unique_ptr<JournalStore> &store)
{
    if (store && !store->isInPlace()) {
        store->letGoOfMoved();
        store.reset();
    }
}

} // namespace

// Takes every entry onto the disk the moment it is handed over: into the
// journal's file, or, with a server, into the outbox, from where the sender
// sends it. It never talks to a server, so that an entry never waits in
// memory for one that is slow, gone, or busy with a backlog; a kill then
// loses at most the entry being written. After a failure the file is let
// go, so that the next entry looks at it afresh (it may have been repaired,
// unlocked or replaced meanwhile).
class Journal::Writer : public QObject
{
public:
    explicit Writer(std::shared_ptr<Shared> shared)
        : m_shared(std::move(shared))
    {
    }

    Answer append(const Entry &entry, const calc::Separators &seps)
    {
        Answer answer;
        if (m_shared->abandoned) {
            answer.problem = QStringLiteral("Das Programm wurde beendet.");
            return answer;
        }
        const QVariantList values = JournalStore::values(entry, seps);
        if (!serverSetting().isSet()) {
            letGoOfMovedFile(m_store);
            if (!m_store)
                m_store = std::make_unique<JournalStore>();
            if (m_store->append(values)) {
                answer.outcome = Outcome::Written;
                return answer;
            }
            answer.problem = m_store->problem();
            m_store.reset();
            return answer;
        }
        {
            QMutexLocker lock(&m_shared->outboxMutex);
            if (!m_outbox || !m_outbox->isOpen())
                m_outbox = std::make_unique<JournalStore>(JournalStore::Place::Outbox, OpenFor::Writing);
            if (!m_outbox->append(values)) {
                answer.problem = m_outbox->problem();
                m_outbox.reset();
                return answer;
            }
            if (m_shared->waiting)
                ++*m_shared->waiting;
            else if (const std::optional<JournalStore::Extent> extent = m_outbox->extent())
                m_shared->waiting = extent->count;
            answer.waiting = m_shared->waiting.value_or(1);
        }
        answer.outcome = Outcome::Waiting;
        return answer;
    }

    void close()
    {
        m_store.reset();
        m_outbox.reset();
    }

private:
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<JournalStore> m_store;
    std::unique_ptr<JournalStore> m_outbox;
};

// Sends what waits in the outbox to the server, oldest first, each entry
// taken out of the outbox only once the server has it (its key keeps a send
// whose answer was lost from storing it twice): at the start, whenever the
// writer has kept an entry, and 30 seconds after the server could not be
// reached. An entry the server refuses (rather than being out of reach) at
// its first try, with nothing held back before it, is dropped as the file's
// writer drops one; one held back stays first in line. It also answers the
// questions for experience, with a connection for reading of its own.
class Journal::Sender : public QObject
{
public:
    explicit Sender(std::shared_ptr<Shared> shared)
        : m_shared(std::move(shared))
    {
    }

    void sendWaiting()
    {
        m_shared->sendAsked = false;
        if (m_shared->abandoned || !serverSetting().isSet())
            return;
        m_shared->sending = true;
        QString problem;
        int sent = 0;
        // Entries kept meanwhile are sent in the same run.
        for (bool more = true; more && !m_shared->abandoned;) {
            QList<std::pair<qint64, QVariantList>> entries;
            qint64 newest = 0;
            {
                QMutexLocker lock(&m_shared->outboxMutex);
                if (!QFileInfo::exists(JournalStore::outboxName())) {
                    m_shared->waiting = 0;
                } else {
                    if (!m_outbox || !m_outbox->isOpen())
                        m_outbox = std::make_unique<JournalStore>(JournalStore::Place::Outbox, OpenFor::Writing);
                    // A part at a time, so that the writer, which waits
                    // for the outbox meanwhile, is never held for long.
                    std::optional<JournalStore::Extent> extent;
                    if (m_outbox->isOpen())
                        extent = m_outbox->extent();
                    if (extent)
                        entries = m_outbox->entries(kSendPart);
                    if (!m_outbox->isOpen()) {
                        problem = m_outbox->problem();
                        m_outbox.reset();
                        m_shared->waiting.reset();
                        retryLater();
                        break;
                    }
                    m_shared->waiting = extent->count;
                    newest = extent->lastId;
                    // What the first look finds is left from an earlier run.
                    if (!m_heldUpTo)
                        m_heldUpTo = extent->lastId;
                }
            }
            if (!m_heldUpTo)
                m_heldUpTo = 0;
            if (entries.isEmpty()) {
                // The outbox numbers its entries from 1 again.
                m_heldUpTo = 0;
                break;
            }
            for (const auto &[id, values] : std::as_const(entries)) {
                if (m_shared->abandoned) {
                    more = false;
                    break;
                }
                bool unreachable = false;
                QString why;
                const bool written = write(values, why, unreachable);
                if (!written && (unreachable || id <= *m_heldUpTo)) {
                    // Everything read waits behind it now.
                    m_heldUpTo = qMax(*m_heldUpTo, qMax(newest, entries.last().first));
                    problem = why;
                    retryLater();
                    more = false;
                    break;
                }
                QMutexLocker lock(&m_shared->outboxMutex);
                // Sent twice should this fail: the key stores it once.
                if (!m_outbox->remove(id)) {
                    problem = m_outbox->problem();
                    m_outbox.reset();
                    m_shared->waiting.reset();
                    retryLater();
                    more = false;
                    break;
                }
                if (m_shared->waiting)
                    --*m_shared->waiting;
                if (written) {
                    ++sent;
                } else {
                    const QDateTime when = QDateTime::currentDateTime();
                    m_shared->post([why, when](Journal &journal) { journal.writeDone({Outcome::Lost, why, 0}, when); });
                }
            }
        }
        int waiting = 0;
        {
            QMutexLocker lock(&m_shared->outboxMutex);
            waiting = m_shared->waiting.value_or(-1);
        }
        m_shared->sending = false;
        m_shared->post([waiting, problem, sent](Journal &journal) {
            journal.setWaiting(waiting, problem);
            if (sent > 0)
                emit journal.written();
        });
    }

    template <typename Query>
    auto experience(const Query &query)
    {
        using Found = decltype(ask(std::declval<JournalStore &>(), query));
        // Looking never creates the file, nor checks the whole of it, as
        // writing does: the line must not wait for that. On a server without
        // the tables there is no experience yet.
        letGoOfMovedFile(m_reader);
        if (!m_reader) {
            if (!JournalStore::mayExist())
                return Found();
            m_reader = std::make_unique<JournalStore>(OpenFor::Reading);
        }
        Found found = ask(*m_reader, query);
        if (!m_reader->isOpen())
            m_reader.reset();
        return found;
    }

    void close()
    {
        m_store.reset();
        m_outbox.reset();
        m_reader.reset();
        m_retry.reset();
    }

private:
    static std::optional<Experience> ask(JournalStore &store, const ExperienceQuery &query)
    {
        return store.experience(query);
    }
    static std::optional<SpringbackExperience> ask(JournalStore &store, const SpringbackQuery &query)
    {
        return store.springbackExperience(query);
    }
    static std::vector<calc::PastBend> ask(JournalStore &store, const MachineQuery &query)
    {
        return store.pastBends(query);
    }

    // Writes to the server; unreachable tells a server out of reach.
    bool write(const QVariantList &values, QString &problem, bool &unreachable)
    {
        if (!m_store)
            m_store = std::make_unique<JournalStore>();
        if (m_store->append(values))
            return true;
        problem = m_store->problem();
        unreachable = m_store->isUnreachable();
        m_store.reset();
        return false;
    }

    void retryLater()
    {
        if (!m_retry) {
            m_retry = std::make_unique<QTimer>();
            m_retry->setSingleShot(true);
            QObject::connect(m_retry.get(), &QTimer::timeout, this, [this] { sendWaiting(); });
        }
        m_retry->start(kRetryMs);
    }

    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<JournalStore> m_store;
    std::unique_ptr<JournalStore> m_outbox;
    std::unique_ptr<JournalStore> m_reader;
    std::unique_ptr<QTimer> m_retry;
    // The last entry held back: from an earlier run, or read when the server
    // was out of reach.
    std::optional<qint64> m_heldUpTo;
};

void Journal::Shared::askToSend()
{
    QMutexLocker lock(&mutex);
    if (sender && !sendAsked.exchange(true))
        QMetaObject::invokeMethod(sender, [sender = sender] { sender->sendWaiting(); });
}

void Journal::Shared::toSender(std::function<void(Sender &)> call)
{
    QMutexLocker lock(&mutex);
    if (sender)
        QMetaObject::invokeMethod(sender, [sender = sender, call = std::move(call)] { call(*sender); });
}

Journal::Journal(QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
    , m_thread(new QThread)
    , m_senderThread(new QThread)
{
    m_shared->journal = this;
    m_writer = new Writer(m_shared);
    m_thread->setObjectName(QStringLiteral("auftragsbuch"));
    m_writer->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_writer, &QObject::deleteLater);
    m_thread->start();
    m_sender = new Sender(m_shared);
    m_shared->sender = m_sender;
    m_senderThread->setObjectName(QStringLiteral("auftragsbuch-server"));
    m_sender->moveToThread(m_senderThread);
    connect(m_senderThread, &QThread::finished, m_sender, &QObject::deleteLater);
    m_senderThread->start();
    // What waits from an earlier run is sent first.
    m_shared->askToSend();
}

Journal::~Journal()
{
    const bool server = serverSetting().isSet();
    // The program's end waits for everything by one deadline (see endBy());
    // without one, what "Ende" waited for already counts.
    QDeadlineTimer deadline(kEndWaitMs);
    if (m_programEnd)
        deadline = *m_programEnd;
    else if (m_endDeadline && isBusy())
        deadline = *m_endDeadline;
    if (server)
        settle(deadline);
    QList<std::pair<Entry, calc::Separators>> unsettled;
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->journal = nullptr;
        m_shared->sender = nullptr;
        unsettled = m_shared->unsettled;
    }
    // The connections belong to the threads and are closed there, after
    // the entries handed over before.
    QMetaObject::invokeMethod(m_writer, [writer = m_writer] {
        writer->close();
        QThread::currentThread()->quit();
    });
    QMetaObject::invokeMethod(m_sender, [sender = m_sender] {
        sender->close();
        QThread::currentThread()->quit();
    });
    // A file is written within its wait for a lock; a server that does not
    // answer could hold the end of the program for as long as it likes.
    const bool written = m_thread->wait(server ? deadline : QDeadlineTimer(QDeadlineTimer::Forever));
    const bool sent = m_senderThread->wait(deadline);
    if (written && sent) {
        delete m_thread;
        delete m_senderThread;
        return;
    }
    // What a held writer has not written is kept here, where the next start
    // sends it; should the thread still get an entry through, its key keeps
    // the server from storing it twice.
    m_shared->abandoned = true;
    if (!written && !unsettled.isEmpty()) {
        JournalStore outbox(JournalStore::Place::Outbox, OpenFor::Writing);
        for (const auto &[entry, seps] : std::as_const(unsettled))
            outbox.append(entry, seps);
    }
    // A held thread may outlive every object that knew it; it stays known
    // here until the program has ended (its worker goes with it when it
    // finishes), in a list that is never destroyed, since the thread may
    // still run while the program's statics are.
    static auto *held = new QList<QThread *>;
    for (QThread *thread : {m_thread, m_senderThread}) {
        if (thread->isFinished())
            delete thread;
        else
            *held << thread;
    }
}

void Journal::record(const Entry &given, const calc::Separators &seps)
{
    Entry entry = given;
    if (entry.key.isEmpty())
        entry.key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Every entry says which PC and user wrote it.
    if (entry.text(Quantity::Host).isEmpty())
        entry.text(Quantity::Host) = QSysInfo::machineHostName();
    if (entry.text(Quantity::User).isEmpty())
        entry.text(Quantity::User) = loginName();
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->unsettled.append({entry, seps});
    }
    QMetaObject::invokeMethod(m_writer, [shared = m_shared, writer = m_writer, entry, seps] {
        const Answer answer = writer->append(entry, seps);
        const QDateTime when = QDateTime::currentDateTime();
        shared->post([answer, when](Journal &journal) { journal.writeDone(answer, when); });
        shared->settle(entry.key);
        if (answer.outcome == Outcome::Waiting)
            shared->askToSend();
    });
}

int Journal::pending() const
{
    return m_shared->pending();
}

bool Journal::isBusy() const
{
    return pending() > 0 || m_shared->sendAsked || m_shared->sending;
}

void Journal::askExperience(const ExperienceQuery &query)
{
    const int ticket = ++m_experienceTicket;
    askInTurn([shared = m_shared, query, ticket](Sender &sender) {
        const std::optional<Experience> found = sender.experience(query);
        const QString line = found ? experienceLine(*found) : QString();
        const std::optional<double> mean = found ? std::optional(found->meanCorrection) : std::nullopt;
        const QString tip = found ? journal::experienceTip(*found) : QString();
        shared->post([ticket, line, mean, tip](Journal &journal) {
            // Only the answer for the latest job counts.
            if (ticket != journal.m_experienceTicket)
                return;
            if (mean) {
                emit journal.experienceCorrection(*mean);
                emit journal.experienceTip(tip);
            }
            emit journal.experienceFound(line);
        });
    });
}

void Journal::askExperience(const SpringbackQuery &query)
{
    const int ticket = ++m_experienceTicket;
    askInTurn([shared = m_shared, query, ticket](Sender &sender) {
        QString line;
        if (const std::optional<SpringbackExperience> found = sender.experience(query))
            line = experienceLine(*found);
        else if (query.likeJobs)
            if (const std::optional<Experience> like = sender.experience(*query.likeJobs))
                line = experienceLine(*like);
        shared->post([ticket, line](Journal &journal) {
            if (ticket == journal.m_experienceTicket)
                emit journal.experienceFound(line);
        });
    });
}

void Journal::askMachine(const MachineQuery &query)
{
    const int ticket = ++m_machineTicket;
    askInTurn([shared = m_shared, query, ticket](Sender &sender) {
        // Learned on the sender's thread too: a journal of years holds
        // thousands of bends.
        const std::vector<calc::PastBend> bends = sender.experience(query);
        const std::optional<calc::MachineKnowledge> knowledge
            = bends.empty() ? std::nullopt : calc::LearnMachine(bends);
        shared->post([ticket, distance = query.shaftDistance, knowledge](Journal &journal) {
            if (ticket == journal.m_machineTicket)
                emit journal.machineLearned(distance, knowledge);
        });
    });
}

void Journal::askInTurn(std::function<void(Sender &)> question)
{
    // Through the writer, so that the entries handed over before are on the
    // disk (and, with a server, their send comes first): the line learns
    // from the measurement just made. The writer passes it on at once.
    QMetaObject::invokeMethod(m_writer, [shared = m_shared, question = std::move(question)]() mutable {
        shared->toSender(std::move(question));
    });
}

void Journal::waitForIdle()
{
    // The writer asks the sender before it is done, so the sender's turn
    // comes after what the writer's entries asked of it.
    QMetaObject::invokeMethod(
        m_writer, [] {}, Qt::BlockingQueuedConnection);
    QMetaObject::invokeMethod(
        m_sender, [] {}, Qt::BlockingQueuedConnection);
    // The answers the threads have posted back.
    QCoreApplication::sendPostedEvents(this);
}

bool Journal::settle(QDeadlineTimer deadline)
{
    m_endDeadline = deadline;
    // Polled: the writer may be held by a lock, and the sender by a server,
    // far longer than the deadline, and a blocking call could not be given up.
    while (isBusy() && !deadline.hasExpired())
        QThread::msleep(5);
    QCoreApplication::sendPostedEvents(this);
    return !isBusy();
}

void Journal::setWaiting(int waiting, const QString &problem)
{
    m_waiting = waiting;
    m_sendProblem = problem;
    showWaiting();
}

void Journal::showWaiting()
{
    // An entry on its way to a server that takes it is not told: only what
    // the server could not take, or has not taken for a while.
    QString why = m_sendProblem;
    if (why.isEmpty() && m_waiting > 0) {
        if (!m_waitingSince.isValid())
            m_waitingSince.start();
        if (m_waitingSince.hasExpired(kQuietServerMs))
            why = QStringLiteral("Das Senden dauert an.");
        else
            QTimer::singleShot(kQuietServerMs - m_waitingSince.elapsed() + 1, this, [this] { showWaiting(); });
    }
    if (m_waiting <= 0 || !m_sendProblem.isEmpty())
        m_waitingSince.invalidate();
    if (m_waiting < 0)
        m_waitingLine = m_sendProblem;
    else if (m_waiting == 0 || why.isEmpty())
        m_waitingLine.clear();
    else
        m_waitingLine = waitingEntries(m_waiting) + QStringLiteral(": ") + why;
    updateFault();
}

void Journal::updateFault()
{
    QStringList lines;
    for (const QString &line : {m_lossLine, m_waitingLine})
        if (!line.isEmpty())
            lines << line;
    const QString fault = lines.join(QLatin1Char(' '));
    if (fault == m_fault)
        return;
    m_fault = fault;
    emit faultChanged(m_fault);
}

void Journal::writeDone(const Answer &answer, const QDateTime &when)
{
    const bool ok = answer.outcome != Outcome::Lost;
    const QString &problem = answer.problem;
    if (answer.outcome == Outcome::Waiting) {
        m_waiting = answer.waiting;
        showWaiting();
    }
    const QString timeFormat = QStringLiteral("dd.MM.yyyy HH:mm");
    const auto lost = [this] {
        return m_lost == 1 ? QStringLiteral("1 Eintrag ging verloren")
                           : QStringLiteral("%1 Einträge gingen verloren").arg(m_lost);
    };
    if (ok) {
        if (m_faultSince.isValid() && !m_faultUntil.isValid()) {
            m_faultUntil = when;
            m_lossLine
                = QStringLiteral("Vom %1 bis %2 wurde nichts ins Auftragsbuch geschrieben, %3: %4")
                      .arg(m_faultSince.toString(timeFormat), m_faultUntil.toString(timeFormat), lost(), m_problem);
            updateFault();
        }
        emit written();
        return;
    }
    if (!m_faultSince.isValid() || m_faultUntil.isValid()) {
        m_faultSince = when;
        m_faultUntil = QDateTime();
        m_lost = 0;
    }
    ++m_lost;
    ++m_lostInAll;
    m_problem = problem;
    m_lossLine = QStringLiteral("Seit %1 wird nichts ins Auftragsbuch geschrieben, %2: %3")
                     .arg(m_faultSince.toString(timeFormat), lost(), m_problem);
    updateFault();
}

QString waitingEntries(int count)
{
    return count == 1 ? QStringLiteral("1 Eintrag wartet auf den Server")
                      : QStringLiteral("%1 Einträge warten auf den Server").arg(count);
}

QString lostEntriesNotice(int count)
{
    const QString entries
        = count == 1 ? QStringLiteral("1 Eintrag fehlt") : QStringLiteral("%1 Einträge fehlen").arg(count);
    return entries + QStringLiteral(" im Auftragsbuch.\n") + kEndAgain;
}

QString waitingEntriesNotice(int count)
{
    const QString entries
        = count == 1 ? QStringLiteral("1 Eintrag wartet") : QStringLiteral("%1 Einträge warten").arg(count);
    return entries + QStringLiteral(" auf den Server bis zum nächsten Start.\n") + kEndAgain;
}

} // namespace kalmero::journal
