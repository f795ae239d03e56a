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

// Storage.
void HugeWordInit(HugeWord& A);
void HugeWordAlloc(HugeWord& A, int32_t Size);
void HugeWordAllocZero(HugeWord& A, int32_t Size);
void HugeWordFree(HugeWord& A);
void HugeWordRealloc(HugeWord& A, int32_t Size);
void HugeWordFinalise(HugeWord& A);
void HugeWordSetSize(HugeWord& A, int32_t Size);
void HugeWordNormalise(HugeWord& A);
void HugeWordInitHugeWord(HugeWord& A, const HugeWord& B);

// Operations.
void HugeWordAssignZero(HugeWord& A);
void HugeWordAssignOne(HugeWord& A);
void HugeWordAssignWord32(HugeWord& A, uint32_t B);
void HugeWordAssignInt32(HugeWord& A, int32_t B);
void HugeWordAssign(HugeWord& A, const HugeWord& B);
bool HugeWordIsZero(const HugeWord& A);
bool HugeWordIsOne(const HugeWord& A);
uint32_t HugeWordToWord32(const HugeWord& A);
int32_t HugeWordCompareWord32(const HugeWord& A, uint32_t B);
int32_t HugeWordCompare(const HugeWord& A, const HugeWord& B);
bool HugeWordIsBitSet(const HugeWord& A, int32_t B);
void HugeWordSetBit(HugeWord& A, int32_t B);
int32_t HugeWordSetBitScanReverse(const HugeWord& A);
void HugeWordShl1(HugeWord& A);
void HugeWordAddWord32(HugeWord& A, uint32_t B);
int32_t HugeWordSubtract(HugeWord& A, const HugeWord& B);
void HugeWordMultiplyWord8(HugeWord& A, uint8_t B);

// Division and decimal text. Q and R may be the same variables as A or B, but
// must differ from each other.
void HugeWordDivide(const HugeWord& A, const HugeWord& B, HugeWord& Q, HugeWord& R);
void HugeWordDivide_RR(const HugeWord& A, const HugeWord& B, HugeWord& Q, HugeWord& R);
// A holds 8-bit text, one byte per character.
void StrToHugeWordA(std::string_view A, HugeWord& R);

// Signed values.
void HugeIntInit(HugeInt& A);
void HugeIntInitZero(HugeInt& A);
void HugeIntInitInt32(HugeInt& A, int32_t B);
void HugeIntFinalise(HugeInt& A);
void HugeIntAssignZero(HugeInt& A);
void HugeIntAssignInt32(HugeInt& A, int32_t B);
int32_t HugeIntToInt32(const HugeInt& A);
void HugeIntDivideHugeInt(const HugeInt& A, const HugeInt& B, HugeInt& Q, HugeInt& R);
void HugeIntMod(const HugeInt& A, const HugeInt& B, HugeInt& R);
void StrToHugeInt(std::string_view A, HugeInt& R);

// The unit's start-up and shut-down steps; both do nothing.
void Initialization();
void Finalization();

}  // namespace cHugeInt
