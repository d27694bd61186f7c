// The per-frame routine of the application's user interface, which the render
// thread reaches through the UI frame hook object's table: it empties the
// application request queue, follows the two watched users' sign-in, serves
// the UI manager's pending storage retry and skin reload, keeps the UI
// packages loaded and opens the in-match user scene when a watched controller
// needs it. The UI manager's fields and the mode word are shared with the main
// thread without a lock.

#include <atomic>
#include <cstring>
#include <string>

#include "generated/default/app/app_requests.h"
#include "generated/default/app/app_requests_data.h"
#include "generated/default/app/app_system_events.h"
#include "generated/default/app/entry_call.h"
#include "generated/default/app/title_app.h"
#include "generated/default/app/title_app_data.h"
#include "generated/default/core/system_services.h"
#include "generated/default/menus/front_end_flags.h"
#include "generated/default/ui/ui_packages.h"
#include "generated/default/ui/overlay_scenes.h"
#include "generated/default/ui/progress_storage.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_modes.h"
#include "generated/default/ui/ui_pads.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/users/name_slot_table.h"
#include "generated/default/users/user_manager.h"
#include "runtime/memory/guest_text.h"

namespace title {

namespace {

using namespace app_requests_data;
using UiPtr = GuestPtr<UiManager>;

constexpr uint32_t kWatchedUsers = 2;
constexpr uint32_t kHookPadCount = 4;
constexpr uint32_t kHookAllUsers = 0xFF;
constexpr uint32_t kSkinSlot = 4;             // the skin scene opens into it
constexpr uint32_t kSignOutCompareSlot = 11;  // the scene whose sign-out shows the signed-out scene
constexpr uint32_t kSkinLayer = 3;
constexpr uint8_t kNoSkinSlot = 99;
constexpr uint32_t kSkinTextSize = 150;  // wide characters, terminator included
// A person asks for the user scene with Start. The front end's pad states
// give no button a higher bit than 0x8000, so the bit is Start's. They are
// updated on the main thread at its own pace: a newly pressed bit lasts one
// of its frames and this render-thread routine misses it whenever two of
// them pass between two of its own, so the buttons held are read instead;
// the opener sets the match aside, which keeps a held Start from opening the
// scene again.
constexpr uint32_t kOverlayRequestButton = kUiPadStartBit;
constexpr uint32_t kUiPackages[] = {0, 2, 3};
// UI manager bytes this routine keeps, by their index in its four flags.
constexpr uint32_t kSignedOutLatch = 0;
constexpr uint32_t kOverlayBlocked = 3;
// The pending storage operations.
constexpr int32_t kRetryLoad = 0;
constexpr int32_t kRetrySave = 1;
constexpr int32_t kRetryNone = -1;

int32_t HookAppMode(TitleAppPtr app) {
    return int32_t(ByteSwap(std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(GuestToHost(
                                                          app.address() + offsetof(TitleApp, mode))))
                                .load(std::memory_order_relaxed)));
}

uint8_t ServicesOption(Guest& g) { return CallEntryOf<&GetServicesOptionByte>(g); }

bool SignedOut(Guest& g, int32_t user) { return GetUserState(g, user) == 0; }

void ShowHookScene(Guest& g, UiPtr ui, uint32_t scene) {
    CallEntryOf<&ShowTitleScene>(g, ui.address(), scene);
}

void OpenUserScene(Guest& g, UiPtr ui, uint32_t user) {
    CallEntryOf<&LoadUserScene>(g, ui.address(), uint8_t(user));
}

// The pad table has four entries: an index past them is a controller that is
// not in use.
bool PadInUse(int32_t user) {
    return user >= 0 && uint32_t(user) < kHookPadCount && UiPadStateTable()[user].connected != 0;
}

// A watched user signed out during a match shows the signed-out scene; only
// the first such user does.
void FollowMatchSignOut(Guest& g, UiPtr ui) {
    if (FrontEndHoldFlag() != 0) return;
    for (uint32_t k = 0; k < kWatchedUsers; ++k) {
        const int32_t user = ui->controller[k];
        if (user == kNoController || !SignedOut(g, user)) continue;
        ShowHookScene(g, ui, kSignedOutScene);
        return;
    }
}

// In the front end a watched user who signed out is shown the signed-out
// scene (or the title scene away from the scene that asks) and is no longer
// watched.
void FollowFrontEndSignOut(Guest& g, UiPtr ui) {
    for (uint32_t k = 0; k < kWatchedUsers; ++k) {
        const int32_t user = ui->controller[k];
        if (user == kNoController || !SignedOut(g, user)) continue;
        const bool asking =
            CallEntryOf<&GetCurrentSceneHandle>(g) == uint32_t(ui->scene_handles[kSignOutCompareSlot]);
        ShowHookScene(g, ui, asking ? kSignedOutScene : title_app_data::kTitleSceneName);
        ui->controller[k] = kNoController;
    }
}

// The skin reload waits until the save-game manager answers for its slot;
// the localized text goes into the scene as it stands, never as a format.
void ReloadSkin(Guest& g, UiPtr ui) {
    const uint32_t store = CallEntryOf<&GetNameSlotTable>(g);
    if (store == 0) return;
    StackBuffer result(g, 4);
    CallVirtual(g, store, kNameSlotQueryDefault, uint32_t(ui->scene_flag_99), result.address());
    if (Load8(result.address()) == 0) return;

    const uint32_t text = CallEntryOf<&LookupLocalizedString>(g, ui, kSkinKey);
    StackBuffer buffer(g, 2 * kSkinTextSize);
    const std::u16string wide =
        text ? tern::memory::ReadGuestWide(text, kSkinTextSize - 1) : std::u16string();
    tern::memory::WriteGuestWide(buffer.address(), wide, kSkinTextSize);
    const uint32_t scene_word = ui.address() + uint32_t(offsetof(UiManager, scene_handles)) + 4 * kSkinSlot;
    CallEntryOf<&BuildResourcePathAndOpen>(g, kMessageScenePath, scene_word, buffer.address());
    CallEntryOf<&ShowSceneInLayer>(g, Load32(scene_word), kSkinLayer, kHookAllUsers);
    ui->scene_flag = 0;
    ui->scene_flag_99 = kNoSkinSlot;
}

// The storage operation the save-game manager refused is retried once the
// system's services option has come and gone.
void ServeStorageRetry(Guest& g, UiPtr ui) {
    // The save thread sets the flag (after the operation), so it is read whole here.
    if (StorageRetry(ui).load() != 0 && ServicesOption(g) != 0) {
        ui->spare_byte2 = 1;
        StorageRetry(ui).store(0);
    }
    if (ui->spare_byte2 == 0 || ServicesOption(g) != 0) return;
    ui->spare_byte2 = 0;
    const int32_t operation = ui->storage_retry_operation;
    if (operation == kRetryLoad)
        CallEntryOf<&LoadProgressRecords>(g, ui, uint8_t(int32_t(ui->controller[0])));
    else if (operation == kRetrySave)
        CallEntryOf<&StartProgressSaveThread>(g, ui.address(), uint8_t(0));
    ui->storage_retry_operation = kRetryNone;
}

// Player one's progress is loaded again when they sign back in.
void FollowPlayerOne(Guest& g, UiPtr ui) {
    const int32_t user = ui->controller[0];
    if (ui->versus_flag == 0 || user == kNoController) return;
    uint8_t& latch = ui->four_flags[kSignedOutLatch];
    if (latch == 0) {
        if (SignedOut(g, user)) latch = 1;
    } else if (!SignedOut(g, user)) {
        CallEntryOf<&LoadProgressRecords>(g, ui, uint8_t(user));
        latch = 0;
    }
}

bool OverlayMayOpen(UiPtr ui) {
    return OverlaySceneByte(ui).load() != 0 && FrontEndHoldFlag() == 0 && ui->four_flags[kOverlayBlocked] == 0;
}

// In a running match: the user scene for everyone while the system's services
// option is up, for a watched user whose controller is not in use, and for a
// watched user who asks for it on their pad.
void OpenMatchUserScenes(Guest& g, TitleAppPtr app, UiPtr ui) {
    if (HookAppMode(app) == kAppMatchRunning && ServicesOption(g) != 0 && OverlayMayOpen(ui)) {
        OverlaySceneByte(ui).store(0);
        OpenUserScene(g, ui, kHookAllUsers);
    }
    for (uint32_t k = 0; k < kWatchedUsers; ++k) {
        const int32_t user = ui->controller[k];
        if (user == kNoController || HookAppMode(app) != kAppMatchRunning || PadInUse(user)) continue;
        if (!OverlayMayOpen(ui)) continue;
        OverlaySceneByte(ui).store(0);
        OpenUserScene(g, ui, uint32_t(user));
    }
    // The scene sets the match aside, which keeps the next frame from opening
    // it again.
    GuestPtr<UiPadState> pads = UiPadStateTable();
    for (uint32_t i = 0; i < kHookPadCount; ++i) {
        if (pads[i].connected == 0 || HookAppMode(app) != kAppMatchRunning || OverlaySceneByte(ui).load() == 0)
            continue;
        if ((uint32_t(pads[i].buttons) & kOverlayRequestButton) == 0) continue;
        const int32_t user = int32_t(uint32_t(pads[i].user_index));
        if ((user == ui->controller[0] || user == ui->controller[1]) && FrontEndHoldFlag() == 0)
            OpenUserScene(g, ui, uint32_t(user));
    }
}

}  // namespace

void UpdateUiFrameHook(Guest& g, uint32_t) {
    const TitleAppPtr app = TheTitleApp();
    ProcessAppRequests(g, app);
    const UiPtr ui = GetUiManager(g);
    if (!ui) return;

    if (FrontEndHoldFlag() != 0 && HookAppMode(app) == kAppMatchRunning)
        CallEntryOf<&RefreshUserSlotsFromUi>(g, app, uint32_t(kAppMatchGated));
    ServeStorageRetry(g, ui);

    const int32_t mode = HookAppMode(app);
    if (mode == kAppMatchRunning || mode == kAppMatchGated) FollowMatchSignOut(g, ui);
    if (mode == kAppFrontEnd) {
        if (ui->scene_flags_a[1] != 0) FollowFrontEndSignOut(g, ui);
        if (ui->scene_flag != 0 && HookAppMode(app) == kAppFrontEnd) ReloadSkin(g, ui);
    }
    FollowPlayerOne(g, ui);
    for (uint32_t package : kUiPackages) CallEntryOf<&LoadUiPackage>(g, package);
    OpenMatchUserScenes(g, app, ui);
}
TITLE_FUNCTION(0x820e8b38, UpdateUiFrameHook);

}  // namespace title
