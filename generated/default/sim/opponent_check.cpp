/*
 * Decides how far a controller's wanted step may go by testing each opponent's distance and
 * eight-way direction from the start point. ResolveMoveAgainstOpponents resets the controller's
 * opponent fields, then fills them while it walks the slots, so they describe only the opponents
 * visited before the walk ended. A close opponent within two sectors of the move settles the
 * result and ends the walk; with none, the wanted point passes through. The helpers decide whether
 * that opponent is also marked.
 */
#include "generated/default/sim/opponent_check.h"

#include <cmath>

#include "generated/default/core/assert.h"
#include "generated/default/sim/controller_output_data.h"
#include "generated/default/sim/controller_state.h"
#include "generated/default/sim/direction_sector.h"
#include "generated/default/sim/player_accessors.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"

namespace title {
namespace {

using namespace controller_data;
using namespace controller_output_data;

void CopyPoint(GuestPtr<be<float>> to, GuestPtr<be<float>> from) {
    // All three floats are read before the first write, so overlapping points still copy
    // correctly.
    const float keep[3] = {from[0], from[1], from[2]};
    for (int i = 0; i < 3; ++i) to[i] = keep[i];
}

// Distance of two sectors around the circle, 0..4.
int32_t SectorGap(int32_t a, int32_t b) {
    // Sectors 7 and 1 differ by 6, which is more than half the circle, so the gap is 8 - 6 = 2.
    const int32_t d = a > b ? a - b : b - a;
    return d > 4 ? 8 - d : d;
}

bool CarryRuns(GuestPtr<PlayerController> c) { return float(c->carry_countdown) > LoadF32(kFloatOrigin); }

// An opponent is marked only where the court area or a carry allows it.
bool MarkingBlocked(Guest& g, GuestPtr<PlayerController> c, GuestPtr<be<float>> start) {
    // This test also writes: a point classified 0 with no carry running clears opponent_marked.
    if (sim_calls::ClassifyCourtPoint(g, start.address()) == 0 && !CarryRuns(c)) {
        c->opponent_marked = 0;
        return true;
    }
    return false;
}
bool WaitedLongForBall(GuestPtr<PlayerController> c) {
    return c->flagged_animation_chosen != 0 && float(c->flagged_animation_time) > LoadF32(kConstB588) &&
           c->holds_ball != 0;
}
void MarkOpponent(GuestPtr<PlayerController> c, int32_t slot_index) {
    c->opponent_marked = 1;
    c->marked_slot = slot_index;
}

}  // namespace

uint32_t ResolveMoveAgainstOpponents(Guest& g, GuestPtr<be<float>> out, GuestPtr<PlayerController> c,
                                     GuestPtr<be<float>> p0, GuestPtr<be<float>> d, uint32_t,
                                     uint32_t airborne, float dt) {
    const GuestPtr<Player> self(c->player != 0 ? uint32_t(c->player) : ControllerOwner(c));
    c->opponent_marked = 0;
    c->opponent_sector = -1;
    c->moves_freely = 1;
    c->opponent_ahead = 0;
    c->opponent_holds_ball = 0;
    if (!self || QueryActionUnlessBallTarget(g, self) != 0) {
        CopyPoint(out, d);
        return out.address();
    }
    const float unit = LoadF32(kFloatUnit);
    const float mx = float(d[0]) - float(p0[0]);
    const float my = float(d[1]) - float(p0[1]);
    const float mz = float(d[2]) - float(p0[2]);
    const int32_t sm = DirectionSectorOf(mx, my);
    const uint32_t own_team = GetPlayerTeam(g, self);

    for (int32_t i = 0; i < kPlayerSlotCount; ++i) {
        const GuestPtr<PlayerSlot> slot(Load32(kTitleAppSlotPointers + 4 * uint32_t(i)));
        if (!slot || !slot->player) continue;
        if (slot->slot_index == c->slot_index) continue;
        const GuestPtr<Player> other(slot->player);
        if (GetPlayerTeam(g, other) == own_team) continue;
        // In the air, an opponent skipped here neither blocks the move nor touches the fields
        // below.
        if (airborne != 0 && IsPlayerRatedAbove(g, self, other) != 0) continue;

        const GuestPtr<be<float>> q(GetWord4(g, other.address()));
        const float qx = float(q[0]) - float(p0[0]);
        const float qy = float(q[1]) - float(p0[1]);
        const int32_t sq = DirectionSectorOf(qx, qy);
        // The sector is stored relative to the facing: an opponent in sector 1 while facing 6
        // gives -5, which wraps to 3.
        int32_t rel = sq - c->facing_sector;
        if (rel < 0) rel += 8;
        const float d2 = qx * qx + qy * qy;
        // These fields are set whatever the move's direction. A later near opponent overwrites
        // opponent_sector, while opponent_holds_ball stays set.
        if (d2 < LoadF32(kOpponentNearRadiusSq)) {
            c->opponent_sector = rel;
            if (GetByte28(g, other.address()) != 0) c->opponent_holds_ball = 1;
        }
        const int32_t gap = SectorGap(sq, sm);
        if (gap == 0) {
            c->opponent_ahead = 1;
            if (d2 < unit) {
                // Blocked ahead.
                if (!MarkingBlocked(g, c, p0) && (CarryRuns(c) || WaitedLongForBall(c)))
                    MarkOpponent(c, slot->slot_index);
                // A running carry goes through to the wanted point; without one the player is held
                // at the start.
                if (CarryRuns(c)) {
                    CopyPoint(out, d);
                } else {
                    c->moves_freely = 0;
                    CopyPoint(out, p0);
                }
                return out.address();
            }
        }
        if (!(d2 < unit)) continue;
        float v;
        if (gap == 1) {
            c->opponent_sector = rel;
            v = LoadF32(kAdjacentBlockSpeed);
            if (GetByte28(g, self.address()) != 0 && d2 < LoadF32(kConst10C4)) v = LoadF32(kFloatOrigin);
            if (!MarkingBlocked(g, c, p0) && WaitedLongForBall(c)) MarkOpponent(c, slot->slot_index);
            if (CarryRuns(c)) {
                CopyPoint(out, d);
                return out.address();
            }
        } else if (gap == 2) {
            c->opponent_sector = rel;
            v = LoadF32(kConstB544);
        } else {
            continue;
        }

        // Slowed move past the opponent, then kept at unit distance from it.
        const float a = v * dt;
        StackBuffer moved(g, 12);
        GuestPtr<be<float>> o = moved.As<be<float>>();
        if (a == 0.0f) {
            c->moves_freely = 0;
            // a is the distance allowed in this step. With v = 2 and dt = 0.5 it is 1, so a wanted
            // move of length 3 is cut to 1 along its flat direction, while one of 0.4 is kept
            // whole.
            CopyPoint(o, p0);
        } else if (a <= std::sqrt(mx * mx + my * my)) {
            o[0] = mx;
            o[1] = my;
            o[2] = mz;
            sim_calls::NormalizeFlatVector(g, o.address());
            for (int k = 0; k < 3; ++k) o[k] = float(p0[k]) + a * float(o[k]);
        } else {
            CopyPoint(o, d);
        }
        PushPointToUnitDistance(g, out, c.address(), o, q);
        return out.address();
    }
    // Reached only when no opponent decided the move; only x is tested.
    if (std::isnan(float(d[0]))) AssertMsgValue(g, 0, kPositionNotANumberMessage);
    CopyPoint(out, d);
    return out.address();
}
TITLE_FUNCTION(0x820c3db8, ResolveMoveAgainstOpponents);

}  // namespace title
