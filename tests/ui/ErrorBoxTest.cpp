// Exceptions that leave an event handler, and the message boxes.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "GuiTest.h"
#include "rtl/Memory.h"
#include "ui/Dialogs.h"

namespace {

class TThrowForm : public ui::TForm {
public:
    using ui::TForm::TForm;
    static const ui::TFormClass& ClassInfo() {
        static const ui::TFormClass info = ui::TFormClassOf<TThrowForm>("TThrowForm")
                                               .Field("Button1", &TThrowForm::Button1)
                                               .Field("Memo1", &TThrowForm::Memo1)
                                               .Method("Run", &TThrowForm::Run);
        return info;
    }
    ui::TButton* Button1 = nullptr;
    ui::TMemo* Memo1 = nullptr;
    void Run(ui::TObject*) {
        ++runs;
        Memo1->Lines().Clear();
        Memo1->Lines().Add(u"written before the failure");
        if (raise) raise();
    }
    std::function<void()> raise;
    int runs = 0;
};

const ui::TFormResource throwForm("TThrowForm", R"(
object Thrower: TThrowForm
  ClientWidth = 200
  ClientHeight = 200
  object Button1: TButton
    OnClick = Run
  end
  object Memo1: TMemo
    Position.Y = 40
  end
end
)");

class ErrorBox : public ::testing::Test {
protected:
    void SetUp() override {
        ui::Application->CreateForm(form);
        QTimer::singleShot(0, [] { ui::Application->Terminate(); });
        ui::Application->Run();
        ASSERT_NE(form, nullptr);
        ASSERT_NO_FATAL_FAILURE(guitest::ShowAndActivate(*form));
    }
    void TearDown() override { ui::DoneApplication(); }

    TThrowForm* form = nullptr;
};

std::shared_ptr<const rtl::Exception> Inner(const char16_t* message) {
    return std::make_shared<const rtl::EConvertError>(message);
}

TEST_F(ErrorBox, ShowsTheInnermostMessageWithAFullStopAfterCodesAboveIt) {
    struct Case {
        const char* what;
        std::function<void()> raise;
        std::string shown;
    };
    const Case cases[] = {
        {"letter", [] { throw rtl::EConvertError(u"Convert error"); }, "Convert error."},
        {"digit", [] { throw rtl::Exception(u"Runtime error 5"); }, "Runtime error 5."},
        {"slash, code 47", [] { throw rtl::Exception(u"a/"); }, "a/."},
        {"full stop", [] { throw rtl::Exception(u"Done."); }, "Done."},
        {"space", [] { throw rtl::Exception(u"ends in space "); }, "ends in space "},
        {"exclamation mark", [] { throw rtl::Exception(u"Stop!"); }, "Stop!"},
        {"apostrophe", [] { throw rtl::Exception(u"'x'"); }, "'x'"},
        {"parenthesis", [] { throw rtl::Exception(u"(x)"); }, "(x)"},
        {"hyphen, code 45", [] { throw rtl::Exception(u"a-"); }, "a-"},
        {"above ASCII", [] { throw rtl::Exception(u"caf\u00e9"); }, "caf\u00e9."},
        {"empty", [] { throw rtl::Exception(u""); }, ""},
        {"inner message", [] { throw rtl::Exception(u"outer", Inner(u"inner")); }, "inner."},
        {"inner of an inner",
         [] {
             auto middle = std::make_shared<const rtl::Exception>(u"middle", Inner(u"deepest"));
             throw rtl::Exception(u"outer", middle);
         },
         "deepest."},
        {"empty inner message", [] { throw rtl::Exception(u"outer", Inner(u"")); }, "outer."},
        {"out of memory", [] { throw std::bad_alloc(); }, "Out of memory."},
        {"standard exception", [] { throw std::runtime_error("plain"); }, "plain."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        guitest::BoxRecorder recorder;
        std::string memoAtBox;
        ui::SetMessageBoxHook([&](const ui::TMessageBoxRequest& r) {
            recorder.boxes.push_back(r);
            memoAtBox = guitest::Utf8(form->Memo1->ViewText());
            return ui::mrOk;
        });
        form->raise = c.raise;
        guitest::ClickControl(*form, *form->Button1);
        ASSERT_EQ(recorder.boxes.size(), 1u);
        const ui::TMessageBoxRequest& box = recorder.boxes[0];
        EXPECT_EQ(guitest::Utf8(box.Text), c.shown);
        EXPECT_EQ(guitest::Utf8(box.Caption), "Error");
        EXPECT_EQ(box.Icon, ui::TMessageIcon::Error);
        EXPECT_EQ(box.Buttons, ui::TMessageButtons::OK);
        EXPECT_EQ(box.Modality, ui::TMessageModality::Modal);
        EXPECT_EQ(box.Owner, form);
        // The box shows over what the handler left.
        EXPECT_EQ(memoAtBox, "written before the failure");
    }
}

TEST_F(ErrorBox, TheProgramGoesOnAfterTheBox) {
    guitest::BoxRecorder recorder;
    form->raise = [] { throw rtl::Exception(u"first"); };
    guitest::ClickControl(*form, *form->Button1);
    form->raise = nullptr;
    guitest::ClickControl(*form, *form->Button1);
    EXPECT_EQ(form->runs, 2);
    EXPECT_EQ(recorder.boxes.size(), 1u);
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(guitest::Utf8(form->Memo1->ViewText()), "written before the failure");
}

// A box that cannot be built (no memory, no window system): the message goes
// to stderr as the box would show it, and the window goes on.
TEST_F(ErrorBox, ABoxThatCannotBeShownLeavesItsTextOnStderr) {
    const struct {
        const char* what;
        std::function<void()> raise;
        std::function<int(const ui::TMessageBoxRequest&)> box;
        const char* written;
    } cases[] = {
        {"box without memory", [] { throw rtl::EConvertError(u"'x' is not a valid integer value"); },
         [](const ui::TMessageBoxRequest&) -> int { throw std::bad_alloc(); }, "'x' is not a valid integer value.\n"},
        {"box without window system", [] { throw std::runtime_error("plain"); },
         [](const ui::TMessageBoxRequest&) -> int { throw ui::EWindowSystemError(u"none"); }, "plain.\n"},
        {"no memory for the full stop",
         [] {
             rtl::Exception e(u"Gr\u00FC\u00DFe");
             rtl::TestHeap::Fail(1, rtl::TestHeap::Mode::FromThen);
             throw e;
         },
         [](const ui::TMessageBoxRequest&) -> int {
             ADD_FAILURE() << "a box was shown";
             return ui::mrOk;
         },
         "Gr\u00FC\u00DFe.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto previous = ui::SetMessageBoxHook(c.box);
        form->raise = c.raise;
        testing::internal::CaptureStderr();
        guitest::ClickControl(*form, *form->Button1);
        rtl::TestHeap::Disarm();
        const std::string written = testing::internal::GetCapturedStderr();
        ui::SetMessageBoxHook(std::move(previous));
        EXPECT_NE(written.find(c.written), std::string::npos) << written;
        EXPECT_TRUE(form->Visible());
        form->raise = nullptr;
        guitest::BoxRecorder recorder;
        guitest::ClickControl(*form, *form->Button1);
        EXPECT_TRUE(recorder.boxes.empty()) << "the next click failed";
    }
}

TEST_F(ErrorBox, HandleExceptionOutsideAHandlerShowsNothing) {
    guitest::BoxRecorder recorder;
    ui::Application->HandleException(nullptr);
    EXPECT_TRUE(recorder.boxes.empty());
}

// The real boxes, closed by a timer that presses their one button.
TEST(MessageBox, RealBoxesHaveTheCaptionIconButtonsAndOwnerAsked) {
    struct Case {
        const char* what;
        bool owned;
        ui::TMessageIcon icon;
        ui::TMessageModality modality;
        QMessageBox::Icon qtIcon;
    };
    const Case cases[] = {
        {"error box of a form", true, ui::TMessageIcon::Error, ui::TMessageModality::Modal, QMessageBox::Critical},
        {"no owner, no icon", false, ui::TMessageIcon::None, ui::TMessageModality::Modal, QMessageBox::NoIcon},
        {"task modal", false, ui::TMessageIcon::Error, ui::TMessageModality::TaskModal, QMessageBox::Critical},
    };
    TThrowForm* owner = ui::TForm::Create<TThrowForm>(ui::Application);
    owner->Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct Seen {
            bool found = false;
            QString title, text;
            QMessageBox::Icon icon{};
            int buttons = 0;
            QWidget* parent = nullptr;
            Qt::WindowModality modality{};
        } seen;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            seen = {true, box->windowTitle(), box->text(), box->icon(), static_cast<int>(box->buttons().size()),
                    box->parentWidget(), box->windowModality()};
            if (box->button(QMessageBox::Ok)) box->button(QMessageBox::Ok)->click();
        });
        closer.start(10);
        const int result = ui::ShowMessageBox(c.owned ? owner : nullptr, u"Something failed.", u"Caption", c.icon,
                                              ui::TMessageButtons::OK, c.modality);
        closer.stop();
        EXPECT_EQ(result, ui::mrOk);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.title, "Caption");
        EXPECT_EQ(seen.text, "Something failed.");
        EXPECT_EQ(seen.icon, c.qtIcon);
        EXPECT_EQ(seen.buttons, 1);
        EXPECT_EQ(seen.parent, c.owned ? owner->Widget() : nullptr);
        EXPECT_NE(seen.modality, Qt::NonModal);
    }
    ui::DoneApplication();
}

TEST(MessageBox, TheHookGetsTheRequestAndItsAnswerIsReturned) {
    std::vector<ui::TMessageBoxRequest> seen;
    auto previous = ui::SetMessageBoxHook([&](const ui::TMessageBoxRequest& r) {
        seen.push_back(r);
        return 42;
    });
    EXPECT_EQ(ui::ShowMessageBox(nullptr, u"Runtime error 217 at 0000000000401000", u"Error", ui::TMessageIcon::None,
                                 ui::TMessageButtons::OK),
              42);
    ui::SetMessageBoxHook(std::move(previous));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].Owner, nullptr);
    EXPECT_EQ(guitest::Utf8(seen[0].Text), "Runtime error 217 at 0000000000401000");
    EXPECT_EQ(guitest::Utf8(seen[0].Caption), "Error");
    EXPECT_EQ(seen[0].Icon, ui::TMessageIcon::None);
    EXPECT_EQ(seen[0].Modality, ui::TMessageModality::Modal);
}

}  // namespace
