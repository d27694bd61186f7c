#pragma once
// What the off-ball play routines read of their owner, its teams, the ball
// and the running match: small lookups the routine files share.

#include <cstdint>

#include "generated/default/match/match_accessors.h"
#include "generated/default/match/match_record.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/team_record.h"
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

// The team's defensive scheme: 0 and 3 mark the counterpart, 1 plays the
// first set of zones.
inline int32_t TeamScheme(GuestPtr<Team> team) { return team->defence; }

// Zone set 0 for the zone scheme, 1 for every other.
inline int32_t ZoneSetOf(GuestPtr<Player> owner) { return TeamScheme(TeamOf(owner)) == 1 ? 0 : 1; }

// Side 0's attacking direction, the factor of every attack-frame x.
inline float AttackDirection(Guest& g) { return GetFloat52(g, GuestPtr<Match>(RunningMatch())); }

// The player the ball is on its way to or, when none, the one who holds it.
inline uint32_t BallPlayer(Guest& g) {
    const GuestPtr<Ball> ball(SessionBall());
    if (!ball) return 0;
    if (const uint32_t target = GetPlayerAt32(g, ball)) return target;
    return GetBallHolder(g, ball);
}

inline float ZoneCorner(uint32_t table, int32_t set, int32_t zone, int32_t axis) {
    using namespace play_routine_data;
    return LoadF32(table + kZoneEntrySize * uint32_t(set * kZonesPerSet + zone) + 4 * uint32_t(axis));
}

}  // namespace title::play_routines
