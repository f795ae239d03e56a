// The mouse in the edit box as in Qt's own line edit: where a click puts the
// cursor, Shift+click, drags both ways and past the edges, double and triple
// clicks, the right and middle buttons; in texts that fit the box and in one
// that is scrolled.
#include <QApplication>
#include <QElapsedTimer>
#include <QStyleHints>
#include <map>

#include "EditOracle.h"

namespace {

using namespace Qt::StringLiterals;
using edittest::Press;
using edittest::Stroke;

struct Gesture {
    enum Kind { Click, ShiftClick, Drag, DoubleClick, DoubleClickDrag, TripleClick, RightClick, MiddleClick };
    Kind kind;
    int x, to = 0;  // where it presses and where a drag ends, across the box
    int dy = 0;     // how far a drag goes up or down
};

const char* KindName(Gesture::Kind k) {
    static const char* names[] = {"click",        "Shift+click", "drag",        "double click", "double click and drag",
                                  "triple click", "right click", "middle click"};
    return names[k];
}

class EditMouse : public edittest::EditOracle {
protected:
    // The gesture on `box` in its window, at height `y` of the box; double
    // clicks at `clickRow`, as a press near the last double click is taken
    // for the third click (by the clock). A drag up or down by more than the
    // platform's threshold selects to the start or the end.
    void Perform(QWidget& box, const Gesture& g, int y, int clickRow) {
        QWindow* w = WindowOf(box);
        const bool doubled =
            g.kind == Gesture::DoubleClick || g.kind == Gesture::DoubleClickDrag || g.kind == Gesture::TripleClick;
        if (doubled) y = clickRow;
        const QPoint at = InWindow(g.x, y);
        AwayFromTripleClick(box, at);
        const Qt::MouseButton button = g.kind == Gesture::RightClick    ? Qt::RightButton
                                       : g.kind == Gesture::MiddleClick ? Qt::MiddleButton
                                                                        : Qt::LeftButton;
        const Qt::KeyboardModifiers mods = g.kind == Gesture::ShiftClick ? Qt::ShiftModifier : Qt::NoModifier;
        edittest::Mouse(w, QEvent::MouseButtonPress, at, button, button, mods, 1000);
        if (doubled) {
            edittest::Mouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton, button, mods, 10);
            edittest::Mouse(w, QEvent::MouseButtonPress, at, button, button, mods, 10);
            doubleClicks_[&box] = {at, QElapsedTimer()};
            doubleClicks_[&box].second.start();
        }
        if (g.kind == Gesture::TripleClick) {
            edittest::Mouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton, button, mods, 10);
            edittest::Mouse(w, QEvent::MouseButtonPress, at, button, button, mods, 10);
        }
        QPoint end = at;
        if (g.kind == Gesture::Drag || g.kind == Gesture::DoubleClickDrag) {
            for (int i = 1; i <= 4; ++i) {
                end = InWindow(g.x + (g.to - g.x) * i / 4, y + g.dy * i / 4);
                edittest::Mouse(w, QEvent::MouseMove, end, button, Qt::NoButton, mods, 10);
            }
        }
        edittest::Mouse(w, QEvent::MouseButtonRelease, end, Qt::NoButton, button, mods, 10);
    }

    // Waits where a press at `at` would be taken for the third click of a
    // double click that was not meant to have one.
    void AwayFromTripleClick(const QWidget& box, QPoint at) {
        auto it = doubleClicks_.find(&box);
        if (it == doubleClicks_.end()) return;
        const QStyleHints* hints = QGuiApplication::styleHints();
        if ((at - it->second.first).manhattanLength() > hints->startDragDistance()) return;
        const qint64 left = hints->mouseDoubleClickInterval() + 50 - it->second.second.elapsed();
        if (left > 0) QTest::qWait(static_cast<int>(left));
    }

    std::map<const QWidget*, std::pair<QPoint, QElapsedTimer>> doubleClicks_;
};

TEST_F(EditMouse, GesturesAtPlacesAcrossTheBox) {
    const int width = Ours().width(), middle = Ours().height() / 2;
    const QString longText =
        u"The quick brown fox jumps over the lazy dog, caf\u00e9 \U0001F600 0123456789, and on past the edge."_s;
    struct Start {
        const char* what;
        QString text;
        std::vector<Stroke> keys;  // from the cursor at the end
    };
    const Stroke home{Qt::Key_Home}, wordLeft{Qt::Key_Left, Qt::ControlModifier},
        wordRight{Qt::Key_Right, Qt::ControlModifier};
    const Start starts[] = {
        {"a short text", "Hello, world 42", {}},
        {"a short text, the cursor inside", "Hello, world 42", {home, wordRight}},
        {"a right-to-left word", u"abc \u05e9\u05dc\u05d5\u05dd def"_s, {home, wordRight}},
        {"a long text scrolled to its end", longText, {}},
        {"a long text at its start", longText, {home}},
        {"a long text scrolled, the cursor inside", longText, {wordLeft, wordLeft, wordLeft, wordLeft}},
        {"a long text, the cursor at the middle", longText, {home, wordRight, wordRight, wordRight, wordRight}},
    };
    std::vector<Gesture> gestures;
    for (int x = 0; x < width; x += 3) gestures.push_back({Gesture::Click, x});
    for (int x = 0; x < width; x += 20) gestures.push_back({Gesture::ShiftClick, x});
    for (auto [from, to] : {std::pair{20, 200}, {200, 20}, {100, width + 30}, {150, -20}, {50, 53}, {260, 255}})
        gestures.push_back({Gesture::Drag, from, to});
    for (int dy : {-14, -8, 8, 14}) gestures.push_back({Gesture::Drag, 60, 150, dy});
    gestures.push_back({Gesture::RightClick, 100});
    gestures.push_back({Gesture::MiddleClick, 120});
    for (int x = 5; x < width; x += 25) gestures.push_back({Gesture::DoubleClick, x});
    gestures.push_back({Gesture::DoubleClickDrag, 68, 220});
    gestures.push_back({Gesture::DoubleClickDrag, 218, 30});
    gestures.push_back({Gesture::TripleClick, 118});
    gestures.push_back({Gesture::TripleClick, 268});

    int round = 0;
    for (const Start& start : starts) {
        // Each round's double clicks on another row than the last round's.
        const int clickRow = round++ % 2 ? 4 : Ours().height() - 4;
        for (const Gesture& g : gestures) {
            SCOPED_TRACE(std::string(start.what) + ": " + KindName(g.kind) + " at " + std::to_string(g.x) +
                         (g.to ? " to " + std::to_string(g.to) : "") + (g.dy ? " and by " + std::to_string(g.dy) : ""));
            bool menus[2] = {};
            int side = 0;
            auto [want, got] = Both("", [&](auto& box, QWindow* window) {
                Reset(box, start.text);
                QCoreApplication::processEvents();  // painted, as the user sees it before the click
                for (const Stroke& k : start.keys) Press(window, k);
                Perform(box, g, middle, clickRow);
                // The right button opens the menu; it goes, and nothing has changed.
                if (QWidget* popup = QApplication::activePopupWidget()) {
                    menus[side] = true;
                    popup->close();
                }
                ++side;
            });
            ASSERT_EQ(got, want);
            EXPECT_EQ(menus[1], menus[0]) << "a menu opened";
        }
    }
}

// Where the platform has a primary selection (X11), what the mouse selects
// goes there and the middle button pastes it where it is pressed; also run
// on an X server. Elsewhere the middle button only moves the cursor.
TEST_F(EditMouse, ThePrimarySelectionAndTheMiddleButton) {
    struct Case {
        const char* what;
        std::vector<Gesture> gestures;
    };
    const Case cases[] = {
        {"a drag", {{Gesture::Drag, 20, 60}}},
        {"a double click", {{Gesture::DoubleClick, 55}}},
        {"a triple click", {{Gesture::TripleClick, 30}}},
        {"Shift+click", {{Gesture::ShiftClick, 40}}},
        {"the middle button at the start", {{Gesture::MiddleClick, 2}}},
        {"the middle button inside", {{Gesture::MiddleClick, 45}}},
        {"the middle button past the end", {{Gesture::MiddleClick, 200}}},
        {"a drag, then the middle button", {{Gesture::Drag, 20, 60}, {Gesture::MiddleClick, 90}}},
        {"a drag, then the middle button inside it", {{Gesture::Drag, 20, 60}, {Gesture::MiddleClick, 40}}},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int clickRow = round++ % 2 ? 4 : Ours().height() - 4;
        auto [want, got] = Both("clip", "primary", [&](auto& box, QWindow*) {
            Reset(box, "Hello, world 42");
            QCoreApplication::processEvents();
            for (const Gesture& g : c.gestures) Perform(box, g, box.height() / 2, clickRow);
        });
        EXPECT_EQ(got, want);
    }
}

}  // namespace
