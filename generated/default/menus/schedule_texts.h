#pragma once
// Texts and globals of the schedule scenes (the schedule and its game list,
// the score summary, the featured player): identifiers, keys, formats,
// animation names and scene files, one 64-byte slot each in a block of their
// own, and the two live-instance words of the schedule scene and its list.

#include <cstdint>
#include <initializer_list>
#include <utility>

#include "generated/default/scenes/scenes_data.h"
#include "generated/default/title_function.h"

namespace title {

namespace schedule_data {
constexpr uint32_t kScheduleDataBase = scenes_data::kSceneDataBase + 0x10000;
// The live MenuScene11 and MenuScene13 objects, 0 when none.
constexpr uint32_t kScheduleSceneInstance = kScheduleDataBase;
constexpr uint32_t kScheduleListInstance = kScheduleDataBase + 4;
constexpr uint32_t kScheduleTexts = kScheduleDataBase + 0x100;
constexpr uint32_t kScheduleTextStride = 64;
}  // namespace schedule_data

enum class ScheduleText : uint32_t {
    // The schedule scene.
    kTeamTitleId,
    kOpponentTitleId,
    kListId,  // also the identifier a press on the list carries
    kFirstMarginId,
    kSecondMarginId,
    kTeamTitleFormat,
    kOpponentFormat,
    kRowFormat,
    kNumberFormat,
    kMarginFormat,
    kRowPositionFormatA,  // row 10
    kRowPositionFormatB,  // rows 1 to 9
    kNextRowAnimation,
    kPlainRowAnimation,
    kPlayedRowAnimation,
    kLockedRowAnimation,
    kSelectedPlayedAnimation,
    kSelectedNextAnimation,
    kRowOwnScoreId,
    kRowOpponentScoreId,
    kGameSceneFile,
    kCompletionSceneFile,
    kBadColumn,        // narrow
    kFocusMoveFailed,  // narrow
    // The score summary: its eleven children in object order.
    kSummaryFirstTeamId,
    kSummarySecondTeamId,
    kSummaryPeriodId,
    kSummaryFirstScoreAId,
    kSummaryFirstScoreBId,
    kSummarySecondScoreAId,
    kSummarySecondScoreBId,
    kSummaryHeadingAId,
    kSummaryHeadingBId,
    kSummaryContinueId,
    kSummaryCountdownId,
    kSummaryOverHeadingKey,
    kSummaryBreakHeadingKey,
    kSummaryPeriodKey1,  // four period keys follow in order
    kSummaryExtraPeriodKey = kSummaryPeriodKey1 + 4,
    kSummaryTeamFormat1,
    kSummaryTeamFormat2,
    kSummaryPeriodFormat,
    kSummaryExtraPeriodFormat,  // the count alone, put in place of the text's conversion
    kSummaryScoreFormat,
    kSummaryCountdownAnimation,
    kSummaryFollowUpSceneFile,
    // The featured player: its eleven children in object order.
    kFeaturedTeamText1Id,
    kFeaturedTeamText2Id,
    kFeaturedTeamText3Id,
    kFeaturedPictureId,
    kFeaturedFirstNameId,
    kFeaturedLastNameId,
    kFeaturedFigure1Id,
    kFeaturedFigure2Id,
    kFeaturedFigure3Id,
    kFeaturedContinueId,
    kFeaturedExitId,
    kFeaturedTeamFormat1,
    kFeaturedTeamFormat2,
    kFeaturedTeamFormat3,
    kFeaturedFigureFormat,
    kFeaturedNotSignedInKey,
    kFeaturedExitAnimation,
    kFeaturedNoRecord,  // narrow
    kCount,
};

constexpr uint32_t ScheduleTextAddress(ScheduleText text) {
    return schedule_data::kScheduleTexts + schedule_data::kScheduleTextStride * uint32_t(text);
}
constexpr ScheduleText ScheduleTextAt(ScheduleText first, uint32_t i) {
    return ScheduleText(uint32_t(first) + i);
}

// Wide equality of an identifier text (0 never matches) with a schedule text.
bool IdIsScheduleText(uint32_t id, ScheduleText text);
// Binds (handle word, identifier) pairs under `element`, reporting missing
// children and searching the whole tree.
void BindScheduleChildren(Guest& g, uint32_t element,
                          std::initializer_list<std::pair<uint32_t, ScheduleText>> children);
// Binds `count` consecutive handle words from `first_word` to consecutive
// identifiers from `first_id`.
void BindScheduleChildRun(Guest& g, uint32_t element, uint32_t first_word, ScheduleText first_id,
                          uint32_t count);

// Opens `file` into `handle_word` with `init`, moves the front end from
// `from` to it for any user and gives it the focus; results are not read.
void OpenScheduleScene(Guest& g, uint32_t from, ScheduleText file, uint32_t handle_word, uint32_t init);

}  // namespace title
