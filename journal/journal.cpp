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
    // The entries handed over and not done yet, with their separators.
    QList<std::pair<Entry, calc::Separators>> unsettled;
    // Set when the journal has gone without waiting for its thread, which
    // then writes nothing more.
    std::atomic<bool> abandoned = false;

    // Calls the journal on its own thread, while there is one.
    void post(std::function<void(Journal &)> call)
    {
        QMutexLocker lock(&mutex);
        if (journal)
            QMetaObject::invokeMethod(
                journal, [journal = journal, call = std::move(call)] { call(*journal); }, Qt::QueuedConnection);
    }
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

// Holds the file, or its own connection to the server, open between entries;
// after a failure it is let go, so that the next entry looks at it afresh (it
// may have been repaired, unlocked or replaced meanwhile, or the server may
// be back). With a server, an entry it cannot take for being out of reach
// is kept in the outbox, and every later one behind it, so that they reach
// the server in their order: each is sent, and taken out of the outbox only
// once the server has it; its key keeps a send whose answer was lost from
// storing it twice.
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
        letGoOfMovedFile();
        const QVariantList values = JournalStore::values(entry, seps);
        const bool server = serverSetting().isSet();
        const auto answered = [&](Outcome outcome) {
            answer.outcome = outcome;
            answer.waiting = server ? qMax(0, waiting()) : 0;
            return answer;
        };
        if (!server || waiting() == 0) {
            bool unreachable = false;
            if (write(values, answer.problem, unreachable))
                return answered(Outcome::Written);
            if (!unreachable)
                return answered(Outcome::Lost);
        }
        QString kept;
        if (m_shared->abandoned || !keep(values, kept)) {
            answer.problem = kept;
            return answered(Outcome::Lost);
        }
        return answered(send(answer.problem) ? Outcome::Written : Outcome::Waiting);
    }

    // Sends what waits in the outbox, at the start and after a pause; the
    // journal hears how many still wait.
    void sendWaiting()
    {
        if (m_shared->abandoned || !serverSetting().isSet() || waiting() == 0)
            return;
        QString problem;
        send(problem);
        tell(qMax(0, waiting()), problem);
    }

    template <typename Query>
    auto experience(const Query &query)
    {
        using Found = decltype(ask(std::declval<JournalStore &>(), query));
        // Looking never creates the file; on a server the tables are made as
        // for the first entry.
        letGoOfMovedFile();
        if (!m_store) {
            if (!JournalStore::mayExist())
                return Found();
            m_store = std::make_unique<JournalStore>();
        }
        Found found = ask(*m_store, query);
        if (!m_store->isOpen())
            m_store.reset();
        return found;
    }

    void close()
    {
        m_store.reset();
        m_outbox.reset();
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

    // Writes to the journal; unreachable tells a server out of reach.
    bool write(const QVariantList &values, QString &problem, bool &unreachable)
    {
        if (m_shared->abandoned) {
            problem = QStringLiteral("Das Programm wurde beendet.");
            return false;
        }
        if (!m_store)
            m_store = std::make_unique<JournalStore>();
        if (m_store->append(values))
            return true;
        problem = m_store->problem();
        unreachable = m_store->isUnreachable();
        m_store.reset();
        return false;
    }

    bool openOutbox(bool create)
    {
        if (m_outbox && m_outbox->isOpen())
            return true;
        m_outbox.reset();
        if (!create && !QFileInfo::exists(JournalStore::outboxName()))
            return false;
        m_outbox = std::make_unique<JournalStore>(JournalStore::Place::Outbox, OpenFor::Writing);
        return m_outbox->isOpen();
    }

    bool keep(const QVariantList &values, QString &problem)
    {
        if (openOutbox(true) && m_outbox->append(values)) {
            if (m_waiting)
                ++*m_waiting;
            return true;
        }
        problem = m_outbox->problem();
        m_outbox.reset();
        return false;
    }

    // The outbox's entries, oldest first; nothing, with the reason, when an
    // outbox that is there cannot be read.
    std::optional<QList<std::pair<qint64, QVariantList>>> waitingEntries(QString &problem)
    {
        if (!QFileInfo::exists(JournalStore::outboxName()))
            return QList<std::pair<qint64, QVariantList>>();
        if (openOutbox(false)) {
            const QList<std::pair<qint64, QVariantList>> entries = m_outbox->entries();
            if (m_outbox->isOpen())
                return entries;
        }
        problem = m_outbox->problem();
        m_outbox.reset();
        return std::nullopt;
    }

    // Entries in the outbox, read once and then counted; -1 while an outbox
    // that is there cannot be read, which no entry may then pass.
    int waiting()
    {
        if (!m_waiting) {
            QString problem;
            if (const auto entries = waitingEntries(problem))
                m_waiting = int(entries->size());
        }
        return m_waiting.value_or(-1);
    }

    // True when the outbox is empty afterwards; problem otherwise says why.
    bool send(QString &problem)
    {
        const auto waitingNow = waitingEntries(problem);
        if (!waitingNow) {
            m_waiting.reset();
            retryLater();
            return false;
        }
        const QList<std::pair<qint64, QVariantList>> &entries = *waitingNow;
        m_waiting = int(entries.size());
        for (const auto &[id, values] : entries) {
            bool unreachable = false;
            if (m_shared->abandoned)
                break;
            if (!write(values, problem, unreachable))
                break;
            // Sent twice should this fail: the key stores it once.
            if (!m_outbox->remove(id)) {
                problem = m_outbox->problem();
                break;
            }
            m_waiting = *m_waiting - 1;
        }
        if (*m_waiting == 0)
            return true;
        retryLater();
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

    void tell(int waiting, const QString &problem)
    {
        m_shared->post([waiting, problem](Journal &journal) { journal.setWaiting(waiting, problem); });
    }

    // A file deleted, or replaced under its name, while it was held open is
    // let go, and the journal under the name is opened (or created) afresh.
    void letGoOfMovedFile()
    {
        if (m_store && !m_store->isInPlace()) {
            m_store->letGoOfMoved();
            m_store.reset();
        }
    }

    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<JournalStore> m_store;
    std::unique_ptr<JournalStore> m_outbox;
    std::optional<int> m_waiting;
    std::unique_ptr<QTimer> m_retry;
};

Journal::Journal(QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
    , m_thread(new QThread)
{
    m_shared->journal = this;
    m_writer = new Writer(m_shared);
    m_thread->setObjectName(QStringLiteral("auftragsbuch"));
    m_writer->moveToThread(m_thread);
    connect(m_thread, &QThread::finished, m_writer, &QObject::deleteLater);
    m_thread->start();
    // What waits from an earlier run is sent first.
    QMetaObject::invokeMethod(m_writer, [writer = m_writer] { writer->sendWaiting(); });
}

Journal::~Journal()
{
    const bool server = serverSetting().isSet();
    // The program's end waits for everything by one deadline (see endBy());
    // without one, what "Ende" waited for already counts.
    QDeadlineTimer deadline(kEndWaitMs);
    if (m_programEnd)
        deadline = *m_programEnd;
    else if (m_endDeadline && pending() > 0)
        deadline = *m_endDeadline;
    if (server)
        settle(deadline);
    QList<std::pair<Entry, calc::Separators>> unsettled;
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->journal = nullptr;
        unsettled = m_shared->unsettled;
    }
    // The connection belongs to the journal's thread and is closed there,
    // after the entries handed over before.
    QMetaObject::invokeMethod(m_writer, [writer = m_writer] {
        writer->close();
        QThread::currentThread()->quit();
    });
    // A file is written within its wait for a lock; a server that does not
    // answer could hold the end of the program for as long as it likes.
    if (m_thread->wait(server ? deadline : QDeadlineTimer(QDeadlineTimer::Forever))) {
        delete m_thread;
        return;
    }
    // What the held thread has not written is kept here, where the next
    // start sends it; should the thread still get an entry through, its key
    // keeps the server from storing it twice.
    m_shared->abandoned = true;
    if (!unsettled.isEmpty()) {
        JournalStore outbox(JournalStore::Place::Outbox, OpenFor::Writing);
        for (const auto &[entry, seps] : std::as_const(unsettled))
            outbox.append(entry, seps);
    }
    // The thread may outlive every object that knew it; it stays known here
    // until the program has ended (its writer goes with it when it
    // finishes), in a list that is never destroyed, since the thread may
    // still run while the program's statics are.
    static auto *held = new QList<QThread *>;
    *held << m_thread;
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
    });
}

int Journal::pending() const
{
    return m_shared->pending();
}

void Journal::askExperience(const ExperienceQuery &query)
{
    const int ticket = ++m_experienceTicket;
    QMetaObject::invokeMethod(m_writer, [shared = m_shared, writer = m_writer, query, ticket] {
        const std::optional<Experience> found = writer->experience(query);
        const QString line = found ? experienceLine(*found) : QString();
        const std::optional<double> mean = found ? std::optional(found->meanCorrection) : std::nullopt;
        shared->post([ticket, line, mean](Journal &journal) {
            // Only the answer for the latest job counts.
            if (ticket != journal.m_experienceTicket)
                return;
            if (mean)
                emit journal.experienceCorrection(*mean);
            emit journal.experienceFound(line);
        });
    });
}

void Journal::askExperience(const SpringbackQuery &query)
{
    const int ticket = ++m_experienceTicket;
    QMetaObject::invokeMethod(m_writer, [shared = m_shared, writer = m_writer, query, ticket] {
        QString line;
        if (const std::optional<SpringbackExperience> found = writer->experience(query))
            line = experienceLine(*found);
        else if (query.likeJobs)
            if (const std::optional<Experience> like = writer->experience(*query.likeJobs))
                line = experienceLine(*like);
        shared->post([ticket, line](Journal &journal) {
            if (ticket == journal.m_experienceTicket)
                emit journal.experienceFound(line);
        });
    });
}

void Journal::waitForIdle()
{
    QMetaObject::invokeMethod(
        m_writer, [] {}, Qt::BlockingQueuedConnection);
    // The answers the writer has posted back.
    QCoreApplication::sendPostedEvents(this);
}

bool Journal::settle(QDeadlineTimer deadline)
{
    m_endDeadline = deadline;
    // Polled: the writer may be held by a lock or a server far longer than
    // the deadline, and a blocking call could not be given up.
    while (pending() > 0 && !deadline.hasExpired())
        QThread::msleep(5);
    QCoreApplication::sendPostedEvents(this);
    return pending() == 0;
}

void Journal::setWaiting(int waiting, const QString &problem)
{
    if (waiting == 0)
        m_waitingLine.clear();
    else
        m_waitingLine
            = (waiting == 1 ? QStringLiteral("1 Eintrag wartet") : QStringLiteral("%1 Einträge warten").arg(waiting))
            + QStringLiteral(" auf den Server: ") + problem;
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
    setWaiting(answer.waiting, problem);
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

QString lostEntriesNotice(int count)
{
    const QString entries
        = count == 1 ? QStringLiteral("1 Eintrag konnte") : QStringLiteral("%1 Einträge konnten").arg(count);
    return entries
        + QStringLiteral(" nicht ins Auftragsbuch geschrieben werden.\nEin zweites „Ende“ beendet das Programm.");
}

} // namespace kalmero::journal
