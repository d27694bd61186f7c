#pragma once
// The title's C run-time rand and srand. One fixed algorithm on every host and
// build, so that a recorded match replays: the linear congruential generator
// state = state * 214013 + 2531011 (modulo 2^32), rand = (state >> 16) & 0x7FFF.
// Each guest thread has its own state, 1 until that thread calls srand, so
// one thread's draws never shift another's sequence.

#include <cstdint>

namespace title::crt {

void Srand(uint32_t seed);
int32_t Rand();
constexpr int32_t kRandMax = 0x7FFF;

}  // namespace title::crt
