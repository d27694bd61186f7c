// The stop of a player and the stand mode his spot gives him.

#include <gtest/gtest.h>

#include "generated/default/sim/sim_calls.h"
#include "tests/support/scripted_random.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;

constexpr uint32_t kUpdatePlayerMovement = 0x820984b0;

// Fixture that parks all ten players in a line at x = -10, with y from -6 to 4.8, well away from
// the spots under test. The attack direction is 1, so slot 0 attacks toward positive x.
class StopTest : public test::SimMatchWorld {
  protected:
    StopTest() : cues_(base(), {sim_calls::kFireMatchCue03}) {
        match()->attack_direction = 1.0f;
        for (int i = 0; i < 10; ++i) Place(i, -10.0f, -6.0f + 1.2f * float(i));
    }
    void Place(int slot, float x, float y) {
        Pose(slot)->position[0] = x;
        Pose(slot)->position[1] = y;
        Pose(slot)->position[2] = 0.0f;
    }
    // Calls the movement update by its guest address, the way the title's code would reach it.
    void Stop(int slot) { CallGuest(guest(), kUpdatePlayerMovement, SlotPlayer(slot).address()); }

    test::CueRecorder cues_;
};

TEST_F(StopTest, ThePlayerStandsWithTheModeOfHisSpot) {
    struct Case {
        const char* name;
        int slot;
        float x, y;
        int opponent;  // slot placed on the way to the basket, -1 none
        int32_t phase;
        float moving;
        int32_t state, mode;
    };
    // Mode 0 needs both a blocked way and a spot strictly inside the box. The last three rows sit
    // exactly on a bound, x = 8 or y = 1.8 either way, and still expect 2.
    const Case cases[] = {
        {"an ordinary stop", 0, 2.0f, 3.0f, -1, 3, 0.0f, 11, 2},
        {"deep in the box, the way clear", 0, 10.0f, 0.0f, -1, 3, 0.0f, 11, 2},
        {"deep in the box, an opponent in the way", 0, 10.0f, 0.0f, 5, 3, 0.0f, 11, 0},
        {"outside the box, an opponent in the way", 0, 10.0f, 2.0f, 5, 3, 0.0f, 11, 2},
        {"still moving", 0, 2.0f, 3.0f, -1, 3, 1.0f, 1, -1},
        {"the side in possession in phase 4", 0, 2.0f, 3.0f, -1, 4, 0.0f, 1, -1},
        {"a defender in phase 5", 6, 2.0f, 3.0f, -1, 5, 0.0f, 11, 2},
        {"exactly at the lane depth", 0, 8.0f, 0.0f, 5, 3, 0.0f, 11, 2},
        {"exactly on the upper box bound", 0, 10.0f, 1.8f, 5, 3, 0.0f, 11, 2},
        {"exactly on the lower box bound", 0, 10.0f, -1.8f, 5, 3, 0.0f, 11, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const GuestPtr<PlayerController> controller = SlotController(c.slot);
        controller->state_word = 1;
        // Seeded with -1 so that a case without a stop can show the mode was left alone.
        controller->state11_mode = -1;
        controller->move_countdown = c.moving;
        play_state()->phase = c.phase;
        for (int i = 0; i < 10; ++i) Place(i, -10.0f, -6.0f + 1.2f * float(i));
        Place(c.slot, c.x, c.y);
        // Half a unit further along x, between the player and the basket: for x = 10 the opponent
        // stands at 10.5.
        if (c.opponent >= 0) Place(c.opponent, c.x + 0.5f, c.y);
        Stop(c.slot);
        EXPECT_EQ(int32_t(controller->state_word), c.state);
        EXPECT_EQ(int32_t(controller->state11_mode), c.mode);
    }
}

}  // namespace
