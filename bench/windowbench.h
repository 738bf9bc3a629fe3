#pragma once

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QtGlobal>

// What every benchmark of the program's windows does around its measurements.
namespace windowbench {

// Before the application is built: offscreen unless a display is chosen, and
// the tables and the journal measured in their files, whatever server the
// settings name.
inline void prepare()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KALMERO_SERVER", "");
}

// Runs the registered benchmarks with Google Benchmark's own arguments.
inline int run(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace windowbench
