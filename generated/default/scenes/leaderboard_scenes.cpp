/*
 * Runs the leaderboard screens as three scenes: one with the lists and the read request, one with
 * the tabs and filter mode, and one that browses teams. They share state through words in guest
 * memory: the list and tab scene instances, the filter mode and the team index. A change of tab,
 * filter or team only arms a request on the list scene; that scene's render tick starts the read
 * once a delay has passed since the last change. The list scene must therefore exist before a read
 * can be armed.
 */
#include "generated/default/scenes/leaderboard_scenes.h"

#include <cstring>
#include <utility>

#include "generated/default/app/front_end_texts.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/gfx/title_clock.h"
#include "generated/default/online/leaderboard_service.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/scenes/leaderboard_texts.h"
#include "generated/default/scenes/localized_text.h"
#include "generated/default/scenes/matchup_caption_scene.h"
#include "generated/default/scenes/press_handler.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scene_instance_word.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/scenes/transition_handler.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xapi/xapi_system_screens.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/named_elements.h"
#include "generated/default/ui/text_format.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_messages.h"

namespace title {

namespace {

using namespace leaderboard_data;

// Each address is used twice: the constructors store it in their objects, and the data table at
// the end puts the message handler there.
constexpr uint32_t kListSceneVtable = scenes_data::SceneVtable(16);
constexpr uint32_t kTeamBrowserVtable = scenes_data::SceneVtable(27);
constexpr uint32_t kTabSceneVtable = scenes_data::SceneVtable(28);

constexpr uint16_t kKeyRightShoulder = 0x5804;
constexpr uint16_t kKeyLeftShoulder = 0x5805;
constexpr uint16_t kKeyPadLeft = 0x5812;
constexpr uint16_t kKeyPadRight = 0x5813;
constexpr uint16_t kKeyStickRight = 0x5822;
constexpr uint16_t kKeyStickLeft = 0x5823;

constexpr int32_t kFilterModes = 3;
constexpr int32_t kLastTab = 3;
constexpr int32_t kLastTeam = 29;
// Team views follow the three views of tabs 0 to 2, so team 0 reads view 4 and team 29 reads view
// 33.
constexpr int32_t kTeamViewBase = 4;
// A count whose bytes do not fit in 32 bits.
constexpr int32_t kMostValues = 0x3FFFFFFF;
constexpr int32_t kTextChars = 255;
constexpr uint32_t kNumberChars = 16;
constexpr uint32_t kCountLabelChars = 30;

uint32_t LbText(LeaderboardText text) { return LeaderboardTextAddress(text); }

GuestPtr<MenuScene18Object> LeaderboardListScene(uint32_t object) {
    return GuestPtr<MenuScene18Object>(object);
}
GuestPtr<MenuScene30Object> LeaderboardTabs(uint32_t object) { return GuestPtr<MenuScene30Object>(object); }
GuestPtr<MenuScene29Object> LeaderboardTeamBrowser(uint32_t object) {
    return GuestPtr<MenuScene29Object>(object);
}

// Gives -1 when there is no UI manager to ask for the active user.
int32_t LeaderboardUser(Guest& g) {
    GuestPtr<UiManager> manager = GetUiManager(g);
    return manager ? int32_t(ActiveUserIndex(*manager)) : -1;
}

// The mode lives in a guest word rather than in a scene, so the tab scene and the team browser arm
// reads with the same one.
int32_t CurrentFilterMode() { return int32_t(Load32(kFilterMode)); }
void StoreFilterMode(int32_t mode) { Store32(kFilterMode, uint32_t(mode)); }

// The stored time that stands for no armed request; OnTick recognizes it by comparing with
// kNotArmedThreshold.
double NotArmedMarker() { return LoadF64(kNotArmedMarker); }

// Arms a read for the active user with one value of 1, or none.
void ArmLeaderboardView(Guest& g, int32_t view, bool one_value, int32_t filter_mode) {
    // The buffer lasts only for this call, which is enough because SetLeaderboardReadRequest
    // copies the value into a block of its own.
    StackBuffer value(g, 4);
    Store32(value.address(), 1);
    ArmLeaderboardRead(g, LeaderboardUser(g), view, one_value ? 1 : 0, one_value ? value.address() : 0,
                       filter_mode);
}

// The named animation of the filter mode being entered, 0 for a mode outside 0 to 2.
uint32_t FilterModeAnimation(int32_t mode) {
    switch (mode) {
        case 0:
            return LbText(LeaderboardText::kMode0Animation);
        case 1:
            return LbText(LeaderboardText::kMode1Animation);
        case 2:
            return LbText(LeaderboardText::kMode2Animation);
        default:
            return 0;
    }
}

}  // namespace

// Gives 0 when the online manager or its leaderboard reader is absent, so callers test the result
// before using it.
uint32_t CurrentLeaderboardReader(Guest& g) {
    const uint32_t manager = GetOnlineManager(g);
    return manager ? uint32_t(GuestPtr<OnlineManager>(manager)->leaderboards) : 0u;
}

// Replaces the whole request. The request owns its value list: it is a tracked block, freed here
// on the next change or in MenuScene18::Destruct.
void SetLeaderboardReadRequest(Guest& g, uint32_t request, int32_t user_index, int32_t view,
                               int32_t value_count, uint32_t values, int32_t filter_mode) {
    GuestPtr<LeaderboardReadRequest> r(request);
    // The old list goes before the new one is read, so the values passed in must not lie inside
    // the request's own list.
    if (r->values != 0u) FreeTracked(g, r->values);
    r->user_index = user_index;
    r->view = view;
    r->value_count = value_count;
    // Cleared first so that the freed address cannot survive on a path that makes no new list.
    r->values = 0u;
    if (value_count > 0 && values != 0) {
        // A count past what 32 bits of bytes can hold, or a failed allocation,
        // leaves no list rather than copying through a block that is not there.
        const uint32_t copy = value_count <= kMostValues ? AllocTracked(g, 4 * uint32_t(value_count)) : 0u;
        // The largest count allowed, 0x3FFFFFFF, needs 0xFFFFFFFC bytes; one more would wrap to 0.
        // The count drops to 0 here so that it agrees with the absent list.
        if (copy == 0) {
            r->value_count = 0;
        } else {
            std::memmove(GuestToHost(copy), GuestToHost(values), 4 * size_t(value_count));
            r->values = copy;
        }
    }
    r->filter_mode = filter_mode;
}
TITLE_FUNCTION_SYNTHETIC(SetLeaderboardReadRequest);

// Records what to read and when it was asked for, without starting the read. A later call
// overwrites the request and restarts the delay, so stepping quickly through tabs or teams reads
// only the last one.
void ArmLeaderboardRead(Guest& g, int32_t user_index, int32_t view, int32_t value_count, uint32_t values,
                        int32_t filter_mode) {
    GuestPtr<MenuScene18Object> scene = LeaderboardListScene(Load32(kListSceneInstance));
    // The request is stored in the list scene, so without that scene there is nothing to arm.
    if (!scene) return;
    // The reader is told to reset its reads before the new request is recorded. Without a reader
    // the request is still armed, and OnTick leaves it waiting.
    if (const uint32_t reader = CurrentLeaderboardReader(g))
        CallVirtual(g, reader, kResetLeaderboardReadsSlot);
    xui::UiSendShowMessage(g, scene->pending_indicator, 1);
    SetLeaderboardReadRequest(g, scene.At(&MenuScene18Object::request).address(), user_index, view,
                              value_count, values, filter_mode);
    // This time is what arms the request: OnTick measures the delay from it.
    scene->armed_time = ReadTimerSeconds(g);
}
TITLE_FUNCTION_SYNTHETIC(ArmLeaderboardRead);

// Gives -1 while no tab scene exists, which OnPress rejects before it picks a list.
int32_t GetLeaderboardTab(Guest&) {
    const uint32_t tabs = Load32(kTabSceneInstance);
    if (tabs == 0) return -1;
    return xui::UiGetCurrentSelection(LeaderboardTabs(tabs)->head.element, 0);
}
TITLE_FUNCTION_SYNTHETIC(GetLeaderboardTab);

int32_t GetLeaderboardTeam(Guest&) { return int32_t(Load32(kTeamIndex)); }
TITLE_FUNCTION_SYNTHETIC(GetLeaderboardTeam);

// ---- the list scene ----

uint32_t MenuScene18::Construct(Guest& g, uint32_t object) {
    // Zeroing matters beyond tidiness: it makes the request's value list 0, so the first
    // SetLeaderboardReadRequest does not free a stray address.
    std::memset(GuestToHost(object), 0, kSize);
    GuestPtr<MenuScene18Object> scene = LeaderboardListScene(object);
    scene->head.vtable = kListSceneVtable;
    // User and view -1 and filter mode 3 lie outside the values a real request uses, where modes
    // run from 0 to 2.
    scene->request.user_index = -1;
    scene->request.view = -1;
    scene->request.filter_mode = 3;
    // Keeps OnTick from starting a read until something has been armed.
    scene->armed_time = NotArmedMarker();
    // From here on ArmLeaderboardRead finds this scene, so it comes after the fields are set.
    Store32(kListSceneInstance, object);
    (void)g;
    return object;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene18::Construct);

// Puts back the class's own vtable, gives up the instance word and frees the value list.
void MenuScene18::Destruct(Guest& g, uint32_t object) {
    GuestPtr<MenuScene18Object> scene = LeaderboardListScene(object);
    scene->head.vtable = kListSceneVtable;
    // Passes its own address so that a word already taken over by a newer list scene can be told
    // apart and left alone.
    ClearInstanceWordIfOwn(g, kListSceneInstance, object);
    if (const uint32_t values = scene->request.values; values != 0) {
        FreeTracked(g, values);
        // Clearing the address keeps a repeated destruct from freeing the block twice.
        scene->request.values = 0u;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene18::Destruct);

// The shared helper is given this class's size and the guest address of its constructor, which is
// all that differs between the three scenes.
uint32_t MenuScene18::CreateInstance(Guest& g, uint32_t element, uint32_t out) {
    return CreateSceneInstance(g, element, out, kSize, GuestAddressOf<&MenuScene18::Construct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene18::CreateInstance);

uint32_t MenuScene18::DestroyInstance(Guest& g, uint32_t object) {
    return DestroySceneInstance(g, object, GuestAddressOf<&MenuScene18::Destruct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene18::DestroyInstance);

// Sorts messages by id. The render message doubles as the scene's clock, so an armed read starts
// only while the scene is being rendered.
uint32_t MenuScene18::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    const uint32_t data = MessageData(message);
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgRender:
            return OnTick(g, object);
        case xui::kMsgDestroy:
            // Undoes the flag that OnInit sets; the manager may be absent, so it is tested both
            // times.
            if (GuestPtr<UiManager> manager = GetUiManager(g)) OnlineSceneActive(*manager) = 0;
            return 0;
        case xui::kMsgNotify:
            // The first word of a notification is its kind, and kinds other than a press are
            // ignored. Word 1 is the element pressed.
            if (MessageWord(message, 0) != xui::kNotifyPress) return 0;
            return OnPress(g, object, MessageWord(message, 1), MessageWord(message, 3), HandledWord(message));
        case xui::kMsgInit:
            return OnInit(g, object, data);
        case xui::kMsgTransitionStart:
            return HandleTransitionStart(g, object, data, HandledWord(message));
        case xui::kMsgTransitionEnd:
            if (MessageWord(message, 0) == 2)
                xui::UiSetElementFlag(LeaderboardListScene(object)->head.element, 1);
            return 0;
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene18::ProcessMessage);

// Binds the child elements, then arms the first read. The binding has to come first because arming
// shows the pending indicator.
uint32_t MenuScene18::OnInit(Guest& g, uint32_t object, uint32_t data) {
    GuestPtr<MenuScene18Object> scene = LeaderboardListScene(object);
    AssertMsgValue(g, data ? Load32(data) : 0u, LbText(LeaderboardText::kNoInitData));
    // The first four entries fill consecutive 4-byte places of the lists array. Their order must
    // stay that of the tabs, since OnPress indexes the array by tab.
    const std::pair<uint32_t, uint32_t> children[] = {
        {scene.At(&MenuScene18Object::lists).address(), LbText(LeaderboardText::kList0Id)},
        {scene.At(&MenuScene18Object::lists).address() + 4, LbText(LeaderboardText::kList1Id)},
        {scene.At(&MenuScene18Object::lists).address() + 8, LbText(LeaderboardText::kList2Id)},
        {scene.At(&MenuScene18Object::lists).address() + 12, LbText(LeaderboardText::kList3Id)},
        {scene.At(&MenuScene18Object::fifth_child).address(), LbText(LeaderboardText::kFifthChildId)},
        {scene.At(&MenuScene18Object::pending_indicator).address(),
         LbText(LeaderboardText::kPendingIndicatorId)},
    };
    BindChildrenAt(g, scene->head.element, children);
    // Starts each visit at mode 0 whatever the last one left, and matches the mode armed on the
    // next line.
    StoreFilterMode(0);
    // The same request that ArmForTab makes for tab 0.
    ArmLeaderboardView(g, 1, true, 0);
    if (GuestPtr<UiManager> manager = GetUiManager(g)) OnlineSceneActive(*manager) = 1;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene18::OnInit);

// Does one of two things: with nothing armed it watches for the first read to finish, and with a
// request armed it waits out the delay and then starts the read.
uint32_t MenuScene18::OnTick(Guest& g, uint32_t object) {
    const uint32_t reader = CurrentLeaderboardReader(g);
    if (reader == 0) return 0;
    GuestPtr<MenuScene18Object> scene = LeaderboardListScene(object);
    const double armed = scene->armed_time;
    // The indicator stays up from arming until the reader reports no first read pending. While a
    // request waits, this branch is not reached, so the indicator cannot be hidden early.
    if (armed < LoadF64(kNotArmedThreshold)) {
        if (GuestPtr<LeaderboardPageCache>(reader)->first_read_pending == 0)
            xui::UiSendShowMessage(g, scene->pending_indicator, 0);
        return 0;
    }
    // The comparison is strict, so a read starts on the first tick after more than the full delay.
    if (ReadTimerSeconds(g) - armed > LoadF64(kReadDebounceDelay)) {
        // Disarms before starting, so the read is started once and later ticks take the branch
        // above.
        scene->armed_time = NotArmedMarker();
        const LeaderboardReadRequest& r = scene->request;
        CallVirtual(g, reader, kStartLeaderboardReadSlot, int32_t(r.user_index), int32_t(r.view),
                    int32_t(r.value_count), uint32_t(r.values), int32_t(r.filter_mode));
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene18::OnTick);

// Shows the gamer card of the player in the selected row. Each step that finds nothing ends the
// press quietly with 0.
uint32_t MenuScene18::OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t, uint32_t) {
    const uint32_t id = ElementIdOf(g, source);
    // An element with no id or an empty one is ruled out before the comparison with the card
    // button's id.
    if (id == 0 || Load16(id) == 0 || !IdIs(id, LbText(LeaderboardText::kGamerCardButtonId))) return 0;
    const uint32_t reader = CurrentLeaderboardReader(g);
    // Until the first read has finished there are no rows to pick from.
    if (reader == 0 || GuestPtr<LeaderboardPageCache>(reader)->first_read_pending != 0) return 0;
    const int32_t tab = GetLeaderboardTab(g);
    // Guards the index into the four lists, including the -1 given when there is no tab scene.
    if (tab < 0 || tab > kLastTab) return 0;
    const uint32_t list = LeaderboardListScene(object)->lists[uint32_t(tab)];
    const int32_t index = int32_t(UiSendQueryValue(g, list, 0));
    // The list knows only a position; the reader's row at that position supplies the player id. A
    // result of 0 means there is no such row.
    const uint32_t row = GetLeaderboardRow(g, LeaderboardServicePtr(reader), index);
    if (row == 0) return 0;
    xapi::XamShowGamerCardUIForXUID(uint32_t(LeaderboardUser(g)), GuestPtr<LeaderboardRow>(row)->player_id);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene18::OnPress);

// ---- the tab scene ----

uint32_t MenuScene30::Construct(Guest&, uint32_t object) {
    std::memset(GuestToHost(object), 0, kSize);
    LeaderboardTabs(object)->head.vtable = kTabSceneVtable;
    // Lets GetLeaderboardTab find this scene without a pointer to it.
    Store32(kTabSceneInstance, object);
    return object;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene30::Construct);

void MenuScene30::Destruct(Guest& g, uint32_t object) {
    LeaderboardTabs(object)->head.vtable = kTabSceneVtable;
    // As in the list scene, the word is given up only on behalf of this object.
    ClearInstanceWordIfOwn(g, kTabSceneInstance, object);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene30::Destruct);

uint32_t MenuScene30::CreateInstance(Guest& g, uint32_t element, uint32_t out) {
    return CreateSceneInstance(g, element, out, kSize, GuestAddressOf<&MenuScene30::Construct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene30::CreateInstance);

uint32_t MenuScene30::DestroyInstance(Guest& g, uint32_t object) {
    return DestroySceneInstance(g, object, GuestAddressOf<&MenuScene30::Destruct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene30::DestroyInstance);

uint32_t MenuScene30::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgInit:
            return OnInit(g, object);
        case xui::kMsgKeyDown:
            return OnKeyDown(g, object, MessageData(message), HandledWord(message));
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene30::ProcessMessage);

uint32_t MenuScene30::OnInit(Guest& g, uint32_t object) {
    GuestPtr<MenuScene30Object> scene = LeaderboardTabs(object);
    const std::pair<uint32_t, uint32_t> children[] = {
        {scene.At(&MenuScene30Object::tab_animation).address(), LbText(LeaderboardText::kTabAnimationId)},
    };
    BindChildrenAt(g, scene->head.element, children);
    // Shows mode 0 at the start, in step with the mode that MenuScene18::OnInit stores.
    PlayNamedAnimation(g, scene->tab_animation, FilterModeAnimation(0), 0);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene30::OnInit);

// Maps a tab to its view: tabs 0 to 2 read views 1 to 3, and tab 3 reads the view of the team
// being browsed, so team 5 gives view 9. Tabs 0 and 1 send one value of 1, the others none. Other
// tab numbers arm nothing.
void MenuScene30::ArmForTab(Guest& g, int32_t tab) {
    // Without a reader nothing is armed, so the pending indicator is not shown for a read that
    // cannot start.
    if (CurrentLeaderboardReader(g) == 0) return;
    switch (tab) {
        case 0:
            ArmLeaderboardView(g, 1, true, CurrentFilterMode());
            break;
        case 1:
            ArmLeaderboardView(g, 2, true, CurrentFilterMode());
            break;
        case 2:
            ArmLeaderboardView(g, 3, false, CurrentFilterMode());
            break;
        case 3:
            ArmLeaderboardView(g, kTeamViewBase + GetLeaderboardTeam(g), false, CurrentFilterMode());
            break;
        default:
            break;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene30::ArmForTab);

// The shoulder keys change the filter mode of the current tab. Left and right arm the read for the
// tab about to be entered.
uint32_t MenuScene30::OnKeyDown(Guest& g, uint32_t object, uint32_t data, uint32_t handled) {
    // Only the shoulder keys set this to 1. Left and right leave it at 0 although they arm a read,
    // because this method does not move the selection itself.
    Store32(handled, 0);
    GuestPtr<MenuScene30Object> scene = LeaderboardTabs(object);
    const int32_t tab = xui::UiGetCurrentSelection(scene->head.element, 0);
    const uint32_t key = data ? Load32(data) : 0u;
    switch (key) {
        case kKeyRightShoulder:
        case kKeyLeftShoulder: {
            const int32_t mode = CurrentFilterMode();
            // Stepping back is done by adding 2, which keeps the remainder from going negative:
            // mode 0 goes to 2, and mode 2 goes to 1.
            const int32_t step = key == kKeyRightShoulder ? 1 : kFilterModes - 1;
            // A stored mode outside 0 to 2 gives -1, for which no animation is played.
            const int32_t entered = (mode >= 0 && mode < kFilterModes) ? (mode + step) % kFilterModes : -1;
            if (const uint32_t animation = FilterModeAnimation(entered))
                PlayNamedAnimation(g, scene->tab_animation, animation, 0);
            StoreFilterMode((mode + step) % kFilterModes);
            // Must follow the store above, because ArmForTab reads the mode from the shared word.
            ArmForTab(g, tab);
            Store32(handled, 1);
            break;
        }
        case kKeyPadLeft:
        case kKeyStickLeft:
            // The selection is still the old one at this point, hence tab - 1. At tab 0 nothing is
            // armed, as the tabs do not wrap.
            if (tab >= 1) ArmForTab(g, tab - 1);
            break;
        case kKeyPadRight:
        case kKeyStickRight:
            if (tab < kLastTab) ArmForTab(g, tab + 1);
            break;
        default:
            DebugPrintf(g, LbText(LeaderboardText::kOtherKey), key);
            break;
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene30::OnKeyDown);

// ---- the team browser ----

uint32_t MenuScene29::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgNotify:
            if (MessageWord(message, 0) != xui::kNotifyPress) return 0;
            return HandlePressByElementId(g, object, MessageWord(message, 1), MessageWord(message, 3),
                                          HandledWord(message));
        case xui::kMsgInit:
            return OnInit(g, object);
        case xui::kMsgKeyDown:
            return OnKeyDown(g, object, MessageData(message), HandledWord(message));
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene29::ProcessMessage);

uint32_t MenuScene29::OnInit(Guest& g, uint32_t object) {
    GuestPtr<MenuScene29Object> scene = LeaderboardTeamBrowser(object);
    const std::pair<uint32_t, uint32_t> children[] = {
        {scene.At(&MenuScene29Object::title_text).address(), LbText(LeaderboardText::kTitleTextId)},
        {scene.At(&MenuScene29Object::view_text).address(), LbText(LeaderboardText::kViewTextId)},
        {scene.At(&MenuScene29Object::label1).address(), LbText(LeaderboardText::kLabel1Id)},
        {scene.At(&MenuScene29Object::label2).address(), LbText(LeaderboardText::kLabel2Id)},
        {scene.At(&MenuScene29Object::team_list).address(), LbText(LeaderboardText::kTeamListId)},
    };
    BindChildrenAt(g, scene->head.element, children);
    // Refresh reads the team from this word, so it is reset first.
    Store32(kTeamIndex, 0);
    Refresh(g, object);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene29::OnInit);

// Steps through the teams while the focus is inside this scene; otherwise the keys are left alone.
uint32_t MenuScene29::OnKeyDown(Guest& g, uint32_t object, uint32_t data, uint32_t handled) {
    if (!xui::UiContainsFocus(xui::UiLookupHandle(LeaderboardTeamBrowser(object)->head.element))) return 0;
    const int32_t team = GetLeaderboardTeam(g);
    switch (data ? Load32(data) : 0u) {
        case kKeyPadLeft:
        case kKeyStickLeft:
            // The key is marked handled only when the team changes. At team 0 going left, or team
            // 29 going right, it stays unhandled and nothing is refreshed.
            if (team > 0) {
                Store32(handled, 1);
                Store32(kTeamIndex, uint32_t(team - 1));
                Refresh(g, object);
            }
            break;
        case kKeyPadRight:
        case kKeyStickRight:
            if (team < kLastTeam) {
                Store32(handled, 1);
                Store32(kTeamIndex, uint32_t(team + 1));
                Refresh(g, object);
            }
            break;
        default:
            break;
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene29::OnKeyDown);

// Rewrites the title, the view text and both labels for the current team, then arms its read. It
// takes the team from the shared word, so callers store the new index first.
void MenuScene29::Refresh(Guest& g, uint32_t object) {
    GuestPtr<MenuScene29Object> scene = LeaderboardTeamBrowser(object);
    const int32_t team = GetLeaderboardTeam(g);
    UiSendQuery2011(g, scene->team_list, 0);
    UiSendQuery2008(g, scene->team_list, 0);

    // The unsigned comparison also catches a negative team, which turns into a huge number. Either
    // way out of range gives record 0 instead of a read past the table.
    const uint32_t record =
        uint32_t(team) < kRosterTeamCount ? Load32(kGroupRecordTable + 4 * uint32_t(team)) : 0u;
    SetTeamNameText(g, scene->title_text, record, SceneText::kTeamTitleFormat);

    // The localized texts carry the number and the label in place of their
    // first conversion; they are never formats themselves.
    GuestPtr<UiManager> manager = GetUiManager(g);
    // Sized in bytes for two-byte characters: 256 of them, the last for the terminator, take 512.
    // The buffer serves both texts, so the view text must reach its control before the label is
    // written over it.
    StackBuffer text(g, 2 * (kTextChars + 1));
    StackBuffer number(g, 2 * kNumberChars);
    // Shows the view number rather than the team index, so team 0 appears as 4.
    FormatText(g, number.address(), int32_t(kNumberChars), LbText(LeaderboardText::kViewNumberFormat),
               team + kTeamViewBase);
    SpliceLocalizedText(text.address(), kTextChars + 1,
                        LookupLocalizedString(g, manager, LbText(LeaderboardText::kViewKey)),
                        number.address());
    xui::UiSetControlText(scene->view_text, text.address());

    StackBuffer label(g, 2 * (kCountLabelChars + 1));
    FormatCountText(g, uint32_t(team), label.address());
    SpliceLocalizedText(text.address(), kTextChars + 1,
                        LookupLocalizedString(g, manager, LbText(LeaderboardText::kLabelKey)),
                        label.address());
    xui::UiSetControlText(scene->label1, text.address());
    xui::UiSetControlText(scene->label2, text.address());

    // The same view and empty value list that ArmForTab uses for tab 3, so both ways of reaching a
    // team ask for the same data.
    ArmLeaderboardRead(g, LeaderboardUser(g), team + kTeamViewBase, 0, 0, CurrentFilterMode());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene29::Refresh);

// Unlike the other two scenes this one stores no instance word; what others need of it is the team
// index.
uint32_t MenuScene29::Construct(Guest&, uint32_t object) {
    std::memset(GuestToHost(object), 0, kSize);
    LeaderboardTeamBrowser(object)->head.vtable = kTeamBrowserVtable;
    return object;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene29::Construct);

void MenuScene29::Destruct(Guest&, uint32_t object) {
    LeaderboardTeamBrowser(object)->head.vtable = kTeamBrowserVtable;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene29::Destruct);

uint32_t MenuScene29::CreateInstance(Guest& g, uint32_t element, uint32_t out) {
    return CreateSceneInstance(g, element, out, kSize, GuestAddressOf<&MenuScene29::Construct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene29::CreateInstance);

uint32_t MenuScene29::DestroyInstance(Guest& g, uint32_t object) {
    return DestroySceneInstance(g, object, GuestAddressOf<&MenuScene29::Destruct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene29::DestroyInstance);

namespace {
// Ties each vtable address to its scene's ProcessMessage. The constructors store only the address,
// so without these entries a scene's messages would not reach its handler.
const TitleDatum kLeaderboardSceneTables[] = {
    DatumU32("MenuScene18 vtable: message map", kListSceneVtable,
             GuestAddressOf<&MenuScene18::ProcessMessage>(), data_origin::C),
    DatumU32("MenuScene29 vtable: message map", kTeamBrowserVtable,
             GuestAddressOf<&MenuScene29::ProcessMessage>(), data_origin::C),
    DatumU32("MenuScene30 vtable: message map", kTabSceneVtable,
             GuestAddressOf<&MenuScene30::ProcessMessage>(), data_origin::C),
};
TITLE_DATA_TABLE(kLeaderboardSceneTables);
}  // namespace

}  // namespace title
