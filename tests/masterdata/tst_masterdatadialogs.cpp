/*
 * Drives the program's master-data dialogs (material, machine, roll, measuring tool, and the
 * material grades dialog opened from the springback window) through their real windows with
 * QtTest. Each test checks what a dialog shows, what OK passes into the main window, and which
 * rows end up in the table file or on the test server. Every slot runs between init, which starts
 * a fresh program through the fixture, and cleanup, which undoes any forced failure, stops the
 * program and returns to the files. The helpers act as an operator would, with mouse and keys, and
 * then wait on settled(), because a table answers its reads and saves from its own thread.
 * makeSaveFail and releaseFailure share member flags, so only a failure that was actually put in
 * place is undone.
 */
#include "masterdata/recordset.h"
#include "tests/masterdata/tablefiles.h"
#include "tests/programfixture.h"
#include "ui/kit/look.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <clocale>
#include <functional>
#include <string>
#include <unistd.h>

namespace look = kalmero::look;

using namespace tablefiles;
using tablefiles::Backend;

namespace {

// The ways a save of the machine dialog is made to fail behind its back.
enum class Failure {
    // A second program holds the file's write lock.
    Locked,
    // The folder no longer takes the journal SQLite writes beside the file.
    FolderReadOnly,
    // The same without the help of the permissions, which do not bind root.
    JournalBlocked,
    // A second copy of the program changed the record after it was read.
    ChangedElsewhere,
    // The server was stopped behind the dialog's back.
    ServerStopped,
};

// How the lines name the machine table: its file, or the table on the test
// server.
QString tableName(const QString &file, const QString &table)
{
    if (tablefiles::backend() == tablefiles::Backend::Files)
        return file;
    // The quote characters must match the program's own messages exactly, because the tests
    // compare whole strings with QCOMPARE.
    return QStringLiteral("„") + table + QStringLiteral("“ auf ")
        + kalmero::parseServerSetting(tablefiles::serverSetting()).host();
}

// Builds the message prefix up to its opening parenthesis. Each test appends the reason and the
// closing "). " itself, for example notSavedIn(file, table) + "„abc“ ist keine Zahl).".
QString notSavedIn(const QString &file, const QString &table)
{
    // Both backends share the same wording after the name, so only tableName differs between them.
    return tableName(file, table) + QStringLiteral(": Der Datensatz wurde nicht gespeichert (");
}

// Shortcut for the machine table, which most failure tests use: maschine.mdb with files, the table
// maschine on the server.
QString notSaved()
{
    return notSavedIn(QStringLiteral("maschine.mdb"), QStringLiteral("maschine"));
}
// The text the program adds under a failed save's line when "Ende" is refused. endeWithAFailedSave
// and endeTellsEachFailedSave expect the line, a newline, and then this text.
const QString secondEnde = messages::kSecondEndeEndsWithoutSaving;

// Calls back when a key press reaches the watched widget, before the widget
// handles it.
class KeyWatch : public QObject
{
public:
    // The callback is moved into the member before the filter is installed, so it exists by the
    // time the first event is filtered. Destroying the KeyWatch removes the filter, so a stack
    // instance watches only for its own scope.
    KeyWatch(QWidget *watched, std::function<void()> pressed)
        : m_pressed(std::move(pressed))
    {
        // An event filter sees each event before the watched widget does, which is what lets the
        // callback time a key's arrival ahead of its handling.
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only KeyPress counts; releases and every other event type pass by without a call.
        if (event->type() == QEvent::KeyPress)
            m_pressed();
        // The base implementation returns false, so the press still goes on to the field.
        // keysWhileASaveHangs relies on this when it expects the field to hold "5" afterwards.
        return QObject::eventFilter(watched, event);
    }

private:
    // Called with no arguments. Callers capture what they record, such as a timestamp, by
    // reference.
    std::function<void()> m_pressed;
};

} // namespace

// Registers Failure with the meta-type system, which QTest::addColumn and QFETCH need for the
// failure column.
Q_DECLARE_METATYPE(Failure)

// The material, machine, roll and measuring-tool dialogs, driven through the
// real windows of the program in a fresh working directory per test.
class TestMasterDataDialogs : public QObject
{
    Q_OBJECT

    ProgramFixture f;
    // The connection of a second program, holding the write lock of a file.
    QString m_lockConnection;
    // Set only when makeSaveFail actually changed the folder permissions, so releaseFailure
    // restores them only after a real change.
    bool m_folderReadOnly = false;
    // True only when this test stopped the test server, so releaseFailure starts it again only in
    // that case.
    bool m_serverStopped = false;

    // Looks the grid up by its object name each time, so it follows a dialog that was closed and
    // opened again. Callers that act on the result check it for null first.
    QTableView *grid(Window window) { return f.control<QTableView>(window, "DataGrid1"); }

    // Every table the program has open has answered what was asked of it:
    // a table on the server answers its opening and its reads later.
    [[nodiscard]] static bool settled() { return ProgramFixture::settled(); }

    // What the grid lists in the column of a field.
    QStringList listed(Window window, const QString &field)
    {
        // Collects the cell texts of one column, top to bottom, so tests can compare the whole
        // list at once.
        QStringList texts;
        QAbstractItemModel *model = grid(window)->model();
        int column = 0;
        // Finds the column whose horizontal header equals the field, for example "Abstand" at
        // column 0 in the machine grid. If no header matches, column ends at columnCount, every
        // index is invalid, and each entry comes out as empty text.
        while (column < model->columnCount() && model->headerData(column, Qt::Horizontal).toString() != field)
            ++column;
        // Walks every row the model reports. For a large table this reads each row through the
        // model.
        for (int row = 0; row < model->rowCount(); ++row)
            texts << model->index(row, column).data().toString();
        return texts;
    }

    // Reads the selection model's current index rather than the selected rows, since the program
    // ties the current record to it.
    int currentRow(Window window)
    {
        const QModelIndex current = grid(window)->selectionModel()->currentIndex();
        // Returns -1 when no record is current, as after "löschen" in deletedRecordIsGone.
        return current.isValid() ? current.row() : -1;
    }

    // Clicks column 0 of the row, after the window has been activated so the click reaches the
    // grid. Returns false when there is no grid or the window cannot be activated.
    [[nodiscard]] bool chooseRow(Window window, int row)
    {
        QTableView *view = grid(window);
        if (!view || !f.activate(view->window()))
            return false;
        const QModelIndex index = view->model()->index(row, 0);
        // Scrolls first so the row's rectangle lies inside the viewport. The click point is taken
        // from visualRect, which would point outside the viewport for a row that is off screen.
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        // Leaving a record saves it: its answer comes from the table's thread.
        return settled();
    }

    // Types into the grid cell of the current row, as after "neu", and
    // confirms it with Enter; false when no editor opened.
    [[nodiscard]] bool typeIntoGrid(Window window, const QString &text)
    {
        // The grid must already have focus, as after "neu". Without focus the first key would go
        // somewhere else, so the helper gives up and returns false.
        QTableView *view = grid(window);
        if (!view || !f.activate(view->window()) || !view->hasFocus())
            return false;
        // Only the first character goes to the grid, converted to Latin-1; it opens the cell's
        // editor. The text must therefore hold at least one character.
        QTest::keyClick(view, text.at(0).toLatin1());
        // The editor that opened takes the focus, and the remaining characters are typed into it.
        QWidget *editor = QApplication::focusWidget();
        // If focus stayed on the grid, the key opened no editor.
        if (!editor || editor == view)
            return false;
        // Types the rest of the text into the editor. Return then commits it to the model.
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        // The grid hands the text to the record once the key is handled.
        QCoreApplication::processEvents();
        return settled();
    }

    // Opens the editor of a cell as the operator does, by a double click;
    // nullptr when none opened.
    QWidget *openCell(Window window, int row, int column)
    {
        // Unlike chooseRow, this activates the window directly and does not wait on settled().
        // Callers press Return and settle afterwards.
        QTableView *view = grid(window);
        if (!view)
            return nullptr;
        view->activateWindow();
        QApplication::setActiveWindow(view->window());
        const QModelIndex index = view->model()->index(row, column);
        view->scrollTo(index);
        const QPoint at = view->visualRect(index).center();
        // The single click makes the cell current; the double click on the same point then opens
        // its editor.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QWidget *editor = QApplication::focusWidget();
        // Only a focused widget inside the grid counts as its editor. Focus that lands anywhere
        // else gives nullptr.
        return editor && editor != view && view->isAncestorOf(editor) ? editor : nullptr;
    }

    // Double-clicks a cell and types over its value; false when no editor opened.
    [[nodiscard]] bool editCell(Window window, int row, const QString &text)
    {
        // Always edits column 0 of the row and expects a line edit as its editor. Any other kind
        // of editor returns false.
        QTableView *view = grid(window);
        if (!view || !f.activate(view->window()))
            return false;
        const QModelIndex index = view->model()->index(row, 0);
        // The click makes the row current before the double click opens the editor, just as in
        // openCell.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        if (!editor)
            return false;
        // Selects the old value so the typed text replaces it rather than being inserted into it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        return settled();
    }

    // Makes the next save of maschine.mdb fail the given way.
    bool makeSaveFail(Failure failure)
    {
        // Each case returns whether the failure is actually in place, so the test can QVERIFY it
        // before it clicks anything.
        switch (failure) {
        case Failure::Locked: {
            // The connection name is stored before the open. That way releaseFailure removes the
            // connection even if the open or the lock failed.
            m_lockConnection = "second-program";
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_lockConnection);
            db.setDatabaseName("maschine.mdb");
            // BEGIN IMMEDIATE takes SQLite's reserved write lock and keeps it until releaseFailure
            // rolls back. The program's own write to maschine.mdb is refused during that time.
            return db.open() && QSqlQuery(db).exec("BEGIN IMMEDIATE");
        }
        case Failure::FolderReadOnly:
            // Owner read and execute only: files can still be read, but nothing new can be created
            // in the folder. That includes the journal SQLite writes beside the database.
            m_folderReadOnly = QFile::setPermissions(f.workingDirectory(), QFile::ReadOwner | QFile::ExeOwner);
            return m_folderReadOnly;
        // A directory at the journal's path blocks the journal file even for root, whom the folder
        // permissions do not stop.
        case Failure::JournalBlocked: return QDir().mkdir("maschine.mdb-journal");
        // Sets Abstand to 999 in every row behind the dialog's back, so the dialog's later save
        // meets a record that changed after it was read.
        case Failure::ChangedElsewhere: return run("maschine.mdb", {"UPDATE \"maschine\" SET \"Abstand\" = 999"});
        case Failure::ServerStopped: m_serverStopped = tablefiles::controlServer("stop"); return m_serverStopped;
        }
        // Reached only with a value outside the enum's cases.
        return false;
    }

    // Undoes makeSaveFail(); false when a stopped test server does not start
    // again.
    [[nodiscard]] bool releaseFailure()
    {
        // An empty connection name means the Locked case was not used in this test.
        if (!m_lockConnection.isEmpty()) {
            {
                // The inner block destroys this handle before removeDatabase runs. Qt warns and
                // keeps the connection while a handle to it still exists.
                QSqlDatabase db = QSqlDatabase::database(m_lockConnection, false);
                // Ends the transaction that held the write lock, leaving the file as it was before
                // the lock.
                QSqlQuery(db).exec("ROLLBACK");
                db.close();
            }
            QSqlDatabase::removeDatabase(m_lockConnection);
            m_lockConnection.clear();
        }
        // Restores read, write and execute for the owner, but only after a change this test made.
        if (m_folderReadOnly)
            QFile::setPermissions(f.workingDirectory(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_folderReadOnly = false;
        // Runs unconditionally. rmdir simply fails when the directory is absent, so cases other
        // than JournalBlocked are not affected.
        QDir().rmdir("maschine.mdb-journal");
        // True when the server was not stopped by this test, or when it started again. A failed
        // start is the only way this returns false.
        const bool released = !m_serverStopped || tablefiles::controlServer("start");
        m_serverStopped = false;
        return released;
    }

    // One failure case: its row tag, the way the save is made to fail, and the Abstand value
    // expected in the table once the failure is released.
    struct FailureCase
    {
        const char *tag;
        Failure failure;
        // What the file holds afterwards.
        double stored;
    };
    // The server cases have no lock, folder or journal, since those act on a local file. The files
    // cases have no server stop.
    static QList<FailureCase> failureCases(Backend backend)
    {
        // Only the server backend gets the server-stopped case.
        if (backend == Backend::Server)
            return {{"server: record changed by a second copy", Failure::ChangedElsewhere, 999.0},
                    {"server: server stopped", Failure::ServerStopped, 300.0}};
        // stored is 300 wherever the failed save left the record untouched. It is 999 where the
        // change from the second copy stands and the dialog's 360 never lands.
        return {{"locked by another program", Failure::Locked, 300.0},
                {"folder made read-only", Failure::FolderReadOnly, 300.0},
                {"journal cannot be created", Failure::JournalBlocked, 300.0},
                {"record changed by a second copy", Failure::ChangedElsewhere, 999.0}};
    }

    // Whether the whole cell of the index can be seen in the grid.
    bool inView(QTableView *view, const QModelIndex &index)
    {
        // True only when the whole cell rectangle lies inside the viewport. A half-hidden row does
        // not count.
        return view->viewport()->rect().contains(view->visualRect(index));
    }

private slots:
    // Each test starts its own program in a fresh working directory.
    void init() { QVERIFY(f.start()); }
    void cleanup()
    {
        // The program stops and the tables go back to the files even when
        // the server does not start again.
        const bool released = releaseFailure();
        // Stops the program before leaving the backend, so no table is still open when the backend
        // changes.
        f.stop();
        leaveBackend();
        // Checked last: QVERIFY returns on failure, and checking earlier would skip stopping the
        // program and leaving the backend.
        QVERIFY(released);
    }

    void dialogs_data()
    {
        // clang-format off
        QTest::addColumn<QString>("button");
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("focus");
        // The material dialog opens with its own field focused and its "0" selected. The dialogs
        // with a table open with OK focused instead.
        QTest::newRow("material") << "material" << Window::frmm << "Material" << QStringList{"material"} << QStringList{"Rohrdurchmesser / Materialhöhe in mm.:"} << "material";
        QTest::newRow("machine") << "maschine" << Window::frmmas << "Maschine" << QStringList{"maschine"} << QStringList{"Bitte Abstand der unteren Wellen Mitte-Mitte in mm. eingeben:"} << "Command1";
        QTest::newRow("roll") << "rolle" << Window::frmrol << "Walzen" << QStringList{"rolle"} << QStringList{"Inneren Radius der Biegerollen in mm.:"} << "Command1";
        // The measuring tool dialog has two fields and three labels, checked in order as Label1 to
        // Label3.
        QTest::newRow("measuring tool") << "werkzeug" << Window::frmwkz << "Werkzeug" << QStringList{"bruecke", "abzug"} << QStringList{"Breite der Messbrücke in mm.:", "evtl. Abzug für Stärke Messbrücke in mm.:", "(nur erforderlich wenn Messung oberhalb von 0 beginnt !)"} << "Command1";
        // clang-format on
    }
    void dialogs()
    {
        QFETCH(QString, button);
        QFETCH(Window, window);
        QFETCH(QString, caption);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, labels);
        QFETCH(QString, focus);
        // The main-window field holds 99 beforehand, yet the dialog's fields must show "0". So the
        // dialog does not start from the main window's value.
        f.set("txtmat", "99");
        QVERIFY(f.click(Window::Eingang, button) && settled());
        QWidget *w = f.window(window);
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->palette().color(QPalette::Window), look::dialogBlue);
        // Non-modal, so the main window stays enabled; the next check confirms that.
        QCOMPARE(w->windowModality(), Qt::NonModal);
        // No close button: OK is the only way out.
        QVERIFY(!(w->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(f.eingang().isEnabled());

        for (int i = 0; i < labels.size(); ++i)
            QCOMPARE(f.text(window, QString("Label%1").arg(i + 1)), labels.at(i));
        for (const QString &field : fields)
            QCOMPARE(f.text(window, field), QString("0"));
        QVERIFY(f.control(window, focus)->hasFocus());
        // Selected text is checked only where a field has the focus. Command1 is a button.
        if (focus != "Command1")
            QCOMPARE(f.field(window, focus)->selectedText(), QString("0"));

        auto *ok = qobject_cast<QPushButton *>(f.button(window, "Command1"));
        QCOMPARE(ok->text(), QString("OK"));
        QCOMPARE(ok->palette().color(QPalette::Button), look::okGreen);
        // OK is neither default nor auto-default. That is why Return in a field confirms nothing,
        // as enterInAFieldConfirmsNothing shows.
        QVERIFY(!ok->isDefault() && !ok->autoDefault());

        // The material dialog has no table, so it has no grid, "neu", "löschen", sketch or message
        // line.
        if (window != Window::frmm) {
            QVERIFY(grid(window));
            QCOMPARE(f.button(window, "neu")->text(), QString("neu"));
            QCOMPARE(f.button(window, "loeschen")->text(), QString("löschen"));
            auto *sketch = f.control<QLabel>(window, "Image1");
            QVERIFY(sketch && !sketch->pixmap().isNull());
            // The message line stays hidden until something has to be told.
            QVERIFY(f.control(window, "lbmeldung")->isHidden());
        }

        // No close box: only OK closes it.
        w->close();
        // close() is refused: the window stays visible, and the fixture still knows the same
        // object.
        QVERIFY(w->isVisible());
        QCOMPARE(f.window(window), w);
    }

    void missingFileIsCreated_data()
    {
        // clang-format off
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("button");
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("headers");
        // Every case runs once with files and once with the server.
        for (const Backend b : {Backend::Files, Backend::Server}) {
            const char *n = backendName(b);
            QTest::addRow("%s: machine", n) << b << "maschine" << Window::frmmas << "maschine.mdb" << QStringList{"Abstand"};
            QTest::addRow("%s: roll", n) << b << "rolle" << Window::frmrol << "walzen.mdb" << QStringList{"Radius"};
            QTest::addRow("%s: measuring tool", n) << b << "werkzeug" << Window::frmwkz << "test.mdb" << QStringList{"Messbrücke", "Abzug"};
        }
        // clang-format on
    }
    void missingFileIsCreated()
    {
        KALMERO_FETCH_BACKEND();
        QFETCH(QString, button);
        QFETCH(Window, window);
        QFETCH(QString, file);
        QFETCH(QStringList, headers);
        // The working directory is fresh, so the table file does not exist yet.
        QVERIFY(!QFile::exists(file));
        QVERIFY(f.click(Window::Eingang, button) && settled());
        // The file is created only with the files backend. With the server the table goes there,
        // and no local file appears.
        QCOMPARE(QFile::exists(file), backend == Backend::Files);
        QAbstractItemModel *model = grid(window)->model();
        // The new table is empty, and the grid still shows its column headers.
        QCOMPARE(model->rowCount(), 0);
        QStringList shown;
        for (int c = 0; c < model->columnCount(); ++c)
            shown << model->headerData(c, Qt::Horizontal).toString();
        // Headers compared in order. The measuring tool table has two: "Messbrücke" and then
        // "Abzug".
        QCOMPARE(shown, headers);
        QVERIFY(f.control(window, "lbmeldung")->isHidden());
    }

    // Records typed in after "neu" are there when the dialog opens again,
    // the first of them current.
    void recordsAreAddedAndSurviveReopening_data() { backendRows(); }
    void recordsAreAddedAndSurviveReopening()
    {
        KALMERO_FETCH_BACKEND();
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        QVERIFY(f.click(Window::frmmas, "neu") && settled());
        // "neu" moves focus to the grid and empties the bound field for the new record.
        QVERIFY(grid(Window::frmmas)->hasFocus());
        QCOMPARE(f.text(Window::frmmas, "maschine"), QString());
        QVERIFY(f.typeOver(Window::frmmas, "maschine", "300"));
        QVERIFY(f.click(Window::frmmas, "neu") && settled()); // saves the typed value first
        // Only the first record is stored at this point; the second "neu" appended an empty record
        // that has not been saved yet.
        QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{300.0}});
        // Typed into the grid cell of the new row, not the bound field. The bound field then
        // follows the grid.
        QVERIFY(typeIntoGrid(Window::frmmas, "450"));
        QCOMPARE(f.text(Window::frmmas, "maschine"), QString("450"));
        QVERIFY(f.click(Window::frmmas, "Command1") && settled());
        QVERIFY(!f.window(Window::frmmas));
        // OK passes the current record, 450, and shows the main window's label.
        QCOMPARE(f.main("txtmas")->text(), QString("450"));
        QVERIFY(f.mainLabel("lbmas")->isVisible());
        // OK saved the second record too, so both rows are in the file in the order they were
        // entered.
        QCOMPARE(rows("maschine.mdb", "maschine"), (QList<QVariantList>{{300.0}, {450.0}}));

        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        QCOMPARE(listed(Window::frmmas, "Abstand"), (QStringList{"300", "450"}));
        // On reopening, row 0 is current and its value fills the bound field.
        QCOMPARE(currentRow(Window::frmmas), 0);
        QCOMPARE(f.text(Window::frmmas, "maschine"), QString("300"));
        // Choosing row 1 moves the bound field to that record's value.
        QVERIFY(chooseRow(Window::frmmas, 1));
        QCOMPARE(f.text(Window::frmmas, "maschine"), QString("450"));
        QVERIFY(f.click(Window::frmmas, "Command1") && settled());
        QCOMPARE(f.main("txtmas")->text(), QString("450"));

        // Opening again shows the first record, not the one chosen last.
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        QCOMPARE(currentRow(Window::frmmas), 0);
        QCOMPARE(f.text(Window::frmmas, "maschine"), QString("300"));
    }

    void editThroughTheBoundField_data() { backendRows(); }
    void editThroughTheBoundField()
    {
        KALMERO_FETCH_BACKEND();
        // Two stored rows, so the test can check that an edit reaches only the current one.
        QVERIFY(writeMachines({300.0, 400.0}));
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        QVERIFY(f.typeOver(Window::frmmas, "maschine", "350"));
        // Shown alike in the grid once the field is left.
        QTest::keyClick(f.field(Window::frmmas, "maschine"), Qt::Key_Tab);
        // Only the first row changed; the second row's 400 stays as it was.
        QCOMPARE(listed(Window::frmmas, "Abstand"), (QStringList{"350", "400"}));
        QVERIFY(f.click(Window::frmmas, "Command1") && settled());
        QCOMPARE(f.main("txtmas")->text(), QString("350"));
        // OK saved the edit to the first record.
        QCOMPARE(rows("maschine.mdb", "maschine"), (QList<QVariantList>{{350.0}, {400.0}}));
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        QCOMPARE(listed(Window::frmmas, "Abstand"), (QStringList{"350", "400"}));
    }

    void editThroughTheGrid_data() { backendRows(); }
    void editThroughTheGrid()
    {
        KALMERO_FETCH_BACKEND();
        QVERIFY(writeMachines({300.0, 400.0}));
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        // Edits row 1 through its grid cell and leaves it current. The bound field shows the new
        // value before anything is saved.
        QVERIFY(editCell(Window::frmmas, 1, "425"));
        QCOMPARE(currentRow(Window::frmmas), 1);
        QCOMPARE(f.text(Window::frmmas, "maschine"), QString("425"));
        // Choosing another row saves the record left.
        QVERIFY(chooseRow(Window::frmmas, 0));
        // Row 0 is unchanged, and row 1 holds the value typed into the grid.
        QCOMPARE(rows("maschine.mdb", "maschine"), (QList<QVariantList>{{300.0}, {425.0}}));
        QVERIFY(f.click(Window::frmmas, "Command1") && settled());
        // OK passes the record that is current now, row 0, not the one that was edited.
        QCOMPARE(f.main("txtmas")->text(), QString("300"));
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        QCOMPARE(listed(Window::frmmas, "Abstand"), (QStringList{"300", "425"}));
    }

    void deletedRecordIsGone_data() { backendRows(); }
    void deletedRecordIsGone()
    {
        KALMERO_FETCH_BACKEND();
        QVERIFY(writeMachines({300.0, 400.0, 500.0}));
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        // Chooses the middle of three rows, so the rows on both sides remain.
        QVERIFY(chooseRow(Window::frmmas, 1));
        QVERIFY(f.click(Window::frmmas, "loeschen") && settled());
        // The grid drops the deleted row at once.
        QCOMPARE(listed(Window::frmmas, "Abstand"), (QStringList{"300", "500"}));
        // No other record is chosen; the bound field is empty.
        QCOMPARE(currentRow(Window::frmmas), -1);
        QCOMPARE(f.text(Window::frmmas, "maschine"), QString());
        // The delete has also reached the table.
        QCOMPARE(rows("maschine.mdb", "maschine"), (QList<QVariantList>{{300.0}, {500.0}}));
        // Deleting again with no record chosen changes nothing.
        QVERIFY(f.click(Window::frmmas, "loeschen") && settled());
        QCOMPARE(listed(Window::frmmas, "Abstand"), (QStringList{"300", "500"}));
        QVERIFY(f.click(Window::frmmas, "Command1") && settled());
        // With no current record, OK passes empty text, yet the main window still shows its label.
        QCOMPARE(f.main("txtmas")->text(), QString());
        QVERIFY(f.mainLabel("lbmas")->isVisible());
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        QCOMPARE(listed(Window::frmmas, "Abstand"), (QStringList{"300", "500"}));
    }

    void neuTwice_data() { backendRows(); }
    void neuTwice()
    {
        KALMERO_FETCH_BACKEND();
        QVERIFY(f.click(Window::Eingang, "rolle") && settled());
        QVERIFY(f.click(Window::frmrol, "neu") && settled());
        QVERIFY(f.click(Window::frmrol, "neu") && settled());
        // Two empty rows: the first "neu" record, and the one the second "neu" appended. The
        // second one is current.
        QCOMPARE(listed(Window::frmrol, "Radius"), (QStringList{"", ""}));
        QCOMPARE(currentRow(Window::frmrol), 1);
        // The first new record was saved empty by the second "neu".
        QCOMPARE(rows("walzen.mdb", "walzen").size(), 1);
        // The saved record holds NULL, not zero.
        QVERIFY(rows("walzen.mdb", "walzen").at(0).at(0).isNull());
    }

    void loeschenRightAfterNeu_data() { backendRows(); }
    void loeschenRightAfterNeu()
    {
        KALMERO_FETCH_BACKEND();
        QVERIFY(writeMachines({300.0}));
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        QVERIFY(f.click(Window::frmmas, "neu") && settled());
        QVERIFY(f.click(Window::frmmas, "loeschen") && settled());
        // Deleting the unsaved new record only takes it out of the grid.
        QCOMPARE(listed(Window::frmmas, "Abstand"), QStringList{"300"});
        // The file keeps its single stored row, and no empty record was written.
        QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{300.0}});
    }

    // A click on a row after "löschen", or after a new record was refused,
    // only chooses it: the emptied fields are never written into it, and the
    // table holds what it held, in the machine and in the material dialog.
    void clickAfterAnEmptyingOnlyChooses_data()
    {
        // clang-format off
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<bool>("grades");
        QTest::addColumn<QString>("step");
        for (const Backend b : {Backend::Files, Backend::Server})
            for (const bool grades : {false, true})
                for (const char *step : {"loeschen", "new record refused by loeschen", "new record refused by a click"})
                    QTest::addRow("%s: %s, %s", backendName(b), grades ? "materials" : "machines", step) << b << grades << step;
        // clang-format on
    }
    void clickAfterAnEmptyingOnlyChooses()
    {
        KALMERO_FETCH_BACKEND();
        QFETCH(bool, grades);
        QFETCH(QString, step);
        // grades switches to the material grades dialog, with its own file, table and number
        // field. Otherwise the test uses the machine dialog.
        const Window window = grades ? Window::frmwst : Window::frmmas;
        const QString file = grades ? "werkstoffe.sqlite" : "maschine.mdb";
        const QString table = grades ? "werkstoffe" : "maschine";
        const QString numberField = grades ? "streckgrenze" : "maschine";
        if (grades) {
            QVERIFY(f.open(Window::Eingang, "rueckfederung", Window::frmrueck));
            QVERIFY(f.open(Window::frmrueck, "werkstoff", Window::frmwst) && settled());
        } else {
            // Three machine rows, because the test chooses the last row and also rows 0 and 1.
            QVERIFY(writeMachines({100.0, 200.0, 300.0}));
            QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        }
        const QList<QVariantList> before = rows(file, table);
        // The grades table has to start with at least three rows too.
        QVERIFY(before.size() >= 3);
        QList<QVariantList> after = before;
        if (step == "loeschen") {
            // Deletes the last row, so the expected table drops its last entry.
            QVERIFY(chooseRow(window, int(before.size()) - 1));
            QVERIFY(f.click(window, "loeschen") && settled());
            after.removeLast();
        } else {
            // A new record with a non-number is refused, either by "löschen" or by a click on row
            // 0. Either way the table keeps what it held.
            QVERIFY(f.click(window, "neu") && settled());
            QVERIFY(f.typeOver(window, numberField, "abc"));
            if (step.endsWith("loeschen"))
                QVERIFY(f.click(window, "loeschen") && settled());
            else
                QVERIFY(chooseRow(window, 0));
            QVERIFY(settled());
            // The refusal is told in the dialog's line, naming the file or server table.
            QCOMPARE(f.text(window, "lbmeldung"), notSavedIn(file, table) + "„abc“ ist keine Zahl).");
        }
        QVERIFY(settled());
        // The table holds exactly what the chosen step should leave behind.
        QCOMPARE(rows(file, table), after);
        QVERIFY(chooseRow(window, 0));
        QVERIFY(settled());
        QCOMPARE(currentRow(window), 0);
        // The first row shows its stored value, 235 for the grades and 100 for the machines, and
        // not the emptied field.
        QCOMPARE(f.text(window, numberField), grades ? QString("235") : QString("100"));
        // Leaving the record and closing the dialog save whatever is pending.
        QVERIFY(chooseRow(window, 1));
        QVERIFY(f.click(window, "Command1") && settled());
        QVERIFY(settled());
        QVERIFY(!f.window(window));
        // No notice appears, since no save failed.
        QVERIFY(!f.window(Window::hinweis));
        // Nothing was written by the click or by OK, so the table still matches the expected rows.
        QCOMPARE(rows(file, table), after);
    }

    // The material dialog, opened from the springback window, with its
    // table's grades; false when a step could not be taken.
    [[nodiscard]] bool openGrades()
    {
        // The && chain stops at the first step that fails, so settled() runs only after both
        // windows are open.
        return f.open(Window::Eingang, "rueckfederung", Window::frmrueck)
            && f.open(Window::frmrueck, "werkstoff", Window::frmwst) && settled();
    }

    // A number of the material dialog within its range is saved; the ends of
    // the ranges belong to them.
    void gradeValueInRange_data()
    {
        // clang-format off
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored");
        for (const Backend b : {Backend::Files, Backend::Server}) {
            const char *n = backendName(b);
            // Inclusive ranges in N/mm²: yield strength 10 to 3000, modulus 10000 to 500000,
            // hardening 0 to 100000. Both ends of each range are accepted.
            QTest::addRow("%s: yield strength 275", n)    << b << "streckgrenze" << "275"     << 275.0;
            QTest::addRow("%s: yield strength 10", n)     << b << "streckgrenze" << "10"      << 10.0;
            QTest::addRow("%s: yield strength 3000", n)   << b << "streckgrenze" << "3000"    << 3000.0;
            QTest::addRow("%s: modulus 10000", n)         << b << "emodul"       << "10000"   << 10000.0;
            QTest::addRow("%s: modulus 500000", n)        << b << "emodul"       << "500000"  << 500000.0;
            // A decimal comma, as typed on a German workstation, is stored as 70000.5.
            QTest::addRow("%s: modulus 70000,5", n)       << b << "emodul"       << "70000,5" << 70000.5;
            QTest::addRow("%s: hardening 0", n)           << b << "verfestigung" << "0"       << 0.0;
            QTest::addRow("%s: hardening 100000", n)      << b << "verfestigung" << "100000"  << 100000.0;
        }
        // clang-format on
    }
    void gradeValueInRange()
    {
        KALMERO_FETCH_BACKEND();
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(double, stored);
        QVERIFY(openGrades());
        QList<QVariantList> expected = rows("werkstoffe.sqlite", "werkstoffe");
        QVERIFY(!expected.isEmpty());
        // Maps the field to its position in each stored row: streckgrenze to 1, emodul to 2,
        // anything else to 3. Only the first row is expected to change.
        expected[0][field == "streckgrenze" ? 1 : field == "emodul" ? 2 : 3] = stored;
        QVERIFY(f.typeOver(Window::frmwst, field, typed));
        // Choosing another row leaves the first one, which saves it.
        QVERIFY(chooseRow(Window::frmwst, 1));
        QVERIFY(settled());
        // The line stays hidden when the value is in range.
        QVERIFY(f.control(Window::frmwst, "lbmeldung")->isHidden());
        QCOMPARE(rows("werkstoffe.sqlite", "werkstoffe"), expected);
    }

    // A number outside its range is refused with its reason, in the grid
    // and in the bound field, and the table keeps what it held.
    void gradeValueOutOfRange_data()
    {
        // clang-format off
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reason");
        // Each reason states the field, the typed text as typed, and the range. The arg call fills
        // in the typed text.
        const QString yield = "die Mindeststreckgrenze „%1“ liegt nicht zwischen 10 und 3000 N/mm²";
        const QString modulus = "der Elastizitätsmodul „%1“ liegt nicht zwischen 10000 und 500000 N/mm²";
        const QString hardening = "der Verfestigungsmodul „%1“ liegt nicht zwischen 0 und 100000 N/mm²";
        for (const Backend b : {Backend::Files, Backend::Server}) {
            const char *n = backendName(b);
            QTest::addRow("%s: yield strength -235", n)  << b << "streckgrenze" << "-235"    << yield.arg("-235");
            QTest::addRow("%s: yield strength 0", n)     << b << "streckgrenze" << "0"       << yield.arg("0");
            // Values just outside the ends: 9,9 below 10, and 3001 above 3000.
            QTest::addRow("%s: yield strength 9,9", n)   << b << "streckgrenze" << "9,9"     << yield.arg("9,9");
            QTest::addRow("%s: yield strength 3001", n)  << b << "streckgrenze" << "3001"    << yield.arg("3001");
            // 1e308 is a finite double, but far outside every range. It is refused by range, not
            // because it fails to parse.
            QTest::addRow("%s: yield strength 1e308", n) << b << "streckgrenze" << "1e308"   << yield.arg("1e308");
            QTest::addRow("%s: modulus 0", n)            << b << "emodul"       << "0"       << modulus.arg("0");
            QTest::addRow("%s: modulus -210000", n)      << b << "emodul"       << "-210000" << modulus.arg("-210000");
            QTest::addRow("%s: modulus 9999", n)         << b << "emodul"       << "9999"    << modulus.arg("9999");
            QTest::addRow("%s: modulus 1e308", n)        << b << "emodul"       << "1e308"   << modulus.arg("1e308");
            QTest::addRow("%s: hardening -1", n)         << b << "verfestigung" << "-1"      << hardening.arg("-1");
            QTest::addRow("%s: hardening 100001", n)     << b << "verfestigung" << "100001"  << hardening.arg("100001");
        }
        // clang-format on
    }
    void gradeValueOutOfRange()
    {
        KALMERO_FETCH_BACKEND();
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, reason);
        QVERIFY(openGrades());
        const QList<QVariantList> before = rows("werkstoffe.sqlite", "werkstoffe");
        // Remembered, so the test can check that the field shows the stored value again once the
        // refused record is chosen again.
        const QString shown = f.text(Window::frmwst, field);
        QVERIFY(f.typeOver(Window::frmwst, field, typed));
        // Leaving the record attempts the save, which is refused.
        QVERIFY(chooseRow(Window::frmwst, 1));
        QVERIFY(settled());
        QVERIFY(f.control(Window::frmwst, "lbmeldung")->isVisible());
        // The line gives the same reason that the data row lists.
        QCOMPARE(f.text(Window::frmwst, "lbmeldung"), notSavedIn("werkstoffe.sqlite", "werkstoffe") + reason + ").");
        QCOMPARE(rows("werkstoffe.sqlite", "werkstoffe"), before);
        QVERIFY(chooseRow(Window::frmwst, 0));
        // Choosing row 0 again brings back what the table holds, not the refused text.
        QCOMPARE(f.text(Window::frmwst, field), shown);
        // The grid cell takes the same way.
        QVERIFY(editCell(Window::frmwst, 2, "S355 neu"));
        // The same field's grid column: 1, 2 or 3, as in the mapping used in gradeValueInRange.
        QVERIFY(openCell(Window::frmwst, 2, field == "streckgrenze" ? 1 : field == "emodul" ? 2 : 3));
        QWidget *editor = QApplication::focusWidget();
        // Ctrl+A selects the old value so the typed text replaces it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, typed);
        QTest::keyClick(editor, Qt::Key_Return);
        // Leaving row 2 attempts the save that must be refused.
        QVERIFY(chooseRow(Window::frmwst, 0));
        QVERIFY(settled());
        QCOMPARE(f.text(Window::frmwst, "lbmeldung"), notSavedIn("werkstoffe.sqlite", "werkstoffe") + reason + ").");
        QCOMPARE(rows("werkstoffe.sqlite", "werkstoffe"), before);
    }

    // A material table whose numbers are declared as text is not used: it
    // could hold any text as a yield strength. The dialog says why, and the
    // table stays as it was.
    void gradeTableWithTextNumbers_data() { backendRows(); }
    void gradeTableWithTextNumbers()
    {
        KALMERO_FETCH_BACKEND();
        // The server's table needs an identity key. The files table has none.
        const QString key
            = backend == Backend::Server ? "id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, " : "";
        // One parameter list per statement: empty for CREATE, and the values of one grade row for
        // INSERT.
        QVERIFY(
            run("werkstoffe.sqlite",
                {"CREATE TABLE werkstoffe (" + key + "\"Bezeichnung\" text, \"Streckgrenze\" text, \"E-Modul\" text)",
                 "INSERT INTO werkstoffe (\"Bezeichnung\", \"Streckgrenze\", \"E-Modul\") VALUES (?, ?, ?)"},
                {{}, {"S235JR", "235", "210000"}}));
        const QList<QVariantList> before = rows("werkstoffe.sqlite", "werkstoffe");
        // A digest of the whole file, to prove afterwards that not one byte was written.
        const QByteArray digestBefore = digest("werkstoffe.sqlite");
        QVERIFY(openGrades());
        // The two backends word the refusal differently. The files message adds that the file
        // stays unchanged.
        const QString why = backend == Backend::Server
            ? tableName("werkstoffe.sqlite", "werkstoffe")
                + " kann nicht gelesen werden (das Feld „Streckgrenze“ ist für Text angelegt, nicht für Zahlen)."
            : "In werkstoffe.sqlite ist das Feld „Streckgrenze“ der Tabelle „werkstoffe“ für Text angelegt, nicht für "
              "Zahlen; die Datei bleibt unverändert.";
        QCOMPARE(f.text(Window::frmwst, "lbmeldung"), why);
        // A refused table lists no rows.
        QCOMPARE(grid(Window::frmwst)->model()->rowCount(), 0);
        QVERIFY(f.click(Window::frmwst, "neu") && settled());
        // "viel" is no number. With text columns it could otherwise be stored as a yield strength.
        QVERIFY(f.typeOver(Window::frmwst, "streckgrenze", "viel"));
        QVERIFY(f.click(Window::frmwst, "Command1") && settled());
        QVERIFY(settled());
        QCOMPARE(rows("werkstoffe.sqlite", "werkstoffe"), before);
        // The file matches its digest, so opening, "neu" and OK wrote nothing.
        QCOMPARE(digest("werkstoffe.sqlite"), digestBefore);
    }

    void loeschenOnAnEmptyTable_data() { backendRows(); }
    void loeschenOnAnEmptyTable()
    {
        KALMERO_FETCH_BACKEND();
        QVERIFY(f.click(Window::Eingang, "werkzeug") && settled());
        // "löschen" on an empty table leaves the grid empty and both fields at "0".
        QVERIFY(f.click(Window::frmwkz, "loeschen") && settled());
        QCOMPARE(grid(Window::frmwkz)->model()->rowCount(), 0);
        QCOMPARE(f.text(Window::frmwkz, "bruecke"), QString("0"));
        QVERIFY(f.click(Window::frmwkz, "Command1") && settled());
        // OK still passes the zeros into both main-window fields.
        QCOMPARE(f.main("txtbruecke")->text(), QString("0"));
        QCOMPARE(f.main("txtabzug")->text(), QString("0"));
    }

    void germanDecimalComma_data() { backendRows(); }
    void germanDecimalComma()
    {
        KALMERO_FETCH_BACKEND();
        QVERIFY(f.click(Window::Eingang, "rolle") && settled());
        QVERIFY(f.click(Window::frmrol, "neu") && settled());
        // A comma decimal is stored as 12.5, as the next checks show.
        QVERIFY(f.typeOver(Window::frmrol, "rolle", "12,5"));
        QVERIFY(f.click(Window::frmrol, "Command1") && settled());
        QCOMPARE(f.main("txtrolle")->text(), QString("12,5"));
        QCOMPARE(rows("walzen.mdb", "walzen"), QList<QVariantList>{{12.5}});
        QVERIFY(f.click(Window::Eingang, "rolle") && settled());
        // The stored 12.5 is shown again with a comma, in the field and in the grid.
        QCOMPARE(f.text(Window::frmrol, "rolle"), QString("12,5"));
        QCOMPARE(listed(Window::frmrol, "Radius"), QStringList{"12,5"});
    }

    void typedTextPassesOnAsTyped_data() { backendRows(); }
    void typedTextPassesOnAsTyped()
    {
        KALMERO_FETCH_BACKEND();
        QVERIFY(writeMachines({300.0}));
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        // The trailing zero is part of what the operator typed.
        QVERIFY(f.typeOver(Window::frmmas, "maschine", "312,50"));
        QVERIFY(f.click(Window::frmmas, "Command1") && settled());
        // The main window gets the text as typed, "312,50", not the number read back.
        QCOMPARE(f.main("txtmas")->text(), QString("312,50"));
        // The table stores the number, 312.5.
        QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{312.5}});
    }

    void refusedValue_data() { backendRows(); }
    void refusedValue()
    {
        KALMERO_FETCH_BACKEND();
        QVERIFY(writeMachines({300.0}));
        const QByteArray before = digest("maschine.mdb");
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        // "abc" cannot be saved as a number.
        QVERIFY(f.typeOver(Window::frmmas, "maschine", "abc"));
        QVERIFY(f.click(Window::frmmas, "Command1") && settled());
        // OK still passes the typed text to the main window.
        QCOMPARE(f.main("txtmas")->text(), QString("abc"));
        // The refused save left the file unchanged down to the byte.
        QCOMPARE(digest("maschine.mdb"), before);
        QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{300.0}});
        // With the dialog gone, the refusal appears in the notice window.
        QCOMPARE(f.text(Window::hinweis, "hinweis"), notSaved() + "„abc“ ist keine Zahl).");
        // The notice is closed before the dialog is opened again.
        QVERIFY(f.click(Window::hinweis, "Command1"));
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        // Reopening shows the stored value, not the refused text.
        QCOMPARE(f.text(Window::frmmas, "maschine"), QString("300"));

        // Saved by "neu", it is refused there and then, and the dialog says so.
        QVERIFY(f.typeOver(Window::frmmas, "maschine", "abc"));
        // "neu" saves the current record first. The refusal is shown right away in the dialog's
        // own line, and the empty new row is added anyway.
        QVERIFY(f.click(Window::frmmas, "neu") && settled());
        QCOMPARE(listed(Window::frmmas, "Abstand"), (QStringList{"300", ""}));
        QVERIFY(f.control(Window::frmmas, "lbmeldung")->isVisible());
        QCOMPARE(f.text(Window::frmmas, "lbmeldung"), notSaved() + "„abc“ ist keine Zahl).");
    }

    void unusableFileIsLeftUnchanged_data()
    {
        // clang-format off
        QTest::addColumn<QString>("button");
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("machine") << "maschine" << Window::frmmas << "maschine.mdb" << QStringList{"maschine"};
        QTest::newRow("roll") << "rolle" << Window::frmrol << "walzen.mdb" << QStringList{"rolle"};
        QTest::newRow("measuring tool") << "werkzeug" << Window::frmwkz << "test.mdb" << QStringList{"bruecke", "abzug"};
        // clang-format on
    }
    void unusableFileIsLeftUnchanged()
    {
        QFETCH(QString, button);
        QFETCH(Window, window);
        QFETCH(QString, file);
        QFETCH(QStringList, fields);
        {
            // A table file of the old program is no SQLite database.
            QFile old(file);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // An explicit length of 19, because the bytes include NUL characters.
            QByteArray bytes("\0\1\0\0Standard Jet DB\0", 19);
            // 2048 computed filler bytes, since char(i * 31) wraps each product into one byte.
            for (int i = 0; i < 2048; ++i)
                bytes += char(i * 31);
            old.write(bytes);
        }
        const QByteArray before = digest(file);
        // The directory listing before the dialog opens, so the test can show that no new file,
        // such as a journal, appears afterwards.
        const QStringList names = entries();

        QVERIFY(f.click(Window::Eingang, button) && settled());
        QCOMPARE(f.text(window, "lbmeldung"),
                 file + " ist keine Tabellendatei dieses Programms; die Datei bleibt unverändert.");
        QVERIFY(f.control(window, "lbmeldung")->isVisible());
        QCOMPARE(grid(window)->model()->rowCount(), 0);
        // "neu" and "löschen" on a refused table change nothing, not even the grid.
        QVERIFY(f.click(window, "neu") && settled());
        QVERIFY(f.click(window, "loeschen") && settled());
        QCOMPARE(grid(window)->model()->rowCount(), 0);
        for (const QString &field : fields)
            QCOMPARE(f.text(window, field), QString("0"));
        QVERIFY(f.click(window, "Command1") && settled());
        QVERIFY(!f.window(window));
        // The main-window field that belongs to each dialog. For the measuring tool only the
        // bridge width is checked.
        const QString mainField = window == Window::frmmas ? "txtmas"
            : window == Window::frmrol                     ? "txtrolle"
                                                           : "txtbruecke";
        QCOMPARE(f.main(mainField)->text(), QString("0"));
        // The file stays unchanged, byte for byte, and no entry was added beside it.
        QCOMPARE(digest(file), before);
        QCOMPARE(entries(), names);
    }

    void enterOnOkPassesTheFirstRecord_data()
    {
        // clang-format off
        QTest::addColumn<bool>("toTheWindow");
        QTest::addColumn<int>("key");
        // Return or Enter on the focused OK button, or Return sent to the window while OK has the
        // focus. Each one must confirm.
        QTest::newRow("Return on OK") << false << int(Qt::Key_Return);
        QTest::newRow("Enter on OK") << false << int(Qt::Key_Enter);
        QTest::newRow("Return to the window while OK has the focus") << true << int(Qt::Key_Return);
        // clang-format on
    }
    void enterOnOkPassesTheFirstRecord()
    {
        QFETCH(bool, toTheWindow);
        QFETCH(int, key);
        // Two rows. The first one is current when the dialog opens, and it is the one expected.
        QVERIFY(writeMachines({300.0, 400.0}));
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        QWidget *ok = f.button(Window::frmmas, "Command1");
        QVERIFY(ok->hasFocus());
        // Although OK is neither default nor auto-default, the key reaches the focused button and
        // closes the dialog.
        QTest::keyClick(toTheWindow ? ok->window() : ok, Qt::Key(key));
        QVERIFY(!f.window(Window::frmmas));
        // The first record, 300, is passed on.
        QCOMPARE(f.main("txtmas")->text(), QString("300"));
    }

    void enterInAFieldConfirmsNothing()
    {
        QVERIFY(f.click(Window::Eingang, "material") && settled());
        QVERIFY(f.typeOver(Window::frmm, "material", "30"));
        // Neither key confirms the dialog from inside a field.
        QTest::keyClick(f.field(Window::frmm, "material"), Qt::Key_Return);
        QTest::keyClick(f.field(Window::frmm, "material"), Qt::Key_Enter);
        QVERIFY(f.window(Window::frmm));
        // The main-window field stays empty, so nothing was passed on.
        QVERIFY(f.main("txtmat")->text().isEmpty());
    }

    void openingAnOpenDialogKeepsIt()
    {
        QVERIFY(writeMachines({300.0, 400.0}));
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        QWidget *dialog = f.window(Window::frmmas);
        QVERIFY(chooseRow(Window::frmmas, 1));
        QVERIFY(f.typeOver(Window::frmmas, "maschine", "455"));
        // Clicking the main window's button while the dialog is open must not build a new one.
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        // The same window object comes back, with its current row and the text typed into it kept.
        QCOMPARE(f.window(Window::frmmas), dialog);
        QCOMPARE(currentRow(Window::frmmas), 1);
        QCOMPARE(f.text(Window::frmmas, "maschine"), QString("455"));
        // The focus moves to OK, as on a fresh open.
        QVERIFY(f.button(Window::frmmas, "Command1")->hasFocus());
    }

    void selectAllOnFocus_data()
    {
        // clang-format off
        QTest::addColumn<QString>("button");
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("field");
        QTest::newRow("material") << "material" << Window::frmm << "material";
        QTest::newRow("machine") << "maschine" << Window::frmmas << "maschine";
        QTest::newRow("roll") << "rolle" << Window::frmrol << "rolle";
        QTest::newRow("bridge width") << "werkzeug" << Window::frmwkz << "bruecke";
        QTest::newRow("deduction") << "werkzeug" << Window::frmwkz << "abzug";
        // clang-format on
    }
    void selectAllOnFocus()
    {
        QFETCH(QString, button);
        QFETCH(Window, window);
        QFETCH(QString, field);
        QVERIFY(f.click(Window::Eingang, button) && settled());
        QLineEdit *e = f.field(window, field);
        // The value is set directly and focus is put on OK, so the click below is a real focus
        // change.
        e->setText("123,4");
        f.button(window, "Command1")->setFocus();
        QTest::mouseClick(e, Qt::LeftButton);
        QVERIFY(e->hasFocus());
        // A mouse click into the field selects all of its text.
        QCOMPARE(e->selectedText(), QString("123,4"));
        QTest::keyClick(e, Qt::Key_Tab);
        QVERIFY(!e->hasFocus());
        // Focus given back with the Tab reason selects everything as well.
        e->setFocus(Qt::TabFocusReason);
        QCOMPARE(e->selectedText(), QString("123,4"));
    }

    void measuringToolTransfersBoth_data()
    {
        // clang-format off
        QTest::addColumn<QVariant>("width");
        QTest::addColumn<QVariant>("deduction");
        QTest::addColumn<QString>("txtbruecke");
        QTest::addColumn<QString>("txtabzug");
        // A stored 1.5 is shown as "1,5".
        QTest::newRow("both") << QVariant(300.0) << QVariant(1.5) << "300" << "1,5";
        // A NULL deduction is shown as empty text.
        QTest::newRow("no deduction") << QVariant(250.0) << QVariant() << "250" << "";
        // clang-format on
    }
    void measuringToolTransfersBoth()
    {
        QFETCH(QVariant, width);
        QFETCH(QVariant, deduction);
        QFETCH(QString, txtbruecke);
        QFETCH(QString, txtabzug);
        // STRICT REAL columns, so the values are stored as numbers. The deduction may be NULL.
        QVERIFY(run(
            "test.mdb",
            {"CREATE TABLE Tabelle1 (\"Messbrücke\" REAL, Abzug REAL) STRICT", "INSERT INTO Tabelle1 VALUES (?, ?)"},
            {{}, {width, deduction}}));
        // The preset "7" must be overwritten: the dialog passes its own value even when that value
        // is empty.
        f.set("txtabzug", "7");
        QVERIFY(f.click(Window::Eingang, "werkzeug") && settled());
        QCOMPARE(f.text(Window::frmwkz, "bruecke"), txtbruecke);
        QCOMPARE(f.text(Window::frmwkz, "abzug"), txtabzug);
        QVERIFY(f.click(Window::frmwkz, "Command1") && settled());
        QCOMPARE(f.main("txtbruecke")->text(), txtbruecke);
        QCOMPARE(f.main("txtabzug")->text(), txtabzug);
        QVERIFY(f.mainLabel("lbbruecke")->isVisible());
        QVERIFY(f.mainLabel("lbabzug")->isVisible());
    }

    void materialDialog_data()
    {
        // clang-format off
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("txtmat");
        // A null string means nothing is typed, and OK passes the dialog's "0".
        QTest::newRow("OK at once") << QString() << "0";
        QTest::newRow("decimal comma") << "12,5" << "12,5";
        QTest::newRow("no number") << "abc" << "abc";
        // An empty but non-null string types over the "0" with nothing, so OK passes empty text.
        QTest::newRow("emptied") << "" << "";
        // clang-format on
    }
    void materialDialog()
    {
        QFETCH(QString, typed);
        QFETCH(QString, txtmat);
        f.set("txtmat", "40");
        QVERIFY(f.click(Window::Eingang, "material") && settled());
        QCOMPARE(f.text(Window::frmm, "material"), QString("0"));
        // isNull tells the "OK at once" row apart from the emptied row.
        if (!typed.isNull())
            QVERIFY(f.typeOver(Window::frmm, "material", typed));
        QVERIFY(f.click(Window::frmm, "Command1") && settled());
        QVERIFY(!f.window(Window::frmm));
        QCOMPARE(f.main("txtmat")->text(), txtmat);
        QVERIFY(f.mainLabel("lbmat")->isVisible());
        // After OK, the main window is active again.
        QCOMPARE(QApplication::activeWindow(), &f.eingang());
    }

    void endeSavesWhatWasTyped_data() { backendRows(); }
    void endeSavesWhatWasTyped()
    {
        KALMERO_FETCH_BACKEND();
        QVERIFY(writeMachines({300.0}));
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        QVERIFY(f.typeOver(Window::frmmas, "maschine", "360"));
        // "ende" saves the pending edit before the program ends.
        QVERIFY(f.click(Window::Eingang, "ende") && settled());
        QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{360.0}});
    }

    // The grid knows every row from the start and reads them as it shows
    // them, so the last one is reached at once.
    void largeTableReachesItsLastRow_data()
    {
        // clang-format off
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<int>("records");
        for (const Backend b : {Backend::Files, Backend::Server}) {
            QTest::addRow("%s: 20000 records", backendName(b)) << b << 20000;
            // More than the grid takes into its list at once.
            QTest::addRow("%s: 180000 records", backendName(b)) << b << 180000;
        }
        // clang-format on
    }
    void largeTableReachesItsLastRow()
    {
        KALMERO_FETCH_BACKEND();
        QFETCH(int, records);
        QVERIFY(writeManyMachines(records));
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        QTableView *view = grid(Window::frmmas);
        QAbstractItemModel *model = view->model();
        QCOMPARE(model->rowCount(), records);
        // The model reports every row at once and has nothing more to fetch.
        QVERIFY(!model->canFetchMore({}));
        // The first record shows 1, the way writeManyMachines fills the table.
        QCOMPARE(f.text(Window::frmmas, "maschine"), QString("1"));
        view->setFocus();
        // Ctrl+End jumps straight to the last row. Without every row known, it could land at the
        // end of a partly loaded list instead.
        QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(view->currentIndex().row(), records - 1);
        // Waits, because the bound field follows only once that row has been read.
        QTRY_COMPARE(f.text(Window::frmmas, "maschine"), QString::number(records));
        // The last row is fully in view.
        QVERIFY(view->viewport()->rect().contains(view->visualRect(view->currentIndex())));
    }

    // A record added at once, while the grid still takes a large table into
    // its list, comes after every stored record and is saved as the last.
    void neuWhileALargeTableIsListed_data() { backendRows(); }
    void neuWhileALargeTableIsListed()
    {
        KALMERO_FETCH_BACKEND();
        constexpr int kRecords = 180000;
        QVERIFY(writeManyMachines(kRecords));
        // No settled() here: "neu" is clicked while the grid is still taking the table into its
        // list.
        QVERIFY(f.click(Window::Eingang, "maschine"));
        // At least some rows have been listed before "neu".
        QTRY_VERIFY(grid(Window::frmmas)->model()->rowCount() > 0);
        QVERIFY(f.click(Window::frmmas, "neu"));
        QVERIFY(f.typeOver(Window::frmmas, "maschine", "4711"));
        QVERIFY(settled());
        QAbstractItemModel *model = grid(Window::frmmas)->model();
        // The new record comes after all 180000 stored records.
        QCOMPARE(model->rowCount(), kRecords + 1);
        QCOMPARE(currentRow(Window::frmmas), kRecords);
        // The "*" header marks the unsaved new record.
        QCOMPARE(model->headerData(kRecords, Qt::Vertical).toString(), QString("*"));
        // Choosing the row above leaves the new record, which saves it.
        QVERIFY(chooseRow(Window::frmmas, kRecords - 1));
        // Row kRecords - 1 holds the last stored value, 180000.
        QCOMPARE(f.text(Window::frmmas, "maschine"), QString::number(kRecords));
        QCOMPARE(model->index(kRecords, 0).data().toString(), QString("4711"));
        QVERIFY(f.click(Window::frmmas, "Command1") && settled());
        const QList<QVariantList> stored = rows("maschine.mdb", "maschine");
        QCOMPARE(stored.size(), kRecords + 1);
        // The new record was saved as the last row of the table.
        QCOMPARE(stored.last(), QVariantList{4711.0});
    }

    // OK does all its steps; the failed save is told in the notice, since
    // the dialog and its line are gone.
    void failedSaveOnOkIsTold_data()
    {
        // clang-format off
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<double>("stored");
        // One row per backend and failure case. The case tags already name the server cases.
        for (const Backend b : {Backend::Files, Backend::Server})
            for (const FailureCase &c : failureCases(b))
                QTest::newRow(c.tag) << b << c.failure << c.stored;
        // clang-format on
    }
    void failedSaveOnOkIsTold()
    {
        KALMERO_FETCH_BACKEND();
        QFETCH(Failure, failure);
        QFETCH(double, stored);
        // Root ignores folder permissions, so this row runs as an ordinary user.
        if (failure == Failure::FolderReadOnly)
            KALMERO_ROW_AS_ORDINARY_USER();
        QVERIFY(writeMachines({300.0}));
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        QVERIFY(f.typeOver(Window::frmmas, "maschine", "360"));
        // The failure is set after the typing, so only the save fails.
        QVERIFY(makeSaveFail(failure));
        QVERIFY(f.click(Window::frmmas, "Command1") && settled());

        QVERIFY(!f.window(Window::frmmas));
        // OK still passes the typed value and shows the label.
        QCOMPARE(f.main("txtmas")->text(), QString("360"));
        QVERIFY(f.mainLabel("lbmas")->isVisible());
        QWidget *notice = f.window(Window::hinweis);
        QVERIFY(notice && notice->isVisible());
        // The notice becomes the active window.
        QCOMPARE(QApplication::activeWindow(), notice);
        const QString told = f.text(Window::hinweis, "hinweis");
        // Only the prefix and the closing ")." are fixed, since the reason differs from one
        // failure to the next.
        QVERIFY2(told.startsWith(notSaved()) && told.endsWith(")."), qPrintable(told));
        // Released before the rows are read, because the lock, the folder or the stopped server
        // would block the read.
        QVERIFY(releaseFailure());
        // The table holds the case's expected value. The typed 360 never lands.
        QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{stored}});
    }

    // The server stopped while the machine dialog is open and started
    // again: the failed save is told, nothing saved before is lost, and the
    // dialog works again, in the dialog still open or on reopening.
    void serverRestartsWhileADialogIsOpen_data()
    {
        // clang-format off
        QTest::addColumn<bool>("reopen");
        QTest::newRow("the open dialog saves again") << false;
        QTest::newRow("the dialog reopened") << true;
        // clang-format on
    }
    void serverRestartsWhileADialogIsOpen()
    {
        QFETCH(bool, reopen);
        // Needs a test server that may be stopped and started again.
        KALMERO_SKIP_WITHOUT_TEST_SERVER(tablefiles::ServerUse::StopsAndStarts);
        QVERIFY(useBackend(Backend::Server));
        QVERIFY(writeMachines({300.0}));
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        // Replaces the 300 in the first record with 310, which "neu" saves.
        QVERIFY(f.typeOver(Window::frmmas, "maschine", "310"));
        QVERIFY(f.click(Window::frmmas, "neu") && settled());
        QVERIFY(f.typeOver(Window::frmmas, "maschine", "450"));
        // The second "neu" saves 450 and appends another empty record.
        QVERIFY(f.click(Window::frmmas, "neu") && settled());
        // Both saves reached the server before it stops.
        QCOMPARE(rows("maschine.mdb", "maschine"), (QList<QVariantList>{{310.0}, {450.0}}));

        QVERIFY(makeSaveFail(Failure::ServerStopped));
        QVERIFY(f.typeOver(Window::frmmas, "maschine", "500"));
        // "neu" tries to save 500 while the server is down.
        QVERIFY(f.click(Window::frmmas, "neu") && settled());
        const QString line = f.text(Window::frmmas, "lbmeldung");
        QVERIFY(f.control(Window::frmmas, "lbmeldung")->isVisible());
        // The line gives the lost connection as the reason.
        QCOMPARE(line, notSaved() + "die Verbindung zum Server ist unterbrochen).");
        QVERIFY(releaseFailure());

        // Either closes and reopens the dialog, or keeps working in the dialog that is still open.
        if (reopen) {
            QVERIFY(f.click(Window::frmmas, "Command1") && settled());
            QVERIFY(f.click(Window::Eingang, "maschine") && settled());
            // A fresh dialog starts without the old line.
            QVERIFY(f.control(Window::frmmas, "lbmeldung")->isHidden());
            // Reopened, only the two records saved before the stop are listed. The 500 was never
            // stored.
            QCOMPARE(listed(Window::frmmas, "Abstand"), (QStringList{"310", "450"}));
        }
        QVERIFY(chooseRow(Window::frmmas, 0));
        QVERIFY(f.typeOver(Window::frmmas, "maschine", "320"));
        // After the restart the save of 320 succeeds, and the line is hidden again.
        QVERIFY(f.click(Window::frmmas, "neu") && settled());
        QVERIFY(f.control(Window::frmmas, "lbmeldung")->isHidden());
        // In the open dialog the empty record "neu" appended after the failed
        // save is saved when the first row is chosen, as without a restart.
        const QList<QVariantList> stored = rows("maschine.mdb", "maschine");
        QCOMPARE(stored.mid(0, 2), (QList<QVariantList>{{320.0}, {450.0}}));
        // Three rows in the open dialog, two after reopening.
        QCOMPARE(stored.size(), reopen ? 2 : 3);
        QVERIFY(reopen || stored.at(2).at(0).isNull());
        QVERIFY(f.click(Window::frmmas, "Command1") && settled());
        QVERIFY(!f.window(Window::hinweis));
        // The current record is the empty one appended by the last "neu", so OK passes empty text.
        QCOMPARE(f.main("txtmas")->text(), QString(""));
    }

    // A server that cannot be reached: each table dialog shows the empty grid
    // and the line naming the server; what is typed still passes on, and
    // the main window goes on working.
    void unreachableServer_data()
    {
        // clang-format off
        QTest::addColumn<QString>("button");
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("target");
        QTest::newRow("machine") << "maschine" << Window::frmmas << "maschine" << "txtmas";
        QTest::newRow("roll") << "rolle" << Window::frmrol << "rolle" << "txtrolle";
        QTest::newRow("measuring tool") << "werkzeug" << Window::frmwkz << "bruecke" << "txtbruecke";
        // clang-format on
    }
    void unreachableServer()
    {
        QFETCH(QString, button);
        QFETCH(Window, window);
        QFETCH(QString, field);
        QFETCH(QString, target);
        // Nothing listens on port 1, and only root could listen there.
        qputenv("KALMERO_SERVER", "host=127.0.0.1 port=1 dbname=kalmero user=bieger");
        // The connection fails on the table's thread. settled() waits for that answer.
        QVERIFY(f.click(Window::Eingang, button) && settled());
        QCOMPARE(f.text(window, "lbmeldung"),
                 QString("Der Server „127.0.0.1:1“ ist nicht erreichbar (dort läuft kein "
                         "Server, oder er nimmt keine Verbindungen an)."));
        QVERIFY(f.control(window, "lbmeldung")->isVisible());
        // An unreachable server lists no rows, and the field shows "0".
        QCOMPARE(grid(window)->model()->rowCount(), 0);
        QCOMPARE(f.text(window, field), QString("0"));
        // "neu" and "löschen" change nothing while the server cannot be reached.
        QVERIFY(f.click(window, "neu") && settled());
        QVERIFY(f.click(window, "loeschen") && settled());
        QCOMPARE(grid(window)->model()->rowCount(), 0);
        QVERIFY(f.typeOver(window, field, "350"));
        QVERIFY(f.click(window, "Command1") && settled());
        // The typed value still passes into the main window.
        QCOMPARE(f.main(target)->text(), QString("350"));
        QVERIFY(f.click(Window::Eingang, "material") && settled());
        QVERIFY(f.typeOver(Window::frmm, "material", "40"));
        QVERIFY(f.click(Window::frmm, "Command1") && settled());
        // The material dialog, which uses no table, keeps working.
        QCOMPARE(f.main("txtmat")->text(), QString("40"));
        // The working directory stays empty: no local file was created in place of the server
        // table.
        QCOMPARE(entries(), QStringList());
    }

    // The system texts of a German workshop PC, which libpq passes on in
    // its lines: a German locale made for the test (the "locales" package
    // has its sources), or the one the test started with. False when the
    // German one cannot be had.
    static bool useGermanSystemTexts(bool german)
    {
        // The locale in effect at the first call is remembered, so every later call can restore
        // it.
        static const std::string started = std::setlocale(LC_ALL, nullptr);
        // One temporary directory for the test process holds the German locale once it has been
        // built.
        static QTemporaryDir locales;
        // Restores the starting locale and stops pointing glibc at the temporary directory.
        if (!german) {
            qunsetenv("LOCPATH");
            return std::setlocale(LC_ALL, started.c_str()) != nullptr;
        }
        const QString made = locales.filePath("de_DE.UTF-8");
        // localedef runs only once, because the built locale stays in the directory.
        if (!QFileInfo(made).isDir()) {
            QProcess localedef;
            localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", made});
            // Waits up to 120 s. Whether the build worked is known only from whether setlocale
            // accepts the locale below.
            localedef.waitForFinished(120000);
        }
        // LOCPATH makes glibc look for locales in the temporary directory.
        qputenv("LOCPATH", locales.path().toLocal8Bit());
        // LANGUAGE would override the message language chosen through the locale.
        qunsetenv("LANGUAGE");
        return std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }

    // A server that cannot be used is named with its true reason, whether
    // the system speaks English or German.
    void serverReasons_data()
    {
        // clang-format off
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("line");
        // $SERVER and $HOST are filled in from the chosen setting further down, because they
        // depend on the row.
        const QString refused = "Der Server „$SERVER“ ist nicht erreichbar (dort läuft kein Server, oder er nimmt "
                                "keine Verbindungen an).";
        // The schema row sets search_path to a schema that does not exist, so creating the table
        // fails for that reason.
        const QString schema = "„maschine“ auf $HOST fehlt und kann nicht angelegt werden (das Schema, das die "
                               "Einstellung „Server“ nennt (search_path), gibt es auf dem Server nicht).";
        QTest::newRow("nothing listens on the port")               << "closed port"            << false << refused;
        QTest::newRow("nothing listens on the port, German")       << "closed port"            << true  << refused;
        QTest::newRow("server stopped, through its socket, German") << "stopped, socket"       << true  << refused;
        QTest::newRow("server stopped, through its port, German")  << "stopped, port"          << true  << refused;
        QTest::newRow("a schema that does not exist")               << "missing schema"         << false << schema;
        QTest::newRow("a schema that does not exist, German")       << "missing schema"         << true  << schema;
        // clang-format on
    }
    void serverReasons()
    {
        QFETCH(QString, fault);
        QFETCH(bool, german);
        QFETCH(QString, line);
        const kalmero::ServerSetting test = kalmero::parseServerSetting(testServer());
        QString setting;
        if (fault == "closed port") {
            // Nothing listens on port 1, and only root could listen there.
            setting = "host=127.0.0.1 port=1 dbname=kalmero user=bieger";
        } else {
            // Every case except the closed port needs the test server.
            KALMERO_SKIP_WITHOUT_TEST_SERVER();
            if (fault == "stopped, socket")
                setting = testServer();
            else if (fault == "stopped, port")
                setting = QString("host=127.0.0.1 port=%1 dbname=%2 user=%3")
                              .arg(test.value("port"), test.value("dbname"), test.value("user"));
            else
                setting = testServer() + " options='-c search_path=fehlt'";
            // Both "stopped" cases stop the test server; cleanup starts it again.
            if (fault.startsWith("stopped"))
                QVERIFY(makeSaveFail(Failure::ServerStopped));
        }
        const kalmero::ServerSetting chosen = kalmero::parseServerSetting(setting);
        line.replace("$SERVER", chosen.serverName()).replace("$HOST", chosen.host());
        qputenv("KALMERO_SERVER", setting.toUtf8());
        QVERIFY(useGermanSystemTexts(german));
        // The connection is made on the table's thread: the system speaks
        // German until it has answered.
        const bool opened = f.click(Window::Eingang, "maschine") && settled();
        // The line is read before the locale is restored.
        const QString shown = opened ? f.text(Window::frmmas, "lbmeldung") : QString();
        QVERIFY(useGermanSystemTexts(false));
        // Checked only after the restore, so a failed open does not leave the process running in
        // German.
        QVERIFY(opened);
        // The line shows the true reason whatever language the system texts were in.
        QCOMPARE(shown, line);
        QCOMPARE(grid(Window::frmmas)->model()->rowCount(), 0);
    }

    // A save on a server that hangs holds no input: the click on "neu" is
    // handled at once, a key typed meanwhile into the next record reaches its
    // field at once, the line says what the dialog
    // waits for, the record being saved takes no edit, the save is told as
    // not saved after its deadline with what was typed kept, and once the
    // server is back OK saves both records.
    void keysWhileASaveHangs()
    {
        KALMERO_SKIP_WITHOUT_TEST_SERVER(tablefiles::ServerUse::StopsAndStarts);
        // The longest a key may wait while the save hangs: far below the
        // save's deadline, all of which a key waited when the save held the
        // input, and far above what a busy machine's scheduler takes from a
        // process now and then.
        constexpr qint64 kLongestKeyWaitMs = 1000;
        // The key is posted 500 ms after the click starts, while the save still hangs.
        constexpr int kKeyAfterMs = 500;
        // The line is read at 1500 ms, while the dialog is still waiting.
        constexpr int kLineAfterMs = 1500;
        QVERIFY(useBackend(Backend::Server));
        QVERIFY(writeMachines({300.0}));
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        QLineEdit *field = f.field(Window::frmmas, "maschine");
        QAbstractItemModel *model = grid(Window::frmmas)->model();

        HungServer hung;
        // Once stop() succeeds, the save started by "neu" waits. The test calls resume() before
        // OK.
        QVERIFY(hung.stop());
        QVERIFY(f.typeOver(Window::frmmas, "maschine", "455"));
        // A key posted while the save waits, timed from its posting to its
        // handling by the field.
        QElapsedTimer clock;
        qint64 posted = -1, handled = -1;
        // Records when the key reaches the field, measured from the same clock as its posting.
        KeyWatch watch(field, [&] { handled = clock.elapsed(); });
        QString waitingLine;
        bool rowBeingSavedTakesEdits = true;
        QTimer::singleShot(kKeyAfterMs, this, [&] {
            // True if row 0, the record being saved, is flagged editable or accepts a setData.
            // Both must be refused.
            rowBeingSavedTakesEdits
                = (model->flags(model->index(0, 0)) & Qt::ItemIsEditable) || model->setData(model->index(0, 0), "999");
            posted = clock.elapsed();
            // The key goes into the new record's field, which became current after "neu".
            QCoreApplication::postEvent(field, new QKeyEvent(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5"));
        });
        QTimer::singleShot(kLineAfterMs, this, [&] { waitingLine = f.text(Window::frmmas, "lbmeldung"); });
        // The clock starts just before the click, so the two timers and the click share one zero
        // point.
        clock.start();
        // The click is an input event too: while its handling waited for the
        // save, the window system's input queued behind it.
        QVERIFY(f.click(Window::frmmas, "neu"));
        // The click must return at once, not after the save's deadline.
        const qint64 clickMs = clock.elapsed();
        qInfo("the click on \"neu\" was handled in %lld ms (limit %lld ms)", clickMs, kLongestKeyWaitMs);
        QVERIFY2(clickMs < kLongestKeyWaitMs, qPrintable(QString::number(clickMs)));
        // Waits up to the save's deadline plus 5 s, until both the key and the line have been
        // recorded.
        QTRY_VERIFY_WITH_TIMEOUT(handled >= 0 && !waitingLine.isEmpty(), (kalmero::kServerAnswerDeadlineS + 5) * 1000);
        qInfo("the key waited %lld ms (limit %lld ms)", handled - posted, kLongestKeyWaitMs);
        // The key waited far less than the deadline.
        QVERIFY2(handled - posted < kLongestKeyWaitMs, qPrintable(QString::number(handled - posted)));
        QVERIFY(!rowBeingSavedTakesEdits);
        // The new record is current, and it holds the key that was typed meanwhile.
        QCOMPARE(currentRow(Window::frmmas), 1);
        QCOMPARE(field->text(), QString("5"));
        const kalmero::ServerSetting setting = kalmero::parseServerSetting(tablefiles::serverSetting());
        QCOMPARE(waitingLine,
                 "Der Server „" + setting.serverName() + "“ antwortet noch nicht; der Datensatz wird gespeichert …");

        // Waits until the hung save's deadline has passed.
        QVERIFY(settled());
        QCOMPARE(f.text(Window::frmmas, "lbmeldung"),
                 notSaved()
                     + QString("der Server hat nicht innerhalb von %1 Sekunden geantwortet).")
                           .arg(kalmero::kServerAnswerDeadlineS));
        // The hung record keeps its typed 455, and the new record is still empty in the grid.
        QCOMPARE(listed(Window::frmmas, "Abstand"), (QStringList{"455", ""}));
        // Lets the server answer again, so OK can save both records.
        hung.resume();
        QVERIFY(f.click(Window::frmmas, "Command1") && settled());
        QVERIFY(!f.window(Window::frmmas));
        QVERIFY(!f.window(Window::hinweis));
        QCOMPARE(f.main("txtmas")->text(), QString("5"));
        // OK saved the record that had failed and the new one, in that order.
        QCOMPARE(rows("maschine.mdb", "maschine"), (QList<QVariantList>{{455.0}, {5.0}}));
    }

    void savedOnOkTellsNothing_data() { backendRows(); }
    void savedOnOkTellsNothing()
    {
        KALMERO_FETCH_BACKEND();
        QVERIFY(writeMachines({300.0}));
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        QVERIFY(f.typeOver(Window::frmmas, "maschine", "360"));
        QVERIFY(f.click(Window::frmmas, "Command1") && settled());
        // A successful save raises no notice.
        QVERIFY(!f.window(Window::hinweis));
        QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{360.0}});
    }

    // "Ende" with a pending save that fails keeps every window, the dialog
    // with its line; the next "Ende" ends without that save.
    void endeWithAFailedSave_data()
    {
        // clang-format off
        QTest::addColumn<Backend>("backend");
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<double>("stored");
        QTest::addColumn<bool>("closeRequest");
        for (const bool closeRequest : {false, true})
            for (const Backend b : {Backend::Files, Backend::Server})
                for (const FailureCase &c : failureCases(b))
                    QTest::addRow("%s, %s", closeRequest ? "close request" : "Ende", c.tag) << b << c.failure << c.stored << closeRequest;
        // clang-format on
    }
    void endeWithAFailedSave()
    {
        KALMERO_FETCH_BACKEND();
        QFETCH(Failure, failure);
        QFETCH(double, stored);
        QFETCH(bool, closeRequest);
        if (failure == Failure::FolderReadOnly)
            KALMERO_ROW_AS_ORDINARY_USER();
        // Ends either through the main window's close request or through its "ende" button. Both
        // must behave alike.
        const auto end = [&] {
            if (closeRequest) {
                f.eingang().close();
                QVERIFY(settled());
            } else
                QVERIFY(f.click(Window::Eingang, "ende") && settled());
        };
        QVERIFY(writeMachines({300.0}));
        // Leaves the material dialog open with typed text, to show that a refused end unloads
        // nothing.
        QVERIFY(f.click(Window::Eingang, "material") && settled());
        QVERIFY(f.typeOver(Window::frmm, "material", "40"));
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        // A QPointer turns null if the dialog is deleted. Comparing it below proves that the same
        // dialog survived.
        QPointer<QWidget> dialog = f.window(Window::frmmas);
        QVERIFY(f.typeOver(Window::frmmas, "maschine", "360"));
        // The failure is set after the typing, so only the save made by the end fails.
        QVERIFY(makeSaveFail(failure));
        end();

        // Nothing was unloaded.
        QVERIFY(f.window(Window::Eingang));
        QCOMPARE(f.window(Window::frmmas), dialog.data());
        QVERIFY(dialog->isVisible());
        QCOMPARE(f.text(Window::frmm, "material"), QString("40"));
        const QString line = f.text(Window::frmmas, "lbmeldung");
        QVERIFY(f.control(Window::frmmas, "lbmeldung")->isVisible());
        QVERIFY2(line.startsWith(notSaved()) && line.endsWith(")."), qPrintable(line));
        QVERIFY(f.window(Window::hinweis));
        // The notice repeats the dialog's line and adds the text about a second "Ende".
        QCOMPARE(f.text(Window::hinweis, "hinweis"), line + "\n" + secondEnde);
        QCOMPARE(QApplication::activeWindow(), f.window(Window::hinweis));

        // The second end ends without that save.
        end();
        QVERIFY(!f.window(Window::Eingang));
        QVERIFY(!f.window(Window::frmmas));
        QVERIFY(!f.window(Window::hinweis));
        QVERIFY(releaseFailure());
        // After the release, the table holds the case's expected value.
        QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{stored}});
    }

    // After one refused "Ende", a newer failed save is told at the next
    // "Ende" as the first was; the "Ende" after that ends over it.
    void endeTellsEachFailedSave()
    {
        QVERIFY(writeMachines({300.0}));
        // Opened first and settled separately, so the dialog is ready before the typing.
        QVERIFY(f.click(Window::Eingang, "maschine"));
        QVERIFY(settled());
        QVERIFY(f.typeOver(Window::frmmas, "maschine", "abc"));
        // "abc" is refused, so the end is refused as well, and the dialog stays.
        QVERIFY(f.click(Window::Eingang, "ende") && settled());
        QVERIFY(f.window(Window::frmmas));
        // The notice shows the refusal followed by the text about a second "Ende".
        QCOMPARE(f.notice(), notSaved() + "„abc“ ist keine Zahl).\n" + secondEnde);

        // A newer refusal after the first refused end is told again; it does not end the program.
        QVERIFY(f.typeOver(Window::frmmas, "maschine", "xyz"));
        QVERIFY(f.click(Window::Eingang, "ende") && settled());
        QVERIFY(f.window(Window::Eingang));
        QVERIFY(f.window(Window::frmmas));
        QCOMPARE(f.notice(), notSaved() + "„xyz“ ist keine Zahl).\n" + secondEnde);

        // The third "ende" ends the program, and the table keeps 300.
        QVERIFY(f.click(Window::Eingang, "ende") && settled());
        QVERIFY(!f.window(Window::Eingang));
        QCOMPARE(rows("maschine.mdb", "maschine"), QList<QVariantList>{{300.0}});
    }

    // What the file holds is written back only where the operator changed
    // it: a text longer than a line edit takes stays whole.
    void longTextSurvivesOpenAndOk_data()
    {
        // clang-format off
        QTest::addColumn<QString>("action");
        QTest::newRow("OK at once") << "ok";
        QTest::newRow("bound field entered and left") << "field";
        QTest::newRow("grid cell of the bound field opened and confirmed") << "cell 0";
        QTest::newRow("grid cell of another field opened and confirmed") << "cell 1";
        QTest::newRow("another row chosen and back") << "rows";
        // clang-format on
    }
    void longTextSurvivesOpenAndOk()
    {
        QFETCH(QString, action);
        // 40000 characters, over the 32767 a QLineEdit takes by default.
        const QString longText = QString("0123456789").repeated(4000);
        // Text columns, so the long digit string is stored as text. A short second row serves the
        // "rows" case.
        QVERIFY(run("maschine.mdb",
                    {"CREATE TABLE maschine (Abstand TEXT, Bemerkung TEXT)", "INSERT INTO maschine VALUES (?, ?)",
                     "INSERT INTO maschine VALUES (?, ?)"},
                    {{}, {longText, longText}, {"400", "kurz"}}));
        const QByteArray before = digest("maschine.mdb");
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        if (action == "field") {
            QLineEdit *field = f.field(Window::frmmas, "maschine");
            QTest::mouseClick(field, Qt::LeftButton);
            QVERIFY(field->hasFocus());
            QTest::keyClick(field, Qt::Key_Tab);
            QVERIFY(!field->hasFocus());
        } else if (action.startsWith("cell")) {
            // The column is the last character of the action: "cell 0" opens column 0, "cell 1"
            // column 1.
            QWidget *editor = openCell(Window::frmmas, 0, action.back().digitValue());
            QVERIFY(editor);
            // Confirms the cell without changing it.
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
        } else if (action == "rows") {
            QVERIFY(chooseRow(Window::frmmas, 1));
            // Leaves row 0 and comes back to it, which must not write the record.
            QVERIFY(chooseRow(Window::frmmas, 0));
        }
        QVERIFY(f.click(Window::frmmas, "Command1") && settled());
        QVERIFY(!f.window(Window::frmmas));
        QVERIFY(!f.window(Window::hinweis));
        // The digest is unchanged, so nothing at all was written.
        QCOMPARE(digest("maschine.mdb"), before);
        // Both long texts are still whole.
        QCOMPARE(rows("maschine.mdb", "maschine").value(0), (QVariantList{longText, longText}));
    }

    // OK passes a value longer than the toolkit's line edits take by
    // default (32,767 characters) on whole, into every main-window field.
    void longValueReachesTheMainWindow_data()
    {
        // clang-format off
        QTest::addColumn<QString>("button");
        QTest::addColumn<Window>("window");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("machine")          << "maschine" << Window::frmmas << "maschine.mdb" << QStringList{"CREATE TABLE maschine (Abstand TEXT)", "INSERT INTO maschine VALUES (?)"} << QStringList{"txtmas"};
        QTest::newRow("roll")             << "rolle"    << Window::frmrol << "walzen.mdb"   << QStringList{"CREATE TABLE walzen (Radius TEXT)", "INSERT INTO walzen VALUES (?)"} << QStringList{"txtrolle"};
        QTest::newRow("measuring tool")   << "werkzeug" << Window::frmwkz << "test.mdb"     << QStringList{"CREATE TABLE Tabelle1 (Messbrücke TEXT, Abzug TEXT)", "INSERT INTO Tabelle1 VALUES (?, ?)"} << QStringList{"txtbruecke", "txtabzug"};
        QTest::newRow("material, pasted") << "material" << Window::frmm   << ""             << QStringList() << QStringList{"txtmat"};
        // clang-format on
    }
    void longValueReachesTheMainWindow()
    {
        QFETCH(QString, button);
        QFETCH(Window, window);
        QFETCH(QString, file);
        QFETCH(QStringList, statements);
        QFETCH(QStringList, fields);
        QStringList values;
        // Each value is 40001 characters, with the field's index as its last character so the
        // fields can be told apart.
        for (int i = 0; i < fields.size(); ++i)
            values << QString("0123456789").repeated(4000) + QString::number(i);
        if (!file.isEmpty())
            QVERIFY(run(file, statements, {{}, QVariantList(values.begin(), values.end())}));
        QVERIFY(f.click(Window::Eingang, button));
        QVERIFY(settled());
        if (file.isEmpty()) {
            QLineEdit *field = f.field(window, "material");
            QVERIFY(field && field->hasFocus());
            // The material dialog has no table, so the long value is pasted from the clipboard
            // into its field.
            QApplication::clipboard()->setText(values.first());
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            // The field takes the whole pasted text.
            QCOMPARE(field->text(), values.first());
        }
        QVERIFY(f.click(window, "Command1") && settled());
        QVERIFY(!f.window(window));
        for (int i = 0; i < fields.size(); ++i)
            QCOMPARE(f.main(fields.at(i))->text(), values.at(i));
    }

    // An edit of such a text is saved whole, with the characters added.
    void longTextEdited_data()
    {
        // clang-format off
        QTest::addColumn<int>("column");
        QTest::newRow("in the bound field") << -1;
        QTest::newRow("in the grid cell of the bound field") << 0;
        QTest::newRow("in the grid cell of another field") << 1;
        // clang-format on
    }
    void longTextEdited()
    {
        QFETCH(int, column);
        const QString longText = QString("0123456789").repeated(4000);
        QVERIFY(run("maschine.mdb",
                    {"CREATE TABLE maschine (Abstand TEXT, Bemerkung TEXT)", "INSERT INTO maschine VALUES (?, ?)"},
                    {{}, {longText, longText}}));
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        QWidget *editor = nullptr;
        // -1 means the bound field. Otherwise a grid cell in the given column is edited.
        if (column < 0) {
            editor = f.field(Window::frmmas, "maschine");
            QTest::mouseClick(editor, Qt::LeftButton);
        } else {
            editor = openCell(Window::frmmas, 0, column);
            QVERIFY(editor);
        }
        // End puts the cursor after the last character, so "xy" is appended to the long text.
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, "xy");
        // Only a grid cell needs Return to commit its edit.
        if (column >= 0) {
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();
        }
        QVERIFY(f.click(Window::frmmas, "Command1") && settled());
        QVERIFY(!f.window(Window::hinweis));
        const QVariantList expected
            = column == 1 ? QVariantList{longText, longText + "xy"} : QVariantList{longText + "xy", longText};
        // The whole text plus "xy" is saved, and the other field stays unchanged.
        QCOMPARE(rows("maschine.mdb", "maschine").value(0), expected);
    }

    // After "neu" the new record is the last row, current and in view.
    void neuShowsTheNewRecord_data()
    {
        // clang-format off
        QTest::addColumn<int>("records");
        QTest::newRow("empty table") << 0;
        QTest::newRow("a few records") << 3;
        QTest::newRow("more records than the grid shows") << 60;
        // clang-format on
    }
    void neuShowsTheNewRecord()
    {
        QFETCH(int, records);
        QList<QVariant> distances;
        // Records 1 to n, so the new row's index equals the record count.
        for (int i = 1; i <= records; ++i)
            distances << QVariant(double(i));
        // With 0 records the table still exists, just without rows.
        QVERIFY(writeMachines(distances));
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        QTableView *view = grid(Window::frmmas);
        QVERIFY(f.click(Window::frmmas, "neu") && settled());
        QAbstractItemModel *model = view->model();
        QCOMPARE(model->rowCount(), records + 1);
        QCOMPARE(currentRow(Window::frmmas), records);
        // The new row is marked with "*" and is selected.
        QCOMPARE(model->headerData(records, Qt::Vertical).toString(), QString("*"));
        QVERIFY(view->selectionModel()->isRowSelected(records, {}));
        QVERIFY(view->hasFocus());
        QCOMPARE(f.text(Window::frmmas, "maschine"), QString());
        // The new record is in view right after "neu".
        QVERIFY(inView(view, view->currentIndex()));
        // Also once the window has painted, after the grid laid out its rows.
        QApplication::processEvents();
        QVERIFY(inView(view, view->currentIndex()));
        // The scroll bar sits at its end.
        QCOMPARE(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
    }

    // A click on the grid where no row is keeps the current record chosen.
    void clickBelowTheLastRow_data()
    {
        // clang-format off
        QTest::addColumn<QString>("typedInto");
        QTest::addColumn<bool>("doubleClick");
        QTest::addColumn<QString>("shown");
        QTest::newRow("click") << QString() << false << "400";
        QTest::newRow("double click") << QString() << true << "400";
        QTest::newRow("click with a value typed into the field") << "field" << false << "455";
        QTest::newRow("click while a grid cell is edited") << "cell" << false << "455";
        // clang-format on
    }
    void clickBelowTheLastRow()
    {
        QFETCH(QString, typedInto);
        QFETCH(bool, doubleClick);
        QFETCH(QString, shown);
        QVERIFY(writeMachines({300.0, 400.0}));
        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        QVERIFY(chooseRow(Window::frmmas, 1));
        if (typedInto == "field") {
            QVERIFY(f.typeOver(Window::frmmas, "maschine", "455"));
        } else if (typedInto == "cell") {
            QWidget *editor = openCell(Window::frmmas, 1, 0);
            QVERIFY(editor);
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, "455");
        }
        QTableView *view = grid(Window::frmmas);
        // Row 1 is the last row. The point 30 px below its centre is inside the viewport but on no
        // row.
        const QRect last = view->visualRect(view->model()->index(1, 0));
        const QPoint below(last.center().x(), last.bottom() + 30);
        QVERIFY(view->viewport()->rect().contains(below));
        // No index is hit by the click point.
        QVERIFY(!view->indexAt(below).isValid());
        if (doubleClick)
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, below);
        else
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, below);
        // The current row stays the same, and only that row is selected.
        QCOMPARE(currentRow(Window::frmmas), 1);
        QVERIFY(view->selectionModel()->isRowSelected(1, {}));
        QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
        // Without typing it shows 400. With typing, the typed 455 is kept, whether it was typed
        // into the field or into a grid cell still being edited.
        QCOMPARE(f.text(Window::frmmas, "maschine"), shown);
        QCOMPARE(listed(Window::frmmas, "Abstand").value(1), shown);
        QVERIFY(f.click(Window::frmmas, "Command1") && settled());
        QCOMPARE(f.main("txtmas")->text(), shown);
        // OK saved exactly what was shown, in the second row.
        QCOMPARE(rows("maschine.mdb", "maschine"), (QList<QVariantList>{{300.0}, {shown.toDouble()}}));
    }

    // A job from empty fields to its infeed, through the dialogs alone.
    void fullJob()
    {
        // Every value comes through a dialog, starting from empty main-window fields.
        QVERIFY(f.click(Window::Eingang, "material") && settled());
        QVERIFY(f.typeOver(Window::frmm, "material", "40"));
        QVERIFY(f.click(Window::frmm, "Command1") && settled());

        QVERIFY(f.click(Window::Eingang, "maschine") && settled());
        QVERIFY(f.click(Window::frmmas, "neu") && settled());
        // The machine value is typed into the grid cell of the new record.
        QVERIFY(typeIntoGrid(Window::frmmas, "400"));
        QVERIFY(f.click(Window::frmmas, "Command1") && settled());

        QVERIFY(f.click(Window::Eingang, "rolle") && settled());
        QVERIFY(f.click(Window::frmrol, "neu") && settled());
        QVERIFY(f.typeOver(Window::frmrol, "rolle", "80"));
        QVERIFY(f.click(Window::frmrol, "Command1") && settled());

        QCOMPARE(f.main("txtmat")->text(), QString("40"));
        QCOMPARE(f.main("txtmas")->text(), QString("400"));
        QCOMPARE(f.main("txtrolle")->text(), QString("80"));

        // "zustellung" opens the radius window. No notice means every field the calculation needs
        // is filled.
        QVERIFY(f.click(Window::Eingang, "zustellung") && settled());
        QVERIFY(!f.window(Window::hinweis));
        QVERIFY(f.typeOver(Window::frmradius, "radius", "1000"));
        QVERIFY(f.click(Window::frmradius, "Command1"));
        // The infeed results the program computes from 40, 400, 80 and the radius 1000, shown with
        // a decimal comma.
        QCOMPARE(f.main("txts")->text(), QString("18,7"));
        QCOMPARE(f.main("txtdz")->text(), QString("13,4"));
    }
};

KALMERO_TEST_MAIN(TestMasterDataDialogs)
#include "tst_masterdatadialogs.moc"
