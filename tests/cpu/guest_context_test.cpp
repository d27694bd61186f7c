/*
 * Checks that gpr(n) and the fixed byte offsets name the same registers, by giving each general
 * register its own value and reading the raw context back.
 */
#include <gtest/gtest.h>

#include <cstddef>

#include "runtime/cpu/image_info.h"
#include "runtime/cpu/ppc_context.h"

// The offsets translated code depends on, pinned at compile time.
static_assert(offsetof(PPCContext, r3) == 0);
static_assert(offsetof(PPCContext, lr) == 256);
static_assert(offsetof(PPCContext, ctr) == 264);
static_assert(offsetof(PPCContext, cr) == 292);
static_assert(offsetof(PPCContext, indirect_target) == 332);
static_assert(offsetof(PPCContext, f) == 336);
static_assert(offsetof(PPCContext, v) == 592);
static_assert(sizeof(PPCImageInfo) == 48);

TEST(GuestContext, GeneralRegistersByNumberFollowTheLayout) {
    PPCContext ctx{};
    for (int n = 0; n < 32; ++n) ctx.gpr(n).u64 = 100 + n;
    auto at = [&](size_t offset) { return *reinterpret_cast<uint64_t*>(reinterpret_cast<uint8_t*>(&ctx) + offset); };
    // r3 comes first, which pushes r0 to r2 one slot up; from r4 on, slot and number agree, so r4
    // is at byte 32.
    EXPECT_EQ(at(0), 103u);   // r3
    EXPECT_EQ(at(8), 100u);   // r0
    EXPECT_EQ(at(16), 101u);  // r1
    EXPECT_EQ(at(24), 102u);  // r2
    for (int n = 4; n < 32; ++n) EXPECT_EQ(at(8 * n), uint64_t(100 + n)) << "r" << n;
}
