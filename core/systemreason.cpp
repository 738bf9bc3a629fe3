/*
 * Turns an operating-system error number into a short German reason for the end of an operator's
 * message: related numbers share one wording, and any number not listed falls back to naming
 * itself.
 */
#include "core/systemreason.h"

#include <cerrno>

namespace kalmero {

QString systemReason(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("keine Berechtigung");
    // ENOTDIR shares the missing-file wording because a path part that is no folder also means the
    // file cannot be found there.
    case ENOENT:
    case ENOTDIR: return QStringLiteral("die Datei ist nicht vorhanden");
    case EISDIR: return QStringLiteral("das ist ein Ordner, keine Datei");
    case ELOOP: return QStringLiteral("die Verknüpfungen führen im Kreis");
    case EROFS: return QStringLiteral("der Datenträger ist schreibgeschützt");
    case ENOSPC: return QStringLiteral("der Datenträger ist voll");
    case EDQUOT: return QStringLiteral("der Speicherplatz, der dem Benutzer zusteht, ist aufgebraucht");
    case EFBIG: return QStringLiteral("die Datei wird zu groß für den Datenträger");
    case EIO: return QStringLiteral("der Datenträger meldet einen Lesefehler");
    case ENODEV:
    case ENXIO: return QStringLiteral("der Datenträger ist nicht mehr angeschlossen");
    case ENAMETOOLONG: return QStringLiteral("der Name ist zu lang");
    case EMFILE:
    case ENFILE: return QStringLiteral("es sind zu viele Dateien geöffnet");
    case ENOMEM: return QStringLiteral("der Arbeitsspeicher reicht nicht aus");
    // An unlisted number keeps its value in the text, so 42 gives "das Betriebssystem meldet den
    // Fehler 42".
    default: return QStringLiteral("das Betriebssystem meldet den Fehler %1").arg(error);
    }
}

} // namespace kalmero
