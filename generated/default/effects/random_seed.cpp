#include "generated/default/effects/random_seed.h"

#include "generated/default/gfx/title_clock.h"
#include "generated/default/sdk/crt/crt_random.h"

namespace title {

// The counter is read through its entry, as every title caller reaches it.
void SeedCrtRandomFromTicks(Guest& g) {
    crt::Srand(uint32_t(CallGuest<int32_t>(g, GuestAddressOf<&ReadTickCounterRaw>())));
}
TITLE_FUNCTION_SYNTHETIC(SeedCrtRandomFromTicks);

}  // namespace title
