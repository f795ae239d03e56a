// Decimal digits to limbs. The digits are cut into a high part and a low part
// of 19 * 2^j digits, both converted recursively and joined as
// high * 10^(19 * 2^j) + low; a part of at most the leaf size is converted 19
// digits per pass.
#include <cstring>

#include "bigint/Limbs.h"

namespace cHugeInt::limbs {

namespace {

// Value of n decimal digits into r (LimbsFor(n) limbs), 19 digits per pass;
// returns its limb count.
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
    if (n <= arena.tuning.leafDigits) return ParseLeaf(s, n, r);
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

}  // namespace

size_t ParseDecimal(const char* s, size_t n, LimbBuffer& value, const Tuning& tuning) {
    value.Allocate(LimbsFor(n));
    if (n <= tuning.leafDigits) return ParseLeaf(s, n, value.Get());

    // The powers 10^(19 * 2^j) for every level, made first so that they outlive
    // the temporaries of the arena above them.
    const size_t levels = SplitLevel(n) + 1;
    size_t powerLimbs = 0;
    for (size_t j = 0; j < levels; ++j) powerLimbs += size_t{2} << j;
    LimbBuffer powerStore(powerLimbs);
    Arena arena(10 * LimbsFor(n) + 4096, tuning);  // the peaks measured stay below 9 times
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

}  // namespace cHugeInt::limbs
