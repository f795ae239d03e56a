// Products by number-theoretic transforms modulo three primes below 2^62,
// each 1 modulo 2^40, joined by the Chinese remainder theorem: a coefficient of
// the convolution is below 2^40 * 2^128 < p0 p1 p2.
#include <bit>
#include <cstring>

#include "bigint/Limbs.h"

namespace cHugeInt::limbs {

namespace {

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

}  // namespace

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

}  // namespace cHugeInt::limbs
