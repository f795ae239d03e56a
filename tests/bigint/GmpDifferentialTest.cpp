// cHugeInt against GMP over many values made from a fixed seed: sizes from 0 to
// a few thousand words, one- and multi-word divisors, values near word
// boundaries and with long runs of zero or all-one words.
#include <gmp.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "GmpConvert.h"
#include "Support.h"

using namespace cHugeInt;
using namespace bigint_test;

namespace {

using testsupport::Mpz;
using testsupport::ToMpz;
using testsupport::WordsOfMpz;

// Words of a random value of the given length, in one of several shapes.
Words RandomWords(std::mt19937_64& rng, size_t length) {
    Words w(length);
    const int shape = static_cast<int>(rng() % 6);
    for (size_t i = 0; i < length; ++i) w[i] = static_cast<uint32_t>(rng());
    switch (shape) {
        case 0:
            break;  // uniform
        case 1:     // long runs of zero and all-one words
            for (size_t i = 0; i < length;) {
                const size_t run = 1 + rng() % 64;
                const uint32_t fill = rng() % 2 ? 0 : 0xFFFFFFFFu;
                for (size_t k = 0; k < run && i < length; ++k, ++i) w[i] = fill;
                if (i < length && rng() % 2) w[i++] = static_cast<uint32_t>(rng());
            }
            break;
        case 2:  // 2^(32 n) - small: all ones with a low disturbance
            for (auto& x : w) x = 0xFFFFFFFFu;
            if (length > 0) w[0] -= static_cast<uint32_t>(rng() % 5);
            break;
        case 3:  // 2^(32 (n - 1)) + small: a single top word 1
            for (auto& x : w) x = 0;
            if (length > 0) {
                w[length - 1] = 1;
                w[0] += static_cast<uint32_t>(rng() % 5);
            }
            break;
        case 4:  // top bit set or just clear
            if (length > 0) w[length - 1] = rng() % 2 ? 0x80000000u | w[length - 1] : 0x7FFFFFFFu;
            break;
        case 5:  // sparse bits
            for (auto& x : w) x = rng() % 8 == 0 ? 1u << (rng() % 32) : 0;
            break;
    }
    while (!w.empty() && w.back() == 0) w.pop_back();
    return w;
}

size_t RandomLength(std::mt19937_64& rng, size_t max) {
    switch (rng() % 4) {
        case 0:
            return rng() % 4;
        case 1:
            return rng() % 40;
        case 2:
            return rng() % 400;
        default:
            return rng() % (max + 1);
    }
}

TEST(GmpDifferential, DivisionAgrees) {
    std::mt19937_64 rng(20240611);
    for (int iteration = 0; iteration < 3000; ++iteration) {
        Value a(RandomWords(rng, RandomLength(rng, 3000)));
        const size_t bLength = rng() % 3 == 0 ? 1 : 1 + RandomLength(rng, static_cast<size_t>(a.w.Used) + 2);
        Value b(RandomWords(rng, bLength));
        if (b.w.Used == 0) continue;
        Value q({1, 2, 3}), r;
        HugeWordDivide(a.w, b.w, q.w, r.w);
        Mpz za, zb, zq, zr;
        ToMpz(a.w, za.z);
        ToMpz(b.w, zb.z);
        mpz_tdiv_qr(zq.z, zr.z, za.z, zb.z);
        ASSERT_EQ(WordsOf(q.w), WordsOfMpz(zq.z)) << "iteration " << iteration;
        ASSERT_EQ(WordsOf(r.w), WordsOfMpz(zr.z)) << "iteration " << iteration;
        ASSERT_TRUE(IsNormal(q.w) && IsNormal(r.w));
    }
}

TEST(GmpDifferential, CompareAndSubtractAgree) {
    std::mt19937_64 rng(7);
    for (int iteration = 0; iteration < 3000; ++iteration) {
        Words wa = RandomWords(rng, RandomLength(rng, 3000));
        Words wb = rng() % 4 == 0 ? wa : RandomWords(rng, RandomLength(rng, 3000));
        if (rng() % 4 == 0 && !wb.empty()) wb[rng() % wb.size()] ^= 1u << (rng() % 32);  // close values
        while (!wb.empty() && wb.back() == 0) wb.pop_back();
        Value a(wa), b(wb);
        Mpz za, zb, diff;
        ToMpz(a.w, za.z);
        ToMpz(b.w, zb.z);
        const int expected = mpz_cmp(za.z, zb.z);
        ASSERT_EQ(HugeWordCompare(a.w, b.w), (expected > 0) - (expected < 0));
        mpz_sub(diff.z, za.z, zb.z);
        mpz_abs(diff.z, diff.z);
        ASSERT_EQ(HugeWordSubtract(a.w, b.w), (expected > 0) - (expected < 0));
        ASSERT_EQ(WordsOf(a.w), WordsOfMpz(diff.z)) << "iteration " << iteration;
        ASSERT_TRUE(IsNormal(a.w));
    }
}

std::string RandomDigits(std::mt19937_64& rng, size_t length) {
    std::string s(length, '0');
    const bool nines = rng() % 4 == 0;
    for (auto& c : s) c = nines && rng() % 16 != 0 ? '9' : static_cast<char>('0' + rng() % 10);
    if (rng() % 4 == 0) {  // leading zeros
        const size_t zeros = rng() % (length + 1);
        for (size_t i = 0; i < zeros; ++i) s[i] = '0';
    }
    return s;
}

// Texts of all lengths up to some 400,000 digits, some with long runs of zeros
// inside, now and then with a bad character, which must leave the value of the
// digits before it.
TEST(GmpDifferential, ParsingAgrees) {
    std::mt19937_64 rng(99);
    std::mt19937_64 zeroRuns(5);  // its own stream, so that the texts above stay as they are
    for (int iteration = 0; iteration < 1500; ++iteration) {
        size_t length;
        switch (iteration % 5) {
            case 0:
                length = 1 + rng() % 40;
                break;
            case 1:
                length = 1 + rng() % 3000;
                break;
            case 2:
                length = 1 + rng() % 30000;
                break;
            case 3:
                length = 1 + rng() % 100000;
                break;
            default:
                length = iteration % 50 == 4 ? 100000 + rng() % 300000 : 1 + rng() % 8000;
                break;
        }
        std::string text = RandomDigits(rng, length);
        if (zeroRuns() % 3 == 0) {
            // Runs of zeros inside the text, long enough to leave whole parts of it zero.
            for (int run = 1 + static_cast<int>(zeroRuns() % 3); run > 0; --run) {
                const size_t at = zeroRuns() % text.size();
                const size_t count = std::min(text.size() - at, 1 + static_cast<size_t>(zeroRuns() % (length / 2 + 1)));
                text.replace(at, count, count, '0');
            }
        }
        size_t valid = text.size();
        if (rng() % 5 == 0) {
            valid = rng() % text.size();
            const char bad[] = {'/', ':', ' ', '-', 'a', '\0', '\xFF'};
            text[valid] = bad[rng() % sizeof(bad)];
        }
        Value r({5});
        if (valid < text.size()) {
            ExpectRaises([&] { StrToHugeWordA(text, r.w); }, "EConvertError", u"Convert error");
        } else {
            StrToHugeWordA(text, r.w);
        }
        Mpz expected;
        if (valid > 0) mpz_set_str(expected.z, text.substr(0, valid).c_str(), 10);
        ASSERT_EQ(WordsOf(r.w), WordsOfMpz(expected.z)) << "iteration " << iteration << ", " << length << " digits";
        ASSERT_TRUE(IsNormal(r.w));
    }
}

// Signed text, division and conversion back to 32 bits.
TEST(GmpDifferential, SignedValuesAgree) {
    std::mt19937_64 rng(31102);
    for (int iteration = 0; iteration < 3000; ++iteration) {
        Mpz za, zb;
        const std::string digitsA = RandomDigits(rng, 1 + RandomLength(rng, 2000));
        const std::string digitsB = RandomDigits(rng, 1 + (rng() % 3 == 0 ? rng() % 10 : RandomLength(rng, 2000)));
        const bool negA = rng() % 2 != 0;
        const bool negB = rng() % 2 != 0;
        const std::string textA = (negA ? "-" : "") + digitsA;
        const std::string textB = (negB ? "-" : "") + digitsB;
        mpz_set_str(za.z, textA.c_str(), 10);
        mpz_set_str(zb.z, textB.c_str(), 10);

        Signed a, b, q, r;
        StrToHugeInt(textA, a.v);
        StrToHugeInt(textB, b.v);
        ASSERT_EQ(a.v.Sign, mpz_sgn(za.z));
        ASSERT_EQ(b.v.Sign, mpz_sgn(zb.z));

        for (const auto& operand : {std::pair<const HugeInt*, const Mpz*>{&a.v, &za}, {&b.v, &zb}}) {
            const HugeInt* value = operand.first;
            if (mpz_fits_sint_p(operand.second->z)) {
                ASSERT_EQ(HugeIntToInt32(*value), mpz_get_si(operand.second->z));
            } else {
                ExpectRaises([&] { HugeIntToInt32(*value); }, "ERangeError", u"Range error");
            }
        }

        if (mpz_sgn(zb.z) == 0) {
            ExpectRaises([&] { HugeIntDivideHugeInt(a.v, b.v, q.v, r.v); }, "EDivByZero", u"Division by zero");
            continue;
        }
        HugeIntDivideHugeInt(a.v, b.v, q.v, r.v);
        Mpz zq, zr;
        mpz_tdiv_qr(zq.z, zr.z, za.z, zb.z);
        mpz_abs(zr.z, zr.z);  // the unit's remainder is |A| mod |B|
        ASSERT_EQ(q.v.Sign, mpz_sgn(zq.z)) << "iteration " << iteration;
        ASSERT_EQ(r.v.Sign, mpz_sgn(zr.z)) << "iteration " << iteration;
        mpz_abs(zq.z, zq.z);
        ASSERT_EQ(WordsOf(q.v.Value), WordsOfMpz(zq.z)) << "iteration " << iteration;
        ASSERT_EQ(WordsOf(r.v.Value), WordsOfMpz(zr.z)) << "iteration " << iteration;
    }
}

}  // namespace
