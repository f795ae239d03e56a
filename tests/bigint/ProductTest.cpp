// The limb engine's products against GMP's mpn_mul: each method by itself on
// small and odd shapes, and Mul at sizes around each threshold, for balanced
// and very unbalanced operands and for squares; and the split conversion of
// digits, with the sizes of the benchmark's tunings, against mpn_set_str.
#include <gmp.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bigint/Limbs.h"
#include "rtl/Memory.h"

using namespace cHugeInt::limbs;

static_assert(sizeof(mp_limb_t) == sizeof(Limb) && GMP_NUMB_BITS == 64, "GMP's limbs are ours");

namespace {

using Limbs = std::vector<Limb>;

enum class Shape {
    Random,
    AllOnes,      // the largest carries, and the largest transform coefficients
    TopHalfZero,  // not normalised: Karatsuba's high half is zero and a0 - a1 is not negative
    LowHalfZero,  // a0 - a1 is negative
    Sparse,       // single bits, most limbs zero
};
constexpr Shape Shapes[] = {Shape::Random, Shape::AllOnes, Shape::TopHalfZero, Shape::LowHalfZero, Shape::Sparse};
const char* const ShapeNames[] = {"random", "all ones", "top half zero", "low half zero", "sparse"};

Limbs Operand(std::mt19937_64& rng, size_t n, Shape shape) {
    Limbs a(n);
    for (size_t i = 0; i < n; ++i) {
        switch (shape) {
            case Shape::Random:
                a[i] = rng();
                break;
            case Shape::AllOnes:
                a[i] = ~Limb{0};
                break;
            case Shape::TopHalfZero:
                a[i] = i < n / 2 ? rng() : 0;
                break;
            case Shape::LowHalfZero:
                a[i] = i < n / 2 ? 0 : rng();
                break;
            case Shape::Sparse:
                a[i] = rng() % 8 == 0 ? Limb{1} << (rng() % 64) : 0;
                break;
        }
    }
    return a;
}

Limbs Expected(const Limbs& a, const Limbs& b) {
    const Limbs& longer = a.size() >= b.size() ? a : b;
    const Limbs& shorter = a.size() >= b.size() ? b : a;
    Limbs r(a.size() + b.size());
    mpn_mul(reinterpret_cast<mp_limb_t*>(r.data()), reinterpret_cast<const mp_limb_t*>(longer.data()),
            static_cast<mp_size_t>(longer.size()), reinterpret_cast<const mp_limb_t*>(shorter.data()),
            static_cast<mp_size_t>(shorter.size()));
    return r;
}

using Product = void (*)(Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn, Arena& arena);

struct Method {
    const char* name;
    Product product;
    Tuning tuning;  // the arena's
};
const Method MulOnly = {"Mul", Mul, {}};
const Method Methods[] = {
    {"MulBasecase",
     [](Limb* r, const Limb* a, size_t an, const Limb* b, size_t bn, Arena&) { MulBasecase(r, a, an, b, bn); },
     {}},
    {"MulSplit", MulSplit, {}},
    {"NttMul", NttMul, {}},
    MulOnly,
    // Karatsuba down to 2 x 2 limbs and transforms from 24: every path of the
    // split at sizes the chosen thresholds keep from it.
    {"Mul splitting from 2 limbs", Mul, {LeafDigits, 2, 24}},
};

// Names the first limb that differs rather than print every limb.
testing::AssertionResult SameLimbs(const Limbs& got, const Limbs& expected) {
    if (got.size() != expected.size()) return testing::AssertionFailure() << got.size() << " limbs";
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] != expected[i]) {
            return testing::AssertionFailure()
                   << "limb " << i << " of " << got.size() << " is " << got[i] << ", not " << expected[i];
        }
    }
    return testing::AssertionSuccess();
}

// a * b by the method, into a result with a guard limb on each side that must
// stay as it was. With `square`, b is a itself, the same array.
Limbs Multiply(const Method& method, const Limbs& a, const Limbs& b, bool square, Arena& arena) {
    constexpr Limb Guard = 0x5A5A5A5A5A5A5A5Aull;
    const Limb* bp = square ? a.data() : b.data();
    const size_t bn = square ? a.size() : b.size();
    Limbs r(a.size() + bn + 2, Guard);
    method.product(r.data() + 1, a.data(), a.size(), bp, bn, arena);
    EXPECT_EQ(r.front(), Guard) << "written below the product";
    EXPECT_EQ(r.back(), Guard) << "written above the product";
    return Limbs(r.begin() + 1, r.end() - 1);
}

void ExpectProduct(const Method& method, const Limbs& a, const Limbs& b, bool square, const std::string& what) {
    Arena arena(16 * (a.size() + b.size()) + 4096, method.tuning);
    EXPECT_TRUE(SameLimbs(Multiply(method, a, b, square, arena), Expected(a, square ? a : b)))
        << method.name << ", " << what;
}

std::string Describe(size_t an, size_t bn, Shape shape, bool square) {
    return std::to_string(an) + " x " + std::to_string(square ? an : bn) + " limbs, " +
           ShapeNames[static_cast<int>(shape)] + (square ? ", square" : "");
}

// Every method on its own, in both orders of the operands, so that a fault of
// one is not hidden by Mul never picking it at that size.
TEST(LimbProduct, EachMethodOnSmallAndOddShapes) {
    const size_t lengths[] = {1, 2, 3, 4, 5, 7, 8, 9, 16, 17, 33, 64, 100};
    std::mt19937_64 rng(1);
    for (const Method& method : Methods) {
        for (Shape shape : Shapes) {
            for (size_t an : lengths) {
                for (size_t bn : lengths) {
                    const Limbs a = Operand(rng, an, shape);
                    const Limbs b = Operand(rng, bn, shape);
                    ExpectProduct(method, a, b, false, Describe(an, bn, shape, false));
                    if (an == bn) ExpectProduct(method, a, a, true, Describe(an, an, shape, true));
                }
            }
        }
    }
}

// Mul at each side of each threshold, with the shorter operand's length just
// below, at and just above it and twice it. The longer one is as long, one limb
// longer, about twice as long (where Karatsuba gives way to slices) or very
// much longer. The balanced shapes also go through each method by itself.
TEST(LimbProduct, AroundEachThreshold) {
    const size_t K = KaratsubaThreshold;
    const size_t N = NttThreshold;
    const size_t shorter[] = {K - 1, K, K + 1, 2 * K - 1, 2 * K, 2 * K + 1,
                              N - 1, N, N + 1, 2 * N - 1, 2 * N, 2 * N + 1};
    std::mt19937_64 rng(2);
    for (size_t bn : shorter) {
        const size_t longer[] = {bn, bn + 1, 2 * bn - 2, 2 * bn - 1, 2 * bn, 2 * bn + 1, 37 * bn + 5};
        for (size_t an : longer) {
            for (Shape shape : {Shape::Random, Shape::AllOnes, Shape::LowHalfZero}) {
                const Limbs a = Operand(rng, an, shape);
                const Limbs b = Operand(rng, bn, shape);
                const std::string what = Describe(an, bn, shape, false);
                ExpectProduct(MulOnly, a, b, false, what);
                ExpectProduct(MulOnly, b, a, false, what + ", shorter first");
                if (an == bn) {
                    for (const Method& method : Methods) ExpectProduct(method, a, b, false, what);
                    ExpectProduct(MulOnly, a, a, true, Describe(an, an, shape, true));
                }
            }
        }
    }
}

// Far apart in length: slices of the longer operand, and transforms of one long
// and one just long enough operand.
TEST(LimbProduct, VeryUnbalanced) {
    const size_t K = KaratsubaThreshold;
    const size_t N = NttThreshold;
    struct Case {
        size_t an, bn;
    };
    const Case cases[] = {
        {100000, 1},     {100000, 2}, {100000, K - 1}, {100000, K},         {60001, 3 * K + 1},
        {100000, N - 1}, {100000, N}, {100001, N + 1}, {250000, 2 * N + 3},
    };
    std::mt19937_64 rng(3);
    for (const Case& c : cases) {
        for (Shape shape : {Shape::Random, Shape::AllOnes}) {
            const Limbs a = Operand(rng, c.an, shape);
            const Limbs b = Operand(rng, c.bn, shape);
            ExpectProduct(MulOnly, a, b, false, Describe(c.an, c.bn, shape, false));
        }
    }
}

// An arena too small for anything: every temporary gets a block of its own,
// the products are the same, and every block is given back.
TEST(LimbProduct, TemporariesOutsideTheArena) {
    const long live = rtl::TestHeap::LiveBlocks();
    std::mt19937_64 rng(4);
    for (size_t n : {KaratsubaThreshold * 3, NttThreshold + 1, NttThreshold * 3}) {
        const Limbs a = Operand(rng, n, Shape::Random);
        const Limbs b = Operand(rng, n + 7, Shape::Random);
        {
            Arena arena(0);
            EXPECT_TRUE(SameLimbs(Multiply(MulOnly, a, b, false, arena), Expected(a, b))) << n << " limbs";
        }
        EXPECT_EQ(rtl::TestHeap::LiveBlocks(), live);
    }
}

// The conversion's products, splits and parts that are all zeros, with the
// sizes the benchmark tries and much smaller ones, which split short texts
// many levels deep.
TEST(LimbParse, TheValueWithAnyTuning) {
    const Tuning tunings[] = {{}, {19, 2, 24}, {38, 8, 64}, {19 * 16, 16, 200}, {19 * 256, 96, 3200}};
    std::mt19937_64 rng(5);
    for (size_t n :
         {size_t{1}, size_t{19}, size_t{20}, size_t{39}, size_t{1216}, size_t{1217}, size_t{5000}, size_t{60000}}) {
        std::string text(n, '0');
        for (char& c : text) c = static_cast<char>('0' + rng() % 10);
        if (n > 100) text.replace(n / 3, n / 3, n / 3, '0');  // whole parts of a split zero
        text[0] = '7';
        std::vector<unsigned char> digits(text.begin(), text.end());
        for (unsigned char& d : digits) d = static_cast<unsigned char>(d - '0');
        Limbs expected(n / 19 + 2);
        expected.resize(static_cast<size_t>(
            mpn_set_str(reinterpret_cast<mp_limb_t*>(expected.data()), digits.data(), digits.size(), 10)));
        for (const Tuning& tuning : tunings) {
            LimbBuffer value;
            const size_t count = ParseDecimal(text.data(), n, value, tuning);
            EXPECT_TRUE(SameLimbs(Limbs(value.Get(), value.Get() + count), expected))
                << n << " digits, leaf " << tuning.leafDigits << ", Karatsuba from " << tuning.karatsuba
                << ", transforms from " << tuning.ntt;
        }
    }
}

}  // namespace
