/*
 * Judges, from owners and mode bits, whether local users other than the running one may change the
 * program's table files. mayWrite reads the write bits of a file or folder, refusal names what
 * should keep a table from being opened, and noticeLines combines both over a data folder into
 * German notice lines.
 */
#include "masterdata/otherusers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalmero::otherusers {

namespace {

// A group made for the owner alone (Debian gives every user one of his
// name): its write bit lets nobody else in.
bool ownersOwnGroup(uid_t owner, gid_t group)
{
    const passwd *user = ::getpwuid(owner);
    const struct group *g = ::getgrgid(group);
    // The group must be the user's primary group and carry the user's name; any failed lookup
    // counts as a shared group.
    if (!user || !g || user->pw_gid != group || QByteArray(user->pw_name) != QByteArray(g->gr_name))
        return false;
    // Any listed member other than the owner makes the group shared; an empty member list passes.
    for (char **member = g->gr_mem; member && *member; ++member)
        if (QByteArray(*member) != QByteArray(user->pw_name))
            return false;
    return true;
}

// The owner of the file itself, not of what a link leads to; false when it
// is missing.
bool ownedByAnother(const QString &path)
{
    struct stat status = {};
    // lstat rather than stat, so a link owned by another user is caught even when its target is
    // the operator's.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && status.st_uid != ::geteuid();
}

} // namespace

bool mayWrite(const QString &path)
{
    struct stat status = {};
    // A path that cannot be read, a missing one included, counts as not writable by others.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return false;
    if (status.st_mode & S_IWOTH)
        return true;
    // Mode 0664 with a shared group counts as writable by others; with the owner's private group
    // it does not.
    return (status.st_mode & S_IWGRP) && !ownersOwnGroup(status.st_uid, status.st_gid);
}

QStringList companions(const QString &table)
{
    return {table + QStringLiteral("-journal"), table + QStringLiteral("-wal")};
}

QString refusal(const QString &table)
{
    const QFileInfo file(table);
    QStringList beside = companions(table);
    // SQLite keeps the journal beside the file a link leads to.
    if (file.isSymLink() && file.exists())
        beside << companions(file.canonicalFilePath());
    // The first foreign companion found is the reason given; only when there is none is the
    // table's own owner checked.
    for (const QString &companion : beside)
        if (ownedByAnother(companion))
            return QStringLiteral("die Datei „") + QFileInfo(companion).fileName()
                + QStringLiteral("“ daneben gehört einem anderen Benutzer");
    if (ownedByAnother(table) && mayWrite(file.absolutePath()))
        return QStringLiteral("sie gehört einem anderen Benutzer, und andere dürfen in ihren Ordner schreiben");
    return {};
}

QStringList noticeLines(const QString &folder, const QStringList &tables)
{
    QStringList lines;
    if (mayWrite(folder))
        lines << QStringLiteral("Andere Benutzer dürfen in den Datenordner „%1“ schreiben und dort Tabellen "
                                "ablegen oder ersetzen.")
                     .arg(folder);
    QStringList writable;
    for (const QString &table : tables) {
        const QString path = QDir(folder).filePath(table);
        // The table and both companions are checked, each named by its own file name.
        for (const QString &file : QStringList{path} + companions(path))
            if (mayWrite(file))
                writable << QFileInfo(file).fileName();
    }
    if (!writable.isEmpty())
        lines << QStringLiteral("Andere Benutzer dürfen in %1 schreiben und die Werte darin ändern.")
                     .arg(writable.join(QStringLiteral(", ")));
    for (const QString &table : tables) {
        const QString path = QDir(folder).filePath(table);
        const QString why = refusal(path);
        if (!why.isEmpty())
            lines << table
                    + (QFileInfo::exists(path) ? QStringLiteral(" wird nicht geöffnet (")
                                               : QStringLiteral(" wird nicht angelegt ("))
                    + why + QStringLiteral(").");
    }
    return lines;
}

} // namespace kalmero::otherusers
