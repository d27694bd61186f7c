// The UI frame hook routine, reached the way the render thread reaches it,
// with the UI manager set up per case: the storage retry, the skin reload, the
// watched users' sign-out scenes and the in-match user scene.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/app/app_requests.h"
#include "generated/default/app/title_app.h"
#include "generated/default/core/system_services.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/objects/ui_frame_hook_object.h"
#include "generated/default/scenes/scenes_data.h"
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
#include "tests/app/app_entry_fakes.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
using app_test::CallLog;
using app_test::Note;
using HookCalls = std::vector<std::string>;

// HookFakeOpen hands this out as the opened scene, and the "skin" line must show it again, in
// decimal, as 4660.
constexpr uint32_t kSkinHandle = 0x1234;

uint8_t g_services_option = 0;
uint32_t g_current_scene = 0;
uint8_t g_slot_answer = 0;
uint32_t g_localized = 0;
uint32_t g_store = 0;

uint8_t HookFakeServices(Guest&) { return g_services_option; }
uint32_t HookFakeCurrentScene(Guest&) { return g_current_scene; }
void HookFakeLoad(Guest&, GuestPtr<UiManager>, uint8_t user) { Note("load " + std::to_string(user)); }
void HookFakeSave(Guest&, uint32_t, uint8_t finish) { Note("save " + std::to_string(finish)); }
void HookFakeShow(Guest&, uint32_t, uint32_t key) { Note("show " + app_test::WideKey(key)); }
void HookFakePackage(Guest&, uint32_t index) { Note("package " + std::to_string(index)); }
void HookFakeUserScene(Guest&, uint32_t, uint8_t user) { Note("user scene " + std::to_string(user)); }
uint32_t HookFakeStore(Guest&) { return g_store; }
uint32_t HookFakeLocalized(Guest&, GuestPtr<UiManager>, uint32_t) { return g_localized; }
uint32_t HookFakeOpen(Guest&, uint32_t name, uint32_t out, uint32_t init) {
    // The log takes the length and the first four characters of the text, enough to show both
    // where it was cut and whether its format marks were left alone.
    const std::string text = app_test::WideKey(init);
    Note("open " + app_test::WideKey(name) + " " + std::to_string(text.size()) + " " + text.substr(0, 4));
    Store32(out, kSkinHandle);
    return 0;
}
uint32_t HookFakeShowInLayer(Guest&, uint32_t scene, uint32_t layer, uint32_t user) {
    Note("skin " + std::to_string(scene) + " " + std::to_string(layer) + " " + std::to_string(user));
    return 0;
}
uint32_t HookFakeSlotQuery(Guest&, uint32_t, uint32_t slot, uint32_t result) {
    Note("query " + std::to_string(slot));
    // The answer travels in the result byte. The return value is 0 either way, so the byte alone
    // can tell the hook to go on.
    Store8(result, g_slot_answer);
    return 0;
}
// Unlike the other fakes, which go in through Replace, this one is reached by the guest address
// that the fixture stores in a function table.
TITLE_FUNCTION_SYNTHETIC(HookFakeSlotQuery);

// A frame is run by calling the hook object through its vtable slot, with recorders in place of
// the scene, storage and package functions. User, UI and app state lives in guest memory, so a
// test sets fields, runs frames one at a time, and checks the calls made and the fields changed.
class UiFrameHook : public test::GuestFixture {
  protected:
    UiFrameHook() {
        CallLog().clear();
        g_services_option = 0;
        g_current_scene = 0;
        g_slot_answer = 0;
        g_localized = 0;
        ConstructTitleApp(guest(), kTitleApp);
        fakes_.Replace<&GetServicesOptionByte, &HookFakeServices>();
        fakes_.Replace<&GetCurrentSceneHandle, &HookFakeCurrentScene>();
        fakes_.Replace<&LoadProgressRecords, &HookFakeLoad>();
        fakes_.Replace<&StartProgressSaveThread, &HookFakeSave>();
        fakes_.Replace<&ShowTitleScene, &HookFakeShow>();
        fakes_.Replace<&LoadUiPackage, &HookFakePackage>();
        fakes_.Replace<&LoadUserScene, &HookFakeUserScene>();
        fakes_.Replace<&LookupLocalizedString, &HookFakeLocalized>();
        fakes_.Replace<&BuildResourcePathAndOpen, &HookFakeOpen>();
        fakes_.Replace<&ShowSceneInLayer, &HookFakeShowInLayer>();
        // A user manager with a record for each slot is made the current one, so SignIn can change
        // a user's state directly.
        users_ = GuestPtr<UserManager>(Alloc(sizeof(UserManager)));
        for (uint32_t i = 0; i < kUserSlotCount; ++i)
            users_->records[i] = GuestPtr<UserRecord>(Alloc(sizeof(UserRecord)));
        Store32(user_manager_data::kCurrentManager, users_.address());
        ui_ = GetUiManager(guest());
        // No user is watched at first, so the sign-out steps do nothing until a test fills in a
        // controller.
        ui_->controller[0] = kNoController;
        ui_->controller[1] = kNoController;
        // The save-game manager: slot 3 answers g_slot_answer.
        const uint32_t table = Alloc(4 * 16);
        Store32(table + 4 * kNameSlotQueryDefault, GuestAddressOf<&HookFakeSlotQuery>());
        g_store = Alloc(sizeof(NameSlotTable));
        Store32(g_store, table);
        fakes_.Replace<&GetNameSlotTable, &HookFakeStore>();
        // The hook object the render thread calls through.
        hook_ = Alloc(sizeof(RenderObject));
        Store32(hook_, objects_data::kUiFrameHookVtable);
    }
    // The hold flag lies at a fixed address and turns a running match into a gated one, so it is
    // lowered after each test.
    ~UiFrameHook() override { Store8(scenes_data::kFrontEndHoldFlag, 0); }

    TitleAppPtr app() { return TheTitleApp(); }
    // One frame of the hook; what it called besides the package loads, which
    // every frame makes.
    HookCalls Frame() {
        CallLog().clear();
        CallVirtual(guest(), hook_, kRenderFrameHookSlot);
        HookCalls calls;
        for (const std::string& call : CallLog())
            if (call.rfind("package ", 0) != 0) calls.push_back(call);
        return calls;
    }
    void SignIn(uint32_t user, bool in) { users_->records[user]->state = in ? 1 : 0; }
    // `held`: the buttons down; none of them newly pressed (the main thread
    // may have updated the states again since the press).
    void SetPad(uint32_t i, bool connected, uint32_t held = 0, uint32_t user = 0) {
        GuestPtr<UiPadState> pad = UiPadStateTable() + int32_t(i);
        pad->connected = connected ? 1 : 0;
        pad->buttons = held;
        pad->newly_pressed = 0;
        pad->user_index = user;
    }

    app_test::EntryFakes fakes_;
    GuestPtr<UserManager> users_;
    GuestPtr<UiManager> ui_;
    uint32_t hook_ = 0;
};

TEST_F(UiFrameHook, EveryFrameServesTheRequestsAndLoadsThePackagesInOrder) {
    PostAppRequest8(guest(), app(), 1);
    CallLog().clear();
    // Called directly because Frame() drops the package lines, which are checked here. The posted
    // request must be served before the packages load.
    CallVirtual(guest(), hook_, kRenderFrameHookSlot);
    EXPECT_EQ(CallLog(), (HookCalls{"show joinnone", "package 0", "package 2", "package 3"}));
    EXPECT_EQ(uint32_t(app()->requests.head), 0u);
}

TEST_F(UiFrameHook, APendingStorageRetryIsServedOnceWhenTheServicesOptionHasGone) {
    struct Case {
        int32_t operation;
        HookCalls served;
    };
    // Operation 0 loads the records of the user in controller[0], here 1; operation 1 starts a
    // save with finish 0.
    for (const Case& c : {Case{0, {"load 1"}}, Case{1, {"save 0"}}}) {
        SCOPED_TRACE(c.operation);
        ui_->controller[0] = 1;
        ui_->storage_retry = 1;
        ui_->storage_retry_operation = c.operation;
        g_services_option = 0;
        EXPECT_TRUE(Frame().empty()) << "not armed while the option was never up";
        // While the option is up, the request moves from storage_retry to spare_byte2. When the
        // option drops, the operation is served once and its field becomes -1.
        g_services_option = 1;
        EXPECT_TRUE(Frame().empty());
        EXPECT_EQ(ui_->spare_byte2, 1) << "armed";
        EXPECT_EQ(ui_->storage_retry, 0);
        EXPECT_TRUE(Frame().empty()) << "waits while the option is up";
        g_services_option = 0;
        EXPECT_EQ(Frame(), c.served);
        EXPECT_EQ(int32_t(ui_->storage_retry_operation), -1);
        EXPECT_TRUE(Frame().empty()) << "once";
    }
}

TEST_F(UiFrameHook, ASkinReloadIsRetriedUntilTheSlotQueryAnswersAndItsTextIsNoFormat) {
    // The text has 4 + 300 = 304 characters and opens with format marks. The scene must get 149 of
    // them, still starting with "%s%n", which shows that the text was cut and copied, not used as
    // a format.
    g_localized = GuestWideText(u"%s%n" + std::u16string(300, u'x'));
    ui_->scene_flag = 1;
    ui_->scene_flag_99 = 5;
    // While the answer byte is 0, the query is repeated each frame and scene_flag stays set, so
    // the request is not lost.
    for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(Frame(), (HookCalls{"query 5"})) << frame;
    EXPECT_EQ(ui_->scene_flag, 1);
    g_slot_answer = 1;
    EXPECT_EQ(Frame(), (HookCalls{"query 5", "open message.scn 149 %s%n", "skin 4660 3 255"}));
    EXPECT_EQ(ui_->scene_flag, 0);
    EXPECT_EQ(ui_->scene_flag_99, 99);
    EXPECT_TRUE(Frame().empty());

    // Only in the front end.
    ui_->scene_flag = 1;
    // The flag is set again, yet in a running match not even the slot query may be made.
    app()->mode = kAppMatchRunning;
    EXPECT_TRUE(Frame().empty());
}

TEST_F(UiFrameHook, WithBothWatchedUsersNoneTheUserStepsDoNothing) {
    // Each of these flags takes part in a user step tested below. With both controllers still at
    // kNoController they must have no effect in any of the three modes.
    ui_->scene_flags_a[1] = 1;
    ui_->versus_flag = 1;
    ui_->overlay_scene_byte = 1;
    for (int32_t mode : {kAppFrontEnd, kAppMatchRunning, kAppMatchGated}) {
        SCOPED_TRACE(mode);
        app()->mode = mode;
        EXPECT_TRUE(Frame().empty());
        EXPECT_EQ(int32_t(ui_->controller[0]), kNoController);
        EXPECT_EQ(ui_->four_flags[0], 0) << "no sign-out latched";
    }
}

TEST_F(UiFrameHook, ASignedOutWatchedUserIsShownItsScene) {
    struct Case {
        const char* name;
        int32_t mode;
        uint8_t hold, front_end_return;
        bool on_compared_scene;
        HookCalls calls;
        int32_t first_after;
    };
    // Nobody is signed in, so users 0 and 2 both count as signed out. A match that is not held
    // shows the scene once and keeps controller[0]. The front end with its return flag set handles
    // both users, which gives two calls, and leaves 99 in controller[0].
    const Case cases[] = {
        {"match: the first signed-out user only", kAppMatchRunning, 0, 0, false, {"show signedout"}, 0},
        {"gated match", kAppMatchGated, 0, 0, false, {"show signedout"}, 0},
        {"held match", kAppMatchGated, 1, 0, false, {}, 0},
        {"front end on the compared scene",
         kAppFrontEnd,
         0,
         1,
         true,
         {"show signedout", "show signedout"},
         99},
        {"front end elsewhere", kAppFrontEnd, 0, 1, false, {"show title", "show title"}, 99},
        {"front end without return", kAppFrontEnd, 0, 0, false, {}, 0},
    };
    // Stored in scene_handles[11] and compared with the current scene: an equal handle leads to
    // "signedout", while 0x6000 leads to "title".
    const uint32_t compared = 0x5000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app()->mode = c.mode;
        ui_->controller[0] = 0;
        ui_->controller[1] = 2;
        ui_->scene_flags_a[1] = c.front_end_return;
        ui_->scene_handles[11] = compared;
        g_current_scene = c.on_compared_scene ? compared : 0x6000;
        Store8(scenes_data::kFrontEndHoldFlag, c.hold);
        EXPECT_EQ(Frame(), c.calls);
        EXPECT_EQ(int32_t(ui_->controller[0]), c.first_after);
    }
}

TEST_F(UiFrameHook, AHeldRunningMatchIsGated) {
    app()->mode = kAppMatchRunning;
    Store8(scenes_data::kFrontEndHoldFlag, 1);
    Frame();
    EXPECT_EQ(int32_t(app()->mode), kAppMatchGated);
}

TEST_F(UiFrameHook, PlayerOneSigningBackInReloadsTheirProgress) {
    ui_->versus_flag = 1;
    ui_->controller[0] = 3;
    // Being signed in causes no call. Signing out sets four_flags[0], also without a call, and
    // that latch is what tells a returning user from one who was there all along. Signing in again
    // loads the progress of user 3 and clears it.
    SignIn(3, true);
    EXPECT_TRUE(Frame().empty());
    SignIn(3, false);
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(ui_->four_flags[0], 1);
    EXPECT_TRUE(Frame().empty());
    SignIn(3, true);
    EXPECT_EQ(Frame(), (HookCalls{"load 3"}));
    EXPECT_EQ(ui_->four_flags[0], 0);
}

TEST_F(UiFrameHook, TheUserSceneOpensAtMostOncePerArming) {
    // Everyone is signed in, so that no "show signedout" lines mix with the user scenes being
    // tested.
    for (uint32_t u = 0; u < kUserSlotCount; ++u) SignIn(u, true);
    app()->mode = kAppMatchRunning;
    SetPad(0, true);

    // The services option: for every user.
    ui_->overlay_scene_byte = 1;
    g_services_option = 1;
    EXPECT_EQ(Frame(), (HookCalls{"user scene 255"}));
    EXPECT_EQ(ui_->overlay_scene_byte, 0);
    EXPECT_TRUE(Frame().empty());
    g_services_option = 0;

    // Watched users without a controller in use: only the first gets it.
    ui_->controller[0] = 1;
    ui_->controller[1] = 2;
    ui_->overlay_scene_byte = 1;
    EXPECT_EQ(Frame(), (HookCalls{"user scene 1"}));
    EXPECT_TRUE(Frame().empty());
    // Index 4 lies past the four pads (and is no signed-in user).
    ui_->controller[0] = kNoController;
    ui_->controller[1] = 4;
    ui_->overlay_scene_byte = 1;
    EXPECT_EQ(Frame(), (HookCalls{"show signedout", "user scene 4"}));

    // A user whose pad is in use gets none; a blocked overlay opens for nobody.
    ui_->controller[0] = 0;
    ui_->controller[1] = kNoController;
    ui_->overlay_scene_byte = 1;
    EXPECT_TRUE(Frame().empty());
    // User 2 has no connected pad and would get the scene, so four_flags[3] is what holds it back.
    // The overlay byte stays 1, so the arming is not used up.
    ui_->controller[1] = 2;
    ui_->four_flags[3] = 1;
    EXPECT_TRUE(Frame().empty());
    EXPECT_EQ(ui_->overlay_scene_byte, 1);
}

// Asked for with Start on a watched user's pad, the scene opens every frame
// the overlay stays armed: the opener itself sets the match aside.
TEST_F(UiFrameHook, AWatchedUserAsksForTheUserSceneOnTheirPad) {
    for (uint32_t u = 0; u < kUserSlotCount; ++u) SignIn(u, true);
    app()->mode = kAppMatchRunning;
    ui_->controller[0] = 0;
    ui_->controller[1] = 1;
    ui_->four_flags[3] = 1;  // steps 9 and 10 blocked
    ui_->overlay_scene_byte = 1;
    // Three pads each fail for one reason: pad 0 holds other buttons, pad 2 belongs to user 3, and
    // pad 3 is not connected. Pad 1 is left, so the scene opens for user 1. Start is only held
    // there, not newly pressed, and that has to be enough.
    SetPad(0, true, 0x4000 | 0x0001, 0);  // A and up: no request
    SetPad(1, true, kUiPadStartBit, 1);
    SetPad(2, true, kUiPadStartBit, 3);  // not watched
    SetPad(3, false, kUiPadStartBit, 0);
    EXPECT_EQ(Frame(), (HookCalls{"user scene 1"}));
    EXPECT_EQ(Frame(), (HookCalls{"user scene 1"}));
    // The pads are unchanged, so it is the held, gated match that makes the hook ignore Start.
    Store8(scenes_data::kFrontEndHoldFlag, 1);
    app()->mode = kAppMatchGated;
    EXPECT_TRUE(Frame().empty());
}

}  // namespace
