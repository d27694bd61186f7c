// Marking: counterparts, the live-play holder, the previous mark and the ball
// player inside the zone, and the zone scan with its predicted point.

#include "generated/default/snapshots/marked_opponent.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/snapshots/play_routine_world.h"

namespace test {
namespace {

using namespace title;
using play_routines::MarkIndexOf;

struct Placement {
    int slot;
    float x, y, vx, vy;
};

class MarkedOpponentTest : public PlayRoutineWorld {
  protected:
    void PlaceAll(const std::vector<Placement>& placements) {
        for (const auto& p : placements) Place(p.slot, p.x, p.y, 0.0f, p.vx, p.vy);
    }
    // The slot of the chosen player, -1 for none.
    int Choose(int owner) {
        const uint32_t chosen = ChooseMarkedOpponent(guest(), State(owner));
        for (int i = 0; i < kPlayerSlotCount; ++i) {
            if (SlotPlayer(i).address() == chosen) return i;
        }
        return chosen == 0 ? -1 : 99;
    }
    void GiveBallInLivePlay(int holder) {
        play_state()->phase = 3;
        SlotController(holder)->state_word = 3;
        SlotController(holder)->holds_ball = 1;
        ball()->holder_slot = holder;
    }
};

TEST_F(MarkedOpponentTest, CounterpartSchemesGiveTheSameLineupIndexAndLeaveTheMark) {
    for (int32_t scheme : {0, 3}) {
        SCOPED_TRACE(scheme);
        SetScheme(0, scheme);
        MarkIndexOf(SlotPlayer(2)) = 4;
        Place(6, 3.0f, -5.0f);  // in the owner's zone
        ball()->holder_slot = 6;
        EXPECT_EQ(Choose(2), 7);
        EXPECT_EQ(MarkIndexOf(SlotPlayer(2)), 4);
    }
}

struct ScanCase {
    const char* what;
    std::vector<Placement> placements;
    int want;  // slot, -1 none
    int32_t want_mark;
};

TEST_F(MarkedOpponentTest, TheZoneScanTakesTheDeepestOpponentAheadOfTheMiddle) {
    // Slot 0 plays zone 0 of set 1: attack-frame x -4 to 14, y -7.5 to -2.5.
    const ScanCase cases[] = {
        {"x at or below zero never counts; equal x goes to team order",
         {{5, -2.0f, -5.0f, 0, 0}, {6, 3.0f, -5.0f, 0, 0}, {7, 3.0f, -4.0f, 0, 0}},
         6,
         1},
        {"only x zero in the zone: nobody", {{5, 0.0f, -5.0f, 0, 0}}, -1, -1},
        {"the deepest wins", {{6, 3.0f, -5.0f, 0, 0}, {8, 6.0f, -3.0f, 0, 0}}, 8, 3},
        {"a predicted point on the box edge is inside", {{6, 5.0f, -3.5f, 0.0f, 2.0f}}, 6, 1},
        {"a predicted point just past the edge is not", {{6, 5.0f, -3.4f, 0.0f, 2.0f}}, -1, -1},
        {"an opponent moving out of the zone is left", {{6, 5.0f, -3.0f, 0.0f, 4.0f}}, -1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 5; i < 10; ++i) Place(i, -13.0f, 7.0f);
        PlaceAll(c.placements);
        MarkIndexOf(SlotPlayer(0)) = -1;
        EXPECT_EQ(Choose(0), c.want);
        EXPECT_EQ(MarkIndexOf(SlotPlayer(0)), c.want_mark);
    }
}

TEST_F(MarkedOpponentTest, AFastMoverIsTestedAtTheXCap) {
    const uint32_t zone0_low_x = play_routine_data::kZoneMinTable + play_routine_data::kZoneEntrySize * 5;
    StoreF32(zone0_low_x, 12.0f);
    Place(6, 10.0f, -5.0f, 0.0f, 40.0f, 0.0f);  // predicted at x 30, held at 13
    EXPECT_EQ(Choose(0), 6);

    // A zone starting beyond the cap is never entered.
    StoreF32(zone0_low_x, 13.5f);
    Place(6, 13.8f, -5.0f);
    MarkIndexOf(SlotPlayer(0)) = -1;
    EXPECT_EQ(Choose(0), -1);
}

TEST_F(MarkedOpponentTest, ThePreviousMarkStaysWhileItIsInTheZone) {
    Place(6, 3.0f, -5.0f);
    Place(8, 6.0f, -3.0f);
    MarkIndexOf(SlotPlayer(0)) = 1;
    EXPECT_EQ(Choose(0), 6);
    EXPECT_EQ(MarkIndexOf(SlotPlayer(0)), 1);

    Place(6, 3.0f, 5.0f);
    EXPECT_EQ(Choose(0), 8);
    EXPECT_EQ(MarkIndexOf(SlotPlayer(0)), 3);
}

TEST_F(MarkedOpponentTest, TheBallsPlayerInTheZoneTakesOverTheMarkWhateverItsTeam) {
    Place(6, 3.0f, -5.0f);
    MarkIndexOf(SlotPlayer(0)) = 1;
    Place(3, 4.0f, -4.0f);  // a teammate holding the ball
    ball()->holder_slot = 3;
    EXPECT_EQ(Choose(0), 3);
    EXPECT_EQ(MarkIndexOf(SlotPlayer(0)), 3);

    // The player the ball is on its way to comes before the holder.
    MarkIndexOf(SlotPlayer(0)) = 1;
    Place(7, 5.0f, -5.0f);
    ball()->receiver_slot = 7;
    EXPECT_EQ(Choose(0), 7);
    EXPECT_EQ(MarkIndexOf(SlotPlayer(0)), 2);
}

TEST_F(MarkedOpponentTest, TheLivePlayHolderGoesToTheNearestTeammateUnlessAlreadyMarked) {
    GiveBallInLivePlay(7);
    Place(7, 5.0f, 0.0f);
    Place(0, 5.0f, -2.0f);  // slots 0 and 1 stand equally near the holder
    Place(1, 5.0f, 2.0f);

    // The earlier one in team order is the nearest.
    EXPECT_EQ(Choose(0), 7);
    EXPECT_EQ(MarkIndexOf(SlotPlayer(0)), 7);
    MarkIndexOf(SlotPlayer(0)) = -1;
    EXPECT_EQ(Choose(1), -1);
    EXPECT_EQ(MarkIndexOf(SlotPlayer(1)), -1);

    // A teammate already marks him: the owner does not double up.
    MarkIndexOf(SlotPlayer(3)) = 2;
    EXPECT_EQ(Choose(0), -1);
    EXPECT_EQ(MarkIndexOf(SlotPlayer(0)), -1);
}

}  // namespace
}  // namespace test
