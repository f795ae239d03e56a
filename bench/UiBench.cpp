// Runs on Qt's offscreen platform: no display is needed and nothing shows.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdlib>

#include "ProgramHarness.h"
#include "Talvoren.h"

namespace {

TForm1* BuildWindow() {
    TForm1* form = testsupport::BuildMainWindow();
    if (!form) std::abort();
    return form;
}

void ClickButton(TForm1* form) {
    ui::TButton* b = form->Button1;
    const QPoint at = b->Widget()->mapTo(form->Widget(), QPoint(b->Width() / 2, b->Height() / 2));
    QTest::mouseClick(form->Widget()->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
}

// From the click to the painted window: the handler, the view update and a
// repaint of the whole window.
void VerseLookupClickToShown(benchmark::State& state, const char* number) {
    TForm1* form = BuildWindow();
    form->Edit1->SetText(rtl::UnicodeString::FromLatin1(number));
    for (auto _ : state) {
        ClickButton(form);
        form->Widget()->repaint();
    }
    if (form->Memo1->Lines().Count() != 5) state.SkipWithError("the lookup did not show a verse");
    ui::DoneApplication();
}
BENCHMARK_CAPTURE(VerseLookupClickToShown, first_verse, "1")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(VerseLookupClickToShown, longest_verse, "12827")->Unit(benchmark::kMillisecond);

// 23,817 entries of 42 characters (about 1,000,000 characters) in one handler
// call, then the window repainted.
void FillTextAreaInOneHandlerCall(benchmark::State& state) {
    TForm1* form = BuildWindow();
    const rtl::UnicodeString line(std::u16string(42, u'7'));
    const int entries = static_cast<int>(state.range(0));
    form->Button1->OnClick = [form, &line, entries](ui::TObject*) {
        ui::TStrings& lines = form->Memo1->Lines();
        lines.Clear();
        for (int i = 0; i < entries; ++i) lines.Add(line);
    };
    for (auto _ : state) {
        ClickButton(form);
        form->Widget()->repaint();
    }
    if (form->Memo1->Lines().Count() != entries) state.SkipWithError("the text area was not filled");
    state.SetItemsProcessed(state.iterations() * entries);
    ui::DoneApplication();
}
BENCHMARK(FillTextAreaInOneHandlerCall)->Arg(23817)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const testsupport::StartedProgram program;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
