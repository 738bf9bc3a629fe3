// Opening the machine dialog on a table of 10 and of 100,000 records: the
// grid reads only the rows it shows, so the large table must open about as
// fast as the small one (at most twice the time).

#include "app/program.h"
#include "forms.h"
#include "masterdata/frmmas.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

// A working directory holding a maschine.mdb with the given number of records.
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
                                     "INSERT INTO \"maschine\" SELECT 200 + i % 400 + 0.5 FROM n"));
            q.addBindValue(records);
            q.exec();
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
    return dir->path();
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
        kalmero::FrmMas::open(forms);
        QCoreApplication::processEvents();

        state.PauseTiming();
        forms.unload(QStringLiteral("frmmas"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["records"] = records;
    QDir::setCurrent(oldDir);
}
BENCHMARK(OpenMachineDialog)->Arg(10)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
