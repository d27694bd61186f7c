#pragma once
// The title's gameplay random source. Every gameplay draw comes from the one
// match generator, so a match run again on the same input frames makes the
// same choices.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct RandomGenerator {
    be<uint32_t> state;   // a 15-bit value after any draw
    be<uint32_t> mirror;  // a guest word that always holds the state, or 0
};
static_assert(sizeof(RandomGenerator) == 8);
static_assert(offsetof(RandomGenerator, mirror) == 4);

// The match's generator; the match set-up points its mirror at the match's seed word.
inline constexpr uint32_t kMatchRandomState = 0x822c4670;

// State 1 and the mirror pointer; writes nothing through the mirror.
void InitRandomGenerator(Guest& g, GuestPtr<RandomGenerator> generator, GuestPtr<be<uint32_t>> mirror);
// State := seed, or 1 for a seed of 0; the mirror receives the state.
void SeedRandom(Guest& g, GuestPtr<RandomGenerator> generator, uint32_t seed);
// Puts back a saved state word as it stands (0 included); the mirror receives it.
// Unlike SeedRandom this never turns 0 into 1, so a restored match draws again
// exactly what the live one drew.
void RestoreRandomState(Guest& g, GuestPtr<RandomGenerator> generator, uint32_t word);
// The next value 0 to 32767, which also becomes the state.
uint32_t NextRandom(Guest& g, GuestPtr<RandomGenerator> generator);

}  // namespace title
