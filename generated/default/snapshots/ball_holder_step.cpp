// The ball holder's drive. Distances are squared and planar; lane slopes are
// taken in the attack frame. Its two draws (the planned shot's delay and the
// lane) come from the match random state in a fixed order, so a re-run step
// decides as the on-time one did.

#include "generated/default/snapshots/ball_holder_step.h"

#include <cmath>

#include "generated/default/core/assert.h"
#include "generated/default/match/match_accessors.h"
#include "generated/default/match/match_record.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/action_method_calls.h"
#include "generated/default/snapshots/action_method_data.h"
#include "generated/default/snapshots/action_owner_fields.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/title_data.h"

namespace title {

namespace amd = action_method_data;

namespace {
namespace holder_parts {

using data_origin::C;
namespace hc = handler_calls;
namespace mc = method_calls;

constexpr TitleDatum kBallHolderData[] = {
    DatumF32("action methods: draw scale", amd::kDrawScale, 0.001f, C),
    DatumF32("ball holder: near opponent squared", amd::kHoldNear2, 4.0f, C),
    DatumF32("ball holder: open hold and drive step", amd::kOpenHold, 1.5f, C),
    DatumF32("ball holder: open x", amd::kOpenX, 6.0f, C),
    DatumF32("ball holder: open timer", amd::kOpenTimer, 1.0f, C),
    DatumF32("ball holder: pressure lineup 0", amd::kPressLineup0, 2.0f, C),
    DatumF32("ball holder: pressure other", amd::kPressOther, 3.0f, C),
    DatumF32("ball holder: pass x min", amd::kPassXMin, -14.0f, C),
    DatumF32("ball holder: pass x max", amd::kPassXMax, 14.0f, C),
    DatumF32("ball holder: pass y min", amd::kPassYMin, -7.5f, C),
    DatumF32("ball holder: y max", amd::kYMax, 7.5f, C),
    DatumF32("ball holder: lane reload", amd::kLaneReload, 0.5f, C),
    DatumF32("ball holder: lane far", amd::kLaneFar, 6.0f, C),
    DatumF32("ball holder: lane scale", amd::kLaneScale, 1.0f / 6.0f, C),
    DatumF32("ball holder: lane full", amd::kLaneFull, 1.0f, C),
    DatumF32("ball holder: side scale", amd::kSideScale, 1.0f / 7.5f, C),
    DatumF32("ball holder: target y top", amd::kTargetYTop, 6.5f, C),
    DatumF32("ball holder: target y bottom", amd::kTargetYBottom, -6.5f, C),
    DatumText("ball holder: lane index", amd::kLaneAssertText, "ball holder: lane index below 3", C),
};
TITLE_DATA_TABLE(kBallHolderData);

constexpr int32_t kLanes = 3;
constexpr int32_t kMiddleLane = 1;
constexpr int32_t kTeamSize = 5;
constexpr int32_t kShotDelayBase = 4;
constexpr uint32_t kShotDelaySpread = 6;
// Together with the 0.001 draw scale this gives fractions from 0 to 0.999, so a lane draw stays
// below the total weight.
constexpr uint32_t kDrawRange = 1000;
constexpr int32_t kActionAfterShot = 1;

GuestPtr<be<float>> Position(uint32_t player) {
    return GuestPtr<be<float>>(GuestPtr<Player>(player)->position);
}

float PlanarDistance2(GuestPtr<be<float>> a, GuestPtr<be<float>> b) {
    const float dx = float(b[0]) - float(a[0]);
    const float dy = float(b[1]) - float(a[1]);
    return dx * dx + dy * dy;
}

// The squared distance from `player` to the nearest player of `opponents`;
// a team without players presses nobody.
float NearestOpponent2(Guest& g, uint32_t opponents, uint32_t player) {
    const GuestPtr<be<float>> at = Position(player);
    const uint32_t q = mc::FindNearestTeamPlayer(g, opponents, at.address());
    // Infinity fails every "closer than" test and passes the "farther than" one, so the callers
    // need no special case for an empty team.
    return q ? PlanarDistance2(at, Position(q)) : INFINITY;
}

// Returns a plain distance, which callers square before comparing. An opponent 2.5 away (6.25)
// presses an ordinary player, whose limit is 9, but not the lineup 0 player, whose limit is 4.
float PressureDistance(uint32_t player, uint32_t lineup0) {
    return LoadF32(player == lineup0 ? amd::kPressLineup0 : amd::kPressOther);
}

// Step 9: only the first teammate in action code 15 is looked at.
// True when the pass was made (the state may be gone).
bool TryPassToReceiver(Guest& g, GuestPtr<Player> p, uint32_t team, uint32_t opponents, uint32_t lineup0,
                       float d) {
    uint32_t t = 0;
    for (int32_t i = 0; i < kTeamSize && t == 0; ++i) {
        const uint32_t candidate = hc::GetTeamPlayer(g, team, i);
        if (candidate && mc::IsActionCode15(g, candidate)) t = candidate;
    }
    if (!t) return false;
    const float thr = PressureDistance(t, lineup0);
    // The receiver is held to the same pressure rule as the holder. If he fails this or a later
    // test, no other teammate is tried and the caller goes on to choose a lane.
    if (NearestOpponent2(g, opponents, t) < thr * thr) return false;
    const GuestPtr<be<float>> tp = Position(t);
    const float tx = tp[0];
    const float ty = tp[1];
    // The first word at the ball's address is followed as a pointer to its coordinates. The caller
    // has already made sure that the ball exists.
    const GuestPtr<be<float>> bp(Load32(SessionBall()));
    // With the ball in the attacking half, a receiver behind the centre line is refused.
    if (d * float(bp[0]) > 0.0f && d * tx < 0.0f) return false;
    if (tx > LoadF32(amd::kPassXMax) || tx < LoadF32(amd::kPassXMin) || ty > LoadF32(amd::kYMax) ||
        ty < LoadF32(amd::kPassYMin))
        return false;
    // Checked right before the pass. The caller tests the block flag too, but on this path only
    // this line tests that the player still holds the ball.
    if (hc::GetControllerBlockFlag(g, p->controller) != 0 || p->holds_ball == 0) return false;
    hc::PassBallWhenGrounded(g, p.address(), t);
    return true;
}

// Lane 0 lies towards positive y, lane 2 towards negative y and lane 1 between them. A slope equal
// to a middle bound belongs to the outer lane, so neighbouring lanes neither overlap nor leave a
// gap. Steeper slopes give -1, and that opponent blocks no lane.
int32_t LaneOfSlope(float u) {
    if (LoadF32(amd::kSlopeMid2) <= u && u < LoadF32(amd::kOne)) return 0;
    if (LoadF32(amd::kSlopeLow) < u && u <= LoadF32(amd::kSlopeMid1)) return 2;
    if (LoadF32(amd::kSlopeMid1) < u && u < LoadF32(amd::kSlopeMid2)) return 1;
    return -1;
}

// Step 10: a weighted draw over three lanes, open lanes weighing most.
void ChooseLane(Guest& g, GuestPtr<Player> p, uint32_t opponents, float d) {
    // A reference into the player's own storage, so the countdown lasts between steps. Until it
    // drops below zero the controller keeps its earlier target; then a new lane is drawn and the
    // wait restarts at 0.5.
    be<float>& timer = action_fields::MoveTimerOf(p);
    timer = float(timer) - LoadF32(amd::kStepTime);
    if (float(timer) >= 0.0f) return;
    timer = LoadF32(amd::kLaneReload);

    const GuestPtr<be<float>> pp = Position(p.address());
    const float px = pp[0];
    const float py = pp[1];
    float nearest[kLanes] = {0.0f, 0.0f, 0.0f};
    for (int32_t j = 0; j < kTeamSize; ++j) {
        const uint32_t o = hc::GetTeamPlayer(g, opponents, j);
        if (!o) continue;
        const GuestPtr<be<float>> op = Position(o);
        // Multiplying both x values by d makes "ahead" positive in either direction: with d = -1,
        // a holder at -2 and an opponent at -5 give 5 - 2 = 3.
        const float dx = d * float(op[0]) - d * px;
        const float dy = float(op[1]) - py;
        // Drops opponents level with or behind the holder, which also keeps the slope's divisor
        // above zero.
        if (dx <= 0.0f) continue;
        const int32_t lane = LaneOfSlope(dy / dx);
        if (lane < 0) continue;
        const float v = dx * dx + dy * dy;
        // Zero means that no opponent was seen in the lane. A measured distance can't be taken for
        // it, since dx is positive here.
        if (nearest[lane] == 0.0f || v < nearest[lane]) nearest[lane] = v;
    }

    const float full = LoadF32(amd::kLaneFull);
    float score[kLanes];
    for (int32_t lane = 0; lane < kLanes; ++lane) {
        const float distance = std::sqrt(nearest[lane]);
        // An empty lane, or one whose nearest opponent is beyond 6, gets the full weight of 1.
        // Closer opponents reduce it in proportion: 3 away gives 0.5.
        score[lane] = nearest[lane] == 0.0f || distance > LoadF32(amd::kLaneFar)
                          ? full
                          : distance * LoadF32(amd::kLaneScale) * full;
    }
    const float ymax = LoadF32(amd::kYMax);
    // The lane towards the nearer side line loses weight as the holder approaches it. At py = -6
    // lane 2 keeps (-6 + 7.5) / 7.5 = 0.2 of its score; lane 0 mirrors this for positive y.
    if (py < 0.0f) score[2] = score[2] * ((py + ymax) * LoadF32(amd::kSideScale));
    if (py > 0.0f) score[0] = score[0] * ((ymax - py) * LoadF32(amd::kSideScale));

    const float total = score[0] + score[1] + score[2];
    // With scores 0.5, 1 and 1 the total is 2.5, and a draw of 400 gives r = 1.0. Taking off lane
    // 0 leaves 0.5, which is below lane 1's score, so the middle is chosen.
    float r = float(hc::NextMatchRandom(g) % kDrawRange) * LoadF32(amd::kDrawScale) * total;
    // With no lane picked (every score zero, or a side-line factor gone
    // negative beyond YMAX) the walk would run past the last lane: the
    // assertion still reports it and the holder drives straight on.
    int32_t lane = 0;
    while (!(r < score[lane])) {
        r = r - score[lane];
        ++lane;
        AssertMsg(g, lane < kLanes ? 1 : 0, amd::kLaneAssertText);
        // Has to leave the loop before its condition is evaluated again, as that would read past
        // the end of score.
        if (lane >= kLanes) {
            lane = kMiddleLane;
            break;
        }
    }

    const float step = LoadF32(amd::kOpenHold);
    float y = lane == 0 ? py + step : lane == 2 ? py - step : py;
    // Keeps the target off the side lines: from py = 6 lane 0 asks for 7.5 and gets 6.5.
    if (y > LoadF32(amd::kTargetYTop)) y = LoadF32(amd::kTargetYTop);
    if (y < LoadF32(amd::kTargetYBottom)) y = LoadF32(amd::kTargetYBottom);
    StackBuffer buffer(g, 12);
    const GuestPtr<be<float>> target = buffer.As<be<float>>();
    target[0] = px + d * step;
    target[1] = y;
    target[2] = 0.0f;
    hc::SetControllerTarget(g, p->controller, target.address());
}

}  // namespace holder_parts
}  // namespace

namespace hp = holder_parts;

// Each early return below is a gate: holding the ball, the wait, a pending shot, a blocked
// controller, then the clocks. Only a step that passes them all updates the open flag, may try a
// pass and otherwise steers into a lane.
void StepBallHolder(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> p = action_fields::OwnerOf(state);
    const uint32_t ball = SessionBall();
    if (!ball || handler_calls::GetBallHolder(g, ball) != p.address()) return;
    // The wait comes first, so a pending shot's countdown stands still while it lasts.
    if (int32_t(p->wait_steps) > 0) {
        p->wait_steps = int32_t(p->wait_steps) - 1;
        return;
    }
    if (int32_t(p->shot_countdown) > 0) {
        p->shot_countdown = int32_t(p->shot_countdown) - 1;
        // A shot whose count runs out after the ball has left the player is dropped, and the step
        // ends either way.
        if (int32_t(p->shot_countdown) == 0 && p->holds_ball != 0) {
            handler_calls::ResolvePlayerStateChange(g, p.address());
            handler_calls::SetPlayerAction(g, p.address(), hp::kActionAfterShot, 1);
        }
        return;
    }
    if (handler_calls::GetControllerBlockFlag(g, p->controller) != 0) return;

    const GuestPtr<Match> match(RunningMatch());
    const float one = LoadF32(amd::kOne);
    // Under 1 on either clock a shot is planned 4 to 9 steps ahead, and the countdown above
    // finishes it.
    if (float(match->possession_clock) < one || handler_calls::GetTimedValue(g, match->play_state) < one) {
        handler_calls::UpdatePlayerMovement(g, p.address());
        p->shot_countdown =
            hp::kShotDelayBase + int32_t(handler_calls::NextMatchRandom(g) % hp::kShotDelaySpread);
        return;
    }

    const float d = GetFloat52(g, match);
    const uint32_t team = p->team;
    const uint32_t opponents = GuestPtr<Team>(team)->opponent;
    const float dist2 = hp::NearestOpponent2(g, opponents, p.address());
    const float hold_near2 = LoadF32(amd::kHoldNear2);
    uint8_t& open = action_fields::OpenFlagOf(p);
    // The flag opens above a squared distance of 4 and closes below it; exactly 4 leaves it as it
    // was. Opening also needs the other three conditions, closing needs only the near opponent.
    if (open == 0) {
        if (dist2 > hold_near2 && method_calls::IsTeamRecordAhead(g, team) != 0 &&
            action_fields::HoldMeasureOf(p) < LoadF32(amd::kOpenHold) &&
            d * float(hp::Position(p.address())[0]) < LoadF32(amd::kOpenX)) {
            open = 1;
            // Delays the next lane choice, whereas the zero set on closing lets ChooseLane draw
            // again in this very step unless a pass is made.
            action_fields::MoveTimerOf(p) = LoadF32(amd::kOpenTimer);
        }
    } else if (dist2 < hold_near2) {
        open = 0;
        action_fields::MoveTimerOf(p) = 0.0f;
    }

    const uint32_t lineup0 = method_calls::FindTeamPlayerByLineup(g, team, 0);
    const float thr = hp::PressureDistance(p.address(), lineup0);
    // A pass is tried under pressure, or when the flag is open and someone other than the lineup 0
    // player has the ball. If none is made, the step still ends in a lane choice.
    if (dist2 < thr * thr || (open != 0 && lineup0 != p.address())) {
        if (hp::TryPassToReceiver(g, p, team, opponents, lineup0, d)) return;
    }
    hp::ChooseLane(g, p, opponents, d);
}
TITLE_FUNCTION_SYNTHETIC(StepBallHolder);

void ResetBallHolderMoveTimer(Guest&, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> p = action_fields::OwnerOf(state);
    be<float>& timer = action_fields::MoveTimerOf(p);
    // A value outside 0 to 1.0 is cleared, not clamped: 1.4 becomes 0, while 0.3 stays. From 0 the
    // next ChooseLane call draws at once.
    if (float(timer) > LoadF32(action_method_data::kOpenTimer) || float(timer) < 0.0f) timer = 0.0f;
}
TITLE_FUNCTION_SYNTHETIC(ResetBallHolderMoveTimer);

}  // namespace title
