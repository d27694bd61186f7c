// The stop of a player: his controller's standing state with the stand mode
// that tells it how to hold its ground.

#include <cstdint>

#include "generated/default/match/match_record.h"
#include "generated/default/sim/controller_entries.h"
#include "generated/default/sim/controller_state.h"
#include "generated/default/sim/play_data.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/sim/team.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/title_data.h"

namespace title {
namespace {

using data_origin::C;

inline constexpr uint32_t kDriveYMin = 0x82001608;
inline constexpr uint32_t kDriveYMax = 0x8200160c;

constexpr TitleDatum kStandModeData[] = {
    DatumF32("stand mode: drive box y low", kDriveYMin, -1.8f, C),
    DatumF32("stand mode: drive box y high", kDriveYMax, 1.8f, C),
};
TITLE_DATA_TABLE(kStandModeData);

constexpr int32_t kOrdinaryStop = 2;

}  // namespace

// Stops the player (the controller's standing state): mode 2, or 0 or 1 deep
// inside the drive box with an opponent in the one-unit way to the basket. A
// moving player, and the side in possession in phases 4 and 5, are left alone.
void UpdatePlayerMovement(Guest& g, GuestPtr<Player> player) {
    const GuestPtr<PlayerController> controller(player->controller);
    if (IsControllerFloat180Positive(g, controller) == 1) return;
    const GuestPtr<Match> match(RunningMatch());
    const GuestPtr<Team> team(player->team);
    const int32_t phase = GuestPtr<PlayState>(match->play_state)->phase;
    if (team->has_possession != 0 && (phase == 4 || phase == 5)) return;

    StackBuffer buffer(g, 24);
    const GuestPtr<be<float>> s = buffer.As<be<float>>();
    const GuestPtr<be<float>> e(buffer.address() + 12);
    const GuestPtr<be<float>> p(player->position);
    for (int i = 0; i < 3; ++i) s[i] = float(p[i]);

    int32_t mode = kOrdinaryStop;
    const float y = s[1];
    if (float(s[0]) * float(match->attack_direction) > LoadF32(play_data::kLaneDepth) &&
        y < LoadF32(kDriveYMax) && y > LoadF32(kDriveYMin)) {
        // The aim keeps the player's own height, so the segment lies flat.
        const float bx = LoadF32(play_data::kBasketX) * float(match->attack_direction);
        e[0] = bx - float(s[0]);
        e[1] = -y;
        e[2] = 0.0f;
        sim_calls::NormalizeFlatVector(g, e.address());
        for (int i = 0; i < 3; ++i) e[i] = float(s[i]) + float(e[i]);
        const GuestPtr<Team> opponents(team->opponent);
        if (CollectPlayersNearSegment(g, opponents, 0, s, e, LoadF32(play_data::kFloatUnit)) != 0) {
            const float origin = LoadF32(play_data::kFloatOrigin);
            mode = origin * float(match->attack_direction) > origin ? 1 : 0;
        }
    }
    EnterControllerState11(g, controller, mode);
}
TITLE_FUNCTION(0x820984b0, UpdatePlayerMovement);

}  // namespace title
