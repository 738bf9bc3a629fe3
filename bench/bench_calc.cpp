// Speed of the window-free calculations, per call.
#include "calc/infeed.h"
#include "calc/measurement.h"
#include "calc/numbers.h"

#include <benchmark/benchmark.h>

namespace {

const calc::Separators de = calc::Separators::german();

void BM_ParseReal(benchmark::State &state)
{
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

} // namespace

BENCHMARK_MAIN();
