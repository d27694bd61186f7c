/*
 * Checks what FinishControllerStep leaves in a player's pose record, controller and cue log when
 * one movement step ends. The fixture builds a match world, swaps the animation advance for a
 * fake, scripts the random draws and records two cues. Each test sets fields of the controller in
 * slot 1, calls Step and reads the result, mostly through Out, which follows the controller's
 * next_record. State carries over between the Step calls of a test, so their order matters.
 */
#include "generated/default/sim/controller_output.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "generated/default/match/player.h"
#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/controller_output_data.h"
#include "generated/default/sim/sim_calls.h"
#include "tests/support/scripted_random.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;
namespace cd = title::controller_data;
namespace od = title::controller_output_data;

constexpr uint32_t kCue02 = 0x820da798;
constexpr uint32_t kCue04 = 0x820da970;
constexpr uint32_t kAdvanceLinkedAnimation = 0x820c7618;

// The static is returned by reference, so a test can set the phase that FakeAdvance stores on the
// next step. The fixture does not reset it.
float& NextPhase() {
    static float phase = 0.0f;
    return phase;
}
void FakeAdvance(Guest&, uint32_t slot) { StoreF32(slot + 24, NextPhase()); }

class ControllerOutputTest : public test::SimMatchWorld {
  protected:
    ControllerOutputTest() : random_(base()), cues_(base(), {kCue02, kCue04}) {
        Patch(kAdvanceLinkedAnimation, &TranslatedEntry<&FakeAdvance>);
        play_state()->phase = 3;
        match()->live_step = 1;
        // All players start in a row at y = 20, then slot 1 moves to the origin, so the tested
        // player has the others at least 20 units away.
        for (int i = 0; i < kPlayerSlotCount; ++i) Place(i, -20.0f + float(i), 20.0f);
        Place(1, 0.0f, 0.0f);
        c()->player = SlotPlayer(1).address();
        c()->state_word = 1;
        c()->target[0] = 0.0f;
        c()->target[1] = 0.0f;
        c()->pad = -1;
        wanted_ = Point(0.1f, 0.0f, 0.0f);
        start_ = Point(0.0f, 0.0f, 0.0f);
    }
    GuestPtr<PlayerController> c() { return SlotController(1); }
    void Place(int i, float x, float y) {
        Pose(i)->position[0] = x;
        Pose(i)->position[1] = y;
        Pose(i)->position[2] = 0.0f;
    }
    void Step() { FinishControllerStep(guest(), c(), wanted_, start_, start_); }
    GuestPtr<PlayerSlotState> Out() { return GuestPtr<PlayerSlotState>(c()->next_record); }

    test::ScriptedRandom random_;
    test::CueRecorder cues_;
    GuestPtr<be<float>> wanted_, start_;
};

TEST_F(ControllerOutputTest, FlightKeepsTheWantedPointAndStateThreeStays) {
    c()->move_countdown = 1.0f;
    c()->moves_freely = 0;
    Step();
    EXPECT_EQ(float(Out()->position[0]), 0.1f);
    EXPECT_EQ(c()->moves_freely, 1);

    // Putting the countdown back to the origin constant ends the flight, so the second step shows
    // state 3 alone: the wanted x of 0.1 is ignored and the player stays at 0.
    c()->move_countdown = LoadF32(cd::kFloatOrigin);
    c()->state_word = 3;
    Place(1, 0.0f, 0.0f);
    Step();
    EXPECT_EQ(float(Out()->position[0]), 0.0f);
    EXPECT_EQ(float(Out()->velocity[0]), 0.0f);
    EXPECT_EQ(float(Out()->velocity[1]), 0.0f);
}

TEST_F(ControllerOutputTest, PoseCarriesSlotAndPadWords) {
    c()->pad = 2;
    Step();
    EXPECT_EQ(int32_t(Out()->word28), c()->slot_index);
    EXPECT_EQ(int32_t(Load32(Out().address() + 32)), 2);
}

TEST_F(ControllerOutputTest, NewAnimationStoresCodeFlagAndRateThenTheClockRuns) {
    c()->holds_ball = 1;
    Store32(match().address() + 120, 1);  // a holder with the word set: code 138
    c()->animation = -1;
    Step();
    const int32_t code = int32_t(Out()->word36);
    EXPECT_EQ(code, int32_t(Load32(od::kAnimBallVariantTable + 4 * 138)));
    EXPECT_EQ(c()->animation, code);
    EXPECT_EQ(Load8(Out().address() + 40), 1);
    // The word is loaded big-endian, so the mask drops the flag byte at +40 and keeps the three
    // bytes after it.
    EXPECT_EQ(Load32(Out().address() + 40) & 0x00FFFFFF, 0u);  // no stack bytes in the pose
    EXPECT_EQ(cues_.count(kCue02), 0);

    // The same animation goes on: the clock passes both cue phases of 138.
    StoreF32(Slot(1).address() + 28, 0.0f);
    // The first step stored phase 0, so a jump to 0.99 crosses both cue points in a single step
    // and gives two cues.
    NextPhase() = 0.99f;
    Step();
    // A pose names an animation code only on the step that starts it; while the same one goes on,
    // the word is -1.
    EXPECT_EQ(int32_t(Out()->word36), -1);
    ASSERT_EQ(code, 138);
    EXPECT_EQ(cues_.count(kCue02), 2);
    EXPECT_EQ(LoadF32(Slot(1).address() + 28), 0.99f);
}

TEST_F(ControllerOutputTest, ReRunStepMatchesTheLiveStepByteForByte) {
    c()->arrival_count = 3;  // idle family: draws on entry
    c()->animation = 60;
    const size_t n = sizeof(PlayerController);
    std::vector<uint8_t> controller(n), pose(60), rnd(16);
    std::memcpy(controller.data(), c().get(), n);
    std::memcpy(pose.data(), Pose(1).get(), 60);
    std::memcpy(rnd.data(), GuestPtr<uint8_t>(title::sim_calls::kMatchRandomState).get(), 16);

    match()->live_step = 1;
    Step();
    std::vector<uint8_t> live_c(n), live_p(60), live_r(16);
    std::memcpy(live_c.data(), c().get(), n);
    std::memcpy(live_p.data(), Pose(1).get(), 60);
    std::memcpy(live_r.data(), GuestPtr<uint8_t>(title::sim_calls::kMatchRandomState).get(), 16);

    // Controller, pose and random state all go back to their bytes from before the live step.
    // Without the random state the entry draw would continue the sequence and could pick something
    // else.
    std::memcpy(c().get(), controller.data(), n);
    std::memcpy(Pose(1).get(), pose.data(), 60);
    std::memcpy(GuestPtr<uint8_t>(title::sim_calls::kMatchRandomState).get(), rnd.data(), 16);
    match()->live_step = 0;
    Step();
    EXPECT_EQ(std::memcmp(c().get(), live_c.data(), n), 0);
    EXPECT_EQ(std::memcmp(Pose(1).get(), live_p.data(), 60), 0);
    EXPECT_EQ(std::memcmp(GuestPtr<uint8_t>(title::sim_calls::kMatchRandomState).get(), live_r.data(), 16),
              0);
}

TEST_F(ControllerOutputTest, TurnCueFiresOnceThenWaitsForAComputerPlayer) {
    StoreF32(cd::kConstB544, 2.5f);  // a turn of three sectors or more
    c()->target[0] = 5.0f;           // away: the cue is considered
    c()->velocity[0] = -1.0f;        // last step went toward -x
    wanted_[0] = 0.1f;               // now toward +x: four sectors
    random_.Queue({5});              // 5 mod 3 = 2
    Step();
    EXPECT_EQ(cues_.count(kCue04), 1);
    EXPECT_EQ(float(c()->turn_cue_pause), LoadF32(cd::kConstB528) + 2.0f);

    // The velocity points to -x again so that the turn is as sharp as before and only the pause
    // can hold the cue back.
    c()->velocity[0] = -1.0f;
    Step();
    EXPECT_EQ(cues_.count(kCue04), 1);  // still pausing

    // With the pause cleared, state 2 is what must suppress the cue.
    c()->turn_cue_pause = LoadF32(cd::kFloatOrigin);
    c()->state_word = 2;
    c()->velocity[0] = -1.0f;
    Step();
    EXPECT_EQ(cues_.count(kCue04), 1);  // never in state 2
}

TEST_F(ControllerOutputTest, TurnCueOfAPadPlayerFiresWithoutAPause) {
    StoreF32(cd::kConstB544, 2.5f);
    // The pad is set on the player, while the controller's own pad field stays at -1 from the
    // fixture.
    SetPlayerPad(guest(), SlotPlayer(1), 0);
    c()->target[0] = 5.0f;
    c()->velocity[0] = -1.0f;
    wanted_[0] = 0.1f;
    Step();
    EXPECT_EQ(cues_.count(kCue04), 1);
    EXPECT_EQ(float(c()->turn_cue_pause), LoadF32(cd::kFloatOrigin));

    c()->velocity[0] = -1.0f;  // the next sharp turn fires again at once
    Step();
    EXPECT_EQ(cues_.count(kCue04), 2);
}

}  // namespace
