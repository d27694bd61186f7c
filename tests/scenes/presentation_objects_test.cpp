/*
 * Checks how match sessions, player slots and presentation pairs are built and torn down, with
 * particular attention to failed allocations and to which blocks are released in which order.
 * Tests patch the title's tracked allocation or release function with a hook and then call the
 * construct, destruct or delete function directly. The hooks report through globals, which the
 * fixture resets before each test. They read their argument from register r3, and the allocation
 * hook returns its block there too.
 */
#include "generated/default/scenes/presentation_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/presentation/presentation_objects.h"
#include "generated/default/scenes/front_end_start.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sim/ball_record.h"
#include "tests/support/function_patch.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

// Kept in the order of release, which the last test compares.
std::vector<uint32_t> g_freed;
int g_alloc_calls = 0;
int g_fail_alloc_call = 0;  // 1-based, 0 for none

// Records the block but does not release it, so a test can still read an object after its
// deletion. Null is left out of the list.
void RecordingFree(PPCContext& ctx, uint8_t*) {
    if (ctx.r3.u32) g_freed.push_back(ctx.r3.u32);
}
void FailingAlloc(PPCContext& ctx, uint8_t*) {
    const uint32_t size = ctx.r3.u32;
    // The count is raised before the comparison, so the first call is number 1 and a setting of 0
    // never matches.
    if (++g_alloc_calls == g_fail_alloc_call) {
        ctx.r3.u64 = 0;
        return;
    }
    const uint32_t block = crt::Malloc(size);
    for (uint32_t i = 0; i < size; ++i) Store8(block + i, 0xCD);  // as a reused block might hold
    ctx.r3.u64 = block;
}

class PresentationObjects : public test::GuestFixture {
  protected:
    PresentationObjects() {
        g_freed.clear();
        g_alloc_calls = 0;
        g_fail_alloc_call = 0;
    }
    bool Freed(uint32_t block) const {
        return std::find(g_freed.begin(), g_freed.end(), block) != g_freed.end();
    }
};

TEST_F(PresentationObjects, TheMatchSessionLinksItsBallToTheBallsRecord) {
    test::PatchFunction(base(), GuestAddressOf<&AllocTracked>(), &FailingAlloc);
    auto session = New<MatchSession>();
    // Dirties the word first, so the zero found below must have been written by the constructor.
    Store32(session.address() + 16, 0xCDCDCDCD);
    EXPECT_EQ(ConstructMatchSession(guest(), session).address(), session.address());
    EXPECT_EQ(uint32_t(session->vtable), scenes_data::kMatchSessionVtable);
    EXPECT_EQ(uint32_t(session->word16), 0u);
    const uint32_t state = session->ball_state;
    ASSERT_NE(state, 0u);
    // The allocation hook filled the record with 0xCD, so a zero here was stored on purpose.
    EXPECT_EQ(Load8(state + kBallStateFlagOffset), 0u);
    ASSERT_NE(uint32_t(session->ball), 0u);
    // The first two words of the ball both point to the session's ball state.
    EXPECT_EQ(Load32(session->ball), state);
    EXPECT_EQ(Load32(session->ball + 4), state);
}

TEST_F(PresentationObjects, AMatchSessionWithoutMemoryForItsRecordsKeepsThemNull) {
    struct Case {
        int fail;
        bool state;
        bool ball;
    };
    // The state record is the first allocation and the ball the second. Failing one must not stop
    // the other from being made.
    for (Case c : {Case{1, false, true}, Case{2, true, false}}) {
        SCOPED_TRACE(c.fail);
        test::PatchFunction(base(), GuestAddressOf<&AllocTracked>(), &FailingAlloc);
        // The counter runs on across sessions, so each case has to start it again.
        g_alloc_calls = 0;
        g_fail_alloc_call = c.fail;
        auto session = New<MatchSession>();
        ConstructMatchSession(guest(), session);
        EXPECT_EQ(session->ball_state != 0u, c.state);
        EXPECT_EQ(session->ball != 0u, c.ball);
        if (c.ball) {
            EXPECT_EQ(Load32(session->ball), 0u);  // linked to the missing record
        }
    }
}

// Each delete function returns the object's address and resets its vtable whatever the flags are;
// bit 0 alone decides whether the block is released too. The player slot ends with a different
// base vtable than the other two.
TEST_F(PresentationObjects, DeleteFreesTheObjectOnlyWithFlagBitZero) {
    test::PatchFunction(base(), GuestAddressOf<&FreeTracked>(), &RecordingFree);
    using DeleteFn = uint32_t (*)(Guest&, uint32_t, uint32_t);
    struct Case {
        const char* name;
        DeleteFn del;
        uint32_t size;
        uint32_t base_vtable;
    };
    const Case cases[] = {
        {"PlayerSlot", &DeletePlayerSlot, sizeof(PlayerSlot), scenes_data::kAppPresentationObjectVtable},
        {"MatchSession", &DeleteMatchSession, sizeof(MatchSession), presentation_objects::kBaseVtable},
        {"PresentationPair", &DeletePresentationPair, sizeof(PresentationPair),
         presentation_objects::kBaseVtable},
    };
    for (const Case& c : cases) {
        for (uint32_t flags : {0u, 1u}) {
            SCOPED_TRACE(std::string(c.name) + " flags " + std::to_string(flags));
            g_freed.clear();
            const uint32_t object = Alloc(c.size);
            EXPECT_EQ(c.del(guest(), object, flags), object);
            EXPECT_EQ(Freed(object), flags == 1);
            // Reading the object after its deletion works because the hook keeps the block.
            EXPECT_EQ(Load32(object), c.base_vtable);
        }
    }
}

TEST_F(PresentationObjects, APlayerSlotWithoutAPlayerFreesOnlyItsRecord) {
    test::PatchFunction(base(), GuestAddressOf<&FreeTracked>(), &RecordingFree);
    auto slot = New<PlayerSlot>();
    slot->state = Alloc(60);
    slot->slot_index = 3;
    DestructPlayerSlot(guest(), slot);
    // Comparing the whole list also proves that nothing else was released, the slot itself
    // included.
    EXPECT_EQ(g_freed, std::vector<uint32_t>{uint32_t(slot->state)});
    EXPECT_EQ(slot->slot_index, 3);
    EXPECT_EQ(uint32_t(slot->vtable), scenes_data::kAppPresentationObjectVtable);
}

TEST_F(PresentationObjects, APlayerSlotReleasesItsPlayersPartsThenThePlayer) {
    test::PatchFunction(base(), GuestAddressOf<&FreeTracked>(), &RecordingFree);
    auto slot = New<PlayerSlot>();
    const uint32_t player = Alloc(256);
    const uint32_t controller = Alloc(16);
    // The player holds the controller's address at offset 8, so the controller has to be released
    // while the player can still be read.
    Store32(player + 8, controller);
    slot->player = player;
    DestructPlayerSlot(guest(), slot);
    EXPECT_TRUE(Freed(controller));
    EXPECT_TRUE(Freed(player));
    // A smaller position in the list means an earlier release.
    EXPECT_LT(std::find(g_freed.begin(), g_freed.end(), controller) - g_freed.begin(),
              std::find(g_freed.begin(), g_freed.end(), player) - g_freed.begin());
}

}  // namespace
