// The choice of a move from the move table, the roll of its match call and the
// choice of a turn animation. Every draw comes from the match's generator in
// a fixed number and order, since a recorded match is replayed from its input.

#include <cmath>

#include "generated/default/core/float_ops.h"
#include "generated/default/sim/controller_data.h"
#include "generated/default/sim/controller_moves.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/table_read.h"
#include "generated/default/snapshots/play_state.h"

namespace title {
namespace {

using namespace controller_data;

// Does no range check; callers must pass an index from 0 to kMoveTableCount - 1.
GuestPtr<ControllerMoveEntry> MoveEntryAt(int32_t index) {
    return GuestPtr<ControllerMoveEntry>(kMoveTable + kMoveEntrySize * uint32_t(index));
}

// Up to the whole table.
struct MoveList {
    // Sized for the whole table. The scan adds an entry at most once, so Add needs no bound check.
    int32_t index[kMoveTableCount];
    int32_t count = 0;
    void Add(int32_t i) { index[count++] = i; }
    // Takes one draw and needs count above 0, since it divides by it. A draw of 7 with three
    // entries picks slot 1.
    int32_t Pick(Guest& g) const { return index[int32_t(sim_calls::NextMatchRandom(g)) % count]; }
};

// Squares the limits instead of taking a root of the distance. Both ends are included: limits 2
// and 5 accept d2 from 4 to 25.
bool WithinDistance(GuestPtr<ControllerMoveEntry> e, float d2) {
    const float r0 = float(e->min_distance) * float(e->min_distance);
    const float r1 = float(e->max_distance) * float(e->max_distance);
    return r0 <= d2 && d2 <= r1;
}

inline constexpr int32_t kMoveAtTheBasket = 7;
inline constexpr int32_t kMoveCodeWithoutCall = 40;

}  // namespace

// Returns a table index, or -1 when nothing fits. `v` is the offset to the basket and is left
// unchanged. The early returns take no draw; after the scan there is one draw for the chance test
// if `chance` is positive, and one more if a list is picked from.
int32_t ChooseControllerMove(Guest& g, GuestPtr<PlayerController> c, GuestPtr<be<float>> v, int32_t chance) {
    const float z = LoadF32(kFloatOrigin);
    const float basket_x = LoadF32(kControllerBasketX);
    const GuestPtr<PlayerSlotState> body(c->state_record);
    // A body beyond the basket's x at either end gets no move.
    if (std::fabs(float(body->position[0])) > basket_x) return -1;

    const float vx = v[0];
    const float vy = v[1];
    const float d2 = MulAdd(vx, vx, vy * vy);
    if (chance > 0 && d2 < LoadF32(kOpponentNearRadiusSq)) return kMoveAtTheBasket;

    const uint32_t match = RunningMatch();
    // Two three-float vectors share the block, `u` at byte 0 and `a` at byte 12. `u` is a copy
    // because normalising works in place and the caller still needs the length of `v`.
    StackBuffer vectors(g, 24);
    const GuestPtr<be<float>> u = vectors.As<be<float>>();
    const GuestPtr<be<float>> a(vectors.address() + 12);
    for (int i = 0; i < 3; ++i) u[i] = v[i];
    sim_calls::NormalizeFlatVector(g, u.address());
    const float d = sim_calls::GetFloat52(g, match);
    a[0] = basket_x * d;
    a[1] = z;
    a[2] = z;
    sim_calls::NormalizeFlatVector(g, a.address());
    // The dot product of two unit vectors is the cosine of the angle between the way to the basket
    // and the attack axis. Straight along the axis it is 1 and the angle 0. The scale then brings
    // the angle into the table's units.
    const float cosine = SumOfProducts(float(u[0]), float(a[0]), float(u[1]), float(a[1]));
    const float angle = std::fabs(float(crt::Acos(double(cosine)))) * LoadF32(kMoveAngleScale);

    MoveList preferred;  // kinds 1 to 3
    MoveList plain;      // kind 0
    for (int32_t i = 0; i < kMoveTableCount; ++i) {
        const GuestPtr<ControllerMoveEntry> e = MoveEntryAt(i);
        const int32_t kind = e->kind;
        if (kind == 0) {
            if (WithinDistance(e, d2)) plain.Add(i);
            continue;
        }
        // Without moves_freely the preferred list stays empty and only kind 0 can be chosen.
        if (kind < 1 || kind > 3 || c->moves_freely == 0) continue;
        // Multiplying by the direction factor mirrors y, so a side in the table means the same at
        // both ends. A value of exactly zero counts as side 0.
        const float sideline = float(body->position[1]) * sim_calls::GetFloat52(g, match);
        const uint8_t side = sideline < z ? 1 : 0;
        if (e->side != side || !WithinDistance(e, d2)) continue;
        // For kind 3 max_angle holds a limit on the mirrored y, not an angle. On side 0 a limit of
        // 6 accepts 4; on side 1 a limit of -6 accepts -4.
        if (kind == 3) {
            const float bound = e->max_angle;
            const bool inside =
                side == 1 ? bound < sideline && sideline <= z : z <= sideline && sideline < bound;
            if (inside) preferred.Add(i);
        } else if (float(e->min_angle) <= angle && angle <= float(e->max_angle)) {
            preferred.Add(i);
        }
    }

    bool prefer = true;
    // The roll runs from 0 to 99 and equality passes, so a chance of 30 accepts 31 values. A
    // chance of 0 or less skips the draw and always prefers.
    if (chance > 0) prefer = int32_t(sim_calls::NextMatchRandom(g) % 100) <= chance;
    // An empty preferred list falls through to the plain one even when the roll favoured it.
    if (prefer && preferred.count > 0) return preferred.Pick(g);
    if (plain.count > 0) return plain.Pick(g);
    return -1;
}
TITLE_FUNCTION(0x820c12e8, ChooseControllerMove);

uint32_t RollControllerMoveChance(Guest& g, GuestPtr<PlayerController> c) {
    const uint32_t entry =
        BoundedTableEntry(g, kMoveTable, kMoveEntrySize, c->move_index, kMoveTableCount, kMoveTableName);
    if (entry == 0 || int32_t(GuestPtr<ControllerMoveEntry>(entry)->code) == kMoveCodeWithoutCall) return 0;

    // Drawn before the owner is examined, so the generator advances equally whether or not a pad
    // controls the player.
    const int32_t roll = int32_t(sim_calls::NextMatchRandom(g) % 100);
    int32_t limit = 50;
    const GuestPtr<Match> match(RunningMatch());
    if (match && match->play_state != 0) {
        const GuestPtr<PlayState> play_state(match->play_state);
        if (sim_calls::GetTimedValue(g, play_state.address()) < LoadF32(kConst16C4)) {
            limit = int32_t(play_state->period) > 3 ? 100 : 75;
        }
    }
    // The limit can exceed 100: a period above 3 with little time gives 100, and this makes it
    // 150, so every roll passes. With neither bonus, rolls 0 to 49 pass.
    if (match && sim_calls::IsSideFloatAbove(g, match.address()) != 0) limit += 50;

    const uint32_t owner = ControllerOwner(c);
    if (owner == 0 || sim_calls::IsPadControlled(g, owner) == 0) return 0;
    return roll < limit ? 1 : 0;
}
TITLE_FUNCTION(0x820c1690, RollControllerMoveChance);

int32_t ChooseControllerTurnVariant(Guest& g, GuestPtr<PlayerController>, uint32_t far, uint32_t skip) {
    // Skipping returns before the draw, so it leaves the match generator untouched.
    if (uint8_t(skip) != 0) return 0;
    int32_t matching[kTurnVariantCount];
    int32_t count = 0;
    for (int32_t i = 0; i < kTurnVariantCount; ++i) {
        const GuestPtr<ControllerTurnVariant> v(kTurnVariantTable + kTurnVariantSize * uint32_t(i));
        // Compared as a number, so `far` must be the exact value stored in the table;
        // StartControllerTurn passes 0 or 1.
        if (v->far == far) matching[count++] = i;
    }
    const uint32_t draw = sim_calls::NextMatchRandom(g);
    // A table without such a variant gives the first one rather than a
    // division by zero.
    return count > 0 ? matching[int32_t(draw) % count] : 0;
}
TITLE_FUNCTION(0x820c1238, ChooseControllerTurnVariant);

}  // namespace title
