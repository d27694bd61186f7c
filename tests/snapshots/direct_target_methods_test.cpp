// Direct targets: the selected pad player, a random point of the attacking
// half, and the ball chase with its catch bounds.

#include "generated/default/snapshots/direct_target_methods.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/snapshots/target_method_world.h"

namespace {

using namespace title;
using Log = std::vector<std::string>;
using Targets = std::vector<test::TargetPoint>;
namespace tdata = target_method_data;

class DirectTargetTest : public test::TargetMethodWorld {};

// The first call runs before any selection is set up and must record no target at all, not even a
// zero point.
TEST_F(DirectTargetTest, TheSelectedPadPlayerIsTargetedAndNoSelectionLeavesTheTarget) {
    TargetSelectedPadPlayer(guest(), state());  // nobody selected
    EXPECT_TRUE(fakes().targets.empty());

    match()->selected_slot = 6;
    match()->selected_pad = 1;
    match()->selection_active = 1;
    SlotPlayer(8)->pad = 1;
    Place(8, 4.0f, -2.5f);
    TargetSelectedPadPlayer(guest(), state());
    // The point is that of slot 8, whose pad equals selected_pad, although selected_slot says 6:
    // the player is found through the pad.
    EXPECT_EQ(fakes().targets, (Targets{{4.0f, -2.5f, 0.0f, false}}));
}

TEST_F(DirectTargetTest, TheRandomAttackPointDrawsXFirstAndOnlyXFollowsTheDirection) {
    // The scale is a power of two, so the expected coordinates are exact and can be compared for
    // equality.
    StoreF32(tdata::kAttackScale, 1.0f / 1024.0f);
    StoreF32(tdata::kAttackDepth, 10.0f);
    StoreF32(tdata::kAttackWidth, 6.0f);
    for (float d : {1.0f, -1.0f}) {
        SCOPED_TRACE(d);
        fakes() = {};
        match()->attack_direction = d;
        Queue({256, 1536});  // x: 0.25, y: 1.5 - 1
        TargetRandomAttackPoint(guest(), state());
        EXPECT_EQ(fakes().Count("draw"), 2);
        // x is 256 / 1024 * 10 = 2.5, turned by the direction; y is (1536 / 1024 - 1) * 6 = 3 for
        // both directions.
        EXPECT_EQ(fakes().targets, (Targets{{2.5f * d, 3.0f, 0.0f, false}}));
    }
}

TEST_F(DirectTargetTest, ABallAboutToArriveWithinTheBoundsIsWaitedForElseChased) {
    StoreF32(tdata::kCatchRadiusSq, 4.0f);
    StoreF32(tdata::kCatchLow, 0.5f);
    StoreF32(tdata::kCatchHigh, 2.5f);
    Place(0, 1.0f, 1.0f);
    struct Case {
        const char* name;
        float x, y, height;
        bool positions;
    };
    // The owner stands at (1, 1) and the squared radius is 4. The point (2, 2) is at squared
    // distance 2 and counts; (3, 1) is at exactly 4 and (1, -1.5) at 6.25, and neither does. Both
    // height limits are excluded too, so each bound is strict.
    const Case cases[] = {
        {"within reach", 2.0f, 2.0f, 1.0f, true},        {"at the low height", 2.0f, 2.0f, 0.5f, false},
        {"at the high height", 2.0f, 2.0f, 2.5f, false}, {"exactly at the radius", 3.0f, 1.0f, 1.0f, false},
        {"beyond the radius", 1.0f, -1.5f, 1.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes() = {};
        fakes().near_point[0] = c.x;
        fakes().near_point[1] = c.y;
        fakes().near_point[2] = c.height;
        fakes().chase_point[0] = 7.0f;
        ChaseBallStep(guest(), state());
        if (c.positions) {
            // No chase: the positioning sends the owner onto the ball instead.
            EXPECT_EQ(Logged(), (Log{"predict", "target"}));
        } else {
            // The first prediction is the near point that fails the bounds, the second the chase
            // point that becomes the flagged target.
            EXPECT_EQ(Logged(), (Log{"predict", "predict", "flagged target"}));
            EXPECT_EQ(fakes().targets, (Targets{{7.0f, 0.0f, 0.0f, true}}));
        }
    }
}

// Holding the ball is decided before anything else: the log has no prediction and no target, only
// the change of action.
TEST_F(DirectTargetTest, TheChaseEndsWithCode1OnceTheOwnerHoldsTheBall) {
    owner()->holds_ball = 1;
    ChaseBallStep(guest(), state());
    EXPECT_EQ(Logged(), (Log{"action 1"}));
}

}  // namespace
