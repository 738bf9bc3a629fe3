#include "journal/journalfile.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace kalmero::journal {

namespace {

const QString kTable = QStringLiteral("auftragsbuch");
const QString kMarks = QStringLiteral("ungueltig");

// The tolerances within which an earlier job counts as a like one.
constexpr double kMaterialTolerance = 0.05;
constexpr double kRadiusTolerance = 0.10;

QStringList recordedColumns()
{
    QStringList columns{QStringLiteral("zeit"), QStringLiteral("art"), QStringLiteral("auftrag")};
    for (int i = 0; i < kQuantityCount; ++i) {
        columns << QString::fromLatin1(quantityColumn(Quantity(i)).column);
        columns << textColumn(Quantity(i));
    }
    return columns;
}

QStringList schema()
{
    QStringList columns{QStringLiteral("id INTEGER PRIMARY KEY"), QStringLiteral("zeit TEXT NOT NULL"),
                        QStringLiteral("art TEXT NOT NULL CHECK (art IN ('Messung', 'Druck'))"),
                        QStringLiteral("auftrag TEXT NOT NULL DEFAULT ''")};
    for (int i = 0; i < kQuantityCount; ++i) {
        columns << QString::fromLatin1(quantityColumn(Quantity(i)).column) + QStringLiteral(" REAL");
        columns << textColumn(Quantity(i)) + QStringLiteral(" TEXT NOT NULL DEFAULT ''");
    }
    return {
        // Readers (the journal window) never hold up the writer, and a commit
        // needs no wait for the disk: an entry costs a fraction of a
        // millisecond instead of the tens that a synced commit takes. A power
        // cut may lose the last entries, never the file.
        QStringLiteral("PRAGMA journal_mode = WAL"),
        QStringLiteral("CREATE TABLE auftragsbuch (") + columns.join(QStringLiteral(", ")) + QStringLiteral(") STRICT"),
        QStringLiteral("CREATE TABLE ungueltig (eintrag INTEGER PRIMARY KEY REFERENCES auftragsbuch (id), "
                       "zeit TEXT NOT NULL, grund TEXT NOT NULL CHECK (grund <> '')) STRICT"),
        // The experience looks for the machine and the roll; the count of the
        // journal window reads this small index instead of the whole table.
        QStringLiteral("CREATE INDEX auftragsbuch_maschine ON auftragsbuch (abstand, rolle)"),
        // The journal is a record: what was entered stays as it was.
        QStringLiteral("CREATE TRIGGER auftragsbuch_bleibt BEFORE UPDATE ON auftragsbuch "
                       "BEGIN SELECT RAISE(ABORT, 'Einträge werden nicht geändert'); END"),
        QStringLiteral("CREATE TRIGGER auftragsbuch_vollstaendig BEFORE DELETE ON auftragsbuch "
                       "BEGIN SELECT RAISE(ABORT, 'Einträge werden nicht gelöscht'); END"),
        QStringLiteral("CREATE TRIGGER ungueltig_bleibt BEFORE UPDATE ON ungueltig "
                       "BEGIN SELECT RAISE(ABORT, 'Markierungen werden nicht geändert'); END"),
        QStringLiteral("CREATE TRIGGER ungueltig_vollstaendig BEFORE DELETE ON ungueltig "
                       "BEGIN SELECT RAISE(ABORT, 'Markierungen werden nicht gelöscht'); END"),
    };
}

QVariant numberOrNull(const std::optional<double> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType(QMetaType::Double));
}

// An empty text is stored as an empty text: the toolkit would bind an
// empty field's text as NULL.
QVariant text(const QString &value)
{
    return value.isNull() ? QVariant(QString(QLatin1String(""))) : QVariant(value);
}

QString signedNumber(double value)
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Rounded first, so that a tiny negative mean shows as 0,0 without a sign.
    const double rounded = std::round(value * 10) / 10;
    const QString text = locale.toString(rounded == 0 ? 0.0 : rounded, 'f', 1);
    return rounded > 0 ? QLatin1Char('+') + text : text;
}

} // namespace

QString JournalFile::fileName()
{
    return QStringLiteral("auftragsbuch.sqlite");
}

TableLayout JournalFile::layout()
{
    return {fileName(), kTable, recordedColumns(), schema()};
}

JournalFile::JournalFile(TableFile::Access access)
    : m_file(std::make_unique<TableFile>(layout(), access))
{
    if (!m_file->isOpen()) {
        m_problem = m_file->problem();
        return;
    }
    // A table of the same name in a file of another program is not enough:
    // the marks belong to a journal too.
    QSqlQuery q(database());
    if (!q.exec(QStringLiteral("SELECT eintrag, zeit, grund FROM ungueltig LIMIT 0"))) {
        m_problem
            = fileName() + QStringLiteral(" ist kein Auftragsbuch dieses Programms; die Datei bleibt unverändert.");
        m_file->close();
        return;
    }
    if (access == TableFile::Access::Write && m_file->isReadOnly()) {
        m_problem = fileName() + QStringLiteral(" oder ihr Ordner ist schreibgeschützt.");
        m_file->close();
        return;
    }
    if (access == TableFile::Access::Write)
        q.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
}

JournalFile::~JournalFile() = default;

QSqlDatabase JournalFile::database() const
{
    return m_file->database();
}

bool JournalFile::fail(const QString &what, const QString &why)
{
    m_problem = fileName() + QLatin1Char(' ') + what + QStringLiteral(" (") + why + QStringLiteral(").");
    return false;
}

bool JournalFile::append(const Entry &entry, const calc::Separators &seps)
{
    if (!isOpen())
        return false;
    QSqlDatabase db = database();
    const QStringList columns = recordedColumns();
    QStringList names, marks;
    for (const QString &c : columns) {
        names << quoted(c);
        marks << QStringLiteral("?");
    }
    QSqlQuery q(db);
    if (!db.transaction())
        return fail(QStringLiteral("kann nicht beschrieben werden"), TableFile::reason(db.lastError()));
    const auto rollBack = [&](const QSqlError &error) {
        const QString why = TableFile::reason(error);
        q.finish();
        db.rollback();
        return fail(QStringLiteral("kann nicht beschrieben werden"), why);
    };
    if (!q.prepare(QStringLiteral("INSERT INTO auftragsbuch (") + names.join(QStringLiteral(", "))
                   + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')')))
        return rollBack(q.lastError());
    q.addBindValue(isoTime(entry.time));
    q.addBindValue(kindName(entry.kind));
    q.addBindValue(text(entry.order));
    for (int i = 0; i < kQuantityCount; ++i) {
        q.addBindValue(numberOrNull(entry.number(Quantity(i), seps)));
        q.addBindValue(text(entry.text(Quantity(i))));
    }
    if (!q.exec())
        return rollBack(q.lastError());
    q.finish();
    if (!db.commit())
        return rollBack(db.lastError());
    return true;
}

bool JournalFile::markInvalid(qint64 id, const QString &reason, const QDateTime &when)
{
    if (!isOpen())
        return false;
    QSqlQuery q(database());
    if (!q.prepare(QStringLiteral("INSERT INTO ungueltig (eintrag, zeit, grund) VALUES (?, ?, ?)")))
        return fail(QStringLiteral("kann nicht beschrieben werden"), TableFile::reason(q.lastError()));
    q.addBindValue(id);
    q.addBindValue(isoTime(when));
    q.addBindValue(reason);
    if (!q.exec())
        return fail(QStringLiteral("kann nicht beschrieben werden"), TableFile::reason(q.lastError()));
    return true;
}

std::optional<Experience> JournalFile::experience(const ExperienceQuery &query)
{
    if (!isOpen())
        return std::nullopt;
    QSqlQuery q(database());
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral(
            "SELECT korrektur, zeit FROM auftragsbuch AS a WHERE art = 'Messung' AND abstand = ? AND rolle = ? "
            "AND material BETWEEN ? AND ? AND radius BETWEEN ? AND ? AND korrektur IS NOT NULL "
            "AND NOT EXISTS (SELECT 1 FROM ungueltig AS u WHERE u.eintrag = a.id) ORDER BY id DESC")))
        return std::nullopt;
    const double m = qAbs(query.material), r = qAbs(query.desiredRadius);
    q.addBindValue(query.shaftDistance);
    q.addBindValue(query.rollRadius);
    q.addBindValue(m * (1 - kMaterialTolerance));
    q.addBindValue(m * (1 + kMaterialTolerance));
    q.addBindValue(r * (1 - kRadiusTolerance));
    q.addBindValue(r * (1 + kRadiusTolerance));
    if (!q.exec())
        return std::nullopt;
    Experience e;
    double sum = 0;
    while (q.next()) {
        const double correction = q.value(0).toDouble();
        if (e.count == 0) {
            e.lastCorrection = correction;
            e.lastDate = QDate::fromString(q.value(1).toString().left(10), Qt::ISODate);
        }
        sum += correction;
        ++e.count;
    }
    if (e.count == 0)
        return std::nullopt;
    e.meanCorrection = sum / e.count;
    return e;
}

QString experienceLine(const Experience &experience)
{
    const QString measurements
        = experience.count == 1 ? QStringLiteral("1 Messung") : QStringLiteral("%1 Messungen").arg(experience.count);
    return QStringLiteral("Erfahrung: %1, Korrektur im Mittel %2 mm (zuletzt %3 mm am %4)")
        .arg(measurements, signedNumber(experience.meanCorrection), signedNumber(experience.lastCorrection),
             experience.lastDate.toString(QStringLiteral("dd.MM.yyyy")));
}

} // namespace kalmero::journal
