// How long a person may hold the shot button: the press stands the holder for
// the short wait before his jump, the jump's air time runs, and only a release
// while it runs lets the shot go. A tap that ends in the wait is a fake (the
// holder keeps the ball and stands); a hold past the air time lands him with
// the ball, which the rule checks call.

#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/player_accessors.h"
#include "generated/default/sim/player_record.h"
#include "tests/sim/sim_step_world.h"

namespace shot_hold_test {

using namespace title;

constexpr uint16_t kShoot = 0x0002;
constexpr int32_t kHolder = 0;
constexpr int32_t kStepsAfterRelease = 90;

GuestPtr<Player> SlotPlayer(int32_t slot) {
    return GuestPtr<Player>(GuestPtr<PlayerSlot>(Load32(kTitleAppSlotPointers + 4 * uint32_t(slot)))->player);
}

enum class Outcome { kShot, kFake, kLandedWithTheBall };

const char* Name(Outcome o) {
    switch (o) {
        case Outcome::kShot:
            return "shot";
        case Outcome::kFake:
            return "fake";
        case Outcome::kLandedWithTheBall:
            return "landed with the ball";
    }
    return "?";
}

struct HoldCase {
    int32_t steps;  // steps the button is held, one step a sixtieth of a second
    Outcome outcome;
};

// With the demo data's wait before the jump (0.05 s, three steps) and air
// time (0.5 s and one step, thirty-one steps), the release must come on the
// fourth to the thirty-fourth step after the press: holds of 0.05 s to 0.55 s.
const HoldCase kCases[] = {
    {1, Outcome::kFake},
    {2, Outcome::kFake},
    {3, Outcome::kShot},
    {4, Outcome::kShot},
    {12, Outcome::kShot},
    {27, Outcome::kShot},
    {33, Outcome::kShot},
    {34, Outcome::kLandedWithTheBall},
    {36, Outcome::kLandedWithTheBall},
    {60, Outcome::kLandedWithTheBall},
};

class ShotHoldTest : public ::testing::TestWithParam<HoldCase> {};

TEST_P(ShotHoldTest, OnlyAReleaseInTheAirLetsTheShotGo) {
    const HoldCase& c = GetParam();
    test::SimStepWorld w;
    w.StartPlay(true, kHolder, 0, false);
    // Far from the basket and standing: the press stops him for the jump and
    // starts no drive.
    w.PlaceAt(kHolder, 0.0f, 0.0f);
    const GuestPtr<Player> holder = SlotPlayer(kHolder);
    const GuestPtr<Ball> ball = w.MatchBall();

    bool shot = false, landed_holding = false;
    for (int32_t step = 0; step < c.steps + kStepsAfterRelease && !shot && !landed_holding; ++step) {
        w.Step(test::PadFrame(0, 0, step < c.steps ? kShoot : 0));
        shot = ball->in_flight != 0 && int32_t(ball->holder_slot) < 0;
        landed_holding = IsHolderControllerByte53Set(w.guest(), holder) != 0;
    }
    const Outcome got = shot ? Outcome::kShot : landed_holding ? Outcome::kLandedWithTheBall : Outcome::kFake;
    std::cout << "hold " << c.steps << " steps (" << float(c.steps) / 60.0f << " s): " << Name(got) << "\n";
    EXPECT_EQ(Name(got), std::string(Name(c.outcome)));
    if (c.outcome == Outcome::kFake) {
        EXPECT_NE(holder->holds_ball, 0) << "a fake keeps the ball";
    }
}

INSTANTIATE_TEST_SUITE_P(HoldTimes, ShotHoldTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<HoldCase>& info) {
                             return "hold" + std::to_string(info.param.steps) + "steps";
                         });

}  // namespace shot_hold_test
