// Text strings: UTF-16, 1-based positions, reference-counted with copy on write.
#pragma once

#include <atomic>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace rtl {

class UnicodeString {
public:
    UnicodeString() noexcept = default;
    UnicodeString(const char16_t* text);  // NUL-terminated
    UnicodeString(const char16_t* text, int length);
    UnicodeString(std::u16string_view text);
    UnicodeString(const UnicodeString& other) noexcept;
    UnicodeString(UnicodeString&& other) noexcept;
    UnicodeString& operator=(const UnicodeString& other) noexcept;
    UnicodeString& operator=(UnicodeString&& other) noexcept;
    ~UnicodeString();

    // Widens each byte to one UTF-16 unit (ASCII and Latin-1 keep their codes).
    static UnicodeString FromLatin1(std::string_view text);
    // Each ill-formed sequence gives U+FFFD, one per maximal subpart.
    static UnicodeString FromUtf8(std::string_view text);
    // The parts joined, in one block of their total length.
    static UnicodeString Concat(std::initializer_list<std::u16string_view> parts);

    int Length() const noexcept { return rec_ ? rec_->length : 0; }
    bool IsEmpty() const noexcept { return rec_ == nullptr; }
    // Character at 1-based position; positions outside 1..Length() give 0.
    char16_t At(int pos) const noexcept;
    const char16_t* Data() const noexcept { return rec_ ? rec_->chars : u""; }
    std::u16string_view View() const noexcept { return {Data(), static_cast<size_t>(Length())}; }

    // Writable characters; unshares the storage first.
    char16_t* UniqueData();
    // Makes the string `length` units long, keeping the leading characters.
    void SetLength(int length);
    void Clear() noexcept;

    UnicodeString& operator+=(const UnicodeString& tail);
    UnicodeString& operator+=(std::u16string_view tail);
    UnicodeString& operator+=(char16_t c);
    UnicodeString& operator+=(const char16_t* tail) { return *this += std::u16string_view(tail); }

    // Number of strings sharing this storage; 0 for the empty string.
    int RefCount() const noexcept { return rec_ ? rec_->refs.load(std::memory_order_relaxed) : 0; }
    // True when both name the same storage (tests use it to tell copies from shares).
    bool SharesWith(const UnicodeString& other) const noexcept { return rec_ && rec_ == other.rec_; }

    friend bool operator==(const UnicodeString& a, const UnicodeString& b) noexcept { return a.View() == b.View(); }
    friend bool operator==(const UnicodeString& a, std::u16string_view b) noexcept { return a.View() == b; }
    friend UnicodeString operator+(const UnicodeString& a, const UnicodeString& b);

private:
    struct Rec {
        std::atomic<int> refs;
        int length;
        int capacity;
        char16_t chars[1];
    };
    static Rec* Allocate(int capacity);
    void Release() noexcept;
    void Assign(std::u16string_view text);
    void Reserve(int capacity);

    Rec* rec_ = nullptr;
};

// 8-bit text, one byte per character.
using AnsiString = std::string;

// Substring of `count` units from 1-based `index`: an index below 1 counts as 1,
// an index past the end or a count of 0 or less gives the empty string,
// a count past the end is cut to what is there.
UnicodeString Copy(const UnicodeString& s, int index, int count);
// 1-based position of the first `sub` in `s` at or after `offset`; 0 when absent.
int Pos(const UnicodeString& sub, const UnicodeString& s, int offset = 1);
int Pos(char16_t c, const UnicodeString& s, int offset = 1);

std::string ToUtf8(const UnicodeString& s);
// Writes text as UTF-8 to a file descriptor; asks for no memory, so that a
// report can reach the standard error stream when nothing else can.
void WriteUtf8(int fd, std::u16string_view text) noexcept;
// Writes text that is UTF-8 already.
void WriteUtf8(int fd, std::string_view utf8) noexcept;

}  // namespace rtl
