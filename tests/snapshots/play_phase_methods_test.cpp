// The lead-in claim and hand-off of computer and pad players, and the two
// methods that return the owner to its ordinary actions.

#include "generated/default/snapshots/play_phase_methods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/snapshots/target_method_world.h"

namespace {

using namespace title;
using Log = std::vector<std::string>;
using Aims = std::vector<std::pair<float, float>>;
using target_owner::ClaimTimerOf;
namespace tdata = target_method_data;

// Drives the phase steps with queued random draws and a log of the calls they make. The owner is
// on side 0, so an opening side of 0 means its own side holds the claim.
class PlayPhaseTest : public test::TargetMethodWorld {
  protected:
    PlayPhaseTest() {
        StoreF32(tdata::kClaimDelay, 1.5f);
        StoreF32(tdata::kAimStep, 0.5f);
        match()->opening_side = 1;  // the other side has claimed
        input_ = Alloc(4);
    }
    void Computer() { PlayPhaseStep(guest(), state()); }
    // Writes the four-byte pad record the step reads: x, y, then a 16-bit button word at offset 2.
    void Pad(uint8_t x, uint8_t y, uint16_t buttons) {
        Store8(input_, x);
        Store8(input_ + 1, y);
        Store16(input_ + 2, buttons);
        PlayPhasePadStep(guest(), state(), input_);
    }
    uint32_t input_;
};

TEST_F(PlayPhaseTest, InPhase0TheComputerDrawsEveryStepAndClaimsByChanceOnceItsTimerIsOut) {
    SetPhase(0);
    struct Case {
        float timer;
        uint32_t draw;
        bool claims;
    };
    // The first row still has time left and must draw all the same, so the number of draws per
    // step stays constant. With the timer out, 119 claims while 20 and 199 do not.
    const Case cases[] = {{0.5f, 0, false}, {0.0f, 119, true}, {0.0f, 20, false}, {-1.0f, 199, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "timer " << c.timer << " draw " << c.draw);
        // Draw counts and the log add up across calls, so each case starts from empty fakes.
        fakes() = {};
        match()->opening_side = 1;
        ClaimTimerOf(owner()) = c.timer;
        Queue({c.draw});
        Computer();
        EXPECT_EQ(fakes().Count("draw"), 1);
        EXPECT_EQ(int32_t(match()->opening_side), c.claims ? 0 : 1);
        // A claim reloads the timer to 1.5. Otherwise it drops by one step, even when already
        // below zero.
        EXPECT_EQ(float(ClaimTimerOf(owner())), c.claims ? 1.5f : c.timer - StepLength());
    }
}

TEST_F(PlayPhaseTest, APadClaimsOnlyWithAButtonDownAndItsTimerOut) {
    SetPhase(0);
    struct Case {
        float timer;
        uint16_t buttons;
        bool claims;
    };
    // The lowest and the highest bit both claim, so the whole button word counts.
    const Case cases[] = {
        {0.0f, 0x0001, true}, {0.0f, 0x8000, true}, {0.0f, 0, false}, {0.125f, 0x0010, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "timer " << c.timer << " buttons " << c.buttons);
        fakes() = {};
        match()->opening_side = 1;
        ClaimTimerOf(owner()) = c.timer;
        Pad(0x40, 0x40, c.buttons);
        EXPECT_EQ(fakes().Count("draw"), 0);
        EXPECT_EQ(fakes().Count("hand off"), 0);
        EXPECT_EQ(int32_t(match()->opening_side), c.claims ? 0 : 1);
    }
}

TEST_F(PlayPhaseTest, InPhase1OnlyTheControllerSequenceRuns) {
    SetPhase(1);
    ClaimTimerOf(owner()) = 1.0f;
    Computer();
    Pad(0, 0, 0xFFFF);
    EXPECT_EQ(Logged(), (Log{"sequence", "sequence"}));
    // Both calls lower the timer. The step is subtracted twice, as the code does it, because the
    // comparison is exact.
    EXPECT_EQ(float(ClaimTimerOf(owner())), 1.0f - StepLength() - StepLength());
}

TEST_F(PlayPhaseTest, InPhase2OnlyTheClaimingSideHandsOnWithItsAim) {
    SetPhase(2);
    Computer();
    Pad(0xFB, 0x07, 0);
    EXPECT_TRUE(fakes().log.empty());

    match()->opening_side = 0;
    // A draw of 13 counts as 3 and 4 stays 4; times the aim step of 0.5 this gives (1.5, 2.0).
    Queue({13, 4});
    Computer();  // x drawn first: 3 and 4 aim steps
    // Pad bytes are signed and not scaled: 0xFB is -5 and 0x07 is 7.
    Pad(0xFB, 0x07, 0);
    EXPECT_EQ(Logged(), (Log{"draw", "draw", "hand off", "hand off"}));
    EXPECT_EQ(fakes().aims, (Aims{{1.5f, 2.0f}, {-5.0f, 7.0f}}));
}

TEST_F(PlayPhaseTest, ResumingGoesToCode1WithPossessionElseCode2) {
    struct Case {
        const char* name;
        void (*method)(Guest&, GuestPtr<PlayerActionState>);
        int32_t phase;
        uint8_t released;
        int32_t attempts_left;
        uint8_t possession;
        int32_t code;  // 0: stays
    };
    // The release method needs the ball released and the pending count at exactly zero, so -1
    // blocks it too. The open-play method goes ahead in phase 3 despite two attempts left and an
    // unreleased ball.
    const Case cases[] = {
        {"released, nothing pending", &ResumeOnBallRelease, 2, 1, 0, 1, 1},
        {"released, without possession", &ResumeOnBallRelease, 2, 1, 0, 0, 2},
        {"released, attempts pending", &ResumeOnBallRelease, 2, 1, 1, 1, 0},
        {"released, negative word", &ResumeOnBallRelease, 2, 1, -1, 1, 0},
        {"not released", &ResumeOnBallRelease, 3, 0, 0, 1, 0},
        {"open play", &ResumeOnOpenPlay, 3, 0, 2, 0, 2},
        {"lead-in", &ResumeOnOpenPlay, 2, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Also returns the action code to 0, which is how a case sees that the method changed
        // nothing.
        fakes() = {};
        SetPhase(c.phase);
        ball()->thrown = c.released;
        match()->attempts_left = c.attempts_left;
        team(0)->has_possession = c.possession;
        c.method(guest(), state());
        EXPECT_EQ(fakes().action_code, c.code);
    }
}

}  // namespace
