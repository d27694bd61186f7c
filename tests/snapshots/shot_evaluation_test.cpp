/*
 * Checks the shot chance calculation against a reference written here in single precision,
 * comparing results bit for bit. The fixture builds a match, two teams, a play state and a rating
 * in guest memory and stores the match address in a guest global, because the evaluator is not
 * passed the match. A test places the point with At, runs the evaluator and compares the shot
 * record with ReferenceBaseChance and ReferenceChance. Both references read their constants from
 * guest memory, so the expected numbers follow that data. ReferenceChance also depends on the
 * current point, so At has to come first.
 */
#include "generated/default/snapshots/shot_evaluation.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "generated/default/match/court_geometry.h"
#include "generated/default/match/match_accessors.h"
#include "generated/default/match/match_option_globals.h"
#include "generated/default/match/match_record.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/snapshots/shot_evaluation_data.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
namespace sd = title::shot_data;

float ShotConst(uint32_t address) { return LoadF32(address); }

// A single-precision reference: every step rounds to float, with one rounding
// at the fused steps.
float ReferenceBaseChance(float d, float x, float y) {
    const float dx = d * ShotConst(sd::kBasketDistance) - x;
    // With dx zero and y nonzero the ratio is infinite and counts as steep; with both zero it is
    // NaN, the comparison is false and the basket point is not steep.
    const bool steep = std::fabs(-y / dx) > ShotConst(sd::kSteepRatio);
    // Only dx * dx is fused; y * y is rounded first. Swapping the two could change the last bit,
    // which the bit comparisons would catch.
    float dist = std::sqrt(std::fmaf(dx, dx, y * y));
    dist = std::fmin(std::fmax(dist, ShotConst(sd::kMinDistance)), ShotConst(sd::kMaxDistance));
    const float partial = ShotConst(sd::kLossFactor1) * (dist - ShotConst(sd::kMinDistance));
    // At or below the minimum distance partial is zero, so base is exactly 1 - kBaseLoss before
    // the steep factor.
    float base = 1.0f - std::fmaf(partial, ShotConst(sd::kLossFactor2), ShotConst(sd::kBaseLoss));
    if (steep) base *= ShotConst(sd::kSideFactor);
    return base;
}

uint32_t Bits(float v) { return std::bit_cast<uint32_t>(v); }

class ShotEvaluationTest : public test::GuestFixture {
  protected:
    GuestPtr<Match> match = New<Match>();
    GuestPtr<Team> team0 = New<Team>();
    GuestPtr<Team> team1 = New<Team>();
    GuestPtr<PlayState> play_state = New<PlayState>();
    SharedRecord64Ptr rating = New<SharedRecord64>();
    GuestPtr<ShotRecord> shot = New<ShotRecord>();
    GuestPtr<be<float>> point = GuestPtr<be<float>>(Alloc(12));

    ShotEvaluationTest() {
        match->attack_direction = 1.0f;
        match->team0 = team0.address();
        match->team1 = team1.address();
        match->play_state = play_state.address();
        team0->has_possession = 1;
        play_state->phase = 3;
        // Three different levels, so the bonus in a result shows which one was read: level40
        // inside the arc, level44 beyond it, level56 in phase 7.
        rating->level40 = 1;
        rating->level44 = 2;
        rating->level56 = 3;
        Store32(kTitleAppMatch, match.address());
        StoreF32(kOptionFloat, 0.5f);
    }
    ~ShotEvaluationTest() override { Store32(kTitleAppMatch, 0); }

    void At(float x, float y) {
        point[0] = x;
        point[1] = y;
        point[2] = 0.0f;
    }
    bool Inside() { return ClassifyCourtPoint(guest(), point) != 0; }
    // The chance before the lead penalty, from the reference base.
    float ReferenceChance(float base, int32_t level, bool flag) {
        if (Inside()) {
            // The flag bonus replaces the option bonus; they are not added together.
            const float extra = flag ? ShotConst(sd::kFlagBonus)
                                     : ShotConst(sd::kOptionBonusFactor) * GetOptionFloat(guest());
            // The level bonus and the base are summed before the extra, because float addition in
            // another order can round differently.
            return (ShotConst(sd::kInsideBonus + 4 * uint32_t(level)) + base) + extra;
        }
        return ShotConst(sd::kBeyondBonus + 4 * uint32_t(level)) + base;
    }
};

TEST_F(ShotEvaluationTest, BaseChanceMatchesTheReferenceOverCourtPoints) {
    const float basket = ShotConst(sd::kBasketDistance);
    struct Case {
        const char* what;
        float x, y;
        bool steep;
    };
    const Case cases[] = {
        {"below the minimum distance", basket - 0.5f, 0.2f, false},
        {"beyond the maximum distance", basket - 9.5f, 0.0f, false},
        {"mid range", basket - 4.0f, 1.5f, false},
        {"steep", basket - 1.0f, 5.0f, true},
        {"straight across the basket", basket, 3.0f, true},
        {"the basket point", basket, 0.0f, false},
    };
    const float side = ShotConst(sd::kSideFactor);
    const float flat_min = 1.0f - ShotConst(sd::kBaseLoss);
    for (const auto& c : cases) {
        At(c.x, c.y);
        const float base = ComputeShotBaseChance(guest(), point);
        EXPECT_EQ(Bits(base), Bits(ReferenceBaseChance(1.0f, c.x, c.y))) << c.what;
        const float dx = basket - c.x;
        if (std::sqrt(dx * dx + c.y * c.y) < ShotConst(sd::kMinDistance)) {
            EXPECT_EQ(Bits(base), Bits(c.steep ? flat_min * side : flat_min)) << c.what;
        }
    }
    // The other attack direction mirrors the basket point.
    match->attack_direction = -1.0f;
    At(-basket + 2.0f, 1.0f);
    EXPECT_EQ(Bits(ComputeShotBaseChance(guest(), point)),
              Bits(ReferenceBaseChance(-1.0f, -basket + 2.0f, 1.0f)));
}

TEST_F(ShotEvaluationTest, ChanceAddsTheLevelBonusAndTheFlagOnlyCountsInsideTheArc) {
    const float basket = ShotConst(sd::kBasketDistance);
    struct Case {
        const char* what;
        float x, y;
        int32_t phase;
        uint32_t boost, flag;
        // The table index expected in the result: 1, 2 or 3 from the rating, or 4 when boost is
        // set, whatever the phase and position.
        int32_t level;
        bool inside;
    };
    const Case cases[] = {
        {"close, inside level", basket - 1.0f, 0.5f, 3, 0, 0, 1, true},
        {"close, bonus flag", basket - 1.0f, 0.5f, 3, 0, 1, 1, true},
        {"far out, beyond level", basket - 8.0f, 0.0f, 3, 0, 0, 2, false},
        {"far out, the flag is ignored", basket - 8.0f, 0.0f, 3, 0, 1, 2, false},
        {"phase 7 level inside", basket - 1.0f, 0.5f, 7, 0, 0, 3, true},
        {"phase 7 level beyond", basket - 8.0f, 0.0f, 7, 0, 0, 3, false},
        {"boost inside", basket - 1.0f, 0.5f, 3, 1, 0, 4, true},
        {"boost beyond", basket - 8.0f, 0.0f, 3, 1, 0, 4, false},
        {"boost in phase 7", basket - 8.0f, 0.0f, 7, 1, 0, 4, false},
    };
    for (const auto& c : cases) {
        play_state->phase = c.phase;
        At(c.x, c.y);
        // The expected bonus table is picked by Inside, which asks the title's own classifier, so
        // each case first pins down the side of the arc it is meant for.
        ASSERT_EQ(Inside(), c.inside) << c.what;
        EXPECT_EQ(EvaluatePlayerRecord(guest(), shot, point, rating, c.boost, c.flag), shot.address());
        const float base = ReferenceBaseChance(1.0f, c.x, c.y);
        EXPECT_EQ(Bits(shot->base_chance), Bits(base)) << c.what;
        EXPECT_EQ(Bits(shot->chance), Bits(ReferenceChance(base, c.level, c.flag != 0))) << c.what;
        EXPECT_EQ(shot->bonus_flag, c.flag) << c.what;
    }
}

TEST_F(ShotEvaluationTest, FarShotsBeginJustAboveTheFarDistance) {
    const float basket = ShotConst(sd::kBasketDistance);
    const float far = std::sqrt(ShotConst(sd::kFarDistance2));
    ASSERT_EQ(far * far, ShotConst(sd::kFarDistance2)) << "the far distance must be exact for this test";
    play_state->points[0] = 30;  // a lead that would otherwise cost
    At(basket - far, 0.0f);
    EvaluatePlayerRecord(guest(), shot, point, rating, 0, 0);
    EXPECT_NE(Bits(shot->chance), Bits(ShotConst(sd::kFarChance)));

    // The nearest point whose distance, as the title rounds it, lies above.
    float beyond = basket - far;
    while (basket - beyond <= far) beyond = std::nextafter(beyond, -1000.0f);
    // Past the far distance the fixed kFarChance replaces the whole sum: boost, the flag and the
    // 30-point lead leave no trace, while base_chance is still filled in.
    for (uint32_t boost : {0u, 1u}) {
        At(beyond, 0.0f);
        EvaluatePlayerRecord(guest(), shot, point, rating, boost, 1);
        EXPECT_EQ(Bits(shot->chance), Bits(ShotConst(sd::kFarChance)));
        EXPECT_EQ(Bits(shot->base_chance), Bits(ReferenceBaseChance(1.0f, beyond, 0.0f)));
    }
}

TEST_F(ShotEvaluationTest, OnlyTheAttackingSidesLeadCosts) {
    const float basket = ShotConst(sd::kBasketDistance);
    At(basket - 8.0f, 0.0f);
    const float plain = ReferenceChance(ReferenceBaseChance(1.0f, basket - 8.0f, 0.0f), 2, false);
    struct Case {
        uint8_t team0_has_ball;
        int32_t points0, points1;
        int32_t lead;
    };
    // In the fourth case team1 has the ball and leads 53 to 50, so 3 points cost; in the fifth
    // team0 leads by the same 3 without the ball, and the chance stays plain.
    const Case cases[] = {{1, 50, 50, 0}, {1, 48, 50, 0}, {1, 53, 50, 3}, {0, 50, 53, 3}, {0, 53, 50, 0}};
    for (const auto& c : cases) {
        team0->has_possession = c.team0_has_ball;
        play_state->points[0] = c.points0;
        play_state->points[1] = c.points1;
        EvaluatePlayerRecord(guest(), shot, point, rating, 0, 0);
        const float expected =
            c.lead == 0 ? plain : std::fmaf(-float(c.lead), ShotConst(sd::kLeadPenalty), plain);
        EXPECT_EQ(Bits(shot->chance), Bits(expected)) << c.points0 << "-" << c.points1;
    }
}

TEST_F(ShotEvaluationTest, LevelsOutsideTheTablesAreClamped) {
    const float basket = ShotConst(sd::kBasketDistance);
    At(basket - 8.0f, 0.0f);
    const float base = ReferenceBaseChance(1.0f, basket - 8.0f, 0.0f);
    // The far-out point in phase 3 uses level44, which is limited to 0 through 4 before it indexes
    // the bonus table: 7 reads entry 4 and -3 reads entry 0.
    for (auto [stored, used] : {std::pair{7, 4}, std::pair{-3, 0}, std::pair{1000000, 4}}) {
        rating->level44 = stored;
        EvaluatePlayerRecord(guest(), shot, point, rating, 0, 0);
        EXPECT_EQ(Bits(shot->chance), Bits(ReferenceChance(base, used, false))) << stored;
    }
}

TEST_F(ShotEvaluationTest, ReleaseScalingKeepsAnIdealReleaseAndCostsAMissedOne) {
    const float a = ShotConst(sd::kSideFactor);
    shot->chance = 0.625f;
    const float ideal = 1.7f;
    // The release that costs nothing is a * ideal, not ideal itself, with a the same constant that
    // shrinks steep shots. There the chance of 0.625 comes back unchanged; a release of 0 keeps
    // the share 1 - a of it, and one half as large again also costs.
    EXPECT_EQ(Bits(ComputeScaledFloatDelta(guest(), shot, a * ideal, ideal)), Bits(0.625f));
    EXPECT_EQ(Bits(ComputeScaledFloatDelta(guest(), shot, 0.0f, ideal)), Bits((1.0f - a) * 0.625f));
    EXPECT_LT(ComputeScaledFloatDelta(guest(), shot, a * ideal * 1.5f, ideal), 0.625f);
}

}  // namespace
