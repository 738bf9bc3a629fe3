#include "programfixture.h"
#include "tablefiles.h"

#include <QItemSelectionModel>
#include <QPushButton>
#include <QTableView>

using namespace tablefiles;

// The material, machine, roll and measuring-tool dialogs, driven through the
// real windows of the program in a fresh working directory per test.
class TestMasterDataDialogs : public QObject
{
    Q_OBJECT

    ProgramFixture f;

    QTableView *grid(const QString &window) { return f.control<QTableView>(window, "DataGrid1"); }

    // What the grid lists in the column of a field.
    QStringList listed(const QString &window, const QString &field)
    {
        QStringList texts;
        QAbstractItemModel *model = grid(window)->model();
        int column = 0;
        while (column < model->columnCount() && model->headerData(column, Qt::Horizontal).toString() != field)
            ++column;
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, column).data().toString();
        return texts;
    }

    int currentRow(const QString &window)
    {
        const QModelIndex current = grid(window)->selectionModel()->currentIndex();
        return current.isValid() ? current.row() : -1;
    }

    // Types over the whole text of a field, as the operator does after clicking it.
    void typeInto(const QString &window, const QString &field, const QString &text)
    {
        QLineEdit *e = f.field(window, field);
        QVERIFY(e);
        f.activate(e->window());
        QTest::mouseClick(e, Qt::LeftButton);
        e->selectAll();
        if (text.isEmpty())
            QTest::keyClick(e, Qt::Key_Delete);
        else
            QTest::keyClicks(e, text);
    }

    void chooseRow(const QString &window, int row)
    {
        QTableView *view = grid(window);
        QVERIFY(view);
        f.activate(view->window());
        const QModelIndex index = view->model()->index(row, 0);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }

    // Types into the grid cell of the current row, as after "neu", and
    // confirms it with Enter.
    void typeIntoGrid(const QString &window, const QString &text)
    {
        QTableView *view = grid(window);
        f.activate(view->window());
        QVERIFY(view->hasFocus());
        QTest::keyClick(view, text.at(0).toLatin1());
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != view);
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid hands the text to the record once the key is handled.
        QCoreApplication::processEvents();
    }

    // Double-clicks a cell and types over its value.
    void editCell(const QString &window, int row, const QString &text)
    {
        QTableView *view = grid(window);
        f.activate(view->window());
        const QModelIndex index = view->model()->index(row, 0);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

private slots:
    void init() { f.start(); }
    void cleanup() { f.stop(); }

    void dialogs_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("focus");
        QTest::newRow("material") << "material" << "frmm" << "Material" << QStringList{"material"}
                                  << QStringList{"Rohrdurchmesser / Materialhöhe in mm.:"} << "material";
        QTest::newRow("machine") << "maschine" << "frmmas" << "Maschine" << QStringList{"maschine"}
                                 << QStringList{"Bitte Abstand der unteren Wellen Mitte-Mitte in mm. eingeben:"}
                                 << "Command1";
        QTest::newRow("roll") << "rolle" << "frmrol" << "Walzen" << QStringList{"rolle"}
                              << QStringList{"Inneren Radius der Biegerollen in mm.:"} << "Command1";
        QTest::newRow("measuring tool") << "werkzeug" << "frmwkz" << "Werkzeug" << QStringList{"bruecke", "abzug"}
                                        << QStringList{"Breite der Messbrücke in mm.:",
                                                       "evtl. Abzug für Stärke Messbrücke in mm.:",
                                                       "(nur erforderlich wenn Messung oberhalb von 0 beginnt !)"}
                                        << "Command1";
    }
    void dialogs()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, labels);
        QFETCH(QString, focus);
        f.set("txtmat", "99");
        f.click("Eingang", button);
        QWidget *w = f.window(window);
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->palette().color(QPalette::Window), QColor(128, 128, 255));
        QCOMPARE(w->windowModality(), Qt::NonModal);
        QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(f.eingang().isEnabled());

        for (int i = 0; i < labels.size(); ++i)
            QCOMPARE(f.text(window, QString("Label%1").arg(i + 1)), labels.at(i));
        for (const QString &field : fields)
            QCOMPARE(f.text(window, field), QString("0"));
        QVERIFY(f.control(window, focus)->hasFocus());
        if (focus != "Command1")
            QCOMPARE(f.field(window, focus)->selectedText(), QString("0"));

        auto *ok = qobject_cast<QPushButton *>(f.button(window, "Command1"));
        QCOMPARE(ok->text(), QString("OK"));
        QCOMPARE(ok->palette().color(QPalette::Button), QColor(0, 255, 0));
        QVERIFY(!ok->isDefault() && !ok->autoDefault());

        if (window != "frmm") {
            QVERIFY(grid(window));
            QCOMPARE(f.button(window, "neu")->text(), QString("neu"));
            QCOMPARE(f.button(window, "loeschen")->text(), QString("löschen"));
            auto *sketch = f.control<QLabel>(window, "Image1");
            QVERIFY(sketch && !sketch->pixmap().isNull());
            QVERIFY(f.control(window, "lbmeldung")->isHidden());
        }

        // No close box: only OK closes it.
        w->close();
        QVERIFY(w->isVisible());
        QCOMPARE(f.window(window), w);
    }

    void missingFileIsCreated_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("headers");
        QTest::newRow("machine") << "maschine" << "frmmas" << "maschine.mdb" << QStringList{"Abstand"};
        QTest::newRow("roll") << "rolle" << "frmrol" << "walzen.mdb" << QStringList{"Radius"};
        QTest::newRow("measuring tool") << "werkzeug" << "frmwkz" << "test.mdb" << QStringList{"Messbrücke", "Abzug"};
    }
    void missingFileIsCreated()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        QFETCH(QString, file);
        QFETCH(QStringList, headers);
        QVERIFY(!QFile::exists(file));
        f.click("Eingang", button);
        QVERIFY(QFile::exists(file));
        QAbstractItemModel *model = grid(window)->model();
        QCOMPARE(model->rowCount(), 0);
        QStringList shown;
        for (int c = 0; c < model->columnCount(); ++c)
            shown << model->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(shown, headers);
        QVERIFY(f.control(window, "lbmeldung")->isHidden());
    }

    // Records typed in after "neu" are there when the dialog opens again,
    // the first of them current.
    void recordsAreAddedAndSurviveReopening()
    {
        f.click("Eingang", "maschine");
        f.click("frmmas", "neu");
        QVERIFY(grid("frmmas")->hasFocus());
        QCOMPARE(f.text("frmmas", "maschine"), QString());
        typeInto("frmmas", "maschine", "300");
        f.click("frmmas", "neu"); // saves the typed value first
        QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{300.0}});
        typeIntoGrid("frmmas", "450");
        QCOMPARE(f.text("frmmas", "maschine"), QString("450"));
        f.click("frmmas", "Command1");
        QVERIFY(!f.window("frmmas"));
        QCOMPARE(f.main("txtmas")->text(), QString("450"));
        QVERIFY(f.mainLabel("lbmas")->isVisible());
        QCOMPARE(rows("maschine.mdb", "maschine"), (QList<QVariantList>{{300.0}, {450.0}}));

        f.click("Eingang", "maschine");
        QCOMPARE(listed("frmmas", "Abstand"), (QStringList{"300", "450"}));
        QCOMPARE(currentRow("frmmas"), 0);
        QCOMPARE(f.text("frmmas", "maschine"), QString("300"));
        chooseRow("frmmas", 1);
        QCOMPARE(f.text("frmmas", "maschine"), QString("450"));
        f.click("frmmas", "Command1");
        QCOMPARE(f.main("txtmas")->text(), QString("450"));

        // Opening again shows the first record, not the one chosen last.
        f.click("Eingang", "maschine");
        QCOMPARE(currentRow("frmmas"), 0);
        QCOMPARE(f.text("frmmas", "maschine"), QString("300"));
    }

    void editThroughTheBoundField()
    {
        writeMachines({300.0, 400.0});
        f.click("Eingang", "maschine");
        typeInto("frmmas", "maschine", "350");
        f.click("frmmas", "Command1");
        QCOMPARE(f.main("txtmas")->text(), QString("350"));
        QCOMPARE(rows("maschine.mdb", "maschine"), (QList<QVariantList>{{350.0}, {400.0}}));
        f.click("Eingang", "maschine");
        QCOMPARE(listed("frmmas", "Abstand"), (QStringList{"350", "400"}));
    }

    void editThroughTheGrid()
    {
        writeMachines({300.0, 400.0});
        f.click("Eingang", "maschine");
        editCell("frmmas", 1, "425");
        QCOMPARE(currentRow("frmmas"), 1);
        QCOMPARE(f.text("frmmas", "maschine"), QString("425"));
        // Choosing another row saves the record left.
        chooseRow("frmmas", 0);
        QCOMPARE(rows("maschine.mdb", "maschine"), (QList<QVariantList>{{300.0}, {425.0}}));
        f.click("frmmas", "Command1");
        QCOMPARE(f.main("txtmas")->text(), QString("300"));
        f.click("Eingang", "maschine");
        QCOMPARE(listed("frmmas", "Abstand"), (QStringList{"300", "425"}));
    }

    void deletedRecordIsGone()
    {
        writeMachines({300.0, 400.0, 500.0});
        f.click("Eingang", "maschine");
        chooseRow("frmmas", 1);
        f.click("frmmas", "loeschen");
        QCOMPARE(listed("frmmas", "Abstand"), (QStringList{"300", "500"}));
        // No other record is chosen; the bound field is empty.
        QCOMPARE(currentRow("frmmas"), -1);
        QCOMPARE(f.text("frmmas", "maschine"), QString());
        QCOMPARE(rows("maschine.mdb", "maschine"), (QList<QVariantList>{{300.0}, {500.0}}));
        // Deleting again with no record chosen changes nothing.
        f.click("frmmas", "loeschen");
        QCOMPARE(listed("frmmas", "Abstand"), (QStringList{"300", "500"}));
        f.click("frmmas", "Command1");
        QCOMPARE(f.main("txtmas")->text(), QString());
        QVERIFY(f.mainLabel("lbmas")->isVisible());
        f.click("Eingang", "maschine");
        QCOMPARE(listed("frmmas", "Abstand"), (QStringList{"300", "500"}));
    }

    void neuTwice()
    {
        f.click("Eingang", "rolle");
        f.click("frmrol", "neu");
        f.click("frmrol", "neu");
        QCOMPARE(listed("frmrol", "Radius"), (QStringList{"", ""}));
        QCOMPARE(currentRow("frmrol"), 1);
        // The first new record was saved empty by the second "neu".
        QCOMPARE(rows("walzen.mdb", "walzen").size(), 1);
        QVERIFY(rows("walzen.mdb", "walzen").at(0).at(0).isNull());
    }

    void loeschenRightAfterNeu()
    {
        writeMachines({300.0});
        f.click("Eingang", "maschine");
        f.click("frmmas", "neu");
        f.click("frmmas", "loeschen");
        QCOMPARE(listed("frmmas", "Abstand"), QStringList{"300"});
        QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{300.0}});
    }

    void loeschenOnAnEmptyTable()
    {
        f.click("Eingang", "werkzeug");
        f.click("frmwkz", "loeschen");
        QCOMPARE(grid("frmwkz")->model()->rowCount(), 0);
        QCOMPARE(f.text("frmwkz", "bruecke"), QString("0"));
        f.click("frmwkz", "Command1");
        QCOMPARE(f.main("txtbruecke")->text(), QString("0"));
        QCOMPARE(f.main("txtabzug")->text(), QString("0"));
    }

    void germanDecimalComma()
    {
        f.click("Eingang", "rolle");
        f.click("frmrol", "neu");
        typeInto("frmrol", "rolle", "12,5");
        f.click("frmrol", "Command1");
        QCOMPARE(f.main("txtrolle")->text(), QString("12,5"));
        QCOMPARE(rows("walzen.mdb", "walzen"), QList<QVariantList>{{12.5}});
        f.click("Eingang", "rolle");
        QCOMPARE(f.text("frmrol", "rolle"), QString("12,5"));
        QCOMPARE(listed("frmrol", "Radius"), QStringList{"12,5"});
    }

    void typedTextPassesOnAsTyped()
    {
        writeMachines({300.0});
        f.click("Eingang", "maschine");
        typeInto("frmmas", "maschine", "312,50");
        f.click("frmmas", "Command1");
        QCOMPARE(f.main("txtmas")->text(), QString("312,50"));
        QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{312.5}});
    }

    void refusedValue()
    {
        writeMachines({300.0});
        const QByteArray before = digest("maschine.mdb");
        f.click("Eingang", "maschine");
        typeInto("frmmas", "maschine", "abc");
        f.click("frmmas", "Command1");
        QCOMPARE(f.main("txtmas")->text(), QString("abc"));
        QCOMPARE(digest("maschine.mdb"), before);
        f.click("Eingang", "maschine");
        QCOMPARE(f.text("frmmas", "maschine"), QString("300"));

        // Saved by "neu", it is refused there and then, and the dialog says so.
        typeInto("frmmas", "maschine", "abc");
        f.click("frmmas", "neu");
        QCOMPARE(listed("frmmas", "Abstand"), (QStringList{"300", ""}));
        QVERIFY(f.control("frmmas", "lbmeldung")->isVisible());
        QCOMPARE(f.text("frmmas", "lbmeldung"),
                 QString("maschine.mdb: Der Datensatz wurde nicht gespeichert („abc“ ist keine Zahl)."));
    }

    void unusableFileIsLeftUnchanged_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("machine") << "maschine" << "frmmas" << "maschine.mdb" << QStringList{"maschine"};
        QTest::newRow("roll") << "rolle" << "frmrol" << "walzen.mdb" << QStringList{"rolle"};
        QTest::newRow("measuring tool") << "werkzeug" << "frmwkz" << "test.mdb" << QStringList{"bruecke", "abzug"};
    }
    void unusableFileIsLeftUnchanged()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        QFETCH(QString, file);
        QFETCH(QStringList, fields);
        {
            // A table file of the old program is no SQLite database.
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            QByteArray bytes("\0\1\0\0Standard Jet DB\0", 19);
            for (int i = 0; i < 2048; ++i)
                bytes += char(i * 31);
            old.write(bytes);
        }
        const QByteArray before = digest(file);
        const QStringList names = entries();

        f.click("Eingang", button);
        QCOMPARE(f.text(window, "lbmeldung"),
                 file + " ist keine Tabellendatei dieses Programms; die Datei bleibt unverändert.");
        QVERIFY(f.control(window, "lbmeldung")->isVisible());
        QCOMPARE(grid(window)->model()->rowCount(), 0);
        f.click(window, "neu");
        f.click(window, "loeschen");
        QCOMPARE(grid(window)->model()->rowCount(), 0);
        for (const QString &field : fields)
            QCOMPARE(f.text(window, field), QString("0"));
        f.click(window, "Command1");
        QVERIFY(!f.window(window));
        const QString mainField = window == "frmmas" ? "txtmas" : window == "frmrol" ? "txtrolle" : "txtbruecke";
        QCOMPARE(f.main(mainField)->text(), QString("0"));
        QCOMPARE(digest(file), before);
        QCOMPARE(entries(), names);
    }

    void enterOnOkPassesTheFirstRecord_data()
    {
        QTest::addColumn<bool>("toTheWindow");
        QTest::addColumn<int>("key");
        QTest::newRow("Return on OK") << false << int(Qt::Key_Return);
        QTest::newRow("Enter on OK") << false << int(Qt::Key_Enter);
        QTest::newRow("Return to the window while OK has the focus") << true << int(Qt::Key_Return);
    }
    void enterOnOkPassesTheFirstRecord()
    {
        QFETCH(bool, toTheWindow);
        QFETCH(int, key);
        writeMachines({300.0, 400.0});
        f.click("Eingang", "maschine");
        QWidget *ok = f.button("frmmas", "Command1");
        QVERIFY(ok->hasFocus());
        QTest::keyClick(toTheWindow ? ok->window() : ok, Qt::Key(key));
        QVERIFY(!f.window("frmmas"));
        QCOMPARE(f.main("txtmas")->text(), QString("300"));
    }

    void enterInAFieldConfirmsNothing()
    {
        f.click("Eingang", "material");
        typeInto("frmm", "material", "30");
        QTest::keyClick(f.field("frmm", "material"), Qt::Key_Return);
        QTest::keyClick(f.field("frmm", "material"), Qt::Key_Enter);
        QVERIFY(f.window("frmm"));
        QVERIFY(f.main("txtmat")->text().isEmpty());
    }

    void openingAnOpenDialogKeepsIt()
    {
        writeMachines({300.0, 400.0});
        f.click("Eingang", "maschine");
        QWidget *dialog = f.window("frmmas");
        chooseRow("frmmas", 1);
        typeInto("frmmas", "maschine", "455");
        f.click("Eingang", "maschine");
        QCOMPARE(f.window("frmmas"), dialog);
        QCOMPARE(currentRow("frmmas"), 1);
        QCOMPARE(f.text("frmmas", "maschine"), QString("455"));
        QVERIFY(f.button("frmmas", "Command1")->hasFocus());
    }

    void selectAllOnFocus_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("field");
        QTest::newRow("material") << "material" << "frmm" << "material";
        QTest::newRow("machine") << "maschine" << "frmmas" << "maschine";
        QTest::newRow("roll") << "rolle" << "frmrol" << "rolle";
        QTest::newRow("bridge width") << "werkzeug" << "frmwkz" << "bruecke";
        QTest::newRow("deduction") << "werkzeug" << "frmwkz" << "abzug";
    }
    void selectAllOnFocus()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        QFETCH(QString, field);
        f.click("Eingang", button);
        QLineEdit *e = f.field(window, field);
        e->setText("123,4");
        f.button(window, "Command1")->setFocus();
        QTest::mouseClick(e, Qt::LeftButton);
        QVERIFY(e->hasFocus());
        QCOMPARE(e->selectedText(), QString("123,4"));
        QTest::keyClick(e, Qt::Key_Tab);
        QVERIFY(!e->hasFocus());
        e->setFocus(Qt::TabFocusReason);
        QCOMPARE(e->selectedText(), QString("123,4"));
    }

    void measuringToolTransfersBoth_data()
    {
        QTest::addColumn<QVariant>("width");
        QTest::addColumn<QVariant>("deduction");
        QTest::addColumn<QString>("txtbruecke");
        QTest::addColumn<QString>("txtabzug");
        QTest::newRow("both") << QVariant(300.0) << QVariant(1.5) << "300" << "1,5";
        QTest::newRow("no deduction") << QVariant(250.0) << QVariant() << "250" << "";
    }
    void measuringToolTransfersBoth()
    {
        QFETCH(QVariant, width);
        QFETCH(QVariant, deduction);
        QFETCH(QString, txtbruecke);
        QFETCH(QString, txtabzug);
        QVERIFY(run("test.mdb", {"CREATE TABLE Tabelle1 (\"Messbrücke\" REAL, Abzug REAL) STRICT",
                                 "INSERT INTO Tabelle1 VALUES (?, ?)"},
                    {{}, {width, deduction}}));
        f.set("txtabzug", "7");
        f.click("Eingang", "werkzeug");
        QCOMPARE(f.text("frmwkz", "bruecke"), txtbruecke);
        QCOMPARE(f.text("frmwkz", "abzug"), txtabzug);
        f.click("frmwkz", "Command1");
        QCOMPARE(f.main("txtbruecke")->text(), txtbruecke);
        QCOMPARE(f.main("txtabzug")->text(), txtabzug);
        QVERIFY(f.mainLabel("lbbruecke")->isVisible());
        QVERIFY(f.mainLabel("lbabzug")->isVisible());
    }

    void materialDialog_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("txtmat");
        QTest::newRow("OK at once") << QString() << "0";
        QTest::newRow("decimal comma") << "12,5" << "12,5";
        QTest::newRow("no number") << "abc" << "abc";
        QTest::newRow("emptied") << "" << "";
    }
    void materialDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, txtmat);
        f.set("txtmat", "40");
        f.click("Eingang", "material");
        QCOMPARE(f.text("frmm", "material"), QString("0"));
        if (!typed.isNull())
            typeInto("frmm", "material", typed);
        f.click("frmm", "Command1");
        QVERIFY(!f.window("frmm"));
        QCOMPARE(f.main("txtmat")->text(), txtmat);
        QVERIFY(f.mainLabel("lbmat")->isVisible());
        QCOMPARE(QApplication::activeWindow(), &f.eingang());
    }

    void endeSavesWhatWasTyped()
    {
        writeMachines({300.0});
        f.click("Eingang", "maschine");
        typeInto("frmmas", "maschine", "360");
        f.click("Eingang", "ende");
        QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{360.0}});
    }

    void largeTableOpensWithItsFirstRows()
    {
        QVERIFY(run("maschine.mdb", {"CREATE TABLE maschine (Abstand REAL) STRICT",
                                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                                     "INSERT INTO maschine SELECT i FROM n"}));
        f.click("Eingang", "maschine");
        QAbstractItemModel *model = grid("frmmas")->model();
        QVERIFY(model->rowCount() < 20000);
        QVERIFY(model->canFetchMore({}));
        QCOMPARE(f.text("frmmas", "maschine"), QString("1"));
        const int before = model->rowCount();
        QCoreApplication::processEvents();
        grid("frmmas")->scrollToBottom();
        QApplication::processEvents();
        QVERIFY(model->rowCount() > before);
    }

    // A job from empty fields to its infeed, through the dialogs alone.
    void fullJob()
    {
        f.click("Eingang", "material");
        typeInto("frmm", "material", "40");
        f.click("frmm", "Command1");

        f.click("Eingang", "maschine");
        f.click("frmmas", "neu");
        typeIntoGrid("frmmas", "400");
        f.click("frmmas", "Command1");

        f.click("Eingang", "rolle");
        f.click("frmrol", "neu");
        typeInto("frmrol", "rolle", "80");
        f.click("frmrol", "Command1");

        QCOMPARE(f.main("txtmat")->text(), QString("40"));
        QCOMPARE(f.main("txtmas")->text(), QString("400"));
        QCOMPARE(f.main("txtrolle")->text(), QString("80"));

        f.click("Eingang", "zustellung");
        QVERIFY(!f.window("hinweis"));
        typeInto("frmradius", "radius", "1000");
        f.click("frmradius", "Command1");
        QCOMPARE(f.main("txts")->text(), QString("18,7"));
        QCOMPARE(f.main("txtdz")->text(), QString("13,4"));
    }
};

KALMERO_TEST_MAIN(TestMasterDataDialogs)
#include "tst_masterdatadialogs.moc"
