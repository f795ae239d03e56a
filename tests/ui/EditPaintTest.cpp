// The edit box looks as Qt's own line edit, pixel for pixel: frame, text,
// cursor, selection and the scrolling that keeps the cursor in view, with and
// without the focus. The cursor blinks; a key makes it visible in both, so a
// focused box is grabbed right after one.
#include <QDir>
#include <QImage>
#include <QInputMethodEvent>
#include <QTextCharFormat>

#include "EditOracle.h"

namespace {

using namespace Qt::StringLiterals;
using edittest::Press;
using edittest::Stroke;

// Focused grabs the box right after its keys, while it still has the focus. Unfocused moves the
// focus to the box's own window, which stays active. InactiveWindow activates the other box's
// window instead.
enum class Shown { Focused, Unfocused, InactiveWindow };

// One look is run the same way on both boxes: the text is set anew, the keys are pressed, any
// preedit is sent, and then the focus is set as `focus` says.
struct Look {
    const char* what;
    QString text;
    std::vector<Stroke> keys;  // after the text is set; the last one makes the cursor visible
    Shown focus = Shown::Focused;
    QString preedit = {};  // what an input method shows before it commits
};

// How many pixels differ; the pictures go to the test's temporary folder.
int Differences(const QImage& got, const QImage& want, const char* what) {
    // Pictures of different sizes count as wholly different: every pixel of ours counts, so a box
    // of 200 by 20 gives 4000.
    if (got.size() != want.size()) return got.width() * got.height();
    int n = 0;
    // Each pixel that differs adds one through the bool; a cursor one pixel wide and 16 high,
    // drawn one pixel off, gives 32.
    for (int y = 0; y < got.height(); ++y)
        for (int x = 0; x < got.width(); ++x) n += got.pixel(x, y) != want.pixel(x, y);
    // Files are written only on a difference. Spaces in `what` become dashes, so "a short text"
    // gives edit-look-a-short-text-ours.png and edit-look-a-short-text-qt.png, one pair per look.
    if (n) {
        const QString base =
            QDir(QString::fromStdString(testing::TempDir())).filePath("edit-look-" + QString(what).replace(' ', '-'));
        got.save(base + "-ours.png");
        want.save(base + "-qt.png");
        std::printf("pictures: %s-ours.png, %s-qt.png\n", qPrintable(base), qPrintable(base));
    }
    return n;
}

class EditLook : public edittest::EditOracle {
protected:
    // The box in the look's state, grabbed. `other` is the window that becomes
    // active where the box's window must not be.
    template <class Box>
    QImage Grab(Box& box, QWidget& other, const Look& look) {
        // Focus comes first, so each look starts from an active window and a focused box. An
        // earlier Unfocused or InactiveWindow look may have left this box without either.
        Focus(box);
        Reset(box, look.text);
        // The new text is painted before the keys come, as a user would see it.
        QCoreApplication::processEvents();
        for (const Stroke& k : look.keys) Press(WindowOf(box), k);
        // The preedit is underlined over its whole length, with a visible cursor after it, and no
        // text is committed: "pre" gives a format over 0..3 and a cursor at 3.
        if (!look.preedit.isEmpty()) {
            QTextCharFormat underline;
            underline.setFontUnderline(true);
            QInputMethodEvent event(look.preedit,
                                    {{QInputMethodEvent::TextFormat, 0, int(look.preedit.size()), underline},
                                     {QInputMethodEvent::Cursor, int(look.preedit.size()), 1, {}}});
            QCoreApplication::sendEvent(&box, &event);
            QCoreApplication::processEvents();
        }
        // Only the box loses the focus here; its window keeps being the active one.
        if (look.focus == Shown::Unfocused) box.window()->setFocus(Qt::OtherFocusReason);
        if (look.focus == Shown::InactiveWindow) {
            other.activateWindow();
            // A failure is reported, but the grab still goes on, so the picture of the look is
            // still compared.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
        }
        // grab() renders the box alone, not its window, so frame and text are compared at the
        // box's own size.
        return box.grab().toImage();
    }
};

TEST_F(EditLook, StatesLookAsQtsOwn) {
    const QString shortText = "Hello, world 42";
    const QString longText =
        u"The quick brown fox jumps over the lazy dog, caf\u00e9 \U0001F600 0123456789, and on past the edge."_s;
    const Stroke home{Qt::Key_Home}, end{Qt::Key_End}, wordLeft{Qt::Key_Left, Qt::ControlModifier},
        wordRight{Qt::Key_Right, Qt::ControlModifier},
        selectWordLeft{Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier},
        selectWordRight{Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier}, all{Qt::Key_A, Qt::ControlModifier},
        del{Qt::Key_Delete}, backspace{Qt::Key_Backspace};
    const std::vector<Look> looks = {
        {"empty", "", {end}},
        {"empty, unfocused", "", {}, Shown::Unfocused},
        {"a short text", shortText, {end}},
        {"a short text, the cursor inside", shortText, {home, wordRight}},
        {"a short text, a word selected", shortText, {home, selectWordRight}},
        {"a short text, unfocused", shortText, {}, Shown::Unfocused},
        {"a short text, a selection in a window gone inactive",
         shortText,
         {home, selectWordRight},
         Shown::InactiveWindow},
        {"a right-to-left word", u"abc \u05e9\u05dc\u05d5\u05dd def"_s, {home, wordRight, wordRight}},
        {"combining marks and a pair", u"e\u0301te \U0001F600 cafe\u0301"_s, {home, selectWordRight}},
        {"line breaks and tabs", "one\ttwo\nthree\r\nfour", {end}},
        {"a long text, the cursor at its end", longText, {end}},
        {"a long text, the cursor at its start", longText, {home}},
        {"a long text, scrolled back to the middle", longText, {end, wordLeft, wordLeft, wordLeft, wordLeft, wordLeft}},
        {"a long text, moved on past the right edge",
         longText,
         {home, wordRight, wordRight, wordRight, wordRight, wordRight, wordRight, wordRight, wordRight}},
        {"a long text, a selection backwards",
         longText,
         {end, wordLeft, selectWordLeft, selectWordLeft, selectWordLeft}},
        {"a long text, all selected", longText, {home, all}},
        {"a long text, typed at its end",
         longText,
         {end, {Qt::Key_X, Qt::NoModifier, "x"}, {Qt::Key_Y, Qt::NoModifier, "y"}}},
        {"a long text, deleted at its start", longText, {home, del, del, del}},
        {"a long text, a word deleted back", longText, {end, wordLeft, {Qt::Key_Backspace, Qt::ControlModifier}}},
        {"a long text, backspace at its end", longText, {end, backspace, backspace}},
        {"a long text scrolled, unfocused", longText, {end, wordLeft, wordLeft, wordLeft}, Shown::Unfocused},
        {"a long text selected, window inactive",
         longText,
         {end, selectWordLeft, selectWordLeft},
         Shown::InactiveWindow},
        {"an input method's text before it commits", shortText, {home, wordRight}, Shown::Focused, "pre"},
    };
    for (const Look& look : looks) {
        SCOPED_TRACE(look.what);
        // The oracle is grabbed first. Each box's `other` is the other box's window, so an
        // InactiveWindow look on one activates the other.
        const QImage want = Grab(Oracle(), *Ours().window(), look);
        const QImage got = Grab(Ours(), *Oracle().window(), look);
        EXPECT_EQ(Differences(got, want, look.what), 0);
        // The states are compared too, so a pixel difference can be told apart from the two boxes
        // reaching different texts or selections.
        EXPECT_EQ(edittest::StateOf(Ours()), edittest::StateOf(Oracle()));
    }
}

}  // namespace
