#include "files/wholefile.h"

#include "core/systemreason.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kalmero {

namespace {

// Enough to write large pieces, small enough not to matter in memory.
constexpr qsizetype kBufferSize = 64 * 1024;
constexpr int kNameAttempts = 100;
constexpr int kSuffixLength = 6;
// A hidden file of the program's own older than this was left behind by a
// write that was killed: a whole export of the largest journal takes
// seconds.
constexpr int kLeftoverAgeS = 600;

// The reason of a failed write: the table's, but a write that fails with an
// input/output error is a write error, usually of a medium that was pulled.
QString writeReason(int error)
{
    if (error == EIO)
        return QStringLiteral("der Datenträger meldet einen Schreibfehler; vielleicht wurde er entfernt");
    return systemReason(error);
}

} // namespace

DiskCalls DiskCalls::system()
{
    return {::write, ::fsync, ::close};
}

WholeFile::WholeFile(const QString &path, DiskCalls calls)
    : m_path(path)
    , m_calls(calls)
{
}

WholeFile::~WholeFile()
{
    cancel();
}

QString WholeFile::temporaryName(const QString &path, const QString &suffix)
{
    const QFileInfo info(path);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".kalmero-") + suffix;
}

bool WholeFile::fail(const QString &reason)
{
    if (m_problem.isEmpty())
        m_problem = QStringLiteral("Die Datei kann nicht geschrieben werden (") + reason
            + (m_earlierFile ? QStringLiteral("); die frühere Datei bleibt unverändert.") : QStringLiteral(")."));
    return false;
}

bool WholeFile::failWith(int error)
{
    return fail(writeReason(error));
}

bool WholeFile::open()
{
    m_problem.clear();
    // A link is followed: the file it names is replaced, the link stays.
    QFileInfo target(m_path);
    if (target.isSymLink())
        m_path = target.symLinkTarget();
    struct stat status = {};
    const QByteArray encoded = QFile::encodeName(m_path);
    if (::stat(encoded.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return fail(systemReason(EISDIR));
        // A device or a pipe is never replaced by a file.
        if (!S_ISREG(status.st_mode))
            return fail(QStringLiteral("das ist keine gewöhnliche Datei"));
        m_earlierFile = true;
        // The new file would take the name past a write protection of the
        // earlier one: what the operator protected stays.
        if (::access(encoded.constData(), W_OK) != 0)
            return fail(errno == EACCES || errno == EPERM ? QStringLiteral("die Datei ist schreibgeschützt")
                                                          : systemReason(errno));
    }
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QFileInfo(folder).isDir())
        return fail(QStringLiteral("der Ordner „") + folder + QStringLiteral("“ ist nicht vorhanden"));

    removeLeftovers();
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < kNameAttempts && m_fd < 0; ++attempt) {
        QString suffix;
        for (int i = 0; i < kSuffixLength; ++i)
            suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
        const QString name = temporaryName(m_path, suffix);
        // Created with the user's umask, as any file he makes.
        const int fd = ::open(QFile::encodeName(name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            m_fd = fd;
            m_temporary = name;
        } else if (errno != EEXIST) {
            return failWith(errno);
        }
    }
    if (m_fd < 0)
        return failWith(EEXIST);
    // The new file keeps the earlier one's permissions.
    if (m_earlierFile)
        ::fchmod(m_fd, status.st_mode & 07777);
    return true;
}

void WholeFile::removeLeftovers() const
{
    // Only files of exactly the hidden name, the user's own and old: a name
    // no operator gives a file, and never one a running write still uses.
    const QFileInfo file(m_path);
    const QString prefix = QFileInfo(temporaryName(m_path, QString())).fileName();
    const QRegularExpression leftover(QLatin1Char('^') + QRegularExpression::escape(prefix)
                                      + QStringLiteral("[A-Za-z0-9]{%1}$").arg(kSuffixLength));
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-kLeftoverAgeS);
    const QFileInfoList entries
        = file.absoluteDir().entryInfoList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &entry : entries) {
        struct stat status = {};
        const QByteArray name = QFile::encodeName(entry.filePath());
        if (leftover.match(entry.fileName()).hasMatch() && ::lstat(name.constData(), &status) == 0
            && S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && entry.lastModified() < old)
            ::unlink(name.constData());
    }
}

void WholeFile::write(QByteArrayView bytes)
{
    if (m_fd < 0 || !m_problem.isEmpty())
        return;
    m_buffer.append(bytes.data(), bytes.size());
    if (m_buffer.size() >= kBufferSize)
        flush();
}

bool WholeFile::flush()
{
    const char *data = m_buffer.constData();
    qsizetype left = m_buffer.size();
    while (left > 0) {
        const ssize_t written = m_calls.write(m_fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return failWith(errno);
        // A write that takes nothing and names no error: the disk took no
        // more.
        if (written == 0)
            return failWith(ENOSPC);
        data += written;
        left -= written;
    }
    m_buffer.clear();
    return true;
}

bool WholeFile::commit()
{
    if (m_fd < 0) {
        cancel();
        return fail(systemReason(EBADF));
    }
    if (!m_problem.isEmpty() || !flush()) {
        cancel();
        return false;
    }
    // A file system that keeps the data in memory (and over quota, or on a
    // medium pulled meanwhile) first fails here or at the close.
    int error = 0;
    if (m_calls.fsync(m_fd) != 0)
        error = errno;
    const int fd = m_fd;
    m_fd = -1;
    if (m_calls.close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (error != 0) {
        failWith(error);
        removeTemporary();
        return false;
    }
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(m_path).constData()) != 0) {
        failWith(errno);
        removeTemporary();
        return false;
    }
    m_temporary.clear();
    // The new name itself reaches the disk with its folder.
    const int folder
        = ::open(QFile::encodeName(QFileInfo(m_path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

void WholeFile::cancel()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    removeTemporary();
    m_buffer.clear();
}

void WholeFile::removeTemporary()
{
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
    m_temporary.clear();
}

} // namespace kalmero
