// The job journal on large files.
//
// Appending an entry to a journal of 100,000 entries, as the journal's thread
// does it: one short transaction; goal at most 5 ms. "ratio" sets it against
// the bare insert of one number into a one-column table in the same folder,
// written the same way and measured in the same run: what every committed
// write costs on this disk.
//
// Opening the window "Auftragsbuch" on 100,000 entries, against opening it on
// 10 in the same run: goal a ratio of at most 2.
//
// A filter over 100,000 entries (the machine typed, the entries counted and
// the first ones painted): goal at most 100 ms; "ratio" sets it against the
// same filter on 10 entries.
//
// The first experience line after the start on a journal of 1,000,000
// entries: a journal made anew, as the program makes it at its start, asked
// for the like jobs of a job until it answers; goal within 200 ms. "ratio"
// sets it against the same on 10 entries in the same run.

#include "app/program.h"
#include "bench/windowbench.h"
#include "journal/auftragsbuch.h"
#include "journal/journal.h"
#include "journal/journalstore.h"
#include "ui/kit/forms.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

namespace journal = kalmero::journal;

journal::Entry sampleEntry()
{
    journal::Entry e;
    e.time = QDateTime::currentDateTime();
    e.kind = journal::Kind::Messung;
    using Q = journal::Quantity;
    e.text(Q::Material) = "40";
    e.text(Q::ShaftDistance) = "400";
    e.text(Q::RollRadius) = "80";
    e.text(Q::BridgeWidth) = "300";
    e.text(Q::Deduction) = "0,5";
    e.text(Q::DesiredRadius) = "1000";
    e.text(Q::DirectInfeed) = "13,4";
    e.text(Q::StepwiseInfeed) = "18,7";
    e.text(Q::Reading) = "11";
    e.text(Q::RadiusReached) = "1116,68";
    e.text(Q::Correction) = "1,4";
    return e;
}

// A working directory holding a journal of the given number of entries on
// four machines, made by the program and filled in one statement.
QString workingDirectory(int entries)
{
    static std::map<int, std::unique_ptr<QTemporaryDir>> dirs;
    std::unique_ptr<QTemporaryDir> &dir = dirs[entries];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        const QString oldDir = QDir::currentPath();
        QDir::setCurrent(dir->path());
        {
            journal::JournalStore store;
            store.append(sampleEntry(), {",", "."});
            QSqlQuery q(store.database());
            q.prepare("WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                      "INSERT INTO auftragsbuch (zeit, art, auftrag, material, material_text, abstand, abstand_text, "
                      "rolle, rolle_text, radius, radius_text, messwert, messwert_text, korrektur, korrektur_text) "
                      "SELECT '2026-12-01T08:00:00+01:00', CASE WHEN i % 3 = 0 THEN 'Druck' ELSE 'Messung' END, "
                      "'A-' || i, 30 + i % 20, '', 300 + 100 * (i % 4), '', 80, '80', 800 + i % 400, '', "
                      "10 + (i % 30) / 10.0, '', (i % 21 - 10) / 10.0, '' FROM n");
            q.addBindValue(entries);
            q.exec();
        }
        QDir::setCurrent(oldDir);
    }
    return dir->path();
}

void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One opening of the window, its first rows painted.
double openWindowMs(kalmero::Forms &forms)
{
    QElapsedTimer timer;
    timer.start();
    auto *window = forms.show<kalmero::Auftragsbuch>();
    QCoreApplication::processEvents();
    window->ui.eintraege->viewport()->repaint();
    const double ms = timer.nsecsElapsed() / 1e6;
    forms.unload(kalmero::Window::Auftragsbuch);
    settle();
    return ms;
}

// The machine typed into the open window's filter, the count and the first
// rows painted; the filter is emptied again untimed.
double filterMs(kalmero::Auftragsbuch *window)
{
    QElapsedTimer timer;
    timer.start();
    window->ui.maschine->setText("400");
    window->ui.eintraege->viewport()->repaint();
    const double ms = timer.nsecsElapsed() / 1e6;
    window->ui.maschine->clear();
    return ms;
}

double median(std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void AppendEntry(benchmark::State &state)
{
    const QString oldDir = QDir::currentPath();
    QDir::setCurrent(workingDirectory(100000));
    // The floor: one number in a one-column table, committed.
    std::vector<double> floorTimes;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "bench-floor");
        db.setDatabaseName("floor.sqlite");
        db.open();
        QSqlQuery q(db);
        // Written as the journal is written: a write-ahead log, no wait for the disk.
        q.exec("PRAGMA journal_mode = WAL");
        q.exec("PRAGMA synchronous = NORMAL");
        q.exec("CREATE TABLE IF NOT EXISTS t (x REAL) STRICT");
        for (int i = 0; i < 50; ++i) {
            QElapsedTimer timer;
            timer.start();
            db.transaction();
            q.prepare("INSERT INTO t VALUES (?)");
            q.addBindValue(double(i));
            q.exec();
            db.commit();
            floorTimes.push_back(timer.nsecsElapsed() / 1e6);
        }
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase("bench-floor");
    const double floor = median(floorTimes);

    journal::JournalStore store;
    const journal::Entry entry = sampleEntry();
    double totalMs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!store.append(entry, {",", "."}))
            state.SkipWithError("the entry was not written");
        totalMs += timer.nsecsElapsed() / 1e6;
    }
    const double perEntry = state.iterations() > 0 ? totalMs / double(state.iterations()) : 0.0;
    state.counters["entry_ms"] = perEntry;
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = perEntry / floor;
    QDir::setCurrent(oldDir);
}
BENCHMARK(AppendEntry)->Unit(benchmark::kMillisecond);

void OpenJournalWindow(benchmark::State &state)
{
    const int entries = int(state.range(0));
    const QString oldDir = QDir::currentPath();
    const auto program = kalmero::start();
    kalmero::Forms &forms = program->forms();

    QDir::setCurrent(workingDirectory(10));
    std::vector<double> floorTimes;
    for (int i = 0; i < 9; ++i)
        floorTimes.push_back(openWindowMs(forms));
    const double floor = median(floorTimes);

    QDir::setCurrent(workingDirectory(entries));
    double totalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double ms = openWindowMs(forms);
        state.ResumeTiming();
        totalMs += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["entries"] = entries;
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = state.iterations() > 0 ? totalMs / double(state.iterations()) / floor : 0.0;
    QDir::setCurrent(oldDir);
}
BENCHMARK(OpenJournalWindow)->Arg(10)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);

void FilterJournal(benchmark::State &state)
{
    const QString oldDir = QDir::currentPath();
    const auto program = kalmero::start();
    kalmero::Forms &forms = program->forms();

    QDir::setCurrent(workingDirectory(10));
    auto *small = forms.show<kalmero::Auftragsbuch>();
    settle();
    std::vector<double> floorTimes;
    for (int i = 0; i < 9; ++i)
        floorTimes.push_back(filterMs(small));
    const double floor = median(floorTimes);
    forms.unload(kalmero::Window::Auftragsbuch);
    settle();

    QDir::setCurrent(workingDirectory(100000));
    auto *window = forms.show<kalmero::Auftragsbuch>();
    settle();
    double totalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double ms = filterMs(window);
        state.ResumeTiming();
        totalMs += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["entries"] = 100000;
    state.counters["shown"] = window->ui.eintraege->model()->rowCount();
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = state.iterations() > 0 ? totalMs / double(state.iterations()) / floor : 0.0;
    forms.unload(kalmero::Window::Auftragsbuch);
    settle();
    QDir::setCurrent(oldDir);
}
BENCHMARK(FilterJournal)->UseManualTime()->Unit(benchmark::kMillisecond);

// A journal made as at the start of the program, asked for the experience
// of like jobs: the time until its line arrives; a negative time when the
// line is empty.
double firstExperienceMs()
{
    QElapsedTimer timer;
    timer.start();
    journal::Journal journal;
    std::optional<QString> line;
    QObject::connect(&journal, &journal::Journal::experienceFound, [&line](const QString &found) { line = found; });
    journal.askExperience(journal::ExperienceQuery{400, 80, 40, 1000});
    while (!line)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const double ms = timer.nsecsElapsed() / 1e6;
    return line->isEmpty() ? -1 : ms;
}

void FirstExperienceLine(benchmark::State &state)
{
    const QString oldDir = QDir::currentPath();
    QDir::setCurrent(workingDirectory(10));
    std::vector<double> floorTimes;
    for (int i = 0; i < 5; ++i)
        floorTimes.push_back(firstExperienceMs());
    const double floor = median(floorTimes);

    constexpr int kEntries = 1000000;
    QDir::setCurrent(workingDirectory(kEntries));
    double totalMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double ms = firstExperienceMs();
        state.ResumeTiming();
        if (ms < 0 || floor < 0)
            state.SkipWithError("no experience line");
        totalMs += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    const double perLine = state.iterations() > 0 ? totalMs / double(state.iterations()) : 0.0;
    state.counters["entries"] = kEntries;
    state.counters["first_line_ms"] = perLine;
    state.counters["floor_ms"] = floor;
    state.counters["ratio"] = perLine / floor;
    QDir::setCurrent(oldDir);
}
BENCHMARK(FirstExperienceLine)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    windowbench::prepare();
    QApplication app(argc, argv);
    return windowbench::run(argc, argv);
}
