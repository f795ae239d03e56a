// The big-integer unit's benchmark, in named cases; `bigint_bench` runs them
// all, `bigint_bench <case>...` the ones named.
//
// parse-mod: times StrToHugeInt + HugeIntMod against GMP's mpz_set_str +
// mpz_tdiv_r on the first 10,000, 100,000 and 1,000,001 digits of pi and
// prints the times and their ratio. Fails when the remainders disagree or the
// ratio at 1,000,001 digits is above 10.
//
// The other cases choose the sizes at which the limb engine changes method
// (bigint/Limbs.h names each case beside its constant): each times the
// conversion of pi's digits to limbs with the chosen size and others, and
// fails when they give different limbs.
// leaf-digits: the digits of a part converted without a split;
// karatsuba-threshold: the limbs from which a product is split by Karatsuba;
// ntt-threshold: the limbs from which a product goes through the transforms.
#include <gmp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bigint/Limbs.h"
#include "bigint/cHugeInt.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace limbs = cHugeInt::limbs;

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

bool ParseMod(const std::string& pi) {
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
    return ok && met;
}

// Times the conversion of the first 100,000 and 1,000,000 digits of pi with
// each value of one size of the tuning, the others as chosen, and prints them
// beside the chosen value's times; false when the values differ.
bool Sweep(const std::string& pi, const char* name, size_t limbs::Tuning::*size, const std::vector<size_t>& values) {
    const limbs::Tuning chosen;
    std::printf("Digits of pi to limbs, best of runs in ms, by %s (chosen: %zu)\n", name, chosen.*size);
    std::printf("%10s %14s %8s %14s %8s\n", name, "100,000 ms", "ratio", "1,000,000 ms", "ratio");
    const size_t lengths[] = {100000, 1000000};
    std::vector<limbs::Limb> expected[2];
    double chosenTime[2] = {0, 0};
    std::vector<std::vector<double>> times(values.size(), std::vector<double>(2));
    bool ok = true;
    for (size_t k = 0; k < 2; ++k) {
        for (size_t v = 0; v < values.size(); ++v) {
            limbs::Tuning tuning;
            tuning.*size = values[v];
            std::vector<limbs::Limb> result;
            long unused = 0;
            times[v][k] = BestTime(
                [&] {
                    limbs::LimbBuffer value;
                    const size_t count = limbs::ParseDecimal(pi.data(), lengths[k], value, tuning);
                    result.assign(value.Get(), value.Get() + count);
                    return 0L;
                },
                unused, 5);
            if (expected[k].empty()) expected[k] = result;
            if (result != expected[k]) ok = false;
            if (values[v] == chosen.*size) chosenTime[k] = times[v][k];
        }
    }
    for (size_t v = 0; v < values.size(); ++v) {
        std::printf("%10zu %14.3f %8.2f %14.3f %8.2f%s\n", values[v], times[v][0] * 1e3, times[v][0] / chosenTime[0],
                    times[v][1] * 1e3, times[v][1] / chosenTime[1], values[v] == chosen.*size ? "  chosen" : "");
    }
    if (!ok) std::printf("MISMATCH: the values gave different limbs\n");
    return ok;
}

bool LeafCase(const std::string& pi) {
    return Sweep(pi, "leafDigits", &limbs::Tuning::leafDigits, {19 * 16, 19 * 32, 19 * 64, 19 * 128, 19 * 256});
}

bool KaratsubaCase(const std::string& pi) {
    return Sweep(pi, "karatsuba", &limbs::Tuning::karatsuba, {8, 16, 24, 32, 48, 64, 96});
}

bool NttCase(const std::string& pi) {
    return Sweep(pi, "ntt", &limbs::Tuning::ntt, {200, 400, 600, 800, 1200, 1600, 3200});
}

struct Case {
    const char* name;
    bool (*run)(const std::string& pi);
};
const Case Cases[] = {
    {"parse-mod", ParseMod},
    {"leaf-digits", LeafCase},
    {"karatsuba-threshold", KaratsubaCase},
    {"ntt-threshold", NttCase},
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<const Case*> chosen;
    for (int i = 1; i < argc; ++i) {
        const Case* found = nullptr;
        for (const Case& c : Cases) {
            if (std::strcmp(argv[i], c.name) == 0) found = &c;
        }
        if (!found) {
            std::fprintf(stderr, "usage: %s [case...]; cases:", argv[0]);
            for (const Case& c : Cases) std::fprintf(stderr, " %s", c.name);
            std::fprintf(stderr, "\n");
            return 2;
        }
        chosen.push_back(found);
    }
    if (chosen.empty()) {
        for (const Case& c : Cases) chosen.push_back(&c);
    }

    std::ifstream in(MERIVAN_PI_TXT, std::ios::binary);
    std::string pi((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!pi.empty() && (pi.back() == '\n' || pi.back() == '\r')) pi.pop_back();
    if (pi.size() < 1000001) {
        std::fprintf(stderr, "%s: expected 1,000,001 digits, found %zu\n", MERIVAN_PI_TXT, pi.size());
        return 1;
    }

    bool ok = true;
    for (size_t i = 0; i < chosen.size(); ++i) {
        if (i > 0) std::printf("\n");
        std::printf("== %s\n", chosen[i]->name);
        if (!chosen[i]->run(pi)) ok = false;
    }
    return ok ? 0 : 1;
}
