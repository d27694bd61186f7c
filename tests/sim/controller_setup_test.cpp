/*
 * Checks how a controller gets its first values and how a movement sequence is started on it.
 * InitController fills the slot, defaults and markers and ends with the reset;
 * StartControllerSequence stores four points, an exit sector and a speed without touching target
 * or state. Both tests inspect the record in guest memory afterwards.
 */
#include "generated/default/sim/controller_setup.h"

#include <gtest/gtest.h>

#include <cstring>

#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/player_controller.h"
#include "tests/support/sim_world.h"

namespace {

using namespace title;
namespace cd = title::controller_data;

using ControllerSetupTest = test::SimWorld;

TEST_F(ControllerSetupTest, InitSetsTheSlotAndDefaultsThenResets) {
    GuestPtr<PlayerController> c = SlotController(6);
    // The pattern makes a field that the init forgets stand out, since it would not read as a
    // default.
    std::memset(GuestToHost(c.address()), 0xA5, sizeof(PlayerController));
    // The record pointers are set after the fill, which would have overwritten them. The init
    // keeps them, as the last check shows for state_record.
    c->state_record = Pose(6).address();
    c->next_record = Pose(6).address();
    InitController(guest(), c, Slot(6));

    const float z = LoadF32(cd::kFloatOrigin);
    EXPECT_EQ(int32_t(c->slot_index), 6);
    EXPECT_EQ(uint32_t(c->player), 0u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(float(c->target[i]), z);
        EXPECT_EQ(float(c->velocity[i]), z);
    }
    EXPECT_EQ(float(c->move_speed), z);
    EXPECT_EQ(float(c->facing[2]), z);  // never written later: no allocation bytes reach a snapshot
    EXPECT_EQ(int32_t(c->pad), -1);
    EXPECT_EQ(int32_t(c->animation), -1);
    EXPECT_EQ(int32_t(c->roster_class), 3);
    EXPECT_EQ(uint32_t(c->roster_word), cd::kInitialRosterWord);
    EXPECT_EQ(c->holds_ball, 0);
    EXPECT_EQ(c->first_landing, 0);
    EXPECT_EQ(int32_t(c->state_word), 1);  // ends in the reset
    EXPECT_EQ(int32_t(c->move_index), -1);
    EXPECT_EQ(GetControllerByte366(guest(), c), 0u);
    EXPECT_EQ(uint32_t(c->state_record), Pose(6).address());
}

TEST_F(ControllerSetupTest, SequenceStoresBoxesExitAndSpeed) {
    struct Case {
        uint32_t flag;
        int32_t kind;
        uint32_t speed;
    };
    const Case cases[] = {
        {0x000, 0, cd::kDefaultMoveSpeed},
        {0x001, 1, cd::kCarryRateScale},
        {0x100, 0, cd::kDefaultMoveSpeed},  // only the low byte counts
        {0x1ff, 1, cd::kCarryRateScale},
    };
    GuestPtr<PlayerController> c = SlotController(1);
    for (const Case& k : cases) {
        // Target and state get values that must survive the call, while inside_zone starts at 1 so
        // that its clearing can be seen.
        c->target[0] = 8.0f;
        c->state_word = 4;
        c->inside_zone = 1;
        // Corners are stored as given, even when not ordered.
        StartControllerSequence(guest(), c, Point(1, 2, 3), Point(4, 5, 6), Point(9, 8, 7), Point(-1, -2, -3),
                                -1, k.flag);
        EXPECT_EQ(c->sequence_active, 1) << k.flag;
        EXPECT_EQ(int32_t(c->target_kind), k.kind) << k.flag;
        EXPECT_EQ(float(c->move_speed), LoadF32(k.speed)) << k.flag;
        EXPECT_EQ(int32_t(c->exit_sector), -1) << k.flag;
        EXPECT_EQ(c->inside_zone, 0) << k.flag;
        EXPECT_EQ(float(c->target[0]), 8.0f);
        EXPECT_EQ(int32_t(c->state_word), 4);
    }
    // Four points of three floats follow each other from +312, so the last component of the last
    // point, -3, is at 312 + 4 * 11 = 356.
    const float expected[12] = {1, 2, 3, 4, 5, 6, 9, 8, 7, -1, -2, -3};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(LoadF32(c.address() + 312 + 4 * i), expected[i]) << i;

    // A sequence ends with a plain target.
    SetControllerTarget(guest(), c, Point(0, 0, 0));
    EXPECT_EQ(c->sequence_active, 0);
}

}  // namespace
