/*
 * Picks the animation code, flag and rate a computer player shows for one step. The choice runs in
 * layers, and a later layer may overwrite an earlier one: opening tests on the match, the first
 * running countdown or state rule, the turned-away holder's rule, the idle families, then
 * continuations and the ball variant. The controller record is both input and output: its current
 * animation decides whether a random number is drawn, while moves_freely and the flagged animation
 * fields are written here.
 */
#include "generated/default/sim/controller_animation.h"

#include "generated/default/sim/ball.h"
#include "generated/default/sim/controller_output_data.h"
#include "generated/default/sim/player_tests.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/table_read.h"
#include "generated/default/snapshots/play_state.h"

namespace title {
namespace {

using namespace controller_data;
using namespace controller_output_data;

// The comparison is strict, so a countdown that has come down exactly to kFloatOrigin no longer
// runs.
bool AnimCountdownRuns(be<float> countdown) { return float(countdown) > LoadF32(kFloatOrigin); }

int32_t AnimTableCode(Guest& g, uint32_t table, int32_t index, int32_t count) {
    return int32_t(BoundedTableWord(g, table, 4, index, count, kAnimTableName, 0));
}
int32_t SectorCode(Guest& g, uint32_t table, int32_t sector) {
    return AnimTableCode(g, table, sector, kAnimSectorCount);
}
int32_t BallVariantOf(Guest& g, int32_t code) {
    return AnimTableCode(g, kAnimBallVariantTable, code, kAnimationCodeCount);
}

// Without a running match the defaults stand, and neither the phase 6 and 7 rules nor the tests
// for a positive word120 can pass.
struct AnimMatchView {
    int32_t phase = -1;
    int32_t word120 = 0;
};
AnimMatchView ReadAnimMatch() {
    AnimMatchView v;
    const GuestPtr<Match> match(RunningMatch());
    if (!match) return v;
    v.word120 = int32_t(Load32(match.address() + 120));
    if (match->play_state != 0) v.phase = GuestPtr<PlayState>(match->play_state)->phase;
    return v;
}

// The controller's Player: +96 once the computer step has looked it up.
uint32_t AnimOwner(GuestPtr<PlayerController> c) {
    return c->player != 0 ? uint32_t(c->player) : ControllerOwner(c);
}
// A controller without an owner counts as not having the code, so the opening rules that exclude
// it can still apply.
bool HasActionCode8(Guest& g, GuestPtr<PlayerController> c) {
    const GuestPtr<Player> owner(AnimOwner(c));
    return owner && IsActionCode8(g, owner) != 0;
}

// The code a family keeps or draws: the current animation when it already lies
// in the family (no draw), else the first code plus one draw mod `variants`.
int32_t FamilyCode(Guest& g, int32_t current, int32_t first, int32_t last, int32_t variants) {
    // Keeping the current code stops the animation from changing at each step. For the family
    // 164..166 a draw of 7 gives 164 + 7 % 3 = 165, and once 165 is the current animation it stays
    // without another draw. `variants` must equal last - first + 1 to stay inside the family.
    if (current >= first && current <= last) return current;
    return first + int32_t(sim_calls::NextMatchRandom(g) % uint32_t(variants));
}

}  // namespace

uint32_t ChooseControllerAnimation(Guest& g, GuestPtr<ControllerAnimationChoice> out,
                                   GuestPtr<PlayerController> c, int32_t s, GuestPtr<be<float>> start) {
    const AnimMatchView m = ReadAnimMatch();
    const bool ball = c->holds_ball != 0;
    const int32_t ph = m.phase;
    const int32_t w = m.word120;
    uint8_t flag = 0;
    int32_t code = 145;
    bool wait = false;

    // Opening tests.
    bool opened = true;
    // The first match wins. In phase 7 without the ball, word120 = 1 gives 152 while someone holds
    // the ball and 164 when nobody does; word120 = 2 gives 164 either way. An owner with action
    // code 8 gets neither from these two rules.
    if (ball && w > 0) {
        code = 138;
    } else if ((ph == 6 || ph == 7) && !ball && w == 1 &&
               GetBallHolder(g, GuestPtr<Ball>(SessionBall())) != 0 && !HasActionCode8(g, c)) {
        code = 152;
    } else if (ph == 7 && !ball && w > 0 && !HasActionCode8(g, c)) {
        code = 164;
    } else if (c->arrival_count >= 3 && !AnimCountdownRuns(c->air_countdown) &&
               !AnimCountdownRuns(c->state8_countdown)) {
        code = (ph == 6 && !ball) ? 164 : 145;
    } else {
        opened = false;
    }
    if (opened) {
        flag = 1;
        // This also steers the rest of the function: the tables for a freely moving player are out
        // of reach for this step.
        c->moves_freely = 0;
    }

    // Timed actions: the state-4 code stands only until a later rule applies.
    if (AnimCountdownRuns(c->state4_countdown)) {
        flag = 1;
        code = 22;
    }
    const auto state11_code = [&] { return c->state11_mode == 2 ? 50 : c->state11_mode == 0 ? 171 : 169; };
    const int32_t state = c->state_word;
    // The order of this chain is the priority among actions: only the first running countdown sets
    // the code, so a stand hides a move and a move hides a turn.
    if (AnimCountdownRuns(c->stand_countdown)) {
        flag = 0;
        code = c->stand_animation;
    } else if (AnimCountdownRuns(c->move_countdown)) {
        code = int32_t(BoundedTableWord(g, kMoveTable, kMoveEntrySize, c->move_index, kMoveTableCount,
                                        kMoveTableName, 0));
        // In its first phase a move shows the entry's own code, unless a holder makes a random
        // move. Later phases use the ball variant, even for a player without the ball.
        if (c->move_phase > 0 || (ball && c->random_move != 0)) {
            code = BallVariantOf(g, code);
            flag = 1;
        } else {
            flag = 0;
        }
    } else if (AnimCountdownRuns(c->turn_countdown)) {
        flag = 0;
        code = int32_t(BoundedTableWord(g, kTurnVariantTable, kTurnVariantSize, c->turn_variant,
                                        kTurnVariantCount, kAnimTableName, 0));
    } else if (AnimCountdownRuns(c->facing_hold_countdown)) {
        flag = 0;
        code = c->held_facing_from_body != 0 ? 124 : 122;
    } else if (AnimCountdownRuns(c->carry_countdown)) {
        flag = 0;
        const bool zero_side = float(c->carry_side) == LoadF32(kFloatOrigin);
        if (c->carry_turned_away != 0)
            code = zero_side ? 128 : 127;
        else
            code = zero_side ? 126 : 125;
    } else if (AnimCountdownRuns(c->jump_wait_countdown)) {
        flag = 0;
        code = state11_code();
    } else if (AnimCountdownRuns(c->landing_recovery)) {
        flag = 0;
        code = state == 14 ? 142 : state == 15 ? 144 : state == 6 ? 167 : 139;
    } else if (AnimCountdownRuns(c->air_countdown)) {
        flag = 0;
        if (state == 5) {
            code = 120;
        } else if (state == 10) {
            code = 129;
        } else if (state == 14) {
            code = 140;
        } else if (state == 15) {
            code = 143;
        } else if (state == 2) {
            flag = c->first_landing != 0 ? 1 : 0;
            code = c->first_landing != 0 ? 54 : 53;
        } else {
            code = state11_code();
        }
    } else if (AnimCountdownRuns(c->state8_countdown)) {
        flag = 0;
        code = 52;
    } else if (AnimCountdownRuns(c->target_countdown)) {
        // Three arrivals are the limit here and in the next rule: with 2 the code is 19 and the
        // flag 1, with 3 they are 18 and 0.
        const bool near = c->arrival_count < 3;
        code = near ? 19 : 18;
        flag = near ? 1 : 0;
    } else if (c->target_kind == 1 && c->opponent_sector == -1) {
        flag = 1;
        if (c->arrival_count < 3) {
            code = 8;
            wait = true;
        } else {
            code = 145;
        }
    } else if (state == 3) {
        flag = 0;
        code = AnimCountdownRuns(c->hold_countdown) ? 20 : SectorCode(g, kAnimState3BySectorTable, s);
    } else {
        // If none of the three cases below fits, the code and flag set so far stand. A player who
        // is not moving freely, with no ball and no opponent sector, thus keeps 145 or the code of
        // an opening test.
        const bool free = c->moves_freely != 0;
        const int32_t opp = c->opponent_sector;
        if (free && (opp == -1 || ball)) {
            flag = 1;
            code = (ball && AnimCountdownRuns(c->state4_countdown))
                       ? SectorCode(g, kAnimMoveBallBySectorTable, s)
                       : SectorCode(g, kAnimMoveBySectorTable, s);
        } else if (!free && ball && AnimCountdownRuns(c->state4_countdown)) {
            flag = 0;
            code = 22;
        } else if (!(opp == -1 || ball || (ph == 6 && !free))) {
            // Reached only with an opponent sector and no ball, and in phase 6 only by a freely
            // moving player. The grid has eight opponent sectors for each sector change: opponent
            // 3 with change 2 reads entry 3 + 8 * 2 = 19.
            flag = 1;
            code = free ? AnimTableCode(g, kAnimOpponentGridTable, opp + 8 * s, kAnimOpponentGridCount)
                        : SectorCode(g, kAnimOpponentTable, opp);
            if (code == 95 && c->opponent_holds_ball != 0) code = 155;
        }
    }

    // A ball holder turned away from a near opponent.
    bool skip_families = false;
    // Only the move and state-4 countdowns hold this rule off; codes set by the other countdowns,
    // such as the stand, are replaced. In state 3 the flag chosen above is kept.
    if (ball && c->turned_away != 0 && !AnimCountdownRuns(c->move_countdown) &&
        !AnimCountdownRuns(c->state4_countdown)) {
        if (state == 3) {
            code = SectorCode(g, kAnimHolderState3BySectorTable, s);
        } else {
            flag = 1;
            if (c->moves_freely != 0) {
                code = SectorCode(g, kAnimHolderBySectorTable, s);
            } else {
                // The comparison is exact on all three components, so the slightest offset from
                // the target gives 112.
                const bool on_target = float(start[0]) == float(c->target[0]) &&
                                       float(start[1]) == float(c->target[1]) &&
                                       float(start[2]) == float(c->target[2]);
                code = on_target ? 103 : 112;
                skip_families = true;
            }
        }
    }

    // Up to here 145, 152 and 164 stand for whole idle families; this step settles the member. Any
    // current code in 145..151 is kept, so a player who has just lost the ball may stay in 149.
    // Otherwise a draw of 6 gives a holder 148 + 6 % 4 = 150 and others 145 + 6 % 3 = 145.
    if (!skip_families) {
        const int32_t current = c->animation;
        if (code == 145) {
            // A holder draws among the four ball-holding idles 148..151.
            if (current >= 145 && current <= 151)
                code = current;
            else
                code = ball ? 148 + int32_t(sim_calls::NextMatchRandom(g) % 4u)
                            : 145 + int32_t(sim_calls::NextMatchRandom(g) % 3u);
        } else if (code == 164)
            code = FamilyCode(g, current, 164, 166, 3);
        else if (code == 152)
            code = FamilyCode(g, current, 152, 154, 3);
    }

    // Continuations and output.
    if (c->animation == 167 && ph == 6) {
        // Overrides every rule above, so a player already in 167 keeps it while the phase is 6.
        flag = 1;
        code = 167;
    }
    if (ph == 7 && !ball && c->animation == 52) {
        flag = 1;
        code = 52;
    }
    // Comes after the continuations, so a holder's 167 is mapped as well.
    if (ball) code = BallVariantOf(g, code);
    out->code = code;
    out->flag = flag;
    out->rate = LoadF32(kFloatUnit);
    // The time grows by one step for each step in a row that picks the waiting code 8; the first
    // step without it resets time and mark.
    if (wait) {
        c->flagged_animation_chosen = 1;
        c->flagged_animation_time = float(c->flagged_animation_time) + LoadF32(kStepTime);
    } else {
        c->flagged_animation_time = LoadF32(kFloatOrigin);
        c->flagged_animation_chosen = 0;
    }
    return out.address();
}
TITLE_FUNCTION(0x820c20d0, ChooseControllerAnimation);

}  // namespace title
