#include "generated/default/sim/player_controller.h"

#include "generated/default/match/match_calls.h"
#include "generated/default/match/match_record.h"
#include "generated/default/sim/sim_data.h"

namespace title {

using namespace sim_data;

// The computer controller's decisions and movement belong to the player
// simulation; until then a controller only knows its slot and holds no pad.
void InitController(Guest&, GuestPtr<PlayerController> controller, uint32_t slot) {
    controller->slot_index = GuestPtr<PlayerSlot>(slot)->slot_index;
    controller->pad = -1;
}
TITLE_FUNCTION(0x820c3518, InitController);

void ResetController(Guest&, GuestPtr<PlayerController>) {}
TITLE_FUNCTION(0x820c0f08, ResetController);

void SetControllerPosition(Guest&, GuestPtr<PlayerController>, GuestPtr<be<float>>) {}
TITLE_FUNCTION(0x820c1040, SetControllerPosition);

void UpdatePlayerController(Guest&, GuestPtr<PlayerController>) {}
TITLE_FUNCTION(0x820c4578, UpdatePlayerController);

void RegisterPlayerRecord(Guest& g, GuestPtr<Player> player, GuestPtr<MatchSnapshotStore> store) {
    match_calls::RegisterRecordFields(g, store.address(), player.address(), Label(kPlayerRecord),
                                      Table(kPlayerRecord), RowCount(kPlayerRecord), sizeof(Player));
    match_calls::RegisterControllerRecord(g, player->controller, store.address());
}
TITLE_FUNCTION(0x82095f88, RegisterPlayerRecord);

void RegisterControllerRecord(Guest& g, GuestPtr<PlayerController> controller,
                              GuestPtr<MatchSnapshotStore> store) {
    match_calls::RegisterRecordFields(g, store.address(), controller.address(), Label(kControllerRecord),
                                      Table(kControllerRecord), RowCount(kControllerRecord),
                                      sizeof(PlayerController));
}
TITLE_FUNCTION(0x820c17b0, RegisterControllerRecord);

}  // namespace title
