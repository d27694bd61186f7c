#include "generated/default/match/court_geometry.h"

#include <cmath>

#include "generated/default/core/float_convert.h"
#include "generated/default/match/match_calls.h"
#include "generated/default/match/match_data.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/snapshots/play_state.h"

namespace title {
namespace {

using namespace match_data;

constexpr int32_t kLivePlayPhase = 3;

GuestPtr<Ball> SessionBall() {
    const GuestPtr<MatchSession> session(Load32(kTitleAppMatchSession));
    return GuestPtr<Ball>(session->ball);
}

// The ball's x, y and height.
GuestPtr<be<float>> BallPosition() { return GuestPtr<be<float>>(SessionBall()->position_record); }

// The side-sign entry for a coordinate: a coordinate below the centre, or not
// a number, takes the second one.
float SideSign(float coordinate) {
    const bool below_or_nan = !(coordinate >= LoadF32(kTimerRest));
    return LoadF32(below_or_nan ? kSideSignBelow : kSideSignNotBelow);
}

void CopySpot(SpotPtr out, GuestPtr<be<float>> from) {
    for (uint32_t i = 0; i < 3; ++i) out[i] = float(from[i]);
}

}  // namespace

void SetRestartSetup(Guest& g, GuestPtr<Match> match, int32_t kind, int32_t side, SpotPtr spot) {
    match_calls::ComputeTeamPositions(g, match->team0, kind, side == 0 ? 1 : 0, spot.address());
    match_calls::ComputeTeamPositions(g, match->team1, kind, side > 0 ? 1 : 0, spot.address());
    match->restart_kind = kind;
    for (uint32_t i = 0; i < 3; ++i) Store32(match.address() + 84 + 4 * i, Load32(spot.address() + 4 * i));
    match->restart_side = side;
}
TITLE_FUNCTION(0x820903c8, SetRestartSetup);

void CopyPositionFrom100(Guest&, SpotPtr out, GuestPtr<Match> match) {
    for (uint32_t i = 0; i < 3; ++i) Store32(out.address() + 4 * i, Load32(match.address() + 100 + 4 * i));
}
TITLE_FUNCTION(0x82090450, CopyPositionFrom100);

uint32_t SidelineSpot(Guest&, SpotPtr out, GuestPtr<Match> match, uint32_t restrict_to_half) {
    CopySpot(out, BallPosition());
    out[1] = LoadF32(SideSign(out[1]) >= 0.0f ? kSidelinePositive : kSidelineNegative);
    if (uint8_t(restrict_to_half)) {
        const float limit = LoadF32(kSidelineHalfLimit);
        const float direction = match->attack_direction;
        const float centre = LoadF32(kTimerRest);
        if (direction > centre && out[0] > limit) {
            out[0] = limit;
        } else if (direction < centre && out[0] < -limit) {
            out[0] = -limit;
        }
    }
    if (out[0] > LoadF32(kEndLinePositive)) out[0] = LoadF32(kEndLinePositive);
    if (out[0] < LoadF32(kEndLineNegative)) out[0] = LoadF32(kEndLineNegative);
    return out.address();
}
TITLE_FUNCTION(0x82090cd8, SidelineSpot);

uint32_t EndLineSpot(Guest&, SpotPtr out, GuestPtr<Match>, uint32_t keep_clear) {
    CopySpot(out, BallPosition());
    out[0] = LoadF32(SideSign(out[0]) >= 0.0f ? kEndLinePositive : kEndLineNegative);
    if (uint8_t(keep_clear)) {
        const float centre = LoadF32(kTimerRest);
        const float clear_positive = LoadF32(kEndLineClearPositive);
        const float clear_negative = LoadF32(kEndLineClearNegative);
        if (out[1] > centre && out[1] < clear_positive) {
            out[1] = clear_positive;
        } else if (out[1] < centre && out[1] > clear_negative) {
            out[1] = clear_negative;
        }
    }
    if (out[1] > LoadF32(kSidelinePositive)) out[1] = LoadF32(kSidelinePositive);
    if (out[1] < LoadF32(kSidelineNegative)) out[1] = LoadF32(kSidelineNegative);
    return out.address();
}
TITLE_FUNCTION(0x82090df8, EndLineSpot);

uint32_t ClassifyCourtPoint(Guest&, SpotPtr point) {
    const GuestPtr<Match> match(Load32(kTitleAppMatch));
    const float x = point[0];
    const float y = point[1];
    const float centre_x = float(match->attack_direction) * LoadF32(kArcCentreDistance);
    const float centre = LoadF32(kTimerRest);
    const bool corner = (centre_x > centre && x > LoadF32(kCornerStartPositive)) ||
                        (centre_x < centre && x < LoadF32(kCornerStartNegative));
    if (corner) return std::fabs(y) < LoadF32(kCornerHalfWidth) ? 1 : 0;
    const float dx = x - centre_x;
    const float y2 = y * y;
    // One rounding for the product and the sum, as the title's fused multiply-add.
    const float d2 = std::fma(dx, dx, y2);
    return d2 < LoadF32(kArcRadiusSquared) ? 1 : 0;
}
TITLE_FUNCTION(0x82090470, ClassifyCourtPoint);

uint32_t CheckBackcourt(Guest& g, GuestPtr<Match> match) {
    const GuestPtr<PlayState> play_state(match->play_state);
    if (int32_t(play_state->phase) != kLivePlayPhase) {
        match->front_court_reached = 0;
        return 0;
    }
    const float along_attack = float(BallPosition()[0]) * float(match->attack_direction);
    if (along_attack > LoadF32(kTimerRest)) {
        match->front_court_reached = 1;
        return 0;
    }
    if (!match->front_court_reached) return 0;
    return match_calls::GetBallHolder(g, SessionBall().address()) != 0 ? 1 : 0;
}
TITLE_FUNCTION(0x82090fe0, CheckBackcourt);

float QuantizeValue(Guest&, float value) {
    const float shifted = value + LoadF32(kQuantizeOffset);
    const float scaled = shifted * LoadF32(kQuantizeScale);
    // Down to the whole step below, on both sides of zero: with the offset of
    // half a step that is the nearest step. Toward zero, every heading with a
    // negative angle (all that point toward -x) would turn a step toward +y,
    // and a stick pushed straight left would run its player diagonally.
    const int32_t steps = SaturateToInt32(std::floor(double(scaled)));
    // The product of a 32-bit count and a float is exact in long double, so the
    // result is rounded once, as the title's single-precision multiply does.
    return float(static_cast<long double>(steps) * static_cast<long double>(LoadF32(kQuantizeStep)));
}
TITLE_FUNCTION(0x82091158, QuantizeValue);

}  // namespace title
