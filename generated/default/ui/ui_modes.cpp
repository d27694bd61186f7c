/*
 * Builds the front end's scenes into the manager's slots and shows them in layers. A set-up stores
 * its flag and value in the manager; the flag then picks the mode scene or the root scene, and the
 * mode scene takes its user from the stored value. SelectUiModeSetup chooses between an immediate
 * set-up, one that also runs the loading worker, and one that is only recorded for later.
 * LoadFrontEndScenes and ShowTitleScene navigate between scenes through the handles in the slots,
 * so where a scene is opened here, its slot is read after the open.
 */
#include "generated/default/ui/ui_modes.h"

#include <cstring>

#include "generated/default/app/title_audio.h"
#include "generated/default/app/app_system_events.h"
#include "generated/default/app/match_entry.h"
#include "generated/default/app/run_frame.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/menus/front_end_flags.h"
#include "generated/default/online/online_ui_hooks.h"
#include "generated/default/scenes/hud_scene.h"
#include "generated/default/scenes/scene_texts.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/front_end_lock.h"
#include "generated/default/ui/loading_screen_worker.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_messages.h"
#include "generated/default/ui/ui_modes_data.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/memory/guest_text.h"

namespace title {

namespace {

constexpr uint32_t kModesAllUsers = 0xFF;
constexpr uint32_t kOverlayLayer = 3;  // the notice scene's layer

// The guest word of scene slot `slot` of the manager.
uint32_t ModesSlotWord(uint32_t manager, uint32_t slot) {
    return manager + offsetof(UiManager, scene_handles) + 4 * slot;
}
uint32_t ModesSlot(uint32_t manager, uint32_t slot) { return Load32(ModesSlotWord(manager, slot)); }

void ModesResetLayer(Guest& g, uint32_t layer) { CallGuest(g, GuestAddressOf<&ResetUiLayer>(), layer); }
void ModesNotifyLayer(Guest& g, uint32_t value, uint32_t layer) {
    CallGuest(g, GuestAddressOf<&NotifyUiLayer>(), 0u, value, layer);
}
void ModesShow(Guest& g, uint32_t scene, uint32_t layer, uint32_t user) {
    CallGuest<uint32_t>(g, GuestAddressOf<&ShowSceneInLayer>(), scene, layer, user);
}
// Creates a scene from its file into a slot of the manager; the status is not
// checked: the slot keeps what the framework left in it.
void ModesOpen(Guest& g, uint32_t manager, uint32_t file, uint32_t slot, uint32_t init) {
    CallGuest<uint32_t>(g, GuestAddressOf<&BuildResourcePathAndOpen>(), file, ModesSlotWord(manager, slot),
                        init);
}

uint32_t ModesOnlineManager(Guest& g) { return CallGuest<uint32_t>(g, GuestAddressOf<&GetOnlineManager>()); }
uint32_t ModesOnlineState(uint32_t online) {
    return online ? uint32_t(GuestPtr<OnlineManager>(online)->state) : 0u;
}

// The root scene into slot 0, shown for every user in layer 0 of a fresh layer.
void ModesShowRootScene(Guest& g, uint32_t manager) {
    ModesOpen(g, manager, SceneTextAddress(SceneText::kBaseSceneFile), kRootSceneSlot, 0);
    ModesResetLayer(g, 0);
    ModesShow(g, ModesSlot(manager, kRootSceneSlot), 0, kModesAllUsers);
}

// The mode scene for the user of the mode value, in slot 2 and layer 0. The
// online manager is told which user it was built for.
void ModesBuildModeScene(Guest& g, uint32_t manager, bool reset_layer) {
    GuestPtr<UiManager> m(manager);
    GuestPtr<ModeSceneInit> init(
        CallGuest<uint32_t>(g, GuestAddressOf<&AllocTracked>(), uint32_t(sizeof(ModeSceneInit))));
    if (!init) {
        // Without its init data the scene would read a null record: it is not opened.
        AssertMsg(g, 0, ui_data::kModeSceneInitFailedMessage);
        // Leaves before mode_value is reset, so the stored value survives a failed allocation.
        return;
    }
    init->first = 1;
    init->second = 0;
    // Only the low byte is kept: 2 stays 2 and -1 becomes 255. It has to be read before mode_value
    // is reset below.
    init->user = uint8_t(uint32_t(int32_t(m->mode_value)));
    init->fourth = 0;
    ModesOpen(g, manager, ui_data::kModeSceneFile, kModeSceneSlot, init.address());
    if (reset_layer) ModesResetLayer(g, 0);
    ModesShow(g, ModesSlot(manager, kModeSceneSlot), 0, kModeSceneUser);
    m->mode_value = -1;
    const uint32_t online = ModesOnlineManager(g);
    if (online) {
        const uint32_t user = uint32_t(int32_t(GuestPtr<OnlineManager>(online)->user_index));
        // The mask has one bit for the user, so index 2 gives 4; the & 31 keeps the shift count
        // below 32 whatever the index is.
        CallGuest(g, GuestAddressOf<&OnlineManagerUserMaskHook>(), online, user, 1u << (user & 31));
    }
    // The open is handed the record's address, so the record is freed only after the scene has
    // been opened and shown.
    FreeTracked(g, init.address());
}

}  // namespace

void SelectUiModeSetup(Guest& g, uint32_t manager, uint32_t mode, uint32_t user) {
    const uint32_t online = ModesOnlineManager(g);
    // Read once, before the hook runs: mode 1 below decides on this value even if the hook changes
    // the state. A null online manager counts as state 0, not busy.
    const bool online_busy = ModesOnlineState(online) != 0;
    if (online_busy) CallGuest(g, GuestAddressOf<&OnlineManagerUiModeHook>(), online);
    switch (mode) {
        case 0:
            InitUiResources(g, manager, 1, int32_t(user));
            break;
        case 1:
            if (online_busy) InitUiManagerMode(g, manager, 1, int32_t(user), 1);
            break;
        case 2:
            InitUiManagerMode(g, manager, 1, int32_t(user), 0);
            break;
        default:
            break;
    }
}
TITLE_FUNCTION_SYNTHETIC(SelectUiModeSetup);

void InitUiManagerMode(Guest& g, uint32_t manager, uint8_t flag, int32_t value, uint8_t deferred) {
    GuestPtr<UiManager> m(manager);
    if (deferred) {
        // The flag and value wait in the manager and the request byte marks them as pending; no
        // scene or layer is touched on this path.
        m->mode_flag = flag;
        m->mode_value = value;
        Store8(kTitleAppUiModeRequest, 1);
        return;
    }
    CallGuest(g, GuestAddressOf<&ResetAppFrontEnd>(), kTitleApp);
    ModesResetLayer(g, 3);
    ModesNotifyLayer(g, 1, 0);
    ModesResetLayer(g, 1);

    CallGuest(g, GuestAddressOf<&CreateUiWorkerQueue>(), ui_data::kModeLayoutFile);
    CallGuest(g, GuestAddressOf<&UnbindSoundGroups>(), 1u);
    CallGuest(g, GuestAddressOf<&PurgeResourceRegistry>(), 0u);

    // The worker is looked up only after CreateUiWorkerQueue has run, and the same address then
    // serves start, preload and wait. The wait comes before the scene is built, so the scene file
    // is opened after the preload step.
    const uint32_t worker = TheUiWorker().address();
    CallGuest(g, GuestAddressOf<&StartUiWorkerThread>(), worker);
    ModesResetLayer(g, 0);
    CallGuest(g, GuestAddressOf<&PreloadResourceList>(), worker, ui_data::kModeResourceList);
    CallGuest(g, GuestAddressOf<&BindSoundGroups>(), 0u);
    CallGuest(g, GuestAddressOf<&RefreshUserSlotsFromUi>(), kTitleApp, 0u);
    CallGuest(g, GuestAddressOf<&WaitUiWorker>(), worker);

    // ModesBuildModeScene reads the value from the manager, not from a parameter, so both fields
    // are stored before the branch.
    m->mode_flag = flag;
    m->mode_value = value;
    if (flag) {
        // Passing true resets layer 0 a second time, between opening and showing the scene; the
        // first reset came before the preload.
        ModesBuildModeScene(g, manager, true);
    } else {
        ModesShowRootScene(g, manager);
    }

    CallGuest(g, GuestAddressOf<&DestroyUiWorker>());
    ModesResetLayer(g, 1);
    ModesNotifyLayer(g, 1, 1);
}
TITLE_FUNCTION_SYNTHETIC(InitUiManagerMode);

void InitUiResources(Guest& g, uint32_t manager, uint8_t flag, int32_t value) {
    GuestPtr<UiManager> m(manager);
    ModesResetLayer(g, 3);
    ModesResetLayer(g, 0);
    ModesNotifyLayer(g, 1, 0);
    m->mode_flag = flag;
    m->mode_value = value;
    if (flag) {
        // Layer 0 was already reset at the top, so the mode scene skips its own reset;
        // ModesShowRootScene has no such switch and resets the layer again.
        ModesBuildModeScene(g, manager, false);
    } else {
        ModesShowRootScene(g, manager);
    }
    ModesResetLayer(g, 1);
}
TITLE_FUNCTION_SYNTHETIC(InitUiResources);

void LoadFrontEndScenes(Guest& g, uint32_t manager, uint8_t reload) {
    GuestPtr<UiManager> m(manager);
    // Cleared on each path, including the one that stops at the hold flag below.
    for (uint32_t i = 0; i < sizeof(UiManager::slot_scene_requested); ++i)
        Store8(manager + offsetof(UiManager, slot_scene_requested) + i, 0);
    if (reload) {
        if (m->versus_flag != 0) {
            ScopedFrontEndLock guard(g);
            // Nothing is opened on this path: both slots must already hold their scenes.
            xui::UiNavigateToScene(g, ModesSlot(manager, kVersusSceneSlot),
                                   ModesSlot(manager, kVersusBackSceneSlot), kModesAllUsers);
        } else {
            ModesShowRootScene(g, manager);
            ModesResetLayer(g, 1);
            ModesNotifyLayer(g, 1, 1);
        }
        return;
    }
    if (FrontEndHoldFlag() != 0) return;
    ModesOpen(g, manager, ui_data::kFrontEndSceneFile, kFrontEndSceneSlot, 0);
    ScopedFrontEndLock guard(g);
    const uint32_t scene = ModesSlot(manager, kFrontEndSceneSlot);
    xui::UiNavigateForward(g, ModesSlot(manager, kFrontEndParentSceneSlot), 0, scene, kModesAllUsers);
    xui::UiAttachScene(g, scene, kModesAllUsers, 0);
}
TITLE_FUNCTION_SYNTHETIC(LoadFrontEndScenes);

// The manager argument is ignored in favour of GetUiManager, and the title scene byte is set even
// when that returns null.
void ShowTitleScene(Guest& g, uint32_t, uint32_t key) {
    CallGuest(g, GuestAddressOf<&SetTitleSceneByte>(), 1u);
    GuestPtr<UiManager> m = GetUiManager(g);
    if (!m) return;
    const uint32_t manager = m.address();
    if (const uint32_t notice = ModesSlot(manager, kNoticeSceneSlot)) {
        // A notice already in the slot is left first: its answer to message 27 is used as the
        // scene to navigate to.
        const uint32_t back = UiSendQuery27(g, notice);
        ScopedFrontEndLock guard(g);
        xui::UiNavigateToScene(g, notice, back, kModesAllUsers);
    }
    if (m->menu_over_overlay != 0) {
        ScopedFrontEndLock guard(g);
        xui::UiNavigateToScene(g, GetCurrentSceneHandle(g), OverlaySceneHandle(), kModesAllUsers);
    }
    ModesResetLayer(g, kOverlayLayer);

    StackBuffer record(g, sizeof(NoticeSceneInit));
    GuestPtr<NoticeSceneInit> init(record.address());
    std::memset(GuestToHost(init.address()), 0, sizeof(NoticeSceneInit));
    // The localized text is data, never a format: copied as it stands, cut to
    // the field.
    const uint32_t text = LookupLocalizedString(g, m, key);
    // At most 149 characters are read, which with the terminator fills the 150 of the field. A
    // missing text gives an empty string, so the notice scene is still opened, without words.
    const std::u16string wide =
        text ? tern::memory::ReadGuestWide(text, kNoticeTextSize - 1) : std::u16string();
    tern::memory::WriteGuestWide(init.address() + offsetof(NoticeSceneInit, text), wide, kNoticeTextSize);
    init->word = kNoticeWord;

    ModesOpen(g, manager, ui_data::kNoticeSceneFile, kNoticeSceneSlot, init.address());
    ModesShow(g, ModesSlot(manager, kNoticeSceneSlot), kOverlayLayer, kModesAllUsers);
}
TITLE_FUNCTION_SYNTHETIC(ShowTitleScene);

}  // namespace title
