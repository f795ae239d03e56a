#include "bigint/cHugeInt.h"

#include <bit>
#include <cstddef>
#include <cstring>
#include <string>

#include "bigint/Limbs.h"
#include "rtl/Memory.h"
#include "rtl/SysUtils.h"

static_assert(std::endian::native == std::endian::little, "words and limbs are laid out least significant first");
static_assert(sizeof(cHugeInt::HugeWord) == 16);
static_assert(sizeof(cHugeInt::HugeInt) == 17 && offsetof(cHugeInt::HugeInt, Value) == 1);

namespace cHugeInt {

namespace {

[[noreturn]] void AssertionFailed(int line) {
    const std::string message = "Assertion failure (cHugeInt, line " + std::to_string(line) + ")";
    throw rtl::EAssertionFailed(rtl::UnicodeString::FromLatin1(message));
}

// The check stands before the routine changes anything; the message names this line.
#define HUGE_ASSERT(condition)                       \
    do {                                             \
        if (!(condition)) AssertionFailed(__LINE__); \
    } while (0)

[[noreturn]] void RaiseIntOverflow() { throw rtl::EIntOverflow(rtl::UnicodeString(u"Integer overflow")); }

[[noreturn]] void RaiseDivByZeroError() { throw rtl::EDivByZero(rtl::UnicodeString(u"Division by zero")); }

[[noreturn]] void RaiseRangeError() { throw rtl::ERangeError(rtl::UnicodeString(u"Range error")); }

[[noreturn]] void RaiseConvertError() { throw rtl::EConvertError(rtl::UnicodeString(u"Convert error")); }

// Bytes of a block of Size words, as a signed 32-bit count: 2^29 words or more overflow.
int32_t ByteCount(int32_t Size) {
    int32_t bytes;
    if (__builtin_mul_overflow(Size, HugeWordElementSize, &bytes)) RaiseIntOverflow();
    return bytes;
}

int32_t BitCount(const HugeWord& A) {
    int32_t bits;
    if (__builtin_mul_overflow(A.Used, HugeWordElementBits, &bits)) RaiseIntOverflow();
    return bits;
}

inline uint32_t* Words(const HugeWord& A) { return static_cast<uint32_t*>(A.Data); }

}  // namespace

// ---------------------------------------------------------------------------
// Storage

void HugeWordInit(HugeWord& A) {
    A.Used = 0;
    A.Alloc = 0;
    A.Data = nullptr;
}

void HugeWordAlloc(HugeWord& A, int32_t Size) {
    HUGE_ASSERT(Size > 0);
    A.Data = rtl::GetMem(static_cast<size_t>(ByteCount(Size)));
    A.Alloc = Size;
}

void HugeWordAllocZero(HugeWord& A, int32_t Size) {
    HUGE_ASSERT(Size > 0);
    const int32_t bytes = ByteCount(Size);
    void* block = rtl::GetMem(static_cast<size_t>(bytes));
    std::memset(block, 0, static_cast<size_t>(bytes));
    A.Data = block;
    A.Alloc = Size;
}

void HugeWordFree(HugeWord& A) {
    HUGE_ASSERT(A.Alloc > 0);
    HUGE_ASSERT(A.Data != nullptr);
    rtl::FreeMem(A.Data);
    A.Alloc = 0;
    A.Data = nullptr;
}

void HugeWordRealloc(HugeWord& A, int32_t Size) {
    HUGE_ASSERT(Size >= 0);
    const int32_t OldSize = A.Alloc;
    if (Size == OldSize) return;
    if (Size == 0) {
        HugeWordFree(A);
        return;
    }
    if (OldSize == 0) {
        HugeWordAlloc(A, Size);
        return;
    }
    // On failure the old block stays valid and A keeps its fields.
    A.Data = rtl::ReallocMem(A.Data, static_cast<size_t>(ByteCount(Size)));
    A.Alloc = Size;
}

void HugeWordFinalise(HugeWord& A) {
    if (A.Data != nullptr) HugeWordFree(A);
}

void HugeWordSetSize(HugeWord& A, int32_t Size) {
    HUGE_ASSERT(Size >= 0);
    const int32_t OldUsed = A.Used;
    if (Size == OldUsed) return;
    if (Size < OldUsed) {
        // The block is kept, so a value set to 0 and grown again reuses it.
        A.Used = Size;
        return;
    }
    const int32_t OldAlloc = A.Alloc;
    if (OldAlloc == 0) {
        HugeWordAllocZero(A, Size);
        A.Used = Size;
        return;
    }
    if (Size > OldAlloc) {
        int32_t NewAlloc;
        if (__builtin_mul_overflow(OldAlloc, 2, &NewAlloc)) RaiseIntOverflow();
        if (NewAlloc < Size) NewAlloc = Size;
        HugeWordRealloc(A, NewAlloc);
    }
    // Words left over by an earlier shrink come back as zeros too.
    std::memset(Words(A) + OldUsed, 0, static_cast<size_t>(Size - OldUsed) * HugeWordElementSize);
    A.Used = Size;
}

void HugeWordNormalise(HugeWord& A) {
    if (A.Used == 0) return;
    const uint32_t* w = Words(A);
    int32_t count = 0;
    while (count < A.Used && w[A.Used - 1 - count] == 0) ++count;
    if (count > 0) HugeWordSetSize(A, A.Used - count);
}

void HugeWordInitHugeWord(HugeWord& A, const HugeWord& B) {
    if (B.Used == 0) {
        HugeWordInit(A);
        return;
    }
    HugeWordAlloc(A, B.Used);
    A.Used = B.Used;
    std::memcpy(A.Data, B.Data, static_cast<size_t>(B.Used) * HugeWordElementSize);
}

// ---------------------------------------------------------------------------
// Operations

void HugeWordAssignZero(HugeWord& A) { HugeWordSetSize(A, 0); }

void HugeWordAssignOne(HugeWord& A) {
    HugeWordSetSize(A, 1);
    Words(A)[0] = 1;
}

void HugeWordAssignWord32(HugeWord& A, uint32_t B) {
    if (B == 0) {
        HugeWordAssignZero(A);
        return;
    }
    HugeWordSetSize(A, 1);
    Words(A)[0] = B;
}

void HugeWordAssignInt32(HugeWord& A, int32_t B) {
    if (B < 0) RaiseRangeError();
    HugeWordAssignWord32(A, static_cast<uint32_t>(B));
}

void HugeWordAssign(HugeWord& A, const HugeWord& B) {
    if (&A == &B) return;
    HugeWordSetSize(A, B.Used);
    if (B.Used > 0) std::memcpy(A.Data, B.Data, static_cast<size_t>(B.Used) * HugeWordElementSize);
}

bool HugeWordIsZero(const HugeWord& A) { return A.Used == 0; }

bool HugeWordIsOne(const HugeWord& A) { return A.Used == 1 && Words(A)[0] == 1; }

uint32_t HugeWordToWord32(const HugeWord& A) {
    if (A.Used > 1) RaiseRangeError();
    if (A.Used == 0) return 0;
    return Words(A)[0];
}

int32_t HugeWordCompareWord32(const HugeWord& A, uint32_t B) {
    if (A.Used == 0) return B == 0 ? 0 : -1;
    if (A.Used > 1) return 1;
    const uint32_t a = Words(A)[0];
    return a < B ? -1 : (a > B ? 1 : 0);
}

int32_t HugeWordCompare(const HugeWord& A, const HugeWord& B) {
    if (A.Used > B.Used) return 1;
    if (A.Used < B.Used) return -1;
    if (A.Data == B.Data) return 0;
    const uint32_t* a = Words(A);
    const uint32_t* b = Words(B);
    for (int32_t i = A.Used - 1; i >= 0; --i) {
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    }
    return 0;
}

bool HugeWordIsBitSet(const HugeWord& A, int32_t B) {
    if (B < 0) return false;
    if (B >= BitCount(A)) return false;
    return ((Words(A)[B / 32] >> (B % 32)) & 1u) != 0;
}

void HugeWordSetBit(HugeWord& A, int32_t B) {
    if (B < 0) return;
    const int32_t W = B / 32;
    if (W >= A.Used) HugeWordSetSize(A, W + 1);
    Words(A)[W] |= 1u << (B % 32);
}

int32_t HugeWordSetBitScanReverse(const HugeWord& A) {
    BitCount(A);  // the bit count must fit a signed 32-bit index
    const uint32_t* w = Words(A);
    for (int32_t i = A.Used - 1; i >= 0; --i) {
        if (w[i] != 0) return i * 32 + 31 - std::countl_zero(w[i]);
    }
    return -1;
}

void HugeWordShl1(HugeWord& A) {
    const int32_t n = A.Used;
    if (n == 0) return;
    if ((Words(A)[n - 1] & 0x80000000u) != 0) {
        HugeWordSetSize(A, n + 1);
        Words(A)[n] = 1;
    }
    uint32_t* w = Words(A);
    for (int32_t i = n - 1; i >= 1; --i) w[i] = (w[i] << 1) | (w[i - 1] >> 31);
    w[0] <<= 1;
}

void HugeWordAddWord32(HugeWord& A, uint32_t B) {
    if (B == 0) return;
    if (A.Used == 0) {
        HugeWordAssignWord32(A, B);
        return;
    }
    uint32_t* w = Words(A);
    uint64_t carry = B;
    const int32_t n = A.Used;
    for (int32_t i = 0; i < n; ++i) {
        const uint64_t sum = static_cast<uint64_t>(w[i]) + carry;
        w[i] = static_cast<uint32_t>(sum);
        carry = sum >> 32;
        if (carry == 0) return;
    }
    HugeWordSetSize(A, n + 1);
    Words(A)[n] = static_cast<uint32_t>(carry);
}

int32_t HugeWordSubtract(HugeWord& A, const HugeWord& B) {
    if (A.Used == 0) {
        if (B.Used == 0) return 0;
        HugeWordAssign(A, B);
        return -1;
    }
    if (B.Used == 0) return 1;
    const int32_t C = HugeWordCompare(A, B);
    if (C == 0) {
        HugeWordAssignZero(A);
        return 0;
    }
    const HugeWord* larger = &A;
    const HugeWord* smaller = &B;
    if (C < 0) {
        HugeWordSetSize(A, B.Used);
        larger = &B;
        smaller = &A;
    }
    // Read after the growth above, which may have moved A's block.
    uint32_t* a = Words(A);
    const uint32_t* lg = Words(*larger);
    const uint32_t* sm = Words(*smaller);
    const int32_t L = larger->Used;
    const int32_t M = smaller->Used;
    bool borrow = false;
    for (int32_t i = 0; i < M; ++i) {
        const uint64_t V = (uint64_t{1} << 32) + lg[i] - sm[i] - (borrow ? 1 : 0);
        a[i] = static_cast<uint32_t>(V);
        borrow = (V >> 32) == 0;
    }
    if (borrow) {
        for (int32_t i = M; i < L; ++i) {
            const uint32_t old = lg[i];
            a[i] = old - 1;
            if (old != 0) break;
        }
    }
    HugeWordNormalise(A);
    if (A.Used == 0) return 0;
    return C > 0 ? 1 : -1;
}

void HugeWordMultiplyWord8(HugeWord& A, uint8_t B) {
    const int32_t n = A.Used;
    if (n == 0) return;
    if (B == 0) {
        HugeWordAssignZero(A);
        return;
    }
    if (B == 1) return;
    uint32_t* w = Words(A);
    uint64_t V = static_cast<uint64_t>(w[0]) * B;
    w[0] = static_cast<uint32_t>(V);
    for (int32_t i = 1; i < n; ++i) {
        V = (V >> 32) + static_cast<uint64_t>(w[i]) * B;
        w[i] = static_cast<uint32_t>(V);
    }
    const uint32_t carry = static_cast<uint32_t>(V >> 32);
    if (carry > 0) {
        HugeWordSetSize(A, n + 1);
        Words(A)[n] = carry;
    }
}

// ---------------------------------------------------------------------------
// Division

namespace {

// Bit indices of the dividend are signed 32-bit: a dividend of more words than
// this overflows them before the long division starts.
constexpr int32_t MaxDividendWords = INT32_MAX / HugeWordElementBits;

// A, not yet set up, := a copy of B (not 0) in a block of B.Used + 1 words: the
// long division widens its dividend by a word, which then needs no second block.
void InitHugeWordWithSpareWord(HugeWord& A, const HugeWord& B) {
    HugeWordAlloc(A, B.Used + 1);
    A.Used = B.Used;
    std::memcpy(A.Data, B.Data, static_cast<size_t>(B.Used) * HugeWordElementSize);
}

// D is the routine's own copy of the dividend, which is greater than the divisor
// (at least 2); Q and R are zero on entry.
void DivideByWord(const HugeWord& D, uint32_t divisor, HugeWord& Q, HugeWord& R) {
    const int32_t n = D.Used;
    HugeWordSetSize(Q, n);
    const uint32_t* d = Words(D);
    uint32_t* q = Words(Q);
    uint64_t rem = 0;
    for (int32_t i = n - 1; i >= 0; --i) {
        const uint64_t cur = (rem << 32) | d[i];
        q[i] = static_cast<uint32_t>(cur / divisor);
        rem = cur % divisor;
    }
    HugeWordNormalise(Q);
    HugeWordAssignWord32(R, static_cast<uint32_t>(rem));
}

// Schoolbook long division with one quotient word per step (Knuth, TAOCP vol. 2,
// 4.3.1, Algorithm D). D is widened by a word and both copies are shifted so that
// the divisor's top bit is set; this keeps each estimated quotient word at most
// two too large. D and E are the routine's own copies (dividend > divisor, two
// words or more), D with a spare word in its block; Q and R are zero on entry.
void DivideLong(HugeWord& D, HugeWord& E, HugeWord& Q, HugeWord& R) {
    const int32_t n = E.Used;
    const int32_t m = D.Used - n;
    const int shift = std::countl_zero(Words(E)[n - 1]);

    HugeWordSetSize(D, D.Used + 1);  // within the block: no memory is asked for
    uint32_t* u = Words(D);
    uint32_t* v = Words(E);
    if (shift > 0) {
        for (int32_t i = n - 1; i > 0; --i) v[i] = (v[i] << shift) | (v[i - 1] >> (32 - shift));
        v[0] <<= shift;
        for (int32_t i = m + n; i > 0; --i) u[i] = (u[i] << shift) | (u[i - 1] >> (32 - shift));
        u[0] <<= shift;
    }

    HugeWordSetSize(Q, m + 1);
    uint32_t* q = Words(Q);
    const uint64_t vTop = v[n - 1];
    const uint64_t vNext = v[n - 2];
    for (int32_t j = m; j >= 0; --j) {
        const uint64_t num = (static_cast<uint64_t>(u[j + n]) << 32) | u[j + n - 1];
        uint64_t qhat = num / vTop;
        uint64_t rhat = num % vTop;
        while (qhat > 0xFFFFFFFFu || qhat * vNext > ((rhat << 32) | u[j + n - 2])) {
            --qhat;
            rhat += vTop;
            if (rhat > 0xFFFFFFFFu) break;
        }
        // u[j .. j+n] -= qhat * v
        uint64_t carry = 0;
        uint64_t borrow = 0;
        for (int32_t i = 0; i < n; ++i) {
            const uint64_t p = qhat * v[i] + carry;
            carry = p >> 32;
            const uint64_t t = static_cast<uint64_t>(u[i + j]) - static_cast<uint32_t>(p) - borrow;
            u[i + j] = static_cast<uint32_t>(t);
            borrow = t >> 63;
        }
        const uint64_t t = static_cast<uint64_t>(u[j + n]) - carry - borrow;
        u[j + n] = static_cast<uint32_t>(t);
        if ((t >> 63) != 0) {
            // The estimate was one too large: add the divisor back once.
            --qhat;
            uint64_t c = 0;
            for (int32_t i = 0; i < n; ++i) {
                const uint64_t s = static_cast<uint64_t>(u[i + j]) + v[i] + c;
                u[i + j] = static_cast<uint32_t>(s);
                c = s >> 32;
            }
            u[j + n] = static_cast<uint32_t>(u[j + n] + c);
        }
        q[j] = static_cast<uint32_t>(qhat);
    }
    HugeWordNormalise(Q);

    HugeWordSetSize(R, n);
    uint32_t* r = Words(R);
    if (shift > 0) {
        for (int32_t i = 0; i < n; ++i) r[i] = (u[i] >> shift) | (u[i + 1] << (32 - shift));
    } else {
        std::memcpy(r, u, static_cast<size_t>(n) * HugeWordElementSize);
    }
    HugeWordNormalise(R);
}

}  // namespace

void HugeWordDivide(const HugeWord& A, const HugeWord& B, HugeWord& Q, HugeWord& R) { HugeWordDivide_RR(A, B, Q, R); }

void HugeWordDivide_RR(const HugeWord& A, const HugeWord& B, HugeWord& Q, HugeWord& R) {
    // Each shortcut reads its input before it writes an output that may share it.
    if (HugeWordIsZero(B)) RaiseDivByZeroError();
    if (HugeWordIsOne(B)) {
        HugeWordAssign(Q, A);
        HugeWordAssignZero(R);
        return;
    }
    if (HugeWordIsZero(A)) {
        HugeWordAssignZero(Q);
        HugeWordAssignZero(R);
        return;
    }
    const int32_t C = HugeWordCompare(A, B);
    if (C < 0) {
        HugeWordAssign(R, A);
        HugeWordAssignZero(Q);
        return;
    }
    if (C == 0) {
        HugeWordAssignOne(Q);
        HugeWordAssignZero(R);
        return;
    }

    // From here on only the copies are read, so Q and R may be A or B. The long
    // division's copy of the dividend has room for its extra word from the start;
    // a dividend too long for bit indices never gets there and is copied exactly.
    HugeWord D;
    if (B.Used > 1 && A.Used <= MaxDividendWords) {
        InitHugeWordWithSpareWord(D, A);
    } else {
        HugeWordInitHugeWord(D, A);
    }
    const FinaliseGuard releaseD(D);
    HugeWord E;
    HugeWordInitHugeWord(E, B);
    const FinaliseGuard releaseE(E);

    HugeWordAssignZero(R);
    HugeWordAssignZero(Q);
    // Bit indices of the dividend are signed 32-bit: 2^26 words or more overflow.
    HugeWordSetBitScanReverse(D);

    if (E.Used == 1) {
        DivideByWord(D, Words(E)[0], Q, R);
    } else {
        DivideLong(D, E, Q, R);
    }
}

// ---------------------------------------------------------------------------
// Decimal text
//
// The digits are converted on 64-bit limbs in private buffers (Limbs.h); the
// value then goes into R's words.

void StrToHugeWordA(std::string_view A, HugeWord& R) {
    if (A.empty()) RaiseConvertError();
    HugeWordAssignZero(R);

    // On a bad character R must hold the value of the digits before it.
    size_t valid = 0;
    while (valid < A.size() && static_cast<unsigned char>(A[valid] - '0') <= 9) ++valid;
    size_t start = 0;
    while (start < valid && A[start] == '0') ++start;

    if (start < valid) {
        limbs::LimbBuffer value;
        const size_t count = limbs::ParseDecimal(A.data() + start, valid - start, value);
        size_t words = 2 * count;
        if ((value.Get()[count - 1] >> 32) == 0) --words;
        if (words > static_cast<size_t>(INT32_MAX)) RaiseIntOverflow();
        const int32_t size = static_cast<int32_t>(words);
        // Grow the block as adding one word at a time would, so that its size, and
        // the point where a block can no longer double, stay the same.
        while (R.Alloc < size) HugeWordSetSize(R, R.Alloc + 1);
        HugeWordSetSize(R, size);
        std::memcpy(R.Data, value.Get(), words * HugeWordElementSize);
    }
    if (valid < A.size()) RaiseConvertError();
}

// ---------------------------------------------------------------------------
// Signed values

void HugeIntInit(HugeInt& A) {
    A.Sign = 0;
    HugeWordInit(A.Value);
}

void HugeIntInitZero(HugeInt& A) { HugeIntInit(A); }

void HugeIntInitInt32(HugeInt& A, int32_t B) {
    HugeIntInit(A);
    HugeIntAssignInt32(A, B);
}

void HugeIntFinalise(HugeInt& A) { HugeWordFinalise(A.Value); }

void HugeIntAssignZero(HugeInt& A) {
    A.Sign = 0;
    HugeWordAssignZero(A.Value);
}

void HugeIntAssignInt32(HugeInt& A, int32_t B) {
    if (B == 0) {
        A.Sign = 0;
        HugeWordAssignZero(A.Value);
    } else if (B < 0) {
        A.Sign = -1;
        HugeWordAssignWord32(A.Value, static_cast<uint32_t>(-static_cast<int64_t>(B)));
    } else {
        A.Sign = 1;
        HugeWordAssignInt32(A.Value, B);
    }
}

int32_t HugeIntToInt32(const HugeInt& A) {
    if (A.Sign > 0 && HugeWordCompareWord32(A.Value, 2147483647u) > 0) RaiseRangeError();
    if (A.Sign < 0 && HugeWordCompareWord32(A.Value, 2147483648u) > 0) RaiseRangeError();
    if (A.Sign > 0) return static_cast<int32_t>(HugeWordToWord32(A.Value));
    if (A.Sign < 0) return static_cast<int32_t>(-static_cast<int64_t>(HugeWordToWord32(A.Value)));
    return 0;
}

void HugeIntDivideHugeInt(const HugeInt& A, const HugeInt& B, HugeInt& Q, HugeInt& R) {
    if (B.Sign == 0) RaiseDivByZeroError();
    if (A.Sign == 0) {
        HugeIntAssignZero(Q);
        HugeIntAssignZero(R);
        return;
    }
    // Q or R may be A or B: keep the signs as they were on entry.
    const bool sameSigns = A.Sign == B.Sign;
    HugeWordDivide(A.Value, B.Value, Q.Value, R.Value);
    Q.Sign = HugeWordIsZero(Q.Value) ? 0 : (sameSigns ? 1 : -1);
    R.Sign = HugeWordIsZero(R.Value) ? 0 : 1;
}

void HugeIntMod(const HugeInt& A, const HugeInt& B, HugeInt& R) {
    HugeInt Q;
    HugeIntInit(Q);
    const FinaliseGuard releaseQ(Q);
    HugeIntDivideHugeInt(A, B, Q, R);
}

void StrToHugeInt(std::string_view A, HugeInt& R) {
    if (A.empty()) RaiseConvertError();
    std::string_view digits = A;
    if (A[0] == '-') {
        R.Sign = -1;
        digits.remove_prefix(1);
    } else {
        R.Sign = 1;
    }
    StrToHugeWordA(digits, R.Value);
    if (HugeWordIsZero(R.Value)) R.Sign = 0;
}

void Initialization() {}

void Finalization() {}

}  // namespace cHugeInt
