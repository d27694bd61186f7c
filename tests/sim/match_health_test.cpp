// Whole matches of computer sides, seeded, judged as a person watching would:
// both sides score, and no stoppage holds play longer than its timers allow.
// The benchmark (bench/match_health_bench.cpp) plays twenty seeds of 2-minute
// periods; these few seeds of 1-minute periods keep the check quick.

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <vector>

#include "generated/default/match/match_record.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/snapshots/play_state.h"
#include "tests/sim/match_health.h"
#include "tests/sim/sim_step_world.h"

namespace match_health_test {

using test::MatchHealth;

constexpr int32_t kPeriodMinutes = 1;

// The longest a phase other than open play may hold, in match seconds. Open
// play (3) runs as long as possession goes back and forth; every other phase
// is a stoppage, a restart or a break, each bounded by its timer: the
// restart's possession clock (24 s) is the longest of them.
constexpr int32_t kOpenPlay = 3;
constexpr float kLongestStoppage = 24.0f;

struct SeedCase {
    uint32_t seed;
    int64_t fouls_at_least;  // a seed whose play meets a foul condition calls it
};

class MatchHealthTest : public ::testing::TestWithParam<SeedCase> {};

TEST_P(MatchHealthTest, BothSidesScoreAndNoStoppageOutlastsItsTimers) {
    const MatchHealth m = test::PlayHealthMatch(GetParam().seed, kPeriodMinutes);
    std::cout << test::HealthTable({m});
    ASSERT_TRUE(m.ended) << "the match never ended";
    EXPECT_GE(m.periods, 4);
    EXPECT_GT(m.points[0], 0);
    EXPECT_GT(m.points[1], 0);
    EXPECT_GT(m.shots, 0);
    EXPECT_GT(m.passes, 0);
    EXPECT_GE(m.fouls, GetParam().fouls_at_least);
    for (int32_t phase = 0; phase < test::kHealthPhases; ++phase) {
        if (phase == kOpenPlay) continue;
        EXPECT_LE(m.longest_hold[phase], kLongestStoppage) << "phase " << phase;
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, MatchHealthTest, ::testing::Values(SeedCase{1, 0}, SeedCase{7, 0}, SeedCase{13, 1}),
                         [](const ::testing::TestParamInfo<SeedCase>& info) {
                             return "seed" + std::to_string(info.param.seed);
                         });

}  // namespace match_health_test

namespace match_health_test {

using namespace title;

// A person on pad 0 plays side 0 as a person would: throws the restart in
// toward the basket side 0 attacks, pushes the stick that way with the ball,
// and past the free-throw line holds the shot button for a moment and lets
// it go in the air. The shots leave the person's hands and side 0 scores.
TEST(PadMatchTest, APersonsStickAndShotButtonCarryTheBallUpAndScore) {
    constexpr uint16_t kPass = 0x0001;
    constexpr uint16_t kShoot = 0x0002;
    // The jump's wait and a sixth of its flight: a shot's chance is best let
    // go at four fifths of the air time left.
    constexpr int32_t kShotHoldSteps = 10;
    int32_t shot_started = -1;
    int32_t releases = 0;
    bool held_before = false;
    float furthest = -100.0f;  // along side 0's attack, while the person held the ball
    const auto person = [&](test::SimStepWorld& w, int32_t step) {
        const float dir = w.match->attack_direction;
        GuestPtr<title::Player> me(0u);
        for (int i = 0; i < 5; ++i) {
            const GuestPtr<title::Player> p(
                GuestPtr<title::PlayerSlot>(Load32(title::kTitleAppSlotPointers + 4 * uint32_t(i)))->player);
            if (int32_t(p->pad) == 0) me = p;
        }
        if (!me) return test::PadFrame(0, 0, 0);
        const bool holds = me->holds_ball != 0;
        const int32_t phase = w.MatchPlayState()->phase;
        if (held_before && !holds && phase == 3 && int32_t(w.MatchBall()->holder_slot) < 0) ++releases;
        held_before = holds;
        const float along = float(GuestPtr<be<float>>(me->position)[0]) * dir;
        const int8_t toward = int8_t(dir > 0 ? 127 : -127);
        uint16_t buttons = 0;
        int8_t x = 0;
        if (holds && phase == 5 && step % 20 == 0) buttons = kPass, x = toward;
        if (holds && phase == 3) {
            furthest = std::max(furthest, along);
            x = toward;
            if (along > 7.0f && shot_started < 0) shot_started = step;
        }
        if (shot_started >= 0) {
            if (step - shot_started < kShotHoldSteps) buttons |= kShoot, x = 0;
            if (step - shot_started > 60) shot_started = -1;
        }
        return test::PadFrame(x, 0, buttons);
    };
    const MatchHealth m = test::PlayPadMatch(1, kPeriodMinutes, 4000, person);
    std::cout << "person: " << releases << " shots let go, furthest " << furthest << " m along the attack, points "
              << m.points[0] << "-" << m.points[1] << "\n";
    EXPECT_GT(furthest, 7.0f);
    EXPECT_GT(releases, 0);
    EXPECT_GT(m.points[0], 0);
}

}  // namespace match_health_test
