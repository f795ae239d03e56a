// The 64-bit limb engine behind the decimal parser: products of limb arrays
// and the split conversion of digits, in private buffers. Internal to the unit
// cHugeInt, not part of its interface.
//
// The sizes at which the engine changes method are chosen by the cases of
// bench/BigIntBench.cpp named beside them: each times the conversion of the
// digits of pi with the chosen size and with others (`bigint_bench <case>`).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "rtl/Memory.h"
#include "rtl/SysUtils.h"

namespace cHugeInt::limbs {

using Limb = uint64_t;
using DoubleLimb = unsigned __int128;

constexpr size_t ChunkDigits = 19;  // 10^19 < 2^64
constexpr Limb ChunkPower = 10000000000000000000ull;
// Parts of a text up to this many digits are converted 19 digits per pass, not
// split (case "leaf-digits").
constexpr size_t LeafDigits = ChunkDigits * 64;
// Limbs of the shorter operand from which a product is split by Karatsuba's
// method rather than done row by row (case "karatsuba-threshold").
constexpr size_t KaratsubaThreshold = 32;
// Limbs of the shorter operand from which a product goes through the
// transforms rather than split (case "ntt-threshold").
constexpr size_t NttThreshold = 800;
// Transforms of up to 2^NttMaxLog points; a bound of the primes, not a tuning.
constexpr int NttMaxLog = 40;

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

// The sizes at which a conversion changes method; the benchmark tries others.
// karatsuba must be 2 or more: a split of 1 x 1 limbs would never end.
struct Tuning {
    size_t leafDigits = LeafDigits;
    size_t karatsuba = KaratsubaThreshold;
    size_t ntt = NttThreshold;
};

// One block for all the temporaries of a conversion, handed out last in, first
// out: fresh memory costs a page fault per page, and the many products of one
// conversion would otherwise pay them again and again. It carries the
// conversion's tuning to every product.
class Arena {
public:
    explicit Arena(size_t limbs, const Tuning& tuning = Tuning{}) : tuning(tuning), block_(limbs), size_(limbs) {}
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    const Tuning tuning;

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

// Carry arithmetic (Limbs.cpp).

// n less the zero limbs at the top of a[0..n).
size_t Normalised(const Limb* a, size_t n);
// r = a + b over n limbs; returns the carry out.
Limb AddN(Limb* r, const Limb* a, const Limb* b, size_t n);
// r = a - b over n limbs; returns the borrow out.
Limb SubN(Limb* r, const Limb* a, const Limb* b, size_t n);
// r[0..n) += a[0..m), m <= n; returns the carry out of r[n - 1].
Limb AddInto(Limb* r, size_t n, const Limb* a, size_t m);
// r[0..n) -= a[0..m), m <= n; returns the borrow out of r[n - 1].
Limb SubFrom(Limb* r, size_t n, const Limb* a, size_t m);

// Products: each sets r[0..an+bn) = a * b, an and bn at least 1, r overlapping
// neither operand. The operands need not be normalised.

// The one to call: picks one of the three methods below by the arena's tuning.
void Mul(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn, Arena& arena);
// Row by row (Limbs.cpp).
void MulBasecase(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn);
// One step of Karatsuba's method, or slices of the longer operand when the two
// are far apart in length, with Mul for the parts (Limbs.cpp).
void MulSplit(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn, Arena& arena);
// Transforms modulo three primes, for an + bn up to 2^NttMaxLog; a and b may
// be the same operand, which is then transformed once (Ntt.cpp).
void NttMul(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn, Arena& arena);

// Decimal digits (SplitParse.cpp).

// Value of the n digits at s (n > 0, digits only, no leading zeros) into value,
// which it allocates; returns its limb count.
size_t ParseDecimal(const char* s, size_t n, LimbBuffer& value, const Tuning& tuning = Tuning{});

}  // namespace cHugeInt::limbs
