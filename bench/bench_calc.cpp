// Speed of the window-free calculations, per call.
#include "calc/infeed.h"
#include "calc/measurement.h"
#include "calc/numbers.h"
#include "helix/helixsheet.h"

#include <benchmark/benchmark.h>

namespace {

// The German separators are built once at namespace scope, so each timed call below reuses the
// same object and its construction stays out of every loop.
const calc::Separators de = calc::Separators::german();

void BM_ParseReal(benchmark::State &state)
{
    // The text holds both a point and a comma, so the parse meets both signs the separators
    // define.
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::ParseReal("1.116,68", de));
}
BENCHMARK(BM_ParseReal);

void BM_ParseFixed4(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::ParseFixed4("12,34567", de));
}
BENCHMARK(BM_ParseFixed4);

void BM_FormatReal(benchmark::State &state)
{
    double v = 2.0 / 3.0;
    for (auto _ : state) {
        // Passing v through DoNotOptimize on each pass keeps the compiler from treating 2/3 as a
        // constant and folding the formatting call out of the loop.
        benchmark::DoNotOptimize(v);
        benchmark::DoNotOptimize(calc::FormatReal(v, de));
    }
}
BENCHMARK(BM_FormatReal);

void BM_Infeed(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::ComputeInfeed("80", "1000", "400", de));
}
BENCHMARK(BM_Infeed);

void BM_MeasuredValueForRadius(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::MeasuredValueForRadius("1000", "40", "300", "0,5", de));
}
BENCHMARK(BM_MeasuredValueForRadius);

void BM_RadiusFromReading(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::RadiusFromReading("10,5", "300", "40", de));
}
BENCHMARK(BM_RadiusFromReading);

void BM_InfeedCorrectionForRadius(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(calc::InfeedCorrectionForRadius("1116,68", "80", "400", "13,4", de));
}
BENCHMARK(BM_InfeedCorrectionForRadius);

// The sheet carries R, uw, gh and sh as texts in the German form; each benchmark below starts from
// a copy of it.
helix::HelixSheet exampleSheet()
{
    helix::HelixSheet sheet;
    sheet.R = "1000";
    sheet.uw = "180";
    sheet.gh = "3000";
    sheet.sh = "187,5";
    return sheet;
}

// Each procedure, run again on the sheet it completed, writes the same texts
// again, so the loops need no fresh copy of the sheet.
void BM_CompleteFromStepHeight(benchmark::State &state)
{
    helix::HelixSheet sheet = exampleSheet();
    for (auto _ : state) {
        helix::CompleteFromStepHeight(sheet, de);
        benchmark::DoNotOptimize(sheet);
    }
}
BENCHMARK(BM_CompleteFromStepHeight);

void BM_CompleteFromTreadWidth(benchmark::State &state)
{
    helix::HelixSheet sheet = exampleSheet();
    // Clearing sh and giving abr makes the tread width, not the step height, the value this
    // procedure starts from.
    sheet.sh.clear();
    sheet.abr = "200";
    for (auto _ : state) {
        helix::CompleteFromTreadWidth(sheet, de);
        benchmark::DoNotOptimize(sheet);
    }
}
BENCHMARK(BM_CompleteFromTreadWidth);

void BM_CompleteFromStepCount(benchmark::State &state)
{
    helix::HelixSheet sheet = exampleSheet();
    // ast is set on top of the full example sheet, so this procedure starts from a step count as
    // well.
    sheet.ast = "15";
    for (auto _ : state) {
        helix::CompleteFromStepCount(sheet, de);
        benchmark::DoNotOptimize(sheet);
    }
}
BENCHMARK(BM_CompleteFromStepCount);

void BM_ComputeHelix(benchmark::State &state)
{
    helix::HelixSheet sheet = exampleSheet();
    // The sheet is completed before the loop, so only ComputeHelix is timed.
    helix::CompleteFromStepHeight(sheet, de);
    for (auto _ : state) {
        helix::ComputeHelix(sheet, de);
        benchmark::DoNotOptimize(sheet);
    }
}
BENCHMARK(BM_ComputeHelix);

void BM_OuterBendingRadius(benchmark::State &state)
{
    helix::HelixSheet sheet = exampleSheet();
    helix::CompleteFromStepHeight(sheet, de);
    // Both procedures run once beforehand; each pass then times OuterBendingRadius alone, and the
    // sheet is only read.
    helix::ComputeHelix(sheet, de);
    for (auto _ : state)
        benchmark::DoNotOptimize(helix::OuterBendingRadius("33,7", sheet, de));
}
BENCHMARK(BM_OuterBendingRadius);

} // namespace

// BENCHMARK_MAIN supplies main, which reads the benchmark flags and runs each registered
// benchmark.
BENCHMARK_MAIN();
