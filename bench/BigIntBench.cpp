// Times StrToHugeInt + HugeIntMod against GMP's mpz_set_str + mpz_tdiv_r on the
// first 10,000, 100,000 and 1,000,001 digits of pi, in one run, and prints the
// times and their ratio. Fails when the remainders disagree or the ratio at
// 1,000,001 digits is above 10.
#include <gmp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "bigint/cHugeInt.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int Modulus = 31102;
constexpr double TargetRatio = 10.0;

int32_t OursOnce(const std::string& digits) {
    using namespace cHugeInt;
    HugeInt a, m, r;
    HugeIntInitZero(a);
    HugeIntInitZero(r);
    HugeIntInitInt32(m, Modulus);
    StrToHugeInt(digits, a);
    HugeIntMod(a, m, r);
    const int32_t result = HugeIntToInt32(r);
    HugeIntFinalise(a);
    HugeIntFinalise(r);
    HugeIntFinalise(m);
    return result;
}

long GmpOnce(const std::string& digits) {
    mpz_t a, m, r;
    mpz_init(a);
    mpz_init(r);
    mpz_init_set_si(m, Modulus);
    mpz_set_str(a, digits.c_str(), 10);
    mpz_tdiv_r(r, a, m);
    const long result = mpz_get_si(r);
    mpz_clear(a);
    mpz_clear(r);
    mpz_clear(m);
    return result;
}

// Best of several runs, in seconds; at least `minRuns` runs and 0.5 s in all.
template <class F>
double BestTime(F&& f, long& result, int minRuns) {
    double best = 1e30;
    double total = 0;
    for (int run = 0; run < minRuns || (total < 0.5 && run < 1000); ++run) {
        const auto t0 = Clock::now();
        result = f();
        const double s = std::chrono::duration<double>(Clock::now() - t0).count();
        best = std::min(best, s);
        total += s;
    }
    return best;
}

}  // namespace

int main() {
    std::ifstream in(MERIVAN_PI_TXT, std::ios::binary);
    std::string pi((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!pi.empty() && (pi.back() == '\n' || pi.back() == '\r')) pi.pop_back();
    if (pi.size() < 1000001) {
        std::fprintf(stderr, "%s: expected 1,000,001 digits, found %zu\n", MERIVAN_PI_TXT, pi.size());
        return 1;
    }

    std::printf("StrToHugeInt + HugeIntMod vs mpz_set_str + mpz_tdiv_r, modulus %d (best of runs)\n", Modulus);
    std::printf("%10s %12s %12s %8s %10s\n", "digits", "ours ms", "GMP ms", "ratio", "remainder");
    bool ok = true;
    double lastRatio = 0;
    for (size_t n : {size_t{10000}, size_t{100000}, size_t{1000001}}) {
        const std::string digits = pi.substr(0, n);
        long ours = 0;
        long gmp = 0;
        const double tOurs = BestTime([&] { return static_cast<long>(OursOnce(digits)); }, ours, 5);
        const double tGmp = BestTime([&] { return GmpOnce(digits); }, gmp, 5);
        lastRatio = tOurs / tGmp;
        std::printf("%10zu %12.3f %12.3f %8.2f %10ld%s\n", n, tOurs * 1e3, tGmp * 1e3, lastRatio, ours,
                    ours == gmp ? "" : "  MISMATCH");
        if (ours != gmp) ok = false;
    }
    const bool met = lastRatio <= TargetRatio;
    std::printf("target: ratio <= %.0f at 1,000,001 digits: %s\n", TargetRatio, met ? "met" : "NOT MET");
    return ok && met ? 0 : 1;
}
