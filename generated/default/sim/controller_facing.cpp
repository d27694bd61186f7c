/*
 * Works out headings for a controller's player and starts the actions that fix a heading for a
 * while. ComputeControllerFacing is the decision itself: it walks a priority list of play phase,
 * move flight, state and running countdowns, and falls back on ball, opponent, basket or movement
 * heading. The Start, Face and Hold routines store a heading and load a countdown, and the
 * decision then returns that heading until the countdown runs out. Positions along x are
 * multiplied by the match's direction factor, so the same tests serve both baskets.
 */
#include "generated/default/sim/controller_facing.h"

#include <cmath>

#include "generated/default/core/float_ops.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/direction_sector.h"
#include "generated/default/sim/player_controller.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/snapshots/play_state.h"

namespace title {
namespace {

using namespace controller_data;

float FacingOrigin() { return LoadF32(kFloatOrigin); }
// Strictly above the origin, so a countdown resting exactly on it has ended; a NaN also counts as
// ended.
bool FacingCountdownRuns(be<float> countdown) { return float(countdown) > FacingOrigin(); }

float AttackDirection(Guest& g) { return sim_calls::GetFloat52(g, RunningMatch()); }

GuestPtr<PlayerSlotState> BodyRecord(GuestPtr<PlayerController> c) {
    return GuestPtr<PlayerSlotState>(c->state_record);
}

// The position record of the controller's player; the body record when the
// controller has no player (the two are one record once set up).
GuestPtr<be<float>> OwnerPosition(GuestPtr<PlayerController> c) {
    const GuestPtr<Player> owner(ControllerOwner(c));
    return GuestPtr<be<float>>(owner ? uint32_t(owner->position) : uint32_t(c->state_record));
}

// The ball's position; the body's own when no ball exists, so the heading is
// the one of a zero offset.
GuestPtr<be<float>> BallPosition(GuestPtr<PlayerController> c) {
    const GuestPtr<Ball> ball(SessionBall());
    // A ball without a position record is treated like no ball at all.
    if (ball && ball->position_record != 0) return GuestPtr<be<float>>(ball->position_record);
    return GuestPtr<be<float>>(c->state_record);
}

// The order of the arguments matters: the heading points from `from` to `to`, and swapping them
// turns it round.
float HeadingBetween(Guest& g, GuestPtr<be<float>> from, GuestPtr<be<float>> to) {
    return sim_calls::QuantizeHeadingAngle(g, float(to[0]) - float(from[0]), float(to[1]) - float(from[1]));
}

// Gives -1 without a match or play state, which matches neither phase tested by
// ComputeControllerFacing, so the decision goes on to its later steps.
int32_t FacingPlayPhase() {
    const GuestPtr<Match> match(RunningMatch());
    if (!match || match->play_state == 0) return -1;
    return GuestPtr<PlayState>(match->play_state)->phase;
}

int32_t SelectedMoveKindForFacing(GuestPtr<PlayerController> c) {
    const int32_t index = c->move_index;
    // An index out of range gives -1. Being nonzero, it takes the same branch in
    // ComputeControllerFacing as the kinds that do not face along their flight.
    if (index < 0 || index >= kMoveTableCount) return -1;
    return int32_t(Load32(kMoveTable + kMoveEntrySize * uint32_t(index) + kMoveEntryKind));
}

// The first player of the other team, in slot order, standing on the floor
// within the turn-away radius of `own`; 0 for none.
uint32_t CloseGroundedOpponent(GuestPtr<Player> own) {
    const GuestPtr<be<float>> here(own->position);
    const float radius_sq = LoadF32(kDefaultMoveSpeed);
    for (int32_t i = 0; i < kPlayerSlotCount; ++i) {
        const GuestPtr<Player> other(PlayerOfSlot(i));
        if (!other || other->team == own->team) continue;
        const GuestPtr<be<float>> there(other->position);
        const float dx = float(there[0]) - float(here[0]);
        const float dy = float(there[1]) - float(here[1]);
        // Compares squared lengths, so the constant is a squared radius: an offset of (1, 1) is
        // tested as 2. Height must not be above the origin, which leaves out players in the air.
        // The result is the first match, not the nearest.
        if (MulAdd(dx, dx, dy * dy) < radius_sq && !(float(there[2]) > FacingOrigin()))
            return other.address();
    }
    return 0;
}

void ChangeFacingState(GuestPtr<PlayerController> c, int32_t state) {
    if (c->state_word != state) c->state_word = state;
}

}  // namespace

// The basket lies on y = 0 at x = B times the direction factor. For factor -1 and a player at (3,
// 4) the offset is (-B - 3, -4).
float GetControllerBasketAngle(Guest& g, GuestPtr<PlayerController> c) {
    const GuestPtr<be<float>> p = OwnerPosition(c);
    const float bx = LoadF32(kControllerBasketX) * AttackDirection(g);
    return sim_calls::QuantizeHeadingAngle(g, bx - float(p[0]), -float(p[1]));
}
TITLE_FUNCTION(0x820c11c0, GetControllerBasketAngle);

// Measures from the body record, where GetControllerBasketAngle prefers the player's position. The
// move starters use the result as the distance to fly, so `out` needs room for three floats.
void GetControllerBasketOffset(Guest& g, GuestPtr<PlayerController> c, GuestPtr<be<float>> out) {
    const GuestPtr<PlayerSlotState> body = BodyRecord(c);
    const float bx = LoadF32(kControllerBasketX) * AttackDirection(g);
    out[0] = bx - float(body->position[0]);
    out[1] = -float(body->position[1]);
    out[2] = FacingOrigin();
}
TITLE_FUNCTION(0x820c18b8, GetControllerBasketOffset);

// The first rule that applies wins, so the order of the tests is the priority. The call is not a
// pure query: it writes turned_away, and may write facing_angle, air_facing and air_facing_chosen.
float ComputeControllerFacing(Guest& g, GuestPtr<PlayerController> c, float h) {
    const float z = FacingOrigin();
    // Cleared on each call and set again only by the close-opponent rule. StartControllerCarry
    // copies whatever the last call left here.
    c->turned_away = 0;

    const int32_t phase = FacingPlayPhase();
    if (phase == 0 || phase == 1) {
        // A facing equal to the origin counts as not yet chosen. It is then set toward the floor
        // point (0, 0) and kept on later calls.
        if (float(c->facing_angle) != z) return c->facing_angle;  // a NaN facing stays too
        const GuestPtr<be<float>> p = OwnerPosition(c);
        c->facing_angle = sim_calls::QuantizeHeadingAngle(g, -float(p[0]), -float(p[1]));
        return c->facing_angle;
    }

    // Phase 0 is what the move starters set. A positive phase keeps the facing chosen before, and
    // a negative one lets the rules below decide.
    if (int32_t(c->move_phase) == 0) {
        if (SelectedMoveKindForFacing(c) != 0) {
            c->facing_angle = LoadF32(kConst15A4) * AttackDirection(g);
        } else {
            c->facing_angle =
                sim_calls::QuantizeHeadingAngle(g, c->flight_velocity[0], c->flight_velocity[1]);
        }
        return c->facing_angle;
    }
    if (int32_t(c->move_phase) > 0) return c->facing_angle;
    const int32_t state = c->state_word;
    if (state == 8 || state == 16) return c->facing_angle;

    if (FacingCountdownRuns(c->air_countdown)) {
        // Chosen once per jump and then held, so the player does not swing round in the air as the
        // ball moves. The jump entries clear the flag to allow a new choice.
        if (c->air_facing_chosen == 0) {
            c->air_facing_chosen = 1;
            const bool toward_ball = state == 5 || state == 10 || state == 14 || state == 15;
            c->air_facing = toward_ball
                                ? HeadingBetween(g, GuestPtr<be<float>>(c->state_record), BallPosition(c))
                                : GetControllerBasketAngle(g, c);
        }
        return c->air_facing;
    }

    // The countdowns can overlap, and the earlier test wins: with turn_countdown and
    // hold_countdown both running, the turn's facing_angle is returned and the ball is ignored.
    if (FacingCountdownRuns(c->jump_wait_countdown)) return GetControllerBasketAngle(g, c);
    if (FacingCountdownRuns(c->turn_countdown)) return c->facing_angle;
    if (FacingCountdownRuns(c->facing_hold_countdown)) return c->held_facing;
    if (FacingCountdownRuns(c->carry_countdown)) return c->carry_heading;
    if (FacingCountdownRuns(c->target_countdown)) return c->facing_angle;
    if (FacingCountdownRuns(c->hold_countdown)) {
        return HeadingBetween(g, GuestPtr<be<float>>(c->state_record), BallPosition(c));
    }

    if (int32_t(c->target_kind) == 1 && !(int32_t(c->arrival_count) > 0)) return h;

    const GuestPtr<Player> own(ControllerOwner(c));
    if (!own) return h;
    const float d = AttackDirection(g);
    const float own_x = float(GuestPtr<be<float>>(own->position)[0]);
    if (own->holds_ball == 0) {
        // Without the ball, a player on the attacked basket's half, centre included, watches the
        // ball. On the other half he looks where he is moving.
        if (own_x * d >= z) return HeadingBetween(g, GuestPtr<be<float>>(c->state_record), BallPosition(c));
        return h;
    }

    // An exact comparison: a value below the origin would fail it too. StartControllerCarry loads
    // this countdown, which holds off turning away just after a carry.
    if (float(c->after_carry_countdown) == z) {
        if (const GuestPtr<Player> opponent{CloseGroundedOpponent(own)}) {
            c->turned_away = 1;
            // From the opponent to the player, so the heading points away: an opponent at (0, 0)
            // and a player at (1, 0) give the direction (1, 0).
            return HeadingBetween(g, GuestPtr<be<float>>(opponent->position),
                                  GuestPtr<be<float>>(own->position));
        }
    }
    if (state == 3) return GetControllerBasketAngle(g, c);
    return own_x * d >= LoadF32(kFacingBasketLine) ? GetControllerBasketAngle(g, c) : h;
}
TITLE_FUNCTION(0x820c1960, ComputeControllerFacing);

void StartControllerCarry(Guest& g, GuestPtr<PlayerController> c, uint32_t side) {
    const float bx = LoadF32(kControllerBasketX) * AttackDirection(g);
    const GuestPtr<be<float>> q = OwnerPosition(c);
    const uint8_t s = uint8_t(side);
    c->carry_side = float(s);
    const float a = sim_calls::QuantizeHeadingAngle(g, bx - float(q[0]), -float(q[1]));
    // The unshifted basket heading is stored for facing, while the velocity below uses the heading
    // turned by one step. The player therefore looks at the basket while moving off to one side of
    // it.
    c->carry_heading = a;
    const GuestPtr<PlayerSlotState> body = BodyRecord(c);
    for (int i = 0; i < 3; ++i) c->carry_start[i] = body->position[i];
    const float step = LoadF32(kAngleQuantStep);
    const float heading = s != 0 ? a + step : a - step;
    c->carry_velocity[2] = FacingOrigin();
    // Sine goes to x and cosine to y, so heading 0 points along +y and a quarter turn along +x.
    // Adding the step therefore turns clockwise.
    c->carry_velocity[0] = CrtSin(heading);
    c->carry_velocity[1] = CrtCos(heading);
    c->action_flag = 1;
    c->carry_countdown = LoadF32(kConstB528);
    ChangeFacingState(c, 9);
    c->after_carry_countdown = LoadF32(kFloatUnit);
    c->carry_turned_away = c->turned_away != 0 ? 1 : 0;
}
TITLE_FUNCTION(0x820c2bf0, StartControllerCarry);

// Leaves state_word alone and does no reset, so it can be laid over the current state. The heading
// is taken once; it does not track the ball while the countdown runs.
void FaceControllerTowardBall(Guest& g, GuestPtr<PlayerController> c) {
    const float a = HeadingBetween(g, GuestPtr<be<float>>(c->state_record), BallPosition(c));
    c->facing[0] = CrtSin(a);
    c->facing[1] = CrtCos(a);
    c->facing_sector =
        GetDirectionSector(g, GuestPtr<be<float>>(c.address() + offsetof(PlayerController, facing)));
    c->held_facing = a;
    c->held_facing_from_body = 0;
    c->action_flag = 1;
    c->facing_hold_countdown = LoadF32(kBallFacingTime);
}
TITLE_FUNCTION(0x820c2aa8, FaceControllerTowardBall);

void HoldControllerFacing(Guest& g, GuestPtr<PlayerController> c) {
    ResetController(g, c);
    c->held_facing_from_body = 1;
    // Read by raw offset from the body record, so a change to that record's layout must be carried
    // over here by hand.
    c->held_facing = LoadF32(c->state_record + 24);
    c->action_flag = 1;
    c->facing_hold_countdown = LoadF32(kConstB528);
    sim_calls::FireCue(g, sim_calls::kFireLiveCue2);
    sim_calls::FireCue(g, sim_calls::kFireMatchCue05);
}
TITLE_FUNCTION(0x820c2ba0, HoldControllerFacing);

}  // namespace title
