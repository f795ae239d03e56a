// Unsigned (HugeWord) and signed (HugeInt) arbitrary-precision integers.
//
// Values are plain records passed by reference: set one up with an initialising
// routine, release it with its finalising routine. Result parameters come after
// the operands and must already be initialised. Copies are deep.
#pragma once

#include <cstdint>
#include <string_view>

namespace cHugeInt {

// Packed so that a HugeWord field inside the packed HugeInt can be bound to a
// HugeWord reference; the field offsets are the natural ones (0, 4, 8).
struct __attribute__((packed)) HugeWord {
    int32_t Used;   // words in use; 0 for the value 0, else the top used word is non-zero
    int32_t Alloc;  // words in the block
    void* Data;     // Alloc 32-bit words, least significant first; null while Alloc is 0
};
using PHugeWord = HugeWord*;
using PHugeWordElement = uint32_t*;

constexpr int32_t HugeWordElementSize = 4;
constexpr int32_t HugeWordElementBits = 32;

struct __attribute__((packed)) HugeInt {
    int8_t Sign;     // -1, 0 or +1; 0 exactly when Value is 0
    HugeWord Value;  // the magnitude
};
using PHugeInt = HugeInt*;

constexpr int32_t MinInt32 = INT32_MIN;

// Errors are exceptions of the run-time library; no routine returns an error
// code. A failed assertion raises EAssertionFailed "Assertion failure (cHugeInt,
// line n)" before anything changes. A block of 2^29 words or more raises
// EIntOverflow "Integer overflow" before memory is asked for, and a block the
// memory manager cannot give raises EOutOfMemory "Out of memory"; either leaves
// the value as it was, unless its routine's line says otherwise.

// Storage. Only the four block routines (Alloc, AllocZero, Free, Realloc) call
// the memory manager; they leave Used to their caller.
// A := 0 with no block; its old fields are not read and nothing is released.
void HugeWordInit(HugeWord& A);
// A new block of Size words, not cleared, into Data and Alloc; Used stays and an old block is not released.
// Size <= 0: assertion.
void HugeWordAlloc(HugeWord& A, int32_t Size);
// As HugeWordAlloc, with every word of the new block 0.
void HugeWordAllocZero(HugeWord& A, int32_t Size);
// Gives the block back: Alloc 0, Data null, Used stays. Alloc <= 0, then Data null: assertion.
void HugeWordFree(HugeWord& A);
// The block to Size words, keeping those up to the smaller size (0 releases it, none makes one); Used stays.
// Size < 0: assertion.
void HugeWordRealloc(HugeWord& A, int32_t Size);
// Releases A's block if it has one; Used stays, so A is set up again before any other use. Twice is harmless.
void HugeWordFinalise(HugeWord& A);
// Used := Size, the new words 0: without a block in one of exactly Size words, past the block's end in one of
// max(2 Alloc, Size). A shrink keeps the block. Size < 0: assertion.
void HugeWordSetSize(HugeWord& A, int32_t Size);
// Lowers Used past the zero words at the top; the block stays.
void HugeWordNormalise(HugeWord& A);
// A, not yet set up, := a copy of B in a block of exactly B.Used words, none for 0. Out of memory: A stays not set up.
void HugeWordInitHugeWord(HugeWord& A, const HugeWord& B);

// Operations. Operands are in normal form and results come out in it; a value
// set to 0 or made shorter keeps its block.
// A := 0.
void HugeWordAssignZero(HugeWord& A);
// A := 1.
void HugeWordAssignOne(HugeWord& A);
// A := B.
void HugeWordAssignWord32(HugeWord& A, uint32_t B);
// A := B; B < 0 raises ERangeError "Range error", A as it was.
void HugeWordAssignInt32(HugeWord& A, int32_t B);
// A := a copy of B's words; A's block is reused when large enough. A and B the same: nothing.
void HugeWordAssign(HugeWord& A, const HugeWord& B);
// Whether A is 0 (Used 0).
bool HugeWordIsZero(const HugeWord& A);
// Whether A is 1.
bool HugeWordIsOne(const HugeWord& A);
// A as 32 bits, 0 for 0; a value of two words or more raises ERangeError "Range error".
uint32_t HugeWordToWord32(const HugeWord& A);
// The sign of A - B: -1, 0 or +1.
int32_t HugeWordCompareWord32(const HugeWord& A, uint32_t B);
// The sign of A - B: -1, 0 or +1; the word counts decide first.
int32_t HugeWordCompare(const HugeWord& A, const HugeWord& B);
// Bit B of A; false for B < 0 or past A's words. B >= 0 with 2^26 words or more: EIntOverflow (the bit count).
bool HugeWordIsBitSet(const HugeWord& A, int32_t B);
// Sets bit B, growing A with zero words up to it; B < 0 changes nothing.
void HugeWordSetBit(HugeWord& A, int32_t B);
// The index of A's highest set bit, -1 for 0. A of 2^26 words or more: EIntOverflow (the bit count).
int32_t HugeWordSetBitScanReverse(const HugeWord& A);
// A := 2 * A.
void HugeWordShl1(HugeWord& A);
// A := A + B. Out of memory for a carry word: A keeps its word count and holds the sum without that word.
void HugeWordAddWord32(HugeWord& A, uint32_t B);
// Returns the sign of A - B (-1, 0 or +1) and leaves |A - B| in A; B may be A.
int32_t HugeWordSubtract(HugeWord& A, const HugeWord& B);
// A := A * B. Out of memory for a carry word: A keeps its word count and holds the product without that word.
void HugeWordMultiplyWord8(HugeWord& A, uint8_t B);

// Division and decimal text. Q and R may be the same variables as A or B, but
// must differ from each other. B = 0 raises EDivByZero "Division by zero"
// before anything is written. A dividend of 2^26 words or more, unless B is 1
// or at least A, raises EIntOverflow with Q and R set to 0. Out of memory, Q
// and R are each as before, 0 or their result.
// Q := A div B, R := A mod B.
void HugeWordDivide(const HugeWord& A, const HugeWord& B, HugeWord& Q, HugeWord& R);
// The same; HugeWordDivide calls it.
void HugeWordDivide_RR(const HugeWord& A, const HugeWord& B, HugeWord& Q, HugeWord& R);
// R := the value of the decimal digits in A (8-bit text, one byte per character). An empty text raises
// EConvertError "Convert error" with R as it was; any other byte than 0 to 9, the same with R the value of the digits
// before it. After EOutOfMemory or EIntOverflow R can only be finalised or assigned.
void StrToHugeWordA(std::string_view A, HugeWord& R);

// Signed values. Sign is 0 exactly when Value is 0 after every routine that
// completes.
// A := 0 with no block.
void HugeIntInit(HugeInt& A);
// The same as HugeIntInit.
void HugeIntInitZero(HugeInt& A);
// A, not yet set up, := B. Out of memory: A is set up (Value 0, no block) with B's sign.
void HugeIntInitInt32(HugeInt& A, int32_t B);
// Releases A's block; nothing else is reset.
void HugeIntFinalise(HugeInt& A);
// A := 0.
void HugeIntAssignZero(HugeInt& A);
// A := B, MinInt32 too. Out of memory: A has B's sign and its old magnitude.
void HugeIntAssignInt32(HugeInt& A, int32_t B);
// A as a signed 32-bit number; outside MinInt32 to 2147483647 it raises ERangeError "Range error".
int32_t HugeIntToInt32(const HugeInt& A);
// Q := A / B truncated toward 0, R := |A| mod |B|, never negative. Errors as HugeWordDivide's, the signs not set.
void HugeIntDivideHugeInt(const HugeInt& A, const HugeInt& B, HugeInt& Q, HugeInt& R);
// R := |A| mod |B| and errors as HugeIntDivideHugeInt's; its own quotient is released on every path.
void HugeIntMod(const HugeInt& A, const HugeInt& B, HugeInt& R);
// R := the number in A: digits with an optional leading "-". An empty text raises EConvertError with R as it was;
// else a missing or bad digit raises it with R's Sign -1 or +1 and Value as StrToHugeWordA leaves it.
void StrToHugeInt(std::string_view A, HugeInt& R);

// Finalises a value when the scope it is declared in ends, on every path out
// of it; by then the value must be set up, or zeroed. A HugeInt's block is its
// magnitude's.
class FinaliseGuard {
public:
    explicit FinaliseGuard(HugeWord& A) noexcept : a_(A) {}
    explicit FinaliseGuard(HugeInt& A) noexcept : a_(A.Value) {}
    ~FinaliseGuard() { HugeWordFinalise(a_); }
    FinaliseGuard(const FinaliseGuard&) = delete;
    FinaliseGuard& operator=(const FinaliseGuard&) = delete;

private:
    HugeWord& a_;
};

// The unit's start-up and shut-down steps; both do nothing.
void Initialization();
void Finalization();

}  // namespace cHugeInt
