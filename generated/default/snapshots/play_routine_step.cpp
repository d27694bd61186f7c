// The play-routine dispatcher. Positions are compared in the attack frame for
// both teams; the routine timer, the motion sector and the lead-run flags
// persist in the owner, so a re-run step decides as the on-time one did.

#include "generated/default/snapshots/play_routine_step.h"

#include "generated/default/sim/ball.h"
#include "generated/default/sim/direction_sector.h"
#include "generated/default/sim/player_tests.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/snapshots/anchor_routines.h"
#include "generated/default/snapshots/marked_opponent.h"
#include "generated/default/snapshots/marked_reaction.h"
#include "generated/default/snapshots/marking_routines.h"
#include "generated/default/snapshots/play_routine_access.h"

namespace title {

using namespace play_routines;
namespace prd = play_routine_data;

namespace {
namespace routine_step_parts {

// Reads the marked player's motion into `direction` and keeps its sector: a
// new sector restarts the routine timer. A standing player leaves both.
void ReadMotion(Guest& g, GuestPtr<Player> owner, GuestPtr<Player> marked, GuestPtr<be<float>> direction) {
    const GuestPtr<be<float>> p = PositionOf(marked);
    const float mx = p[3];
    const float my = p[4];
    const float zero = LoadF32(prd::kZero);
    if (mx == zero && my == zero) {
        for (int i = 0; i < 3; ++i) direction[i] = zero;
        return;
    }
    // GetAngleSector takes the angle by guest address, so the value needs a four-byte cell in
    // guest memory.
    StackBuffer buffer(g, 4);
    const GuestPtr<be<float>> angle = buffer.As<be<float>>();
    angle[0] = sim_calls::QuantizeHeadingAngle(g, mx, my);
    const int32_t sector = GetAngleSector(g, angle);
    SelectControllerEntry(g, direction, sector);
    // The stored sector starts at -1, which no real sector equals, so the first motion seen also
    // restarts the timer. A player who stops and sets off again in the same sector does not
    // restart it.
    if (sector != MarkMoveSectorOf(owner)) {
        MarkMoveSectorOf(owner) = sector;
        owner->routine_timer = LoadF32(prd::kTimerReset);
    }
}

float AttackX(Guest& g, uint32_t player) {
    // Larger values lie further along side 0's attack, whichever team the player is on: with a
    // direction of -1, a court x of -9 becomes 9.
    return float(PositionOf(GuestPtr<Player>(player))[0]) * AttackDirection(g);
}

// How deep the ball is: its target player's, or its own position's.
float BallDepth(Guest& g) {
    // A ball on its way to a player counts as already there, so the choice follows where the play
    // is going.
    if (const uint32_t target = BallTargetPlayer(g)) return AttackX(g, target);
    const GuestPtr<Ball> ball(SessionBall());
    if (!ball) return LoadF32(prd::kZero);
    // The ball's first word is the address of its position, hence the extra load before x can be
    // read.
    const GuestPtr<be<float>> b(Deref(g, GuestPtr<be<uint32_t>>(ball.address())));
    return float(b[0]) * AttackDirection(g);
}

// Which side of the lanes the ball's player stands on: the negative unit
// above the upper lane, one below the lower, zero between or without one.
float BallSide(Guest& g) {
    const float zero = LoadF32(prd::kZero);
    const uint32_t b = BallPlayer(g);
    if (!b) return zero;
    const float y = PositionOf(GuestPtr<Player>(b))[1];
    if (y > LoadF32(prd::kUpperLane)) return LoadF32(prd::kNegativeUnit);
    if (y < LoadF32(prd::kLowerLane)) return LoadF32(prd::kOne);
    return zero;
}

// Both ends are excluded, so a player exactly on a lane line counts as outside the band.
bool Between(float v, float low, float high) { return low < v && v < high; }

}  // namespace routine_step_parts
}  // namespace

namespace rsp = routine_step_parts;

// The mode starts at 8 and later tests replace it, so their order is their priority: lead run,
// retreat, scheme 3, the open choices, and last the phase test. While `open` stays true, the
// marked player's place decides.
PlayRoutineChoice ChoosePlayRoutine(Guest& g, GuestPtr<PlayerActionState> state,
                                    GuestPtr<be<float>> direction) {
    const GuestPtr<Player> owner = OwnerOf(state);
    const float zero = LoadF32(prd::kZero);
    for (int i = 0; i < 3; ++i) direction[i] = zero;

    uint32_t reference = ChooseMarkedOpponent(g, state);
    if (reference) {
        ReactToMarkedOpponent(g, state, GuestPtr<Player>(reference));
        rsp::ReadMotion(g, owner, GuestPtr<Player>(reference), direction);
    }
    // This follows ReadMotion, so a timer restarted in this step already loses one step: 0.5
    // becomes about 0.483.
    owner->routine_timer = float(owner->routine_timer) - LoadF32(prd::kTimerStep);

    float xr = zero;
    float yr = zero;
    if (reference) {
        xr = rsp::AttackX(g, reference);
        yr = PositionOf(GuestPtr<Player>(reference))[1];
    }
    const float side = rsp::BallSide(g);
    const float xs = rsp::AttackX(g, owner.address());
    const float xb = rsp::BallDepth(g);

    bool ahead_of_ball = false;
    bool ahead_of_owner = false;
    const GuestPtr<Team> team = TeamOf(owner);
    for (int32_t i = 0; i < kTeamPlayers; ++i) {
        const uint32_t mate = team->players[i];
        if (!mate) continue;
        const float xt = rsp::AttackX(g, mate);
        // The owner is in the team list too, and comparing x with its own keeps it from counting
        // as a teammate ahead of the ball.
        if (xt > xb && xt != xs) ahead_of_ball = true;
        if (xt > xs) ahead_of_owner = true;
    }

    const float line = LoadF32(prd::kPlayDepthLine);
    int32_t mode = 8;
    bool open = true;
    if (ahead_of_owner) {
        LeadRunActiveOf(owner) = 0;
        LeadRunDoneOf(owner) = 0;
    } else {
        if (LeadRunDoneOf(owner) == 0) {
            // The lead run goes on up to depth 8. Past it the done flag blocks a new run, even if
            // the owner drops back to 7, until a teammate is ahead.
            if (xs <= line) {
                open = false;
                LeadRunActiveOf(owner) = 1;
                mode = 9;
            } else {
                LeadRunDoneOf(owner) = 1;
            }
        }
        // This replaces a lead run chosen just above, and the reference changes from the marked
        // opponent to the ball's player, who may be absent.
        if (!ahead_of_ball && xb < LoadF32(prd::kBallDepthLimit)) {
            open = false;
            mode = 10;
            reference = BallPlayer(g);
        }
    }

    const uint32_t ball_target = BallTargetPlayer(g);
    // Scheme 3 is tested after the lead-run choices and can override them.
    if (TeamScheme(g, team) == 3) {
        if (reference && GuestPtr<Player>(reference)->holds_ball != 0) {
            mode = 0;
            open = false;
        } else if (ball_target == reference) {
            mode = 0;
            open = false;
        } else if (reference && xr < line) {
            mode = 8;
            open = false;
        }
    }

    if (open) {
        if (!reference) return {1, 0};
        // With the line at 8 and a margin of 2, a marked player short of depth 6 gives mode 2,
        // with or without the ball.
        if (xr < line - LoadF32(prd::kDepthMargin)) {
            mode = 2;
        } else if (GuestPtr<Player>(reference)->holds_ball != 0 || reference == ball_target) {
            if (xr < line) {
                mode = 3;
            } else {
                // A ball player at or past the line gives 5 between the lanes, and 4 at y 3 or
                // beyond.
                mode = rsp::Between(yr, LoadF32(prd::kLowerLane), LoadF32(prd::kUpperLane)) ? 5 : 4;
            }
        } else if ((yr > zero && side > zero) || (yr < zero && side < zero)) {
            mode = 6;
        } else if (xr > line && (rsp::Between(yr, LoadF32(prd::kOuterLowLine), LoadF32(prd::kLowerLane)) ||
                                 rsp::Between(yr, LoadF32(prd::kUpperLane), LoadF32(prd::kOuterHighLine)))) {
            mode = 7;
        }
    }

    // This comes last so that it overrides every mode chosen above; only the early return for mode
    // 1 skips it.
    if (reference && IsPlayStatePhase3(g, GuestPtr<Player>(reference)) != 0) mode = 0;
    return {mode, reference};
}

void RunPlayRoutine(Guest& g, GuestPtr<PlayerActionState> state, PlayRoutineChoice choice,
                    GuestPtr<be<float>> direction) {
    const GuestPtr<Player> r(choice.reference);
    // `direction` must be the one filled by ChoosePlayRoutine in the same step. A mode outside 0
    // to 10 does nothing.
    switch (choice.mode) {
        case 0:
            return PlayRoutine0(g, state, r);
        case 1:
            return PlayRoutine1(g, state);
        case 2:
            return PlayRoutine2(g, state, r, direction);
        case 3:
            return PlayRoutine3(g, state, r, direction);
        case 4:
            return PlayRoutine4(g, state, r, direction);
        case 5:
            return PlayRoutine5(g, state, r, direction);
        case 6:
            return PlayRoutine6(g, state, r, direction);
        case 7:
            return PlayRoutine7(g, state, r, direction);
        case 8:
            return PlayRoutine8(g, state, r, direction);
        case 9:
            return PlayRoutine9(g, state);
        case 10:
            return PlayRoutine10(g, state, r);
        default:
            return;
    }
}

void RunPlayRoutineStep(Guest& g, GuestPtr<PlayerActionState> state) {
    // Twelve bytes hold the three direction floats, and the buffer must outlive both calls because
    // the routine reads what the choice wrote.
    StackBuffer buffer(g, 12);
    const GuestPtr<be<float>> direction = buffer.As<be<float>>();
    const PlayRoutineChoice choice = ChoosePlayRoutine(g, state, direction);
    RunPlayRoutine(g, state, choice, direction);
}
TITLE_FUNCTION_SYNTHETIC(RunPlayRoutineStep);

}  // namespace title
