// Helpers shared by the big-integer tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bigint/cHugeInt.h"
#include "rtl/Memory.h"
#include "rtl/SysUtils.h"

namespace bigint_test {

namespace TestHeap = rtl::TestHeap;

using Words = std::vector<uint32_t>;

// The words in use, least significant first.
inline Words WordsOf(const cHugeInt::HugeWord& a) {
    const auto* w = static_cast<const uint32_t*>(a.Data);
    return Words(w, w + a.Used);
}

// Sets an initialised value to exactly these words (no normalisation).
inline void SetWords(cHugeInt::HugeWord& a, const Words& words) {
    cHugeInt::HugeWordSetSize(a, static_cast<int32_t>(words.size()));
    if (!words.empty()) std::memcpy(a.Data, words.data(), words.size() * sizeof(uint32_t));
}

inline bool IsNormal(const cHugeInt::HugeWord& a) {
    return a.Used == 0 || static_cast<const uint32_t*>(a.Data)[a.Used - 1] != 0;
}

// A HugeWord that finalises itself.
struct Value {
    cHugeInt::HugeWord w{};
    cHugeInt::FinaliseGuard release{w};
    Value() { cHugeInt::HugeWordInit(w); }
    explicit Value(const Words& words) : Value() { SetWords(w, words); }
};

// A HugeInt that finalises itself.
struct Signed {
    cHugeInt::HugeInt v{};
    cHugeInt::FinaliseGuard release{v};
    Signed() { cHugeInt::HugeIntInit(v); }
    explicit Signed(int32_t x) { cHugeInt::HugeIntInitInt32(v, x); }
    Signed(int8_t sign, const Words& magnitude) : Signed() {
        v.Sign = sign;
        SetWords(v.Value, magnitude);
    }
};

// Runs f, which must raise an exception of class `className` with `message`.
inline void ExpectRaises(const std::function<void()>& f, const char* className, const std::u16string& message) {
    try {
        f();
        ADD_FAILURE() << "nothing raised; expected " << className;
    } catch (const rtl::Exception& e) {
        EXPECT_STREQ(e.ClassName(), className);
        EXPECT_EQ(e.Message(), message) << rtl::ToUtf8(e.Message());
    }
}

}  // namespace bigint_test
