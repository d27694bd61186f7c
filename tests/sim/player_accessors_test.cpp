/*
 * Checks the small player functions that read a timer or flag, or pass a call on to the player's
 * controller, and the registration of a player's fields. Most checks use slot 4: they set fields
 * on the player, its controller or the match, call the function and read the fields back. Limits
 * are loaded from guest memory, so expectations follow the constants stored there. For
 * registration the guest routine is replaced by a fake that logs its arguments, and the test then
 * walks the logged field table row by row.
 */
#include "generated/default/sim/player_accessors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/controller_moves.h"
#include "generated/default/sim/player_controller.h"
#include "generated/default/sim/record_data.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/snapshots/snapshot_store.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;
namespace cd = title::controller_data;
namespace rd = title::record_data;

struct PlayerRegistration {
    uint32_t record;
    std::string label;
    uint32_t table;
    int32_t rows;
    uint32_t size;
};
// Global because the fake is a plain function without access to the fixture. It outlives a test,
// so it is cleared before each registration that is checked.
std::vector<PlayerRegistration> g_player_registrations;

// Takes the arguments from registers r4 to r8. The label is copied into a string, so later changes
// to guest memory do not alter the log.
void FakeRegisterRecordFields(PPCContext& ctx, uint8_t*) {
    g_player_registrations.push_back({ctx.r4.u32, reinterpret_cast<const char*>(GuestToHost(ctx.r5.u32)),
                                      ctx.r6.u32, ctx.r7.s32, ctx.r8.u32});
}

class PlayerAccessorTest : public test::SimMatchWorld {
  protected:
    GuestPtr<Player> p() { return SlotPlayer(4); }
    GuestPtr<PlayerController> c() { return SlotController(4); }
    float Const(uint32_t address) { return LoadF32(address); }
};

TEST_F(PlayerAccessorTest, TimersAreOverOnlyPastTheirLimits) {
    const float limit = Const(cd::kPlayerTimerLimit);
    const float lane = Const(cd::kPassLineX);
    struct Case {
        float value;
        uint32_t over64, over68, over76;
    };
    // Each comparison is strict: a value equal to its own limit is not over. The timer in
    // float64[1] is held against the pass line constant, the other two against the timer limit, so
    // the first two rows work out their answers from which constant is larger.
    const Case cases[] = {
        {limit, 0, limit > lane ? 1u : 0u, 0},
        {lane, lane > limit ? 1u : 0u, 0, lane > limit ? 1u : 0u},
        {limit + 0.5f, 1, 1, 1},
        {-1.0f, 0, 0, 0},
    };
    for (const Case& k : cases) {
        p()->float64[1] = k.value;
        p()->float76 = k.value;
        EXPECT_EQ(IsPlayerTimer68Over(guest(), p()), k.over68) << k.value;
        EXPECT_EQ(IsFloat76Above(guest(), p()), k.over76) << k.value;
        p()->float64[0] = k.value;
        EXPECT_EQ(ExpirePlayerTimer64(guest(), p()), k.over64) << k.value;
        // Only an expired timer is reset; one still within the limit keeps its value.
        EXPECT_EQ(float(p()->float64[0]), k.over64 ? Const(cd::kFloatOrigin) : k.value);
    }
    // Once per expiry: the reset answers 0 until the timer passes the limit again.
    p()->float64[0] = limit + 1.0f;
    EXPECT_EQ(ExpirePlayerTimer64(guest(), p()), 1u);
    EXPECT_EQ(ExpirePlayerTimer64(guest(), p()), 0u);
}

TEST_F(PlayerAccessorTest, HolderByte53NeedsTheBall) {
    c()->landing_flag = 1;
    p()->holds_ball = 0;
    EXPECT_EQ(IsHolderControllerByte53Set(guest(), p()), 0u);
    p()->holds_ball = 1;
    EXPECT_EQ(IsHolderControllerByte53Set(guest(), p()), 1u);
    c()->landing_flag = 0;
    EXPECT_EQ(IsHolderControllerByte53Set(guest(), p()), 0u);

    // Slot 4 plays for side 0 and slot 7 for side 1, so only slot 7 matches.
    match()->opening_side = 1;
    EXPECT_EQ(IsPlayerSideMatchWord76(guest(), p()), 0u);
    EXPECT_EQ(IsPlayerSideMatchWord76(guest(), SlotPlayer(7)), 1u);
}

TEST_F(PlayerAccessorTest, ForwardersReachThePlayersController) {
    c()->state_word = 1;
    RunControllerUnlessState2(guest(), p());
    EXPECT_EQ(int32_t(c()->state_word), 2);
    // A marker value: entering state 2 a second time would show as a change here.
    c()->air_countdown = 9.0f;
    RunControllerUnlessState2(guest(), p());
    EXPECT_EQ(float(c()->air_countdown), 9.0f);  // already in state 2: not entered again

    SetControllerCatchState(guest(), p());
    EXPECT_EQ(int32_t(c()->state_word), 4);
    ReevaluateController(guest(), p());
    EXPECT_EQ(int32_t(c()->state_word), 8);
    EXPECT_EQ(IsPlayerStateTimerPositive(guest(), p()), 1u);

    c()->move_countdown = 0.5f;
    c()->move_first_phase_time = 0.25f;
    c()->random_move = 1;
    EXPECT_EQ(IsControllerMoving(guest(), p()), 1u);
    EXPECT_EQ(IsControllerFlag301Moving(guest(), p()), 1u);
    EXPECT_EQ(GetPlayerControllerFloat380(guest(), p()), 0.25f);
    // Compared with the controller's own answer, so this checks the forwarding and not the count
    // itself.
    EXPECT_EQ(GetPlayerMoveStepsLeft17(guest(), p()), GetControllerMoveStepsLeft17(guest(), c()));

    c()->state_word = 11;
    EXPECT_EQ(IsControllerState11(guest(), p()), 1u);
    SetPlayerControllerPosition(guest(), p(), Point(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(float(Pose(4)->position[1]), 2.0f);
    // Word 4 of the player is the address of its pose, which is why the position set above shows
    // up in the pose.
    EXPECT_EQ(GetWord4(guest(), p().address()), Pose(4).address());
    EXPECT_EQ(GetPlayerTeam(guest(), p()), team(0).address());
}

TEST_F(PlayerAccessorTest, RegistrationLabelsThePlayerAndLeavesTheActionOut) {
    Patch(sim_calls::kRegisterRecordFields, &FakeRegisterRecordFields);
    g_player_registrations.clear();
    const GuestPtr<MatchSnapshotStore> store(Alloc(16));
    RegisterPlayerRecord(guest(), p(), store);
    ASSERT_EQ(g_player_registrations.size(), 2u);  // the player, then its controller
    const PlayerRegistration& r = g_player_registrations[0];
    EXPECT_EQ(r.record, p().address());
    EXPECT_EQ(r.label, "player 4");
    EXPECT_EQ(r.table, rd::kPlayerFieldTable);
    EXPECT_EQ(r.size, sizeof(Player));
    EXPECT_EQ(g_player_registrations[1].record, c().address());

    // Every byte up to 192 is covered, and only the three pointers are left out.
    uint32_t end = 0;
    std::vector<uint32_t> disabled;
    for (int32_t i = 0; i < r.rows; ++i) {
        const uint32_t row = r.table + 16 * uint32_t(i);
        const uint32_t offset = Load32(row + 4);
        // Rows must be in offset order with at most 3 bytes of alignment between them: after a
        // field ending at 30, one at 32 passes and one at 34 fails.
        EXPECT_LE(offset, end + 3) << i;
        end = offset + Load32(row + 8);
        if (Load8(row + 12) == 0) disabled.push_back(offset);
    }
    EXPECT_GE(end + 3, sizeof(Player));
    EXPECT_EQ(disabled, (std::vector<uint32_t>{4, 8, 40}));

    // A format that makes more than the buffer holds is cut, not run past it.
    const std::string long_format = std::string(200, 'x') + "%d";
    // Overwrites the shared label format in guest memory, terminator included, so this step has to
    // follow the check for "player 4".
    std::memcpy(GuestToHost(cd::kPlayerLabelFormat), long_format.c_str(), long_format.size() + 1);
    g_player_registrations.clear();
    RegisterPlayerRecord(guest(), p(), store);
    // One byte of the buffer goes to the terminator, so the label keeps one character less than
    // the buffer size and the number is cut off.
    EXPECT_EQ(g_player_registrations[0].label, std::string(cd::kPlayerLabelSize - 1, 'x'));
}

}  // namespace
