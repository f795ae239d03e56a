// Start-up of the program until its window is shown. Each start runs in a
// child process of its own, so that every one fills empty tables and makes a
// new window-system connection, as a real start does (the libraries are
// already loaded, though: the time to load them is not in the figure).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTimer>
#include <array>
#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "MerivanMain.h"
#include "Talvoren.h"
#include "data/DataSet.h"
#include "ui/Application.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t MaxUnits = 8;

// What a child reports: seconds since its start.
struct Timings {
    double unitSeconds[MaxUnits];  // each unit's initialisation on its own
    double initialised;            // all units initialised
    double shown;                  // window shown, event loop running
    int exitCode;
};

std::vector<rtl::UnitEntry> realUnits;
Timings timings;
Clock::time_point start;

double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

template <size_t I>
void TimedInitialization() {
    const Clock::time_point t = Clock::now();
    if (realUnits[I].Initialization) realUnits[I].Initialization();
    timings.unitSeconds[I] = Since(t);
}

template <size_t... I>
std::vector<rtl::UnitEntry> TimedUnits(std::index_sequence<I...>) {
    constexpr std::array<void (*)(), MaxUnits> Timed = {TimedInitialization<I>...};
    std::vector<rtl::UnitEntry> units = realUnits;
    for (size_t i = 0; i < units.size(); ++i) units[i].Initialization = Timed[i];
    return units;
}

void MarkInitialised() { timings.initialised = Since(start); }

// One start in this (child) process.
Timings StartOnce() {
    start = Clock::now();
    timings = {};
    realUnits = merivan::ProgramUnits();
    std::vector<rtl::UnitEntry> units = TimedUnits(std::make_index_sequence<MaxUnits>());
    units.push_back({"probe", MarkInitialised, nullptr});
    rtl::UnitTable table(std::move(units));
    timings.exitCode = merivan::RunProgram(
        table,
        [] {
            ui::Application->Initialize();
            ui::Application->CreateForm(Form1);
            QTimer::singleShot(0, [] {
                timings.shown = Since(start);
                Form1->Close();
            });
            ui::Application->Run();
        },
        ui::DoneApplication);
    return timings;
}

void BM_StartUpUntilWindowShown(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);  // no window flashing on a desktop
    if (merivan::ProgramUnits().size() > MaxUnits) {
        state.SkipWithError("more units than the benchmark can time");
        return;
    }
    std::vector<std::string> names;
    for (const rtl::UnitEntry& u : merivan::ProgramUnits()) names.push_back(u.Name);

    std::vector<double> unitTotals(names.size());
    double initialisedTotal = 0;
    for (auto _ : state) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            state.SkipWithError("pipe failed");
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(pipeEnds[0]);
            const Timings t = StartOnce();
            const bool written = write(pipeEnds[1], &t, sizeof t) == static_cast<ssize_t>(sizeof t);
            _exit(written ? 0 : 1);
        }
        close(pipeEnds[1]);
        Timings t{};
        const bool read = child > 0 && ::read(pipeEnds[0], &t, sizeof t) == static_cast<ssize_t>(sizeof t);
        close(pipeEnds[0]);
        int status = 0;
        if (child > 0) waitpid(child, &status, 0);
        if (!read || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || t.exitCode != 0) {
            state.SkipWithError("a start failed");
            return;
        }
        state.SetIterationTime(t.shown);
        initialisedTotal += t.initialised;
        for (size_t i = 0; i < names.size(); ++i) unitTotals[i] += t.unitSeconds[i];
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["units_ms"] = 1000 * initialisedTotal / n;
    for (size_t i = 0; i < names.size(); ++i)
        if (unitTotals[i] / n >= 0.0001) state.counters[names[i] + "_ms"] = 1000 * unitTotals[i] / n;
}
BENCHMARK(BM_StartUpUntilWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// The fill of the three verse tables alone, in a warm process.
void BM_VerseTablesFill(benchmark::State& state) {
    for (auto _ : state) {
        DataSet::Initialization();
        benchmark::DoNotOptimize(DataSet::zz3[12827].Data());
        state.PauseTiming();
        DataSet::Finalization();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_VerseTablesFill)->Unit(benchmark::kMillisecond);

}  // namespace
