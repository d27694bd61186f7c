/*
 * Checks that seeding from ticks gives the C runtime generator the tick counter's value. The
 * fixture swaps the counter's function table entry for a fake that returns g_ticks and restores
 * the real one afterwards.
 */
#include "generated/default/effects/random_seed.h"

#include <gtest/gtest.h>

#include <vector>

#include "generated/default/gfx/title_clock.h"
#include "generated/default/sdk/crt/crt_random.h"
#include "runtime/cpu/function_table.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

int32_t g_ticks;
int32_t FakeTickCounter(Guest&) { return g_ticks; }
TITLE_FUNCTION_SYNTHETIC(FakeTickCounter);

std::vector<int32_t> Draws() {
    std::vector<int32_t> out;
    for (int i = 0; i < 4; ++i) out.push_back(crt::Rand());
    return out;
}

class RandomSeed : public test::GuestFixture {
  protected:
    RandomSeed() { real_ = tern::runtime::OverrideFunction(kTickEntry, &TranslatedEntry<&FakeTickCounter>); }
    ~RandomSeed() override { tern::runtime::OverrideFunction(kTickEntry, real_); }
    // Its initializer runs before the constructor body, which needs the address.
    const uint32_t kTickEntry = GuestAddressOf<&ReadTickCounterRaw>();
    PPCFunc* real_ = nullptr;
};

TEST_F(RandomSeed, TheGeneratorIsSeededWithTheTickCountersLowWord) {
    // The negative value covers a seed with its top bit set.
    for (const int32_t ticks : {0x12345678, -5}) {
        g_ticks = ticks;
        SeedCrtRandomFromTicks(guest());
        const std::vector<int32_t> seeded = Draws();
        // Seeding again restarts the sequence, so equal draws mean equal seeds.
        crt::Srand(uint32_t(ticks));
        EXPECT_EQ(seeded, Draws()) << ticks;
    }
}

}  // namespace
