// Inside the layer only: the text of the one-line edit box, its cursor and
// selection, and its undo history, with the editing rules of Qt's own line
// edit. No drawing and no widget here, and no cost that grows with the length
// of the text beyond the copy that an edit of Qt's string must make.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace ui {

class EditBuffer {
public:
    // Told of every change of the text: before a removal, so the removed
    // text can still be read, and after an insertion.
    class Observer {
    public:
        virtual ~Observer() = default;
        virtual void Removing(int pos, int length) = 0;
        virtual void Inserted(int pos, int length) = 0;
    };

    // The undo records kept at the most. Qt's line edit keeps one record per
    // character inserted or removed; an edit of more characters than this is
    // made without any and drops the history, and one that would take the
    // history past it drops the history first. 16,384 records are 256 KiB:
    // far more than anyone types into a number box, and a pasted page of text
    // still undoes, while a paste of megabytes leaves nothing behind.
    static constexpr int UndoRecordLimit = 16384;

    explicit EditBuffer(Observer& observer) : observer_(observer) {}

    const QString& Text() const noexcept { return text_; }
    int Length() const noexcept { return static_cast<int>(text_.size()); }
    int Cursor() const noexcept { return cursor_; }
    bool HasSelection() const noexcept { return selStart_ < selEnd_; }
    // -1 without a selection, as Qt's.
    int SelectionStart() const noexcept { return HasSelection() ? selStart_ : -1; }
    int SelectionEnd() const noexcept { return HasSelection() ? selEnd_ : -1; }
    int SelectionLength() const noexcept { return HasSelection() ? selEnd_ - selStart_ : 0; }
    QString SelectedText() const;
    // The end of the selection the cursor is not at; the cursor without one.
    int Anchor() const noexcept;
    bool AllSelected() const noexcept { return !text_.isEmpty() && selStart_ == 0 && selEnd_ == Length(); }
    bool CanUndo() const noexcept { return undoState_ > 0; }
    bool CanRedo() const noexcept { return undoState_ < static_cast<int>(history_.size()); }

    // A new text: no selection, the cursor at the end, no history.
    void SetText(const QString& text);

    // Cursor and selection. `mark` extends the selection from its anchor.
    void MoveCursor(int pos, bool mark);
    void SetSelection(int start, int length);
    void SelectAll();
    void Deselect();
    void Home(bool mark) { MoveCursor(0, mark); }
    void End(bool mark) { MoveCursor(Length(), mark); }
    void CursorForward(bool mark, int steps);
    void CursorWordForward(bool mark) { MoveCursor(NextWord(cursor_), mark); }
    void CursorWordBackward(bool mark) { MoveCursor(PreviousWord(cursor_), mark); }
    void SelectWordAt(int pos);

    // Edits; each replaces the selection where there is one.
    void Insert(const QString& text);
    // A paste: its own step in the history.
    void Paste(const QString& text);
    void Backspace();
    // The selection, or the character (a whole grapheme) after the cursor.
    void Delete();
    void Undo();
    void Redo();
    // The next edit starts a new undo step.
    void Separate() noexcept { separator_ = true; }

    // An input method's edit: when text is coming in, the selection goes;
    // then `replaceLength` characters from `replaceFrom` (relative to the
    // cursor) give way to `commit`, and a selection the method asks for is
    // made last.
    struct InputMethodEdit {
        bool input = false;
        QString commit;
        int replaceFrom = 0, replaceLength = 0;
        bool select = false;
        int selectStart = 0, selectLength = 0;
    };
    void InputMethod(const InputMethodEdit& edit);

    // Boundaries as Qt's text layout gives them, found near the position.
    int NextGrapheme(int pos) const;
    int PreviousGrapheme(int pos) const;
    int NextWord(int pos) const;
    int PreviousWord(int pos) const;
    // The grapheme boundary at or before `pos`.
    int GraphemeStartAt(int pos) const;

    // Whether the text reads right to left, as Qt's line edit decides it for
    // its text: by the first strong character outside isolates. Known after
    // an edit from the characters around it, unless that character went.
    bool RightToLeft() const;

    // The character Qt's line edit lays out for text_[i]: controls other than
    // tab, and line, paragraph and object replacement marks show as spaces.
    static QChar DisplayChar(QChar c) noexcept;

private:
    enum class Op : std::uint8_t { Separator, Insert, Remove, Delete, RemoveSelection, DeleteSelection, SetSelection };
    struct Record {
        Op op;
        char16_t ch;
        int pos, selStart, selEnd;
    };

    // Starts an edit of about `records` undo records (see UndoRecordLimit).
    void Budget(qsizetype records);
    void DropHistory() noexcept;
    void AddRecord(const Record& r);
    void InternalInsert(const QString& text);
    void InternalDelete(bool wasBackspace);
    void RemoveSelectedText();
    bool AtWordSeparator(int pos) const;
    bool IsSpaceAt(int pos) const;

    // Every change of the text goes through these, to the observer.
    void Removing(int pos, int length);
    void Removed(int pos, int length);
    void Inserted(int pos, int length);
    void Edited(int pos, int removed, int inserted);
    void FindDirection(int from, int to) const;

    // Text changes of one undo or redo, gathered into one edit of the string.
    class Batch;

    static constexpr int NoStrong = -1, IsolatesFirst = -2;

    Observer& observer_;
    QString text_;
    int cursor_ = 0, selStart_ = 0, selEnd_ = 0;
    std::vector<Record> history_;
    int undoState_ = 0;
    bool separator_ = false;
    bool recording_ = true;
    // The first strong character (or NoStrong, IsolatesFirst) and its
    // direction; directionFrom_ >= 0: to be looked for from there on.
    mutable int strongAt_ = NoStrong;
    mutable bool rtl_ = false;
    mutable int directionFrom_ = -1;
};

}  // namespace ui
