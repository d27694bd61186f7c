#pragma once
// The entry points through which gameplay updates the in-match overlay. Each
// forwarder finds the overlay's title object through the framework and calls
// one of its methods with the arguments it was given; with no overlay scene it
// does nothing. Main thread only.

#include <cstdint>

#include "generated/default/title_function.h"
#include "generated/default/ui/ui_manager.h"

namespace title {

// The overlay scene's title object, 0 when there is no overlay scene.
uint32_t FindOverlayObject(Guest& g);

void HudOnActionEvent(Guest& g, GuestPtr<UiManager> manager, int32_t side, int32_t a, int32_t b, int32_t c,
                      int32_t d, int32_t e);
void HudOnActionUpdate(Guest& g, GuestPtr<UiManager> manager);
// Only while the manager's pending side value is 0 or 1.
void HudShowPendingSidePanel(Guest& g, GuestPtr<UiManager> manager, int32_t value);
void HudSetOverlayValue(Guest& g, GuestPtr<UiManager> manager, int32_t value);
void HudOnMatchEvent(Guest& g, GuestPtr<UiManager> manager, int32_t value);
void UpdateHudFromMatchStep(Guest& g, GuestPtr<UiManager> manager);
// full: side 0's substitution board (else side 1's) is filled with `value`
// rows from the manager's five pending pairs, which then go back to 99,
// overlay or not.
void HudOnMatchUpdate(Guest& g, GuestPtr<UiManager> manager, uint8_t full, int32_t value);
void HudOnSimulationEvent(Guest& g, GuestPtr<UiManager> manager, uint8_t flag, int32_t a, int32_t b,
                          int32_t c);
void HudOnPlayerAction(Guest& g, GuestPtr<UiManager> manager, int32_t a, int32_t b, int32_t c);
// key: a wide key of the front-end string table; the overlay looks it up.
void ShowHudPanelForCue(Guest& g, GuestPtr<UiManager> manager, uint32_t key);
// side_flag: the side is not 0; possession: the side has the ball; value 0..3.
void ShowTeamChoiceNotice(Guest& g, GuestPtr<UiManager> manager, int32_t side_flag, int32_t possession,
                          int32_t value);
// The final result: opens the score summary over the overlay with both sides'
// points, the period index as its slot, the owner byte (1: the match is over)
// and the under-user-scene flag.
void HudShowMatchResult(Guest& g, GuestPtr<UiManager> manager, int32_t points0, int32_t points1,
                        int32_t period, int32_t owner, int32_t under);
// Refreshes the application's user slots: in mode 1 once after the manager's
// user refresh byte was set (and clears it), in mode 2 otherwise.
void UpdateHudFromGameObject(Guest& g, GuestPtr<UiManager> manager);

}  // namespace title
