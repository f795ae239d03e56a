// The main window: its definition as built, the start state, the radio group,
// mouse and keyboard routing, focus order and the window frame.
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QWidget>

#include "AppFixture.h"

using guitest::Utf8;

// Each row is checked for the control's parent, its geometry in that parent's coordinates, its tab
// order and its owner, so a change to the window definition fails on the row of the control that
// moved. Label1 is the only row that expects a tab order of -1.
TEST_F(MainWindow, ControlsStandWhereTheDefinitionPutsThem) {
    struct Expected {
        ui::TControl* control;
        ui::TControl* parent;
        int x, y, width, height, tabOrder;
    };
    const Expected table[] = {
        {form->Panel1, form, 16, 16, 305, 113, 0},
        {form->Verse, form->Panel1, 16, 64, 120, 19, 0},
        {form->PiPosition, form->Panel1, 80, 64, 120, 19, 1},
        {form->Edit1, form->Panel1, 16, 24, 273, 30, 2},
        {form->Button1, form->Panel1, 184, 64, 105, 22, 3},
        {form->Memo1, form, 16, 144, 305, 297, 1},
        {form->Label1, form, 16, 448, 305, 25, -1},
    };
    for (const Expected& e : table) {
        // The trace adds the control's name to every failure in this pass, which tells apart rows
        // that would otherwise fail with the same message.
        SCOPED_TRACE(e.control->Name());
        EXPECT_EQ(e.control->Parent(), e.parent);
        // Geometry is relative to the parent. For example, Edit1 at (16, 24) sits inside Panel1,
        // which itself sits at (16, 16) on the form.
        EXPECT_EQ(e.control->Widget()->geometry(), QRect(e.x, e.y, e.width, e.height));
        EXPECT_EQ(e.control->TabOrder(), e.tabOrder);
        EXPECT_EQ(e.control->Owner(), form);
    }
    EXPECT_EQ(Utf8(form->Verse->Text()), "Verse");
    EXPECT_EQ(Utf8(form->PiPosition->Text()), "Pi Position");
    EXPECT_EQ(Utf8(form->Button1->Text()), "Get it!");
    EXPECT_TRUE(form->Memo1->ReadOnly());
    // Both group names are empty, yet the radio tests below still expect checking one button to
    // uncheck the other.
    EXPECT_TRUE(form->Verse->GroupName().IsEmpty());
    EXPECT_TRUE(form->PiPosition->GroupName().IsEmpty());
    EXPECT_EQ(form->Name(), "Form1");
    EXPECT_EQ(ui::Application->MainForm(), form);
}

// With no control focused, digits, Space and Return must change nothing. `lookups` counts calls
// through the Button1 handler that SetUp wraps.
TEST_F(MainWindow, StartsWithVerseCheckedEverythingEmptyAndNothingFocused) {
    EXPECT_TRUE(form->Verse->IsChecked());
    EXPECT_FALSE(form->PiPosition->IsChecked());
    EXPECT_TRUE(form->Edit1->Text().IsEmpty());
    EXPECT_EQ(form->Memo1->Lines().Count(), 0);
    EXPECT_EQ(form->FocusedControl(), nullptr);
    // Typed characters reach no control.
    guitest::Type(*form, "12");
    guitest::Key(*form, Qt::Key_Space);
    guitest::Key(*form, Qt::Key_Return);
    EXPECT_TRUE(form->Edit1->Text().IsEmpty());
    EXPECT_TRUE(form->Verse->IsChecked());
    EXPECT_EQ(form->Memo1->Lines().Count(), 0);
    EXPECT_EQ(lookups, 0);
}

// The text fits on one line: its pixel advance in the label's own font is at most the label's
// width. With HitTest off, clicks on the label must reach neither its handler nor any control
// behind it.
TEST_F(MainWindow, FooterIsOneCentredLineThatTakesNoClicks) {
    const QString text = form->Label1->Widget()->property("text").toString();
    EXPECT_FALSE(text.isEmpty());
    EXPECT_LE(form->Label1->Widget()->fontMetrics().horizontalAdvance(text), form->Label1->Width());
    EXPECT_EQ(form->Label1->TextSettings().HorzAlign(), ui::TTextAlign::Center);
    EXPECT_FALSE(form->Label1->HitTest());

    int footerClicks = 0;
    ui::TNotifyEvent handler = form->Label1->OnClick;
    // The wrapper below forwards to the original handler, so a handler must already be assigned.
    ASSERT_TRUE(handler);
    form->Label1->OnClick = [&](ui::TObject* s) {
        ++footerClicks;
        handler(s);
    };
    guitest::ClickControl(*form, *form->Label1);
    // Neither a single click nor a double click at the centre may count, run a lookup, fill the
    // text area or move the focus.
    guitest::DoubleClick(*form, guitest::Centre(*form->Label1));
    EXPECT_EQ(footerClicks, 0);
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(form->Memo1->Lines().Count(), 0);
    EXPECT_EQ(form->FocusedControl(), nullptr);
}

// Calls the handler directly, once with the label and once with a null sender. Edit1 holds focus
// and text beforehand, so any change to the text, the mode, the text area or the focus would show.
TEST_F(MainWindow, Label1ClickDoesNothingWhenCalled) {
    guitest::ClickControl(*form, *form->Edit1);
    guitest::Type(*form, "5");
    form->Label1Click(form->Label1);
    form->Label1Click(nullptr);
    EXPECT_EQ(Utf8(form->Edit1->Text()), "5");
    EXPECT_TRUE(form->Verse->IsChecked());
    EXPECT_EQ(form->Memo1->Lines().Count(), 0);
    EXPECT_EQ(form->FocusedControl(), form->Edit1);
    // The recorder collects message box requests; an empty list means no box was asked for.
    EXPECT_TRUE(recorder.boxes.empty());
}

// Clicks at x positions of the panel's radio row (y 64 to 83), one sequence
// per case, with the states after the last click. Verse spans x 16 to 136,
// PiPosition 80 to 200 above it, Button1 184 to 289 above both.
TEST_F(MainWindow, RadioRowClicksFollowStackingAndNeverUncheck) {
    // `xs` holds panel x positions clicked in order. `verse` and `pi` are the check states after
    // the last click. `lookups` is the expected number of button handler calls.
    struct Case {
        const char* what;
        std::vector<int> xs;
        bool verse, pi;
        int lookups;
    };
    const Case cases[] = {
        {"Pi Position alone", {150}, false, true, 0},
        {"Pi Position twice", {150, 150}, false, true, 0},
        {"Pi Position then Verse", {150, 30}, true, false, 0},
        {"Verse while checked", {30}, true, false, 0},
        {"x 100 lies in both: the upper one", {100}, false, true, 0},
        {"x 81 and x 135, both ends of the overlap", {81, 30, 135}, false, true, 0},
        {"x 190: the button over Pi Position", {190}, true, false, 1},
        {"x 250: the button alone", {250}, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with Verse checked and the counter at zero, so the outcome does not
        // depend on the previous case.
        form->Verse->SetIsChecked(true);
        lookups = 0;
        // y 73 is 9 pixels into the row that starts at 64. It lies inside the radio buttons'
        // height of 19 and the button's height of 22. For example, x 100 is inside both Verse (16
        // to 136) and PiPosition (80 to 200), and the upper one, PiPosition, gets the click.
        for (int x : c.xs) ClickInPanel(x, 64 + 9);
        EXPECT_EQ(form->Verse->IsChecked(), c.verse);
        EXPECT_EQ(form->PiPosition->IsChecked(), c.pi);
        EXPECT_EQ(lookups, c.lookups);
    }
}

// A right click must neither check PiPosition nor run a lookup through Button1.
TEST_F(MainWindow, RightClickOnARadioButtonOrTheButtonDoesNothing) {
    guitest::ClickControl(*form, *form->PiPosition, Qt::RightButton);
    guitest::ClickControl(*form, *form->Button1, Qt::RightButton);
    EXPECT_TRUE(form->Verse->IsChecked());
    EXPECT_FALSE(form->PiPosition->IsChecked());
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(form->Memo1->Lines().Count(), 0);
}

// (200, 70) lies on PiPosition and Button1, and (150, 70) on PiPosition alone. Both releases are
// at y 100, below the row, which ends at 86, so neither pair counts as a click.
TEST_F(MainWindow, PressInsideReleasedOutsideIsNoClick) {
    QWindow* w = guitest::WindowOf(*form);
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, InPanel(200, 70));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, InPanel(200, 100));
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, InPanel(150, 70));
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, InPanel(150, 100));
    EXPECT_EQ(lookups, 0);
    EXPECT_TRUE(form->Verse->IsChecked());
}

// With the edit box empty, the lookup shows the five instruction lines of Verse mode, and the
// clicked button keeps the focus.
TEST_F(MainWindow, AClickOnTheButtonRunsOneLookupAndTakesTheFocus) {
    ClickButton();
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(form->FocusedControl(), form->Button1);
    EXPECT_EQ(form->Memo1->Lines().Count(), 5);  // the empty box's instructions
}

// A double click delivers two clicks, so the handler runs twice. The text area still holds 5
// entries rather than 10, so each lookup replaces the earlier output.
TEST_F(MainWindow, DoubleClickOnTheButtonRunsTwoLookupsAndShowsOneResult) {
    Enter("1");
    guitest::DoubleClick(*form, guitest::Centre(*form->Button1));
    EXPECT_EQ(lookups, 2);
    EXPECT_EQ(form->Memo1->Lines().Count(), 5);
    EXPECT_EQ(Utf8(form->Memo1->Lines()[0]), "Verse number is: 1");
}

// The text is pasted through the clipboard with Ctrl+V. The box must quote all 40000 characters,
// not a shortened copy.
TEST_F(MainWindow, TheEditBoxTakesTextOfAnyLength) {
    const QString digits(40000, QChar(u'9'));
    QApplication::clipboard()->setText(digits);
    guitest::ClickControl(*form, *form->Edit1);
    guitest::Key(*form, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->Edit1->Text().Length(), 40000);
    ClickButton();
    ASSERT_EQ(recorder.boxes.size(), 1u);
    // The expected message is one apostrophe, 40000 nines, then the fixed suffix.
    std::string expected(1, '\'');
    expected.append(40000, '9').append("' is not a valid integer value.");
    EXPECT_EQ(Utf8(recorder.boxes[0].Text), expected);
}

// A window manager activates the main window when it is clicked while the
// box is open: the box takes the activation back, so that Return reaches it.
TEST_F(MainWindow, TheErrorBoxKeepsTheKeyboard) {
    // "abc" is refused, so the button click opens the error box, and WhileBoxOpen runs the lambda
    // while that box is open.
    Enter("abc");
    QWindow* main = guitest::WindowOf(*form);
    bool mainActivated = false, boxActiveAgain = false;
    Qt::WindowModality modality = Qt::NonModal;
    // Records whether the main window ever became the focus window, which proves that the
    // activation inside the lambda took effect.
    QMetaObject::Connection spy = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [&](QWindow* w) {
        if (w == main) mainActivated = true;
    });
    guitest::WhileBoxOpen open([&](QMessageBox& box) {
        modality = box.windowModality();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
        // The main window is activated, given 50 ms to react, then the box is given up to 2000 ms
        // to become active again.
        form->Widget()->activateWindow();
        QTest::qWait(50);
        boxActiveAgain = QTest::qWaitFor([&] { return QApplication::activeWindow() == &box; }, 2000);
        // Return goes to the window that has the keyboard.
        QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
    });
    ClickButton();
    // The lambda holds references to locals of this test, so the connection on the application
    // object has to end here.
    QObject::disconnect(spy);
    ASSERT_TRUE(open.Called());
    EXPECT_EQ(modality, Qt::ApplicationModal);
    EXPECT_TRUE(mainActivated);
    EXPECT_TRUE(boxActiveAgain);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << "Return did not close the box";
    // Closing the box must not run the lookup a second time or clear the edit box.
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(Utf8(form->Edit1->Text()), "abc");
}

// Return and keypad Enter, plain and with Shift or Ctrl, must run no lookup in the edit box. They
// must also leave its text and its focus as they were.
TEST_F(MainWindow, EnterInTheEditBoxRunsNothing) {
    Enter("1");
    for (auto mods : {Qt::NoModifier, Qt::ShiftModifier, Qt::ControlModifier}) {
        guitest::Key(*form, Qt::Key_Return, mods);
        // Keypad keys are reported with KeypadModifier, so the modifier is added to each
        // combination.
        guitest::Key(*form, Qt::Key_Enter, mods | Qt::KeypadModifier);
    }
    EXPECT_EQ(lookups, 0);
    EXPECT_EQ(form->Memo1->Lines().Count(), 0);
    EXPECT_EQ(Utf8(form->Edit1->Text()), "1");
    EXPECT_EQ(form->FocusedControl(), form->Edit1);
}

// After a click on the button it keeps the focus; each key either repeats the
// lookup or does nothing.
TEST_F(MainWindow, KeysOnTheFocusedButton) {
    struct Case {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool looksUp;
    };
    const Case cases[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier, true},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, true},
        {"Space", Qt::Key_Space, Qt::NoModifier, true},
        {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, false},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, false},
        {"Alt+Enter", Qt::Key_Return, Qt::AltModifier, false},
        {"Shift+Space", Qt::Key_Space, Qt::ShiftModifier, false},
        {"Ctrl+Space", Qt::Key_Space, Qt::ControlModifier, false},
        {"a letter", Qt::Key_A, Qt::NoModifier, false},
    };
    // "31101" is a valid verse, so every repeating key yields 5 entries. The click leaves Button1
    // focused for all cases.
    Enter("31101");
    ClickButton();
    ASSERT_EQ(form->FocusedControl(), form->Button1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the text area and the counter lets each case's counts come from its own key
        // alone.
        form->Memo1->Lines().Clear();
        lookups = 0;
        guitest::Key(*form, c.key, c.mods);
        EXPECT_EQ(lookups, c.looksUp ? 1 : 0);
        EXPECT_EQ(form->Memo1->Lines().Count(), c.looksUp ? 5 : 0);
        EXPECT_EQ(form->FocusedControl(), form->Button1);
    }
}

// Tab visits the panel's children by tab order, then Memo1, then wraps to Verse. Panel1 itself
// never takes the focus. Shift+Tab then walks the same cycle backwards.
TEST_F(MainWindow, TabAndShiftTabFollowTheTabOrders) {
    // Form: Panel1 (0) then Memo1 (1); inside Panel1: Verse, PiPosition, Edit1, Button1.
    const std::vector<ui::TControl*> forward = {form->Verse,   form->PiPosition, form->Edit1,
                                                form->Button1, form->Memo1,      form->Verse};
    for (ui::TControl* expected : forward) {
        guitest::Key(*form, Qt::Key_Tab);
        EXPECT_EQ(form->FocusedControl(), expected) << "expected " << expected->Name();
    }
    const std::vector<ui::TControl*> backward = {form->Memo1, form->Button1, form->Edit1, form->PiPosition,
                                                 form->Verse};
    for (ui::TControl* expected : backward) {
        guitest::Key(*form, Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(form->FocusedControl(), expected) << "expected " << expected->Name();
    }
}

// With nothing focused, Shift+Tab lands on Memo1, the last stop of the cycle above.
TEST_F(MainWindow, ShiftTabAtTheStartGoesToTheLastControl) {
    guitest::Key(*form, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(form->FocusedControl(), form->Memo1);
}

// Space on the checked Verse keeps it checked. On PiPosition it checks that button and unchecks
// Verse, and a second Space changes nothing.
TEST_F(MainWindow, SpaceChecksTheFocusedRadioButtonButNeverUnchecksIt) {
    guitest::Key(*form, Qt::Key_Tab);  // Verse, checked
    guitest::Key(*form, Qt::Key_Space);
    EXPECT_TRUE(form->Verse->IsChecked());
    guitest::Key(*form, Qt::Key_Tab);  // PiPosition
    ASSERT_EQ(form->FocusedControl(), form->PiPosition);
    guitest::Key(*form, Qt::Key_Space);
    EXPECT_TRUE(form->PiPosition->IsChecked());
    EXPECT_FALSE(form->Verse->IsChecked());
    guitest::Key(*form, Qt::Key_Space);
    EXPECT_TRUE(form->PiPosition->IsChecked());
    EXPECT_FALSE(form->Verse->IsChecked());
    EXPECT_EQ(lookups, 0);
}

// Label1 and Panel1 are left out of this list. Each listed control must take the focus when
// clicked.
TEST_F(MainWindow, MouseGivesTheFocusToTheControlsThatTakeIt) {
    const std::vector<ui::TControl*> controls = {form->Verse, form->PiPosition, form->Edit1, form->Button1,
                                                 form->Memo1};
    for (ui::TControl* c : controls) {
        // Radio buttons hit where they do not overlap another control.
        QPoint at = c == form->Verse ? InPanel(30, 70) : c == form->PiPosition ? InPanel(150, 70) : guitest::Centre(*c);
        guitest::Click(*form, at);
        EXPECT_EQ(form->FocusedControl(), c) << c->Name();
    }
}

// Minimum and maximum size are both 334 by 485. A resize to 600 by 700 is held back, and
// minimising then restoring keeps that size.
TEST_F(MainWindow, WindowHasAFixedSizeCloseAndMinimiseButNoMaximise) {
    QWidget* w = form->Widget();
    EXPECT_EQ(Utf8(form->Caption()), "Talvoren/Calculator");
    EXPECT_EQ(w->windowTitle(), "Talvoren/Calculator");
    EXPECT_EQ(w->size(), QSize(334, 485));
    EXPECT_EQ(w->minimumSize(), QSize(334, 485));
    EXPECT_EQ(w->maximumSize(), QSize(334, 485));
    const Qt::WindowFlags flags = w->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::FramelessWindowHint);

    w->resize(600, 700);
    EXPECT_EQ(w->size(), QSize(334, 485));
    w->showMinimized();
    EXPECT_TRUE(w->isMinimized());
    w->showNormal();
    EXPECT_FALSE(w->isMinimized());
    EXPECT_EQ(w->size(), QSize(334, 485));
    EXPECT_TRUE(form->Visible());
}

// The entries are joined as blocks: four one-line entries plus the wrapped fifth entry's 14 lines
// make 18. NoWrap keeps the count on the CR LF breaks alone, whatever the widget's width.
TEST_F(MainWindow, TheMemoShowsEveryLineOfAnEntryAndWrapsNothing) {
    Enter("12827");  // Est 8:9, the longest record
    ClickButton();
    ASSERT_EQ(form->Memo1->Lines().Count(), 5);
    auto* view = static_cast<QPlainTextEdit*>(form->Memo1->Widget());
    EXPECT_EQ(view->document()->blockCount(), 4 + 14);
    EXPECT_EQ(view->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(view->isReadOnly());
}

// Replaces the application of SetUp with a fresh Form1 and schedules its Close for the first pass
// of the event loop. The watchdog turns a hang after 10 s into a failure and ends Run. TearDown
// later expects DoneApplication to clear Form1.
TEST_F(MainWindow, ClosingTheMainFormEndsRun) {
    ui::DoneApplication();
    ui::Application->CreateForm(Form1);
    QTimer::singleShot(0, [] { Form1->Close(); });
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "Run did not end";
        ui::Application->Terminate();
    });
    watchdog.start(10000);
    ui::Application->Run();
    EXPECT_TRUE(ui::Application->Terminated());
    ASSERT_NE(Form1, nullptr);
    EXPECT_FALSE(Form1->Visible());
}

// Google Test takes ownership of the environment and runs its SetUp before the first test.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new AppEnvironment);
    return RUN_ALL_TESTS();
}
