/*
 * Runs a linear congruential generator whose returned value is also its next state. Seeding,
 * restoring and drawing go through SetState, which keeps the mirror word, if there is one, in
 * step.
 */
#include "generated/default/snapshots/random_generator.h"

namespace title {
namespace {

void SetState(GuestPtr<RandomGenerator> generator, uint32_t state) {
    generator->state = state;
    if (uint32_t mirror = generator->mirror) Store32(mirror, state);
}

}  // namespace

void InitRandomGenerator(Guest&, GuestPtr<RandomGenerator> generator, GuestPtr<be<uint32_t>> mirror) {
    generator->state = 1;
    generator->mirror = mirror.address();
}

void SeedRandom(Guest&, GuestPtr<RandomGenerator> generator, uint32_t seed) {
    SetState(generator, seed == 0 ? 1 : seed);
}
TITLE_FUNCTION(0x820a0748, SeedRandom);

void RestoreRandomState(Guest&, GuestPtr<RandomGenerator> generator, uint32_t word) {
    SetState(generator, word);
}

uint32_t NextRandom(Guest&, GuestPtr<RandomGenerator> generator) {
    // Only the 15-bit result stays in the state, not the full product.
    uint32_t x = generator->state * 214013u + 2531011u;
    // State 1 gives 2745024, whose upper half is 41; state 41 then gives 172. Unsigned arithmetic
    // makes larger products wrap predictably.
    uint32_t r = (x >> 16) & 0x7FFF;
    SetState(generator, r);
    return r;
}
TITLE_FUNCTION(0x820a0778, NextRandom);

}  // namespace title
