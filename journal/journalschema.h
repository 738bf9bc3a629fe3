#pragma once

#include "journal/entry.h"
#include "masterdata/sqlname.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace kalmero::journal {

// The journal's tables in their two dialects: a file of its own (SQLite) and
// a server's tables (PostgreSQL). Both hold the same columns under the same
// names, so that every statement that reads or writes entries is the same in
// both; only the statements that make and complete the tables differ.

// The entries, one row each, and the marks "ungültig", one row per entry marked.
inline const QString kEntryTable = QStringLiteral("auftragsbuch");
inline const QString kMarkTable = QStringLiteral("ungueltig");
// The key an entry keeps wherever it is written (see Entry::key).
inline const QString kKeyColumn = QStringLiteral("schluessel");

// The columns an entry's values are written to, in their order.
QStringList recordedColumns();

// A column a journal of an earlier version lacks: it is added when the
// journal is opened for writing, and read as empty where it is only read.
struct AddedColumn
{
    QString name;
    QString fileType;
    QString serverType;
};

QList<AddedColumn> addedColumns();
bool addedLater(const QString &column);

// What keeps the file a record beyond its update and delete triggers: an
// INSERT OR REPLACE would delete the row it replaces without running a
// delete trigger, and SQLite holds a mark to its entry only where a
// connection asks for foreign keys. In a BEFORE INSERT trigger a key left to
// SQLite reads as -1, so the check looks at keys above 0 and an AFTER INSERT
// trigger, which sees the key given, refuses any other. The same statements
// make a new file and complete one of an earlier version.
QStringList fileGuards();

// The trigger that refuses to change an entry in the file; see
// fillSectionNumbers() for the one change made to earlier entries.
QString fileUpdateGuard();

// The file's statements; the outbox's entries leave it once the server has
// them, so there an entry may be deleted.
QStringList fileSchema(bool outbox = false);

// The journal's tables as the server makes them: the same columns as the
// file's, numbers as double precision, texts (the time too) as text. The
// time stays the ISO text with the writer's UTC offset that the file keeps:
// a timestamptz would come back in the server's time zone and form, and the
// window's date filter, its times and the export would differ from the
// file's.
QStringList makeServerSchema();

// What a journal of an earlier version gets on the server when it is opened
// for writing.
QStringList serverCompletion();

// The indexes the window's filters and the experience use: by the time, and
// by machine, roll, material and radius (once more with the kind and the
// correction, which the experience then reads from the index alone), and by
// grade and section. Made when
// the journal is opened for writing, so that a journal of an earlier version
// gets them too, once it has its columns.
QStringList indexStatements();

} // namespace kalmero::journal
