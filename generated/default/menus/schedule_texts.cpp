#include "generated/default/menus/schedule_texts.h"

#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/named_elements.h"
#include "generated/default/ui/ui_scene_files.h"

namespace title {

namespace {
using data_origin::C;
using T = ScheduleText;
constexpr uint32_t S(ScheduleText text) { return ScheduleTextAddress(text); }
constexpr uint32_t S(ScheduleText first, uint32_t i) { return ScheduleTextAddress(ScheduleTextAt(first, i)); }
constexpr uint32_t kScheduleIdLimit = 256;

const TitleDatum kScheduleTexts[] = {
    DatumWide("schedule: team title id", S(T::kTeamTitleId), u"ScheduleTeam", C),
    DatumWide("schedule: opponent title id", S(T::kOpponentTitleId), u"ScheduleOpponent", C),
    DatumWide("schedule: list id", S(T::kListId), u"ScheduleList", C),
    DatumWide("schedule: first margin id", S(T::kFirstMarginId), u"Margin", C),
    DatumWide("schedule: second margin id", S(T::kSecondMarginId), u"MarginShadow", C),
    DatumWide("schedule: team title format", S(T::kTeamTitleFormat), u"%s", C),
    DatumWide("schedule: opponent format", S(T::kOpponentFormat), u"vs. %s", C),
    DatumWide("schedule: row format", S(T::kRowFormat), u"%s", C),
    DatumWide("schedule: number format", S(T::kNumberFormat), u"%d", C),
    DatumWide("schedule: margin format", S(T::kMarginFormat), u"%+d", C),
    DatumWide("schedule: row position format A", S(T::kRowPositionFormatA), u"%d", C),
    DatumWide("schedule: row position format B", S(T::kRowPositionFormatB), u"0%d", C),
    DatumWide("schedule: next row animation", S(T::kNextRowAnimation), u"next", C),
    DatumWide("schedule: plain row animation", S(T::kPlainRowAnimation), u"plain", C),
    DatumWide("schedule: played row animation", S(T::kPlayedRowAnimation), u"played", C),
    DatumWide("schedule: locked row animation", S(T::kLockedRowAnimation), u"locked", C),
    DatumWide("schedule: selected played animation", S(T::kSelectedPlayedAnimation), u"pick_played", C),
    DatumWide("schedule: selected next animation", S(T::kSelectedNextAnimation), u"pick_next", C),
    DatumWide("schedule: row own score id", S(T::kRowOwnScoreId), u"OwnScore", C),
    DatumWide("schedule: row opponent score id", S(T::kRowOpponentScoreId), u"OpponentScore", C),
    DatumWide("schedule: game scene file", S(T::kGameSceneFile), u"matchoptions.scn", C),
    DatumWide("schedule: completion scene file", S(T::kCompletionSceneFile), u"scheduledone.scn", C),
    DatumText("schedule: bad column", S(T::kBadColumn), "schedule list: no column %d", C),
    DatumText("schedule: focus move failed", S(T::kFocusMoveFailed), "schedule: focus move failed %08x", C),

    DatumWide("summary: first team id", S(T::kSummaryFirstTeamId), u"TeamA", C),
    DatumWide("summary: second team id", S(T::kSummarySecondTeamId), u"TeamB", C),
    DatumWide("summary: period id", S(T::kSummaryPeriodId), u"Period", C),
    DatumWide("summary: first score A id", S(T::kSummaryFirstScoreAId), u"ScoreA", C),
    DatumWide("summary: first score B id", S(T::kSummaryFirstScoreBId), u"ScoreAShadow", C),
    DatumWide("summary: second score A id", S(T::kSummarySecondScoreAId), u"ScoreB", C),
    DatumWide("summary: second score B id", S(T::kSummarySecondScoreBId), u"ScoreBShadow", C),
    DatumWide("summary: heading A id", S(T::kSummaryHeadingAId), u"Heading", C),
    DatumWide("summary: heading B id", S(T::kSummaryHeadingBId), u"HeadingShadow", C),
    DatumWide("summary: continue id", S(T::kSummaryContinueId), u"Continue", C),
    DatumWide("summary: countdown id", S(T::kSummaryCountdownId), u"Countdown", C),
    DatumWide("summary: over heading key", S(T::kSummaryOverHeadingKey), u"SUMMARY_FINAL", C),
    DatumWide("summary: break heading key", S(T::kSummaryBreakHeadingKey), u"SUMMARY_BREAK", C),
    DatumWide("summary: period key 1", S(T::kSummaryPeriodKey1, 0), u"PERIOD_1", C),
    DatumWide("summary: period key 2", S(T::kSummaryPeriodKey1, 1), u"PERIOD_2", C),
    DatumWide("summary: period key 3", S(T::kSummaryPeriodKey1, 2), u"PERIOD_3", C),
    DatumWide("summary: period key 4", S(T::kSummaryPeriodKey1, 3), u"PERIOD_4", C),
    DatumWide("summary: extra period key", S(T::kSummaryExtraPeriodKey), u"PERIOD_EXTRA", C),
    DatumWide("summary: team format 1", S(T::kSummaryTeamFormat1), u"%s", C),
    DatumWide("summary: team format 2", S(T::kSummaryTeamFormat2), u"%s", C),
    DatumWide("summary: period format", S(T::kSummaryPeriodFormat), u"%s", C),
    DatumWide("summary: extra period format", S(T::kSummaryExtraPeriodFormat), u"%s %d", C),
    DatumWide("summary: score format", S(T::kSummaryScoreFormat), u"%d", C),
    DatumWide("summary: countdown animation", S(T::kSummaryCountdownAnimation), u"count", C),
    DatumWide("summary: follow-up scene file", S(T::kSummaryFollowUpSceneFile), u"featured.scn", C),

    DatumWide("featured: team text 1 id", S(T::kFeaturedTeamText1Id), u"TeamCode", C),
    DatumWide("featured: team text 2 id", S(T::kFeaturedTeamText2Id), u"TeamCodeShadow", C),
    DatumWide("featured: team text 3 id", S(T::kFeaturedTeamText3Id), u"TeamCodeSmall", C),
    DatumWide("featured: picture id", S(T::kFeaturedPictureId), u"Picture", C),
    DatumWide("featured: first name id", S(T::kFeaturedFirstNameId), u"FirstName", C),
    DatumWide("featured: last name id", S(T::kFeaturedLastNameId), u"LastName", C),
    DatumWide("featured: figure 1 id", S(T::kFeaturedFigure1Id), u"Figure1", C),
    DatumWide("featured: figure 2 id", S(T::kFeaturedFigure2Id), u"Figure2", C),
    DatumWide("featured: figure 3 id", S(T::kFeaturedFigure3Id), u"Figure3", C),
    DatumWide("featured: continue id", S(T::kFeaturedContinueId), u"Continue", C),
    DatumWide("featured: exit id", S(T::kFeaturedExitId), u"Exit", C),
    DatumWide("featured: team format 1", S(T::kFeaturedTeamFormat1), u"%s", C),
    DatumWide("featured: team format 2", S(T::kFeaturedTeamFormat2), u"%s", C),
    DatumWide("featured: team format 3", S(T::kFeaturedTeamFormat3), u"%s", C),
    DatumWide("featured: figure format", S(T::kFeaturedFigureFormat), u"%d", C),
    DatumWide("featured: not signed in key", S(T::kFeaturedNotSignedInKey), u"NOT_SIGNED_IN", C),
    DatumWide("featured: exit animation", S(T::kFeaturedExitAnimation), u"exit", C),
    DatumText("featured: no record", S(T::kFeaturedNoRecord), "featured player: no init record", C),
};
TITLE_DATA_TABLE(kScheduleTexts);
}  // namespace

bool IdIsScheduleText(uint32_t id, ScheduleText text) {
    if (id == 0) return false;
    const uint32_t other = ScheduleTextAddress(text);
    for (uint32_t i = 0; i < kScheduleIdLimit; ++i) {
        const uint16_t a = Load16(id + 2 * i);
        if (a != Load16(other + 2 * i)) return false;
        if (a == 0) return true;
    }
    return false;
}

void BindScheduleChildren(Guest& g, uint32_t element,
                          std::initializer_list<std::pair<uint32_t, ScheduleText>> children) {
    StackBuffer table(g, uint32_t(sizeof(NamedElementEntry) * children.size()));
    GuestPtr<NamedElementEntry> entries = table.As<NamedElementEntry>();
    uint32_t i = 0;
    for (const auto& [target, id] : children) {
        entries[i].target = target;
        entries[i].identifier = ScheduleTextAddress(id);
        ++i;
    }
    BindNamedElements(g, element, entries, int32_t(children.size()), 1, 1);
}

void BindScheduleChildRun(Guest& g, uint32_t element, uint32_t first_word, ScheduleText first_id,
                          uint32_t count) {
    StackBuffer table(g, uint32_t(sizeof(NamedElementEntry) * count));
    GuestPtr<NamedElementEntry> entries = table.As<NamedElementEntry>();
    for (uint32_t i = 0; i < count; ++i) {
        entries[i].target = first_word + 4 * i;
        entries[i].identifier = ScheduleTextAddress(ScheduleTextAt(first_id, i));
    }
    BindNamedElements(g, element, entries, int32_t(count), 1, 1);
}

void OpenScheduleScene(Guest& g, uint32_t from, ScheduleText file, uint32_t handle_word, uint32_t init) {
    if (handle_word == 0) return;
    BuildResourcePathAndOpen(g, ScheduleTextAddress(file), handle_word, init);
    xui::UiNavigateForward(g, from, 0, Load32(handle_word), xui::kUserAny);
    xui::UiSetInitialFocus(g, Load32(handle_word), xui::kUserAny, 0);
}

}  // namespace title
