// The real main window, built as the program builds it: recorded with
// CreateForm and made by Run, whose loop the fixture ends at once.
#pragma once

#include <QTimer>

#include "GuiTest.h"
#include "Talvoren.h"
#include "data/DataSet.h"
#include "data/pi10m.h"

class AppEnvironment : public guitest::FrameworkEnvironment {
public:
    void SetUp() override {
        pi10m::Initialization();
        DataSet::Initialization();
        guitest::FrameworkEnvironment::SetUp();
    }
    void TearDown() override {
        guitest::FrameworkEnvironment::TearDown();
        DataSet::Finalization();
        pi10m::Finalization();
    }
};

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application->CreateForm(Form1);
        QTimer::singleShot(0, [] { ui::Application->Terminate(); });
        ui::Application->Run();
        ASSERT_NE(Form1, nullptr);
        ASSERT_NO_FATAL_FAILURE(guitest::ShowAndActivate(*Form1));
        form = Form1;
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
