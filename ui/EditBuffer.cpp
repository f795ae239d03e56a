/*
 * Keeps the edit box's text, cursor, selection and undo history. Each edit calls Budget first to
 * decide whether undo records are kept, then changes text_ through Removing, Removed and Inserted.
 * Those three tell the observer and keep the cached text direction up to date through Edited. Undo
 * and Redo walk the records back or forth to a step boundary, gathering their string changes in a
 * Batch that makes one string edit per run. Grapheme boundaries come from QTextBoundaryFinder run
 * on a short window of display characters around the position, and word boundaries from a scan
 * over spaces and separators.
 */
#include "ui/EditBuffer.h"

#include <QTextBoundaryFinder>
#include <algorithm>
#include <string_view>
#include <utility>

namespace ui {

namespace {

// Characters looked at on each side of a position for its grapheme
// boundaries: far more than any grapheme that is not a pathological one.
constexpr int GraphemeContext = 64;

// An edit of the history's own, besides a record per character: the
// separator before it and the selection it replaces.
constexpr qsizetype EditRecords = 2;

}  // namespace

// Undo and redo step through the history one character at a time, in
// reverse for undo; on a text of megabytes each step on the string itself
// would move all of it. The steps of one run are gathered here: an insertion
// grows at either end, a removal on either side, and anything else applies
// what is gathered first.
class EditBuffer::Batch {
public:
    // Has no destructor that flushes, so whatever is gathered reaches the text only through Flush;
    // Undo and Redo call it at their end.
    explicit Batch(EditBuffer& buffer) : buffer_(buffer) {}

    // Undo of a forward Delete reinserts at one position, later characters first; those go to
    // front_. Example: "xyz" deleted at 3 undoes as z, y, x at 3: z goes to back_, y and x to
    // front_ ("yx"), and Flush writes "xy" + "z".
    void Insert(int pos, QChar c) {
        if (mode_ == Mode::Inserting && pos == pos_ + Size()) {
            back_.append(c);
            return;
        }
        if (mode_ == Mode::Inserting && pos == pos_) {
            front_.append(c);
            return;
        }
        Flush();
        mode_ = Mode::Inserting;
        pos_ = pos;
        back_.append(c);
    }

    // Redo of forward deletes removes at the same position each time; undo of typing (records at
    // 3, 4, 5 popped as 5, 4, 3) removes one step to the left each time.
    void Remove(int pos) {
        if (mode_ == Mode::Removing && pos == pos_) {
            ++count_;
            return;
        }
        if (mode_ == Mode::Removing && pos == pos_ - 1) {
            --pos_;
            ++count_;
            return;
        }
        Flush();
        mode_ = Mode::Removing;
        pos_ = pos;
        count_ = 1;
    }

    // Calls Removing before the string changes so the observer can still read the removed text;
    // Mode::None after makes a second Flush do nothing.
    void Flush() {
        if (mode_ == Mode::Inserting) {
            std::reverse(front_.begin(), front_.end());
            front_.append(back_);
            buffer_.text_.insert(pos_, front_);
            buffer_.Inserted(pos_, static_cast<int>(front_.size()));
            front_.clear();
            back_.clear();
        } else if (mode_ == Mode::Removing) {
            buffer_.Removing(pos_, count_);
            buffer_.text_.remove(pos_, count_);
            buffer_.Removed(pos_, count_);
        }
        mode_ = Mode::None;
    }

private:
    enum class Mode { None, Inserting, Removing };
    int Size() const { return static_cast<int>(front_.size() + back_.size()); }

    EditBuffer& buffer_;
    Mode mode_ = Mode::None;
    // For an insertion pos_ is where the first gathered character goes; count_ is used only while
    // removing.
    int pos_ = 0, count_ = 0;
    QString front_;  // reversed: characters put in before the others
    QString back_;
};

QString EditBuffer::SelectedText() const {
    return HasSelection() ? text_.mid(selStart_, selEnd_ - selStart_) : QString();
}

// With a selection whose ends the cursor is at neither, this falls back to the cursor.
int EditBuffer::Anchor() const noexcept {
    if (HasSelection() && cursor_ == selStart_) return selEnd_;
    if (HasSelection() && cursor_ == selEnd_) return selStart_;
    return cursor_;
}

QChar EditBuffer::DisplayChar(QChar c) noexcept {
    if ((c.unicode() < 0x20 && c.unicode() != 0x09) || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
        c == QChar::ObjectReplacementCharacter)
        return QChar(u' ');
    return c;
}

// The old text is reported removed before the new one is reported inserted, so the observer and
// the direction cache never see both at once; with both texts empty nothing is reported.
void EditBuffer::SetText(const QString& text) {
    if (!text_.isEmpty()) {
        const int old = Length();
        Removing(0, old);
        text_.clear();
        Removed(0, old);
    }
    text_ = text;
    if (!text_.isEmpty()) Inserted(0, Length());
    selStart_ = selEnd_ = 0;
    DropHistory();
    cursor_ = Length();
}

// Separate only on a real move, so typing after moving the cursor starts a new undo step. Anchor
// is read before cursor_ changes: cursor 5, no selection, MoveCursor(2, true) selects [2, 5) with
// the cursor at 2. pos is not clamped.
void EditBuffer::MoveCursor(int pos, bool mark) {
    if (pos != cursor_) Separate();
    if (mark) {
        const int anchor = Anchor();
        selStart_ = std::min(anchor, pos);
        selEnd_ = std::max(anchor, pos);
    } else {
        selStart_ = selEnd_ = 0;
    }
    cursor_ = pos;
}

// A start outside the text is ignored; a negative length selects backwards, clamped at 0: start 4,
// length -10 gives [0, 4) with the cursor at 0. Unlike MoveCursor, this does not separate undo
// steps.
void EditBuffer::SetSelection(int start, int length) {
    if (start < 0 || start > Length()) return;
    if (length > 0) {
        selStart_ = start;
        selEnd_ = std::min(start + length, Length());
        cursor_ = selEnd_;
    } else if (length < 0) {
        selStart_ = std::max(start + length, 0);
        selEnd_ = start;
        cursor_ = selStart_;
    } else {
        selStart_ = selEnd_ = 0;
        cursor_ = start;
    }
}

// Resetting first makes the anchor 0; on an empty text no selection results.
void EditBuffer::SelectAll() {
    selStart_ = selEnd_ = cursor_ = 0;
    MoveCursor(Length(), true);
}

void EditBuffer::Deselect() { selStart_ = selEnd_ = 0; }

// Negative steps go backwards; at either end the boundary functions return the position unchanged,
// so extra steps do nothing.
void EditBuffer::CursorForward(bool mark, int steps) {
    int c = cursor_;
    for (; steps > 0; --steps) c = NextGrapheme(c);
    for (; steps < 0; ++steps) c = PreviousGrapheme(c);
    MoveCursor(c, mark);
}

// Looks back from pos + 1 so that a character at pos is inside the word found. Trailing spaces are
// trimmed, but not to before pos: in "ab  cd" at 1 the start is 0, NextWord gives 4, trimming
// gives 2, and "ab" is selected.
void EditBuffer::SelectWordAt(int pos) {
    const int next = std::min(pos + 1, Length());
    const int start = PreviousWord(next);
    MoveCursor(start, false);
    int end = NextWord(start);
    while (end > pos && text_.at(end - 1).isSpace()) --end;
    MoveCursor(end, true);
}

// Example: with 16,000 records kept, a paste of 500 characters budgets 502, which passes 16,384,
// so the history goes and the paste's records start a new one. recording_ holds until the next
// Budget.
void EditBuffer::Budget(qsizetype records) {
    recording_ = records <= UndoRecordLimit;
    if (!recording_ || static_cast<qsizetype>(history_.size()) + records > UndoRecordLimit) DropHistory();
}

// shrink_to_fit frees the memory of a large history, not just its records.
void EditBuffer::DropHistory() noexcept {
    history_.clear();
    history_.shrink_to_fit();
    undoState_ = 0;
}

// Cutting to undoState_ discards what could be redone. The separator goes in only when asked for,
// never first and never twice, and stores the cursor and selection that Redo restores at it.
void EditBuffer::AddRecord(const Record& r) {
    if (!recording_) return;
    history_.resize(undoState_);
    if (separator_ && undoState_ > 0 && history_.back().op != Op::Separator)
        history_.push_back({Op::Separator, 0, cursor_, selStart_, selEnd_});
    separator_ = false;
    history_.push_back(r);
    undoState_ = static_cast<int>(history_.size());
}

// A selection still present here is recorded first so that undo restores it. Each character's
// record holds the position it went to; the observer hears once for the whole text.
void EditBuffer::InternalInsert(const QString& text) {
    if (HasSelection()) AddRecord({Op::SetSelection, 0, cursor_, selStart_, selEnd_});
    const int at = cursor_;
    text_.insert(at, text);
    if (recording_) {
        for (QChar c : text) AddRecord({Op::Insert, c.unicode(), cursor_++, -1, -1});
    } else {
        cursor_ += static_cast<int>(text.size());
    }
    Inserted(at, static_cast<int>(text.size()));
}

// The cursor stays put; the record kind decides where undo leaves it, after the character for
// Remove (backspace) and at it for Delete.
void EditBuffer::InternalDelete(bool wasBackspace) {
    if (cursor_ >= Length()) return;
    if (HasSelection()) AddRecord({Op::SetSelection, 0, cursor_, selStart_, selEnd_});
    AddRecord({wasBackspace ? Op::Remove : Op::Delete, text_.at(cursor_).unicode(), cursor_, -1, -1});
    Removing(cursor_, 1);
    text_.remove(cursor_, 1);
    Removed(cursor_, 1);
}

// Separate makes a removed selection start its own step.
void EditBuffer::RemoveSelectedText() {
    if (!HasSelection() || selEnd_ > Length()) return;
    Separate();
    AddRecord({Op::SetSelection, 0, cursor_, selStart_, selEnd_});
    if (recording_) {
        // Undo puts the cursor back where it was: inside the selection, the
        // characters are recorded from it outwards.
        if (selStart_ <= cursor_ && cursor_ < selEnd_) {
            for (int i = cursor_; i >= selStart_; --i)
                AddRecord({Op::DeleteSelection, text_.at(i).unicode(), i, -1, 1});
            for (int i = selEnd_ - 1; i > cursor_; --i)
                AddRecord({Op::DeleteSelection, text_.at(i).unicode(), i - cursor_ + selStart_ - 1, -1, -1});
        } else {
            for (int i = selEnd_ - 1; i >= selStart_; --i)
                AddRecord({Op::RemoveSelection, text_.at(i).unicode(), i, -1, -1});
        }
    }
    // Cursor example: with [2, 6), a cursor at 4 or 6 goes to 2 and one at 8 goes to 4.
    Removing(selStart_, selEnd_ - selStart_);
    text_.remove(selStart_, selEnd_ - selStart_);
    Removed(selStart_, selEnd_ - selStart_);
    if (cursor_ > selStart_) cursor_ -= std::min(cursor_, selEnd_) - selStart_;
    selStart_ = selEnd_ = 0;
}

// Budget counts the selection's records too, before RemoveSelectedText adds them.
void EditBuffer::Insert(const QString& text) {
    Budget(SelectionLength() + text.size() + EditRecords);
    RemoveSelectedText();
    InternalInsert(text);
}

// Separators on both sides keep the paste out of the neighbouring typed steps; an empty paste with
// no selection changes nothing.
void EditBuffer::Paste(const QString& text) {
    if (text.isEmpty() && !HasSelection()) return;
    Separate();
    Insert(text);
    Separate();
}

// The budget allows for two characters, a surrogate pair. The low half goes first at the cursor,
// then the high half one to the left, giving Remove records at k and k - 1.
void EditBuffer::Backspace() {
    if (HasSelection()) {
        Budget(SelectionLength() + EditRecords);
        RemoveSelectedText();
        return;
    }
    if (cursor_ == 0) return;
    Budget(2 + EditRecords);
    --cursor_;
    // Both halves of a surrogate pair go at once.
    if (cursor_ > 0 && text_.at(cursor_).isLowSurrogate() && text_.at(cursor_ - 1).isHighSurrogate()) {
        InternalDelete(true);
        --cursor_;
    }
    InternalDelete(true);
}

// Removes each code unit of the grapheme after the cursor at the cursor's position; at the end of
// the text NextGrapheme returns the cursor and nothing goes.
void EditBuffer::Delete() {
    if (HasSelection()) {
        Budget(SelectionLength() + EditRecords);
        RemoveSelectedText();
        return;
    }
    Budget(2 + EditRecords);
    for (int n = NextGrapheme(cursor_) - cursor_; n > 0; --n) InternalDelete(false);
}

// The selection is cleared first; a SetSelection record met on the way restores it. The cursor
// ends where the last popped record puts it.
void EditBuffer::Undo() {
    if (!CanUndo()) return;
    selStart_ = selEnd_ = 0;
    Batch batch(*this);
    while (undoState_ > 0) {
        const Record r = history_[--undoState_];
        switch (r.op) {
            case Op::Insert:
                batch.Remove(r.pos);
                cursor_ = r.pos;
                break;
            case Op::SetSelection:
                selStart_ = r.selStart;
                selEnd_ = r.selEnd;
                cursor_ = r.pos;
                break;
            case Op::Remove:
            case Op::RemoveSelection:
                batch.Insert(r.pos, QChar(r.ch));
                cursor_ = r.pos + 1;
                break;
            case Op::Delete:
            case Op::DeleteSelection:
                batch.Insert(r.pos, QChar(r.ch));
                cursor_ = r.pos;
                break;
            // The boundary test below is skipped here, so a separator left on top by the previous
            // Undo is passed over and the step before it undone.
            case Op::Separator:
                continue;
        }
        // A step ends where the kind of edit changes, but a removed selection
        // undoes together with what was typed over it.
        if (undoState_ > 0) {
            // Relies on the enum's order: Separator, Insert, Remove and Delete come before
            // RemoveSelection. A step stops before a record of another plain kind. After a
            // selection record only a separator stops it, so typed text, the removed selection and
            // its SetSelection undo as one step and the separator stays on top.
            const Op next = history_[undoState_ - 1].op;
            if (next != r.op && next < Op::RemoveSelection && (r.op < Op::RemoveSelection || next == Op::Separator))
                break;
        }
    }
    batch.Flush();
}

// Mirrors Undo. Separator records restore the cursor and selection stored when they were made.
void EditBuffer::Redo() {
    if (!CanRedo()) return;
    selStart_ = selEnd_ = 0;
    Batch batch(*this);
    const int size = static_cast<int>(history_.size());
    while (undoState_ < size) {
        const Record r = history_[undoState_++];
        switch (r.op) {
            case Op::Insert:
                batch.Insert(r.pos, QChar(r.ch));
                cursor_ = r.pos + 1;
                break;
            case Op::Remove:
            case Op::Delete:
            case Op::RemoveSelection:
            case Op::DeleteSelection:
                batch.Remove(r.pos);
                [[fallthrough]];
            case Op::SetSelection:
            case Op::Separator:
                selStart_ = r.selStart;
                selEnd_ = r.selEnd;
                cursor_ = r.pos;
                break;
        }
        if (undoState_ < size) {
            const Op next = history_[undoState_].op;
            // A step stops after a separator whose next record is a plain edit, so redo takes the
            // separator that ends a step and stops there. With [insert a, separator, insert b]
            // undone, one Redo gives a, the next gives b.
            if (next != r.op && r.op < Op::RemoveSelection && next != Op::Separator &&
                (next < Op::RemoveSelection || r.op == Op::Separator))
                break;
        }
    }
    batch.Flush();
    // Qt's records of a removal carry no selection of their own; where one
    // says otherwise, it points outside the text.
    if (selStart_ < 0 || selEnd_ > Length()) selStart_ = selEnd_ = 0;
}

// Example for `after`: cursor 10, replaceFrom -3, replaceLength 3 and nothing committed give 10 +
// 0 - 3 = 7. A positive replaceFrom leaves it at the cursor.
void EditBuffer::InputMethod(const InputMethodEdit& edit) {
    Budget(SelectionLength() + edit.commit.size() + std::max(0, edit.replaceLength) + EditRecords);
    if (edit.input) RemoveSelectedText();
    // Where the cursor goes when nothing is committed.
    int after = cursor_;
    if (edit.replaceFrom <= 0)
        after += static_cast<int>(edit.commit.size()) - std::min(-edit.replaceFrom, edit.replaceLength);
    cursor_ = std::clamp(cursor_ + edit.replaceFrom, 0, Length());
    // The replaced range goes as a selection, so it gets undo records and reaches the observer
    // like any other removal.
    if (edit.replaceLength > 0) {
        selStart_ = cursor_;
        selEnd_ = selStart_ + edit.replaceLength;
        RemoveSelectedText();
        selStart_ = selEnd_ = 0;
    }
    if (!edit.commit.isEmpty())
        InternalInsert(edit.commit);
    else
        cursor_ = std::clamp(after, 0, Length());
    if (edit.select) {
        // selectStart here is not relative to the cursor. A negative selectLength gives a
        // selection ending before its start, swapped into order, with the cursor at the lower end.
        cursor_ = std::clamp(edit.selectStart + edit.selectLength, 0, Length());
        if (edit.selectLength != 0) {
            selStart_ = std::clamp(edit.selectStart, 0, Length());
            selEnd_ = cursor_;
            if (selEnd_ < selStart_) std::swap(selStart_, selEnd_);
        } else {
            selStart_ = selEnd_ = 0;
        }
    }
}

// ---- the text's direction ----

namespace {

// U+2066 to U+2069: the three isolate initiators and the pop directional isolate.
bool IsIsolateMark(char16_t c) { return c >= 0x2066 && c <= 0x2069; }

}  // namespace

// The first strong character is looked for in [from, to); the text before
// `from` holds none, and no isolate mark. Met before any strong character, an
// isolate mark leaves it to Qt's rule, which knows them, once per change.
void EditBuffer::FindDirection(int from, int to) const {
    const int length = Length();
    for (int i = from; i < to; ++i) {
        char32_t c = text_.at(i).unicode();
        if (IsIsolateMark(static_cast<char16_t>(c))) {
            strongAt_ = IsolatesFirst;
            rtl_ = text_.isRightToLeft();
            return;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < length && text_.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), text_.at(i + 1).unicode());
        else if (QChar::isSurrogate(c))
            c = QChar::ReplacementCharacter;  // as Qt reads half a pair
        const QChar::Direction d = QChar::direction(c);
        if (d == QChar::DirL || d == QChar::DirR || d == QChar::DirAL) {
            strongAt_ = i;
            rtl_ = d != QChar::DirL;
            return;
        }
        if (c > 0xffff) ++i;
    }
    strongAt_ = NoStrong;
    rtl_ = false;
}

// Const, but runs a search left pending by Edited and caches its result in the mutable fields; a
// start on a low half moves back onto its high half.
bool EditBuffer::RightToLeft() const {
    if (directionFrom_ >= 0) {
        int from = directionFrom_;
        if (from > 0 && from < Length() && text_.at(from).isLowSurrogate() && text_.at(from - 1).isHighSurrogate())
            --from;
        directionFrom_ = -1;
        FindDirection(from, Length());
    }
    return rtl_;
}

// After [pos, pos + removed) gave way to `inserted` characters: only the
// characters from pos - 1 to the one after the new ones can have changed
// meaning (a surrogate half may have lost or found its other half).
void EditBuffer::Edited(int pos, int removed, int inserted) {
    if (directionFrom_ >= 0) {
        // Already pending: widen the search back to take in pos - 1 and a high half before it.
        directionFrom_ = std::min(directionFrom_, std::max(0, pos - 2));
        return;
    }
    const int old = strongAt_;
    if (old == IsolatesFirst) {
        directionFrom_ = 0;
        return;
    }
    // A strong character before the changed range keeps its meaning.
    if (old != NoStrong && old < pos - 1) return;
    int from = std::max(0, pos - 1);
    if (from > 0 && text_.at(from).isLowSurrogate() && text_.at(from - 1).isHighSurrogate()) --from;
    const int to = std::min(Length(), pos + inserted + 1);
    const bool oldRtl = rtl_;
    FindDirection(from, to);
    // None found and none before meant none in the unchanged rest either, so NoStrong stands.
    if (strongAt_ != NoStrong || old == NoStrong) return;
    if (old >= pos + removed + 1) {
        // Old strong character after the change: only its position moves. Example: old 20, pos 5,
        // 2 removed, 3 inserted gives 21.
        strongAt_ = old - removed + inserted;
        rtl_ = oldRtl;
    } else {
        directionFrom_ = to;  // it was among the changed ones
    }
}

void EditBuffer::Removing(int pos, int length) { observer_.Removing(pos, length); }

void EditBuffer::Removed(int pos, int length) { Edited(pos, length, 0); }

// The direction is updated before the observer hears, so it reads the new RightToLeft.
void EditBuffer::Inserted(int pos, int length) {
    Edited(pos, 0, length);
    observer_.Inserted(pos, length);
}

// ---- boundaries ----

int EditBuffer::NextGrapheme(int pos) const {
    // Example: pos 100 in 120 characters searches [36, 120). Control characters are replaced as Qt
    // lays them out, so they split graphemes the same way; with no boundary in the window, its end
    // is returned.
    if (pos < 0 || pos >= Length()) return pos;
    const int from = std::max(0, pos - GraphemeContext), to = std::min(Length(), pos + GraphemeContext);
    QString window = text_.mid(from, to - from);
    for (QChar& c : window) c = DisplayChar(c);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(pos - from);
    const qsizetype next = finder.toNextBoundary();
    return next < 0 ? to : from + static_cast<int>(next);
}

int EditBuffer::PreviousGrapheme(int pos) const {
    // The start of the grapheme holding the character before pos.
    if (pos <= 0 || pos > Length()) return pos;
    return GraphemeStartAt(pos - 1);
}

int EditBuffer::GraphemeStartAt(int pos) const {
    if (pos <= 0) return 0;
    if (pos >= Length()) return Length();
    const int from = std::max(0, pos - GraphemeContext), to = std::min(Length(), pos + GraphemeContext);
    QString window = text_.mid(from, to - from);
    for (QChar& c : window) c = DisplayChar(c);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, window);
    finder.setPosition(pos - from);
    if (finder.isAtBoundary()) return pos;
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? from : from + static_cast<int>(previous);
}

// The punctuation that Qt's text layout takes as a word of its own.
bool EditBuffer::AtWordSeparator(int pos) const {
    constexpr std::u16string_view Separators = u".,?!@#$:;-<>[](){}=/+%&^*'\"`~|\\";
    return Separators.find(text_.at(pos).unicode()) != std::u16string_view::npos;
}

// Through DisplayChar, so controls shown as spaces count as spaces.
bool EditBuffer::IsSpaceAt(int pos) const { return DisplayChar(text_.at(pos)).isSpace(); }

// A word move runs over separators or over a word, then over the spaces
// after it.
int EditBuffer::NextWord(int pos) const {
    // In "foo, bar", from 0 the move stops at 3, since ',' is not a space; from 3 it passes ","
    // and the space and stops at 5. Positions outside the text come back unchanged.
    const int length = Length();
    if (pos < 0 || pos >= length) return pos;
    if (AtWordSeparator(pos)) {
        for (++pos; pos < length && AtWordSeparator(pos);) ++pos;
    } else {
        while (pos < length && !IsSpaceAt(pos) && !AtWordSeparator(pos)) ++pos;
    }
    while (pos < length && IsSpaceAt(pos)) ++pos;
    return pos;
}

int EditBuffer::PreviousWord(int pos) const {
    // In "foo, bar", from 8 the move goes back to 5; from 5 it passes the space and the ',' and
    // stops at 3.
    if (pos <= 0 || pos > Length()) return pos;
    while (pos > 0 && IsSpaceAt(pos - 1)) --pos;
    if (pos > 0 && AtWordSeparator(pos - 1)) {
        for (--pos; pos > 0 && AtWordSeparator(pos - 1);) --pos;
    } else {
        while (pos > 0 && !IsSpaceAt(pos - 1) && !AtWordSeparator(pos - 1)) --pos;
    }
    return pos;
}

}  // namespace ui
