#pragma once
// Seeding of the C run time's random generator at start-up.

#include "generated/default/title_function.h"

namespace title {

// Seeds the calling thread's generator with the low 32 bits of the raw tick
// counter; other threads keep their own generators.
void SeedCrtRandomFromTicks(Guest& g);

}  // namespace title
