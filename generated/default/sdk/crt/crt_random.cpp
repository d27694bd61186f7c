/*
 * Repeatable pseudo-random draws: from the starting state 1 the next state is 2745024, giving 41.
 */
#include "generated/default/sdk/crt/crt_random.h"

namespace title::crt {

namespace {
thread_local uint32_t t_state = 1;
}

void Srand(uint32_t seed) { t_state = seed; }

int32_t Rand() {
    t_state = t_state * 214013u + 2531011u;
    return int32_t((t_state >> 16) & 0x7FFF);
}

}  // namespace title::crt
