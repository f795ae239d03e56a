// The edit box's text model on its own: what it keeps across edits without
// looking at the whole text again must agree with a look at the whole text.
#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QString>

#include "ui/EditBuffer.h"

namespace {

struct NoObserver : ui::EditBuffer::Observer {
    void Removing(int, int) override {}
    void Inserted(int, int) override {}
};

std::string Codes(const QString& s) {
    std::string out;
    for (QChar c : s) out += QString::number(c.unicode(), 16).toStdString() + " ";
    return out;
}

// The direction follows the first strong character, which the buffer tracks
// through insertions, removals, undo and redo; Qt's own rule looks at the
// whole text each time.
TEST(EditBuffer, TheDirectionAfterEveryEditIsQtsForTheWholeText) {
    const QString pieces[] = {
        "0123", " ",          "abc",        u"\u05e9\u05dc"_qs, u"\u0627\u0644"_qs,
        "-5,",  u"\u2067"_qs, u"\u2069"_qs, u"\U0001F600"_qs,   u"\U00010900"_qs /* Phoenician: right to left */,
        "Z",
    };
    for (const quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        NoObserver observer;
        ui::EditBuffer buffer(observer);
        buffer.SetText(QString(200, u'7'));
        for (int step = 0; step < 1000; ++step) {
            const int length = buffer.Length();
            const int at = static_cast<int>(random.bounded(length + 1));
            switch (random.bounded(6)) {
                case 0:
                case 1:
                    buffer.MoveCursor(at, false);
                    buffer.Insert(pieces[random.bounded(static_cast<int>(std::size(pieces)))]);
                    break;
                case 2:
                    buffer.SetSelection(at, static_cast<int>(random.bounded(length - at + 1)));
                    buffer.Delete();
                    break;
                case 3:
                    buffer.MoveCursor(at, false);
                    buffer.Backspace();
                    break;
                case 4:
                    buffer.Undo();
                    break;
                default:
                    buffer.Redo();
                    break;
            }
            ASSERT_EQ(buffer.RightToLeft(), buffer.Text().isRightToLeft())
                << "step " << step << ": " << Codes(buffer.Text().left(12));
        }
    }
}

// Undo and redo put a removed selection back and take it out again in one
// edit of the string, wherever the cursor was in it.
TEST(EditBuffer, UndoAndRedoOfALargeRemovalRestoreTheTextAndTheSelection) {
    QString text;
    for (int i = 0; i < 200000; ++i) text += QChar(u'a' + i % 26);
    for (const int length : {8000, -8000}) {
        SCOPED_TRACE(length);
        NoObserver observer;
        ui::EditBuffer buffer(observer);
        buffer.SetText(text);
        buffer.SetSelection(100000, length);
        const int start = buffer.SelectionStart(), cursor = buffer.Cursor();
        buffer.Delete();
        ASSERT_EQ(buffer.Length(), text.size() - 8000);
        buffer.Undo();
        EXPECT_TRUE(buffer.Text() == text);
        EXPECT_EQ(buffer.SelectionStart(), start);
        EXPECT_EQ(buffer.SelectionLength(), 8000);
        EXPECT_EQ(buffer.Cursor(), cursor);
        buffer.Redo();
        EXPECT_TRUE(buffer.Text() == text.left(start) + text.mid(start + 8000));
        EXPECT_EQ(buffer.Cursor(), start);
        EXPECT_FALSE(buffer.HasSelection());
    }
}

}  // namespace
