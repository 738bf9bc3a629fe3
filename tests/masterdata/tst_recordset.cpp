#include "masterdata/recordset.h"
#include "tablefiles.h"
#include "testsupport.h"

#include <QItemSelectionModel>
#include <QSqlDatabase>
#include <QTemporaryDir>

#include <memory>
#include <unistd.h>

using kalmero::RecordSet;
using kalmero::TableLayout;
using namespace tablefiles;

Q_DECLARE_METATYPE(kalmero::TableLayout)

// The table store on its own: files, records, saving and fetching, each test
// in a fresh working directory.
class TestRecordSet : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_oldDir;

    static QString text(const RecordSet &rs, int row, const QString &field)
    {
        return rs.data(rs.index(row, rs.fieldIndex(field))).toString();
    }
    static bool type(RecordSet &rs, int row, const QString &field, const QString &typed)
    {
        return rs.setData(rs.index(row, rs.fieldIndex(field)), typed);
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_oldDir = QDir::currentPath();
        QDir::setCurrent(m_dir->path());
    }
    void cleanup()
    {
        QDir::setCurrent(m_oldDir);
        m_dir.reset();
    }

    void missingFileIsCreated_data()
    {
        QTest::addColumn<TableLayout>("layout");
        QTest::newRow("machines") << kalmero::machineTable();
        QTest::newRow("rolls") << kalmero::rollTable();
        QTest::newRow("measuring tools") << kalmero::toolTable();
    }
    void missingFileIsCreated()
    {
        QFETCH(TableLayout, layout);
        {
            RecordSet rs(layout);
            QVERIFY(rs.isOpen());
            QVERIFY(!rs.isReadOnly());
            QCOMPARE(rs.problem(), QString());
            QCOMPARE(rs.rowCount(), 0);
            QCOMPARE(rs.currentRow(), -1);
            QStringList headers;
            for (int c = 0; c < rs.columnCount(); ++c)
                headers << rs.headerData(c, Qt::Horizontal).toString();
            QCOMPARE(headers, layout.fields);
        }
        QCOMPARE(entries(), QStringList{layout.fileName});
        // The numeric columns refuse text.
        const QString insert
            = QStringLiteral("INSERT INTO \"%1\" (\"%2\") VALUES (?)").arg(layout.tableName, layout.fields.first());
        QVERIFY(!run(layout.fileName, {insert}, {{QStringLiteral("abc")}}));
        QVERIFY(run(layout.fileName, {insert}, {{12.5}}));
    }

    void recordsAreAddedEditedAndDeleted()
    {
        {
            RecordSet rs(kalmero::machineTable());
            QVERIFY(rs.addNew());
            QCOMPARE(rs.currentRow(), 0);
            QCOMPARE(rs.headerData(0, Qt::Vertical).toString(), QString("*"));
            QVERIFY(type(rs, 0, "Abstand", "300"));
            QVERIFY(rs.update());
            QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{300.0}});
            QCOMPARE(rs.headerData(0, Qt::Vertical).toString(), QString("1"));
            QVERIFY(rs.addNew());
            QVERIFY(type(rs, 1, "Abstand", "450"));
        }
        // Closing saved the pending edit of the record just added.
        QCOMPARE(rows("maschine.mdb", "maschine"), (QList<QVariantList>{{300.0}, {450.0}}));
        {
            RecordSet rs(kalmero::machineTable());
            QCOMPARE(rs.rowCount(), 2);
            QCOMPARE(rs.currentRow(), 0);
            QCOMPARE(text(rs, 1, "Abstand"), QString("450"));
            rs.setCurrentRow(1);
            QVERIFY(type(rs, 1, "Abstand", "500"));
            // Pending until the record is left.
            QCOMPARE(rows("maschine.mdb", "maschine").value(1), QVariantList{450.0});
            rs.setCurrentRow(0);
            QCOMPARE(rows("maschine.mdb", "maschine").value(1), QVariantList{500.0});
            QVERIFY(rs.deleteCurrent());
            QCOMPARE(rs.currentRow(), -1);
            QCOMPARE(rs.rowCount(), 1);
            QCOMPARE(text(rs, 0, "Abstand"), QString("500"));
        }
        QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{500.0}});
    }

    void typedTextIsKeptUntilSaved()
    {
        writeMachines({300.0});
        RecordSet rs(kalmero::machineTable());
        QVERIFY(type(rs, 0, "Abstand", "12,50"));
        QCOMPARE(text(rs, 0, "Abstand"), QString("12,50"));
        QVERIFY(rs.update());
        QCOMPARE(text(rs, 0, "Abstand"), QString("12,5"));
        QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{12.5}});
    }

    void valuesAreReadInTheLocale_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("decimal comma") << "12,5" << QVariant(12.5) << "12,5";
        QTest::newRow("grouping") << "1.250" << QVariant(1250.0) << "1250";
        QTest::newRow("blanks around") << " 300 " << QVariant(300.0) << "300";
        QTest::newRow("negative") << "-4" << QVariant(-4.0) << "-4";
        QTest::newRow("exponent") << "1,5E2" << QVariant(150.0) << "150";
        QTest::newRow("empty") << "" << QVariant() << "";
        QTest::newRow("blanks only") << "   " << QVariant() << "";
    }
    void valuesAreReadInTheLocale()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        writeMachines({300.0});
        {
            RecordSet rs(kalmero::machineTable());
            QVERIFY(type(rs, 0, "Abstand", typed));
            QVERIFY(rs.update());
        }
        const QVariant inFile = rows("maschine.mdb", "maschine").value(0).value(0);
        QCOMPARE(inFile.isNull(), stored.isNull());
        if (!stored.isNull())
            QCOMPARE(inFile.toDouble(), stored.toDouble());
        RecordSet rs(kalmero::machineTable());
        QCOMPARE(text(rs, 0, "Abstand"), shown);
    }

    void refusedValues_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("text") << "abc";
        QTest::newRow("number with unit") << "12,5 mm";
        QTest::newRow("separators only") << ",.,";
        QTest::newRow("beyond the real range") << "1E309";
    }
    void refusedValues()
    {
        QFETCH(QString, typed);
        writeMachines({300.0});
        const QByteArray before = digest("maschine.mdb");
        RecordSet rs(kalmero::machineTable());
        QVERIFY(type(rs, 0, "Abstand", typed));
        QVERIFY(!rs.update());
        QVERIFY2(rs.problem().contains(QStringLiteral("„%1“ ist keine Zahl").arg(typed)), qPrintable(rs.problem()));
        QVERIFY(rs.problem().startsWith("maschine.mdb"));
        // The record shows what the file holds.
        QCOMPARE(text(rs, 0, "Abstand"), QString("300"));
        QCOMPARE(digest("maschine.mdb"), before);
        // The next save that succeeds clears the line.
        QVERIFY(type(rs, 0, "Abstand", "310"));
        QVERIFY(rs.update());
        QCOMPARE(rs.problem(), QString());
    }

    void refusedNewRecordIsNotKept()
    {
        RecordSet rs(kalmero::machineTable());
        QVERIFY(rs.addNew());
        QVERIFY(type(rs, 0, "Abstand", "abc"));
        QVERIFY(!rs.update());
        QCOMPARE(rs.rowCount(), 0);
        QCOMPARE(rs.currentRow(), -1);
        QVERIFY(rows("maschine.mdb", "maschine").isEmpty());
    }

    void emptyRecords()
    {
        RecordSet rs(kalmero::machineTable());
        // "neu" twice: the first new record is saved empty by the second.
        QVERIFY(rs.update() == false);
        QVERIFY(rs.addNew());
        QVERIFY(rs.update());
        QVERIFY(rs.addNew());
        QCOMPARE(rows("maschine.mdb", "maschine").size(), 1);
        QVERIFY(rows("maschine.mdb", "maschine").value(0).value(0).isNull());
        // "löschen" right after "neu": saved, then deleted.
        QVERIFY(rs.update());
        QCOMPARE(rows("maschine.mdb", "maschine").size(), 2);
        QVERIFY(rs.deleteCurrent());
        QCOMPARE(rows("maschine.mdb", "maschine").size(), 1);
        QCOMPARE(rs.rowCount(), 1);
        // A new record nothing was typed into is not saved on closing.
        QVERIFY(rs.addNew());
        rs.close();
        QCOMPARE(rows("maschine.mdb", "maschine").size(), 1);
    }

    void nothingToDeleteOrSave()
    {
        RecordSet rs(kalmero::machineTable());
        QVERIFY(!rs.deleteCurrent());
        QVERIFY(!rs.update());
        QCOMPARE(rs.rowCount(), 0);
    }

    void unusableFiles_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("reason");
        QTest::newRow("garbage") << "garbage" << "ist keine Tabellendatei dieses Programms";
        QTest::newRow("empty file") << "empty" << "ist keine Tabellendatei dieses Programms";
        QTest::newRow("damaged database") << "damaged" << "beschädigt";
        QTest::newRow("no such table") << "other table" << "enthält keine Tabelle „maschine“";
        QTest::newRow("field missing") << "no field" << "fehlt der Tabelle „maschine“ das Feld „Abstand“";
        QTest::newRow("without row ids") << "without rowid" << "keine Zeilennummern";
        QTest::newRow("a view of that name") << "view" << "enthält keine Tabelle „maschine“";
    }
    void unusableFiles()
    {
        QFETCH(QString, setup);
        QFETCH(QString, reason);
        const QString file = "maschine.mdb";
        if (setup == "garbage" || setup == "empty" || setup == "damaged") {
            QByteArray bytes;
            if (setup == "garbage")
                for (int i = 0; i < 4096; ++i)
                    bytes += char((i * 7919) % 251);
            if (setup == "damaged")
                bytes = QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\xff');
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        } else if (setup == "other table") {
            QVERIFY(run(file, {"CREATE TABLE walzen (Radius REAL)", "INSERT INTO walzen VALUES (80)"}));
        } else if (setup == "no field") {
            QVERIFY(run(file, {"CREATE TABLE maschine (Name TEXT)", "INSERT INTO maschine VALUES ('A')"}));
        } else if (setup == "without rowid") {
            QVERIFY(run(file, {"CREATE TABLE maschine (Abstand REAL PRIMARY KEY) WITHOUT ROWID",
                               "INSERT INTO maschine VALUES (300)"}));
        } else if (setup == "view") {
            QVERIFY(run(file, {"CREATE TABLE m (Abstand REAL)", "CREATE VIEW maschine AS SELECT * FROM m"}));
        }
        const QByteArray before = digest(file);
        const QStringList names = entries();
        {
            RecordSet rs(kalmero::machineTable());
            QVERIFY(!rs.isOpen());
            QCOMPARE(rs.rowCount(), 0);
            QVERIFY2(rs.problem().contains(reason), qPrintable(rs.problem()));
            QVERIFY(rs.problem().contains(file));
            QVERIFY(rs.problem().endsWith("die Datei bleibt unverändert."));
            QVERIFY(!rs.addNew());
            QVERIFY(!rs.update());
            QVERIFY(!rs.deleteCurrent());
            QVERIFY(!rs.setData(rs.index(0, 0), "300"));
        }
        QCOMPARE(digest(file), before);
        QCOMPARE(entries(), names);
    }

    void folderInPlaceOfTheFile()
    {
        QVERIFY(QDir::current().mkdir("maschine.mdb"));
        RecordSet rs(kalmero::machineTable());
        QVERIFY(!rs.isOpen());
        QVERIFY2(rs.problem().contains("maschine.mdb ist ein Ordner"), qPrintable(rs.problem()));
        QVERIFY(QFileInfo("maschine.mdb").isDir());
    }

    void lockedFileIsLeftAlone()
    {
        writeMachines({300.0});
        const QByteArray before = digest("maschine.mdb");
        {
            // Another program in the middle of a write.
            QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
            other.setDatabaseName("maschine.mdb");
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec("BEGIN EXCLUSIVE"));
            QVERIFY(q.exec("INSERT INTO maschine VALUES (999)"));
            {
                RecordSet rs(kalmero::machineTable());
                QVERIFY(!rs.isOpen());
                QVERIFY2(rs.problem().contains("gesperrt"), qPrintable(rs.problem()));
            }
            QVERIFY(q.exec("ROLLBACK"));
            other.close();
        }
        QSqlDatabase::removeDatabase("other");
        QCOMPARE(digest("maschine.mdb"), before);
        RecordSet rs(kalmero::machineTable());
        QVERIFY(rs.isOpen());
        QCOMPARE(rs.rowCount(), 1);
    }

    void readOnlyFileIsShownButNotChanged()
    {
        if (geteuid() == 0)
            QSKIP("file permissions do not bind the superuser");
        writeMachines({300.0});
        QVERIFY(QFile::setPermissions("maschine.mdb", QFile::ReadOwner));
        const QByteArray before = digest("maschine.mdb");
        {
            RecordSet rs(kalmero::machineTable());
            QVERIFY(rs.isOpen());
            QVERIFY(rs.isReadOnly());
            QCOMPARE(rs.problem(), QString("maschine.mdb ist schreibgeschützt: Änderungen werden nicht gespeichert."));
            QCOMPARE(text(rs, 0, "Abstand"), QString("300"));
            QVERIFY(!rs.setData(rs.index(0, 0), "350"));
            QVERIFY(!rs.addNew());
            QVERIFY(!rs.deleteCurrent());
        }
        QCOMPARE(digest("maschine.mdb"), before);
        QFile::setPermissions("maschine.mdb", QFile::ReadOwner | QFile::WriteOwner);
    }

    void unreadableFileAndReadOnlyFolder()
    {
        if (geteuid() == 0)
            QSKIP("file permissions do not bind the superuser");
        writeMachines({300.0});
        QVERIFY(QFile::setPermissions("maschine.mdb", {}));
        {
            RecordSet rs(kalmero::machineTable());
            QVERIFY(!rs.isOpen());
            QVERIFY2(rs.problem().startsWith("maschine.mdb kann nicht gelesen werden"), qPrintable(rs.problem()));
        }
        QVERIFY(QFile::setPermissions("maschine.mdb", QFile::ReadOwner | QFile::WriteOwner));
        QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{300.0}});

        // A missing file that cannot be created.
        const QFile::Permissions folder = QFile::permissions(".");
        QVERIFY(QFile::setPermissions(".", QFile::ReadOwner | QFile::ExeOwner));
        {
            RecordSet rs(kalmero::rollTable());
            QVERIFY(!rs.isOpen());
            QVERIFY2(rs.problem().startsWith("walzen.mdb kann nicht angelegt werden"), qPrintable(rs.problem()));
            QVERIFY(!rs.addNew());
        }
        QVERIFY(QFile::setPermissions(".", folder));
        QVERIFY(!QFile::exists("walzen.mdb"));
    }

    // Only the first rows are read when the table opens; edits in between
    // neither disturb the rows read later nor wait for them to be saved.
    void rowsAreFetchedInChunks()
    {
        QStringList statements{"CREATE TABLE maschine (Abstand REAL) STRICT",
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000) "
                               "INSERT INTO maschine SELECT i FROM n"};
        QVERIFY(run("maschine.mdb", statements));
        RecordSet rs(kalmero::machineTable());
        QVERIFY(rs.rowCount() < 1000);
        QVERIFY(rs.canFetchMore({}));
        const int firstChunk = rs.rowCount();

        QVERIFY(type(rs, 0, "Abstand", "4711"));
        QVERIFY(rs.update());
        QCOMPARE(rows("maschine.mdb", "maschine").value(0), QVariantList{4711.0});
        QVERIFY(rs.addNew());
        QVERIFY(type(rs, firstChunk, "Abstand", "5000"));
        QVERIFY(rs.update());

        while (rs.canFetchMore({}))
            rs.fetchMore({});
        QCOMPARE(rs.rowCount(), 1001);
        // The record added stays where it was added; the rest follow in order.
        QCOMPARE(text(rs, firstChunk, "Abstand"), QString("5000"));
        QCOMPARE(text(rs, firstChunk + 1, "Abstand"), QString::number(firstChunk + 1));
        QCOMPARE(text(rs, 1000, "Abstand"), QString("1000"));
    }

    void furtherFieldsAreShownAndEdited()
    {
        QVERIFY(run("maschine.mdb", {"CREATE TABLE maschine (Nr INTEGER, Abstand REAL, \"Be\"\"merkung\" TEXT)",
                                     "INSERT INTO maschine VALUES (1, 300, 'alt')"}));
        {
            RecordSet rs(kalmero::machineTable());
            QCOMPARE(rs.columnCount(), 3);
            QCOMPARE(rs.headerData(2, Qt::Horizontal).toString(), QString("Be\"merkung"));
            QCOMPARE(rs.data(rs.index(0, 0)).toString(), QString("1"));
            QVERIFY(rs.setData(rs.index(0, 0), "7"));
            QVERIFY(rs.setData(rs.index(0, 2), "12,5 neu"));
            QVERIFY(rs.update());
            // Text goes into no numeric column, even where the table would take it.
            QVERIFY(rs.setData(rs.index(0, 1), "abc"));
            QVERIFY(!rs.update());
            QVERIFY(rs.problem().contains("„abc“ ist keine Zahl"));
        }
        QCOMPARE(rows("maschine.mdb", "maschine"), (QList<QVariantList>{{7, 300.0, QString("12,5 neu")}}));
    }

    void boundFieldDeclaredAsText()
    {
        QVERIFY(run("maschine.mdb", {"CREATE TABLE maschine (Abstand TEXT)", "INSERT INTO maschine VALUES ('300')"}));
        {
            RecordSet rs(kalmero::machineTable());
            QCOMPARE(text(rs, 0, "Abstand"), QString("300"));
            QVERIFY(type(rs, 0, "Abstand", "12,5"));
            QVERIFY(rs.update());
        }
        QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{QString("12,5")}});
    }

    // A second copy of the program on the same file.
    void secondCopy()
    {
        writeMachines({300.0, 400.0});
        RecordSet first(kalmero::machineTable());
        RecordSet second(kalmero::machineTable());
        QVERIFY(first.isOpen() && second.isOpen());

        // The later change of the same record does not overwrite the earlier.
        QVERIFY(type(first, 0, "Abstand", "310"));
        QVERIFY(first.update());
        QVERIFY(type(second, 0, "Abstand", "320"));
        QVERIFY(!second.update());
        QVERIFY2(second.problem().contains("von einem anderen Programm geändert oder gelöscht"),
                 qPrintable(second.problem()));
        QCOMPARE(text(second, 0, "Abstand"), QString("300"));

        // A record deleted by the one and then re-used for a new record is
        // not changed or deleted through the other's old copy.
        first.setCurrentRow(1);
        QVERIFY(first.deleteCurrent());
        QVERIFY(first.addNew());
        QVERIFY(type(first, 1, "Abstand", "777"));
        QVERIFY(first.update());
        second.setCurrentRow(1);
        QVERIFY(!second.deleteCurrent());
        QVERIFY(type(second, 1, "Abstand", "888"));
        QVERIFY(!second.update());
        QCOMPARE(rows("maschine.mdb", "maschine"), (QList<QVariantList>{{310.0}, {777.0}}));

        // Records each adds are both kept.
        QVERIFY(second.addNew());
        QVERIFY(type(second, 2, "Abstand", "999"));
        QVERIFY(second.update());
        QCOMPARE(rows("maschine.mdb", "maschine").size(), 3);
    }
};

KALMERO_TEST_MAIN(TestRecordSet)
#include "tst_recordset.moc"
