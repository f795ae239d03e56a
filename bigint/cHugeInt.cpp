#include "bigint/cHugeInt.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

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
#define HUGE_ASSERT(condition)                                                         \
    do {                                                                               \
        if (!(condition)) AssertionFailed(__LINE__);                                   \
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

// Releases a local value on every path out of a routine.
class LocalHugeWord {
public:
    explicit LocalHugeWord(HugeWord& w) : w_(w) {}
    ~LocalHugeWord() { HugeWordFinalise(w_); }
    LocalHugeWord(const LocalHugeWord&) = delete;
    LocalHugeWord& operator=(const LocalHugeWord&) = delete;

private:
    HugeWord& w_;
};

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

// D and E are the routine's own copies (dividend > divisor >= 2); Q and R are
// zero on entry.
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
// two too large.
void DivideLong(HugeWord& D, HugeWord& E, HugeWord& Q, HugeWord& R) {
    const int32_t n = E.Used;
    const int32_t m = D.Used - n;
    const int shift = std::countl_zero(Words(E)[n - 1]);

    HugeWordSetSize(D, D.Used + 1);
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

    // From here on only the copies are read, so Q and R may be A or B.
    HugeWord D;
    HugeWordInitHugeWord(D, A);
    LocalHugeWord releaseD(D);
    HugeWord E;
    HugeWordInitHugeWord(E, B);
    LocalHugeWord releaseE(E);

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
// The digits are cut into a high part and a low part of 19 * 2^j digits, both
// converted recursively and joined as high * 10^(19 * 2^j) + low; below a
// threshold a block of digits is converted 19 digits per pass. The work is done
// on 64-bit limbs in private buffers. Products use schoolbook multiplication for
// short operands, Karatsuba's method above that and number-theoretic transforms
// for long ones.

namespace {

using Limb = uint64_t;
using DoubleLimb = unsigned __int128;

constexpr size_t ChunkDigits = 19;  // 10^19 < 2^64
constexpr Limb ChunkPower = 10000000000000000000ull;
constexpr size_t LeafDigits = ChunkDigits * 64;
constexpr size_t KaratsubaThreshold = 32;  // limbs of the shorter operand
constexpr size_t NttThreshold = 800;        // limbs of the shorter operand

// A block of limbs from the memory manager, released with the object.
class LimbBuffer {
public:
    LimbBuffer() = default;
    explicit LimbBuffer(size_t limbs) { Allocate(limbs); }
    ~LimbBuffer() { rtl::FreeMem(p_); }
    LimbBuffer(const LimbBuffer&) = delete;
    LimbBuffer& operator=(const LimbBuffer&) = delete;

    void Allocate(size_t limbs) {
        rtl::FreeMem(p_);
        p_ = nullptr;
        if (limbs > SIZE_MAX / sizeof(Limb)) rtl::RaiseOutOfMemory();
        p_ = static_cast<Limb*>(rtl::GetMem(std::max<size_t>(limbs, 1) * sizeof(Limb)));
    }
    Limb* Get() const noexcept { return p_; }

private:
    Limb* p_ = nullptr;
};

// One block for all the temporaries of a conversion, handed out last in, first
// out: fresh memory costs a page fault per page, and the many products of one
// conversion would otherwise pay them again and again.
class Arena {
public:
    explicit Arena(size_t limbs) : block_(limbs), size_(limbs) {}
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

private:
    friend class Temp;
    LimbBuffer block_;
    size_t size_;
    size_t top_ = 0;
};

// n limbs from the arena, given back when the object goes; a request that does
// not fit gets a block of its own.
class Temp {
public:
    Temp(Arena& arena, size_t n) : arena_(arena), mark_(arena.top_) {
        if (n <= arena.size_ - arena.top_) {
            p_ = arena.block_.Get() + arena.top_;
            arena.top_ += n;
        } else {
            own_.Allocate(n);
            p_ = own_.Get();
        }
    }
    ~Temp() { arena_.top_ = mark_; }
    Temp(const Temp&) = delete;
    Temp& operator=(const Temp&) = delete;
    Limb* Get() const noexcept { return p_; }

private:
    Arena& arena_;
    size_t mark_;
    LimbBuffer own_;
    Limb* p_;
};

size_t Normalised(const Limb* a, size_t n) {
    while (n > 0 && a[n - 1] == 0) --n;
    return n;
}

// r = a + b over n limbs; returns the carry out.
Limb AddN(Limb* r, const Limb* a, const Limb* b, size_t n) {
    Limb carry = 0;
    for (size_t i = 0; i < n; ++i) {
        const DoubleLimb s = static_cast<DoubleLimb>(a[i]) + b[i] + carry;
        r[i] = static_cast<Limb>(s);
        carry = static_cast<Limb>(s >> 64);
    }
    return carry;
}

// r = a - b over n limbs; returns the borrow out.
Limb SubN(Limb* r, const Limb* a, const Limb* b, size_t n) {
    Limb borrow = 0;
    for (size_t i = 0; i < n; ++i) {
        const Limb ai = a[i];
        const Limb bi = b[i];
        r[i] = ai - bi - borrow;
        borrow = (ai < bi || (ai == bi && borrow != 0)) ? 1 : 0;
    }
    return borrow;
}

// r[0..n) += a[0..m), m <= n; returns the carry out of r[n - 1].
Limb AddInto(Limb* r, size_t n, const Limb* a, size_t m) {
    Limb carry = AddN(r, r, a, m);
    for (size_t i = m; carry != 0 && i < n; ++i) {
        r[i] += 1;
        carry = r[i] == 0 ? 1 : 0;
    }
    return carry;
}

// r[0..n) -= a[0..m), m <= n; returns the borrow out of r[n - 1].
Limb SubFrom(Limb* r, size_t n, const Limb* a, size_t m) {
    Limb borrow = SubN(r, r, a, m);
    for (size_t i = m; borrow != 0 && i < n; ++i) {
        borrow = r[i] == 0 ? 1 : 0;
        r[i] -= 1;
    }
    return borrow;
}

// r[0..n) = a[0..n) * b + r[0..n) when accumulating, else a * b; returns the carry limb.
template <bool Accumulate>
Limb MulRow(Limb* r, const Limb* a, size_t n, Limb b) {
    Limb carry = 0;
    for (size_t i = 0; i < n; ++i) {
        DoubleLimb t = static_cast<DoubleLimb>(a[i]) * b + carry;
        if constexpr (Accumulate) t += r[i];
        r[i] = static_cast<Limb>(t);
        carry = static_cast<Limb>(t >> 64);
    }
    return carry;
}

void MulBasecase(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn) {
    r[an] = MulRow<false>(r, a, an, b[0]);
    for (size_t j = 1; j < bn; ++j) r[an + j] = MulRow<true>(r + j, a, an, b[j]);
}

// |x - y| into r[0..xn), with yn <= xn; returns true when x < y.
bool AbsDiff(Limb* r, const Limb* x, size_t xn, const Limb* y, size_t yn) {
    bool xLess = false;
    if (Normalised(x + yn, xn - yn) == 0) {
        size_t i = yn;
        while (i > 0 && x[i - 1] == y[i - 1]) --i;
        xLess = i > 0 && x[i - 1] < y[i - 1];
    }
    if (xLess) {
        // Here x's limbs from yn up are zero.
        SubN(r, y, x, yn);
        std::memset(r + yn, 0, (xn - yn) * sizeof(Limb));
    } else {
        std::memcpy(r, x, xn * sizeof(Limb));
        SubFrom(r, xn, y, yn);
    }
    return xLess;
}

// Number-theoretic transforms modulo three primes below 2^62, each 1 modulo
// 2^40, joined by the Chinese remainder theorem: a coefficient of the
// convolution is below 2^40 * 2^128 < p0 p1 p2.
constexpr int NttMaxLog = 40;

// Arithmetic modulo p in Montgomery form (R = 2^64).
struct Montgomery {
    Limb p;
    Limb negInv;  // -p^-1 mod 2^64
    Limb r2;      // R^2 mod p
    Limb one;     // R mod p

    explicit Montgomery(Limb prime) : p(prime) {
        Limb inv = p;  // Newton's iteration: each step doubles the correct low bits
        for (int i = 0; i < 6; ++i) inv *= 2 - p * inv;
        negInv = 0 - inv;
        one = static_cast<Limb>((static_cast<DoubleLimb>(1) << 64) % p);
        r2 = static_cast<Limb>(static_cast<DoubleLimb>(one) * one % p);
    }
    // x < 2p to x mod p. Values stay below 2^63, so a negative difference shows
    // in the top bit; masks, not branches, which data this random mispredicts.
    Limb Reduce(Limb x) const {
        const Limb d = x - p;
        return d + (p & (0 - (d >> 63)));
    }
    // a * b / R mod p, for a * b < p * 2^64.
    Limb Mul(Limb a, Limb b) const {
        const DoubleLimb t = static_cast<DoubleLimb>(a) * b;
        const Limb m = static_cast<Limb>(t) * negInv;
        return Reduce(static_cast<Limb>((t + static_cast<DoubleLimb>(m) * p) >> 64));
    }
    Limb Add(Limb a, Limb b) const { return Reduce(a + b); }
    Limb Sub(Limb a, Limb b) const { return Reduce(a + p - b); }
    Limb ToForm(Limb a) const { return Mul(a, r2); }  // any a < 2^64
    // Plain x^e mod p.
    Limb Pow(Limb x, Limb e) const {
        Limb result = 1;
        x %= p;
        while (e != 0) {
            if (e & 1) result = static_cast<Limb>(static_cast<DoubleLimb>(result) * x % p);
            x = static_cast<Limb>(static_cast<DoubleLimb>(x) * x % p);
            e >>= 1;
        }
        return result;
    }
};

struct NttPrime {
    Limb p;
    Limb generator;  // a primitive root
};
// Ascending, so that a residue modulo one prime is already reduced modulo the next.
constexpr NttPrime NttPrimes[3] = {
    {4611549678985543681ull, 19},
    {4611613450659954689ull, 3},
    {4611615649683210241ull, 11},
};

// roots[h + j] = w^j (Montgomery form), w of order 2h, for h = 1, 2, ..., n/2;
// inverse[h + j] = w^-j = -w^(h-j).
void NttRoots(const Montgomery& m, Limb generator, size_t n, Limb* roots, Limb* inverse) {
    const size_t top = n / 2;
    const Limb w = m.ToForm(m.Pow(generator, (m.p - 1) / n));
    roots[top] = m.one;
    for (size_t j = 1; j < top; ++j) roots[top + j] = m.Mul(roots[top + j - 1], w);
    for (size_t h = top / 2; h >= 1; h /= 2) {
        for (size_t j = 0; j < h; ++j) roots[h + j] = roots[2 * h + 2 * j];
    }
    for (size_t h = 1; h <= top; h *= 2) {
        inverse[h] = m.one;
        for (size_t j = 1; j < h; ++j) inverse[h + j] = m.p - roots[2 * h - j];
    }
}

// Decimation in frequency: natural order in, bit-reversed order out.
void NttForward(const Montgomery m, Limb* a, size_t n, const Limb* roots) {
    for (size_t h = n / 2; h >= 2; h /= 2) {
        const Limb* w = roots + h;
        for (size_t s = 0; s < n; s += 2 * h) {
            Limb* x = a + s;
            Limb* y = a + s + h;
            for (size_t j = 0; j < h; ++j) {
                const Limb u = x[j];
                const Limb v = y[j];
                x[j] = m.Add(u, v);
                y[j] = m.Mul(u + m.p - v, w[j]);  // u - v + p < 2p is a fine factor
            }
        }
    }
    for (size_t s = 0; s < n; s += 2) {
        const Limb u = a[s];
        const Limb v = a[s + 1];
        a[s] = m.Add(u, v);
        a[s + 1] = m.Sub(u, v);
    }
}

// Decimation in time with the inverse roots: bit-reversed in, natural out, times n.
void NttInverse(const Montgomery m, Limb* a, size_t n, const Limb* inverse) {
    for (size_t s = 0; s < n; s += 2) {
        const Limb u = a[s];
        const Limb v = a[s + 1];
        a[s] = m.Add(u, v);
        a[s + 1] = m.Sub(u, v);
    }
    for (size_t h = 2; h < n; h *= 2) {
        const Limb* w = inverse + h;
        for (size_t s = 0; s < n; s += 2 * h) {
            Limb* x = a + s;
            Limb* y = a + s + h;
            for (size_t j = 0; j < h; ++j) {
                const Limb u = x[j];
                const Limb v = m.Mul(y[j], w[j]);
                x[j] = m.Add(u, v);
                y[j] = m.Sub(u, v);
            }
        }
    }
}

// r[0..an+bn) = a * b by transforms; a and b may be the same operand.
void NttMul(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn, Arena& arena) {
    const size_t coefficients = an + bn - 1;
    const size_t n = std::max<size_t>(std::bit_ceil(coefficients), 4);
    const bool square = a == b && an == bn;
    Temp residues(arena, 3 * n);
    Temp other(arena, square ? 1 : n);
    Temp roots(arena, n);
    Temp inverse(arena, n);
    for (int k = 0; k < 3; ++k) {
        const Montgomery m(NttPrimes[k].p);
        Limb* c = residues.Get() + k * n;
        NttRoots(m, NttPrimes[k].generator, n, roots.Get(), inverse.Get());
        for (size_t i = 0; i < an; ++i) c[i] = m.ToForm(a[i]);
        std::memset(c + an, 0, (n - an) * sizeof(Limb));
        NttForward(m, c, n, roots.Get());
        if (square) {
            for (size_t i = 0; i < n; ++i) c[i] = m.Mul(c[i], c[i]);
        } else {
            Limb* d = other.Get();
            for (size_t i = 0; i < bn; ++i) d[i] = m.ToForm(b[i]);
            std::memset(d + bn, 0, (n - bn) * sizeof(Limb));
            NttForward(m, d, n, roots.Get());
            for (size_t i = 0; i < n; ++i) c[i] = m.Mul(c[i], d[i]);
        }
        NttInverse(m, c, n, inverse.Get());
        // Times n^-1 as a plain number, which also leaves Montgomery form.
        const Limb nInverse = m.Pow(n % m.p, m.p - 2);
        for (size_t i = 0; i < coefficients; ++i) c[i] = m.Mul(c[i], nInverse);
    }

    // Garner: x = v0 + p0 v1 + p0 p1 v2, below p0 p1 p2 < 2^192.
    const Montgomery m1(NttPrimes[1].p);
    const Montgomery m2(NttPrimes[2].p);
    const Limb p0 = NttPrimes[0].p;
    const Limb inv01 = m1.ToForm(m1.Pow(p0, m1.p - 2));  // p0^-1 mod p1
    const Limb p0mod2 = m2.ToForm(p0);
    const DoubleLimb p01 = static_cast<DoubleLimb>(p0) * m1.p;
    const Limb p01low = static_cast<Limb>(p01);
    const Limb p01high = static_cast<Limb>(p01 >> 64);
    const Limb inv012 = m2.ToForm(m2.Pow(static_cast<Limb>(p01 % m2.p), m2.p - 2));  // (p0 p1)^-1 mod p2
    const Limb* c0 = residues.Get();
    const Limb* c1 = residues.Get() + n;
    const Limb* c2 = residues.Get() + 2 * n;
    // The carry into the next coefficient: below 2^124, two limbs.
    Limb acc0 = 0, acc1 = 0;
    for (size_t i = 0; i < coefficients; ++i) {
        const Limb v0 = c0[i];
        const Limb v1 = m1.Mul(m1.Sub(c1[i], v0), inv01);
        const Limb v2 = m2.Mul(m2.Sub(c2[i], m2.Add(v0, m2.Mul(v1, p0mod2))), inv012);
        const DoubleLimb low = static_cast<DoubleLimb>(v1) * p0 + v0;
        const DoubleLimb t0 = static_cast<DoubleLimb>(v2) * p01low;
        const DoubleLimb t1 = static_cast<DoubleLimb>(v2) * p01high;
        DoubleLimb s = static_cast<DoubleLimb>(static_cast<Limb>(low)) + static_cast<Limb>(t0) + acc0;
        r[i] = static_cast<Limb>(s);
        s = (s >> 64) + static_cast<Limb>(low >> 64) + static_cast<Limb>(t0 >> 64) + static_cast<Limb>(t1) + acc1;
        acc0 = static_cast<Limb>(s);
        acc1 = static_cast<Limb>(s >> 64) + static_cast<Limb>(t1 >> 64);
    }
    r[coefficients] = acc0;  // the product has an + bn limbs: nothing is left above
}

// r[0..an+bn) = a * b, an and bn at least 1; r overlaps neither operand.
void Mul(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn, Arena& arena) {
    if (an < bn) {
        std::swap(a, b);
        std::swap(an, bn);
    }
    if (bn < KaratsubaThreshold) {
        MulBasecase(r, a, an, b, bn);
        return;
    }
    if (bn >= NttThreshold && std::bit_width(an + bn) <= NttMaxLog) {
        NttMul(r, a, an, b, bn, arena);
        return;
    }
    const size_t h = (an + 1) / 2;
    if (bn <= h) {
        // Far apart in length: multiply b by slices of a, bn limbs each.
        Mul(r, a, bn, b, bn, arena);
        Temp t(arena, 2 * bn);
        for (size_t off = bn; off < an; off += bn) {
            const size_t len = std::min(bn, an - off);
            Mul(t.Get(), a + off, len, b, bn, arena);
            // r[off .. off+bn) holds the top of the previous slice's product.
            const Limb carry = AddN(r + off, r + off, t.Get(), bn);
            std::memcpy(r + off + bn, t.Get() + bn, len * sizeof(Limb));
            AddInto(r + off + bn, len, &carry, 1);
        }
        return;
    }
    // a = a1 B^h + a0, b = b1 B^h + b0; a*b = z2 B^2h + (z0 + z2 - (a0-a1)(b0-b1)) B^h + z0.
    const size_t a1n = an - h;
    const size_t b1n = bn - h;
    Mul(r, a, h, b, h, arena);                      // z0 in r[0..2h)
    Mul(r + 2 * h, a + h, a1n, b + h, b1n, arena);  // z2 in r[2h..an+bn)
    Temp t(arena, 6 * h + 1);
    Limb* da = t.Get();
    Limb* db = da + h;
    Limb* dm = db + h;
    Limb* mid = dm + 2 * h;
    const bool negA = AbsDiff(da, a, h, a + h, a1n);
    const bool negB = AbsDiff(db, b, h, b + h, b1n);
    Mul(dm, da, h, db, h, arena);
    // mid = z0 + z2 -/+ |a0-a1||b0-b1|, 2h+1 limbs, never negative.
    std::memcpy(mid, r, 2 * h * sizeof(Limb));
    mid[2 * h] = AddInto(mid, 2 * h, r + 2 * h, a1n + b1n);
    if (negA == negB) {
        SubFrom(mid, 2 * h + 1, dm, 2 * h);
    } else {
        AddInto(mid, 2 * h + 1, dm, 2 * h);
    }
    const size_t room = an + bn - h;
    AddInto(r + h, room, mid, std::min(room, 2 * h + 1));
}

// Value of n decimal digits (n <= LeafDigits) into r; returns its limb count.
size_t ParseLeaf(const char* s, size_t n, Limb* r) {
    size_t len = 0;
    size_t take = n % ChunkDigits;
    if (take == 0) take = ChunkDigits;
    for (size_t pos = 0; pos < n; pos += take, take = ChunkDigits) {
        Limb chunk = 0;
        for (size_t i = 0; i < take; ++i) chunk = chunk * 10 + static_cast<Limb>(s[pos + i] - '0');
        Limb carry = chunk;
        for (size_t i = 0; i < len; ++i) {
            const DoubleLimb t = static_cast<DoubleLimb>(r[i]) * ChunkPower + carry;
            r[i] = static_cast<Limb>(t);
            carry = static_cast<Limb>(t >> 64);
        }
        if (carry != 0) r[len++] = carry;
    }
    return len;
}

// An upper bound on the limbs of a number of n decimal digits, since 10^19 < 2^64.
size_t LimbsFor(size_t n) { return (n + ChunkDigits - 1) / ChunkDigits; }

// 10^(19 * 2^j) kept as P * 2^(64 z): the low zero limbs are dropped, which
// shortens every product with it by them.
struct PowerOfTen {
    const Limb* limbs;
    size_t length;
    size_t zeros;
};

// Digits of the low part at a node of n digits: 19 * 2^j, the largest below n.
size_t SplitLevel(size_t n) {
    size_t j = 0;
    while ((ChunkDigits << (j + 1)) < n) ++j;
    return j;
}

// Value of the n digits at s into r (LimbsFor(n) limbs); returns its limb count.
// Inside a text a part may be all zeros, so either half may come back empty.
size_t ParseDigits(const char* s, size_t n, Limb* r, const PowerOfTen* powers, Arena& arena) {
    if (n <= LeafDigits) return ParseLeaf(s, n, r);
    const size_t j = SplitLevel(n);
    const size_t lowDigits = ChunkDigits << j;
    const size_t highDigits = n - lowDigits;

    Temp high(arena, LimbsFor(highDigits));
    const size_t hn = ParseDigits(s, highDigits, high.Get(), powers, arena);
    if (hn == 0) return ParseDigits(s + highDigits, lowDigits, r, powers, arena);
    Temp low(arena, LimbsFor(lowDigits));
    const size_t ln = ParseDigits(s + highDigits, lowDigits, low.Get(), powers, arena);
    const PowerOfTen& p = powers[j];
    // 10^lowDigits has at most lowDigits / 19 limbs, so r has room for the product.
    const size_t total = p.zeros + hn + p.length;
    std::memset(r, 0, p.zeros * sizeof(Limb));
    Mul(r + p.zeros, high.Get(), hn, p.limbs, p.length, arena);
    AddInto(r, total, low.Get(), ln);
    return Normalised(r, total);
}

// Value of the n digits at s (n > 0, no leading zeros) into value; returns its limb count.
size_t ParseDecimal(const char* s, size_t n, LimbBuffer& value) {
    value.Allocate(LimbsFor(n));
    if (n <= LeafDigits) return ParseLeaf(s, n, value.Get());

    // The powers 10^(19 * 2^j) for every level, made first so that they outlive
    // the temporaries of the arena above them.
    const size_t levels = SplitLevel(n) + 1;
    size_t powerLimbs = 0;
    for (size_t j = 0; j < levels; ++j) powerLimbs += size_t{2} << j;
    LimbBuffer powerStore(powerLimbs);
    Arena arena(10 * LimbsFor(n) + 4096);  // the peaks measured stay below 9 times
    PowerOfTen powers[64];
    Limb* next = powerStore.Get();
    next[0] = ChunkPower;
    powers[0] = {next, 1, 0};
    next += 2;
    for (size_t j = 1; j < levels; ++j) {
        const PowerOfTen& q = powers[j - 1];
        Limb* sq = next;
        next += size_t{2} << j;
        Mul(sq, q.limbs, q.length, q.limbs, q.length, arena);
        const size_t len = Normalised(sq, 2 * q.length);
        size_t low = 0;
        while (sq[low] == 0) ++low;
        std::memmove(sq, sq + low, (len - low) * sizeof(Limb));
        powers[j] = {sq, len - low, 2 * q.zeros + low};
    }
    return ParseDigits(s, n, value.Get(), powers, arena);
}

}  // namespace

void StrToHugeWordA(std::string_view A, HugeWord& R) {
    if (A.empty()) RaiseConvertError();
    HugeWordAssignZero(R);

    // On a bad character R must hold the value of the digits before it.
    size_t valid = 0;
    while (valid < A.size() && static_cast<unsigned char>(A[valid] - '0') <= 9) ++valid;
    size_t start = 0;
    while (start < valid && A[start] == '0') ++start;

    if (start < valid) {
        LimbBuffer value;
        const size_t limbs = ParseDecimal(A.data() + start, valid - start, value);
        size_t words = 2 * limbs;
        if ((value.Get()[limbs - 1] >> 32) == 0) --words;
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
    LocalHugeWord releaseQ(Q.Value);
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
