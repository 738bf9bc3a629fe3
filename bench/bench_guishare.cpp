// The screen's thread's share of the work on large tables, and how long the
// operator's keys wait meanwhile.
//
// The machine dialog opened, Ctrl+End in its grid, a record saved (on the
// server: with the server stopped by SIGSTOP), the journal window opened, a
// machine typed into its filter, the journal exported, an entry marked
// "ungültig": each action runs until its answers have arrived and its rows
// are painted, while the probe of tests/inputdelay.h queues a key every 4 ms
// where real input is queued and times it to its handling. "input_ms" is the
// longest a key waited (goal: within one frame, 16 ms); "gui_ms" is the
// longest any one event held the GUI thread, which a wait that spins the
// event loop without the keys does not show. "ratio" sets input_ms against
// the same action on 10 records, measured in the same run. With
// KALMERO_TEST_SERVER set (see tools/testserver.sh), the same actions run on
// the server too:
//
//     bash tools/testserver.sh build/bench/bench_guishare

#include "app/program.h"
#include "bench/windowbench.h"
#include "journal/auftragsbuch.h"
#include "journal/journalmodel.h"
#include "journal/journalstore.h"
#include "masterdata/recordset.h"
#include "masterdata/server.h"
#include "masterdata/servertable.h"
#include "masterdata/tabledialog.h"
#include "tests/inputdelay.h"
#include "tests/serverprocesses.h"
#include "ui/kit/forms.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <sys/types.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace {

namespace journal = kalmero::journal;

constexpr int kSmall = 10;
constexpr int kLarge = 1000000;

enum class Store { File, Server };

QString testServer()
{
    return qEnvironmentVariable("KALMERO_TEST_SERVER");
}

// The server's tables in a schema of this benchmark's own.
QString serverSetting(int records)
{
    return testServer() + QStringLiteral(" options='-c search_path=kalmero_bench_%1'").arg(records);
}

bool runOnServer(const QString &setting, const QStringList &statements, const QList<QVariantList> &arguments = {})
{
    kalmero::ServerConnection server(kalmero::parseServerSetting(setting));
    if (!server.isOpen())
        return false;
    for (int i = 0; i < statements.size(); ++i) {
        QSqlQuery q(server.database());
        bool ok = q.prepare(statements.at(i));
        for (const QVariant &a : arguments.value(i))
            q.addBindValue(a);
        if (!(ok && q.exec()) && !q.exec(statements.at(i)))
            return false;
    }
    return true;
}

const char *kEntries = "INSERT INTO auftragsbuch (zeit, art, auftrag, material, material_text, abstand, abstand_text, "
                       "rolle, rolle_text, radius, radius_text, korrektur, korrektur_text) "
                       "SELECT '2026-12-01T08:00:00+01:00', 'Messung', 'A-' || i, 30 + i % 20, '', "
                       "300 + 100 * (i % 4), '', 80, '80', 800 + i % 400, '', (i % 21 - 10) / 10.0, '' FROM ";

// A working directory with maschine.mdb and auftragsbuch.sqlite of the given
// number of records, or, on the server, their tables there; made once.
QString workingDirectory(Store store, int records)
{
    static std::map<std::pair<Store, int>, std::unique_ptr<QTemporaryDir>> dirs;
    std::unique_ptr<QTemporaryDir> &dir = dirs[{store, records}];
    if (dir)
        return dir->path();
    dir = std::make_unique<QTemporaryDir>();
    const QString oldDir = QDir::currentPath();
    QDir::setCurrent(dir->path());
    if (store == Store::Server) {
        const QString setting = serverSetting(records);
        const QString schema = QStringLiteral("kalmero_bench_%1").arg(records);
        runOnServer(testServer(), {"DROP SCHEMA IF EXISTS " + schema + " CASCADE", "CREATE SCHEMA " + schema});
        runOnServer(setting,
                    {kalmero::ServerTable::createStatement(kalmero::machineTable()),
                     "INSERT INTO maschine (\"Abstand\") SELECT 200 + i % 400 + 0.5 FROM "
                     "generate_series(1, ?) AS n(i)"},
                    {{}, {records}});
        runOnServer(setting, journal::JournalStore::serverSchema());
        runOnServer(setting, {QString::fromLatin1(kEntries) + "generate_series(1, ?) AS n(i)"}, {{records}});
        qputenv("KALMERO_SERVER", setting.toUtf8());
        journal::JournalStore indexed;
        qputenv("KALMERO_SERVER", "");
    } else {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
            db.setDatabaseName(QStringLiteral("maschine.mdb"));
            db.open();
            QSqlQuery q(db);
            q.exec(QStringLiteral("CREATE TABLE \"maschine\" (\"Abstand\" REAL) STRICT"));
            q.prepare(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                     "INSERT INTO \"maschine\" SELECT 200 + i % 400 + 0.5 FROM n"));
            q.addBindValue(records);
            q.exec();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bench"));
        journal::JournalStore store;
        QSqlQuery q(store.database());
        q.prepare(QString::fromLatin1("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) ")
                  + QString::fromLatin1(kEntries) + QStringLiteral("n"));
        q.addBindValue(records);
        q.exec();
    }
    QDir::setCurrent(oldDir);
    return dir->path();
}

// How long the GUI thread was held and the keys waited, in ms, while act()
// ran and until done() held; negative times when done() never held.
struct Waits
{
    double gui = -1, input = -1;
};
Waits waits(const std::function<void()> &act, const std::function<bool()> &done)
{
    inputdelay::Probe probe;
    act();
    const QDeadlineTimer deadline(120000);
    bool reached = false;
    while (!(reached = done()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    probe.finish();
    if (!reached)
        return {};
    return {probe.longestHoldMs(), probe.longestInputDelayMs()};
}

void signalServer(int signal)
{
    tablefiles::signalServerProcesses(signal);
}

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The record set of the open machine dialog has every answer, and the grid
// shows the row.
bool shows(kalmero::Forms &forms, int row)
{
    auto *dialog = forms.find<kalmero::TableDialog>(kalmero::Window::frmmas);
    if (!dialog)
        return false;
    auto *records = dialog->findChild<kalmero::RecordSet *>();
    if (!records || !records->isReady() || records->isBusy())
        return false;
    QTableView *grid = dialog->ui.DataGrid1;
    grid->viewport()->repaint();
    const QModelIndex index = grid->model()->index(row < 0 ? grid->model()->rowCount() - 1 : row, 0);
    return index.isValid() && !index.data().toString().isEmpty();
}

bool journalShows(kalmero::Forms &forms, const QString &count)
{
    auto *window = forms.find<kalmero::Auftragsbuch>(kalmero::Window::Auftragsbuch);
    if (!window || window->model().isBusy() || window->ui.anzahl->text() != count)
        return false;
    window->ui.eintraege->viewport()->repaint();
    return !window->ui.eintraege->model()->index(0, 0).data().toString().isEmpty();
}

QString entries(int count)
{
    return QStringLiteral("%1 Einträge").arg(count);
}

enum class Action { OpenDialog, CtrlEnd, Save, OpenJournal, FilterJournal, Export, Mark };

// Each mark marks an entry of its own in each journal: a second mark of one
// entry is refused at once.
std::map<std::pair<Store, int>, qint64> g_marked;

// One action on the given store and size: its waits.
Waits measure(kalmero::Forms &forms, Store store, Action action, int records)
{
    const QString oldDir = QDir::currentPath();
    QDir::setCurrent(workingDirectory(store, records));
    qputenv("KALMERO_SERVER", store == Store::Server ? serverSetting(records).toUtf8() : QByteArray());
    Waits w;
    const auto journalWindow = [&] {
        auto *window = forms.show<kalmero::Auftragsbuch>();
        waits([] {}, [&] { return journalShows(forms, entries(records)); });
        return window;
    };
    switch (action) {
    case Action::OpenDialog:
        w = waits([&] { kalmero::TableDialog::open(forms, kalmero::machineDialog); }, [&] { return shows(forms, 0); });
        break;
    case Action::CtrlEnd: {
        kalmero::TableDialog::open(forms, kalmero::machineDialog);
        waits([] {}, [&] { return shows(forms, 0); });
        QTableView *grid = forms.find<kalmero::TableDialog>(kalmero::Window::frmmas)->ui.DataGrid1;
        grid->setFocus();
        w = waits(
            [&] {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
                QApplication::sendEvent(grid, &press);
                QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier);
                QApplication::sendEvent(grid, &release);
            },
            [&] { return shows(forms, -1); });
        break;
    }
    case Action::Save: {
        // A value typed into the first record, then "neu": the record is
        // saved, on the server while the server is stopped, until the save
        // is given up.
        kalmero::TableDialog::open(forms, kalmero::machineDialog);
        waits([] {}, [&] { return shows(forms, 0); });
        auto *dialog = forms.find<kalmero::TableDialog>(kalmero::Window::frmmas);
        auto *records = dialog->findChild<kalmero::RecordSet *>();
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("maschine"));
        auto *neu = dialog->findChild<QPushButton *>(QStringLiteral("neu"));
        if (!records || !field || !neu)
            break;
        // A value of its own each time: a value as it was is not saved.
        static int saves = 0;
        // Typed over, as the operator types: a value set from outside is no edit.
        field->selectAll();
        for (const QChar c : QString::number(450 + ++saves)) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + c.digitValue(), Qt::NoModifier, QString(c));
            QApplication::sendEvent(field, &key);
        }
        if (store == Store::Server)
            signalServer(SIGSTOP);
        // Return takes the value into the record, as the operator's Return does.
        w = waits(
            [&] {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QApplication::sendEvent(field, &press);
                neu->click();
            },
            [&] { return !records->isBusy(); });
        if (store == Store::Server)
            signalServer(SIGCONT);
        break;
    }
    case Action::OpenJournal:
        w = waits([&] { forms.show<kalmero::Auftragsbuch>(); }, [&] { return journalShows(forms, entries(records)); });
        break;
    case Action::FilterJournal: {
        auto *window = journalWindow();
        w = waits([&] { window->ui.maschine->setText(QStringLiteral("400")); },
                  [&] { return journalShows(forms, entries((records + 3) / 4)); });
        break;
    }
    case Action::Export: {
        auto *window = journalWindow();
        QTemporaryDir folder;
        bool ended = false;
        const auto connection
            = QObject::connect(window, &kalmero::Auftragsbuch::exportEnded, [&ended] { ended = true; });
        w = waits([&] { window->exportTo(folder.filePath(QStringLiteral("auftragsbuch.csv"))); },
                  [&] { return ended; });
        QObject::disconnect(connection);
        break;
    }
    case Action::Mark: {
        auto *window = journalWindow();
        bool answered = false;
        const qint64 id = ++g_marked[{store, records}];
        w = waits([&] { window->markInvalid(id, QStringLiteral("Messwert vertippt"), [&](bool) { answered = true; }); },
                  [&] { return answered && journalShows(forms, entries(records)); });
        break;
    }
    }
    forms.unload(action >= Action::OpenJournal ? kalmero::Window::Auftragsbuch : kalmero::Window::frmmas);
    settle();
    qputenv("KALMERO_SERVER", "");
    QDir::setCurrent(oldDir);
    return w;
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void GuiShare(benchmark::State &state)
{
    const auto store = Store(state.range(0));
    const auto action = Action(state.range(1));
    if (store == Store::Server && testServer().isEmpty()) {
        state.SkipWithError("no test server: KALMERO_TEST_SERVER is not set");
        return;
    }
    if (store == Store::Server && action == Action::Save && tablefiles::serverProcesses().isEmpty()) {
        state.SkipWithError("the test server's processes are not known: KALMERO_TEST_SERVER_CTL is not set");
        return;
    }
    const auto program = kalmero::start();
    kalmero::Forms &forms = program->forms();
    std::vector<double> floorTimes;
    for (int i = 0; i < 5; ++i)
        floorTimes.push_back(measure(forms, store, action, kSmall).input);
    const double floor = median(floorTimes);
    double gui = 0, input = 0;
    for (auto _ : state) {
        const Waits w = measure(forms, store, action, kLarge);
        if (w.input < 0)
            state.SkipWithError("the answers did not arrive");
        gui += w.gui;
        input += w.input;
        state.SetIterationTime(w.input / 1000.0);
    }
    const double n = state.iterations() > 0 ? double(state.iterations()) : 1.0;
    state.counters["input_ms"] = input / n;
    state.counters["gui_ms"] = gui / n;
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = floor > 0 ? input / n / floor : 0.0;
}

void actions(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"server", "action"});
    for (const Store store : {Store::File, Store::Server})
        for (const Action action : {Action::OpenDialog, Action::CtrlEnd, Action::Save, Action::OpenJournal,
                                    Action::FilterJournal, Action::Export, Action::Mark})
            b->Args({int(store), int(action)});
}
BENCHMARK(GuiShare)->Apply(actions)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    windowbench::prepare();
    QApplication app(argc, argv);
    return windowbench::run(argc, argv);
}
