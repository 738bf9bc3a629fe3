#include "app/datafolder.h"

#include "core/systemreason.h"
#include "journal/journalstore.h"
#include "masterdata/otherusers.h"
#include "masterdata/tablefile.h"

#include <QByteArray>
#include <QDir>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace kalmero {

namespace {

// Why the folder could not be made, or why no file could be made in it.
QString folderReason(int error, bool writing)
{
    switch (error) {
    case ENOTDIR:
    case EEXIST: return QStringLiteral("an seiner Stelle steht eine Datei");
    case ENOENT:
        return writing ? QStringLiteral("der Ordner nimmt keine Dateien an")
                       : QStringLiteral("ein Ordner auf dem Weg dorthin fehlt");
    default: return systemReason(error);
    }
}

// Whether a file can be made in the folder: the only answer that also holds
// for the administrator, whom permission bits do not stop, and for folders
// of the system that refuse files to everyone.
int writeError(const QString &folder)
{
    QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.kalmero-XXXXXX"));
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return errno;
    ::close(fd);
    ::unlink(probe.constData());
    return 0;
}

// Nothing may be kept anywhere else when the data folder cannot be made, or
// the operator would fill tables in a folder he never sees again: the
// program works in an empty folder that is removed at once, where no file
// can be created, and the table dialogs say why they stay empty.
void enterNowhere()
{
    QByteArray empty = QFile::encodeName(QDir::tempPath() + QStringLiteral("/kalmero-XXXXXX"));
    if (::mkdtemp(empty.data()) && QDir::setCurrent(QFile::decodeName(empty)))
        ::rmdir(empty.constData());
}

} // namespace

QString defaultDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString chosenDataFolder(const QString &fromCommandLine)
{
    if (!fromCommandLine.isEmpty())
        return fromCommandLine;
    const QString fromEnvironment = qEnvironmentVariable("KALMERO_DATA");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return defaultDataFolder();
}

QString enterDataFolder(const QString &folder)
{
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(folder)));
    std::error_code made;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(shown).toStdString()), made);
    if (made || !QDir::setCurrent(shown)) {
        const int error = made ? made.value() : ENOTDIR;
        enterNowhere();
        return QStringLiteral("Der Datenordner „%1“ lässt sich nicht anlegen (%2).")
            .arg(shown, folderReason(error, false));
    }
    if (const int error = writeError(shown))
        return QStringLiteral("In den Datenordner „%1“ lässt sich nicht schreiben (%2).")
            .arg(shown, folderReason(error, true));
    const QStringList tables{machineTable().fileName, rollTable().fileName, toolTable().fileName,
                             journal::JournalStore::fileName()};
    return otherusers::noticeLines(shown, tables).join(QLatin1Char('\n'));
}

} // namespace kalmero
