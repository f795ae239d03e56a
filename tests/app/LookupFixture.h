// Lookups through the real window: the number typed, the button clicked, and
// what the text area or the error box then shows.
#pragma once

#include <map>

#include "AppFixture.h"
#include "VerseRecord.h"

namespace lookuptest {

using guitest::Utf8;

// Record k of the verse input: its reference and its text.
struct Verse {
    std::string reference;
    std::string text;
};
inline const std::map<int, Verse>& Verses() {
    static const std::map<int, Verse> verses = [] {
        std::map<int, Verse> out;
        int k = 0;
        for (const std::string& record : testsupport::ReadVerseRecords()) {
            const auto fields = testsupport::SplitRecord(record);
            out[++k] = {std::string(fields.reference), std::string(fields.text)};
        }
        return out;
    }();
    return verses;
}

// Gives a table entry another text for as long as it lives, so that an
// assertion that ends a test early leaves the table whole for the next ones.
class PatchedEntry {
public:
    PatchedEntry(rtl::UnicodeString& entry, const rtl::UnicodeString& text) : entry_(entry), saved_(entry) {
        entry = text;
    }
    ~PatchedEntry() { entry_ = saved_; }
    PatchedEntry(const PatchedEntry&) = delete;
    PatchedEntry& operator=(const PatchedEntry&) = delete;

private:
    rtl::UnicodeString& entry_;
    rtl::UnicodeString saved_;
};

inline std::string WithoutLineBreaks(std::string s) {
    for (size_t p; (p = s.find("\r\n")) != std::string::npos;) s.erase(p, 2);
    return s;
}

inline std::vector<std::string> SplitLines(const std::string& s) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t p; (p = s.find("\r\n", start)) != std::string::npos; start = p + 2)
        out.push_back(s.substr(start, p - start));
    out.push_back(s.substr(start));
    return out;
}

}  // namespace lookuptest

class Lookup : public MainWindow {
protected:
    void LookUp(const QString& text) {
        Enter(text);
        ClickButton();
    }
    // The five entries of a verse lookup for running number k, the last ones
    // of the text area after `before` entries of the pi-position step.
    void ExpectVerse(int k, size_t before = 0) {
        using namespace lookuptest;
        ASSERT_EQ(Verses().size(), 31102u);
        const Verse& v = Verses().at(k);
        const std::vector<std::string> all = Entries();
        ASSERT_EQ(all.size(), before + 5);
        const std::string* e = all.data() + before;
        EXPECT_EQ(e[0], "Verse number is: " + std::to_string(k));
        EXPECT_EQ(e[1], " ");
        EXPECT_EQ(e[2], "Book:Verse referrence is: " + v.reference);
        EXPECT_EQ(e[3], " ");
        EXPECT_EQ(WithoutLineBreaks(e[4]), v.text);
        for (const std::string& line : SplitLines(e[4])) EXPECT_LE(line.size(), 42u) << line;
        EXPECT_TRUE(recorder.boxes.empty());
    }
    void ExpectErrorBox(const std::string& text) {
        ASSERT_EQ(recorder.boxes.size(), 1u);
        const ui::TMessageBoxRequest& box = recorder.boxes[0];
        EXPECT_EQ(guitest::Utf8(box.Text), text);
        EXPECT_EQ(guitest::Utf8(box.Caption), "Error");
        EXPECT_EQ(box.Icon, ui::TMessageIcon::Error);
        EXPECT_EQ(box.Buttons, ui::TMessageButtons::OK);
        EXPECT_EQ(box.Modality, ui::TMessageModality::Modal);
        EXPECT_EQ(box.Owner, form);
        EXPECT_EQ(form->Memo1->Lines().Count(), 0);
    }
};
