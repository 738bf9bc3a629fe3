#include "journal/auftragsbuch.h"
#include "journal/journal.h"
#include "journal/journalmodel.h"
#include "tests/journal/journaltestsupport.h"
#include "tests/programfixture.h"
#include "ui/kit/twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QTableView>

#include <csignal>
#include <sys/resource.h>

using namespace journaltest;
using Q = journal::Quantity;
using journal::Kind;

// The window "Auftragsbuch" on a journal of known entries: its filters and
// count, an entry shown whole and marked "ungültig", the export read back by
// an independent reader, and the experience line of the main window.
class TestAuftragsbuch : public QObject
{
    Q_OBJECT

    ProgramFixture f;

    // Six entries on two machines; the last measurement on machine 400 is
    // the newest.
    [[nodiscard]] bool writeFixture()
    {
        const QList<journal::Entry> entries{
            entry("2026-11-02T07:15:00+01:00", Kind::Messung, "",
                  {{Q::Material, "40"},
                   {Q::ShaftDistance, "400"},
                   {Q::RollRadius, "80"},
                   {Q::DesiredRadius, "1000"},
                   {Q::Reading, "11"},
                   {Q::RadiusReached, "1116,68"},
                   {Q::Correction, "1"}}),
            entry("2026-11-20T13:40:00+01:00", Kind::Druck, "K-17 Treppe",
                  {{Q::Material, "40"},
                   {Q::ShaftDistance, "400"},
                   {Q::RollRadius, "80"},
                   {Q::DesiredRadius, "1000"},
                   {Q::StepwiseInfeed, "2 x 9,35"}}),
            entry("2026-12-01T09:00:00+01:00", Kind::Messung, "",
                  {{Q::Material, "42"},
                   {Q::ShaftDistance, "400"},
                   {Q::RollRadius, "80"},
                   {Q::DesiredRadius, "1080"},
                   {Q::Reading, "12,5"},
                   {Q::Correction, "1,2"}}),
            entry("2026-12-05T10:30:00+01:00", Kind::Messung, "",
                  {{Q::Material, "60,3"},
                   {Q::ShaftDistance, "600"},
                   {Q::RollRadius, "100"},
                   {Q::DesiredRadius, "1000"},
                   {Q::Reading, "9"},
                   {Q::Correction, "-0,8"}}),
            entry(
                "2026-12-10T16:05:00+01:00", Kind::Druck, "A-4711; \"Geländer\"\nzweite Zeile",
                {{Q::Material, "60,3"}, {Q::ShaftDistance, "600"}, {Q::RollRadius, "100"}, {Q::DesiredRadius, "abc"}}),
            entry("2026-12-12T11:20:00+01:00", Kind::Messung, "",
                  {{Q::Material, "38"},
                   {Q::ShaftDistance, "400"},
                   {Q::RollRadius, "80"},
                   {Q::DesiredRadius, "950"},
                   {Q::Reading, "10,5"},
                   {Q::Correction, "1,4"}}),
        };
        journal::JournalFile file;
        for (const journal::Entry &e : entries)
            if (!file.append(e, {",", "."}))
                return false;
        return true;
    }

    kalmero::Auftragsbuch *openWindow()
    {
        return qobject_cast<kalmero::Auftragsbuch *>(f.open(Window::Eingang, "auftragsbuch", Window::Auftragsbuch));
    }
    // The file as Python's csv module reads it: one list of cells per record.
    static QJsonArray readCsv(const QString &csv)
    {
        QProcess python;
        python.start("python3",
                     {"-c",
                      "import csv, json, sys\n"
                      "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                      "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n",
                      csv});
        if (!python.waitForFinished(30000) || python.exitCode() != 0)
            return {};
        return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
    }
    static QByteArray bytes(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }
    // Files in the folder that the export left behind besides its own.
    QStringList hiddenLeftovers() const
    {
        return QDir(f.workingDirectory()).entryList({".*kalmero-*"}, QDir::AllEntries | QDir::Hidden);
    }
    static QStringList shownColumn(kalmero::Auftragsbuch *w, int column)
    {
        QStringList texts;
        QAbstractItemModel *m = w->ui.eintraege->model();
        for (int row = 0; row < m->rowCount(); ++row)
            texts << m->index(row, column).data().toString();
        return texts;
    }

private slots:
    void init() { QVERIFY(f.start()); }
    void cleanup()
    {
        f.stop();
        tablefiles::leaveBackend();
    }

    void windowAndButton()
    {
        QVERIFY(writeFixture());
        QPushButton *button = f.eingang().findChild<QPushButton *>("auftragsbuch");
        QVERIFY(button);
        QCOMPARE(button->text(), QString("Auftragsbuch"));
        QCOMPARE(button->geometry(), kalmero::twipsRect(8400, 4440, 1575, 855));
        QVERIFY(!button->icon().isNull());
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QString("Auftragsbuch"));
        QVERIFY(!w->isModal());
        QTRY_COMPARE(w->ui.anzahl->text(), QString("6 Einträge"));
        QCOMPARE(w->ui.eintraege->model()->headerData(0, Qt::Horizontal).toString(), QString("Zeit"));
        QCOMPARE(w->ui.eintraege->model()
                     ->headerData(kalmero::journal::JournalModel::kInvalidColumn, Qt::Horizontal)
                     .toString(),
                 QString("Ungültig"));
        // Newest first, times and numbers as a German reader writes them.
        QTRY_COMPARE(shownColumn(w, 0).value(0), QString("12.12.2026 11:20"));
        QTRY_COMPARE(shownColumn(w, journal::JournalModel::FirstValueColumn + int(Q::Material)),
                     QStringList({"38", "60,3", "60,3", "42", "40", "40"}));
        QTRY_COMPARE(shownColumn(w, journal::JournalModel::FirstValueColumn + int(Q::DesiredRadius)).at(1),
                     QString("abc"));
        QVERIFY(w->ui.eintraege->editTriggers() == QAbstractItemView::NoEditTriggers);
        QVERIFY(!w->ui.lbmeldung->isVisible());

        QSignalSpy unloaded(&f.forms(), &kalmero::Forms::unloaded);
        QVERIFY(f.click(Window::Auftragsbuch, "schliessen"));
        QVERIFY(!f.window(Window::Auftragsbuch));
        QCOMPARE(unloaded.count(), 1);
    }

    void endeUnloadsItJustBeforeEingang()
    {
        QVERIFY(writeFixture());
        QVERIFY(openWindow());
        QSignalSpy unloaded(&f.forms(), &kalmero::Forms::unloaded);
        QVERIFY(f.click(Window::Eingang, "ende"));
        QVERIFY(unloaded.count() >= 2);
        QCOMPARE(unloaded.at(unloaded.count() - 2).first().value<Window>(), Window::Auftragsbuch);
        QCOMPARE(unloaded.last().first().value<Window>(), Window::Eingang);
    }

    void filters_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("roll");
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QStringList>("times");
        for (const Backend b : kBackends) {
            newRow(b, "no filter") << ""
                                   << ""
                                   << ""
                                   << "alle"
                                   << ""
                                   << ""
                                   << "" << QStringList{"12.12.2026 11:20", "10.12.2026 16:05", "05.12.2026 10:30",
                                                        "01.12.2026 09:00", "20.11.2026 13:40", "02.11.2026 07:15"};
            newRow(b, "machine 600") << "600"
                                     << ""
                                     << ""
                                     << "alle"
                                     << ""
                                     << ""
                                     << "" << QStringList{"10.12.2026 16:05", "05.12.2026 10:30"};
            newRow(b, "roll 80, measurements")
                << ""
                << "80"
                << ""
                << "Messung"
                << ""
                << ""
                << "" << QStringList{"12.12.2026 11:20", "01.12.2026 09:00", "02.11.2026 07:15"};
            newRow(b, "material with decimal comma") << ""
                                                     << ""
                                                     << "60,3"
                                                     << "alle"
                                                     << ""
                                                     << ""
                                                     << "" << QStringList{"10.12.2026 16:05", "05.12.2026 10:30"};
            newRow(b, "printed sheets") << ""
                                        << ""
                                        << ""
                                        << "Druck"
                                        << ""
                                        << ""
                                        << "" << QStringList{"10.12.2026 16:05", "20.11.2026 13:40"};
            newRow(b, "order text, case ignored") << ""
                                                  << ""
                                                  << ""
                                                  << "alle"
                                                  << "treppe"
                                                  << ""
                                                  << "" << QStringList{"20.11.2026 13:40"};
            newRow(b, "order text with a semicolon") << ""
                                                     << ""
                                                     << ""
                                                     << "alle"
                                                     << "4711;"
                                                     << ""
                                                     << "" << QStringList{"10.12.2026 16:05"};
            newRow(b, "percent sign matches only itself") << ""
                                                          << ""
                                                          << ""
                                                          << "alle"
                                                          << "%"
                                                          << ""
                                                          << "" << QStringList{};
            newRow(b, "date range, both days included")
                << ""
                << ""
                << ""
                << "alle"
                << ""
                << "2026-12-01"
                << "2026-12-10" << QStringList{"10.12.2026 16:05", "05.12.2026 10:30", "01.12.2026 09:00"};
            newRow(b, "machine and date") << "400"
                                          << ""
                                          << ""
                                          << "alle"
                                          << ""
                                          << "2026-11-01"
                                          << "2026-11-30" << QStringList{"20.11.2026 13:40", "02.11.2026 07:15"};
            newRow(b, "a machine that is no number") << "vier"
                                                     << ""
                                                     << ""
                                                     << "alle"
                                                     << ""
                                                     << ""
                                                     << "" << QStringList{};
        }
    }
    void filters()
    {
        KALMERO_FETCH_JOURNAL_BACKEND();
        QVERIFY(writeFixture());
        QFETCH(QString, machine);
        QFETCH(QString, roll);
        QFETCH(QString, material);
        QFETCH(QString, kind);
        QFETCH(QString, order);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QStringList, times);
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        for (const auto &[field, text] : {std::pair{w->ui.maschine, machine}, std::pair{w->ui.rolle, roll},
                                          std::pair{w->ui.material, material}, std::pair{w->ui.auftrag, order}})
            if (!text.isEmpty())
                QVERIFY(f.typeOver(field, text));
        w->ui.art->setCurrentText(kind);
        if (!from.isEmpty()) {
            QTest::mouseClick(w->ui.zeitraum, Qt::LeftButton, {}, QPoint(6, w->ui.zeitraum->height() / 2));
            QVERIFY(w->ui.zeitraum->isChecked());
            w->ui.von->setDate(QDate::fromString(from, Qt::ISODate));
            w->ui.bis->setDate(QDate::fromString(to, Qt::ISODate));
        }
        QTRY_COMPARE(shownColumn(w, 0), times);
        QTRY_COMPARE(w->ui.anzahl->text(),
                     times.size() == 1 ? QString("1 Eintrag") : QString("%1 Einträge").arg(times.size()));
    }

    void experience_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("machine");
        QTest::addColumn<QString>("roll");
        QTest::addColumn<QString>("radius");
        QTest::addColumn<QString>("line");
        for (const Backend b : kBackends) {
            newRow(b, "three like measurements")
                << "40"
                << "400"
                << "80"
                << "1000"
                << "Erfahrung: 3 Messungen, Korrektur im Mittel +1,2 mm (zuletzt +1,4 mm am 12.12.2026)";
            newRow(b, "material 5 % off still counts, 6 % not")
                << "42"
                << "400"
                << "80"
                << "1000"
                << "Erfahrung: 2 Messungen, Korrektur im Mittel +1,1 mm (zuletzt +1,2 mm am 01.12.2026)";
            newRow(b, "radius 10 % off: only the job bent for 1080")
                << "40"
                << "400"
                << "80"
                << "1150"
                << "Erfahrung: 1 Messung, Korrektur im Mittel +1,2 mm (zuletzt +1,2 mm am 01.12.2026)";
            newRow(b, "negative correction") << "60,3"
                                             << "600"
                                             << "100"
                                             << "1000"
                                             << "Erfahrung: 1 Messung, Korrektur im Mittel -0,8 mm (zuletzt -0,8 mm am "
                                                "05.12.2026)";
            newRow(b, "other roll: nothing") << "40"
                                             << "400"
                                             << "100"
                                             << "1000"
                                             << "";
            newRow(b, "other machine: nothing") << "40"
                                                << "500"
                                                << "80"
                                                << "1000"
                                                << "";
        }
    }
    void experience()
    {
        KALMERO_FETCH_JOURNAL_BACKEND();
        QVERIFY(writeFixture());
        QFETCH(QString, material);
        QFETCH(QString, machine);
        QFETCH(QString, roll);
        QFETCH(QString, radius);
        QFETCH(QString, line);
        QLabel *shown = f.eingang().findChild<QLabel *>("erfahrung");
        QVERIFY(shown);
        f.fillMasterData(material, machine, roll);
        const QString before = f.main("txtdz")->text();
        QVERIFY(f.runInfeed(radius));
        f.program().journal().waitForIdle();
        QCOMPARE(shown->text(), line);
        QCOMPARE(shown->isVisible(), !line.isEmpty());
        QVERIFY(f.main("txtdz")->text() != before);
    }

    // A mistyped reading: marked, it stays, struck through, is exported with
    // its mark and no longer counts for the experience; its values stay.
    void markInvalid_data() { tablefiles::backendRows(); }
    void markInvalid()
    {
        KALMERO_FETCH_JOURNAL_BACKEND();
        QVERIFY(writeFixture());
        const QList<QVariantMap> before = readEntries();
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        QTableView *table = w->ui.eintraege;
        QTRY_COMPARE(shownColumn(w, 0).value(0), QString("12.12.2026 11:20"));
        const QRect first = table->visualRect(table->model()->index(0, 2));
        // A double click is a press and a release, then the second press.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, first.center());
        QWidget *view = w->findChild<QWidget *>("eintrag");
        QVERIFY(view);
        QVERIFY(view->isVisible());
        QCOMPARE(view->findChild<QLabel *>("zeit")->text(), QString("2026-12-12T11:20:00+01:00"));
        QCOMPARE(view->findChild<QLabel *>("messwert")->text(), QString("10,5"));
        QCOMPARE(view->findChild<QLabel *>("ungueltig")->text(), QString("nein"));
        auto *mark = view->findChild<QPushButton *>("markieren");
        QVERIFY(mark && !mark->isEnabled());
        QVERIFY(f.typeOver(view->findChild<QLineEdit *>("grund"), "Messwert vertippt"));
        QVERIFY(mark->isEnabled());
        QVERIFY(f.click(mark));
        QCOMPARE(view->findChild<QLabel *>("ungueltig")->text(), QString("Messwert vertippt"));
        QVERIFY(!mark->isEnabled());

        QCOMPARE(table->model()->rowCount(), 6);
        QTRY_VERIFY(table->model()->index(0, 0).data(Qt::FontRole).value<QFont>().strikeOut());
        QVERIFY(!table->model()->index(1, 0).data(Qt::FontRole).value<QFont>().strikeOut());
        QCOMPARE(table->model()->index(0, journal::JournalModel::kInvalidColumn).data().toString(),
                 QString("Messwert vertippt"));

        const QList<QVariantMap> after = readEntries();
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < after.size(); ++i) {
            QVariantMap recorded = after.at(i);
            recorded.remove("grund");
            QVariantMap was = before.at(i);
            was.remove("grund");
            QCOMPARE(recorded, was);
        }
        QCOMPARE(after.last()["grund"].toString(), QString("Messwert vertippt"));

        // The journal itself refuses to change or delete an entry.
        QVERIFY(!tamper("UPDATE auftragsbuch SET korrektur = 0"));
        QVERIFY(!tamper("DELETE FROM auftragsbuch"));
        QVERIFY(!tamper("UPDATE ungueltig SET grund = 'x'"));
        QVERIFY(!tamper("DELETE FROM ungueltig"));
        if (backend == Backend::Server) {
            QVERIFY(!tamper("TRUNCATE auftragsbuch CASCADE"));
            QVERIFY(!tamper("TRUNCATE ungueltig"));
        }
        QCOMPARE(readEntries(), after);

        f.fillMasterData("40", "400", "80");
        QVERIFY(f.runInfeed("1000"));
        f.program().journal().waitForIdle();
        QCOMPARE(f.eingang().findChild<QLabel *>("erfahrung")->text(),
                 QString("Erfahrung: 2 Messungen, Korrektur im Mittel +1,1 mm (zuletzt +1,2 mm am 01.12.2026)"));
    }

    // A journal of more than two pages of the window's reads: every entry
    // shows once, in its place, whether the window is read from the top
    // down or from the end (Ctrl+End) up, so the pages join without a gap
    // or an entry twice.
    void pagesJoinWithoutAGap_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<bool>("fromTheEnd");
        for (const Backend b : kBackends) {
            newRow(b, "read from the top") << false;
            newRow(b, "read from the end") << true;
        }
    }
    void pagesJoinWithoutAGap()
    {
        KALMERO_FETCH_JOURNAL_BACKEND();
        QFETCH(bool, fromTheEnd);
        constexpr int kEntries = 450;
        {
            journal::JournalFile file;
            for (int i = 1; i <= kEntries; ++i)
                QVERIFY(file.append(entry("2026-12-01T09:00:00+01:00", Kind::Druck, QString("A-%1").arg(i), {}),
                                    {",", "."}));
        }
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        QTRY_COMPARE(w->ui.anzahl->text(), QString("%1 Einträge").arg(kEntries));
        QTableView *table = w->ui.eintraege;
        QAbstractItemModel *m = table->model();
        if (fromTheEnd) {
            table->setFocus();
            QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
            QTRY_COMPARE(m->index(kEntries - 1, journal::JournalModel::OrderColumn).data().toString(), QString("A-1"));
        }
        // Newest first: the row r shows the entry written as number
        // kEntries - r.
        for (int step = 0; step < kEntries; ++step) {
            const int r = fromTheEnd ? kEntries - 1 - step : step;
            const QModelIndex at = m->index(r, journal::JournalModel::OrderColumn);
            QTRY_VERIFY(!at.data().toString().isEmpty());
            QCOMPARE(at.data().toString(), QString("A-%1").arg(kEntries - r));
        }
    }

    // The window's date filter and the experience find their entries through
    // an index, also in a journal made before the indexes were: the journal
    // opened for writing makes them.
    void filtersAreIndexed_data() { tablefiles::backendRows(); }
    void filtersAreIndexed()
    {
        KALMERO_FETCH_JOURNAL_BACKEND();
        QVERIFY(writeFixture());
        QVERIFY(tamper("DROP INDEX auftragsbuch_zeit"));
        QVERIFY(tamper("DROP INDEX auftragsbuch_erfahrung"));
        {
            journal::JournalFile file;
            QVERIFY(file.isOpen());
        }
        const QString indexes = backend == Backend::Server
            ? "SELECT indexname, indexdef FROM pg_indexes WHERE tablename = 'auftragsbuch' ORDER BY indexname"
            : "SELECT name, sql FROM sqlite_master WHERE type = 'index' AND tbl_name = 'auftragsbuch' ORDER BY name";
        QMap<QString, QString> found;
        const auto read = [&](QSqlQuery &q) {
            if (q.exec(indexes))
                while (q.next())
                    found.insert(q.value(0).toString(), q.value(1).toString().remove('"'));
        };
        if (backend == Backend::Server) {
            kalmero::ServerConnection server(kalmero::parseServerSetting(tablefiles::serverSetting()));
            QSqlQuery q(server.database());
            read(q);
        } else {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "indexes");
                db.setDatabaseName(kFile);
                QVERIFY(db.open());
                QSqlQuery q(db);
                read(q);
            }
            QSqlDatabase::removeDatabase("indexes");
        }
        QVERIFY2(found.value("auftragsbuch_zeit").contains("(zeit)"), qPrintable(found.value("auftragsbuch_zeit")));
        QVERIFY2(found.value("auftragsbuch_erfahrung").contains("(abstand, rolle, material, radius)"),
                 qPrintable(found.value("auftragsbuch_erfahrung")));
    }

    // The export, read back by Python's csv module: every value as the
    // journal holds it.
    void exportReadBack_data()
    {
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("rows");
        for (const Backend b : kBackends) {
            newRow(b, "all entries") << "alle" << 6;
            newRow(b, "the entries shown: printed sheets") << "Druck" << 2;
        }
    }
    void exportReadBack()
    {
        KALMERO_FETCH_JOURNAL_BACKEND();
        QVERIFY(writeFixture());
        QFETCH(QString, kind);
        QFETCH(int, rows);
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        {
            journal::JournalFile file;
            QVERIFY(file.markInvalid(1, "Brücke verrutscht", QDateTime::currentDateTime()));
        }
        w->ui.art->setCurrentText(kind);
        const QString csv = QDir(f.workingDirectory()).filePath("export.csv");
        QVERIFY(w->exportTo(csv));

        QFile raw(csv);
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(raw.readAll().startsWith("\xEF\xBB\xBF"));

        QProcess python;
        python.start("python3",
                     {"-c",
                      "import csv, json, sys\n"
                      "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                      "    print(json.dumps(list(csv.reader(f, delimiter=';'))))\n",
                      csv});
        QVERIFY(python.waitForFinished(30000));
        QCOMPARE(python.exitCode(), 0);
        const QJsonArray table = QJsonDocument::fromJson(python.readAllStandardOutput()).array();
        QCOMPARE(table.size(), rows + 1);
        const QJsonArray titles = table.at(0).toArray();
        QCOMPARE(titles.at(0).toString(), QString("Zeit"));
        QCOMPARE(titles.last().toString(), QString("Ungültig"));

        // The journal as an independent reader sees it, newest first.
        QList<QVariantMap> entries = readEntries();
        std::reverse(entries.begin(), entries.end());
        if (kind != "alle")
            entries.removeIf([&](const QVariantMap &e) { return e["art"].toString() != kind; });
        QCOMPARE(entries.size(), rows);
        const QLocale german(QLocale::German);
        for (int i = 0; i < rows; ++i) {
            const QJsonArray line = table.at(i + 1).toArray();
            const QVariantMap &e = entries.at(i);
            QCOMPARE(line.size(), titles.size());
            QCOMPARE(line.at(0).toString(), e["zeit"].toString());
            QCOMPARE(line.at(1).toString(), e["art"].toString());
            QCOMPARE(line.at(2).toString(), e["auftrag"].toString());
            for (int q = 0; q < journal::kQuantityCount; ++q) {
                const QString column = journal::quantityColumn(Q(q)).column;
                const QString cell = line.at(3 + q).toString();
                if (e[column].isNull()) {
                    QCOMPARE(cell, e[column + "_text"].toString());
                } else {
                    bool ok = false;
                    QCOMPARE(german.toDouble(cell, &ok), e[column].toDouble());
                    QVERIFY2(ok && !cell.contains('.'), qPrintable(cell));
                }
            }
            QCOMPARE(line.last().toString(), e["grund"].toString());
        }
    }

    // Text cells a spreadsheet would run as a formula are exported as text,
    // numbers the program writes stay numbers, and a lone line break is
    // quoted. The entry holds the value at one place and nothing else.
    void exportGuardsTexts_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("readBack");
        // clang-format off
        QTest::newRow("order, a lone line feed")          << "order"      << "Zeile 1\nZeile 2" << "\"Zeile 1\nZeile 2\"" << "Zeile 1\nZeile 2";
        QTest::newRow("order, a lone carriage return")    << "order"      << "Zeile 1\rZeile 2" << "\"Zeile 1\rZeile 2\"" << "Zeile 1\rZeile 2";
        QTest::newRow("order, =")                         << "order"      << "=HYPERLINK(\"http://x\")" << "\"'=HYPERLINK(\"\"http://x\"\")\"" << "'=HYPERLINK(\"http://x\")";
        QTest::newRow("order, +")                         << "order"      << "+49 170 1234"     << "\"'+49 170 1234\""     << "'+49 170 1234";
        QTest::newRow("order, -")                         << "order"      << "-2+3"             << "\"'-2+3\""             << "'-2+3";
        QTest::newRow("order, @")                         << "order"      << "@SUMME(1)"        << "\"'@SUMME(1)\""        << "'@SUMME(1)";
        QTest::newRow("order, tab")                       << "order"      << "\t=1"             << "\"'\t=1\""             << "'\t=1";
        QTest::newRow("order, carriage return")           << "order"      << "\r=1"             << "\"'\r=1\""             << "'\r=1";
        QTest::newRow("order, a dash inside")             << "order"      << "K-17=A"           << "K-17=A"                << "K-17=A";
        QTest::newRow("reading typed as text")            << "reading"    << "=1+1"             << "\"'=1+1\""             << "'=1+1";
        QTest::newRow("reading, a negative number")       << "reading"    << "-1,2"             << "-1,2"                  << "-1,2";
        QTest::newRow("correction, a negative number")    << "correction" << "-0,8"             << "-0,8"                  << "-0,8";
        QTest::newRow("reason marked, a formula")         << "reason"     << "=1+1"             << "\"'=1+1\""             << "'=1+1";
        QTest::newRow("reason marked, a lone line feed")  << "reason"     << "vertippt\nneu"    << "\"vertippt\nneu\""     << "vertippt\nneu";
        // clang-format on
    }
    void exportGuardsTexts()
    {
        QFETCH(QString, where);
        QFETCH(QString, value);
        QFETCH(QString, field);
        QFETCH(QString, readBack);
        QVERIFY(writeFixture());
        const QString time = "2026-12-13T08:00:00+01:00";
        QList<QPair<Q, QString>> values;
        if (where == "reading")
            values << qMakePair(Q::Reading, value);
        if (where == "correction")
            values << qMakePair(Q::Correction, value);
        {
            journal::JournalFile file;
            QVERIFY(file.append(entry(time, Kind::Druck, where == "order" ? value : QString(), values), {",", "."}));
            if (where == "reason")
                QVERIFY(file.markInvalid(7, value, QDateTime::currentDateTime()));
        }
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        const QString csv = QDir(f.workingDirectory()).filePath("export.csv");
        QVERIFY(w->exportTo(csv));

        QStringList expected{time, "Druck", where == "order" ? field : ""};
        for (int q = 0; q < journal::kQuantityCount; ++q)
            expected << ((Q(q) == Q::Reading && where == "reading") || (Q(q) == Q::Correction && where == "correction")
                             ? field
                             : "");
        expected << (where == "reason" ? field : "");
        const QStringList lines = QString::fromUtf8(bytes(csv)).split("\r\n");
        QVERIFY(lines.size() > 2);
        QCOMPARE(lines.at(1), expected.join(';'));

        const QJsonArray table = readCsv(csv);
        QCOMPARE(table.size(), 8);
        const QJsonArray cells = table.at(1).toArray();
        QCOMPARE(cells.size(), expected.size());
        const int column = where == "order" ? 2
            : where == "reading"            ? 3 + int(Q::Reading)
            : where == "correction"         ? 3 + int(Q::Correction)
                                            : int(cells.size()) - 1;
        QCOMPARE(cells.at(column).toString(), readBack);
    }

    // A disk that takes no more in the middle of the export: the earlier
    // export stays whole, nothing half-written is left, and the window says
    // why. The kernel refuses the write past a file size limit as it does
    // on a full disk; the limit falls into the last part of the file, the
    // part a buffered writer writes only as it closes.
    void exportOntoAFullDisk_data()
    {
        QTest::addColumn<bool>("earlier");
        QTest::addColumn<int>("cut");
        // clang-format off
        QTest::newRow("over an earlier export, the last part refused")   << true  << 100;
        QTest::newRow("over an earlier export, a middle part refused")   << true  << 9000;
        QTest::newRow("a new file, the last part refused")               << false << 100;
        // clang-format on
    }
    void exportOntoAFullDisk()
    {
        QFETCH(bool, earlier);
        QFETCH(int, cut);
        QVERIFY(writeFixture());
        {
            journal::JournalFile file;
            QVERIFY(file.append(entry("2026-12-13T08:00:00+01:00", Kind::Druck, QString(50000, 'x'), {}), {",", "."}));
        }
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        const QString csv = QDir(f.workingDirectory()).filePath("auftragsbuch.csv");
        QVERIFY(w->exportTo(csv));
        const QByteArray whole = bytes(csv);
        QVERIFY(whole.size() > 50000);
        if (!earlier)
            QVERIFY(QFile::remove(csv));

        struct rlimit before = {};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &before), 0);
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limited = before;
        limited.rlim_cur = rlim_t(whole.size() - cut);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limited), 0);
        const bool written = w->exportTo(csv);
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, handler);

        QVERIFY(!written);
        QCOMPARE(bytes(csv), earlier ? whole : QByteArray("<none>"));
        QCOMPARE(hiddenLeftovers(), QStringList());
        QVERIFY(w->ui.lbmeldung->isVisible());
        QCOMPARE(w->ui.lbmeldung->text(),
                 QString("Die Datei kann nicht geschrieben werden (die Datei wird zu groß für den Datenträger)")
                     + (earlier ? "; die frühere Datei bleibt unverändert." : "."));
        // Room again: the export is written whole.
        QVERIFY(w->exportTo(csv));
        QCOMPARE(bytes(csv), whole);
    }

    // A name that is no file for the export is named for what it is.
    void exportOntoAFolder()
    {
        QVERIFY(writeFixture());
        kalmero::Auftragsbuch *w = openWindow();
        QVERIFY(w);
        const QString folder = QDir(f.workingDirectory()).filePath("ablage");
        QVERIFY(QDir().mkpath(folder + "/alt"));
        QVERIFY(!w->exportTo(folder));
        QCOMPARE(w->ui.lbmeldung->text(),
                 QString("Die Datei kann nicht geschrieben werden (das ist ein Ordner, keine Datei)."));
        QVERIFY(QFileInfo(folder + "/alt").isDir());
        QCOMPARE(hiddenLeftovers(), QStringList());
    }
};

KALMERO_TEST_MAIN(TestAuftragsbuch)
#include "tst_auftragsbuch.moc"
