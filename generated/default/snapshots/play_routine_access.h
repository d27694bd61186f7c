#pragma once
// What the off-ball play routines read of their owner, its teams, the ball
// and the running match: small lookups the routine files share.

#include <cmath>
#include <cstdint>

#include "generated/default/match/match_accessors.h"
#include "generated/default/match/match_record.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/sim/team_step.h"
#include "generated/default/snapshots/play_routine_data.h"
#include "generated/default/title_function.h"

namespace title::play_routines {

inline GuestPtr<Player> OwnerOf(GuestPtr<PlayerActionState> state) { return GuestPtr<Player>(state->player); }

// A player's court position record: x, y, height, then the motion x, y, height.
inline GuestPtr<be<float>> PositionOf(GuestPtr<Player> player) {
    return GuestPtr<be<float>>(player->position);
}

inline GuestPtr<Team> TeamOf(GuestPtr<Player> player) { return GuestPtr<Team>(player->team); }
inline GuestPtr<Team> OpposingTeamOf(GuestPtr<Player> player) {
    return GuestPtr<Team>(TeamOf(player)->opponent);
}

// The index of the marked opponent inside the opposing team, -1 for none.
inline be<int32_t>& MarkIndexOf(GuestPtr<Player> player) { return player->word164; }
// The direction sector 0 to 7 last taken from the marked opponent's motion, -1 at start.
inline be<int32_t>& MarkMoveSectorOf(GuestPtr<Player> player) { return player->word144; }
// Set while the owner runs ahead of the play; cleared once a teammate is ahead of it.
inline uint8_t& LeadRunActiveOf(GuestPtr<Player> player) { return player->byte168; }
// Set once the owner, ahead of every teammate, is past the depth line: no new lead run.
inline uint8_t& LeadRunDoneOf(GuestPtr<Player> player) { return player->byte169; }

// The team's defensive scheme: 0 and 3 mark the counterpart, 1 plays the
// first set of zones, 3 also holds the marker on the ball's player.
inline int32_t TeamScheme(Guest& g, GuestPtr<Team> team) { return GetTeamCounter260(g, team); }

// Zone set 0 for the zone scheme, 1 for every other.
inline int32_t ZoneSetOf(Guest& g, GuestPtr<Player> owner) {
    return TeamScheme(g, TeamOf(owner)) == 1 ? 0 : 1;
}

// Side 0's attacking direction, the factor of every attack-frame x.
inline float AttackDirection(Guest& g) { return GetFloat52(g, GuestPtr<Match>(RunningMatch())); }

// The player the ball is on its way to or, when none, the one who holds it.
inline uint32_t BallPlayer(Guest& g) {
    const GuestPtr<Ball> ball(SessionBall());
    if (!ball) return 0;
    if (const uint32_t target = GetPlayerAt32(g, ball)) return target;
    return GetBallHolder(g, ball);
}

// The player `GetBallTargetPlayer` gives for the ball, 0 for none or no ball.
inline uint32_t BallTargetPlayer(Guest& g) {
    const GuestPtr<Ball> ball(SessionBall());
    return ball ? GetPlayerAt32(g, ball) : 0;
}

// Scales the triple to unit length over all three components when that length
// exceeds zero; a vanishing triple stays as it is.
inline void NormalizeTriple(float (&v)[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length > LoadF32(play_routine_data::kZero)) {
        for (float& c : v) c = c / length;
    }
}

inline float ZoneCorner(uint32_t table, int32_t set, int32_t zone, int32_t axis) {
    using namespace play_routine_data;
    return LoadF32(table + kZoneEntrySize * uint32_t(set * kZonesPerSet + zone) + 4 * uint32_t(axis));
}

}  // namespace title::play_routines
