#pragma once

#include "journal/entry.h"
#include "masterdata/tablefile.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <memory>
#include <optional>

namespace kalmero::journal {

// The machine, roll, material and desired radius of a job, as numbers.
struct ExperienceQuery
{
    double shaftDistance = 0;
    double rollRadius = 0;
    double material = 0;
    double desiredRadius = 0;
};

// What earlier measurements of like jobs say about the correction.
struct Experience
{
    int count = 0;
    double meanCorrection = 0;
    double lastCorrection = 0;
    QDate lastDate;
};

// The journal file `auftragsbuch.sqlite` in the working directory: one row
// per entry in a STRICT table, and the marks "ungültig" in a table of their
// own, so that marking an entry never touches what it recorded; triggers in
// the file refuse to change or delete either. The file is opened as the
// master-data tables are (see TableFile): a file that is no journal of this
// program, or is damaged, is never written to.
class JournalFile
{
public:
    static QString fileName();
    static TableLayout layout();

    explicit JournalFile(TableFile::Access access = TableFile::Access::Write);
    ~JournalFile();
    JournalFile(const JournalFile &) = delete;
    JournalFile &operator=(const JournalFile &) = delete;

    bool isOpen() const { return m_file && m_file->isOpen() && m_problem.isEmpty(); }
    // One line for the operator: why the file cannot be used, or why the
    // last write failed; empty when all is well.
    QString problem() const { return m_problem; }
    QSqlDatabase database() const;

    // Adds the entry in one short transaction; false, with problem() saying
    // why, when it could not be written.
    bool append(const Entry &entry, const calc::Separators &seps);
    // Marks the entry "ungültig" with the reason; its values stay as they were.
    bool markInvalid(qint64 id, const QString &reason, const QDateTime &when);
    // The valid measurements with the same machine and roll, a material
    // within 5 % and a desired radius within 10 %; nothing when there is none.
    std::optional<Experience> experience(const ExperienceQuery &query);

private:
    bool fail(const QString &what, const QString &why);

    std::unique_ptr<TableFile> m_file;
    QString m_problem;
};

// "Erfahrung: 4 Messungen, Korrektur im Mittel +1,2 mm (zuletzt +1,4 mm am 12.12.2026)"
QString experienceLine(const Experience &experience);

} // namespace kalmero::journal
