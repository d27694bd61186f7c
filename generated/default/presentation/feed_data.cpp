// The values of the match presentation feed's constants.

#include "generated/default/presentation/feed_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace feed_data;
using data_origin::C;

// Each row ties an address from feed_data.h to its value. Text(i) slots lie 0x20 bytes apart, so a
// cue name there has room for 31 characters and its terminator; announce_7 sits in Text(26), at
// 0x840D9540. Names at image addresses have less room: kLiveCue1Name lies 8 bytes before
// kMatchCue03Name, which leaves "grab" at most seven characters. The two message formats take one
// argument each, an index for %d and a cue name for %s, so a new wording must keep that
// placeholder. Announcement rows skip 4, 5 and 12 to match AnnouncedAs.
constexpr TitleDatum kFeedData[] = {
    DatumF32("presentation: cue cooldown", kCueCooldown, 4.0f, C),
    DatumF32("presentation: held event hold time", kHeldEventHoldTime, 2.0f, C),
    DatumF32("presentation: delayed cue step", kDelayStep, 0.1f, C),
    DatumF32("presentation: late clock threshold", kLateClockThreshold, 60.0f, C),
    DatumF32("presentation: level change delay", kLevelChangeDelay, 1.5f, C),

    DatumText("presentation: ranged cue", kRangedCueName, "pass", C),
    DatumText("presentation: match cue 02", kMatchCue02Name, "bounce", C),
    DatumText("presentation: live cue 1", kLiveCue1Name, "grab", C),
    DatumText("presentation: match cue 03", kMatchCue03Name, "stride", C),
    DatumText("presentation: match cue 04", kMatchCue04Name, "skid", C),
    DatumText("presentation: live cue 2", kLiveCue2Name, "block", C),
    DatumText("presentation: match cue 05", kMatchCue05Name, "crowd_oh", C),
    DatumText("presentation: match cue 11", kMatchCue11Name, "jump", C),
    DatumText("presentation: match cue 10", kMatchCue10Name, "land", C),
    DatumText("presentation: held event cue", kHeldEventCueName, "whistle", C),
    DatumText("presentation: chance cue", kChanceCueName, "cheer", C),
    DatumText("presentation: match cue 08", kMatchCue08Name, "horn", C),
    DatumText("presentation: match cue 06", kMatchCue06Name, "dribble", C),
    DatumText("presentation: match cue 07", kMatchCue07Name, "reset", C),
    DatumText("presentation: live cue 4", kLiveCue4Name, "buzzer", C),
    DatumText("presentation: group fade cue", kGroupFadeCueName, "timeout", C),

    DatumText("presentation: primary cue bank", kPrimaryCueBankName, "match", C),
    DatumText("presentation: secondary cue bank", kSecondaryCueBankName, "crowd", C),
    DatumText("presentation: negative cue index", kNegativeCueIndexMessage, "cue index %d is negative", C),
    DatumText("presentation: secondary cue debug", kSecondaryCueDebugFormat, "secondary cue %s\n", C),
    DatumText("presentation: match cue 01", kMatchCue01Name, "position", C),
    DatumText("presentation: pair cue 1", kPairFirstCueName, "pair_1", C),
    DatumText("presentation: pair cue 2", kPairSecondCueName, "pair_2", C),
    DatumText("presentation: fixed match cue", kFixedMatchCueName, "clock", C),
    DatumText("presentation: match cue 09", kMatchCue09Name, "period", C),
    DatumText("presentation: live cue 3", kLiveCue3Name, "shot_clock", C),
    DatumText("presentation: delayed cue", kDelayedCueName, "applause", C),
    DatumText("presentation: level state cue", kLevelStateCueName, "level_state", C),
    DatumText("presentation: high level cue", kHighLevelCueName, "level_high", C),
    DatumText("presentation: late cue", kLateCueName, "level_late", C),
    DatumText("presentation: early cue", kEarlyCueName, "level_early", C),
    DatumText("presentation: level cue", kLevelCueName, "level", C),
    DatumText("presentation: kind 2 change cue", kKind2ChangeCueName, "change_2", C),
    DatumText("presentation: kind 3 change cue", kKind3ChangeCueName, "change_3", C),
    DatumText("presentation: general change cue", kGeneralChangeCueName, "change", C),

    DatumText("presentation: announcement cue 1", AnnouncementCueName(1), "announce_1", C),
    DatumText("presentation: announcement cue 2", AnnouncementCueName(2), "announce_2", C),
    DatumText("presentation: announcement cue 3", AnnouncementCueName(3), "announce_3", C),
    DatumText("presentation: announcement cue 6", AnnouncementCueName(6), "announce_6", C),
    DatumText("presentation: announcement cue 7", AnnouncementCueName(7), "announce_7", C),
    DatumText("presentation: announcement cue 8", AnnouncementCueName(8), "announce_8", C),
    DatumText("presentation: announcement cue 9", AnnouncementCueName(9), "announce_9", C),
    DatumText("presentation: announcement cue 10", AnnouncementCueName(10), "announce_10", C),
    DatumText("presentation: announcement cue 11", AnnouncementCueName(11), "announce_11", C),
    DatumText("presentation: announcement cue 13", AnnouncementCueName(13), "announce_13", C),
    DatumText("presentation: announcement panel 6", AnnouncementPanelName(6), "HUD_PANEL_6", C),
    DatumText("presentation: announcement panel 7", AnnouncementPanelName(7), "HUD_PANEL_7", C),
    DatumText("presentation: announcement panel 8", AnnouncementPanelName(8), "HUD_PANEL_8", C),
    DatumText("presentation: announcement panel 9", AnnouncementPanelName(9), "HUD_PANEL_9", C),
    DatumText("presentation: announcement panel 10", AnnouncementPanelName(10), "HUD_PANEL_10", C),
    DatumText("presentation: announcement panel 11", AnnouncementPanelName(11), "HUD_PANEL_11", C),
    DatumText("presentation: announcement panel 13", AnnouncementPanelName(13), "HUD_PANEL_13", C),
};
// The feed does not refer to kFeedData by name. It loads through the addresses, as
// LevelStateSecondCue does with LoadF32(kLateClockThreshold), so the values have to be in place
// before the first such load. To change a cooldown, delay or cue name, edit its row and leave the
// address in the header alone, since that is what the code shares. The state words, such as
// kPresentationMood and the timers, have no row because they start at zero and are written while
// the match runs.
TITLE_DATA_TABLE(kFeedData);

}  // namespace
}  // namespace title
