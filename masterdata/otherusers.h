#pragma once

#include <QString>
#include <QStringList>

// What other local users may do to the files of the program: a table file,
// or a journal or log beside it that SQLite would take up, may be written or
// put there by somebody else than the operator.
namespace kalmero::otherusers {

// Whether others than its owner may write to the file or folder (links
// followed): the write bit for everybody, or for a group that is not the
// owner's own. A folder with the sticky bit counts too: others may still put
// files into it.
bool mayWrite(const QString &path);

// The files beside a table that SQLite reads when it opens it: a journal
// it would roll back into the table, and a log it would take up.
QStringList companions(const QString &table);

// Why the table file must not be opened, empty when nothing speaks against
// it: a journal or log of another user beside it, or the file itself belongs
// to another user and lies in a folder others may write (where it may have
// been put for the operator to use).
QString refusal(const QString &table);

// The lines for the notice about the data folder and the table files in it;
// none when nobody else may change them.
QStringList noticeLines(const QString &folder, const QStringList &tables);

} // namespace kalmero::otherusers
