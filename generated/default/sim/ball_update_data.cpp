// The image values of the ball step's constants that no other table writes
// (court in metres, centre at 0, x along the length; speeds per step).

#include "generated/default/sim/ball_update_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using data_origin::C;
namespace bud = ball_update_data;

constexpr TitleDatum kBallStepData[] = {
    DatumF32("ball: height above a holder's", bud::kHoldHeightOffset, 0.3f, C),
    DatumF32("ball: height from which it loses vertical speed", bud::kAirborneHeight, 0.0f, C),
    DatumF32("ball: tip-off height factor", bud::kTipOffHeight, 6.0f, C),
    DatumF32("ball: squared reach of the rim", bud::kRimReachSq, 0.09f, C),
    DatumF32("ball: backboard band low", bud::kBoardYMin, -0.9f, C),
    DatumF32("ball: backboard band high", bud::kBoardYMax, 0.9f, C),
    DatumF32("ball: backboard plane", bud::kBoardX, 12.9f, C),
    DatumF32("ball: catch reach", bud::kCatchReach, 0.8f, C),
    DatumF32("ball: floor height", bud::kFloorHeight, 0.0f, C),
    DatumF32("ball: least bouncing speed", bud::kMinBounceSpeed, 0.02f, C),
    DatumF32("ball: bounce factor", bud::kBounceFactor, -0.6f, C),
    DatumF32("ball: sideline high", bud::kSidelineMaxY, 7.5f, C),
    DatumF32("ball: end line high", bud::kEndLineMaxX, 14.0f, C),
};

TITLE_DATA_TABLE(kBallStepData);

}  // namespace
}  // namespace title
