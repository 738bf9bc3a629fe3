#include "journal/journalschema.h"

namespace kalmero::journal {

namespace {

// An entry sent again after its answer was lost is stored once: its key is
// found and nothing is written.
QString keyIndex()
{
    return QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ") + quoted(QStringLiteral("auftragsbuch_schluessel"))
        + QStringLiteral(" ON ") + quoted(kEntryTable) + QStringLiteral(" (") + quoted(kKeyColumn) + QLatin1Char(')');
}

} // namespace

QStringList recordedColumns()
{
    QStringList columns{QStringLiteral("zeit"), QStringLiteral("art"), QStringLiteral("auftrag")};
    for (int i = 0; i < kQuantityCount; ++i) {
        columns << QString::fromLatin1(quantityColumn(Quantity(i)).column);
        columns << textColumn(Quantity(i));
    }
    return columns << kKeyColumn;
}

QList<AddedColumn> addedColumns()
{
    QList<AddedColumn> added;
    const auto quantity = [&added](Quantity q) {
        added << AddedColumn{QString::fromLatin1(quantityColumn(q).column), QStringLiteral("REAL"),
                             QStringLiteral("double precision")}
              << AddedColumn{textColumn(q), QStringLiteral("TEXT NOT NULL DEFAULT ''"),
                             QStringLiteral("text NOT NULL DEFAULT ''")};
    };
    quantity(Quantity::NetReading);
    added << AddedColumn{kKeyColumn, QStringLiteral("TEXT"), QStringLiteral("text")};
    // The springback window's values and the writer's PC and user.
    for (const Quantity q :
         {Quantity::Section, Quantity::Grade, Quantity::Batch, Quantity::InfeedSet, Quantity::EffectiveYield,
          Quantity::Host, Quantity::User, Quantity::ReadingConfirmed, Quantity::SectionShape, Quantity::SectionHeight,
          Quantity::SectionWidth, Quantity::SectionWall, Quantity::NextPartInfeed})
        quantity(q);
    return added;
}

bool addedLater(const QString &column)
{
    for (const AddedColumn &added : addedColumns())
        if (column == added.name)
            return true;
    return false;
}

QStringList fileGuards()
{
    return {
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS auftragsbuch_einmalig BEFORE INSERT ON auftragsbuch "
                       "WHEN NEW.id > 0 AND EXISTS (SELECT 1 FROM auftragsbuch WHERE id = NEW.id) "
                       "BEGIN SELECT RAISE(ABORT, 'Einträge werden nicht ersetzt'); END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS auftragsbuch_nummer AFTER INSERT ON auftragsbuch "
                       "WHEN NEW.id < 1 BEGIN SELECT RAISE(ABORT, 'Einträge werden ab 1 nummeriert'); END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS ungueltig_einmalig BEFORE INSERT ON ungueltig "
                       "WHEN EXISTS (SELECT 1 FROM ungueltig WHERE eintrag = NEW.eintrag) "
                       "BEGIN SELECT RAISE(ABORT, 'Markierungen werden nicht ersetzt'); END"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS ungueltig_mit_eintrag BEFORE INSERT ON ungueltig "
                       "WHEN NOT EXISTS (SELECT 1 FROM auftragsbuch WHERE id = NEW.eintrag) "
                       "BEGIN SELECT RAISE(ABORT, 'Markierungen gelten nur vorhandenen Einträgen'); END"),
    };
}

QString fileUpdateGuard()
{
    return QStringLiteral("CREATE TRIGGER auftragsbuch_bleibt BEFORE UPDATE ON auftragsbuch "
                          "BEGIN SELECT RAISE(ABORT, 'Einträge werden nicht geändert'); END");
}

QStringList fileSchema(bool outbox)
{
    QStringList columns{QStringLiteral("id INTEGER PRIMARY KEY"), QStringLiteral("zeit TEXT NOT NULL"),
                        QStringLiteral("art TEXT NOT NULL CHECK (art IN ('Messung', 'Druck'))"),
                        QStringLiteral("auftrag TEXT NOT NULL DEFAULT ''")};
    for (int i = 0; i < kQuantityCount; ++i) {
        columns << QString::fromLatin1(quantityColumn(Quantity(i)).column) + QStringLiteral(" REAL");
        columns << textColumn(Quantity(i)) + QStringLiteral(" TEXT NOT NULL DEFAULT ''");
    }
    columns << kKeyColumn + QStringLiteral(" TEXT");
    const QString deleted = outbox ? QStringLiteral("WHEN 0 ") : QString();
    return QStringList{
               // Readers (the journal window) never hold up the writer, and a commit
               // needs no wait for the disk: an entry costs a fraction of a
               // millisecond instead of the tens that a synced commit takes. A power
               // cut may lose the last entries, never the file.
               QStringLiteral("PRAGMA journal_mode = WAL"),
               QStringLiteral("CREATE TABLE auftragsbuch (") + columns.join(QStringLiteral(", "))
                   + QStringLiteral(") STRICT"),
               QStringLiteral("CREATE TABLE ungueltig (eintrag INTEGER PRIMARY KEY REFERENCES auftragsbuch (id), "
                              "zeit TEXT NOT NULL, grund TEXT NOT NULL CHECK (grund <> '')) STRICT"),
               // The experience looks for the machine and the roll; the count of the
               // journal window reads this small index instead of the whole table.
               QStringLiteral("CREATE INDEX auftragsbuch_maschine ON auftragsbuch (abstand, rolle)"),
               // The journal is a record: what was entered stays as it was.
               fileUpdateGuard(),
               QStringLiteral("CREATE TRIGGER auftragsbuch_vollstaendig BEFORE DELETE ON auftragsbuch ") + deleted
                   + QStringLiteral("BEGIN SELECT RAISE(ABORT, 'Einträge werden nicht gelöscht'); END"),
               QStringLiteral("CREATE TRIGGER ungueltig_bleibt BEFORE UPDATE ON ungueltig "
                              "BEGIN SELECT RAISE(ABORT, 'Markierungen werden nicht geändert'); END"),
               QStringLiteral("CREATE TRIGGER ungueltig_vollstaendig BEFORE DELETE ON ungueltig "
                              "BEGIN SELECT RAISE(ABORT, 'Markierungen werden nicht gelöscht'); END"),
           }
    + fileGuards();
}

QStringList makeServerSchema()
{
    const auto q = [](const QString &name) { return quoted(name); };
    QStringList columns{q(QStringLiteral("id"))
                            + QStringLiteral(" bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"),
                        q(QStringLiteral("zeit")) + QStringLiteral(" text NOT NULL"),
                        q(QStringLiteral("art")) + QStringLiteral(" text NOT NULL CHECK (") + q(QStringLiteral("art"))
                            + QStringLiteral(" IN ('Messung', 'Druck'))"),
                        q(QStringLiteral("auftrag")) + QStringLiteral(" text NOT NULL DEFAULT ''")};
    for (int i = 0; i < kQuantityCount; ++i) {
        columns << q(QString::fromLatin1(quantityColumn(Quantity(i)).column)) + QStringLiteral(" double precision");
        columns << q(textColumn(Quantity(i))) + QStringLiteral(" text NOT NULL DEFAULT ''");
    }
    columns << q(kKeyColumn) + QStringLiteral(" text");
    const QString table = q(kEntryTable), marks = q(kMarkTable);
    const QString refuse = q(QStringLiteral("auftragsbuch_bleibt"));
    // The journal is a record there too. A trigger rather than the user's
    // rights: the PCs usually share one user, who owns the tables it made and
    // could always grant itself the right to change them again; the trigger
    // holds for every user, the owner included.
    const auto guard = [&](const QString &on, const QString &what) {
        const QString name = q(on + QStringLiteral("_bleibt"));
        const QString whole = q(on + QStringLiteral("_vollstaendig"));
        return QStringList{
            QStringLiteral("DROP TRIGGER IF EXISTS ") + name + QStringLiteral(" ON ") + q(on),
            QStringLiteral("CREATE TRIGGER ") + name + QStringLiteral(" BEFORE UPDATE OR DELETE ON ") + q(on)
                + QStringLiteral(" FOR EACH ROW EXECUTE FUNCTION ") + refuse + QStringLiteral("('") + what
                + QStringLiteral(" werden nicht geändert oder gelöscht')"),
            QStringLiteral("DROP TRIGGER IF EXISTS ") + whole + QStringLiteral(" ON ") + q(on),
            QStringLiteral("CREATE TRIGGER ") + whole + QStringLiteral(" BEFORE TRUNCATE ON ") + q(on)
                + QStringLiteral(" FOR EACH STATEMENT EXECUTE FUNCTION ") + refuse + QStringLiteral("('") + what
                + QStringLiteral(" werden nicht gelöscht')"),
        };
    };
    QStringList statements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS ") + table + QStringLiteral(" (")
            + columns.join(QStringLiteral(", ")) + QLatin1Char(')'),
        QStringLiteral("CREATE TABLE IF NOT EXISTS ") + marks + QStringLiteral(" (") + q(QStringLiteral("eintrag"))
            + QStringLiteral(" bigint PRIMARY KEY REFERENCES ") + table + QStringLiteral(" (") + q(QStringLiteral("id"))
            + QStringLiteral("), ") + q(QStringLiteral("zeit")) + QStringLiteral(" text NOT NULL, ")
            + q(QStringLiteral("grund")) + QStringLiteral(" text NOT NULL CHECK (") + q(QStringLiteral("grund"))
            + QStringLiteral(" <> ''))"),
        QStringLiteral("CREATE INDEX IF NOT EXISTS ") + q(QStringLiteral("auftragsbuch_maschine"))
            + QStringLiteral(" ON ") + table + QStringLiteral(" (") + q(QStringLiteral("abstand"))
            + QStringLiteral(", ") + q(QStringLiteral("rolle")) + QLatin1Char(')'),
        QStringLiteral("CREATE OR REPLACE FUNCTION ") + refuse
            + QStringLiteral("() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN RAISE EXCEPTION '%', TG_ARGV[0] "
                             "USING ERRCODE = 'restrict_violation'; END $$"),
    };
    statements << keyIndex() << guard(kEntryTable, QStringLiteral("Einträge"))
               << guard(kMarkTable, QStringLiteral("Markierungen"));
    return statements;
}

QStringList serverCompletion()
{
    QStringList statements;
    for (const AddedColumn &added : addedColumns())
        statements << QStringLiteral("ALTER TABLE ") + quoted(kEntryTable)
                + QStringLiteral(" ADD COLUMN IF NOT EXISTS ") + quoted(added.name) + QLatin1Char(' ')
                + added.serverType;
    return statements << keyIndex();
}

QStringList indexStatements()
{
    const auto q = [](const QString &name) { return quoted(name); };
    const auto index = [&](const char *name, const QStringList &columns) {
        QStringList quotedColumns;
        for (const QString &c : columns)
            quotedColumns << q(c);
        return QStringLiteral("CREATE INDEX IF NOT EXISTS ") + q(QString::fromLatin1(name)) + QStringLiteral(" ON ")
            + q(kEntryTable) + QStringLiteral(" (") + quotedColumns.join(QStringLiteral(", ")) + QLatin1Char(')');
    };
    return {index("auftragsbuch_zeit", {QStringLiteral("zeit")}),
            index("auftragsbuch_erfahrung",
                  {QString::fromLatin1(quantityColumn(Quantity::ShaftDistance).column),
                   QString::fromLatin1(quantityColumn(Quantity::RollRadius).column),
                   QString::fromLatin1(quantityColumn(Quantity::Material).column),
                   QString::fromLatin1(quantityColumn(Quantity::DesiredRadius).column)}),
            // The experience of like jobs reads its corrections, and what it
            // checks them by (the radius reached, the infeeds the parts were
            // bent with, a reading confirmed against doubt), from the index
            // alone, without a row of the table. It replaces the index of an
            // earlier version that held the corrections alone.
            QStringLiteral("DROP INDEX IF EXISTS ") + q(QStringLiteral("auftragsbuch_erfahrung_korrektur")),
            index("auftragsbuch_erfahrung_zustellung",
                  {QString::fromLatin1(quantityColumn(Quantity::ShaftDistance).column),
                   QString::fromLatin1(quantityColumn(Quantity::RollRadius).column),
                   QString::fromLatin1(quantityColumn(Quantity::Material).column),
                   QString::fromLatin1(quantityColumn(Quantity::DesiredRadius).column), QStringLiteral("art"),
                   QString::fromLatin1(quantityColumn(Quantity::Correction).column),
                   QString::fromLatin1(quantityColumn(Quantity::RadiusReached).column),
                   QString::fromLatin1(quantityColumn(Quantity::DirectInfeed).column),
                   QString::fromLatin1(quantityColumn(Quantity::InfeedSet).column),
                   QString::fromLatin1(quantityColumn(Quantity::ReadingConfirmed).column),
                   textColumn(Quantity::ReadingConfirmed)}),
            // The springback experience looks for the grade and the section.
            index("auftragsbuch_werkstoff", {textColumn(Quantity::Grade), textColumn(Quantity::Section)}),
            // It compares the section as numbers, by grade, shape and height.
            index("auftragsbuch_querschnitt",
                  {textColumn(Quantity::Grade), textColumn(Quantity::SectionShape),
                   QString::fromLatin1(quantityColumn(Quantity::SectionHeight).column)})};
}

} // namespace kalmero::journal
