// A person's throw-in that nobody takes: the pad's player fetches the ball,
// holds it at his spot and never passes, so play stops. The stop ends his hold
// with the ball; the rest of the match must not take a later pass of his for
// the end of a restart.

#include <gtest/gtest.h>

#include <string>

#include "generated/default/core/report_observer.h"
#include "generated/default/match/driver_calls.h"
#include "generated/default/sim/player_record.h"
#include "tests/sim/sim_step_world.h"

namespace {

using namespace title;

constexpr int32_t kHoldAction = 3;
constexpr int32_t kSteps = 12000;

void NoOverlay(Guest&, uint32_t, int32_t, int32_t) {}

class RestartHoldTest : public test::SimStepWorld {
  protected:
    RestartHoldTest() : SimStepWorld(true) {}
    // The pad's player while he holds the ball at his throw-in spot, or -1.
    int PadPlayerHolding() const {
        for (int i = 0; i < 10; ++i) {
            const GuestPtr<Player> p = SlotPlayer(i);
            if (p && int32_t(p->pad) >= 0 && int32_t(p->action_code) == kHoldAction && p->holds_ball != 0 &&
                p->byte30 != 0)
                return i;
        }
        return -1;
    }
};

TEST_F(RestartHoldTest, AThrowInThePadNeverTakesEndsWithTheStopAndLeavesNoRestartBehind) {
    StartTitleMatch(0, 0, 1);
    Patch(driver_calls::kLoadMatchOverlay, &TranslatedEntry<&NoOverlay>);
    int32_t restart_warnings = 0;
    const ReportObserver previous = SetReportObserver([&](const Report& r) {
        if (r.text.find("restart ended in phase") != std::string::npos) ++restart_warnings;
    });
    int holder = -1;
    int held_at = -1, stopped_at = -1;
    for (int step = 0; step < kSteps; ++step) {
        // Only the stick, now and then: the pad never presses a button.
        const int8_t x = int8_t((step / 97) % 3 == 0 ? 60 : 0);
        DriverStep(test::PadFrame(x, 0, 0), true);
        if (holder < 0) {
            holder = PadPlayerHolding();
            if (holder >= 0) held_at = step;
            continue;
        }
        if (stopped_at < 0 && SlotPlayer(holder)->holds_ball == 0) {
            stopped_at = step;
            EXPECT_EQ(SlotPlayer(holder)->byte30, 0) << "the hold ended with the ball at step " << step;
        }
    }
    SetReportObserver(previous);
    ASSERT_GE(held_at, 0) << "the pad's player never held a throw-in in " << kSteps << " steps";
    ASSERT_GE(stopped_at, 0) << "the hold from step " << held_at << " never ended";
    EXPECT_EQ(restart_warnings, 0) << "a later pass ended a restart that was no longer running";
}

}  // namespace
