#include "generated/default/sim/opponent_check.h"

#include <gtest/gtest.h>

#include <cmath>

#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/controller_output_data.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;
namespace cd = title::controller_data;
namespace od = title::controller_output_data;

constexpr float kDt = 0.1f;

// Slot 1 (side 0) moves from the origin toward +x (sector 2); opponents are
// slots 5..9, everyone else far away.
class OpponentCheckTest : public test::SimMatchWorld {
  protected:
    OpponentCheckTest() {
        for (int i = 0; i < kPlayerSlotCount; ++i) Place(i, -20.0f + float(i), 20.0f);
        Place(1, 0.0f, 0.0f);
        c()->player = SlotPlayer(1).address();
        c()->facing_sector = 2;
        c()->carry_countdown = LoadF32(cd::kFloatOrigin);
        out_ = Point(0.0f, 0.0f, 0.0f);
        start_ = Point(0.0f, 0.0f, 0.0f);
        wanted_ = Point(0.5f, 0.0f, 0.0f);
    }
    GuestPtr<PlayerController> c() { return SlotController(1); }
    void Place(int i, float x, float y) {
        Pose(i)->position[0] = x;
        Pose(i)->position[1] = y;
        Pose(i)->position[2] = 0.0f;
    }
    void Resolve(uint32_t airborne = 0) {
        ResolveMoveAgainstOpponents(guest(), out_, c(), start_, wanted_, 0, airborne, kDt);
    }
    float Dist(int slot) {
        const float dx = float(out_[0]) - float(Pose(slot)->position[0]);
        const float dy = float(out_[1]) - float(Pose(slot)->position[1]);
        return std::sqrt(dx * dx + dy * dy);
    }

    GuestPtr<be<float>> out_, start_, wanted_;
};

TEST_F(OpponentCheckTest, NoOpponentNearKeepsTheWantedPoint) {
    Resolve();
    EXPECT_EQ(float(out_[0]), 0.5f);
    EXPECT_EQ(c()->moves_freely, 1);
    EXPECT_EQ(int32_t(c()->opponent_sector), -1);
}

TEST_F(OpponentCheckTest, OpponentAheadHoldsThePlayerUnlessCarrying) {
    Place(6, 0.8f, 0.0f);  // sector 2, within unit distance
    Resolve();
    EXPECT_EQ(float(out_[0]), 0.0f);
    EXPECT_EQ(c()->moves_freely, 0);
    EXPECT_EQ(c()->opponent_ahead, 1);

    c()->carry_countdown = 1.0f;
    Resolve();
    EXPECT_EQ(float(out_[0]), 0.5f);
    EXPECT_EQ(c()->moves_freely, 1);
}

TEST_F(OpponentCheckTest, OpponentBesideSlowsAndKeepsUnitDistance) {
    wanted_[0] = 3.0f;
    Place(6, 0.5f, 0.5f);  // sector 1, one off the move
    Resolve();
    const float most = LoadF32(cd::kAdjacentBlockSpeed) * kDt;
    EXPECT_LE(float(out_[0]), std::max(most, 0.0f) + 1.0f);
    EXPECT_LT(float(out_[0]), 3.0f);
    EXPECT_GE(Dist(6), LoadF32(cd::kFloatUnit) - 1e-5f);
}

TEST_F(OpponentCheckTest, SectorGapsAroundTheCircle) {
    struct Case {
        float move_x, move_y, opp_x, opp_y;
        bool decides;
    };
    // Move toward -x+y (7) with an opponent toward +y (0): adjacent. Move
    // toward -x (6) with an opponent toward +y (0): two apart. Move toward +x
    // (2) with an opponent toward -x (6): no effect.
    const Case cases[] = {
        {-3.0f, 3.0f, 0.0f, 0.6f, true},
        {-3.0f, 0.0f, 0.0f, 0.6f, true},
        {3.0f, 0.0f, -0.6f, 0.0f, false},
    };
    for (const Case& k : cases) {
        wanted_[0] = k.move_x;
        wanted_[1] = k.move_y;
        Place(6, k.opp_x, k.opp_y);
        Resolve();
        const bool reached = float(out_[0]) == k.move_x && float(out_[1]) == k.move_y;
        EXPECT_EQ(!reached, k.decides) << k.move_x << "," << k.opp_x;
    }
}

TEST_F(OpponentCheckTest, AirborneIgnoresLowerRatedOpponents) {
    Place(6, 0.8f, 0.0f);
    Store32(SlotPlayer(1)->word88 + 4, 7);  // the best roster class
    Store32(SlotPlayer(6)->word88 + 4, 0);
    Resolve(1);
    EXPECT_EQ(float(out_[0]), 0.5f);
    Resolve(0);
    EXPECT_EQ(float(out_[0]), 0.0f);
}

TEST_F(OpponentCheckTest, FirstDecidingOpponentInSlotOrderWins) {
    wanted_[0] = 3.0f;
    Place(5, 0.5f, 0.5f);  // beside: slowed
    Place(6, 0.8f, 0.0f);  // ahead: would hold
    Resolve();
    // Slot 5 decides: pushed to unit distance from it, not held by slot 6.
    EXPECT_EQ(c()->moves_freely, 1);
    EXPECT_NEAR(Dist(5), LoadF32(cd::kFloatUnit), 1e-4f);
}

TEST_F(OpponentCheckTest, NotANumberWantedPointIsReportedAndReturned) {
    wanted_[0] = std::nanf("");
    Resolve();
    EXPECT_TRUE(std::isnan(float(out_[0])));
}

}  // namespace
