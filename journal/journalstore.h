#pragma once

#include "journal/entry.h"
#include "journal/experience.h"
#include "masterdata/server.h"
#include "masterdata/tablefile.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kalmero::journal {

// Where the journal lives: the file `auftragsbuch.sqlite` in the working
// directory, or, when the settings name a server (as for the master data),
// the tables `auftragsbuch` and `ungueltig` on that server, which every PC of
// the workshop writes to and learns from. One row per entry, and the marks
// "ungültig" in a table of their own, so that marking an entry never touches
// what it recorded; triggers refuse to change or delete either, in the file
// and on the server alike. The file is opened as the master-data tables are
// (see TableFile): a file that is no journal of this program, or is damaged,
// is never written to. Both speak the same SQL: the time is kept as the text
// it was written as on both, so the window, its filters and the export read
// the same values wherever the journal lives.
class JournalStore
{
public:
    // The journal where the settings put it, or the outbox: the file
    // `auftragsbuch-ausgang.sqlite` beside the table files, where entries the
    // server could not take wait, in the order they came, until it takes
    // them. The outbox is a journal file like the journal's own, with the
    // same rules, except that an entry leaves it once the server has it.
    enum class Place { AsSet, Outbox };

    static QString fileName();
    static QString outboxName();
    static TableLayout layout(Place place = Place::AsSet);
    // The statements that make the journal's tables on a server.
    static QStringList serverSchema();
    // Whether there may be a journal to read: with a server always, else
    // when the file (or something in its place) is there.
    static bool mayExist();

    explicit JournalStore(OpenFor access = OpenFor::Writing);
    JournalStore(Place place, OpenFor access);
    ~JournalStore();
    JournalStore(const JournalStore &) = delete;
    JournalStore &operator=(const JournalStore &) = delete;

    bool isOpen() const;
    // Whether the file under the journal's name is still the one this
    // connection writes to: one deleted, or replaced by another (an older
    // copy renamed over it), is not, and an entry written here would land in
    // no file anybody reads. Always so on a server.
    bool isInPlace() const;
    // Closes a file that is no longer in place, and removes what SQLite
    // leaves of it beside the name.
    void letGoOfMoved();
    // Whether the journal has the column; one of an earlier version, opened
    // for reading, lacks those added since (opened for writing, it gets them).
    bool hasColumn(const QString &column) const { return !m_missing.contains(column); }
    // One line for the operator: why the file cannot be used, or why the
    // last write failed; empty when all is well.
    QString problem() const { return m_problem; }
    QSqlDatabase database() const;
    // The journal as the operator's lines name it: the file, or the table
    // and its server.
    QString name() const;
    // The reason of a failed statement in the operator's words.
    QString reason(const QSqlError &error) const;

    // Adds the entry in one short transaction; false, with problem() saying
    // why, when it could not be written. The key the entry got goes to id.
    bool append(const Entry &entry, const calc::Separators &seps, qint64 *id = nullptr);
    // The same with the values as stored, in the order of entries().
    bool append(const QVariantList &values, qint64 *id = nullptr);
    // The values of an entry as they are stored.
    static QVariantList values(const Entry &entry, const calc::Separators &seps);
    // Whether the last failure was the server's being out of reach (not
    // running, the connection lost, the network down), rather than a refusal:
    // an entry may be sent again later.
    bool isUnreachable() const;
    // The entries with their keys in the file, oldest first, as append()
    // takes them: every one, or the first `limit` of them, so that a long
    // outbox is read in parts; empty, with problem() saying why, when they
    // cannot be read.
    QList<std::pair<qint64, QVariantList>> entries(int limit = -1);
    // How many entries the file holds, and the key of the newest (0 for
    // none); empty, with problem() saying why, when it cannot be read.
    struct Extent
    {
        int count = 0;
        qint64 lastId = 0;
    };
    std::optional<Extent> extent();
    // Takes an entry out of the outbox.
    bool remove(qint64 id);
    // Marks the entry "ungültig" with the reason; its values stay as they were.
    bool markInvalid(qint64 id, const QString &reason, const QDateTime &when);
    // The valid measurements with the same machine and roll, a material
    // within 5 % and a desired radius within 10 %; nothing when there is none.
    std::optional<Experience> experience(const ExperienceQuery &query);
    // The valid measurements with the grade and section, their effective
    // yield strengths; nothing when there is none.
    std::optional<SpringbackExperience> springbackExperience(const SpringbackQuery &query);
    // The plausible springback measurements made on the machine, of the
    // grades the query knows, oldest first, as bends to learn the machine
    // from; none where there are none or they cannot be read.
    std::vector<calc::PastBend> pastBends(const MachineQuery &query);

private:
    void openFile(OpenFor access);
    void openServer(const ServerSetting &setting, OpenFor access);
    // Makes the tables on the server, or completes those of an earlier version.
    bool createOnServer();
    // Adds to a file of an earlier version what this one needs for writing.
    bool completeFile();
    // Turns the section texts of entries made before the journal kept the
    // section as numbers into numbers, once, as the journal gets the columns.
    bool fillSectionNumbers();
    // One attempt to write the entry; lost tells that the connection broke
    // before the entry could have been stored.
    bool tryAppend(const QVariantList &values, qint64 *id, bool &lost);
    bool fail(const QString &what, const QString &why);

    std::unique_ptr<TableFile> m_file;
    std::unique_ptr<ServerConnection> m_server;
    Place m_place = Place::AsSet;
    QString m_fileName;
    QString m_problem;
    bool m_connectionLost = false;
    QStringList m_missing;
    // The device and inode of the file when it was opened, and of its log
    // and the log's index.
    using Identity = std::optional<std::pair<quint64, quint64>>;
    Identity m_identity;
    QList<Identity> m_logIdentities;
};

} // namespace kalmero::journal
