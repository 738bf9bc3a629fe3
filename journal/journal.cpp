#include "journal/journal.h"

#include <QCoreApplication>

#include <memory>

namespace kalmero::journal {

// Holds the file, or its own connection to the server, open between entries;
// after a failure it is let go, so that the next entry looks at it afresh (it
// may have been repaired, unlocked or replaced meanwhile, or the server may
// be back).
class Journal::Writer : public QObject
{
public:
    bool append(const Entry &entry, const calc::Separators &seps, QString &problem)
    {
        letGoOfMovedFile();
        if (!m_file)
            m_file = std::make_unique<JournalFile>();
        if (m_file->append(entry, seps))
            return true;
        problem = m_file->problem();
        m_file.reset();
        return false;
    }

    std::optional<Experience> experience(const ExperienceQuery &query)
    {
        // Looking never creates the file; on a server the tables are made as
        // for the first entry.
        letGoOfMovedFile();
        if (!m_file) {
            if (!JournalFile::mayExist())
                return std::nullopt;
            m_file = std::make_unique<JournalFile>();
        }
        std::optional<Experience> found = m_file->experience(query);
        if (!m_file->isOpen())
            m_file.reset();
        return found;
    }

    void close() { m_file.reset(); }

private:
    // A file deleted, or replaced under its name, while it was held open is
    // let go, and the journal under the name is opened (or created) afresh.
    void letGoOfMovedFile()
    {
        if (m_file && !m_file->isInPlace()) {
            m_file->letGoOfMoved();
            m_file.reset();
        }
    }

    std::unique_ptr<JournalFile> m_file;
};

Journal::Journal(QObject *parent)
    : QObject(parent)
    , m_writer(new Writer)
{
    m_thread.setObjectName(QStringLiteral("auftragsbuch"));
    m_writer->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_writer, &QObject::deleteLater);
    m_thread.start();
}

Journal::~Journal()
{
    // The connection belongs to the journal's thread and is closed there.
    QMetaObject::invokeMethod(
        m_writer, [writer = m_writer] { writer->close(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
}

void Journal::record(const Entry &entry, const calc::Separators &seps)
{
    ++m_handedOver;
    QMetaObject::invokeMethod(m_writer, [this, writer = m_writer, entry, seps] {
        QString problem;
        const bool ok = writer->append(entry, seps, problem);
        const QDateTime when = QDateTime::currentDateTime();
        QMetaObject::invokeMethod(
            this, [this, ok, problem, when] { writeDone(ok, problem, when); }, Qt::QueuedConnection);
        // Counted once the answer is posted, so that settle() finds it.
        ++m_settled;
    });
}

void Journal::askExperience(const ExperienceQuery &query)
{
    const int ticket = ++m_experienceTicket;
    QMetaObject::invokeMethod(m_writer, [this, writer = m_writer, query, ticket] {
        const std::optional<Experience> found = writer->experience(query);
        const QString line = found ? experienceLine(*found) : QString();
        QMetaObject::invokeMethod(
            this,
            [this, ticket, line] {
                // Only the answer for the latest job counts.
                if (ticket == m_experienceTicket)
                    emit experienceFound(line);
            },
            Qt::QueuedConnection);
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
    // Polled: the writer may be held by a lock or a server far longer than
    // the deadline, and a blocking call could not be given up.
    while (pending() > 0 && !deadline.hasExpired())
        QThread::msleep(5);
    QCoreApplication::sendPostedEvents(this);
    return pending() == 0;
}

void Journal::writeDone(bool ok, const QString &problem, const QDateTime &when)
{
    const QString timeFormat = QStringLiteral("dd.MM.yyyy HH:mm");
    const auto lost = [this] {
        return m_lost == 1 ? QStringLiteral("1 Eintrag ging verloren")
                           : QStringLiteral("%1 Einträge gingen verloren").arg(m_lost);
    };
    if (ok) {
        if (m_faultSince.isValid() && !m_faultUntil.isValid()) {
            m_faultUntil = when;
            m_fault = QStringLiteral("Vom %1 bis %2 wurde nichts ins Auftragsbuch geschrieben, %3: %4")
                          .arg(m_faultSince.toString(timeFormat), m_faultUntil.toString(timeFormat), lost(), m_problem);
            emit faultChanged(m_fault);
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
    m_fault = QStringLiteral("Seit %1 wird nichts ins Auftragsbuch geschrieben, %2: %3")
                  .arg(m_faultSince.toString(timeFormat), lost(), m_problem);
    emit faultChanged(m_fault);
}

QString lostEntriesNotice(int count)
{
    const QString entries
        = count == 1 ? QStringLiteral("1 Eintrag konnte") : QStringLiteral("%1 Einträge konnten").arg(count);
    return entries
        + QStringLiteral(" nicht ins Auftragsbuch geschrieben werden.\nEin zweites „Ende“ beendet das Programm.");
}

} // namespace kalmero::journal
