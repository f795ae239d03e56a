// libFuzzer target: random texts for StrToHugeInt and random operands for
// HugeIntDivideHugeInt, each checked against GMP, results and state after an
// error included.
#include <gmp.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "GmpConvert.h"
#include "bigint/cHugeInt.h"
#include "rtl/SysUtils.h"

using namespace cHugeInt;

namespace {

// Any disagreement with GMP aborts the process, so libFuzzer records the input as a crash.
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "mismatch: %s\n", what);
        std::abort();
    }
}

using testsupport::ToMpz;

// Normal form: Used lies between 0 and Alloc, and a nonzero value has a nonzero top word, so zero
// is held as Used 0.
bool Normal(const HugeWord& a) {
    return a.Used >= 0 && a.Used <= a.Alloc && (a.Used == 0 || static_cast<const uint32_t*>(a.Data)[a.Used - 1] != 0);
}

// Besides matching GMP's value, the HugeWord must be in normal form, so a right value with a
// leading zero word still fails.
bool Equals(const HugeWord& a, const mpz_t expected) {
    mpz_t z;
    mpz_init(z);
    ToMpz(a, z);
    const bool same = mpz_cmp(z, expected) == 0;
    mpz_clear(z);
    return same && Normal(a);
}

// The text case: R starts as -7 so that what an error leaves can be checked.
void FuzzText(const std::string& text) {
    HugeInt r;
    HugeIntInitInt32(r, -7);
    bool raised = false;
    try {
        StrToHugeInt(text, r);
    } catch (const rtl::EConvertError& e) {
        Check(e.Message().View() == u"Convert error", "message");
        raised = true;
    }

    mpz_t expected;
    mpz_init_set_ui(expected, 7);
    // Empty text, or a lone '-', keeps these defaults: an error is expected and R must still be
    // -7.
    int8_t sign = -1;
    bool shouldRaise = true;
    if (!text.empty()) {
        const bool negative = text[0] == '-';
        const std::string digits = negative ? text.substr(1) : text;
        sign = negative ? -1 : 1;
        if (!digits.empty()) {
            size_t valid = 0;
            while (valid < digits.size() && digits[valid] >= '0' && digits[valid] <= '9') ++valid;
            mpz_set_ui(expected, 0);
            if (valid > 0) mpz_set_str(expected, digits.substr(0, valid).c_str(), 10);
            shouldRaise = valid < digits.size();
            // Sign 0 is expected only when the whole text parsed to zero; "-0x" expects sign -1
            // with magnitude 0 and an error.
            if (!shouldRaise && mpz_sgn(expected) == 0) sign = 0;
        }
    }
    Check(raised == shouldRaise, "raised");
    Check(r.Sign == sign, "sign");
    Check(Equals(r.Value, expected), "magnitude");
    mpz_clear(expected);
    HugeIntFinalise(r);
}

// A signed operand from the bytes: a sign byte, then 32-bit words.
void Operand(const uint8_t*& p, const uint8_t* end, size_t bytes, HugeInt& out, mpz_t z) {
    HugeIntInit(out);
    if (p == end) {
        mpz_set_ui(z, 0);
        return;
    }
    // Only the low bit of the sign byte chooses the sign.
    const bool negative = (*p++ & 1) != 0;
    // The length asked for is clipped to the bytes left, so short inputs give shorter operands.
    if (bytes > static_cast<size_t>(end - p)) bytes = static_cast<size_t>(end - p);
    std::vector<uint32_t> words((bytes + 3) / 4, 0);
    // Bytes go into the words in host order; mpz_import with endian 0 reads the same native order,
    // so both sides hold one value.
    if (bytes) std::memcpy(words.data(), p, bytes);
    p += bytes;
    while (!words.empty() && words.back() == 0) words.pop_back();
    HugeWordSetSize(out.Value, static_cast<int32_t>(words.size()));
    if (!words.empty()) std::memcpy(out.Value.Data, words.data(), words.size() * 4);
    out.Sign = words.empty() ? 0 : (negative ? -1 : 1);
    mpz_import(z, words.size(), -1, 4, 0, 0, words.data());
    if (negative) mpz_neg(z, z);
}

void FuzzDivide(const uint8_t* data, size_t size) {
    if (size < 2) return;
    const int aliasing = data[0] % 5;  // 0: separate, 1: Q is A, 2: R is A, 3: Q is B, 4: R is B
    // The dividend takes split * 4 + split % 4 bytes after its sign byte, so split 5 gives 21
    // bytes: five words and one byte of a sixth. The divisor takes the rest.
    const size_t split = data[1];
    const uint8_t* p = data + 2;
    const uint8_t* end = data + size;
    HugeInt a, b, q, r;
    mpz_t za, zb, zq, zr;
    mpz_inits(za, zb, zq, zr, nullptr);
    Operand(p, end, split * 4 + split % 4, a, za);
    Operand(p, end, static_cast<size_t>(end - p), b, zb);
    // Q and R start at 5 and 6 so that a division by zero can be seen to leave them alone.
    HugeIntInitInt32(q, 5);
    HugeIntInitInt32(r, 6);

    HugeInt* qp = aliasing == 1 ? &a : aliasing == 3 ? &b : &q;
    HugeInt* rp = aliasing == 2 ? &a : aliasing == 4 ? &b : &r;
    bool raised = false;
    try {
        HugeIntDivideHugeInt(a, b, *qp, *rp);
    } catch (const rtl::EDivByZero&) {
        raised = true;
    }
    Check(raised == (mpz_sgn(zb) == 0), "division by zero");
    if (!raised) {
        mpz_tdiv_qr(zq, zr, za, zb);
        Check(qp->Sign == mpz_sgn(zq), "quotient sign");
        // The remainder's sign must be 0 or 1: it is |A| mod |B|, while GMP's truncating remainder
        // carries A's sign.
        Check(rp->Sign == (mpz_sgn(zr) != 0 ? 1 : 0), "remainder sign");
        mpz_abs(zq, zq);
        mpz_abs(zr, zr);
        Check(Equals(qp->Value, zq), "quotient");
        Check(Equals(rp->Value, zr), "remainder");
    } else {
        Check(HugeIntToInt32(q) == 5 && HugeIntToInt32(r) == 6, "results after division by zero");
    }
    mpz_clears(za, zb, zq, zr, nullptr);
    HugeIntFinalise(a);
    HugeIntFinalise(b);
    HugeIntFinalise(q);
    HugeIntFinalise(r);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    ++data;
    --size;
    switch (mode % 3) {
        case 0:  // raw bytes
            FuzzText(std::string(reinterpret_cast<const char*>(data), size));
            break;
        case 1: {  // mostly digits, repeated up to some 100,000 characters to reach long products
            std::string text;
            for (size_t i = 0; i < size; ++i) {
                const uint8_t b = data[i];
                // Bytes 220 to 229 add 512 to 5120 zeros, but only while the text is under 100,000
                // characters.
                if (b >= 220 && b < 230) {
                    // A run of zeros long enough to leave whole parts of a split zero.
                    if (text.size() < 100000) text.append(static_cast<size_t>(b - 219) * 512, '0');
                } else {
                    // Bytes below 220 become the digit b % 10. Bytes from 230 up become characters
                    // 30 to 55, a mix of digits and other characters.
                    text += b < 230 ? static_cast<char>('0' + b % 10) : static_cast<char>(b - 200);
                }
            }
            // With mode 250, (250 / 3) % 4 is 3 and 250 / 12 is 20, so repeat is 1 + 3 * 20 * 8 =
            // 481.
            const size_t repeat = 1 + (mode / 3) % 4 * (mode / 12) * 8;
            std::string longText;
            for (size_t k = 0; k < repeat && longText.size() < 100000; ++k) longText += text;
            FuzzText(longText);
            break;
        }
        default:
            FuzzDivide(data, size);
            break;
    }
    return 0;
}
