// What the data units add to every start and shut-down of the program.
#include <benchmark/benchmark.h>

#include "data/DataSet.h"
#include "data/pi10m.h"

namespace {

// Each iteration times a whole fill and release together, because Initialization and Finalization
// run as a pair inside the loop.
void BM_DataSetFillAndRelease(benchmark::State& state) {
    for (auto _ : state) {
        DataSet::Initialization();
        // Touching one entry between the two calls keeps the optimizer from discarding the fill as
        // unused.
        benchmark::DoNotOptimize(DataSet::zz1[DataSet::VerseCount].Data());
        DataSet::Finalization();
    }
    state.SetItemsProcessed(state.iterations() * 3 * DataSet::VerseCount);
}
BENCHMARK(BM_DataSetFillAndRelease)->Unit(benchmark::kMillisecond);

void BM_Pi10mFillAndRelease(benchmark::State& state) {
    for (auto _ : state) {
        pi10m::Initialization();
        benchmark::DoNotOptimize(pi10m::pi1[pi10m::pi1.Count].Data());
        pi10m::Finalization();
    }
    // Throughput is reported in bytes rather than items, scaled from PiDigitCount.
    state.SetBytesProcessed(state.iterations() * pi10m::PiDigitCount * 2);
}
BENCHMARK(BM_Pi10mFillAndRelease)->Unit(benchmark::kMillisecond);

}  // namespace
