// Exceptions that leave an event handler, and the message boxes.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "GuiTest.h"
#include "rtl/Memory.h"
#include "ui/Dialogs.h"
#include "ui/QtSupport.h"

namespace {

// Checks how an exception leaving an event handler is reported. A click on Button1 runs
// TThrowForm::Run, which rewrites the memo and then calls the thrower the test set. The framework
// turns the exception into one error box owned by the form, or into a line on stderr when the box
// cannot be made. Boxes are caught through the message box hook, by guitest::BoxRecorder or by a
// hook set directly, while the MessageBox tests let real Qt boxes open and press OK from a timer.
// The BoxText tests check the shortening of long messages apart from any box.
class TThrowForm : public ui::TForm {
public:
    using ui::TForm::TForm;
    static const ui::TFormClass& ClassInfo() {
        // Built once on first use: Field links each component name in the definition to the member
        // the build fills in, and Method lets the definition's OnClick = Run find the handler by
        // name.
        static const ui::TFormClass info = ui::TFormClassOf<TThrowForm>("TThrowForm")
                                               .Field("Button1", &TThrowForm::Button1)
                                               .Field("Memo1", &TThrowForm::Memo1)
                                               .Method("Run", &TThrowForm::Run);
        return info;
    }
    ui::TButton* Button1 = nullptr;
    ui::TMemo* Memo1 = nullptr;
    // Writes the memo before anything is thrown, so a test can see that the box appears over what
    // the handler had already done, and that the failure undoes none of it.
    void Run(ui::TObject*) {
        ++runs;
        Memo1->Lines().Clear();
        Memo1->Lines().Add(u"written before the failure");
        if (raise) raise();
    }
    std::function<void()> raise;
    int runs = 0;
};

// Registered under the class name, so building a TThrowForm reads this text; OnClick = Run is
// resolved through the Method entry of ClassInfo.
const ui::TFormResource ThrowForm("TThrowForm", R"(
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
        // The zero timer fires once the loop starts and ends it, so Run builds and shows the form
        // and then returns instead of blocking the test.
        QTimer::singleShot(0, [] { ui::Application->Terminate(); });
        ui::Application->Run();
        ASSERT_NE(form, nullptr);
        ASSERT_NO_FATAL_FAILURE(guitest::ShowAndActivate(*form));
    }
    // Destroys the forms, sets form back to nullptr through its recorded assignment and clears the
    // terminated flag, so the next test starts from an empty application.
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
    // A full stop is added only when the last character's code is above that of '.', which is 46.
    // So '/' (47) gets one, while '-' (45), ')', the apostrophe, '!', a space and '.' itself do
    // not. Letters, digits and é get one, and an empty text stays empty. With inner exceptions the
    // innermost message is shown, but an empty innermost message falls back to the outer one.
    // bad_alloc shows the library's out-of-memory text, and a std::exception shows its what().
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
             // Two levels of nesting: the shown text must come from the deepest exception, not
             // from the first inner one.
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
        std::string memoAtBox;
        // The callback runs when the box is asked for, so memoAtBox records the memo as it stands
        // behind the box.
        guitest::BoxRecorder recorder(
            [&](const ui::TMessageBoxRequest&) { memoAtBox = guitest::Utf8(form->Memo1->ViewText()); });
        form->raise = c.raise;
        guitest::ClickControl(*form, *form->Button1);
        // One box per click: the exception is handled once, at the edge of the handler, and never
        // reaches the test.
        ASSERT_EQ(recorder.boxes.size(), 1u);
        const ui::TMessageBoxRequest& box = recorder.boxes[0];
        EXPECT_EQ(guitest::Utf8(box.Text), c.shown);
        EXPECT_EQ(guitest::Utf8(box.Caption), "Error");
        EXPECT_EQ(box.Icon, ui::TMessageIcon::Error);
        EXPECT_EQ(box.Buttons, ui::TMessageButtons::OK);
        EXPECT_EQ(box.Modality, ui::TMessageModality::Modal);
        // The owner is the active form, which here is the only form, so the box is modal to it.
        EXPECT_EQ(box.Owner, form);
        // The box shows over what the handler left.
        EXPECT_EQ(memoAtBox, "written before the failure");
    }
}

TEST_F(ErrorBox, TheProgramGoesOnAfterTheBox) {
    guitest::BoxRecorder recorder;
    form->raise = [] { throw rtl::Exception(u"first"); };
    guitest::ClickControl(*form, *form->Button1);
    // Clearing the thrower lets the second click run normally, which shows the handler is still
    // connected after the first failure.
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
    // Each case makes the box fail in its own way; all of them must end in the handler's catch-all
    // path, which writes the message and its full stop to stderr.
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
             // The test heap is armed only after the exception and its message exist, so the
             // failing allocations hit the reporting, not the throw; the hook below must then
             // never be reached.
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
        // SetMessageBoxHook hands back the hook it replaces; that hook is restored after each case
        // so later cases and tests see it again.
        auto previous = ui::SetMessageBoxHook(c.box);
        form->raise = c.raise;
        testing::internal::CaptureStderr();
        guitest::ClickControl(*form, *form->Button1);
        // Called for every case, armed or not, so that no failing allocation reaches the rest of
        // the loop.
        rtl::TestHeap::Disarm();
        const std::string written = testing::internal::GetCapturedStderr();
        ui::SetMessageBoxHook(std::move(previous));
        EXPECT_NE(written.find(c.written), std::string::npos) << written;
        EXPECT_TRUE(form->Visible());
        form->raise = nullptr;
        guitest::BoxRecorder recorder;
        // A plain click must now run without a box, which shows that the failed report left the
        // form working.
        guitest::ClickControl(*form, *form->Button1);
        EXPECT_TRUE(recorder.boxes.empty()) << "the next click failed";
    }
}

TEST_F(ErrorBox, HandleExceptionOutsideAHandlerShowsNothing) {
    guitest::BoxRecorder recorder;
    // No exception is in flight here, so HandleException finds no current exception and returns at
    // once.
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
    // Created directly rather than through Run, so no loop is running; DoneApplication at the end
    // destroys it.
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
        // ShowMessageBox blocks in the box's own loop, so a repeating timer inspects and closes
        // the box from inside that loop.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            seen = {true,
                    box->windowTitle(),
                    box->text(),
                    box->icon(),
                    static_cast<int>(box->buttons().size()),
                    box->parentWidget(),
                    box->windowModality()};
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
        // An owned box takes the form's widget as its parent; an unowned one has none.
        EXPECT_EQ(seen.parent, c.owned ? owner->Widget() : nullptr);
        // Modal and TaskModal both only need to block here, so any value but NonModal passes.
        EXPECT_NE(seen.modality, Qt::NonModal);
    }
    ui::DoneApplication();
}

rtl::UnicodeString U(std::u16string_view s) { return rtl::UnicodeString(s); }

// Small limits, so that each case shows the whole rule: 4 rows of 5 shown
// whole, one kept at each end of a longer text.
TEST(BoxText, KeepsWhatFitsBreaksLongRunsAndCutsTheMiddleOfTooManyRows) {
    struct Case {
        const char* what;
        std::u16string text, shown;
    };
    const Case cases[] = {
        {"empty", u"", u""},
        {"a short message", u"Bad 7.", u"Bad 7."},
        {"four full rows", u"aaaaabbbbbcccccddddd", u"aaaaa\nbbbbb\nccccc\nddddd"},
        {"spaced lines are left for the box to wrap", u"ab cd ef gh ij", u"ab cd ef gh ij"},
        {"a run breaks after five, the count starts anew after a space", u"abcdefg hijklmn", u"abcde\nfg hijkl\nmn"},
        {"four lines", u"a\nb\nc\nd", u"a\nb\nc\nd"},
        {"a run of 21: the first row, the mark, the last row", u"abcdefghijklmnopqrstu", u"abcde\n\u2026\nqrstu"},
        {"six lines", u"1\n2\n3\n4\n5\n6", u"1\n\u2026\n6"},
        {"the last row of a line of many", u"1\n2\n3\n45678901234", u"1\n\u2026\n01234"},
        {"a spaced line of many rows", u"'123456789012345' is bad", u"'1234\n\u2026\ns bad"},
        {"a final line break adds no row", u"1\n2\n3\n4\n", u"1\n2\n3\n4\n"},
        {"nor in the rows kept", u"1\n2\n3\n4\n5\n", u"1\n\u2026\n5\n"},
        {"surrogate pairs stay whole at a break", u"abcd\U0001F600efghij", u"abcd\U0001F600\nefghi\nj"},
        {"and at the cuts", u"abcd\U0001F600fghijklmnop\U0001F600rstu", u"abcd\U0001F600\n\u2026\n\U0001F600rstu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Trace of the 21-letter case: rows of 5 give abcde, fghij, klmno, pqrst and u. That is
        // five rows against a limit of 4, so the first row stays, the mark takes a line, and the
        // last five characters, qrstu, close the text. In abcdefg hijklmn the run breaks after e,
        // and the count restarts after the space, giving abcde, fg hijkl, mn.
        EXPECT_EQ(guitest::Utf8(ui::BoxText(U(c.text), 5, 4, 1)), guitest::Utf8(U(c.shown)));
    }
}

// The conversion message of a 10 MB text, with the box's own limits.
TEST(BoxText, AMessageOfTenMillionDigitsShowsItsStartAndItsEnd) {
    std::u16string text = u"'";
    text.append(10000000, u'9').append(u"' is not a valid integer value.");
    const std::string shown = guitest::Utf8(ui::BoxText(U(text)));
    EXPECT_EQ(shown.substr(0, 5), "'9999");
    EXPECT_TRUE(shown.ends_with("99' is not a valid integer value.")) << shown;
    EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n') + 1, 2 * ui::BoxKeptRows + 1);
    // The first mark framed by line breaks sits one byte before the last ellipsis, so there is
    // exactly one mark and it has a line of its own.
    EXPECT_EQ(shown.find("\n\u2026\n"), shown.rfind("\u2026") - 1) << "one mark, on a line of its own";
    size_t start = 0;
    // Lengths are counted in UTF-8 bytes here, so each row must fit BoxLineLength even when
    // measured that way.
    for (size_t p; (p = shown.find('\n', start)) != std::string::npos; start = p + 1)
        EXPECT_LE(p - start, size_t(ui::BoxLineLength));
}

// The box's text of a message and a suffix is that of the two joined, also
// where only the ends of the message are read.
TEST(BoxText, ASuffixCountsAsPartOfTheText) {
    // Texts long enough that only their ends are read, among them many short lines and a leading
    // surrogate pair; each is tried with no suffix, a full stop and a line break.
    std::u16string digits(5000, u'9'), lines;
    for (int i = 0; i < 3000; ++i) lines += u"line\n";
    const std::u16string texts[] = {u"",   u"abc",         u"'" + digits + u"' is bad",
                                    lines, lines + digits, u"\U0001F600" + digits};
    for (const std::u16string& t : texts) {
        SCOPED_TRACE(t.size());
        // This is the form used when the full stop is passed to ShowMessageBox apart from the
        // message.
        for (std::u16string_view suffix : {u"", u".", u"\n"})
            EXPECT_EQ(guitest::Utf8(ui::BoxText(U(t), suffix)),
                      guitest::Utf8(ui::BoxText(U(t + std::u16string(suffix)))));
    }
}

// The real box for a long message: its label shows the shortened text and the
// box stays far narrower than the screen.
TEST(MessageBox, ALongMessageShowsShortenedInANarrowBox) {
    std::u16string text = u"'";
    text.append(200000, u'9').append(u"' is not a valid integer value.");
    QString label;
    int width = 0, screenWidth = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        box->repaint();
        label = box->text();
        width = box->width();
        screenWidth = box->screen()->availableGeometry().width();
        box->button(QMessageBox::Ok)->click();
    });
    closer.start(10);
    ui::ShowMessageBox(nullptr, U(text), u"Error", ui::TMessageIcon::Error, ui::TMessageButtons::OK);
    closer.stop();
    // The label holds exactly what BoxText gives for the message, so the real box applies the same
    // rule.
    EXPECT_EQ(label, ui::ToQString(ui::BoxText(U(text))));
    EXPECT_TRUE(label.startsWith("'9999"));
    EXPECT_TRUE(label.contains(QChar(0x2026)));
    EXPECT_GT(width, 0);
    // A fixed bound as well as the screen's, so a wide screen cannot hide a box that grew with its
    // text.
    EXPECT_LT(width, 640);
    EXPECT_LT(width, screenWidth);
}

TEST(MessageBox, TheHookGetsTheRequestAndItsAnswerIsReturned) {
    std::vector<ui::TMessageBoxRequest> seen;
    // The hook stands in for the real box: it records the request, and its return value becomes
    // ShowMessageBox's result.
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
