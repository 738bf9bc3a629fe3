#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

namespace kalmero {

// The calls through which a whole file reaches the disk. A test puts its own
// in to make the disk fail in a given way (full, over quota, removed) at a
// given call; the program always uses the system's.
struct DiskCalls
{
    ssize_t (*write)(int fd, const void *data, size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);

    static DiskCalls system();
};

// A file that appears whole or not at all: the bytes go into a hidden file of
// the program's own beside it, every write, the flush to the disk and the
// close are checked, and only then does the new file take the name. On any
// failure an earlier file of that name stays as it was, the hidden file is
// removed, and problem() says why in the operator's words.
//
// QSaveFile does not do for this: it ignores a failure of its last buffered
// write (made inside its close) and of the flush to the disk, and then
// replaces the earlier file with a cut one.
class WholeFile
{
public:
    explicit WholeFile(const QString &path, DiskCalls calls = DiskCalls::system());
    ~WholeFile();
    WholeFile(const WholeFile &) = delete;
    WholeFile &operator=(const WholeFile &) = delete;

    // Makes the hidden file; false, with the problem, when it cannot be made
    // or the name belongs to something that is no file.
    bool open();
    // Buffered; a failure is kept and told by commit().
    void write(QByteArrayView bytes);
    // Flushes everything to the disk and gives the file its name; false,
    // with the problem, when anything failed.
    bool commit();
    // Drops what was written; an earlier file stays.
    void cancel();

    // One line for the operator: "Die Datei kann nicht geschrieben werden
    // (der Datenträger ist voll); die frühere Datei bleibt unverändert.";
    // empty while all is well.
    const QString &problem() const { return m_problem; }

    // The name of the hidden file for a file of that name, with a suffix of
    // six letters or digits. A leftover of a write that was killed carries
    // it too, and the next write of that file removes it once it is old.
    static QString temporaryName(const QString &path, const QString &suffix);

private:
    void removeLeftovers() const;
    bool flush();
    bool fail(const QString &reason);
    bool failWith(int error);
    void removeTemporary();

    QString m_path;
    QString m_temporary;
    DiskCalls m_calls;
    QByteArray m_buffer;
    int m_fd = -1;
    bool m_earlierFile = false;
    QString m_problem;
};

} // namespace kalmero
