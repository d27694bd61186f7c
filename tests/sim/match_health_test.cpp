// Whole matches of computer sides, seeded, judged as a person watching would:
// both sides score, and no stoppage holds play longer than its timers allow.
// The benchmark (bench/match_health_bench.cpp) plays twenty seeds of 2-minute
// periods; these few seeds of 1-minute periods keep the check quick.

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

#include "tests/sim/match_health.h"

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
