/*
 * Defines the texts of the schedule, the game summary and the featured player scenes, and the
 * helpers that work on them. Scene code passes ScheduleText values, which the helpers turn into
 * addresses to compare an identifier, bind children or open a scene file. Binding comes in two
 * forms: one takes explicit pairs, the other a run of neighbouring words and texts. The helpers
 * read the texts from title memory, so the table must be in place first.
 */
#include "generated/default/menus/schedule_texts.h"

#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/named_elements.h"
#include "generated/default/ui/ui_scene_files.h"

namespace title {

namespace {
using data_origin::C;
constexpr uint32_t S(ScheduleText text) { return ScheduleTextAddress(text); }
// Addresses a member of a run of texts, counted from 0: with kSummaryPeriodKey1 as the first text,
// i = 2 is the slot of PERIOD_3.
constexpr uint32_t S(ScheduleText first, uint32_t i) { return ScheduleTextAddress(ScheduleTextAt(first, i)); }
// A number of 16-bit units, so a comparison ends after 512 bytes at the latest.
constexpr uint32_t kScheduleIdLimit = 256;

// Several texts read the same in different slots, for instance Continue for the summary and for
// the featured player. Comparisons go by content, so either one matches such an identifier, and
// the scene must be known from elsewhere. The formats follow printf rules: the margin format %+d
// prints 7 as +7 and 0 as +0, and position format B prints 7 as 07 but 12 as 012, so it pads to
// two digits only below 10. An argument list has to fit its format: the extra period takes a
// string, then a number.
const TitleDatum kScheduleTexts[] = {
    DatumWide("schedule: team title id", S(ScheduleText::kTeamTitleId), u"ScheduleTeam", C),
    DatumWide("schedule: opponent title id", S(ScheduleText::kOpponentTitleId), u"ScheduleOpponent", C),
    DatumWide("schedule: list id", S(ScheduleText::kListId), u"ScheduleList", C),
    DatumWide("schedule: first margin id", S(ScheduleText::kFirstMarginId), u"Margin", C),
    DatumWide("schedule: second margin id", S(ScheduleText::kSecondMarginId), u"MarginShadow", C),
    DatumWide("schedule: team title format", S(ScheduleText::kTeamTitleFormat), u"%s", C),
    DatumWide("schedule: opponent format", S(ScheduleText::kOpponentFormat), u"vs. %s", C),
    DatumWide("schedule: row format", S(ScheduleText::kRowFormat), u"%s", C),
    DatumWide("schedule: number format", S(ScheduleText::kNumberFormat), u"%d", C),
    DatumWide("schedule: margin format", S(ScheduleText::kMarginFormat), u"%+d", C),
    DatumWide("schedule: row position format A", S(ScheduleText::kRowPositionFormatA), u"%d", C),
    DatumWide("schedule: row position format B", S(ScheduleText::kRowPositionFormatB), u"0%d", C),
    DatumWide("schedule: next row animation", S(ScheduleText::kNextRowAnimation), u"next", C),
    DatumWide("schedule: plain row animation", S(ScheduleText::kPlainRowAnimation), u"plain", C),
    DatumWide("schedule: played row animation", S(ScheduleText::kPlayedRowAnimation), u"played", C),
    DatumWide("schedule: locked row animation", S(ScheduleText::kLockedRowAnimation), u"locked", C),
    DatumWide("schedule: selected played animation", S(ScheduleText::kSelectedPlayedAnimation), u"pick_played", C),
    DatumWide("schedule: selected next animation", S(ScheduleText::kSelectedNextAnimation), u"pick_next", C),
    DatumWide("schedule: row own score id", S(ScheduleText::kRowOwnScoreId), u"OwnScore", C),
    DatumWide("schedule: row opponent score id", S(ScheduleText::kRowOpponentScoreId), u"OpponentScore", C),
    DatumWide("schedule: game scene file", S(ScheduleText::kGameSceneFile), u"matchoptions.scn", C),
    DatumWide("schedule: completion scene file", S(ScheduleText::kCompletionSceneFile), u"scheduledone.scn", C),
    DatumText("schedule: bad column", S(ScheduleText::kBadColumn), "schedule list: no column %d", C),
    DatumText("schedule: focus move failed", S(ScheduleText::kFocusMoveFailed), "schedule: focus move failed %08x", C),

    DatumWide("summary: first team id", S(ScheduleText::kSummaryFirstTeamId), u"TeamA", C),
    DatumWide("summary: second team id", S(ScheduleText::kSummarySecondTeamId), u"TeamB", C),
    DatumWide("summary: period id", S(ScheduleText::kSummaryPeriodId), u"Period", C),
    DatumWide("summary: first score A id", S(ScheduleText::kSummaryFirstScoreAId), u"ScoreA", C),
    DatumWide("summary: first score B id", S(ScheduleText::kSummaryFirstScoreBId), u"ScoreAShadow", C),
    DatumWide("summary: second score A id", S(ScheduleText::kSummarySecondScoreAId), u"ScoreB", C),
    DatumWide("summary: second score B id", S(ScheduleText::kSummarySecondScoreBId), u"ScoreBShadow", C),
    DatumWide("summary: heading A id", S(ScheduleText::kSummaryHeadingAId), u"Heading", C),
    DatumWide("summary: heading B id", S(ScheduleText::kSummaryHeadingBId), u"HeadingShadow", C),
    DatumWide("summary: continue id", S(ScheduleText::kSummaryContinueId), u"Continue", C),
    DatumWide("summary: countdown id", S(ScheduleText::kSummaryCountdownId), u"Countdown", C),
    DatumWide("summary: over heading key", S(ScheduleText::kSummaryOverHeadingKey), u"SUMMARY_FINAL", C),
    DatumWide("summary: break heading key", S(ScheduleText::kSummaryBreakHeadingKey), u"SUMMARY_BREAK", C),
    DatumWide("summary: period key 1", S(ScheduleText::kSummaryPeriodKey1, 0), u"PERIOD_1", C),
    DatumWide("summary: period key 2", S(ScheduleText::kSummaryPeriodKey1, 1), u"PERIOD_2", C),
    DatumWide("summary: period key 3", S(ScheduleText::kSummaryPeriodKey1, 2), u"PERIOD_3", C),
    DatumWide("summary: period key 4", S(ScheduleText::kSummaryPeriodKey1, 3), u"PERIOD_4", C),
    DatumWide("summary: extra period key", S(ScheduleText::kSummaryExtraPeriodKey), u"PERIOD_EXTRA", C),
    DatumWide("summary: team format 1", S(ScheduleText::kSummaryTeamFormat1), u"%s", C),
    DatumWide("summary: team format 2", S(ScheduleText::kSummaryTeamFormat2), u"%s", C),
    DatumWide("summary: period format", S(ScheduleText::kSummaryPeriodFormat), u"%s", C),
    DatumWide("summary: extra period format", S(ScheduleText::kSummaryExtraPeriodFormat), u"%s %d", C),
    DatumWide("summary: score format", S(ScheduleText::kSummaryScoreFormat), u"%d", C),
    DatumWide("summary: countdown animation", S(ScheduleText::kSummaryCountdownAnimation), u"count", C),
    DatumWide("summary: follow-up scene file", S(ScheduleText::kSummaryFollowUpSceneFile), u"featured.scn", C),

    DatumWide("featured: team text 1 id", S(ScheduleText::kFeaturedTeamText1Id), u"TeamCode", C),
    DatumWide("featured: team text 2 id", S(ScheduleText::kFeaturedTeamText2Id), u"TeamCodeShadow", C),
    DatumWide("featured: team text 3 id", S(ScheduleText::kFeaturedTeamText3Id), u"TeamCodeSmall", C),
    DatumWide("featured: picture id", S(ScheduleText::kFeaturedPictureId), u"Picture", C),
    DatumWide("featured: first name id", S(ScheduleText::kFeaturedFirstNameId), u"FirstName", C),
    DatumWide("featured: last name id", S(ScheduleText::kFeaturedLastNameId), u"LastName", C),
    DatumWide("featured: figure 1 id", S(ScheduleText::kFeaturedFigure1Id), u"Figure1", C),
    DatumWide("featured: figure 2 id", S(ScheduleText::kFeaturedFigure2Id), u"Figure2", C),
    DatumWide("featured: figure 3 id", S(ScheduleText::kFeaturedFigure3Id), u"Figure3", C),
    DatumWide("featured: continue id", S(ScheduleText::kFeaturedContinueId), u"Continue", C),
    DatumWide("featured: exit id", S(ScheduleText::kFeaturedExitId), u"Exit", C),
    DatumWide("featured: team format 1", S(ScheduleText::kFeaturedTeamFormat1), u"%s", C),
    DatumWide("featured: team format 2", S(ScheduleText::kFeaturedTeamFormat2), u"%s", C),
    DatumWide("featured: team format 3", S(ScheduleText::kFeaturedTeamFormat3), u"%s", C),
    DatumWide("featured: figure format", S(ScheduleText::kFeaturedFigureFormat), u"%d", C),
    DatumWide("featured: not signed in key", S(ScheduleText::kFeaturedNotSignedInKey), u"NOT_SIGNED_IN", C),
    DatumWide("featured: exit animation", S(ScheduleText::kFeaturedExitAnimation), u"exit", C),
    DatumText("featured: no record", S(ScheduleText::kFeaturedNoRecord), "featured player: no init record", C),
};
TITLE_DATA_TABLE(kScheduleTexts);
}  // namespace

// Compares unit by unit, case included, and needs both texts to end together. Row against a longer
// text that begins with Row fails where the terminator meets the next letter, so a prefix is no
// match. An address of 0 is answered before any memory is read.
bool IdIsScheduleText(uint32_t id, ScheduleText text) {
    if (id == 0) return false;
    const uint32_t other = ScheduleTextAddress(text);
    for (uint32_t i = 0; i < kScheduleIdLimit; ++i) {
        const uint16_t a = Load16(id + 2 * i);
        // The test for a difference comes before the test for the end; the other way round, an
        // identifier that is only the beginning of the text would pass.
        if (a != Load16(other + 2 * i)) return false;
        // Both units are equal here, so this is the end of both texts.
        if (a == 0) return true;
    }
    // Neither text ended within the limit, which counts as different.
    return false;
}

// For children whose words or texts do not lie in a row. Each pair gives the address of a handle
// word, which the binding fills, and the text that identifies the child; the words can be read
// once this returns.
void BindScheduleChildren(Guest& g, uint32_t element,
                          std::initializer_list<std::pair<uint32_t, ScheduleText>> children) {
    // The table is built in title memory because the entries are reached by title address. It is
    // local to this call.
    StackBuffer table(g, uint32_t(sizeof(NamedElementEntry) * children.size()));
    GuestPtr<NamedElementEntry> entries = table.As<NamedElementEntry>();
    uint32_t i = 0;
    for (const auto& [target, id] : children) {
        entries[i].target = target;
        entries[i].identifier = ScheduleTextAddress(id);
        ++i;
    }
    // The entry count equals the number of pairs written above. The last two arguments are the
    // same in both bind helpers, so they search and report alike.
    BindNamedElements(g, element, entries, int32_t(children.size()), 1, 1);
}

// Does the work of BindScheduleChildren without a list of pairs, for an array of handle words. It
// relies on two orders: the words must follow one another in the object, and the texts must follow
// one another in the enum. Inserting a field or an enum value in the middle of a run shifts the
// later children to wrong handles without a build error.
void BindScheduleChildRun(Guest& g, uint32_t element, uint32_t first_word, ScheduleText first_id,
                          uint32_t count) {
    StackBuffer table(g, uint32_t(sizeof(NamedElementEntry) * count));
    GuestPtr<NamedElementEntry> entries = table.As<NamedElementEntry>();
    for (uint32_t i = 0; i < count; ++i) {
        // Handle words are 4 bytes apart: for a count of 3 the targets are first_word, first_word
        // + 4 and first_word + 8, paired with the first, second and third text.
        entries[i].target = first_word + 4 * i;
        entries[i].identifier = ScheduleTextAddress(ScheduleTextAt(first_id, i));
    }
    BindNamedElements(g, element, entries, int32_t(count), 1, 1);
}

// Opens a scene by its file text, moves from the current scene to it and then sets its focus. The
// init value is handed on unchanged to the opening call.
void OpenScheduleScene(Guest& g, uint32_t from, ScheduleText file, uint32_t handle_word, uint32_t init) {
    // The handle word is the only way this function learns of the new scene, so without one it
    // opens nothing.
    if (handle_word == 0) return;
    // Must come first, as the steps below take the new scene's handle from the word passed here.
    BuildResourcePathAndOpen(g, ScheduleTextAddress(file), handle_word, init);
    // The handle is loaded after the opening call; a value read earlier would be the word's former
    // content.
    xui::UiNavigateForward(g, from, 0, Load32(handle_word), xui::kUserAny);
    // The focus goes to the same scene that was just navigated to, for any user, as in the
    // navigation.
    xui::UiSetInitialFocus(g, Load32(handle_word), xui::kUserAny, 0);
}

}  // namespace title
