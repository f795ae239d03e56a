// The bytes of Merivan.ico, compiled in.
#include "MerivanIcon.h"

namespace merivan {

namespace {
const unsigned char IconFile[] = {
#include "Merivan.ico.inc"
};
}  // namespace

std::span<const unsigned char> MainIconFile() { return IconFile; }

}  // namespace merivan
