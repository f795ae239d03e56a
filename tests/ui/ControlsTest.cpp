// Radio groups, mouse transparency and the text area, on a small test form.
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTextLayout>
#include <map>

#include "GuiTest.h"

namespace {

// A small form whose ClassInfo ties each name used in the ControlsForm resource below to a member
// pointer or a handler. Creating the form fills these fields and binds the OnClick entries.
class TControlsForm : public ui::TForm {
public:
    using ui::TForm::TForm;
    static const ui::TFormClass& ClassInfo() {
        static const ui::TFormClass info = ui::TFormClassOf<TControlsForm>("TControlsForm")
                                               .Field("A", &TControlsForm::A)
                                               .Field("B", &TControlsForm::B)
                                               .Field("C", &TControlsForm::C)
                                               .Field("Panel1", &TControlsForm::Panel1)
                                               .Field("D", &TControlsForm::D)
                                               .Field("E", &TControlsForm::E)
                                               .Field("Under", &TControlsForm::Under)
                                               .Field("Cover", &TControlsForm::Cover)
                                               .Field("Memo1", &TControlsForm::Memo1)
                                               .Field("Fill", &TControlsForm::Fill)
                                               .Method("UnderClicked", &TControlsForm::UnderClicked)
                                               .Method("CoverClicked", &TControlsForm::CoverClicked)
                                               .Method("FillMemo", &TControlsForm::FillMemo);
        return info;
    }
    // These stay null until the form is created from its resource.
    ui::TRadioButton *A = nullptr, *B = nullptr, *C = nullptr;
    ui::TPanel* Panel1 = nullptr;
    ui::TRadioButton *D = nullptr, *E = nullptr;
    ui::TButton* Under = nullptr;
    ui::TLabel* Cover = nullptr;
    ui::TMemo* Memo1 = nullptr;
    ui::TButton* Fill = nullptr;

    void UnderClicked(ui::TObject*) { ++underClicks; }
    void CoverClicked(ui::TObject*) { ++coverClicks; }
    // Runs the test's fill callback on the memo's lines from inside a click handler, which is
    // where the tests want memo changes made. Nothing happens when no callback is set.
    void FillMemo(ui::TObject*) {
        if (fill) fill(Memo1->Lines());
    }
    int underClicks = 0, coverClicks = 0;
    std::function<void(ui::TStrings&)> fill;
};

// A and B have no GroupName, while C and D differ only in case and in parent. Under and Cover
// share a rectangle in the panel, and Cover is created later. Memo1, Fill and the label have no
// TabOrder.
const ui::TFormResource ControlsForm("TControlsForm", R"(
object Controls: TControlsForm
  ClientWidth = 400
  ClientHeight = 300
  BorderStyle = Sizeable
  object A: TRadioButton
    TabOrder = 2
    Text = 'A'
  end
  object B: TRadioButton
    Position.Y = 20
    TabOrder = 0
    Text = 'B'
  end
  object C: TRadioButton
    Position.Y = 40
    GroupName = 'One'
    TabOrder = 1
    Text = 'C'
  end
  object Panel1: TPanel
    Position.X = 200
    Size.Width = 200
    Size.Height = 100
    TabOrder = 3
    object D: TRadioButton
      TabOrder = 1
      GroupName = 'ONE'
      Text = 'D'
    end
    object E: TRadioButton
      Position.Y = 20
      GroupName = 'two'
      TabOrder = 0
      Text = 'E'
    end
    object Under: TButton
      Position.Y = 60
      Size.Width = 100
      Size.Height = 22
      TabOrder = 2
      OnClick = UnderClicked
    end
    object Cover: TLabel
      Position.Y = 60
      Size.Width = 100
      Size.Height = 22
      Text = 'cover'
      OnClick = CoverClicked
    end
  end
  object Memo1: TMemo
    Position.Y = 100
    Size.Width = 190
    Size.Height = 150
    ReadOnly = True
  end
  object Fill: TButton
    Position.Y = 260
    OnClick = FillMemo
  end
end
)");

class Controls : public ::testing::Test {
protected:
    // The form is owned by Application, and it is shown and made active before any input so that
    // clicks and keys sent to its window reach their controls.
    void SetUp() override {
        form = ui::TForm::Create<TControlsForm>(ui::Application);
        ASSERT_NO_FATAL_FAILURE(guitest::ShowAndActivate(*form));
    }
    void TearDown() override { ui::DoneApplication(); }

    // The names come in the fixed order A to E, whatever order the buttons were checked in.
    std::string Checked() const {
        std::string out;
        for (ui::TRadioButton* r : {form->A, form->B, form->C, form->D, form->E})
            if (r->IsChecked()) out += r->Name();
        return out;
    }
    QPlainTextEdit* View() const { return static_cast<QPlainTextEdit*>(form->Memo1->Widget()); }
    // Clicking Fill runs the callback through FillMemo, inside a handler call.
    void RunFill(std::function<void(ui::TStrings&)> fill) {
        form->fill = std::move(fill);
        guitest::ClickControl(*form, *form->Fill);
    }

    TControlsForm* form = nullptr;
};

// For example, in the clicks A, C, E, B, D, B unchecks A and D unchecks C across the panel, since
// group names match without case. E alone keeps its check, giving "BDE".
TEST_F(Controls, CheckingARadioButtonUnchecksTheOthersOfItsGroupOnly) {
    struct Case {
        std::vector<const char*> clicks;
        const char* checked;
    };
    // A and B have no group name; C ("One") and D ("ONE", in the panel) are
    // one group; E ("two") is alone.
    const Case cases[] = {
        {{}, ""},
        {{"A"}, "A"},
        {{"A", "B"}, "B"},
        {{"A", "A"}, "A"},
        {{"A", "C"}, "AC"},
        {{"C", "D"}, "D"},
        {{"C", "D", "C"}, "C"},
        {{"D", "E"}, "DE"},
        {{"A", "C", "E", "B", "D"}, "BDE"},
    };
    for (const Case& c : cases) {
        std::string trace;
        for (const char* n : c.clicks) trace += n;
        SCOPED_TRACE("clicks " + trace);
        // Every button is reset before each case so that each case starts with none checked.
        for (ui::TRadioButton* r : {form->A, form->B, form->C, form->D, form->E}) r->SetIsChecked(false);
        for (const char* n : c.clicks)
            guitest::ClickControl(*form, *static_cast<ui::TControl*>(form->FindComponent(n)));
        EXPECT_EQ(Checked(), c.checked);
    }
}

TEST_F(Controls, SettingIsCheckedKeepsTheGroupRule) {
    form->C->SetIsChecked(true);
    form->D->SetIsChecked(true);
    EXPECT_EQ(Checked(), "D");
    // Once renamed, C is no longer in D's group, so both stay checked.
    form->C->SetGroupName(u"other");
    form->C->SetIsChecked(true);
    EXPECT_EQ(Checked(), "CD");
    form->D->SetIsChecked(false);  // the program may uncheck; the user cannot
    EXPECT_EQ(Checked(), "C");
}

// The top-level order is B (0), C (1), A (2), then the panel (3), inside which the order is E (0),
// D (1) and Under (2). The Cover label takes no stop, and after Fill the Tab wraps round to B.
TEST_F(Controls, TabFollowsTabOrderNotCreationOrder) {
    // Fill and Memo1 have no tab order: they follow in creation order.
    const std::vector<ui::TControl*> forward = {form->B,     form->C,     form->A,    form->E, form->D,
                                                form->Under, form->Memo1, form->Fill, form->B};
    for (ui::TControl* expected : forward) {
        guitest::Key(*form, Qt::Key_Tab);
        EXPECT_EQ(form->FocusedControl(), expected) << "expected " << expected->Name();
    }
    // Going backwards from B wraps round to Fill, the last stop.
    guitest::Key(*form, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(form->FocusedControl(), form->Fill);
}

// Cover lies over Under. While its hit test is off, the click reaches the button beneath. Once it
// is on, a left click goes to Cover alone and the right click fires no OnClick at all.
TEST_F(Controls, ALabelLetsClicksThroughUntilItsHitTestIsOn) {
    guitest::ClickControl(*form, *form->Cover);
    EXPECT_EQ(form->underClicks, 1);
    EXPECT_EQ(form->coverClicks, 0);
    form->Cover->SetHitTest(true);
    guitest::ClickControl(*form, *form->Cover);
    guitest::ClickControl(*form, *form->Cover, Qt::RightButton);
    EXPECT_EQ(form->underClicks, 1);
    EXPECT_EQ(form->coverClicks, 1);
}

// Each case adds one entry. A CR LF, lone LF or lone CR inside it shows as a line break in the
// view, while Lines still holds the entry unchanged.
TEST_F(Controls, AnEntryWithLineBreaksStaysOneEntryAndShowsAsSeveralLines) {
    struct Case {
        std::u16string entry;
        std::string shown;
    };
    const Case cases[] = {
        {u"one line", "one line"},
        {u"first\r\nsecond\r\nthird", "first\nsecond\nthird"},
        {u"trailing\r\n", "trailing\n"},
        {u"lone\nfeed and lone\rreturn", "lone\nfeed and lone\nreturn"},
        {u"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        RunFill([&](ui::TStrings& lines) {
            lines.Clear();
            lines.Add(rtl::UnicodeString(c.entry));
        });
        ASSERT_EQ(form->Memo1->Lines().Count(), 1);
        EXPECT_EQ(form->Memo1->Lines()[0].View(), c.entry);
        EXPECT_EQ(guitest::Utf8(form->Memo1->ViewText()), c.shown);
    }
    RunFill([](ui::TStrings& lines) {
        lines.Clear();
        lines.Add(u"a\r\nb");
        lines.Add(u"c");
    });
    // "a\r\nb" and "c" make two entries but three blocks in the view.
    EXPECT_EQ(View()->document()->blockCount(), 3);
    EXPECT_EQ(guitest::Utf8(form->Memo1->ViewText()), "a\nb\nc");
    // Emptied: nothing to show, and no memory wanted for it.
    const guitest::BoxRecorder boxes;
    RunFill([](ui::TStrings& lines) { lines.Clear(); });
    EXPECT_EQ(guitest::Utf8(form->Memo1->ViewText()), "");
    EXPECT_TRUE(boxes.boxes.empty());
}

// A 400-character entry stays one line of layout and is reached by horizontal scrolling.
TEST_F(Controls, LongLinesAreNotWrapped) {
    const std::u16string longLine(400, u'7');
    RunFill([&](ui::TStrings& lines) { lines.Add(rtl::UnicodeString(longLine)); });
    // Lets pending events run before the layout is read.
    QCoreApplication::processEvents();
    QTextBlock block = View()->document()->firstBlock();
    ASSERT_TRUE(block.isValid());
    ASSERT_NE(block.layout(), nullptr);
    EXPECT_EQ(block.layout()->lineCount(), 1);
    EXPECT_GT(View()->horizontalScrollBar()->maximum(), 0);
}

TEST_F(Controls, TheViewIsUpdatedOncePerHandlerCall) {
    QSignalSpy updates(View(), &QPlainTextEdit::textChanged);
    RunFill([](ui::TStrings& lines) {
        lines.Clear();
        for (int i = 0; i < 1000; ++i) lines.Add(u"42 characters of text, give or take a few.");
        lines.Clear();
        lines.Add(u"kept");
        lines.Add(u"also kept");
    });
    // A thousand additions and two clears in one handler call reach the view as a single change,
    // holding only the final two entries.
    EXPECT_EQ(updates.count(), 1);
    EXPECT_EQ(guitest::Utf8(form->Memo1->ViewText()), "kept\nalso kept");
    QCoreApplication::processEvents();  // nothing left to do
    EXPECT_EQ(updates.count(), 1);
}

// An Add made outside any handler leaves the view as it was until events are processed.
TEST_F(Controls, ChangesOutsideAHandlerShowOnTheNextTurnOfTheLoop) {
    form->Memo1->Lines().Add(u"late");
    EXPECT_EQ(guitest::Utf8(form->Memo1->ViewText()), "");
    QCoreApplication::processEvents();
    EXPECT_EQ(guitest::Utf8(form->Memo1->ViewText()), "late");
}

// Lines is indexed from 0, so with one entry both 1 and -1 raise ERangeError.
TEST_F(Controls, ReadingPastTheLastEntryIsARangeError) {
    ui::TStrings& lines = form->Memo1->Lines();
    lines.Add(u"only");
    EXPECT_EQ(guitest::Utf8(lines[0]), "only");
    EXPECT_THROW(lines[1], rtl::ERangeError);
    EXPECT_THROW(lines[-1], rtl::ERangeError);
}

TEST_F(Controls, ASizeableFormCanBeResizedAndMaximised) {
    QWidget* w = form->Widget();
    // A Sizeable BorderStyle gives the window a maximise button, and a resize is kept as asked.
    EXPECT_TRUE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    w->resize(500, 350);
    EXPECT_EQ(w->size(), QSize(500, 350));
}

// A QPointer becomes null once its widget is deleted. Here that shows the form's deletion took the
// memo's view and the window with it, and left Application owning no components.
TEST_F(Controls, DestroyingAFormTakesItsControlsAndWidgetsWithIt) {
    QPointer<QWidget> memoView = form->Memo1->Widget();
    QPointer<QWidget> window = form->Widget();
    form->Memo1->Lines().Add(u"pending");  // a view update still queued
    delete form;
    form = nullptr;
    EXPECT_TRUE(memoView.isNull());
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(ui::Application->ComponentCount(), 0);
    // Events and view flushing run after the deletion while an update is still queued for the
    // deleted memo.
    QCoreApplication::processEvents();
    ui::FlushViews();
}

}  // namespace
