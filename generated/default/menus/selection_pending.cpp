// The selection's per-frame update, buttons, keys and session callbacks:
// least bodies that handle nothing yet.

#include "generated/default/menus/menu_scene06.h"

namespace title {

// The last argument is the word through which a press is reported as handled. This body leaves it
// unwritten, so the caller's value stands. The result of 0 is shared by the four handlers that
// follow.
uint32_t MenuScene06::OnNotifyPress(Guest&, uint32_t, uint32_t, uint32_t, uint32_t) { return 0; }
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnNotifyPress);
uint32_t MenuScene06::OnRelease(Guest&, uint32_t, uint32_t) { return 0; }
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnRelease);
uint32_t MenuScene06::OnUpdate(Guest&, uint32_t, uint32_t, uint32_t) { return 0; }
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnUpdate);
uint32_t MenuScene06::OnKey(Guest&, uint32_t, uint32_t, uint32_t) { return 0; }
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnKey);
uint32_t MenuScene06::OnTransitionEnd(Guest&, uint32_t, uint32_t, uint32_t) { return 0; }
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnTransitionEnd);
// From here to OnStartKey the callbacks have no result. With unnamed parameters and empty bodies
// they read no guest memory, so even an object address of zero is accepted.
void MenuScene06::ApplyPeerSelection(Guest&, uint32_t, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::ApplyPeerSelection);
void MenuScene06::AdvanceWhenReady(Guest&, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::AdvanceWhenReady);
void MenuScene06::JoinSecondPlayer(Guest&, uint32_t, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::JoinSecondPlayer);
void MenuScene06::OnMemberState(Guest&, uint32_t, uint32_t, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnMemberState);
void MenuScene06::OnMemberChange(Guest&, uint32_t, uint32_t, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnMemberChange);
void MenuScene06::OnMemberLeave(Guest&, uint32_t, uint32_t, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnMemberLeave);
void MenuScene06::OnConfirmState(Guest&, uint32_t, uint32_t, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnConfirmState);
void MenuScene06::OnStartKey(Guest&, uint32_t, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(MenuScene06::OnStartKey);
// A free function rather than a member, and the one body here that returns 1 where the scene's own
// handlers return 0, so a caller that tests the result sees a difference.
uint32_t SceneNavigateBack(Guest&, uint32_t, uint32_t) { return 1; }
TITLE_FUNCTION_SYNTHETIC(SceneNavigateBack);

}  // namespace title
