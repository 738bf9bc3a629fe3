// The machine dialog on large tables.
//
// Opening it on a table of 10 and of 100,000 records: the grid reads only the
// rows it shows; what grows with the table is the count of its records and
// the check of the file for damage, some milliseconds per 100,000 records.
//
// Reaching the last of 1,000,000 records, by Ctrl+End in the grid and by
// dragging its scroll bar to the bottom: the dialog opened, the key pressed
// or the bar moved, and the last record painted. The goal is at most 1 s on
// the development machine; "ratio" sets the time against the same steps on a
// table of 10 records, measured in the same run, and "peak_MiB" is the peak
// memory of the process above that of the dialog on an empty table (goal:
// at most 100 MiB).
//
// Opening it on 1,000,000 records, the input delay: input events posted from
// a thread of their own every 2 ms while the dialog opens and takes the whole
// table into its list, and the longest any of them waited for the screen's
// thread (goal: within a frame, 16 ms), against the same on 10 records.

#include "app/program.h"
#include "bench/windowbench.h"
#include "masterdata/recordset.h"
#include "masterdata/tabledialog.h"
#include "ui/kit/forms.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QScrollBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A working directory holding a maschine.mdb with the given number of
// records, made in one statement.
QString workingDirectory(int records)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> dirs;
    std::unique_ptr<QTemporaryDir> &dir = dirs[records];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        const QString connection = QStringLiteral("bench-%1").arg(records);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(dir->filePath(QStringLiteral("maschine.mdb")));
            db.open();
            QSqlQuery q(db);
            q.exec(QStringLiteral("CREATE TABLE \"maschine\" (\"Abstand\" REAL) STRICT"));
            q.prepare(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                     "INSERT INTO \"maschine\" SELECT 200 + i % 400 + 0.5 FROM n WHERE i <= ?"));
            q.addBindValue(records);
            q.addBindValue(records);
            q.exec();
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
    return dir->path();
}

// The peak resident memory of the process so far, in KiB.
long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

enum class Way { CtrlEnd, ScrollBar };

// One opening of the machine dialog, reaching the last record the given way;
// false when the last record is not shown afterwards.
bool reachLastRecord(kalmero::Forms &forms, Way way)
{
    kalmero::TableDialog::open(forms, kalmero::machineDialog);
    QCoreApplication::processEvents();
    auto *dialog = forms.find<kalmero::TableDialog>(kalmero::Window::frmmas);
    if (!dialog)
        return false;
    QTableView *grid = dialog->ui.DataGrid1;
    const int last = grid->model()->rowCount() - 1;
    if (way == Way::CtrlEnd) {
        grid->setFocus();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(grid, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(grid, &release);
    } else {
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    }
    QCoreApplication::processEvents();
    grid->viewport()->repaint();
    if (last < 0)
        return true;
    const QModelIndex lastRecord = grid->model()->index(last, 0);
    const bool shown
        = grid->visualRect(lastRecord).intersects(grid->viewport()->rect()) && !lastRecord.data().toString().isEmpty();
    return shown && (way == Way::ScrollBar || grid->currentIndex().row() == last);
}

// The peak memory of a process of its own that starts the program, opens
// the dialog in the given folder and reaches the last record, in KiB.
long peakOfOpening(const QString &folder, Way way)
{
    QProcess child;
    child.setWorkingDirectory(folder);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--peak"), way == Way::CtrlEnd ? QStringLiteral("ctrl-end") : QStringLiteral("bar")});
    if (!child.waitForFinished(60000))
        return 0;
    return child.readAllStandardOutput().trimmed().toLong();
}

void unloadDialog(kalmero::Forms &forms)
{
    forms.unload(kalmero::Window::frmmas);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The median time of the steps on a table of the given size, in ms.
double floorMs(kalmero::Forms &forms, Way way, int records)
{
    QDir::setCurrent(workingDirectory(records));
    std::vector<double> times;
    for (int i = 0; i < 9; ++i) {
        QElapsedTimer timer;
        timer.start();
        reachLastRecord(forms, way);
        times.push_back(timer.nsecsElapsed() / 1e6);
        unloadDialog(forms);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void OpenMachineDialog(benchmark::State &state)
{
    const int records = int(state.range(0));
    const QString oldDir = QDir::currentPath();
    QDir::setCurrent(workingDirectory(records));
    const auto program = kalmero::start();
    kalmero::Forms &forms = program->forms();

    for (auto _ : state) {
        // The click of "Maschine": the dialog opens its table and shows it.
        kalmero::TableDialog::open(forms, kalmero::machineDialog);
        QCoreApplication::processEvents();

        state.PauseTiming();
        unloadDialog(forms);
        state.ResumeTiming();
    }
    state.counters["records"] = records;
    QDir::setCurrent(oldDir);
}
BENCHMARK(OpenMachineDialog)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond);

void ReachLastRecord(benchmark::State &state, Way way)
{
    constexpr int records = 1000000;
    const QString oldDir = QDir::currentPath();
    workingDirectory(records);
    const auto program = kalmero::start();
    kalmero::Forms &forms = program->forms();

    const double floor = floorMs(forms, way, 10);

    QDir::setCurrent(workingDirectory(records));
    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const bool reached = reachLastRecord(forms, way);
        totalMs += timer.nsecsElapsed() / 1e6;

        state.PauseTiming();
        unloadDialog(forms);
        if (!reached)
            state.SkipWithError("the last record is not shown");
        state.ResumeTiming();
    }
    state.counters["records"] = records;
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = state.iterations() > 0 ? totalMs / double(state.iterations()) / floor : 0.0;
    // Above the dialog on an empty table, each in a process of its own.
    state.counters["peak_MiB"]
        = double(peakOfOpening(workingDirectory(records), way) - peakOfOpening(workingDirectory(0), way)) / 1024.0;
    QDir::setCurrent(oldDir);
}
BENCHMARK_CAPTURE(ReachLastRecord, CtrlEnd, Way::CtrlEnd)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ReachLastRecord, ScrollBar, Way::ScrollBar)->Unit(benchmark::kMillisecond);

// Input events posted from a thread of their own every 2 ms, as the window
// system's input arrives whatever the screen's thread does, and the longest
// time one of them waited for its handling on the screen's thread.
class InputProbe : public QObject
{
public:
    InputProbe()
    {
        m_clock.start();
        m_poster = std::thread([this] {
            while (!m_stop) {
                auto *press = new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
                press->setTimestamp(quint64(m_clock.nsecsElapsed()));
                QCoreApplication::postEvent(this, press);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~InputProbe() override
    {
        m_stop = true;
        m_poster.join();
        QCoreApplication::removePostedEvents(this);
    }
    double longestMs() const { return m_longestNs / 1e6; }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::event(event);
        const auto *press = static_cast<QKeyEvent *>(event);
        m_longestNs = std::max(m_longestNs, m_clock.nsecsElapsed() - qint64(press->timestamp()));
        return true;
    }

private:
    QElapsedTimer m_clock;
    std::atomic<bool> m_stop = false;
    std::thread m_poster;
    qint64 m_longestNs = 0;
};

// The longest input delay in ms while the machine dialog opens on the table
// of the working directory, until its record set has every answer and its
// whole list.
double openingInputDelayMs(kalmero::Forms &forms)
{
    double longest = -1;
    {
        InputProbe probe;
        kalmero::TableDialog::open(forms, kalmero::machineDialog);
        const QDeadlineTimer deadline(60000);
        const auto settled = [&] {
            auto *dialog = forms.find<kalmero::TableDialog>(kalmero::Window::frmmas);
            auto *records = dialog ? dialog->findChild<kalmero::RecordSet *>() : nullptr;
            return records && records->isReady() && !records->isBusy();
        };
        while (!settled() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::processEvents();
        if (settled())
            longest = probe.longestMs();
    }
    unloadDialog(forms);
    return longest;
}

// Opening the machine dialog on 1,000,000 records: "input_ms" is the longest
// time an input event waited meanwhile (goal: within a frame, 16 ms), "ratio"
// sets it against the same opening on 10 records in the same run.
void OpeningInputDelay(benchmark::State &state)
{
    const QString oldDir = QDir::currentPath();
    workingDirectory(1000000);
    QDir::setCurrent(workingDirectory(10));
    const auto program = kalmero::start();
    kalmero::Forms &forms = program->forms();
    std::vector<double> floors;
    for (int i = 0; i < 5; ++i)
        floors.push_back(openingInputDelayMs(forms));
    std::sort(floors.begin(), floors.end());
    const double floor = floors[floors.size() / 2];
    QDir::setCurrent(workingDirectory(1000000));
    double total = 0;
    for (auto _ : state) {
        const double ms = openingInputDelayMs(forms);
        if (ms < 0)
            state.SkipWithError("the table did not answer");
        total += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    const double mean = state.iterations() > 0 ? total / double(state.iterations()) : 0.0;
    state.counters["records"] = 1000000;
    state.counters["input_ms"] = mean;
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = floor > 0 ? mean / floor : 0.0;
    QDir::setCurrent(oldDir);
}
BENCHMARK(OpeningInputDelay)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    windowbench::prepare();
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--peak") == 0) {
        const auto program = kalmero::start();
        const Way way = qstrcmp(argv[2], "bar") == 0 ? Way::ScrollBar : Way::CtrlEnd;
        const bool reached = reachLastRecord(program->forms(), way);
        std::printf("%ld\n", reached ? peakKiB() : 0L);
        return 0;
    }
    return windowbench::run(argc, argv);
}
