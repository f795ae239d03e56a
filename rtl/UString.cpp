/*
 * Keeps UTF-16 text in one heap block (Rec) that holds a reference count, a length, a capacity and
 * the units followed by a NUL. The empty string is a null rec_, so IsEmpty only tests the pointer.
 * Copies share a block by raising its count. Reserve, SetLength, UniqueData and += write only into
 * a block this string owns alone and that is large enough; otherwise they copy into a new block
 * first. UTF-8 and Latin-1 conversions go in and out, and WriteUtf8 encodes into a stack buffer so
 * it asks for no memory. Lengths above MaxLength raise EOutOfMemory.
 */
#include "rtl/UString.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "rtl/Memory.h"
#include "rtl/SysUtils.h"

namespace rtl {

namespace {

// The longest string, in UTF-16 units: its size in bytes stays an int. A
// longer one is refused as memory that cannot be had.
constexpr size_t MaxLength = std::numeric_limits<int>::max() / 2;

}  // namespace

UnicodeString::Rec* UnicodeString::Allocate(int capacity) {
    // The header, then capacity units plus one more for the closing NUL: chars is declared with
    // one element, but the block runs on past it.
    const size_t bytes = offsetof(Rec, chars) + (static_cast<size_t>(capacity) + 1) * sizeof(char16_t);
    Rec* rec = new (GetMem(bytes)) Rec;
    rec->refs.store(1, std::memory_order_relaxed);
    rec->length = 0;
    rec->capacity = capacity;
    rec->chars[0] = 0;
    return rec;
}

void UnicodeString::Release() noexcept {
    // fetch_sub returns the count before the decrement, so 1 means this string held the last
    // reference and frees the block. rec_ is nulled in every case, which leaves this string empty.
    if (rec_ && rec_->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        rec_->~Rec();
        FreeMem(rec_);
    }
    rec_ = nullptr;
}

// Called only from constructors, while rec_ is still null. Empty text leaves it null, which keeps
// the rule that an empty string has no block.
void UnicodeString::Assign(std::u16string_view text) {
    if (text.size() > MaxLength) RaiseOutOfMemory();
    if (text.empty()) return;
    Rec* rec = Allocate(static_cast<int>(text.size()));
    std::memcpy(rec->chars, text.data(), text.size() * sizeof(char16_t));
    rec->length = static_cast<int>(text.size());
    rec->chars[rec->length] = 0;
    rec_ = rec;
}

UnicodeString::UnicodeString(const char16_t* text) { Assign(std::u16string_view(text)); }
UnicodeString::UnicodeString(const char16_t* text, int length) {
    // A length of zero or less gives the empty string.
    Assign(std::u16string_view(text, length > 0 ? static_cast<size_t>(length) : 0));
}
UnicodeString::UnicodeString(std::u16string_view text) { Assign(text); }

UnicodeString::UnicodeString(const UnicodeString& other) noexcept : rec_(other.rec_) {
    if (rec_) rec_->refs.fetch_add(1, std::memory_order_relaxed);
}
UnicodeString::UnicodeString(UnicodeString&& other) noexcept : rec_(other.rec_) { other.rec_ = nullptr; }

UnicodeString& UnicodeString::operator=(const UnicodeString& other) noexcept {
    // The count is raised before Release, so assigning a string to itself never frees the block it
    // still names.
    if (other.rec_) other.rec_->refs.fetch_add(1, std::memory_order_relaxed);
    Release();
    rec_ = other.rec_;
    return *this;
}

UnicodeString& UnicodeString::operator=(UnicodeString&& other) noexcept {
    // Without this check a self-move would release the block and then null it.
    if (this != &other) {
        Release();
        rec_ = other.rec_;
        other.rec_ = nullptr;
    }
    return *this;
}

UnicodeString::~UnicodeString() { Release(); }

UnicodeString UnicodeString::FromLatin1(std::string_view text) {
    if (text.size() > MaxLength) RaiseOutOfMemory();
    UnicodeString s;
    if (text.empty()) return s;
    // SetLength zero-fills the new block; the loop below then overwrites every unit.
    s.SetLength(static_cast<int>(text.size()));
    char16_t* out = s.rec_->chars;
    for (unsigned char c : text) *out++ = c;
    return s;
}

UnicodeString UnicodeString::Concat(std::initializer_list<std::u16string_view> parts) {
    size_t total = 0;
    for (std::u16string_view p : parts) total += p.size();
    if (total > MaxLength) RaiseOutOfMemory();
    UnicodeString s;
    if (total == 0) return s;
    // The total is computed first, so the parts need only one allocation of exactly their size.
    s.rec_ = Allocate(static_cast<int>(total));
    char16_t* out = s.rec_->chars;
    for (std::u16string_view p : parts) out = std::copy(p.begin(), p.end(), out);
    *out = 0;
    s.rec_->length = static_cast<int>(total);
    return s;
}

// Only the well-formed sequences of the Unicode standard decode: the range of
// the second byte depends on the lead, which keeps out overlong forms (C0, C1,
// E0 80..9F, F0 80..8F), encoded surrogates (ED A0..BF) and values above
// U+10FFFF (F4 90..BF, F5..FF). Anything else gives one U+FFFD per maximal
// subpart: a byte that cannot start a sequence is replaced alone; a valid
// start cut off before its end is replaced as a whole, and decoding resumes at
// the byte that broke it.
UnicodeString UnicodeString::FromUtf8(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    const size_t size = text.size();
    // Example: bytes E0 9F 80. E0 needs A0..BF next, so 9F breaks the sequence after one byte and
    // gives U+FFFD. 9F and 80 cannot start a sequence, so each gives another U+FFFD: three in all.
    // A cut-off E2 82 at the end gives a single U+FFFD.
    for (size_t i = 0; i < size;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        size_t extra;
        char32_t cp;
        unsigned char low = 0x80, high = 0xBF;  // of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        size_t k = 1;
        // The loop step resets the bounds, so only the second byte has the narrowed range and
        // later bytes take 80..BF.
        for (; k <= extra && i + k < size; ++k, low = 0x80, high = 0xBF) {
            const unsigned char t = static_cast<unsigned char>(text[i + k]);
            if (t < low || t > high) break;
            cp = (cp << 6) | (t & 0x3F);
        }
        i += k;
        // k stops at extra + 1 only when every continuation byte was read and fitted its range.
        if (k <= extra) {
            out.push_back(0xFFFD);
        } else if (cp >= 0x10000) {
            // Example: U+1F600 less 0x10000 is 0xF600. Its top ten bits, 0x3D, give D83D, and its
            // low ten bits, 0x200, give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return UnicodeString(std::u16string_view(out));
}

char16_t UnicodeString::At(int pos) const noexcept {
    return (pos >= 1 && pos <= Length()) ? rec_->chars[pos - 1] : char16_t(0);
}

void UnicodeString::Reserve(int capacity) {
    // The block is kept only when this string owns it alone and it already holds capacity units.
    // Otherwise a new block of exactly capacity units takes the leading min(length, capacity)
    // units, so a smaller capacity truncates.
    if (rec_ && rec_->refs.load(std::memory_order_relaxed) == 1 && rec_->capacity >= capacity) return;
    const int keep = Length() < capacity ? Length() : capacity;
    Rec* rec = Allocate(capacity);
    if (keep) std::memcpy(rec->chars, rec_->chars, static_cast<size_t>(keep) * sizeof(char16_t));
    rec->length = keep;
    rec->chars[keep] = 0;
    Release();
    rec_ = rec;
}

char16_t* UnicodeString::UniqueData() {
    if (!rec_) return nullptr;
    // Reserve at the current length copies a shared block and leaves a block owned alone
    // untouched.
    Reserve(rec_->length);
    return rec_->chars;
}

void UnicodeString::SetLength(int length) {
    if (length <= 0) {
        Release();
        return;
    }
    if (length == Length() && RefCount() == 1) return;
    Reserve(length);
    // Units added by growing are zeroed; the old ones are kept.
    for (int i = rec_->length; i < length; ++i) rec_->chars[i] = 0;
    rec_->length = length;
    rec_->chars[length] = 0;
}

void UnicodeString::Clear() noexcept { Release(); }

UnicodeString& UnicodeString::operator+=(std::u16string_view tail) {
    if (tail.empty()) return *this;
    const int old = Length();
    // Written as a subtraction so that old + tail.size() cannot overflow before the test.
    if (MaxLength - static_cast<size_t>(old) < tail.size()) RaiseOutOfMemory();
    const int need = old + static_cast<int>(tail.size());
    // Tail may point into our own storage: keep it alive while we grow.
    UnicodeString keepAlive(*this);
    // keepAlive holds one reference, so a block this string owns alone now counts 2; only a count
    // above 2 means another string shares it.
    if (!rec_ || rec_->refs.load(std::memory_order_relaxed) > 2 || rec_->capacity < need) {
        int cap = need;
        // Doubling applies only when the capacity is short. Example: old 10 with capacity 10,
        // appending 3, gives capacity 20. A block that is only shared is copied at exactly need.
        if (rec_ && rec_->capacity < need && old > 0) cap = need < old * 2 ? old * 2 : need;
        Rec* rec = Allocate(cap);
        if (old) std::memcpy(rec->chars, rec_->chars, static_cast<size_t>(old) * sizeof(char16_t));
        rec->length = old;
        // This drops only this string's reference. keepAlive still holds the old block, so tail
        // stays readable until the copy below.
        Release();
        rec_ = rec;
    }
    std::memmove(rec_->chars + old, tail.data(), tail.size() * sizeof(char16_t));
    rec_->length = need;
    rec_->chars[need] = 0;
    return *this;
}

UnicodeString& UnicodeString::operator+=(const UnicodeString& tail) {
    if (IsEmpty()) {
        *this = tail;
        return *this;
    }
    return *this += tail.View();
}

UnicodeString& UnicodeString::operator+=(char16_t c) { return *this += std::u16string_view(&c, 1); }

UnicodeString operator+(const UnicodeString& a, const UnicodeString& b) {
    // With one side empty the result shares the other side's block.
    if (a.IsEmpty()) return b;
    if (b.IsEmpty()) return a;
    UnicodeString r;
    // Both appends then fit in this block, which r owns alone, so neither of them allocates again.
    r.Reserve(a.Length() + b.Length());
    r += a.View();
    r += b.View();
    return r;
}

UnicodeString Copy(const UnicodeString& s, int index, int count) {
    const int len = s.Length();
    if (index < 1) index = 1;
    if (index > len || count <= 0) return UnicodeString();
    // Example: Copy on "hello" with index 2 and count 10 cuts count to 4 and gives "ello".
    if (count > len - index + 1) count = len - index + 1;
    // The whole string is returned as a share, not a copy.
    if (index == 1 && count == len) return s;
    return UnicodeString(s.Data() + (index - 1), count);
}

int Pos(const UnicodeString& sub, const UnicodeString& s, int offset) {
    // An empty sub, or an offset outside 1..Length(), gives 0 without a search.
    if (sub.IsEmpty() || offset < 1 || offset > s.Length()) return 0;
    const size_t at = s.View().find(sub.View(), static_cast<size_t>(offset - 1));
    return at == std::u16string_view::npos ? 0 : static_cast<int>(at) + 1;
}

int Pos(char16_t c, const UnicodeString& s, int offset) {
    if (offset < 1 || offset > s.Length()) return 0;
    const size_t at = s.View().find(c, static_cast<size_t>(offset - 1));
    return at == std::u16string_view::npos ? 0 : static_cast<int>(at) + 1;
}

namespace {

// Calls `put(bytes, count)` for each code point of `v` in UTF-8; a lone
// surrogate becomes U+FFFD.
template <class Put>
void EncodeUtf8(std::u16string_view v, Put put) {
    for (size_t i = 0; i < v.size(); ++i) {
        char32_t cp = v[i];
        // A high surrogate joins the next unit only when that unit is a low surrogate; any other
        // surrogate becomes U+FFFD.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < v.size() && v[i + 1] >= 0xDC00 && v[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (v[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        char b[4];
        if (cp < 0x80) {
            b[0] = static_cast<char>(cp);
            put(b, 1);
        } else if (cp < 0x800) {
            b[0] = static_cast<char>(0xC0 | (cp >> 6));
            b[1] = static_cast<char>(0x80 | (cp & 0x3F));
            put(b, 2);
        } else if (cp < 0x10000) {
            // Example: U+20AC gives E0|2 = E2, 80|02 = 82 and 80|2C = AC.
            b[0] = static_cast<char>(0xE0 | (cp >> 12));
            b[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            b[2] = static_cast<char>(0x80 | (cp & 0x3F));
            put(b, 3);
        } else {
            b[0] = static_cast<char>(0xF0 | (cp >> 18));
            b[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            b[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            b[3] = static_cast<char>(0x80 | (cp & 0x3F));
            put(b, 4);
        }
    }
}

void WriteAll(int fd, const char* bytes, size_t count) noexcept {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        // A write cut short by a signal is tried again. A partial write moves the pointer on and
        // writes the rest.
        if (n < 0 && errno == EINTR) continue;
        // An error or a zero-byte write drops the bytes not yet written.
        if (n <= 0) return;  // nowhere left to report to
        bytes += n;
        count -= static_cast<size_t>(n);
    }
}

}  // namespace

std::string ToUtf8(const UnicodeString& s) {
    std::string out;
    // ASCII needs exactly Length() bytes; other text makes the string grow past this reserve.
    out.reserve(static_cast<size_t>(s.Length()));
    EncodeUtf8(s.View(), [&](const char* b, int n) { out.append(b, static_cast<size_t>(n)); });
    return out;
}

void WriteUtf8(int fd, std::u16string_view text) noexcept {
    char buffer[1024];
    size_t used = 0;
    EncodeUtf8(text, [&](const char* b, int n) {
        // The buffer is written out before a sequence that would overflow it, so each flush holds
        // only whole sequences.
        if (used + static_cast<size_t>(n) > sizeof buffer) {
            WriteAll(fd, buffer, used);
            used = 0;
        }
        std::memcpy(buffer + used, b, static_cast<size_t>(n));
        used += static_cast<size_t>(n);
    });
    WriteAll(fd, buffer, used);
}

// The bytes go out unchanged, with no check that they are UTF-8.
void WriteUtf8(int fd, std::string_view utf8) noexcept { WriteAll(fd, utf8.data(), utf8.size()); }

}  // namespace rtl
