/*
 * Aims a player at the ball, and in live play sometimes makes a player react. The two public
 * functions are independent and share no state. Positioning passes the ball's position to one of
 * the controller's target setters. A reaction first passes a random roll, then holds the
 * controller's facing, raises a presentation mood and asks for two cues, with its chances and
 * lengths read from the data table.
 */
#include "generated/default/sim/player_reaction.h"

#include "generated/default/app/entry_call.h"
#include "generated/default/presentation/cue_choosers.h"
#include "generated/default/presentation/feed_setters.h"
#include "generated/default/presentation/sound_cues.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/controller_facing.h"
#include "generated/default/sim/player_controller.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/sim_data.h"
#include "generated/default/sim/slot_player.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/title_data.h"

namespace title {
namespace {

constexpr int32_t kLivePlay = 3;

// The reaction's values: its chance in percent, how long the presentation
// mood it raises lasts, the level-change cue it asks for and the chance of
// the chance cue.
inline constexpr uint32_t kReactionChance = sim_data::kRegionBase + 0x3800;
inline constexpr uint32_t kReactionMoodSeconds = sim_data::kRegionBase + 0x3804;
inline constexpr uint32_t kReactionCueKind = sim_data::kRegionBase + 0x3808;
inline constexpr uint32_t kReactionCuePercent = sim_data::kRegionBase + 0x380C;
inline constexpr uint32_t kReactionChanceCuePercent = sim_data::kRegionBase + 0x3810;

using data_origin::C;
constexpr TitleDatum kReactionData[] = {
    DatumU32("player reaction: chance in percent", kReactionChance, 10, C),
    DatumF32("player reaction: presentation mood seconds", kReactionMoodSeconds, 2.0f, C),
    DatumU32("player reaction: level-change cue kind", kReactionCueKind, 1, C),
    DatumU32("player reaction: level-change cue percent", kReactionCuePercent, 25, C),
    DatumU32("player reaction: chance cue percent", kReactionChanceCuePercent, 20, C),
};
TITLE_DATA_TABLE(kReactionData);

// A missing match or play state counts as not live, so callers need no null tests of their own.
bool InLivePlay() {
    const GuestPtr<Match> match(RunningMatch());
    if (!match || match->play_state == 0) return false;
    return int32_t(GuestPtr<PlayState>(match->play_state)->phase) == kLivePlay;
}

}  // namespace

void UpdatePlayerPositioning(Guest& g, GuestPtr<Player> player, uint32_t flag) {
    const GuestPtr<Ball> ball(SessionBall());
    // Everything read below is tested first; if any part is absent, the target stays as it was.
    if (!player || !ball || player->controller == 0 || ball->position_record == 0) return;
    // The target setters copy the three floats, so the live record will do.
    const GuestPtr<be<float>> at(uint32_t(ball->position_record));
    const uint32_t controller = player->controller;
    // Only the low byte of `flag` is tested. The flagged setter gives target kind 1, the plain one
    // kind 0, each with its own speed.
    if (uint8_t(flag) != 0)
        CallEntryOf<&SetControllerTargetFlagged>(g, controller, at.address());
    else
        CallEntryOf<&SetControllerTarget>(g, controller, at.address());
}
TITLE_FUNCTION(0, UpdatePlayerPositioning);

void TryPlayerReaction(Guest& g, GuestPtr<Player> player) {
    if (!player || !InLivePlay()) return;
    // The roll lies in 0..99, so with the table's chance of 10 the values 0 to 9 react and 10 or
    // more return. Nothing is drawn outside live play, so such calls leave the match's random
    // sequence alone.
    const uint32_t roll = sim_calls::NextMatchRandom(g) % 100;
    if (roll >= Load32(kReactionChance)) return;
    // Without a controller only the facing hold is skipped; the mood and both cue requests still
    // follow.
    if (const uint32_t controller = player->controller) CallEntryOf<&HoldControllerFacing>(g, controller);
    CallEntryOf<&RaisePresentationMood>(g, LoadF32(kReactionMoodSeconds));
    CallEntryOf<&FireLevelChangeCue>(g, int32_t(Load32(kReactionCueKind)),
                                     int32_t(Load32(kReactionCuePercent)), 0u);
    CallEntryOf<&FireChanceCue>(g, int32_t(Load32(kReactionChanceCuePercent)));
}
TITLE_FUNCTION(0, TryPlayerReaction);

}  // namespace title
