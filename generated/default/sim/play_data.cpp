// The image values of the attack, pass, shot and throw constants that no
// other table writes. Every value here is ours (court in metres, centre at 0,
// x along the length): the title's own come with its image.

#include "generated/default/sim/play_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using data_origin::C;

// The entries labelled as squared are compared with squared distances, which spares a square root:
// 4 stands for a reach of 2 metres and 9 for 3. The basket x and the rim x in kThrowData have
// separate addresses, so moving the basket means changing both.
constexpr TitleDatum kAttackData[] = {
    DatumF32("attack: basket x", play_data::kBasketX, 12.6f, C),
    DatumF32("attack: squared reach around the basket", play_data::kJumpReachSq, 4.0f, C),
    DatumF32("attack: drive range, boosted", play_data::kDriveRangeBoosted, 9.0f, C),
    DatumF32("attack: lane radius A base", play_data::kDriveLaneBaseA, 0.5f, C),
    DatumF32("attack: lane radius B option factor", play_data::kDriveLaneScaleB, 1.0f, C),
    DatumF32("attack: lane radius B base", play_data::kDriveLaneBaseB, 1.0f, C),
    DatumF32("attack: squared clear-path range", play_data::kLanePointReachSq, 9.0f, C),
};

// The court limits mirror each other around the centre and span 28 by 15 metres. The score for a
// place behind the segment start lies far above the receiver score limit of 4, so a teammate given
// it cannot be chosen by aim.
constexpr TitleDatum kGeometryData[] = {
    DatumF32("geometry: court y low", play_data::kStickLimitYMin, -7.5f, C),
    DatumF32("geometry: court y high", play_data::kCourtEdgeYMax, 7.5f, C),
    DatumF32("geometry: court x low", play_data::kCourtEdgeXMin, -14.0f, C),
    DatumF32("geometry: court x high", play_data::kCourtEdgeXMax, 14.0f, C),
    DatumF32("geometry: score behind the segment start", play_data::kBehindStartScore, 1.0e6f, C),
    DatumF32("geometry: lane depth", play_data::kLaneDepth, 8.0f, C),
    DatumF32("geometry: lane x high", play_data::kCourtXMax, 14.0f, C),
    DatumF32("geometry: lane y high", play_data::kLaneYMax, 1.8f, C),
};

// The lead limit of 30 exceeds the court length of 28, so it shuts out no teammate ahead while
// both players are on the court. The value at kConst1798 has two uses: raising it from 1 to 2
// would double the drop of the low arc and also widen the tight radius around a receiver from 1 to
// about 1.41 metres.
constexpr TitleDatum kPassData[] = {
    DatumF32("pass: receiver score limit", play_data::kPassScoreLimit, 4.0f, C),
    DatumF32("pass: fallback lead limit", play_data::kPassLeadLimit, 30.0f, C),
    DatumText("pass: no receiver", play_data::kNoReceiverMessage, "pass without a receiver", C),
    DatumF32("pass: speed", play_data::kPassSpeed, 12.0f, C),
    DatumF32("pass: high arc lift", play_data::kHighArcLift, 2.0f, C),
    DatumF32("pass: low arc drop, tight receiver squared distance", play_data::kConst1798, 1.0f, C),
    DatumF32("pass: carried ball height", play_data::kCarriedBallHeight, 1.0f, C),
    DatumF32("pass: squared near-ball distance", play_data::kNearBallSq, 4.0f, C),
    DatumF32("pass: lead pass largest speed error", play_data::kLeadPassMaxError, 4.0f, C),
    DatumF32("pass: lead pass largest speed", play_data::kLeadPassMaxSpeed, 18.0f, C),
};

// The arc factor also shapes each pass in LaunchPass and LaunchLeadPass, so changing it for throws
// changes those too. The rim throw height lies 0.45 above the rim height.
constexpr TitleDatum kThrowData[] = {
    DatumF32("throw: arc factor", play_data::kArcFactor, 0.5f, C),
    DatumF32("throw: rebound speed step", play_data::kReboundSpeedStep, 0.0005f, C),
    DatumF32("throw: lob speed", play_data::kLobSpeed, 0.1f, C),
    DatumF32("throw: lob rise", play_data::kLobRise, 0.1f, C),
    DatumF32("throw: predicted drop", play_data::kPredictDrop, -0.005f, C),
    DatumText("throw: zero divisor", play_data::kZeroDivisorMessage, "divisor 0", C),
    DatumF32("throw: rim x", play_data::kRimX, 12.6f, C),
    DatumF32("throw: rim height", play_data::kRimHeight, 3.05f, C),
    DatumF32("throw: rim throw height", play_data::kRimThrowHeight, 3.5f, C),
    DatumF32("throw: shot arc level", play_data::kShotArcLevel, 1.0f, C),
    DatumF32("throw: shot least travel per step", play_data::kShotMinStep, 6.0f, C),
    DatumF32("throw: shot largest travel per step", play_data::kShotMaxStep, 15.0f, C),
};

// Each table has its own line here, and a new array needs one as well.
TITLE_DATA_TABLE(kAttackData);
TITLE_DATA_TABLE(kGeometryData);
TITLE_DATA_TABLE(kPassData);
TITLE_DATA_TABLE(kThrowData);

}  // namespace
}  // namespace title
