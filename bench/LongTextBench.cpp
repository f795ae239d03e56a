// Very long texts in the real main window on Qt's offscreen platform. The
// error box is the real one: a timer inside its loop paints it, takes the
// time and closes it with Return. The memory rounds use real keys: the
// clipboard and Ctrl+V, then Ctrl+A and Delete.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "HeapInUse.h"
#include "ProgramHarness.h"
#include "Talvoren.h"

namespace {

using bench::HeapInUseKiB;

using Clock = std::chrono::steady_clock;

// Median from click to the 10 MB box: about 2 ms on a healthy build, so the
// bound leaves room for a busy machine and a miss is a regression.
constexpr double BigBoxMaxMs = 50;
constexpr long RoundsToleranceKiB = 16 * 1024;  // heap left after the rounds

TForm1* form = nullptr;
bool failed = false;
// Median time from the click to the painted box, in ms, by text length: the
// other work on the machine shows in the mean.
std::map<long, double> shownMs;

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

QPoint Centre(const ui::TControl& c) {
    return c.Widget()->mapTo(form->Widget(), QPoint(c.Width() / 2, c.Height() / 2));
}
void Click(const ui::TControl& c) {
    QTest::mouseClick(form->Widget()->windowHandle(), Qt::LeftButton, Qt::NoModifier, Centre(c));
}
void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(form->Widget()->windowHandle(), key, mods);
}

struct BoxRun {
    double shownMs = -1, closedMs = -1;
    QString text;
    int width = 0;
};

// One click on "Get it!" with the box measured: shown is when it has been
// painted inside its loop, closed when the click has returned.
BoxRun ClickToBox() {
    BoxRun run;
    const Clock::time_point start = Clock::now();
    Clock::time_point shown{};
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        watch.stop();
        box->repaint();
        shown = Clock::now();
        run.text = box->text();
        run.width = box->width();
        QTest::keyClick(box, Qt::Key_Return);
    });
    watch.start();
    Click(*form->Button1);
    const Clock::time_point closed = Clock::now();
    if (shown == Clock::time_point{}) return run;
    run.shownMs = Ms(shown - start);
    run.closedMs = Ms(closed - shown);
    return run;
}

void ErrorBoxClickToShown(benchmark::State& state) {
    const long length = static_cast<long>(state.range(0));
    // Digits throughout: too large a value, refused whatever the length.
    form->Edit1->SetText(rtl::UnicodeString(std::u16string(length, u'9')));
    ClickToBox();  // the button takes the focus: later clicks repaint nothing else
    std::vector<double> shown, closed;
    BoxRun run;
    for (auto _ : state) {
        run = ClickToBox();
        if (run.shownMs < 0) {
            failed = true;
            state.SkipWithError("no error box");
            return;
        }
        state.SetIterationTime(run.shownMs / 1000);
        shown.push_back(run.shownMs);
        closed.push_back(run.closedMs);
    }
    shownMs[length] = Median(shown);
    state.counters["median_ms"] = shownMs[length];
    state.counters["close_ms"] = Median(closed);
    state.counters["shown_chars"] = run.text.size();
    state.counters["box_width"] = run.width;
    if (!run.text.startsWith(u"'9999")) {
        failed = true;
        state.SkipWithError("the box does not show the refused text");
    }
}
BENCHMARK(ErrorBoxClickToShown)
    ->Arg(10)
    ->Arg(1000000)
    ->Arg(10000000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);

// Four rounds of pasting 1 MB into the empty edit box and deleting it.
bool MemoryOverPasteRounds() {
    constexpr int Length = 1000000;
    constexpr int Rounds = 4;
    form->Edit1->SetText(u"");
    QApplication::clipboard()->setText(QString(Length, u'7'));
    Click(*form->Edit1);
    QCoreApplication::processEvents();
    const long start = HeapInUseKiB();
    std::printf("Heap in use over %d rounds of pasting %d characters and deleting them, KiB\n", Rounds, Length);
    std::printf("  start               %8ld\n", start);
    long after = start;
    for (int k = 1; k <= Rounds; ++k) {
        const Clock::time_point t0 = Clock::now();
        Key(Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        const long pasted = HeapInUseKiB();
        if (form->Edit1->Text().Length() != Length) {
            std::printf("FAIL: round %d pasted %d characters\n", k, form->Edit1->Text().Length());
            return false;
        }
        Key(Qt::Key_A, Qt::ControlModifier);
        Key(Qt::Key_Delete);
        QCoreApplication::processEvents();
        after = HeapInUseKiB();
        if (!form->Edit1->Text().IsEmpty()) {
            std::printf("FAIL: round %d left text behind\n", k);
            return false;
        }
        std::printf("  round %d  pasted %8ld  deleted %8ld  (%.0f ms)\n", k, pasted, after, Ms(Clock::now() - t0));
    }
    const long growth = after - start;
    std::printf("  left after the rounds: %ld KiB (at most %ld)\n", growth, RoundsToleranceKiB);
    if (growth > RoundsToleranceKiB) {
        std::printf("FAIL: the rounds leave too much memory in use\n");
        return false;
    }
    return true;
}

bool BoxTimesHeld() {
    if (!shownMs.count(10000000)) return true;  // a filter left it out
    std::printf("Median from click to box: 10 MB %.2f ms (at most %.0f)", shownMs[10000000], BigBoxMaxMs);
    if (shownMs.count(10)) std::printf(", 10 bytes %.2f ms", shownMs[10]);
    std::printf("\n");
    if (shownMs[10000000] > BigBoxMaxMs) {
        std::printf("FAIL: the 10 MB box is too slow\n");
        return false;
    }
    return true;
}

}  // namespace

// The offscreen platform warns of every window-manager hint it cannot take.
void QuietOffscreen(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtWarningMsg && message.startsWith(u"This plugin does not support")) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

int main(int argc, char** argv) {
    qInstallMessageHandler(QuietOffscreen);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const testsupport::StartedProgram program;
    benchmark::Initialize(&argc, argv);
    form = testsupport::BuildMainWindow();
    if (!form) std::abort();
    const bool memoryHeld = MemoryOverPasteRounds();
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const bool timesHeld = BoxTimesHeld();
    return memoryHeld && timesHeld && !failed ? 0 : 1;
}
