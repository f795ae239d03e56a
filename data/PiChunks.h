// The digits of pi as compiled into the program (generated from pi.txt).
#pragma once

#include <cstdint>

#include "data/pi10m.h"

namespace pi10m::Compiled {

inline constexpr int ChunkCount = decltype(pi10m::pi1)::Count;

// Chunk k-1 is the constant of element k, NUL-terminated.
extern const char Chunk[ChunkCount][PiChunkLength + 1];
extern const std::uint8_t ChunkLength[ChunkCount];

}  // namespace pi10m::Compiled
