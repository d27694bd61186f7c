// Marking: the counterpart under schemes 0 and 3; otherwise the ball holder in
// live play when the owner is the nearest and nobody else marks him, the
// previous mark while it stays in the owner's zone, or the deepest opponent in
// the zone.

#include "generated/default/snapshots/marked_opponent.h"

#include <algorithm>

#include "generated/default/sim/ball.h"
#include "generated/default/sim/player_tests.h"
#include "generated/default/sim/team.h"
#include "generated/default/snapshots/play_routine_access.h"

namespace title {

using namespace play_routines;
namespace prd = play_routine_data;

uint32_t IsPredictedInZone(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> player,
                           int32_t zone) {
    const GuestPtr<Player> owner = OwnerOf(state);
    const GuestPtr<be<float>> p = PositionOf(player);
    const float time = LoadF32(prd::kTimerReload);
    // Elements 3 and 4 act as the x and y velocity. With a time of 0.5, a player at x 10 moving at
    // 2 would be tested at 11.
    const float qx = float(p[0]) + float(p[3]) * time;
    float qy = float(p[1]) + float(p[4]) * time;

    // x is held from above only: the far end is the one a fast mover overshoots.
    const float ax = std::min(qx * AttackDirection(g), LoadF32(prd::kPredictXCap));
    // Here y is held from both sides, so a player predicted past a cap is tested on the cap and
    // still counts for a box that reaches it. Unlike x, it is not turned by the attack direction.
    qy = std::min(qy, LoadF32(prd::kPredictYCapHigh));
    qy = std::max(qy, LoadF32(prd::kPredictYCapLow));

    const int32_t k = zone == -1 ? int32_t(owner->team_position) : zone;
    const int32_t set = ZoneSetOf(g, owner);
    const float lo_x = ZoneCorner(prd::kZoneMinTable, set, k, 0);
    const float lo_y = ZoneCorner(prd::kZoneMinTable, set, k, 1);
    const float hi_x = ZoneCorner(prd::kZoneMaxTable, set, k, 0);
    const float hi_y = ZoneCorner(prd::kZoneMaxTable, set, k, 1);
    return lo_x <= ax && ax <= hi_x && lo_y <= qy && qy <= hi_y ? 1 : 0;
}

namespace {

// Squared and flat: height is ignored, and since the results are only compared with each other no
// root is needed.
float MarkDistanceSq(GuestPtr<Player> a, GuestPtr<Player> b) {
    const GuestPtr<be<float>> pa = PositionOf(a);
    const GuestPtr<be<float>> pb = PositionOf(b);
    const float dx = float(pa[0]) - float(pb[0]);
    const float dy = float(pa[1]) - float(pb[1]);
    return dx * dx + dy * dy;
}

// The live-play holder, when the owner is the teammate nearest to him and no
// other teammate marks him already.
bool OwnerTakesHolder(Guest& g, GuestPtr<Player> owner, GuestPtr<Player> holder) {
    const GuestPtr<Team> team = TeamOf(owner);
    uint32_t nearest = 0;
    float best = 0.0f;
    // One pass answers both questions: who is nearest, and whether a teammate other than the owner
    // already has the holder. The owner's own mark is left out, so an owner already on the holder
    // can keep him.
    for (int32_t i = 0; i < kTeamPlayers; ++i) {
        const GuestPtr<Player> mate(team->players[i]);
        if (!mate) continue;
        const float dist = MarkDistanceSq(mate, holder);
        // The strict comparison leaves a tie with the lower slot, so an owner at the same distance
        // as an earlier teammate does not take the holder. The zero address marks the first
        // candidate, which is accepted at whatever distance.
        if (nearest == 0 || dist < best) {
            nearest = mate.address();
            best = dist;
        }
        if (mate.address() != owner.address() && GetMarkedOpponent(g, mate) == holder.address()) return false;
    }
    return nearest == owner.address();
}

}  // namespace

uint32_t ChooseMarkedOpponent(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> owner = OwnerOf(state);
    const GuestPtr<Team> opponents = OpposingTeamOf(owner);
    const int32_t scheme = TeamScheme(g, TeamOf(owner));
    if (scheme == 0 || scheme == 3) {
        return FindTeamPlayerByMemberIndex(g, opponents, owner->team_position);
    }

    const GuestPtr<Ball> ball(SessionBall());
    // Without a ball the holder is 0, and the choice goes on to the previous mark and the zone
    // scan.
    const GuestPtr<Player> holder(ball ? GetBallHolder(g, ball) : 0u);
    if (holder && IsPlayStatePhase3(g, holder) != 0 && OwnerTakesHolder(g, owner, holder)) {
        MarkIndexOf(owner) = int32_t(holder->slot_index);
        return holder.address();
    }

    // A negative index means no mark is kept. Otherwise the player is looked up again each step;
    // if the slot yields nobody, the scan below replaces the index.
    if (MarkIndexOf(owner) >= 0) {
        const GuestPtr<Player> marked(GetTeamPlayer(g, opponents, MarkIndexOf(owner)));
        if (marked) {
            const GuestPtr<Player> ball_player(BallPlayer(g));
            // The ball player comes ahead of the previous mark when predicted in the zone, but is
            // considered here only while an earlier mark still resolves to a player.
            if (ball_player && IsPredictedInZone(g, state, ball_player, -1) != 0) {
                MarkIndexOf(owner) = int32_t(ball_player->team_position);
                return ball_player.address();
            }
            if (IsPredictedInZone(g, state, marked, -1) != 0) return marked.address();
            MarkIndexOf(owner) = -1;
        }
    }

    const float d = AttackDirection(g);
    const float zero = LoadF32(prd::kZero);
    int32_t kept = -1;
    // Starting from zero means only opponents with a positive x in the attack frame can be kept.
    // Frame values of 5, 12 and 12 keep the first 12, while -3 alone keeps nobody. The zone test
    // uses the predicted position, but the ranking uses the present one.
    float deepest = zero;
    for (int32_t i = 0; i < kTeamPlayers; ++i) {
        const GuestPtr<Player> candidate(opponents->players[i]);
        if (!candidate || IsPredictedInZone(g, state, candidate, -1) == 0) continue;
        const float x = float(PositionOf(candidate)[0]) * d;
        if (x > deepest) {
            deepest = x;
            kept = i;
        }
    }
    // Stored even when nobody was found: -1 makes the next step skip the previous-mark branch.
    MarkIndexOf(owner) = kept;
    return kept < 0 ? 0u : uint32_t(opponents->players[kept]);
}

}  // namespace title
