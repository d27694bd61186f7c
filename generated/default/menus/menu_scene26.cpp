/*
 * Fills and drives a scene about one player. OnInit uses the creation record and the UI manager to
 * find side, team and player, writes the texts and notes whether the online manager has a nonzero
 * state. Two paths then lead to the continue scene: offline, OnPress opens it or puts a message
 * scene first; online, OnTransitionEnd starts an exit animation and OnTimelineEnd opens the scene
 * when that ends. The object's online byte picks the path, and awaiting_message tells the leaving
 * transition whether to request a front-end reload.
 */
#include "generated/default/menus/menu_scene26.h"

#include <cstring>

#include "generated/default/app/app_system_events.h"
#include "generated/default/app/entry_call.h"
#include "generated/default/app/front_end_texts.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/app/title_app.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/menus/front_end_flags.h"
#include "generated/default/menus/menu_scene08.h"
#include "generated/default/menus/menu_scene11.h"
#include "generated/default/menus/schedule_texts.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/scenes/localized_text.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/scenes/transition_handler.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/named_elements.h"
#include "generated/default/ui/roster_images.h"
#include "generated/default/ui/text_format.h"
#include "generated/default/ui/ui_manager.h"

namespace title {

namespace {

constexpr uint32_t kFeaturedVtable = scenes_data::SceneVtable(24);
// The pause menu's object: its table word, and the byte that makes it skip its own refresh.
constexpr uint32_t kPauseMenuVtable = scenes_data::SceneVtable(0);
// Byte offset from the start of the pause menu's object. It means something for that class alone,
// so the object's table word has to be checked before the byte is written.
constexpr uint32_t kPauseMenuHoldByte = 8;
// Indices into MenuScene26Object::children and, at the same time, offsets from
// kFeaturedTeamText1Id in the schedule texts, so the order must match both. The three figures take
// 6, 7 and 8, which puts the continue button at 9 and the exit element at 10, the last of the
// kFeaturedChildren entries.
enum FeaturedChildIndex : uint32_t {
    kFeaturedTeamText1Child,
    kFeaturedTeamText2Child,
    kFeaturedTeamText3Child,
    kFeaturedPictureChild,
    kFeaturedFirstNameChild,
    kFeaturedLastNameChild,
    kFeaturedFigure1Child,
    kFeaturedContinueChild = kFeaturedFigure1Child + 3,
    kFeaturedExitChild,
};
// Counts 16-bit characters; the buffer adds one more, so 255 characters take 2 * 256 = 512 bytes.
constexpr uint32_t kFeaturedTeamChars = 255;
constexpr uint32_t kFeaturedFigureChars = 5;
constexpr uint32_t kFeaturedRefreshMode = 2;
// The featured slot numbers both sides in one run: 0 to 9 belong to side A, and side B starts at
// 10.
constexpr uint32_t kSideBFirstSlot = 10;

GuestPtr<MenuScene26Object> Featured(uint32_t object) { return GuestPtr<MenuScene26Object>(object); }

// Compares identifiers rather than handles, so it needs no bound children array.
bool IsFeaturedChild(Guest& g, uint32_t element, uint32_t child) {
    return IdIsScheduleText(ElementIdOf(g, element),
                            ScheduleTextAt(ScheduleText::kFeaturedTeamText1Id, child));
}

// Shared end of both paths: the offline button press and the online exit animation.
void OpenContinueScene(Guest& g, GuestPtr<MenuScene26Object> featured) {
    OpenSceneAndNavigate(g, featured->head.element, SceneText::kContinueSceneFile,
                         SceneHandleWord(g, SceneHandleName::kContinue), 0, 0, kAnyUser);
}

// The team of a side record: the table entry its short name names, 0 when none.
uint32_t FeaturedTeamOf(Guest& g, uint32_t side_record) {
    // A missing side record has to be caught here, because the short name's address is computed
    // from the record's own.
    if (side_record == 0) return 0;
    return TeamRecordOfId(
        LookupNameId(g, GuestPtr<RosterTeam>(side_record).At(&RosterTeam::short_name).address()));
}

// The three texts are made from the same short name and differ only in their format. One buffer
// serves them all and is overwritten on each turn.
void ShowFeaturedTeam(Guest& g, GuestPtr<MenuScene26Object> featured, GuestPtr<RosterTeam> team) {
    const uint32_t short_name = team.At(&RosterTeam::short_name).address();
    StackBuffer text(g, 2 * (kFeaturedTeamChars + 1));
    const std::pair<uint32_t, ScheduleText> order[] = {
        {kFeaturedTeamText2Child, ScheduleText::kFeaturedTeamFormat1},
        {kFeaturedTeamText3Child, ScheduleText::kFeaturedTeamFormat2},
        {kFeaturedTeamText1Child, ScheduleText::kFeaturedTeamFormat3},
    };
    for (const auto& [child, format] : order) {
        FormatText(g, text.address(), int32_t(kFeaturedTeamChars), ScheduleTextAddress(format), short_name);
        xui::UiSetText(featured->children[child], text.address());
    }
}

}  // namespace

uint32_t MenuScene26::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    const uint32_t data = MessageData(message);
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgInit:
            return OnInit(g, object, data);
        case xui::kMsgNotify:
            if (MessageWord(message, 0) != xui::kNotifyPress) return 0;
            return OnPress(g, object, MessageWord(message, 1), MessageWord(message, 3), HandledWord(message));
        case xui::kMsgTimelineEnd:
            return OnTimelineEnd(g, object, MessageWord(message, 0), HandledWord(message));
        case xui::kMsgTransitionStart:
            // The result of the transition handler is dropped; this scene reports 0 whatever it
            // returns.
            HandleTransitionStart(g, object, data, HandledWord(message));
            return 0;
        case xui::kMsgTransitionEnd:
            return OnTransitionEnd(g, object, data);
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene26::ProcessMessage);

uint32_t MenuScene26::OnInit(Guest& g, uint32_t object, uint32_t data) {
    GuestPtr<MenuScene26Object> featured = Featured(object);
    // The init data is the address of a word that in turn holds the record's address, so either of
    // the two can be 0.
    GuestPtr<FeaturedPlayerRecord> record(data ? Load32(data) : 0u);
    // The assertion reports a missing record, yet the code below also copes with one: record_byte
    // becomes 0 and side B is used.
    AssertMsg(g, record ? 1u : 0u, ScheduleTextAddress(ScheduleText::kFeaturedNoRecord));
    CallEntryOf<&RefreshUserSlotsFromUi>(g, TheTitleApp().address(), kFeaturedRefreshMode);
    // Binds kFeaturedChildren consecutive identifiers to the array in one run, which is why
    // FeaturedChildIndex may not be reordered on its own.
    BindScheduleChildRun(g, featured->head.element, featured.At(&MenuScene26Object::children).address(),
                         ScheduleText::kFeaturedTeamText1Id, kFeaturedChildren);
    featured->online = 0;
    featured->record_byte = record ? record->kept : 0;

    if (GuestPtr<UiManager> manager = GetUiManager(g)) {
        const bool side_a = record && record->side_a != 0;
        // Turns the shared slot number into an index within the side's team. For side B, slot 13
        // gives 3, while slot 4 gives -6; the value is signed so that the range check below can
        // reject such a mismatch.
        const int32_t slot =
            int32_t(uint32_t(FeaturedPlayerSlot(*manager))) - (side_a ? 0 : int32_t(kSideBFirstSlot));
        GuestPtr<RosterTeam> team(FeaturedTeamOf(g, SideTeamRecord(*manager, side_a ? 0 : 1)));
        if (team) {
            ShowFeaturedTeam(g, featured, team);
            // A slot outside the team's ten players shows no player.
            GuestPtr<RosterPlayer> player(
                slot >= 0 && slot < int32_t(kTeamPlayerCount) ? uint32_t(team->players[uint32_t(slot)]) : 0u);
            // An empty entry or a slot out of range leaves the picture and both names as the scene
            // file set them; the team texts are already filled in.
            if (player) {
                const uint32_t first = player.At(&RosterPlayer::first_name).address();
                const uint32_t last = player.At(&RosterPlayer::last_name).address();
                SetElementTextFromEntry(g, manager.address(), featured->children[kFeaturedPictureChild],
                                        first, last);
                xui::UiSetControlText(featured->children[kFeaturedFirstNameChild], first);
                xui::UiSetControlText(featured->children[kFeaturedLastNameChild], last);
            }
        }
        StackBuffer text(g, 2 * (kFeaturedFigureChars + 1));
        // The figures depend on the UI manager alone, so they are shown even when no team or
        // player was found. Figure i goes to child 6 + i.
        for (uint32_t i = 0; i < 3; ++i) {
            FormatText(g, text.address(), int32_t(kFeaturedFigureChars),
                       ScheduleTextAddress(ScheduleText::kFeaturedFigureFormat),
                       int32_t(uint32_t(FeaturedFigure(*manager, i))));
            xui::UiSetControlText(featured->children[kFeaturedFigure1Child + i], text.address());
        }
    }
    featured->awaiting_message = 0;
    const uint32_t online_manager = GetOnlineManager(g);
    // Without an online manager, or with its state at 0, the online byte keeps the 0 set above and
    // the continue button stays in use.
    if (online_manager && OnlineManagerPtr(online_manager)->state != 0u) {
        featured->online = 1;
        xui::UiSendShowMessage(g, featured->children[kFeaturedContinueChild], 0);
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene26::OnInit);

uint32_t MenuScene26::OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t, uint32_t handled) {
    GuestPtr<MenuScene26Object> featured = Featured(object);
    if (!IsFeaturedChild(g, source, kFeaturedContinueChild)) return 0;
    // A press on continue is consumed even online, where it has no further effect because the exit
    // animation moves the scene on.
    Store32(handled, 1);
    if (featured->online != 0) return 0;

    // Only the pause menu has the hold byte; another scene in that slot is left alone.
    StackBuffer menu(g, 4);
    // Cleared first, so that a lookup which stores nothing leaves 0 here and not an old stack
    // value.
    Store32(menu.address(), 0);
    const uint32_t secondary = SceneHandle(g, SceneHandleName::kSecondaryMenu);
    // A negative result means the lookup failed; the object address is read only after a result of
    // 0 or more.
    if (secondary != 0 && int32_t(xui::UiLookupObject(secondary, menu.address())) >= 0) {
        const uint32_t object_address = Load32(menu.address());
        if (object_address != 0 && Load32(object_address) == kPauseMenuVtable)
            Store8(object_address + kPauseMenuHoldByte, 1);
    }

    GuestPtr<UiManager> manager = GetUiManager(g);
    if (manager && ScheduleModeFlag(*manager) != 0 &&
        xapi::UserGetSigninState(g, uint32_t(int32_t(ActiveUserIndex(*manager)))) != xapi::kSignedInOnline) {
        const uint32_t record = AllocTracked(g, sizeof(MessageSceneRecord));
        // When the allocation fails neither scene is opened. Nothing has been changed in this
        // scene yet, so a later press can try again.
        if (record == 0) return 0;
        // Fields of the record that are not filled in below have to read as 0.
        std::memset(GuestToHost(record), 0, sizeof(MessageSceneRecord));
        // Set before the message scene is opened, so that the leaving transition this may start
        // already finds it and raises no reload request.
        featured->awaiting_message = 1;
        CopyLocalizedText(
            record, kMessageTextChars,
            LookupLocalizedString(g, manager, ScheduleTextAddress(ScheduleText::kFeaturedNotSignedInKey)));
        GuestPtr<MessageSceneRecord>(record)->kind = kMessageSecondContinues;
        OpenSceneAndNavigate(g, featured->head.element, SceneText::kMessageSceneFile,
                             SceneHandleWord(g, SceneHandleName::kMessage), record, 0, kAnyUser);
        // The record exists only for the duration of the open call; its address must not be kept
        // beyond this point.
        FreeTracked(g, record);
        return 0;
    }
    OpenContinueScene(g, featured);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene26::OnPress);

uint32_t MenuScene26::OnTimelineEnd(Guest& g, uint32_t object, uint32_t element, uint32_t) {
    GuestPtr<MenuScene26Object> featured = Featured(object);
    // Timelines of other elements can end in this scene too, so the element is checked. Offline
    // the button alone opens the continue scene, and a finished timeline is ignored.
    if (featured->online != 0 && IsFeaturedChild(g, element, kFeaturedExitChild))
        OpenContinueScene(g, featured);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene26::OnTimelineEnd);

uint32_t MenuScene26::OnTransitionEnd(Guest& g, uint32_t object, uint32_t data) {
    GuestPtr<MenuScene26Object> featured = Featured(object);
    switch (data ? Load32(data) : 0u) {
        case xui::kTransitionEnter:
            // The exit animation starts once the scene has fully entered. Its end comes back as a
            // timeline message to OnTimelineEnd, which completes the online path.
            if (featured->online != 0)
                PlayNamedAnimation(g, featured->children[kFeaturedExitChild],
                                   ScheduleTextAddress(ScheduleText::kFeaturedExitAnimation), 0);
            return 0;
        case xui::kTransitionLeave:
            // While the message scene is up, its second button opens the continue scene itself.
            if (featured->awaiting_message == 0) RaiseAppRequest(AppRequest::kFrontEndReload);
            // Set on leaving in either case, whether or not a reload was requested.
            xui::UiSetElementFlag(featured->head.element, 1);
            return 0;
        case xui::kTransitionBack:
            // Returning here ends the wait only if the front-end flag was 1. Otherwise
            // awaiting_message stays set, and the next leaving transition still raises no reload
            // request.
            if (TestAndClearFrontEndFlag(g) == 1) featured->awaiting_message = 0;
            return 0;
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene26::OnTransitionEnd);

KEL_SCENE_CLASS_BODY(MenuScene26, kFeaturedVtable)

}  // namespace title
