// Carry arithmetic on limbs and the products short of the transforms:
// schoolbook rows and Karatsuba's method.
#include "bigint/Limbs.h"

#include <bit>
#include <cstring>
#include <utility>

namespace cHugeInt::limbs {

size_t Normalised(const Limb* a, size_t n) {
    while (n > 0 && a[n - 1] == 0) --n;
    return n;
}

Limb AddN(Limb* r, const Limb* a, const Limb* b, size_t n) {
    Limb carry = 0;
    for (size_t i = 0; i < n; ++i) {
        const DoubleLimb s = static_cast<DoubleLimb>(a[i]) + b[i] + carry;
        r[i] = static_cast<Limb>(s);
        carry = static_cast<Limb>(s >> 64);
    }
    return carry;
}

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

Limb AddInto(Limb* r, size_t n, const Limb* a, size_t m) {
    Limb carry = AddN(r, r, a, m);
    for (size_t i = m; carry != 0 && i < n; ++i) {
        r[i] += 1;
        carry = r[i] == 0 ? 1 : 0;
    }
    return carry;
}

Limb SubFrom(Limb* r, size_t n, const Limb* a, size_t m) {
    Limb borrow = SubN(r, r, a, m);
    for (size_t i = m; borrow != 0 && i < n; ++i) {
        borrow = r[i] == 0 ? 1 : 0;
        r[i] -= 1;
    }
    return borrow;
}

namespace {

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

}  // namespace

void MulBasecase(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn) {
    r[an] = MulRow<false>(r, a, an, b[0]);
    for (size_t j = 1; j < bn; ++j) r[an + j] = MulRow<true>(r + j, a, an, b[j]);
}

void MulSplit(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn, Arena& arena) {
    if (an < bn) {
        std::swap(a, b);
        std::swap(an, bn);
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

void Mul(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn, Arena& arena) {
    if (an < bn) {
        std::swap(a, b);
        std::swap(an, bn);
    }
    if (bn < arena.tuning.karatsuba) {
        MulBasecase(r, a, an, b, bn);
    } else if (bn >= arena.tuning.ntt && std::bit_width(an + bn) <= NttMaxLog) {
        NttMul(r, a, an, b, bn, arena);
    } else {
        MulSplit(r, a, an, b, bn, arena);
    }
}

}  // namespace cHugeInt::limbs
