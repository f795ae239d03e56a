// A verse record cut into its fields, as the lookup cuts it, and the verse
// input file's records.
#pragma once

#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// The three quoted fields of a record, cut at its first two semicolons, each
// without its quotes; `ok` is false when the record has fewer than two.
template <class Char>
struct RecordFields {
    bool ok = false;
    size_t first = 0, second = 0;  // the semicolons' 0-based positions
    std::basic_string_view<Char> number, reference, text;
};

template <class Char>
RecordFields<Char> SplitRecord(std::basic_string_view<Char> record) {
    RecordFields<Char> f;
    f.first = record.find(Char(';'));
    if (f.first == record.npos || f.first < 2) return f;
    f.second = record.find(Char(';'), f.first + 1);
    if (f.second == record.npos || f.second + 3 > record.size()) return f;
    f.ok = true;
    f.number = record.substr(1, f.first - 2);
    f.reference = record.substr(f.first + 2, f.second - f.first - 3);
    f.text = record.substr(f.second + 2, record.size() - f.second - 3);
    return f;
}
inline RecordFields<char> SplitRecord(const std::string& record) { return SplitRecord(std::string_view(record)); }

// The lines of data/kjv.txt: record k at index k - 1.
inline std::vector<std::string> ReadVerseRecords() {
    std::ifstream file(MERIVAN_KJV_FILE);
    std::vector<std::string> records;
    for (std::string line; std::getline(file, line);) records.push_back(line);
    return records;
}

}  // namespace testsupport
