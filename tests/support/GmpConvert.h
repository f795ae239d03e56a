// Big-integer values of ours to and from GMP's.
#pragma once

#include <gmp.h>

#include <cstdint>
#include <vector>

#include "bigint/cHugeInt.h"

namespace testsupport {

// A GMP integer that clears itself.
class Mpz {
public:
    Mpz() { mpz_init(z); }
    ~Mpz() { mpz_clear(z); }
    Mpz(const Mpz&) = delete;
    Mpz& operator=(const Mpz&) = delete;
    mpz_t z;
};

inline void ToMpz(const cHugeInt::HugeWord& a, mpz_t out) {
    mpz_import(out, static_cast<size_t>(a.Used), -1, 4, 0, 0, a.Data);
}

// The 32-bit words of |z|, least significant first, none for 0.
inline std::vector<std::uint32_t> WordsOfMpz(const mpz_t z) {
    std::vector<std::uint32_t> w((mpz_sizeinbase(z, 2) + 31) / 32);
    size_t count = 0;
    if (mpz_sgn(z) != 0) mpz_export(w.data(), &count, -1, 4, 0, 0, z);
    w.resize(count);
    return w;
}

}  // namespace testsupport
