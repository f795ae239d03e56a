// The real main window on the program's own units, built as the program
// builds it (ProgramHarness.h), once per test.
#pragma once

#include "GuiTest.h"
#include "ProgramHarness.h"

using AppEnvironment = guitest::UnitsEnvironment<testsupport::StartedProgram>;

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        form = testsupport::BuildMainWindow();
        ASSERT_NE(form, nullptr) << "the main window was not shown and made active";
        // Counts the lookups while still running the real handler.
        ui::TNotifyEvent handler = form->Button1->OnClick;
        form->Button1->OnClick = [this, handler](ui::TObject* s) {
            ++lookups;
            handler(s);
        };
    }
    void TearDown() override {
        ui::DoneApplication();
        EXPECT_EQ(Form1, nullptr);
    }

    // Panel1's client area to window coordinates.
    QPoint InPanel(int x, int y) const { return guitest::WindowPos(*form->Panel1) + QPoint(x, y); }
    void ClickInPanel(int x, int y) { guitest::Click(*form, InPanel(x, y)); }
    void ClickButton() { guitest::ClickControl(*form, *form->Button1); }
    void Enter(const QString& text) {
        guitest::ClickControl(*form, *form->Edit1);
        form->Edit1->SetText(u"");
        guitest::Type(*form, text);
    }
    std::vector<std::string> Entries() const {
        std::vector<std::string> out;
        const ui::TStrings& lines = form->Memo1->Lines();
        for (int i = 0; i < lines.Count(); ++i) out.push_back(guitest::Utf8(lines[i]));
        return out;
    }

    TForm1* form = nullptr;
    int lookups = 0;
    guitest::BoxRecorder recorder;
};
