#include "generated/default/sim/team.h"

#include "generated/default/match/match_calls.h"
#include "generated/default/match/match_record.h"
#include "generated/default/match/player.h"
#include "generated/default/sim/sim_data.h"

namespace title {

void InitTeam(Guest&, GuestPtr<Team> team, int32_t side, int32_t pad_count, uint32_t match) {
    team->side = side;
    team->pad_count = pad_count;
    team->match = match;
    team->opponent = 0;
    team->has_possession = 0;
    team->pad_slot[0] = -1;
    team->pad_slot[1] = -1;
    team->handled_phase = -1;
    for (int i = 0; i < 5; ++i) {
        const uint32_t slot = Load32(kTitleAppSlotPointers + 20 * uint32_t(side) + 4 * i);
        team->players[i] = slot ? uint32_t(GuestPtr<PlayerSlot>(slot)->player) : 0;
        team->lineup[i] = i;
    }
    team->period_fouls = 0;
    team->penalty_fouls = 0;
    team->foul_exempt = 0;
    team->roster_changed = 0;
}
TITLE_FUNCTION(0x8209a108, InitTeam);

void SetOpposingTeam(Guest&, GuestPtr<Team> team, GuestPtr<Team> other) { team->opponent = other.address(); }
TITLE_FUNCTION(0x8209a288, SetOpposingTeam);

void GiveTeamPossession(Guest&, GuestPtr<Team> team) {
    if (team->has_possession) return;
    team->has_possession = 1;
    if (const uint32_t other = team->opponent) GuestPtr<Team>(other)->has_possession = 0;
}
TITLE_FUNCTION(0x8209a290, GiveTeamPossession);

void SetTeamRosterEntry(Guest&, GuestPtr<Team> team, int32_t entry, uint32_t record64, uint32_t record28) {
    if (entry < 0 || entry >= 10) return;
    team->roster_records64[entry] = record64;
    team->roster_records28[entry] = record28;
    team->roster_changed = 1;
}
TITLE_FUNCTION(0x8209ac28, SetTeamRosterEntry);

void HandPadToTeamPlayer(Guest& g, GuestPtr<Team> team, GuestPtr<Player> player, int32_t pad) {
    uint32_t holder = 0;
    for (const auto& member : team->players) {
        if (member != 0 && GuestPtr<Player>(member)->pad == pad) holder = member;
    }
    if (holder) SetPlayerPad(g, GuestPtr<Player>(holder), -1);
    if (pad == 0 || pad == 1) team->pad_slot[pad] = player->slot_index;
    SetPlayerPad(g, player, pad);
}
TITLE_FUNCTION(0x8209a1e8, HandPadToTeamPlayer);

void RegisterTeamRecord(Guest& g, GuestPtr<Team> team, GuestPtr<MatchSnapshotStore> store) {
    using namespace sim_data;
    match_calls::RegisterRecordFields(g, store.address(), team.address(), Label(kTeamRecord),
                                      Table(kTeamRecord), RowCount(kTeamRecord), sizeof(Team));
}
TITLE_FUNCTION(0x8209a3e0, RegisterTeamRecord);

}  // namespace title
