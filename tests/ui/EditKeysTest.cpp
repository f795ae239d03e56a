// The keys in the edit box as in Qt's own line edit: every key from every
// start in ordinary texts, then undo and redo of what it did; and seeded
// random runs of keys, typing and undo chains, which is where the grouping
// of edits into undo steps shows.
#include <algorithm>
#include <random>

#include "EditOracle.h"

namespace {

using namespace Qt::StringLiterals;
using edittest::Bindings;
using edittest::Chord;
using edittest::Name;
using edittest::Press;
using edittest::Show;
using edittest::Stroke;
using edittest::Typed;

// Ordinary texts, each with starts (cursor, or selection from `at` over
// `length`) at the places that matter in it.
struct Sample {
    const char* what;
    QString text;
    std::vector<std::pair<int, int>> starts;
};

const std::vector<Sample>& Samples() {
    static const std::vector<Sample> samples = {
        {"empty", "", {{0, 0}}},
        {"words, punctuation and digits",
         "Hello, world! 42 is it.",
         {{0, 0}, {5, 0}, {7, 0}, {23, 0}, {7, 5}, {12, -5}, {0, 23}}},
        {"punctuation inside words", "x-ray, re_do.it  end", {{3, 0}, {10, 0}, {16, 0}, {2, 9}}},
        {"accented letters", u"café naïve über"_s, {{4, 0}, {8, 0}, {15, 0}, {3, 4}}},
        {"combining marks", u"e\u0301te cafe\u0301"_s, {{0, 0}, {2, 0}, {10, 0}, {0, 2}, {10, -5}}},
        {"surrogate pairs", u"x\U0001F600y \U0001F600 z"_s, {{1, 0}, {3, 0}, {7, 0}, {1, 2}, {9, -4}}},
        {"a right-to-left word", u"abc \u05e9\u05dc\u05d5\u05dd def"_s, {{4, 0}, {6, 0}, {8, 0}, {2, 4}, {12, -6}}},
        {"numbers", "12 345,67 -8", {{0, 0}, {6, 0}, {12, 0}, {3, 3}}},
    };
    return samples;
}

// What the clipboard holds before a key: nothing, a word, two lines, text
// beyond ASCII.
const QString Clips[] = {"", "clip", "two\nlines", u"\u00e9\U0001F600 z"_s};

// Every key a line edit knows, by name and by every binding the platform has.
std::vector<Stroke> EditingKeys() {
    using K = QKeySequence;
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
                                alt = Qt::AltModifier, ctrlShift = ctrl | shift;
    std::vector<Stroke> keys;
    for (Qt::Key k : {Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End,
                      Qt::Key_Up, Qt::Key_Down})
        for (Qt::KeyboardModifiers m : {none, shift, ctrl, ctrlShift}) keys.push_back({k, m});
    const Stroke more[] = {
        {Qt::Key_A, ctrl},        {Qt::Key_Z, ctrl},         {Qt::Key_Z, ctrlShift},
        {Qt::Key_Y, ctrl},        {Qt::Key_C, ctrl},         {Qt::Key_X, ctrl},
        {Qt::Key_V, ctrl},        {Qt::Key_Insert, ctrl},    {Qt::Key_Insert, shift},
        {Qt::Key_K, ctrl},        {Qt::Key_U, ctrl},         {Qt::Key_W, ctrl},
        {Qt::Key_H, ctrl},        {Qt::Key_J, ctrl},         {Qt::Key_A, ctrlShift},
        {Qt::Key_Backspace, alt}, {Qt::Key_Return, none},    {Qt::Key_Enter, Qt::KeypadModifier},
        {Qt::Key_Return, shift},  {Qt::Key_Escape, none},    {Qt::Key_Insert, none},
        {Qt::Key_PageUp, none},   {Qt::Key_PageDown, shift}, {Qt::Key_F2, none},
    };
    keys.insert(keys.end(), std::begin(more), std::end(more));
    for (const Stroke& s : Bindings({K::Undo,
                                     K::Redo,
                                     K::SelectAll,
                                     K::Deselect,
                                     K::Copy,
                                     K::Cut,
                                     K::Paste,
                                     K::Delete,
                                     K::Backspace,
                                     K::DeleteStartOfWord,
                                     K::DeleteEndOfWord,
                                     K::DeleteEndOfLine,
                                     K::DeleteCompleteLine,
                                     K::MoveToNextChar,
                                     K::MoveToPreviousChar,
                                     K::MoveToNextWord,
                                     K::MoveToPreviousWord,
                                     K::MoveToStartOfLine,
                                     K::MoveToEndOfLine,
                                     K::MoveToStartOfBlock,
                                     K::MoveToEndOfBlock,
                                     K::MoveToStartOfDocument,
                                     K::MoveToEndOfDocument,
                                     K::MoveToNextLine,
                                     K::MoveToPreviousLine,
                                     K::SelectNextChar,
                                     K::SelectPreviousChar,
                                     K::SelectNextWord,
                                     K::SelectPreviousWord,
                                     K::SelectStartOfLine,
                                     K::SelectEndOfLine,
                                     K::SelectStartOfBlock,
                                     K::SelectEndOfBlock,
                                     K::SelectStartOfDocument,
                                     K::SelectEndOfDocument,
                                     K::InsertParagraphSeparator,
                                     K::InsertLineSeparator,
                                     K::Cancel,
                                     K::Back,
                                     K::Forward}))
        if (std::find(keys.begin(), keys.end(), s) == keys.end()) keys.push_back(s);
    return keys;
}

// Characters as typed: letters with and without Shift or Alt, digits, space,
// punctuation, accented letters, a combining mark, one beyond the BMP, a
// right-to-left letter, and Ctrl with a letter, which types nothing.
std::vector<Stroke> TypedKeys() {
    return {Typed("a"),
            Typed("Z", Qt::ShiftModifier),
            Typed("x", Qt::AltModifier),
            Typed("5"),
            Typed(" "),
            Typed(","),
            Typed("-"),
            Typed(u"\u00e9"_s),
            Typed(u"\u0301"_s),
            Typed(u"\U0001F600"_s),
            Typed(u"\u05e9"_s),
            Typed("q", Qt::ControlModifier)};
}

class EditKeys : public edittest::EditOracle {
protected:
    void EveryKeyFromEveryStart(const std::vector<Stroke>& keys);
};

// Ctrl+Delete from a selection whose word move ends on its anchor deletes
// nothing in our box, as it always has; Qt's deletes the character after it.
bool KnownDifference(const Stroke& key, bool backwardSelection) {
    const QKeyEvent event(QEvent::KeyPress, key.key, key.mods);
    return backwardSelection && event.matches(QKeySequence::DeleteEndOfWord);
}

// Each key from each start of each text, then undo and redo of what it did.
void EditKeys::EveryKeyFromEveryStart(const std::vector<Stroke>& keys) {
    const Stroke undo = Chord(QKeySequence::keyBindings(QKeySequence::Undo).at(0)[0]);
    const Stroke redo = Chord(QKeySequence::keyBindings(QKeySequence::Redo).at(0)[0]);
    int clip = 0, mismatches = 0;
    std::string what;
    // False where the case ends: at a difference, or where Qt's own box left its text.
    auto same = [&](const edittest::State& got, const edittest::State& want, const char* when) {
        if (!edittest::WithinText(want)) {
            edittest::NotCompared(edittest::QtLeftItsText, what + ", " + when);
            return false;
        }
        if (got == want) return true;
        EXPECT_EQ(got, want) << when;
        ++mismatches;
        return false;
    };
    for (const Sample& sample : Samples()) {
        for (const auto& start : sample.starts) {
            const int at = start.first, length = start.second;  // clang 14 captures no bindings
            ++clip;                                             // each key meets other clipboards from each start
            for (const Stroke& key : keys) {
                const QString clipboard = Clips[clip % 4], primary = Clips[(clip + 2) % 4];
                ++clip;
                if (mismatches >= 10) return;
                what = std::string(sample.what) + ", from " + std::to_string(at) + "+" + std::to_string(length) + ", " +
                       Name(key) + ", clipboard \"" + Show(clipboard) + "\", primary \"" + Show(primary) + "\"";
                SCOPED_TRACE(what);
                edittest::State want, got;
                std::tie(want, got) = Both(clipboard, primary, [&](auto& box, QWindow* window) {
                    Reset(box, sample.text);
                    edittest::Place(box, at, length);
                    Press(window, key);
                });
                if (got != want && KnownDifference(key, length < 0)) {
                    edittest::NotCompared(edittest::TodayDiffers, what);
                    continue;
                }
                if (!same(got, want, "after the key")) continue;
                if (want.text == sample.text) continue;
                // What undo gives back, and redo makes again, from there.
                auto press = [&](const Stroke& k) {
                    return Both(want.clipboard, want.primary, [&](auto&, QWindow* window) { Press(window, k); });
                };
                std::tie(want, got) = press(undo);
                if (!same(got, want, "after undo")) continue;
                std::tie(want, got) = press(redo);
                same(got, want, "after redo");
            }
        }
    }
}

TEST_F(EditKeys, EveryKeyFromEveryStartThenUndoAndRedo) {
    std::vector<Stroke> keys = EditingKeys();
    for (const Stroke& s : TypedKeys()) keys.push_back(s);
    EveryKeyFromEveryStart(keys);
}

// The keys of the clipboards and the line, which X11 binds more of (Ctrl+K,
// Ctrl+U, Ctrl+Shift+Insert, the keys F14 to F20): also run on an X server.
TEST_F(EditKeys, ClipboardAndLineKeysOfThePlatformFromEveryStart) {
    using K = QKeySequence;
    std::vector<Stroke> keys =
        Bindings({K::Copy, K::Cut, K::Paste, K::Undo, K::Redo, K::DeleteEndOfLine, K::DeleteCompleteLine, K::Deselect});
    for (const Stroke& s : {Stroke{Qt::Key_K, Qt::ControlModifier}, Stroke{Qt::Key_U, Qt::ControlModifier},
                            Stroke{Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier}})
        if (std::find(keys.begin(), keys.end(), s) == keys.end()) keys.push_back(s);
    EveryKeyFromEveryStart(keys);
}

// Seeded runs that mix every key with typing, undo and redo chains and
// clipboards that change; each run starts anew now and then from one of the
// texts, well before the box's bound on its history is near.
TEST_F(EditKeys, RandomRunsOfKeysTypingAndUndoChains) {
    std::vector<Stroke> keys = EditingKeys();
    const std::vector<Stroke> typed = TypedKeys();
    const std::vector<Stroke> undos = Bindings({QKeySequence::Undo});
    const std::vector<Stroke> redos = Bindings({QKeySequence::Redo});
    constexpr int Steps = 600;
    for (unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        auto pick = [&](auto& pool) -> decltype(pool[0]) {
            return pool[std::uniform_int_distribution<std::size_t>(0, std::size(pool) - 1)(random)];
        };
        auto chance = [&](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
        std::vector<std::string> log;  // the steps of this run so far
        QString clipboard, primary;
        qsizetype records = 0;  // an upper bound on the undo records since the text was set
        bool anew = true;
        for (int step = 0; step < Steps; ++step) {
            std::vector<Stroke> strokes;
            if (anew || step % 150 == 0 || records > 12000 || chance(1)) {
                anew = false;
                const Sample& sample = pick(Samples());
                const auto start = pick(sample.starts);
                const int at = start.first, length = start.second;
                log.push_back(std::string("text: ") + sample.what + " from " + std::to_string(at) + "+" +
                              std::to_string(length));
                records = 0;
                auto [want, got] = Both(clipboard, primary, [&](auto& box, QWindow*) {
                    Reset(box, sample.text);
                    edittest::Place(box, at, length);
                });
                ASSERT_EQ(got, want);
                continue;
            }
            if (chance(3)) {
                clipboard = pick(Clips);
                primary = pick(Clips);
                log.push_back("clipboard: \"" + Show(clipboard) + "\", primary \"" + Show(primary) + "\"");
                continue;
            }
            const int kind = std::uniform_int_distribution<int>(0, 99)(random);
            if (kind < 35) {
                strokes.push_back(pick(typed));
            } else if (kind < 75) {
                strokes.push_back(pick(keys));
            } else if (kind < 90) {
                for (int n = std::uniform_int_distribution<int>(1, 4)(random); n > 0; --n)
                    strokes.push_back(pick(undos));
            } else {
                for (int n = std::uniform_int_distribution<int>(1, 3)(random); n > 0; --n)
                    strokes.push_back(pick(redos));
            }
            const bool backward = Ours().hasSelectedText() && Ours().cursorPosition() == Ours().selectionStart();
            std::string what;
            for (const Stroke& s : strokes) what += Name(s) + " ";
            log.push_back(what);
            records += Ours().text().size() * static_cast<qsizetype>(strokes.size()) + 16;
            auto [want, got] = Both(clipboard, primary, [&](auto&, QWindow* window) {
                for (const Stroke& s : strokes) Press(window, s);
            });
            clipboard = want.clipboard;
            primary = want.primary;
            const std::string where = "seed " + std::to_string(seed) + ", step " + std::to_string(step) + ": " + what;
            const char* why = !edittest::WithinText(want)                            ? edittest::QtLeftItsText
                              : got != want && KnownDifference(strokes[0], backward) ? edittest::TodayDiffers
                                                                                     : nullptr;
            if (why) {
                edittest::NotCompared(why, where);
                anew = true;  // the boxes may have gone apart
                continue;
            }
            if (got != want) {
                std::string steps;
                for (std::size_t i = log.size() > 20 ? log.size() - 20 : 0; i < log.size(); ++i)
                    steps += "\n  " + log[i];
                ADD_FAILURE() << "seed " << seed << ", step " << step << "; the last steps:" << steps
                              << "\nours:   " << testing::PrintToString(got)
                              << "\nQt's:   " << testing::PrintToString(want);
                break;
            }
        }
    }
}

}  // namespace
