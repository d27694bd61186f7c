// The announcement and level cue choosers.

#include "generated/default/presentation/cue_choosers.h"

#include "generated/default/match/match_record.h"
#include "generated/default/match/momentum.h"
#include "generated/default/presentation/feed_data.h"
#include "generated/default/presentation/feed_guard.h"
#include "generated/default/presentation/presentation_calls.h"
#include "generated/default/presentation/sound_cues.h"
#include "generated/default/sdk/crt/crt_random.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/ui/ui_manager.h"

namespace title {
namespace {

// Inclusive upper limit of the codes FireMatchCueFromTable accepts. kFirstPanelCode is compared
// with the mapped code, not with the one passed in.
constexpr int32_t kLastAnnouncedCode = 13;
constexpr int32_t kFirstPanelCode = 6;
constexpr int32_t kLatePeriodIndex = 3;

// The code whose cue and panel a code announces; 0 for none.
int32_t AnnouncedAs(int32_t code) {
    // The result indexes AnnouncementCueName and AnnouncementPanelName, and feed_data.cpp gives
    // codes 4, 5 and 12 no text of their own. A new code therefore needs its rows there before it
    // may pass through the default branch.
    switch (code) {
        case 4:
        case 5:
            return 0;
        case 12:
            return 7;
        default:
            return code;
    }
}

GuestPtr<Match> ChooserMatch() { return GuestPtr<Match>(Load32(kTitleAppMatch)); }

// The level test on the application's Match; without a Match it does not hold.
bool LevelTestHolds(Guest& g) {
    const GuestPtr<Match> match = ChooserMatch();
    return match && IsSideFloatAbove(g, match) != 0;
}

// The second cue of the level-state pair.
uint32_t LevelStateSecondCue(Guest& g) {
    // The level test outranks period and clock: while it holds, neither of them is read.
    if (LevelTestHolds(g)) return feed_data::kHighLevelCueName;
    const GuestPtr<Match> match = ChooserMatch();
    const GuestPtr<PlayState> play_state(match ? uint32_t(match->play_state) : 0u);
    // Outside a match (a front-end scene) there is no period to be late in.
    if (!play_state) return feed_data::kEarlyCueName;
    if (play_state->period >= kLatePeriodIndex) return feed_data::kLateCueName;
    // Reached only in periods below index 3, where the clock alone decides. With the threshold at
    // 60.0, a reading of 59.9 picks the late cue and exactly 60.0 the early one.
    const float clock = presentation_calls::GetTimedValue(g, play_state.address());
    if (clock < LoadF32(feed_data::kLateClockThreshold)) return feed_data::kLateCueName;
    return feed_data::kEarlyCueName;
}

}  // namespace

void FireMatchCueFromTable(Guest& g, int32_t code) {
    if (FeedGuardSilences(g)) return;
    // One unsigned compare rejects both ends. Code 0 wraps to 0xFFFFFFFF and -1 to 0xFFFFFFFE,
    // both far above 13, while code 13 becomes 12 and passes.
    if (uint32_t(code) - 1u >= uint32_t(kLastAnnouncedCode)) return;
    const int32_t announced = AnnouncedAs(code);
    if (announced == 0) return;
    FireNamedCue(g, GuestPtr<char>(feed_data::AnnouncementCueName(uint32_t(announced))));
    // Codes 1 to 3 stop here with a cue and no panel. Code 12 has become 7 by now, so it goes on
    // to show panel 7.
    if (announced < kFirstPanelCode) return;
    const GuestPtr<UiManager> manager = GetUiManager(g);
    presentation_calls::ShowHudPanelForCue(g, manager.address(),
                                           feed_data::AnnouncementPanelName(uint32_t(announced)));
}
TITLE_FUNCTION_SYNTHETIC(FireMatchCueFromTable);

void FireLevelStateCue(Guest& g) {
    if (FeedGuardSilences(g)) return;
    FirePrimaryGroupCue(g, GuestPtr<char>(feed_data::kLevelStateCueName));
    FireSecondaryCue(g, GuestPtr<char>(LevelStateSecondCue(g)));
}
TITLE_FUNCTION_SYNTHETIC(FireLevelStateCue);

void FireLevelStateCueIfLive(Guest& g) {
    if (FeedGuardSilences(g)) return;
    FireLevelStateCue(g);
}
TITLE_FUNCTION_SYNTHETIC(FireLevelStateCueIfLive);

void FireLevelCue(Guest& g) {
    if (FeedGuardSilences(g)) return;
    // When the test fails, FireLevelStateCue runs it again before it falls back to the late or
    // early cue.
    if (LevelTestHolds(g)) {
        FireNamedCue(g, GuestPtr<char>(feed_data::kLevelCueName));
        FireSecondaryCue(g, GuestPtr<char>(feed_data::kHighLevelCueName));
        return;
    }
    FireLevelStateCue(g);
}
TITLE_FUNCTION(0x820dbd40, FireLevelCue);

int32_t FireLevelChangeCue(Guest& g, int32_t kind, int32_t percent, uint32_t schedule) {
    if (FeedGuardSilences(g)) return 0;
    // The draw lies in 0 to 99, so a percent of 99 or more fires without fail and a negative one
    // does not fire. The guard comes first, so a silenced step uses up no random number.
    const int32_t draw = crt::Rand() % 100;
    if (draw > percent) return 0;
    const uint32_t cue = kind == 2   ? feed_data::kKind2ChangeCueName
                         : kind == 3 ? feed_data::kKind3ChangeCueName
                                     : feed_data::kGeneralChangeCueName;
    FireNamedCue(g, GuestPtr<char>(cue));
    // Only the low byte counts: 0x100 schedules nothing, 0x101 does.
    if (uint8_t(schedule) != 0) ScheduleDelayedCue(g, 100, LoadF32(feed_data::kLevelChangeDelay));
    return 1;
}
TITLE_FUNCTION(0x820dbdc0, FireLevelChangeCue);

}  // namespace title
