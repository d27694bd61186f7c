/*
 * Writes the render slots of two controllers that keep no state of their own. The display update
 * locks its slot, then either copies the play state's summary into it or zeroes part of the record
 * when there is no play state to show, and unlocks. The other update only locks and unlocks.
 */
#include "generated/default/presentation/play_state_display.h"

#include "generated/default/match/match_record.h"
#include "generated/default/match/match_setup.h"
#include "generated/default/presentation/presentation_animation.h"
#include "generated/default/render/camera_data.h"
#include "generated/default/render/objects/model_render_object.h"
#include "generated/default/snapshots/play_state.h"

namespace title {

namespace {

// Zeroes the clock, both word groups, the stopped byte, the values and the lead-in timer. The team
// fields, phase, bound and side lists keep what the slot held.
void ClearLeadingDisplayItems(GuestPtr<PlayStateDisplayRecord> d) {
    d->clock = 0.0f;
    for (auto& word : d->words1) word = 0;
    d->stopped = 0;
    for (auto& word : d->words2) word = 0;
    for (auto& value : d->values) value = 0.0f;
    d->leadInTimer = 0.0f;
}

// The copy goes field by field because the two layouts order the team bytes and words differently,
// so a block copy would misplace them.
void CopyDisplayBlock(GuestPtr<PlayStateDisplayRecord> d, GuestPtr<PlayStateSummary> s) {
    d->clock = float(s->clock);
    d->words1[0] = int32_t(s->step_lead);
    d->words1[1] = int32_t(s->points[0]);
    d->words1[2] = int32_t(s->points[1]);
    d->stopped = s->play_stopped;
    d->words2[0] = int32_t(s->stop_event);
    d->words2[1] = int32_t(s->allowance[0]);
    d->words2[2] = int32_t(s->allowance[1]);
    d->teamBytes[0] = s->team_bytes[0];
    d->teamBytes[1] = s->team_bytes[1];
    d->teamWords[0] = int32_t(s->team_words[0]);
    d->teamWords[1] = int32_t(s->team_words[1]);
    d->phase = int32_t(s->phase);
    // Four values are gathered here from two single fields and one pair, in this fixed order.
    d->values[0] = float(s->side_change_value);
    d->values[1] = float(s->scoring_zone_value);
    d->values[2] = float(s->side_levels[0]);
    d->values[3] = float(s->side_levels[1]);
    d->bound = int32_t(s->step_lead_bound);
    for (uint32_t i = 0; i < 5; ++i) {
        d->side0Lists[0][i] = int32_t(s->side0_lists[0][i]);
        d->side0Lists[1][i] = int32_t(s->side0_lists[1][i]);
    }
    // The count does not limit the copy: all five entries of both lists are copied whatever it
    // says.
    d->side1Count = int32_t(s->side1_list_count);
    for (uint32_t i = 0; i < 5; ++i) {
        d->side1Lists[0][i] = int32_t(s->side1_lists[0][i]);
        d->side1Lists[1][i] = int32_t(s->side1_lists[1][i]);
    }
    d->leadInTimer = float(s->lead_in_timer);
}

}  // namespace

void UpdatePlayStateDisplay(Guest& g, PresentationControllerPtr c, float, float) {
    // Outside a running presentation the slot is not locked, so its last contents stay.
    if (int32_t(LoadShared32(camera_data::kMatchPresentationGate)) != 1) return;
    const RenderSlotTablePtr table = ObjectSlotTable(g);
    const uint32_t handle = c->slot;
    const GuestPtr<PlayStateDisplayRecord> d(table ? LockRenderSlotForWrite(g, table, handle) : 0u);
    if (!d) return;
    const GuestPtr<Match> match(Load32(kTitleAppMatch));
    // Only the low byte of the result is tested below, and 0 counts as nothing to show, just like
    // a missing match.
    const uint32_t leading =
        match ? CallGuest<uint32_t>(g, GuestAddressOf<&ReadByteAt>(), match.address()) : 0u;
    const GuestPtr<PlayState> play_state(match ? uint32_t(match->play_state) : 0u);
    // The summary is asked for only with a play state at hand. Both branches lead to the unlock.
    if (uint8_t(leading) == 0 || !play_state)
        ClearLeadingDisplayItems(d);
    else
        CopyDisplayBlock(d, GuestPtr<PlayStateSummary>(GetPlayStateSummary(g, play_state)));
    UnlockRenderSlotWrite(g, table, handle);
}
TITLE_FUNCTION_SYNTHETIC(UpdatePlayStateDisplay);

// Unlike the display update this does not look at the gate, so it also runs while no match
// presentation does.
void TouchControllerSlot(Guest& g, PresentationControllerPtr c, float, float) {
    const RenderSlotTablePtr table = ObjectSlotTable(g);
    if (!table) return;
    const uint32_t handle = c->slot;
    // The unlock follows only a lock that succeeded.
    if (LockRenderSlotForWrite(g, table, handle) != 0) UnlockRenderSlotWrite(g, table, handle);
}
TITLE_FUNCTION_SYNTHETIC(TouchControllerSlot);

}  // namespace title
