/*
 * Runs the schedule list of side A's team and turns a chosen row into a game. OnInit binds the
 * child elements, caches the team's ScheduleRecord in the scene and fills the list. OnPress checks
 * the pressed row and the user, stores the opponent, the picked index and the side controls in the
 * UI manager, then opens the game scene. On the way back OnTransitionStart brings the selection
 * and the margin up to date, and OnTransitionEnd may open the completion scene. The cached record
 * and game_picked link these steps, so OnInit has to run before the others.
 */
#include "generated/default/menus/menu_scene11.h"

#include <cstring>

#include "generated/default/app/entry_call.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/core/assert.h"
#include "generated/default/menus/schedule_texts.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/progress_storage.h"
#include "generated/default/ui/text_format.h"
#include "generated/default/ui/ui_messages.h"
#include "generated/default/ui/ui_scene_files.h"

namespace title {

namespace {

constexpr uint32_t kScheduleVtable = scenes_data::SceneVtable(9);
constexpr uint32_t kScheduleTitleChars = 255;
constexpr uint32_t kScheduleRowNameChars = 55;
constexpr uint32_t kScheduleMarginChars = 10;
constexpr uint32_t kScheduleFirstPlayerInit = 1;   // the game scene's creation value for player one
constexpr uint32_t kScheduleSecondPlayerInit = 5;  // ... and for player two

GuestPtr<MenuScene11Object> ScheduleScene(uint32_t object) { return GuestPtr<MenuScene11Object>(object); }

// Sets `element` to the team's name through `format`; no team leaves it as it is.
void SetScheduleTeamText(Guest& g, uint32_t element, uint32_t team, ScheduleText format) {
    if (team == 0) return;
    StackBuffer text(g, 2 * (kScheduleTitleChars + 1));
    FormatText(g, text.address(), kScheduleTitleChars, ScheduleTextAddress(format),
               GuestPtr<RosterTeam>(team).At(&RosterTeam::name).address());
    xui::UiSetText(element, text.address());
}

// Adds the first result minus the second over the 29 games of the record. Games of 100 to 90 and
// 80 to 95 give 10 - 15 = -5; a game whose two results are equal, such as 0 and 0, adds nothing.
int32_t ScheduleMarginSum(GuestPtr<ScheduleRecord> schedule) {
    int32_t sum = 0;
    for (uint32_t i = 0; i < kScheduleGames; ++i)
        sum += int32_t(schedule->first_results[i]) - int32_t(schedule->second_results[i]);
    return sum;
}

void ShowScheduleMarginSum(Guest& g, GuestPtr<MenuScene11Object> scene, int32_t sum) {
    StackBuffer text(g, 2 * (kScheduleMarginChars + 1));
    FormatText(g, text.address(), kScheduleMarginChars, ScheduleTextAddress(ScheduleText::kNumberFormat),
               sum);
    xui::UiSetControlText(scene->first_margin, text.address());
    xui::UiSetControlText(scene->second_margin, text.address());
}

void SelectAndScrollRow(Guest& g, uint32_t list, int32_t row) {
    UiSendQuery2011(g, list, uint32_t(row));
    UiSendQuery2008(g, list, uint32_t(row));
}


}  // namespace

uint32_t ScheduleSceneInstance() { return Load32(schedule_data::kScheduleSceneInstance); }

// The range test comes before the cast to unsigned, so an id of -1 gives 0 instead of an address
// far past the table. Entries are 4 bytes wide: id 3 reads the word at offset 12.
uint32_t TeamRecordOfId(int32_t id) {
    return id >= 0 && id < int32_t(kRosterTeamCount) ? Load32(kGroupRecordTable + 4 * uint32_t(id)) : 0u;
}

// Manager and team record are tested before the id is read through them. A missing manager, no
// team and an id out of range give the same 0, so callers need one test.
uint32_t ScheduleOfTeam(GuestPtr<UiManager> manager, uint32_t team_record) {
    if (!manager || team_record == 0) return 0;
    const int32_t id = GuestPtr<RosterTeam>(team_record)->id;
    return id >= 0 && id < int32_t(kProgressRecordCount) ? uint32_t(ScheduleRecords(*manager)[id]) : 0u;
}

// The memory is zeroed first, since clearing it later would wipe the table word. Zero also stands
// for no schedule and no picked game until OnInit has run.
uint32_t MenuScene11::Construct(Guest&, uint32_t object) {
    std::memset(GuestToHost(object), 0, kSize);
    ScheduleScene(object)->head.vtable = kScheduleVtable;
    Store32(schedule_data::kScheduleSceneInstance, object);
    return object;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene11::Construct);

void MenuScene11::Destruct(Guest&, uint32_t object) {
    ScheduleScene(object)->head.vtable = kScheduleVtable;
    // A newer scene may have taken the word over; it stays with that one.
    if (ScheduleSceneInstance() == object) Store32(schedule_data::kScheduleSceneInstance, 0);
}
TITLE_FUNCTION_SYNTHETIC(MenuScene11::Destruct);

uint32_t MenuScene11::CreateInstance(Guest& g, uint32_t element, uint32_t out) {
    return CreateSceneInstance(g, element, out, kSize, GuestAddressOf<&MenuScene11::Construct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene11::CreateInstance);

uint32_t MenuScene11::DestroyInstance(Guest& g, uint32_t object) {
    return DestroySceneInstance(g, object, GuestAddressOf<&MenuScene11::Destruct>());
}
TITLE_FUNCTION_SYNTHETIC(MenuScene11::DestroyInstance);

uint32_t MenuScene11::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    const uint32_t data = MessageData(message);
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgInit:
            return OnInit(g, object);
        case xui::kMsgNotify:
            if (MessageWord(message, 0) != xui::kNotifyPress) return 0;
            return OnPress(g, object, MessageWord(message, 1), MessageWord(message, 3), HandledWord(message));
        case xui::kMsgKeyDown:
            return OnKey(g, object, data, HandledWord(message));
        case xui::kMsgTransitionStart:
            return OnTransitionStart(g, object, data);
        case xui::kMsgTransitionEnd:
            return OnTransitionEnd(g, object, data, HandledWord(message));
        case xui::kMsgDestroy:
            // Clears the pick so that a transition arriving after this message cannot open the
            // completion scene.
            ScheduleScene(object)->game_picked = 0;
            return 0;
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene11::ProcessMessage);

uint32_t MenuScene11::OnInit(Guest& g, uint32_t object) {
    GuestPtr<MenuScene11Object> scene = ScheduleScene(object);
    // Fills five neighbouring words, team_title to second_margin, from identifiers that start at
    // kTeamTitleId. The field order in the object has to match the identifier order, and schedule,
    // right behind the run, must stay out of it.
    BindScheduleChildRun(g, scene->head.element, scene.At(&MenuScene11Object::team_title).address(),
                         ScheduleText::kTeamTitleId, 5);
    GuestPtr<UiManager> manager = GetUiManager(g);
    const uint32_t side_a = manager ? uint32_t(SideTeamRecord(*manager, 0)) : 0u;
    SetScheduleTeamText(g, scene->team_title, side_a, ScheduleText::kTeamTitleFormat);

    const uint32_t list = scene->game_list;
    UiSendMessage2014(g, list, 0, uint32_t(UiSendQuery2012(g, list)));
    UiSendQueryList(g, list, 0, kScheduleGames);

    // Kept for the later handlers, which test it for 0 before use. Side A must already be set in
    // the manager, as the record is looked up from its team.
    scene->schedule = ScheduleOfTeam(manager, side_a);
    GuestPtr<ScheduleRecord> schedule(scene->schedule);
    int32_t sum = 0;
    if (schedule) {
        StackBuffer text(g, 2 * (kScheduleRowNameChars + 1));
        for (uint32_t i = 0; i < kScheduleGames; ++i) {
            // The buffer is shared by the rows. Emptying it first makes a row without a team
            // record send an empty text rather than the name left by the row before.
            Store16(text.address(), 0);
            if (const uint32_t team = TeamRecordOfId(schedule->others[i]))
                FormatText(g, text.address(), kScheduleRowNameChars,
                           ScheduleTextAddress(ScheduleText::kRowFormat),
                           GuestPtr<RosterTeam>(team).At(&RosterTeam::name).address());
            UiSendToResolvedElement(g, list, i, text.address());
        }
        sum = ScheduleMarginSum(schedule);
        // Makes the team named by current side B's team before the opponent title is drawn below.
        // A non-zero schedule implies a manager, as ScheduleOfTeam returns 0 without one.
        if (const uint32_t featured = TeamRecordOfId(schedule->current))
            SideTeamRecord(*manager, 1) = featured;
        SelectAndScrollRow(g, list, schedule->position);
    }
    if (manager)
        SetScheduleTeamText(g, scene->opponent_title, SideTeamRecord(*manager, 1),
                            ScheduleText::kOpponentFormat);
    ShowScheduleMarginSum(g, scene, sum);
    if (manager) ScheduleModeFlag(*manager) = 1;
    scene->game_picked = 0;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene11::OnInit);

uint32_t MenuScene11::OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t press_record,
                              uint32_t handled) {
    GuestPtr<MenuScene11Object> scene = ScheduleScene(object);
    if (!IdIsScheduleText(ElementIdOf(g, source), ScheduleText::kListId)) return 0;
    GuestPtr<UiManager> manager = GetUiManager(g);
    GuestPtr<ScheduleRecord> schedule(scene->schedule);
    if (!manager || !schedule) return 0;
    StackBuffer out(g, 4);
    Store32(out.address(), 0);
    const int32_t s = int32_t(UiSendQueryValue(g, scene->game_list, out.address()));
    // The position is the row of the next game and splits the list: with 12, rows 0 to 11 are
    // earlier games, row 12 is the next one and rows 13 to 28 are refused.
    const int32_t n = schedule->position;
    // Future games cannot be chosen; nor can a row the schedule does not hold.
    if (s > n || s < 0 || s >= int32_t(kScheduleGames)) {
        Store32(handled, 1);
        return 0;
    }
    // Only the two players may take the schedule into a game. Anyone else's
    // press is taken and changes nothing.
    const int32_t user = press_record ? int32_t(Load8(press_record)) : -1;
    const bool first = user == ActiveUserIndex(*manager);
    // When both indices name the same user, the press counts as player one's.
    const bool second = !first && user == SecondUserIndex(*manager);
    Store32(handled, 1);
    if (!first && !second) return 0;

    if (const uint32_t opponent = TeamRecordOfId(schedule->others[s])) SideTeamRecord(*manager, 1) = opponent;
    // With position 12, row 5 stores replay_pick 1 and index 5, while row 12 stores 0 and 99. The
    // value 99 lies outside rows 0 to 28 and so cannot be taken for an earlier game.
    GetSceneSideRecord()->replay_pick = s < n ? 1 : 0;
    PickedGameIndex(*manager) = s < n ? s : kNextGamePick;
    scene->game_picked = 1;

    const uint32_t side_a = SideControlPtr(*manager, 0);
    const uint32_t side_b = SideControlPtr(*manager, 1);
    // Player one pressing gives side A 0 and side B 2; player two pressing gives the reverse. An
    // address of 0 is skipped.
    if (side_a) Store32(side_a, first ? 0u : 2u);
    if (side_b) Store32(side_b, first ? 2u : 0u);
    OpenScheduleScene(g, scene->head.element, ScheduleText::kGameSceneFile,
                      SceneHandleWord(g, SceneHandleName::kScheduleGame),
                      first ? kScheduleFirstPlayerInit : kScheduleSecondPlayerInit);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene11::OnPress);

uint32_t MenuScene11::OnKey(Guest& g, uint32_t object, uint32_t data, uint32_t) {
    const uint32_t element = ScheduleScene(object)->head.element;
    if (data == 0 || xui::UiContainsFocus(element) == 0) return 0;
    const int32_t direction = xui::KeyDirection(Load32(data));
    if (direction < 0) return 0;
    StackBuffer message(g, sizeof(xui::UiMessage));
    StackBuffer block(g, 16);
    UiMessageInit(g, message.address(), xui::kMsgNeighbour);
    UiMessageInitWithData(g, message.address(), block.address(), 16);
    // The block carries the direction at offset 0 and the scene's element at offset 4. Both are
    // written after the message is tied to the block and before it is sent.
    Store32(block.address(), uint32_t(direction));
    Store32(block.address() + 4, element);
    const uint32_t result = xui::UiSendMessage(g, element, message.address());
    AssertMsg(g, result == 0 ? 1u : 0u, ScheduleTextAddress(ScheduleText::kFocusMoveFailed), result);
    return result;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene11::OnKey);

uint32_t MenuScene11::OnTransitionStart(Guest& g, uint32_t object, uint32_t data) {
    const uint32_t type = data ? Load32(data) : 0u;
    if (type != xui::kTransitionEnter && type != xui::kTransitionBack) return 0;
    GuestPtr<MenuScene11Object> scene = ScheduleScene(object);
    SetCurrentSceneHandle(g, scene->head.element);
    xui::UiPlayTimeline(scene->head.element, 0, 0, 10000, 1, 1);
    GuestPtr<ScheduleRecord> schedule(scene->schedule);
    const uint32_t list = scene->game_list;
    if (type == xui::kTransitionEnter) {
        if (schedule) SelectAndScrollRow(g, list, schedule->position);
        if (GuestPtr<UiManager> manager = GetUiManager(g))
            SetScheduleTeamText(g, scene->opponent_title, SideTeamRecord(*manager, 1),
                                ScheduleText::kOpponentFormat);
        return 0;
    }
    if (!schedule) return 0;
    const int32_t n = schedule->position;
    const int32_t s = int32_t(UiSendQueryValue(g, list, 0));
    const int32_t t = UiSendQuery2010(g, list);
    const int32_t v = UiSendQuery2012NonNegative(g, list);
    // Rows after t and before t + v count as in range: with t = 5 and v = 8 that is 6 to 12, so n
    // = 5 takes the other branch. When the selected row s already equals n, nothing is sent in
    // either branch.
    if (n > t && n < t + v) {
        if (s > n) {
            UiSendQuery2008(g, list, uint32_t(n));
        } else if (s < n) {
            SelectAndScrollRow(g, list, n);
        }
    } else if (s != n) {
        SelectAndScrollRow(g, list, n);
    }
    // Worked out again from the record, since its results may have changed while this scene was
    // away.
    ShowScheduleMarginSum(g, scene, ScheduleMarginSum(schedule));
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene11::OnTransitionStart);

uint32_t MenuScene11::OnTransitionEnd(Guest& g, uint32_t object, uint32_t data, uint32_t handled) {
    GuestPtr<MenuScene11Object> scene = ScheduleScene(object);
    const uint32_t type = data ? Load32(data) : 0u;
    if (type == xui::kTransitionLeave) {
        xui::UiSetElementFlag(scene->head.element, 1);
        return 0;
    }
    // Completion is looked at on a return from a game picked in this scene; other returns end
    // here.
    if (type != xui::kTransitionBack || scene->game_picked == 0) return 0;
    GuestPtr<UiManager> manager = GetUiManager(g);
    if (!manager) return 0;
    GuestPtr<ScheduleRecord> schedule(ScheduleOfTeam(manager, SideTeamRecord(*manager, 0)));
    if (!schedule || schedule->flags[kScheduleCompleted] == 0 ||
        schedule->flags[kScheduleCompletionShown] != 0)
        return 0;
    OpenScheduleScene(g, scene->head.element, ScheduleText::kCompletionSceneFile,
                      SceneHandleWord(g, SceneHandleName::kScheduleDone), 0);
    Store32(handled, 1);
    // Set before the save is started, so the save does not run against a record that would open
    // the completion scene again.
    schedule->flags[kScheduleCompletionShown] = 1;
    CallEntryOf<&StartProgressSaveThread>(g, manager.address(), 0u);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene11::OnTransitionEnd);

namespace {
// Puts the guest address of ProcessMessage into the first word of the class table. Construct
// stores that table in the object's head, which is how messages reach the handlers above.
const TitleDatum kMenuScene11TableData[] = {
    DatumU32("MenuScene11 vtable: message map", kScheduleVtable,
             GuestAddressOf<&MenuScene11::ProcessMessage>(), data_origin::C),
};
TITLE_DATA_TABLE(kMenuScene11TableData);
}  // namespace

}  // namespace title
