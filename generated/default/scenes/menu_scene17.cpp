/*
 * Shows the score summary at a break or at the end of a match and then continues the match or
 * opens the follow-up scene. OnInit takes the scores from the creation record, fills the texts and
 * keeps the outcome in the scene object, where the later handlers read it. Offline the continue
 * button moves on; online that button is hidden and the end of the countdown's timeline does it. A
 * win in schedule mode is recorded once the enter transition has ended. The shared side record
 * tells other code whether the summary is shown, done and may continue.
 */
#include "generated/default/scenes/menu_scene17.h"

#include <cstring>

#include "generated/default/app/achievements.h"
#include "generated/default/app/app_system_events.h"
#include "generated/default/app/entry_call.h"
#include "generated/default/app/match_event_sink.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/app/title_app.h"
#include "generated/default/core/alloc.h"
#include "generated/default/menus/menu_scene11.h"
#include "generated/default/menus/schedule_texts.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/scenes/scene_helpers.h"
#include "generated/default/scenes/scenes_data.h"
#include "generated/default/scenes/ui_manager_fields.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/named_elements.h"
#include "generated/default/ui/progress_storage.h"
#include "generated/default/ui/text_format.h"
#include "generated/default/ui/ui_input_data.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_messages.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/users/game_pad.h"

namespace title {

namespace {

constexpr uint32_t kSummaryVtable = scenes_data::SceneVtable(15);
// The order is a contract: the children are bound as one run starting at kSummaryFirstTeamId, and
// IsSummaryChild counts from the same id. Moving an entry here without moving its id would address
// another control.
enum SummaryChildIndex : uint32_t {
    kSummaryFirstTeamChild,
    kSummarySecondTeamChild,
    kSummaryPeriodChild,
    kSummaryFirstScoreAChild,
    kSummaryFirstScoreBChild,
    kSummarySecondScoreAChild,
    kSummarySecondScoreBChild,
    kSummaryHeadingAChild,
    kSummaryHeadingBChild,
    kSummaryContinueChild,
    kSummaryCountdownChild,
};
// The three text limits leave out the terminator. The buffers hold one more 16-bit character, so
// 255 characters take 512 bytes.
constexpr uint32_t kSummaryTeamChars = 255;
constexpr uint32_t kSummaryPeriodChars = 30;
constexpr uint32_t kSummaryScoreChars = 4;
constexpr int32_t kSummaryNamedPeriods = 4;
constexpr int32_t kSummaryLastGame = int32_t(kScheduleGames) - 1;
constexpr uint32_t kSummaryRefreshMode = 1;

GuestPtr<MenuScene17Object> SummaryOf(uint32_t object) { return GuestPtr<MenuScene17Object>(object); }

// 0 stands both for a manager in state 0 and for no manager, and OnInit treats either as offline.
uint32_t SummaryOnlineState(Guest& g) {
    const uint32_t manager = GetOnlineManager(g);
    return manager ? uint32_t(OnlineManagerPtr(manager)->state) : 0u;
}

// The word a side's control pointer names; 2 (no side) when it names none.
uint32_t SummaryControlWord(UiManager& manager, uint32_t side) {
    const uint32_t word = SideControlPtr(manager, side);
    return word ? Load32(word) : kNoSide;
}

// A localized text, or an empty text when the table has no such key.
uint32_t SummaryLocalized(Guest& g, uint32_t key, uint32_t empty) {
    const uint32_t text = LookupLocalizedString(g, GetUiManager(g), key);
    return text ? text : empty;
}

// Without a team the element keeps the text it has.
void ShowSummaryTeam(Guest& g, uint32_t element, uint32_t team, ScheduleText format) {
    if (team == 0) return;
    StackBuffer text(g, 2 * (kSummaryTeamChars + 1));
    FormatText(g, text.address(), int32_t(kSummaryTeamChars), ScheduleTextAddress(format),
               GuestPtr<RosterTeam>(team).At(&RosterTeam::name).address());
    xui::UiSetText(element, text.address());
}

void ShowSummaryPeriod(Guest& g, uint32_t element, int32_t period) {
    StackBuffer text(g, 2 * (kSummaryPeriodChars + 1));
    StackBuffer empty(g, 2);
    Store16(empty.address(), 0);
    Store16(text.address(), 0);
    if (period >= 0 && period < kSummaryNamedPeriods) {
        // The keys of the four named periods follow one another from kSummaryPeriodKey1, so period
        // 2 picks the third.
        const uint32_t name = SummaryLocalized(
            g, ScheduleTextAddress(ScheduleTextAt(ScheduleText::kSummaryPeriodKey1, uint32_t(period))),
            empty.address());
        FormatText(g, text.address(), int32_t(kSummaryPeriodChars),
                   ScheduleTextAddress(ScheduleText::kSummaryPeriodFormat), name);
    } else if (period >= kSummaryNamedPeriods) {
        const uint32_t name =
            SummaryLocalized(g, ScheduleTextAddress(ScheduleText::kSummaryExtraPeriodKey), empty.address());
        // Later periods share one name and are told apart by a number counted from 1: period 4
        // gives 4 - 3 = 1, period 5 gives 2.
        FormatText(g, text.address(), int32_t(kSummaryPeriodChars),
                   ScheduleTextAddress(ScheduleText::kSummaryExtraPeriodFormat), name,
                   period - (kSummaryNamedPeriods - 1));
    }
    // A negative code names no period: the text stays empty.
    xui::UiSetControlText(element, text.address());
}

void ShowSummaryScore(Guest& g, uint32_t a, uint32_t b, int32_t score) {
    StackBuffer text(g, 2 * (kSummaryScoreChars + 1));
    FormatText(g, text.address(), int32_t(kSummaryScoreChars),
               ScheduleTextAddress(ScheduleText::kSummaryScoreFormat), score);
    xui::UiSetControlText(a, text.address());
    xui::UiSetControlText(b, text.address());
}

// The follow-up scene gets {local side won, first side won}; without the
// block it is not opened.
void OpenSummaryFollowUp(Guest& g, GuestPtr<MenuScene17Object> summary) {
    const uint32_t block = AllocTracked(g, 2);
    if (block == 0) return;
    Store8(block, summary->local_side_won);
    Store8(block + 1, summary->first_side_won);
    OpenScheduleScene(g, summary->head.element, ScheduleText::kSummaryFollowUpSceneFile,
                      SceneHandleWord(g, SceneHandleName::kSummaryFollowUp), block);
    FreeTracked(g, block);
}

// Compares ids rather than handles, so it works for an element that arrives in a message. child is
// a SummaryChildIndex, used as the offset into the run of ids.
bool IsSummaryChild(Guest& g, uint32_t element, uint32_t child) {
    return IdIsScheduleText(ElementIdOf(g, element),
                            ScheduleTextAt(ScheduleText::kSummaryFirstTeamId, child));
}

// Records the result in the selected team's schedule. Only games 0-28 have
// entries: a pick or a next game outside them records nothing.
void RecordSummaryResult(Guest& g, GuestPtr<MenuScene17Object> summary, GuestPtr<UiManager> manager) {
    // The selected item doubles as the index into the schedule records, hence the range check
    // before the table is read.
    const int32_t selected = SelectedItemIndex(*manager);
    if (selected < 0 || selected >= int32_t(kProgressRecordCount)) return;
    GuestPtr<ScheduleRecord> record(ScheduleRecords(*manager)[selected]);
    if (!record) return;
    const int32_t winning = summary->winning_score;
    const int32_t losing = summary->losing_score;
    if (GetSceneSideRecord()->replay_pick != 0) {
        const int32_t k = PickedGameIndex(*manager);
        if (k < 0 || k > kSummaryLastGame) return;
        // A replayed game replaces its stored result only with a larger margin. Over a stored 3-1,
        // a new 4-2 has the same margin of 2 and is dropped, while 5-2 is kept. The schedule
        // position does not move on a replay.
        if (winning - losing <= int32_t(record->first_results[k]) - int32_t(record->second_results[k]))
            return;
        record->first_results[k] = winning;
        record->second_results[k] = losing;
        CallEntryOf<&StartProgressSaveThread>(g, manager.address(), 0u);
        return;
    }
    // The number of games played is also the index of the game just finished. After game 28 the
    // position becomes 29, so a further result ends at this check.
    const int32_t n = record->position;
    if (n < 0 || n > kSummaryLastGame) return;
    record->first_results[n] = winning;
    record->second_results[n] = losing;
    record->position = n + 1;
    if (n < kSummaryLastGame) {
        // The next opponent exists only while another game follows; after the last one current
        // stays as it is.
        record->current = record->others[n + 1];
    } else {
        // The completed flag goes to the schedule of the first side's team and is skipped when
        // that team has none. The achievement is queued either way, for the first side's
        // controller.
        if (GuestPtr<ScheduleRecord> own{ScheduleOfTeam(manager, SideTeamRecord(*manager, 0))})
            own->flags[kScheduleCompleted] = 1;
        CallEntryOf<&QueueUserAchievement>(g, GetControllerForSide(g, 0, 0), kScheduleAchievement);
    }
    // The save starts last, so that its thread does not run while the record is still being
    // changed.
    CallEntryOf<&StartProgressSaveThread>(g, manager.address(), 0u);
}

}  // namespace

uint32_t MenuScene17::ProcessMessage(Guest& g, uint32_t object, uint32_t message) {
    const uint32_t data = MessageData(message);
    switch (uint32_t(GuestPtr<xui::UiMessage>(message)->id)) {
        case xui::kMsgInit:
            return OnInit(g, object, data, HandledWord(message));
        case xui::kMsgNotify:
            if (MessageWord(message, 0) != xui::kNotifyPress) return 0;
            return OnPress(g, object, MessageWord(message, 1), MessageWord(message, 3), HandledWord(message));
        case xui::kMsgTimelineEnd:
            return OnElementEvent(g, object, MessageWord(message, 0), HandledWord(message));
        case xui::kMsgTransitionStart:
            return OnTransitionStart(g, object, data, HandledWord(message));
        case xui::kMsgTransitionEnd:
            return OnTransitionEnd(g, object, data, HandledWord(message));
        case xui::kMsgDestroy:
            return ClearWorkerFlags(g, object);
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene17::ProcessMessage);

uint32_t MenuScene17::OnInit(Guest& g, uint32_t object, uint32_t data, uint32_t) {
    GuestPtr<MenuScene17Object> summary = SummaryOf(object);
    // data points to a word that holds the record's address. If either is 0, the scene opens as a
    // break with a 0-0 score in period 0.
    GuestPtr<SummaryRecord> record(data ? Load32(data) : 0u);
    const int32_t first = record ? int32_t(record->first_score) : 0;
    const int32_t second = record ? int32_t(record->second_score) : 0;
    const int32_t period = record ? int32_t(record->period) : 0;

    summary->online = 0;
    BindScheduleChildRun(g, summary->head.element, summary.At(&MenuScene17Object::children).address(),
                         ScheduleText::kSummaryFirstTeamId, kSummaryChildren);
    summary->match_over = record ? record->match_over : 0;
    // Passed on to the follow-up scene whatever the mode: 0 unless set below.
    summary->local_side_won = 0;
    GuestPtr<UiManager> manager = GetUiManager(g);
    if (manager && summary->match_over != 0 && ScheduleModeFlag(*manager) != 0) {
        // a and b say which side each control belongs to: 0 is the first, 1 the second, and
        // kNoSide matches neither. With 3-1 and a equal to 0, the local side has won and the
        // scores are kept as 3 and 1. With 2-2 and a equal to 1 it counts as a win too, kept as 2
        // and 2. Without a local win the two scores are not set, and OnTransitionEnd then does not
        // read them.
        const uint32_t a = SummaryControlWord(*manager, 0);
        const uint32_t b = SummaryControlWord(*manager, 1);
        const bool first_won = first > second;
        // A tie counts for the second side.
        if (first_won ? (a == 0 || b == 0) : (a == 1 || b == 1)) {
            summary->local_side_won = 1;
            summary->winning_score = first_won ? first : second;
            summary->losing_score = first_won ? second : first;
        }
    }

    StackBuffer empty(g, 2);
    Store16(empty.address(), 0);
    const uint32_t heading =
        SummaryLocalized(g,
                         ScheduleTextAddress(summary->match_over ? ScheduleText::kSummaryOverHeadingKey
                                                                 : ScheduleText::kSummaryBreakHeadingKey),
                         empty.address());
    xui::UiSetControlText(summary->children[kSummaryHeadingAChild], heading);
    xui::UiSetControlText(summary->children[kSummaryHeadingBChild], heading);
    if (manager) {
        ShowSummaryTeam(g, summary->children[kSummaryFirstTeamChild], SideTeamRecord(*manager, 0),
                        ScheduleText::kSummaryTeamFormat1);
        ShowSummaryTeam(g, summary->children[kSummarySecondTeamChild], SideTeamRecord(*manager, 1),
                        ScheduleText::kSummaryTeamFormat2);
    }
    ShowSummaryPeriod(g, summary->children[kSummaryPeriodChild], period);
    ShowSummaryScore(g, summary->children[kSummaryFirstScoreAChild],
                     summary->children[kSummaryFirstScoreBChild], first);
    ShowSummaryScore(g, summary->children[kSummarySecondScoreAChild],
                     summary->children[kSummarySecondScoreBChild], second);
    // Worked out in every mode, even at a break; a tie gives 0.
    summary->first_side_won = first > second ? 1 : 0;

    // From here on the online byte decides which handler may continue: it hides the button, makes
    // OnPress swallow presses and lets OnElementEvent act.
    if (SummaryOnlineState(g) != 0) {
        summary->online = 1;
        xui::UiSendShowMessage(g, summary->children[kSummaryContinueChild], 0);
        if (period == 2) CallEntryOf<&CollectSessionMembers>(g);
    }
    // Cleared so that the mark of an earlier summary does not count for this one.
    GetSceneSideRecord()->summary_done = 0;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene17::OnInit);

// Offline there are two ways on. After a finished match the press opens the follow-up scene and
// leaves the side record alone; at a break it marks the summary done and lets the match continue,
// without marking the press handled.
uint32_t MenuScene17::OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t, uint32_t handled) {
    GuestPtr<MenuScene17Object> summary = SummaryOf(object);
    if (!IsSummaryChild(g, source, kSummaryContinueChild)) return 0;
    if (summary->online != 0) {
        // Online the countdown continues the scene.
        Store32(handled, 1);
        return 0;
    }
    if (summary->match_over != 0) {
        Store32(handled, 1);
        OpenSummaryFollowUp(g, summary);
        return 0;
    }
    GetSceneSideRecord()->summary_done = 1;
    // The sink's address is read at the time of the press, and the reset is left out when there is
    // no sink. The continue flag is raised only after this.
    if (const uint32_t sink = Load32(kMatchEventSinkGlobal)) CallEntryOf<&ResetFloat48ToDefault>(g, sink);
    GetSceneSideRecord()->continue_flag = 1;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene17::OnPress);

// The online counterpart of OnPress. The message arrives for the timelines of other elements as
// well, so anything but the countdown is passed over.
uint32_t MenuScene17::OnElementEvent(Guest& g, uint32_t object, uint32_t element, uint32_t handled) {
    GuestPtr<MenuScene17Object> summary = SummaryOf(object);
    if (summary->online == 0) return 0;
    if (!IsSummaryChild(g, element, kSummaryCountdownChild)) return 0;
    Store32(handled, 1);
    GetSceneSideRecord()->summary_done = 1;
    if (summary->match_over != 0) {
        OpenSummaryFollowUp(g, summary);
    } else {
        // At a break the scene asks its own element where to go back to. Offline no such
        // navigation is made here; OnPress only sets the flags.
        const uint32_t back = UiSendQuery27(g, summary->head.element);
        xui::UiNavigateToScene(g, summary->head.element, back, xui::kUserAny);
    }
    // Unlike the offline button, the countdown raises this flag after a finished match too.
    GetSceneSideRecord()->continue_flag = 1;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene17::OnElementEvent);

// Entering and coming back are treated alike: the summary is marked as shown and becomes the
// current scene. OnTransitionEnd takes the mark away again.
uint32_t MenuScene17::OnTransitionStart(Guest& g, uint32_t object, uint32_t data, uint32_t) {
    const uint32_t type = data ? Load32(data) : 0u;
    if (type != xui::kTransitionEnter && type != xui::kTransitionBack) return 0;
    const uint32_t element = SummaryOf(object)->head.element;
    GetSceneSideRecord()->summary_shown = 1;
    SetCurrentSceneHandle(g, element);
    xui::UiPlayTimeline(element, 0, 0, 10000, 1, 1);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene17::OnTransitionStart);

// The countdown and the recording belong to the enter transition alone. Coming back from another
// scene must not repeat them, since a second recording would advance the schedule by another game.
uint32_t MenuScene17::OnTransitionEnd(Guest& g, uint32_t object, uint32_t data, uint32_t) {
    GuestPtr<MenuScene17Object> summary = SummaryOf(object);
    switch (data ? Load32(data) : 0u) {
        case xui::kTransitionEnter: {
            if (summary->online != 0)
                PlayNamedAnimation(g, summary->children[kSummaryCountdownChild],
                                   ScheduleTextAddress(ScheduleText::kSummaryCountdownAnimation), 0);
            GuestPtr<UiManager> manager = GetUiManager(g);
            // local_side_won is set only for a finished match in schedule mode, so a lost game
            // leaves the schedule unchanged and can be played again.
            if (!manager || ScheduleModeFlag(*manager) == 0 || summary->match_over == 0 ||
                summary->local_side_won == 0)
                return 0;
            RecordSummaryResult(g, summary, manager);
            return 0;
        }
        case xui::kTransitionLeave:
            xui::UiSetElementFlag(summary->head.element, 1);
            GetSceneSideRecord()->summary_shown = 0;
            return 0;
        // Ends the shown state as leaving does, but without setting the element's flag.
        case 4:
            GetSceneSideRecord()->summary_shown = 0;
            return 0;
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(MenuScene17::OnTransitionEnd);

// Runs when the scene is destroyed and prepares the players' input for the rest of the match.
// After a finished match there is nothing to resume, so it does nothing.
uint32_t MenuScene17::ClearWorkerFlags(Guest& g, uint32_t object) {
    if (SummaryOf(object)->match_over != 0) return 0;
    CallEntryOf<&RefreshUserSlotsFromUi>(g, TheTitleApp().address(), kSummaryRefreshMode);
    // Opening the summary took away the byte that lets the pause open, and
    // only the first period's start gives it: the match goes on, so the
    // pause may open again.
    GuestPtr<UiManager> manager = GetUiManager(g);
    // The byte is given back only while a match object exists.
    if (manager && TheTitleApp()->match != 0u) OverlaySceneByte(manager).store(1);
    for (uint32_t user = 0; user < 4; ++user) {
        // A slot whose object start-up did not make is passed over.
        const uint32_t worker = Load32(ui_data::kUiInputDeviceTable + 4 * user);
        if (worker) CallEntryOf<&SetObjectByte64>(g, worker, 0u);
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(MenuScene17::ClearWorkerFlags);

KEL_SCENE_CLASS_BODY(MenuScene17, kSummaryVtable)

}  // namespace title
