// The routine target: a probe along the way to the point decides a sideways
// shift; how far the reference player leads decides the setter.

#include "generated/default/snapshots/routine_target.h"

#include "generated/default/sim/player_controller.h"
#include "generated/default/sim/team.h"
#include "generated/default/snapshots/play_routine_access.h"

namespace title {

using namespace play_routines;
namespace prd = play_routine_data;

uint32_t IsPlayerWellAhead(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<be<float>>,
                           GuestPtr<Player> player) {
    const float d = AttackDirection(g);
    // Multiplying by the direction makes a larger x mean farther forward for either attack: with
    // -1, an owner at -3 and a player at -8 compare as 3 and 8.
    const float owner_x = float(PositionOf(OwnerOf(state))[0]) * d;
    const float player_x = float(PositionOf(player)[0]) * d;
    return player_x > owner_x + LoadF32(prd::kNearMargin) ? 1 : 0;
}

void SetRoutineTarget(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<be<float>> target,
                      GuestPtr<Player> reference) {
    const GuestPtr<Player> owner = OwnerOf(state);
    const GuestPtr<be<float>> p = PositionOf(owner);
    // Room for two triples: w is the copy that may be shifted, leaving target untouched, and q is
    // the probe's end.
    StackBuffer buffer(g, 24);
    const GuestPtr<be<float>> w = buffer.As<be<float>>();
    const GuestPtr<be<float>> q(buffer.address() + 12);
    for (int i = 0; i < 3; ++i) w[i] = float(target[i]);

    const float zero = LoadF32(prd::kZero);
    float d[3];
    for (int i = 0; i < 3; ++i) d[i] = float(target[i]) - float(p[i]);
    // A target exactly on the owner's x and y gives no direction to look along, so it goes on
    // unshifted.
    if (!(d[0] == zero && d[1] == zero)) {
        NormalizeTriple(d);
        const float probe = LoadF32(prd::kProbe);
        // d is now a unit vector, so the probe reaches the same distance however near the target
        // is.
        for (int i = 0; i < 3; ++i) q[i] = float(p[i]) + probe * d[i];

        if (CollectPlayersNearSegment(g, OpposingTeamOf(owner), 0, p, q, LoadF32(prd::kOne)) >= 1) {
            const float step = LoadF32(prd::kStepLength);
            const float py = p[1];
            // The owner's own y picks the side. Outside the two limits the step leads back toward
            // the middle; between them it follows the sign of d[1], with zero going to the
            // negative side.
            if (py > LoadF32(prd::kOne)) {
                w[1] = float(w[1]) - step;
            } else if (py < LoadF32(prd::kNegativeUnit)) {
                w[1] = float(w[1]) + step;
            } else if (d[1] > zero) {
                w[1] = float(w[1]) + step;
            } else {
                w[1] = float(w[1]) - step;
            }
        }
    }

    const GuestPtr<PlayerController> controller(owner->controller);
    if (IsPlayerWellAhead(g, state, w, reference) != 0) {
        SetControllerTargetFlagged(g, controller, w);
    } else {
        SetControllerTarget(g, controller, w);
    }
}

}  // namespace title
