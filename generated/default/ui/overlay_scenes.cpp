/*
 * Opens scenes over the in-match overlay. A loader prepares a small init record, has the scene
 * created from its file with the handle stored in one of the manager's scene slots, then reads
 * that slot back to navigate to the scene and attach it, so the open has to come first. The two
 * loaders of the overlay-side scene share one record held by the manager, while the other two use
 * a temporary one that lasts only for the call.
 */
#include "generated/default/ui/overlay_scenes.h"

#include <cstring>

#include "generated/default/app/app_system_events.h"
#include "generated/default/app/match_entry.h"
#include "generated/default/app/run_frame.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/scenes/hud_scene.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/front_end_lock.h"
#include "generated/default/ui/ui_frame.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_modes_data.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/users/game_pad.h"

namespace title {

namespace {

constexpr uint32_t kOverlayAllUsers = 0xFF;
constexpr uint32_t kOverlaySceneRequestedFlag = 3;  // the fourth of the manager's four flags

// Gives the address of the slot's word rather than its content, so that the open call can store
// the new handle there.
uint32_t OverlaySlotWord(uint32_t manager, uint32_t slot) {
    return manager + offsetof(UiManager, scene_handles) + 4 * slot;
}
uint32_t OverlaySlot(uint32_t manager, uint32_t slot) { return Load32(OverlaySlotWord(manager, slot)); }

void OverlayOpen(Guest& g, uint32_t manager, uint32_t file, uint32_t slot, uint32_t init) {
    CallGuest<uint32_t>(g, GuestAddressOf<&BuildResourcePathAndOpen>(), file, OverlaySlotWord(manager, slot),
                        init);
}

// Navigates from `parent` to the scene of `slot` and attaches it; statuses are
// not checked (without an overlay scene only the attach takes effect).
void OverlayNavigateAndAttach(Guest& g, uint32_t parent, uint32_t scene, uint32_t user,
                              uint32_t attach_flag) {
    // One lock spans both calls, so no other holder of the front-end lock can act between the
    // navigation and the attach.
    ScopedFrontEndLock guard(g);
    xui::UiNavigateForward(g, parent, 0, scene, user);
    xui::UiAttachScene(g, scene, user, attach_flag);
}

// The match takes over the pads: the application's match mode set by the UI,
// and every controller of the front end's input table told so.
void OverlayTakeInput(Guest& g) {
    CallGuest(g, GuestAddressOf<&RefreshUserSlotsFromUi>(), kTitleApp, 2u);
    for (uint32_t user = 0; user < kUiUserCount; ++user) {
        if (const uint32_t pad = UiInputDevice(user))
            CallGuest(g, GuestAddressOf<&SetObjectByte64>(), pad, 1u);
    }
}

// From the scene the menu shows over the overlay back to the overlay.
void OverlayCloseMenu(Guest& g, GuestPtr<UiManager> m) {
    // Without a menu over the overlay there is nothing to leave, and the lock is not taken.
    if (m->menu_over_overlay == 0) return;
    ScopedFrontEndLock guard(g);
    xui::UiNavigateToScene(g, GetCurrentSceneHandle(g), OverlaySceneHandle(), kOverlayAllUsers);
}

// Fills the manager's overlay-side record; 0 when the manager has none.
uint32_t OverlayFillRecord(GuestPtr<UiManager> m, uint32_t source, int32_t value, uint8_t owner) {
    // The record belongs to the manager and is overwritten in place: callers must not free it, and
    // each fill replaces the values of the one before. A null source gives two zero words.
    GuestPtr<OverlaySceneInit> init(m->overlay_scene_init);
    if (!init) return 0;
    init->first = source ? Load32(source) : 0u;
    init->second = source ? Load32(source + 4) : 0u;
    init->value = value;
    init->owner_user = owner;
    return init.address();
}

// The choice is held as the address of a word, not as the side itself; a player whose address is 0
// plays no side.
bool PlaysSide(GuestPtr<UiManager> m, uint32_t player, int32_t side) {
    const uint32_t word = m->side_choice[player];
    return word != 0 && int32_t(Load32(word)) == side;
}

}  // namespace

void LoadMatchOverlay(Guest& g, uint32_t manager, int32_t side, int32_t value) {
    GuestPtr<UiManager> m(manager);
    OverlayTakeInput(g);
    GuestPtr<MatchSceneInit> init(
        CallGuest<uint32_t>(g, GuestAddressOf<&AllocTracked>(), uint32_t(sizeof(MatchSceneInit))));
    if (!init) {
        // Nothing to hand the scene: it is not opened rather than written through null.
        AssertMsg(g, 0, ui_data::kMatchSceneInitFailedMessage);
        return;
    }
    std::memset(GuestToHost(init.address()), 0, sizeof(MatchSceneInit));
    init->first = 1;
    init->value = value;
    init->side = side;
    const bool first = PlaysSide(m, 0, side);
    const bool second = PlaysSide(m, 1, side);
    // If both players chose this side the owner is 255, if only the second did it is 1, and if
    // only the first did it is 0. Neither player on the side also gives 0.
    init->owner = first && second ? kBothPlayersOwner : second && !first ? 1 : 0;
    const uint8_t owner = init->owner;
    OverlayOpen(g, manager, ui_data::kSideSceneFile, kSideSceneSlot, init.address());
    OverlayNavigateAndAttach(g, OverlaySceneHandle(), OverlaySlot(manager, kSideSceneSlot), owner, 0);
    // Freed only after the scene has been opened and navigated to, because the scene reads the
    // record when it starts.
    FreeTracked(g, init.address());
}
TITLE_FUNCTION(0x820a8738, LoadMatchOverlay);

void LoadOverlayScene(Guest& g, uint32_t manager, uint32_t source, int32_t value) {
    GuestPtr<UiManager> m(manager);
    m->four_flags[kOverlaySceneRequestedFlag] = 1;
    // The menu is closed before the new scene opens, since the navigation below starts from the
    // overlay scene.
    OverlayCloseMenu(g, m);
    OverlaySceneByte(m).store(0);
    const uint32_t init = OverlayFillRecord(m, source, value, 0);
    OverlayOpen(g, manager, ui_data::kOverlaySideSceneFile, kOverlaySideSceneSlot, init);
    OverlayNavigateAndAttach(g, OverlaySceneHandle(), OverlaySlot(manager, kOverlaySideSceneSlot),
                             kOverlayAllUsers, 0);
    // Cleared a second time so that a value stored while the scene was being opened does not
    // remain.
    OverlaySceneByte(m).store(0);
}
TITLE_FUNCTION(0x820a8240, LoadOverlayScene);

void LoadOverlaySceneForSlot(Guest& g, uint32_t manager, uint32_t source, int32_t slot, uint8_t owner,
                             uint8_t under) {
    GuestPtr<UiManager> m(manager);
    // The slot comes from gameplay; one outside the ten bytes would be written past them.
    if (slot < 0 || uint32_t(slot) >= kOverlaySlotCount) {
        AssertMsg(g, 0, ui_data::kOverlaySlotRangeMessage, slot);
        return;
    }
    // A repeated request is dropped before it has any effect, so the record keeps the values of
    // the earlier call.
    if (m->slot_scene_requested[slot] == 1) return;
    m->slot_scene_requested[slot] = 1;
    // The slot is already marked at this point, so a later call for it with a nonzero owner
    // returns at the check above.
    if (owner == 0) {
        OverlayFillRecord(m, source, slot, 0);
        return;
    }
    OverlayTakeInput(g);
    m->four_flags[kOverlaySceneRequestedFlag] = 1;
    OverlayCloseMenu(g, m);
    const uint32_t init = OverlayFillRecord(m, source, slot, owner);
    OverlayOpen(g, manager, ui_data::kOverlaySideSceneFile, kOverlaySideSceneSlot, init);
    // The user scene's handle is whatever slot 1 holds, the word LoadUserScene fills, so that
    // scene has to be open when `under` is set.
    const uint32_t parent = under ? OverlaySlot(manager, kUserSceneSlot) : OverlaySceneHandle();
    OverlayNavigateAndAttach(g, parent, OverlaySlot(manager, kOverlaySideSceneSlot), kOverlayAllUsers, 0);
}
TITLE_FUNCTION_SYNTHETIC(LoadOverlaySceneForSlot);

void LoadUserScene(Guest& g, uint32_t manager, uint8_t user) {
    const uint32_t online = CallGuest<uint32_t>(g, GuestAddressOf<&GetOnlineManager>());
    // The user slots are refreshed only when there is no online manager or its state is 0.
    if (online == 0 || GuestPtr<OnlineManager>(online)->state == 0u)
        CallGuest(g, GuestAddressOf<&RefreshUserSlotsFromUi>(), kTitleApp, 2u);
    StackBuffer init(g, 4);
    // The whole word is cleared first, so the three bytes after the user are 0: user 2 gives the
    // bytes 2, 0, 0, 0.
    Store32(init.address(), 0);
    Store8(init.address(), user);
    OverlayOpen(g, manager, ui_data::kUserSceneFile, kUserSceneSlot, init.address());
    OverlayNavigateAndAttach(g, OverlaySceneHandle(), OverlaySlot(manager, kUserSceneSlot), user, 1);
}
TITLE_FUNCTION(0x820a8880, LoadUserScene);

}  // namespace title
