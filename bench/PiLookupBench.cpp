// The "Pi Position" lookup in the real main window, on Qt's offscreen
// platform: the whole lookup from the click to the painted window, its parts
// on their own (the form's step functions of TalvorenSteps.h), and the
// resident memory over ten lookups of all digits. The process exits non-zero
// when a lookup shows the wrong result or memory grows from the second lookup
// to the tenth.
// Start-up with both tables filled is timed by program_bench (its pi10m_ms
// and DataSet_ms, each start in a fresh child).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "HeapInUse.h"
#include "ProgramHarness.h"
#include "Talvoren.h"
#include "TalvorenSteps.h"
#include "bigint/cHugeInt.h"
#include "data/DataSet.h"
#include "data/pi10m.h"
#include "rtl/StrUtils.h"

namespace {

using bench::HeapInUseKiB;

using rtl::UnicodeString;
using talvoren::WrapWidth;

// Resident memory settles over the first lookups as the allocator reuses its
// freed blocks (about 1.5 MiB here from the second to the third), while what
// is in use drifts by a few KiB. A leak shows far better in the latter: a
// lookup's digit string alone is 1.9 MiB and its big value 400 KiB.
constexpr long RssToleranceKiB = 2048;
constexpr long HeapToleranceKiB = 256;

TForm1* form = nullptr;
bool failed = false;

void Fail(benchmark::State& state, const char* why) {
    failed = true;
    state.SkipWithError(why);
}

// The verse that the first n digits select, for the positions measured.
int ExpectedVerse(int n) {
    switch (n) {
        case 1000:
            return 24304;
        case 481500:
            return 16799;
        case 1000001:
            return 25349;
    }
    return 0;
}

int EntryCount(int n) { return n / WrapWidth + 8; }

void ClickButton() {
    ui::TButton* b = form->Button1;
    const QPoint at = b->Widget()->mapTo(form->Widget(), QPoint(b->Width() / 2, b->Height() / 2));
    QTest::mouseClick(form->Widget()->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

void Type(int n) { form->Edit1->SetText(UnicodeString::FromLatin1(std::to_string(n))); }

// Whether the text area holds and shows the n-digit lookup with its verse.
bool ShowsLookup(int n) {
    const ui::TStrings& lines = form->Memo1->Lines();
    if (lines.Count() != EntryCount(n)) return false;
    const UnicodeString verse = u"Verse number is: " + UnicodeString::FromLatin1(std::to_string(ExpectedVerse(n)));
    if (lines[EntryCount(n) - 5].View() != verse.View()) return false;
    const UnicodeString view = form->Memo1->ViewText();
    return view.View().starts_with(u"Pi value till the requested postion is:\n31415926") &&
           view.View().find(verse.View()) != std::u16string_view::npos;
}

// ---- benchmarks ----

// From the click to the painted window: the handler, the view update and a
// repaint of the whole window.
void PiLookupClickToShown(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Type(n);
    for (auto _ : state) {
        ClickButton();
        form->Widget()->repaint();
    }
    if (!ShowsLookup(n)) Fail(state, "the lookup did not show its digits and verse");
}

void PiDigitString(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    UnicodeString ss;
    for (auto _ : state) {
        talvoren::JoinPiDigits(ss, n);
        benchmark::DoNotOptimize(ss.Data());
    }
    if (ss.Length() != n || rtl::Copy(ss, 1, 6).View() != u"314159") Fail(state, "wrong digit string");
}

// The previous listing cleared, as the handler does, then the step's entries.
void PiListing(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    UnicodeString ss;
    talvoren::JoinPiDigits(ss, n);
    ui::TStrings& lines = form->Memo1->Lines();
    for (auto _ : state) {
        lines.Clear();
        talvoren::ListPiDigits(lines, ss, n);
    }
    if (lines.Count() != n / WrapWidth + 3) Fail(state, "wrong number of entries");
    state.counters["entries"] = lines.Count();
    form->Memo1->UpdateView();
}

void PiReduction(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    UnicodeString ss;
    talvoren::JoinPiDigits(ss, n);
    int r = -1;
    for (auto _ : state) r = talvoren::PiRemainder(ss);
    if ((r == 0 ? DataSet::VerseCount : r) != ExpectedVerse(n)) Fail(state, "wrong remainder");
}

// The handler's entries shown: the view brought up to date, the window painted.
void PiTextArea(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Type(n);
    for (auto _ : state) {
        state.PauseTiming();
        form->Button1->Click();  // the handler alone: the view still shows the last lookup
        state.ResumeTiming();
        form->Memo1->UpdateView();
        form->Widget()->repaint();
    }
    if (!ShowsLookup(n)) Fail(state, "the text area does not show the lookup");
}

void Positions(benchmark::internal::Benchmark* b) {
    b->Arg(1000001)->Arg(481500)->Arg(1000)->Unit(benchmark::kMillisecond);
}
BENCHMARK(PiLookupClickToShown)->Apply(Positions);
BENCHMARK(PiDigitString)->Apply(Positions);
BENCHMARK(PiListing)->Apply(Positions);
BENCHMARK(PiReduction)->Apply(Positions);
BENCHMARK(PiTextArea)->Apply(Positions);

// ---- memory ----

// A field of /proc/self/status in KiB, or -1.
long StatusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    const size_t len = std::strlen(field);
    for (std::string line; std::getline(in, line);)
        if (line.compare(0, len, field) == 0 && line.size() > len && line[len] == ':')
            return std::strtol(line.c_str() + len + 1, nullptr, 10);
    return -1;
}

// Ten lookups of all digits, each followed by a turn of the event loop as in
// the running program. Runs before the benchmarks so that the peak is the one
// of a program that has done one such lookup.
bool MemoryOverLookups() {
    constexpr int Digits = pi10m::PiDigitCount;
    constexpr int Lookups = 10;
    long rss[Lookups + 1], inUse[Lookups + 1];
    long peakAfterFirst = 0;
    Type(Digits);
    QCoreApplication::processEvents();
    std::printf("Memory over lookups of %d digits, KiB\n", Digits);
    std::printf("  window shown        VmRSS %7ld  heap in use %7ld\n", StatusKiB("VmRSS"), HeapInUseKiB());
    for (int k = 1; k <= Lookups; ++k) {
        ClickButton();
        form->Widget()->repaint();
        QCoreApplication::processEvents();
        rss[k] = StatusKiB("VmRSS");
        inUse[k] = HeapInUseKiB();
        if (k == 1) peakAfterFirst = StatusKiB("VmHWM");
        std::printf("  after lookup %2d     VmRSS %7ld  heap in use %7ld\n", k, rss[k], inUse[k]);
        if (!ShowsLookup(Digits)) {
            std::printf("FAIL: lookup %d did not show its digits and verse\n", k);
            return false;
        }
    }
    std::printf("  peak after lookup 1    VmHWM %7ld\n", peakAfterFirst);
    std::printf("  peak after lookup %d   VmHWM %7ld\n", Lookups, StatusKiB("VmHWM"));
    const long rssGrowth = rss[Lookups] - rss[2], heapGrowth = inUse[Lookups] - inUse[2];
    std::printf("  growth from lookup 2 to %d: VmRSS %ld (at most %ld), heap in use %ld (at most %ld)\n", Lookups,
                rssGrowth, RssToleranceKiB, heapGrowth, HeapToleranceKiB);
    if (rss[2] < 0 || rssGrowth > RssToleranceKiB || heapGrowth > HeapToleranceKiB) {
        std::printf("FAIL: memory grows from the second lookup to the tenth\n");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const testsupport::StartedProgram program;
    benchmark::Initialize(&argc, argv);
    form = testsupport::BuildMainWindow();
    if (!form) std::abort();
    form->PiPosition->SetIsChecked(true);
    const bool memoryHeld = MemoryOverLookups();
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return memoryHeld && !failed ? 0 : 1;
}
