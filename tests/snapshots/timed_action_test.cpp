// The timed action: its restart through the object's own Enter, the early
// re-evaluation and the pad variant's hand-off of the input.

#include "generated/default/snapshots/timed_action.h"

#include <gtest/gtest.h>

#include "tests/snapshots/action_method_world.h"

namespace {

using namespace title;

// Code 8's authored class has StartActionTimer as its Enter.
class TimedActionTest : public test::MethodWorld {
  protected:
    TimedActionTest() { state_ = StateOf(0, 8); }
    be<float>& Timer() { return action_fields::ActionTimerOf(handler()); }
    void Step() { StepTimedAction(guest(), state_); }
    void PadStep(uint32_t input) { StepTimedActionWithPad(guest(), state_, input); }

    GuestPtr<PlayerActionState> state_;
};

TEST_F(TimedActionTest, OnExpiryTheActionRestartsThroughItsTableOnlyWhileTheMatchResumes) {
    struct Case {
        int32_t resume;
        float timer_after;
    };
    for (const Case c : {Case{2, 1.0f}, Case{0, -0.15f}, Case{-1, -0.15f}}) {
        for (const bool pad : {false, true}) {
            fakes() = {};
            match()->attempts_left = c.resume;
            Timer() = 0.1f;
            if (pad) {
                PadStep(0x1000);
            } else {
                Step();
            }
            EXPECT_FLOAT_EQ(float(Timer()), c.timer_after) << c.resume << " pad " << pad;
            EXPECT_EQ(fakes().Count("shot"), 1);
            EXPECT_EQ(fakes().Count("reevaluate"), 1);
        }
    }
}

TEST_F(TimedActionTest, BelowTheEarlyMarkTheControllerIsReevaluatedOnEveryStep) {
    match()->attempts_left = 0;
    StartActionTimer(guest(), state_);
    EXPECT_EQ(float(Timer()), 1.0f);
    // 0.75, 0.5, then six steps below 0.5, four of them below zero.
    for (int i = 0; i < 8; ++i) Step();
    EXPECT_EQ(fakes().Count("reevaluate"), 6);
    EXPECT_EQ(fakes().Count("shot"), 4);

    fakes() = {};
    method_fakes().timed_state = 1;
    Step();
    EXPECT_EQ(fakes().Count("reevaluate"), 0);
    EXPECT_EQ(fakes().Count("shot"), 1);

    fakes() = {};
    handler()->holds_ball = 0;
    Step();
    EXPECT_TRUE(fakes().log.empty());
}

TEST_F(TimedActionTest, ThePadVariantStopsPassingInputOnTheStepTheTimerGoesNegative) {
    match()->attempts_left = 0;
    Timer() = 0.3f;
    PadStep(0x1234);  // 0.05: still running
    EXPECT_EQ(method_fakes().pad_movement, std::vector<uint32_t>{1});
    EXPECT_EQ(method_fakes().pad_input, std::vector<uint32_t>{0x1234});
    EXPECT_TRUE(fakes().Count("shot") == 0);

    PadStep(0x1234);  // -0.2
    EXPECT_EQ(method_fakes().pad_movement.size(), 1u);
    EXPECT_EQ(Logged({"reevaluate", "shot"}), (std::vector<std::string>{"reevaluate", "shot"}));

    // Without the ball, or with the controller in a timed state, nothing happens.
    for (const auto& [holds, timed] : {std::pair{0, 0}, std::pair{1, 1}}) {
        fakes() = {};
        handler()->holds_ball = uint8_t(holds);
        method_fakes().timed_state = uint32_t(timed);
        PadStep(0x1234);
        EXPECT_TRUE(fakes().log.empty());
        EXPECT_EQ(method_fakes().pad_movement.size(), 1u);
    }
}

}  // namespace
