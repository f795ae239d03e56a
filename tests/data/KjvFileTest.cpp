// Checks data/kjv.txt, the verse records the program is built from, against
// the record format, the text rules, the book table and the versification.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "VerseRecord.h"
#include "data/DataSet.h"

namespace {

using DataSet::VerseCount;

// Filled by Parse; number, reference and text are the field contents without their quotes, and
// chapter and verse stay 0 when parsing stops early.
struct Record {
    std::string line;
    std::string number;
    std::string reference;
    std::string text;
    std::string book;
    int chapter = 0;
    int verse = 0;
};

// Collects faults over all records, so one run names the first few of them.
class Faults {
public:
    // Every fault is counted, but only the first ten are kept as text, so a broken file does not
    // flood the output.
    void Add(int k, const std::string& what) {
        if (++count_ <= 10) shown_ += "record " + std::to_string(k) + ": " + what + "\n";
    }
    int Count() const { return count_; }
    const std::string& Shown() const { return shown_; }

private:
    int count_ = 0;
    std::string shown_;
};

// One to five digits with no leading zero: "0" and "007" are refused and the largest value is
// 99999, which covers every running number, chapter and verse.
bool IsDecimal(std::string_view s) {
    return !s.empty() && s.size() <= 5 && s[0] != '0' &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(char c) { return c >= 'a' && c <= 'z'; }
bool IsLetter(char c) { return IsUpper(c) || IsLower(c); }
// Digits, double quotes and the ordinary apostrophe are not text characters; the backquote is the
// one that stands in texts.
bool IsTextChar(char c) { return IsLetter(c) || std::string_view(" !(),-.:;?`").find(c) != std::string_view::npos; }

// Cuts a line at its first two semicolons, as the lookup form does; returns an
// empty string when the line is well formed, else what is wrong with it.
std::string Parse(const std::string& line, Record& r) {
    r.line = line;
    const auto fields = testsupport::SplitRecord(line);
    if (!fields.ok) return "fewer than two semicolons";
    const auto q1 = fields.first, q2 = fields.second;
    // Fewer than two semicolons was refused above, so the line is not empty here; q1 and q2 are
    // the indexes of the two semicolons, and each must have a quote on both sides.
    if (line.front() != '"' || line.back() != '"' || line[q1 - 1] != '"' || line[q1 + 1] != '"' ||
        line[q2 - 1] != '"' || line[q2 + 1] != '"')
        return "quotes around the fields out of place";
    r.number = fields.number;
    r.reference = fields.reference;
    r.text = fields.text;
    if (!IsDecimal(r.number)) return "running number \"" + r.number + "\"";

    const std::string& ref = r.reference;
    const auto colon = ref.find(':');
    // A reference is a three-character book, a space and chapter:verse, from 7 characters ("Gen
    // 1:1") to 11 ("Psa 119:176").
    if (ref.size() < 7 || ref.size() > 11 || ref[3] != ' ' || colon == std::string::npos ||
        !IsDecimal(std::string_view(ref).substr(4, colon - 4)) || !IsDecimal(std::string_view(ref).substr(colon + 1)))
        return "reference \"" + ref + "\"";
    r.book = ref.substr(0, 3);
    // stoi cannot fail here, because both parts passed IsDecimal.
    r.chapter = std::stoi(ref.substr(4, colon - 4));
    r.verse = std::stoi(ref.substr(colon + 1));
    return {};
}

class KjvFile : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::ifstream in(MERIVAN_SOURCE_DIR "/data/kjv.txt", std::ios::binary);
        ASSERT_TRUE(in) << "cannot open data/kjv.txt";
        std::ostringstream all;
        all << in.rdbuf();
        content_ = new std::string(all.str());
        records_ = new std::vector<Record>;
        parseFaults_ = new Faults;
        std::size_t start = 0;
        // A final line without a line break still becomes a record, and a closing line break adds
        // no empty record, because the loop stops once start reaches the end.
        while (start < content_->size()) {
            auto end = content_->find('\n', start);
            if (end == std::string::npos) end = content_->size();
            Record r;
            const std::string fault = Parse(content_->substr(start, end - start), r);
            // A faulty record is still stored, so record numbers keep matching line positions for
            // the later tests.
            if (!fault.empty()) parseFaults_->Add(static_cast<int>(records_->size()) + 1, fault);
            records_->push_back(std::move(r));
            start = end + 1;
        }
    }
    static void TearDownTestSuite() {
        delete content_;
        delete records_;
        delete parseFaults_;
    }

    // Record k, counted from 1 as the running numbers are.
    static const Record& At(int k) { return records_->at(static_cast<std::size_t>(k - 1)); }
    static const std::vector<Record>& All() { return *records_; }

    static std::string* content_;
    static std::vector<Record>* records_;
    static Faults* parseFaults_;
};

std::string* KjvFile::content_ = nullptr;
std::vector<Record>* KjvFile::records_ = nullptr;
Faults* KjvFile::parseFaults_ = nullptr;

struct Book {
    std::string abbreviation;
    int chapters;
    int verses;
    int first;
};

// The book table, data/kjv-books.tsv: the one the import checks against.
const std::vector<Book>& Books() {
    // Read once, on the first call; lines starting with '#' are skipped and the name column is
    // dropped. A malformed row is reported and left out, so the failure shows in whichever test
    // first asks for the table.
    static const std::vector<Book> books = [] {
        std::vector<Book> out;
        std::ifstream in(MERIVAN_SOURCE_DIR "/data/kjv-books.tsv");
        EXPECT_TRUE(in) << "cannot open data/kjv-books.tsv";
        for (std::string line; std::getline(in, line);) {
            if (line.starts_with('#')) continue;
            std::istringstream fields(line);
            std::string name;
            Book b;
            if (!std::getline(fields, name, '\t') || !std::getline(fields, b.abbreviation, '\t') ||
                !(fields >> b.chapters >> b.verses >> b.first)) {
                ADD_FAILURE() << "book table line: " << line;
                continue;
            }
            out.push_back(b);
        }
        return out;
    }();
    return books;
}

// Linear search that returns -1 when the book is absent; the row order of the table is the book
// order that the sequence test relies on.
int BookIndex(const std::string& abbreviation) {
    for (std::size_t i = 0; i < Books().size(); ++i)
        if (abbreviation == Books()[i].abbreviation) return static_cast<int>(i);
    return -1;
}

TEST_F(KjvFile, HoldsOneRecordPerLfLine) {
    ASSERT_FALSE(content_->empty());
    EXPECT_EQ(content_->back(), '\n') << "the last record has no line end";
    EXPECT_EQ(content_->find('\r'), std::string::npos) << "CR in the file";
    EXPECT_EQ(static_cast<int>(All().size()), VerseCount);
}

TEST_F(KjvFile, EveryRecordHasTheSevenFields) {
    EXPECT_EQ(parseFaults_->Count(), 0) << parseFaults_->Shown();

    Faults faults;
    for (int k = 1; k <= static_cast<int>(All().size()); ++k) {
        const Record& r = At(k);
        if (r.number != std::to_string(k)) faults.Add(k, "running number " + r.number);
        if (r.text.find('"') != std::string::npos) faults.Add(k, "double quote in the text");
        // The 8 is six quotes plus two semicolons; record 1 is 70 long with a 1-digit number and a
        // 7-character reference, so its text has 54 characters.
        if (r.line.size() != r.number.size() + r.reference.size() + r.text.size() + 8)
            faults.Add(k, "length is not the sum of its fields");
        // The reader finds the separators at fixed ranges of positions (from 1).
        const auto p1 = r.line.find(';') + 1;
        const auto p2 = r.line.find(';', p1) + 1;
        if (p1 < 4 || p1 > 8 || p2 < 14 || p2 > 22)
            faults.Add(k, "separators at " + std::to_string(p1) + " and " + std::to_string(p2));
    }
    EXPECT_EQ(faults.Count(), 0) << faults.Shown();
}

TEST_F(KjvFile, TextsKeepToTheirAlphabetAndShape) {
    Faults faults;
    for (int k = 1; k <= static_cast<int>(All().size()); ++k) {
        const std::string& t = At(k).text;
        // The bounds are the extremes of the file: "Jesus wept." has 11 characters, and record
        // 12827 (548 long, 5 digits, 7-character reference) has 548-5-7-8=528.
        if (t.size() < 11 || t.size() > 528) {
            faults.Add(k, "text of " + std::to_string(t.size()) + " characters");
            continue;
        }
        for (char c : t)
            if (!IsTextChar(c)) {
                // Only the first bad character of a text is reported.
                faults.Add(k, std::string("character code ") + std::to_string(static_cast<unsigned char>(c)));
                break;
            }
        if (t.front() == ' ' || t.back() == ' ' || t.find("  ") != std::string::npos) faults.Add(k, "stray space");
        if (!IsUpper(t.front()) && t.front() != '(') faults.Add(k, std::string("text begins with ") + t.front());
        if (!IsLetter(t.back()) && std::string_view(".,;:?!)").find(t.back()) == std::string_view::npos)
            faults.Add(k, std::string("text ends with ") + t.back());
    }
    EXPECT_EQ(faults.Count(), 0) << faults.Shown();
}

TEST_F(KjvFile, AbbreviationsHaveTheirTwoForms) {
    int plain = 0;
    int numbered = 0;
    for (const Book& b : Books()) {
        const std::string& a = b.abbreviation;
        // Either capital plus two lowercase letters ("Gen") or a digit 1 to 3, a capital and a
        // lowercase letter ("2Ki"); 49 plus 17 makes the 66 rows.
        if (IsUpper(a[0]) && IsLower(a[1]) && IsLower(a[2]))
            ++plain;
        else if (a[0] >= '1' && a[0] <= '3' && IsUpper(a[1]) && IsLower(a[2]))
            ++numbered;
        else
            ADD_FAILURE() << "abbreviation " << a;
        EXPECT_TRUE(a[0] != '3' || a == "3Jo") << a;
    }
    EXPECT_EQ(plain, 49);
    EXPECT_EQ(numbered, 17);
}

TEST_F(KjvFile, BooksMatchTheBookTable) {
    struct Seen {
        int chapters = 0;
        int verses = 0;
        int first = 0;
    };
    std::map<std::string, Seen> seen;
    Faults faults;
    for (int k = 1; k <= static_cast<int>(All().size()); ++k) {
        const Record& r = At(k);
        if (BookIndex(r.book) < 0) faults.Add(k, "book " + r.book + " not in the table");
        Seen& s = seen[r.book];
        // The first record seen for a book gives its starting running number; chapters keeps the
        // highest chapter, which equals the chapter count only because the sequence test below
        // forbids gaps.
        if (s.first == 0) s.first = k;
        ++s.verses;
        s.chapters = std::max(s.chapters, r.chapter);
    }
    EXPECT_EQ(faults.Count(), 0) << faults.Shown();

    int chapters = 0;
    int verses = 0;
    int expectedFirst = 1;
    for (const Book& b : Books()) {
        // operator[] gives a zeroed entry for a book that never appears, so a missing book fails
        // on all three counts.
        const Seen& s = seen[b.abbreviation];
        EXPECT_EQ(s.chapters, b.chapters) << b.abbreviation;
        EXPECT_EQ(s.verses, b.verses) << b.abbreviation;
        EXPECT_EQ(s.first, b.first) << b.abbreviation;
        EXPECT_EQ(b.first, expectedFirst) << "book table row " << b.abbreviation;
        // Rows must be contiguous: Gen starts at 1 with 1533 verses, so Exo must start at 1534.
        expectedFirst = b.first + b.verses;
        chapters += b.chapters;
        verses += b.verses;
    }
    EXPECT_EQ(chapters, 1189);
    EXPECT_EQ(verses, VerseCount);
    EXPECT_EQ(seen["Mal"].first + seen["Mal"].verses - 1, 23145) << "end of the Old Testament";
}

TEST_F(KjvFile, EachReferenceFollowsItsPredecessor) {
    ASSERT_EQ(parseFaults_->Count(), 0);
    Faults faults;
    const Record* prev = nullptr;
    int chapterStart = 1;  // running number of verse 1 of the current chapter
    int bookStart = 1;
    for (int k = 1; k <= static_cast<int>(All().size()); ++k) {
        const Record& r = At(k);
        bool ok;
        // The first record must be Gen 1:1; after that a record either goes on to the next verse,
        // or to verse 1 of the next chapter, or to 1:1 of the book in the next table row.
        if (prev == nullptr)
            ok = r.reference == "Gen 1:1";
        else if (r.book == prev->book && r.chapter == prev->chapter)
            ok = r.verse == prev->verse + 1;
        else if (r.book == prev->book)
            ok = r.chapter == prev->chapter + 1 && r.verse == 1;
        else
            ok = BookIndex(r.book) == BookIndex(prev->book) + 1 && r.chapter == 1 && r.verse == 1;
        if (!ok) faults.Add(k, r.reference + " after " + (prev ? prev->reference : "nothing"));
        // The starts are updated before the checks, so a verse 1 checks against itself:
        // chapterStart + 1 - 1 == k.
        if (r.verse == 1) chapterStart = k;
        if (r.chapter == 1 && r.verse == 1) bookStart = k;
        // The running number is the book's first plus the verses before it in the book.
        const int b = BookIndex(r.book);
        if (b >= 0 && bookStart != Books()[static_cast<std::size_t>(b)].first)
            faults.Add(k, "book " + r.book + " starts at " + std::to_string(bookStart));
        if (chapterStart + r.verse - 1 != k)
            faults.Add(k, "verse " + std::to_string(r.verse) + " off its chapter's start");
        prev = &r;
    }
    EXPECT_EQ(faults.Count(), 0) << faults.Shown();
    EXPECT_EQ(All().back().reference, "Rev 22:21");
}

TEST_F(KjvFile, VersificationGivesTheCheckValues) {
    std::map<std::pair<std::string, int>, int> versesOf;
    std::map<std::string, int> chaptersOf;
    for (const Record& r : All()) {
        // The highest verse per chapter stands for the verse count, which holds because the
        // sequence test forbids gaps and skips.
        versesOf[{r.book, r.chapter}] = std::max(versesOf[{r.book, r.chapter}], r.verse);
        chaptersOf[r.book] = std::max(chaptersOf[r.book], r.chapter);
    }
    struct Check {
        const char* book;
        int chapter;
        int verses;
    };
    const Check checks[] = {
        {"Psa", 119, 176}, {"Psa", 117, 2}, {"Psa", 3, 8},   {"Psa", 51, 19}, {"Joe", 2, 32},
        {"Mal", 4, 6},     {"Gen", 31, 55}, {"Num", 16, 50}, {"Act", 19, 41}, {"Rom", 16, 27},
        {"2Co", 13, 14},   {"Rev", 12, 17}, {"3Jo", 1, 14},
    };
    for (const Check& c : checks) EXPECT_EQ((versesOf[{c.book, c.chapter}]), c.verses) << c.book << ' ' << c.chapter;
    EXPECT_EQ(chaptersOf["Joe"], 3);
    EXPECT_EQ(chaptersOf["Mal"], 4);

    // minmax_element returns the first smallest and the last largest entry in map order, so the
    // count below is what proves that only one chapter has two verses.
    const auto [fewest, most] = std::minmax_element(versesOf.begin(), versesOf.end(),
                                                    [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(most->first, (std::pair<std::string, int>{"Psa", 119}));
    EXPECT_EQ(most->second, 176);
    EXPECT_EQ(fewest->second, 2);
    EXPECT_EQ(std::count_if(versesOf.begin(), versesOf.end(), [](const auto& e) { return e.second == 2; }), 1)
        << "only Psalm 117 has two verses";
    EXPECT_EQ(versesOf.size(), 1189u);
}

TEST_F(KjvFile, Psalm119SectionsOpenWithTheirHeadings) {
    const char* const headings[] = {
        "ALEPH", "BETH", "GIMEL", "DALETH", "HE",  "VAU", "ZAIN",   "CHETH", "TETH", "JOD",   "CAPH",
        "LAMED", "MEM",  "NUN",   "SAMECH", "AIN", "PE",  "TZADDI", "KOPH",  "RESH", "SCHIN", "TAU",
    };
    const int psalm119 = 15900;  // running number of Psa 119:1
    ASSERT_EQ(At(psalm119).reference, "Psa 119:1");
    for (int verse = 1; verse <= 176; ++verse) {
        const std::string& text = At(psalm119 + verse - 1).text;
        // Psalm 119 has 22 sections of 8 verses: verses 1, 9, ..., 169 open a section, and verse/8
        // picks the heading (1 gives 0, ALEPH; 169 gives 21, TAU). Every heading is tried on every
        // verse, so a heading in the wrong verse also fails.
        const bool opensSection = verse % 8 == 1;
        for (const char* h : headings) {
            const bool here = opensSection && std::string(h) == headings[verse / 8];
            EXPECT_EQ(text.starts_with(std::string(h) + ". "), here)
                << "Psa 119:" << verse << ": " << text.substr(0, 20);
        }
        if (opensSection) {
            // The character after "HEADING. " must be an uppercase letter, so the heading is
            // followed by the verse itself.
            EXPECT_TRUE(IsUpper(text[std::string(headings[verse / 8]).size() + 2])) << "Psa 119:" << verse;
        }
    }
}

TEST_F(KjvFile, EdgeRecordsStandWhereExpected) {
    struct Edge {
        int k;
        const char* reference;
        int length;  // 0: not fixed
        const char* textStart;
    };
    // Records where the book changes, where the running number gains a digit, and where Psalm
    // 119's references grow to three-digit verses.
    const Edge edges[] = {
        {1, "Gen 1:1", 70, "In the beginning"},
        {9, "Gen 1:9", 0, ""},
        {10, "Gen 1:10", 0, ""},
        {9999, "2Ki 17:15", 0, ""},
        {10000, "2Ki 17:16", 0, ""},
        {1533, "Gen 50:26", 0, ""},
        {1534, "Exo 1:1", 0, ""},
        {23145, "Mal 4:6", 0, ""},
        {23146, "Mat 1:1", 0, ""},
        {30698, "Jud 1:25", 0, ""},
        {30699, "Rev 1:1", 0, ""},
        {31102, "Rev 22:21", 79, "The grace of our Lord"},
        {22511, "Amo 9:15", 0, ""},
        {22512, "Oba 1:1", 0, ""},
        {22532, "Oba 1:21", 0, ""},
        {22533, "Jon 1:1", 0, ""},
        {12827, "Est 8:9", 548, "Then were the king`s scribes"},
        {26559, "Joh 11:35", 33, "Jesus wept."},
        {15998, "Psa 119:99", 0, ""},
        {15999, "Psa 119:100", 0, ""},
        {16075, "Psa 119:176", 0, "I have gone astray"},
    };
    for (const Edge& e : edges) {
        const Record& r = At(e.k);
        EXPECT_EQ(r.reference, e.reference) << "record " << e.k;
        if (e.length != 0) {
            EXPECT_EQ(static_cast<int>(r.line.size()), e.length) << "record " << e.k;
        }
        EXPECT_TRUE(r.text.starts_with(e.textStart)) << "record " << e.k << ": " << r.text;
    }
    EXPECT_TRUE(At(1).line.starts_with("\"1\";\"Gen 1:1\";\"In the beginning"));
    EXPECT_EQ(At(26559).text, "Jesus wept.");

    // The number of digits grows at 10 and 10000 only where expected.
    EXPECT_EQ(At(9).number.size(), 1u);
    EXPECT_EQ(At(10).number.size(), 2u);
    EXPECT_EQ(At(9999).number.size(), 4u);
    EXPECT_EQ(At(10000).number.size(), 5u);
}

TEST_F(KjvFile, ExtremesBelongToTheirRecords) {
    std::vector<int> over500;
    std::vector<int> longReferences;
    // The start value exceeds every line, the longest being 548, so the first record always
    // replaces it.
    std::size_t shortest = 1000;
    int shortestAt = 0;
    std::size_t longestHead = 0;
    int longestHeadAt = 0;
    for (int k = 1; k <= static_cast<int>(All().size()); ++k) {
        const Record& r = At(k);
        if (r.line.size() > 500) over500.push_back(k);
        if (r.reference.size() == 11) longReferences.push_back(k);
        if (r.line.size() < shortest) {
            shortest = r.line.size();
            shortestAt = k;
        }
        // Up to and including the text's opening quote.
        const std::size_t head = r.line.size() - r.text.size() - 1;
        if (head > longestHead) {
            longestHead = head;
            longestHeadAt = k;
        }
    }
    EXPECT_EQ(over500, std::vector<int>{12827});
    EXPECT_EQ(shortestAt, 26559);
    EXPECT_EQ(shortest, 33u);
    EXPECT_EQ(longestHead, 23u);
    EXPECT_EQ(longestHeadAt, 15999);
    // Psa 119:100 to 119:176 are the only 11-character references, which makes 77.
    ASSERT_EQ(longReferences.size(), 77u);
    EXPECT_EQ(longReferences.front(), 15999);
    EXPECT_EQ(longReferences.back(), 16075);
    for (int k : longReferences) EXPECT_EQ(At(k).book + " " + std::to_string(At(k).chapter), "Psa 119") << k;
}

TEST_F(KjvFile, CuttingAtTheFirstTwoSemicolonsKeepsTheTextWhole) {
    struct Cut {
        int k;
        const char* reference;
        int semicolons;
        int colons;
    };
    const Cut cuts[] = {
        {16075, "Psa 119:176", 2, 0},
        {2635, "Exo 38:1", 2, 1},
    };
    for (const Cut& c : cuts) {
        const Record& r = At(c.k);
        EXPECT_EQ(r.reference, c.reference);
        EXPECT_EQ(std::count(r.text.begin(), r.text.end(), ';'), c.semicolons) << c.reference;
        EXPECT_EQ(std::count(r.text.begin(), r.text.end(), ':'), c.colons) << c.reference;
        // Semicolons and colons inside the text do not move the cut, because only the first two
        // semicolons split the line, so rebuilding the line from its fields gives it back exactly.
        EXPECT_EQ(r.line, "\"" + r.number + "\";\"" + r.reference + "\";\"" + r.text + "\"");
    }
}

TEST_F(KjvFile, TextMarksAppearWhereTheVersionHasThem) {
    EXPECT_EQ(At(3279).reference, "Lev 18:27");
    EXPECT_EQ(At(3279).text.front(), '(');
    EXPECT_EQ(At(589).reference, "Gen 23:17");
    EXPECT_TRUE(IsLetter(At(589).text.back()));
    EXPECT_EQ(At(2765).reference, "Lev 2:2");
    EXPECT_NE(At(2765).text.find('`'), std::string::npos);
    EXPECT_EQ(At(2471).reference, "Exo 32:32");
    EXPECT_NE(At(2471).text.find("--"), std::string::npos);

    // A parenthesis opened in one verse may close in a later one, but read in
    // order they pair up and never nest.
    EXPECT_EQ(At(4708).reference, "Num 31:43");
    EXPECT_EQ(At(4711).reference, "Num 31:46");
    int depth = 0;
    Faults faults;
    for (int k = 1; k <= static_cast<int>(All().size()); ++k)
        for (char c : At(k).text) {
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            // Depth may only be 0 or 1; clamping after a fault keeps one stray parenthesis from
            // being reported again on every later one.
            if (depth < 0 || depth > 1) {
                faults.Add(k, "parenthesis depth " + std::to_string(depth));
                depth = std::clamp(depth, 0, 1);
            }
        }
    EXPECT_EQ(faults.Count(), 0) << faults.Shown();
    EXPECT_EQ(depth, 0);
    // Num 31:43 opens a parenthesis that only closes in 31:46.
    EXPECT_EQ(std::count(At(4708).text.begin(), At(4708).text.end(), ')'), 0);
    EXPECT_EQ(std::count(At(4711).text.begin(), At(4711).text.end(), '('), 0);

    // Verses 8, 15, 21 and 31 of Psalm 107 share one refrain.
    const int psalm107 = 15701;  // running number of Psa 107:1
    ASSERT_EQ(At(psalm107).reference, "Psa 107:1");
    for (int verse : {15, 21, 31})
        EXPECT_EQ(At(psalm107 + verse - 1).text, At(psalm107 + 7).text) << "Psa 107:" << verse;
}

// Counts of this edition; a different printing of the version differs in a few
// hyphens and spaces, so these pin the file we ship rather than the version.
TEST_F(KjvFile, EditionCountsStayAsImported) {
    long long totalChars = 0, textChars = 0;
    int backquotes = 0, backquoteTexts = 0, semicolons = 0, semicolonTexts = 0;
    int colons = 0, colonTexts = 0, hyphens = 0, hyphenTexts = 0, dashes = 0;
    int parenStart = 0, letterEnd = 0, over250 = 0, of250 = 0, of251 = 0;
    int first250 = 0, first251 = 0;
    std::map<std::string, int> textUses;
    for (int k = 1; k <= static_cast<int>(All().size()); ++k) {
        const Record& r = At(k);
        const std::string& t = r.text;
        totalChars += static_cast<long long>(r.line.size());
        textChars += static_cast<long long>(t.size());
        // Adds every occurrence of c, and one per text that holds it at least once.
        const auto tally = [&t](char c, int& n, int& texts) {
            const int here = static_cast<int>(std::count(t.begin(), t.end(), c));
            n += here;
            texts += here > 0;
        };
        tally('`', backquotes, backquoteTexts);
        tally(';', semicolons, semicolonTexts);
        tally(':', colons, colonTexts);
        tally('-', hyphens, hyphenTexts);
        dashes += t.find("--") != std::string::npos;
        parenStart += t.front() == '(';
        letterEnd += IsLetter(t.back());
        over250 += r.line.size() > 250;
        // The post-increment is 0 only on the first match, so first250 and first251 keep the
        // earliest record of that length.
        if (r.line.size() == 250 && of250++ == 0) first250 = k;
        if (r.line.size() == 251 && of251++ == 0) first251 = k;
        ++textUses[t];
    }
    int sharedTexts = 0, sharingRecords = 0;
    // Counts each text that appears in more than one record, and the total number of records that
    // share such texts.
    for (const auto& [text, uses] : textUses)
        if (uses > 1) {
            ++sharedTexts;
            sharingRecords += uses;
        }

    struct Count {
        const char* what;
        long long expected;
        long long actual;
    };
    const Count counts[] = {
        {"characters in all records", 4759106, totalChars},
        {"characters in the texts", 4106878, textChars},
        {"backquotes", 1997, backquotes},
        {"texts with a backquote", 1779, backquoteTexts},
        {"semicolons in texts", 10139, semicolons},
        {"texts with a semicolon", 8701, semicolonTexts},
        {"colons in texts", 12721, colons},
        {"texts with a colon", 11463, colonTexts},
        {"hyphens", 53, hyphens},
        {"texts with a hyphen", 51, hyphenTexts},
        {"texts with a dash", 1, dashes},
        {"texts opening with a parenthesis", 71, parenStart},
        {"texts ending with a letter", 6, letterEnd},
        {"texts in more than one record", 119, sharedTexts},
        {"records sharing a text", 389, sharingRecords},
        {"records over 250 characters", 1971, over250},
        {"records of exactly 250 characters", 48, of250},
        {"first record of exactly 250 characters", 466, first250},
        {"records of exactly 251 characters", 50, of251},
        {"first record of exactly 251 characters", 1302, first251},
    };
    for (const Count& c : counts) EXPECT_EQ(c.actual, c.expected) << c.what;
}

}  // namespace
