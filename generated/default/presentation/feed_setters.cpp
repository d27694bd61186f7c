// The feed setters and the match presentation's lifecycle.

#include "generated/default/presentation/feed_setters.h"

#include "generated/default/core/math_data.h"
#include "generated/default/effects/timed_object.h"
#include "generated/default/presentation/feed_data.h"
#include "generated/default/presentation/feed_guard.h"
#include "generated/default/presentation/presentation_objects.h"
#include "generated/default/presentation/presentation_state.h"
#include "generated/default/presentation/side_figure_controller.h"
#include "generated/default/presentation/sound_cues.h"
#include "generated/default/users/sound_streams.h"

namespace title {
namespace {

using feed_data::kFollowEffectCueName;
using feed_data::kFollowEffectKind;
using feed_data::kFollowEffectObject;
using feed_data::kFollowEffectTimer;
using feed_data::kMatchOverlayObject;
using feed_data::kOverlaySlotCount;
using feed_data::kOverlaySlots;
using feed_data::kPresentationMood;
using feed_data::kPresentationMoodTimer;
using feed_data::kRestartPrimaryCueName;
using feed_data::kRestartSecondaryCueName;

// Looked up afresh on each call and 0 until a state is registered, which is why each caller tests
// the result before writing.
PresentationStatePtr FeedState() { return PresentationStatePtr(CurrentPresentationState()); }

}  // namespace

void SetPresentationTeamValue(Guest& g, int32_t side, int32_t value) {
    if (FeedGuardSilences(g)) return;
    if (const PresentationStatePtr state = FeedState()) SetStateSideValue(g, state, side, value);
}
TITLE_FUNCTION_SYNTHETIC(SetPresentationTeamValue);

void SetPresentationTeamStat(Guest& g, float value) {
    if (FeedGuardSilences(g)) return;
    if (const PresentationStatePtr state = FeedState()) SetStateStat(g, state, value);
}
TITLE_FUNCTION(0x820d9c28, SetPresentationTeamStat);

void SetPresentationCounter(Guest& g, int32_t n) {
    if (FeedGuardSilences(g)) return;
    if (const PresentationStatePtr state = FeedState()) SetStateCount(g, state, n);
}
TITLE_FUNCTION_SYNTHETIC(SetPresentationCounter);

void SetSideFiguresState(Guest& g, float value, uint8_t flag) {
    if (FeedGuardSilences(g)) return;
    // A side without a registered figure is skipped with continue, so the other side still gets
    // its values.
    for (int32_t side = 0; side < 2; ++side) {
        const SideFigureControllerPtr figure(RegisteredSideFigure(side));
        if (!figure) continue;
        figure->value = value;
        figure->flag = flag;
    }
}
TITLE_FUNCTION(0x820d9cf8, SetSideFiguresState);

void SetFollowEffect(Guest& g, int32_t kind) {
    if (FeedGuardSilences(g)) return;
    Store32(kFollowEffectKind, uint32_t(kind));
    // The timer is set, not added to: calling again with half a second left gives one second, not
    // one and a half.
    if (kind != 0) StoreF32(kFollowEffectTimer, LoadF32(data::kFloatUnit));
}
TITLE_FUNCTION_SYNTHETIC(SetFollowEffect);

void SetFollowEffectWithCue(Guest& g, int32_t kind) {
    // Needed here although SetFollowEffect has its own guard: FireNamedCue has none, so without
    // this line the cue would sound on re-run steps.
    if (FeedGuardSilences(g)) return;
    SetFollowEffect(g, kind);
    FireNamedCue(g, GuestPtr<char>(kFollowEffectCueName));
}
TITLE_FUNCTION(0x820d9d78, SetFollowEffectWithCue);

void RaisePresentationMood(Guest& g, float seconds) {
    if (FeedGuardSilences(g)) return;
    // Keeps the longer of the two times instead of adding them. With 3.0 seconds left, a raise of
    // 2.0 changes nothing and a raise of 5.0 stores 5.0.
    if (LoadF32(kPresentationMoodTimer) < seconds) StoreF32(kPresentationMoodTimer, seconds);
    // Only mood 0 becomes the timed mood 1, so the held mood 2 set by FireMoodCue survives a
    // raise.
    if (Load32(kPresentationMood) == 0) Store32(kPresentationMood, 1);
}
TITLE_FUNCTION(0x820d9e08, RaisePresentationMood);

int32_t GetPresentationMood(Guest&) { return int32_t(Load32(kPresentationMood)); }
TITLE_FUNCTION_SYNTHETIC(GetPresentationMood);

// Has no feed guard, unlike the setters, so a restart takes effect on a re-run step as well. The
// match overlay is only hidden and its object word stays set, so the same object can be shown
// again.
void ResetPresentationOnRestart(Guest& g) {
    if (const uint32_t overlay = Load32(kMatchOverlayObject))
        SetOverlayVisible(g, PresentationObjectPtr(overlay), 0);
    if (const PresentationStatePtr state = FeedState()) SetStateCount(g, state, 0);
    FireSecondaryCue(g, GuestPtr<char>(kRestartSecondaryCueName));
    FirePrimaryGroupCue(g, GuestPtr<char>(kRestartPrimaryCueName));
}
TITLE_FUNCTION(0x820da518, ResetPresentationOnRestart);

void ClearMatchPresentation(Guest& g) {
    // The word is zeroed once the object is unlinked, so a second clearing finds nothing to
    // unlink.
    if (const uint32_t effect = Load32(kFollowEffectObject)) {
        UnlinkTimedObject(g, TimedObjectPtr(effect));
        Store32(kFollowEffectObject, 0);
    }
    for (uint32_t i = 0; i < kOverlaySlotCount; ++i) {
        const uint32_t slot = kOverlaySlots + 4 * i;
        const uint32_t overlay = Load32(slot);
        if (overlay == 0) continue;
        // Virtual method 0 with argument 1 releases the overlay. The slot is cleared right after,
        // so no address of a released object stays in the array. Empty slots may lie between used
        // ones, hence the walk over all 200.
        CallVirtual(g, overlay, 0, 1u);
        Store32(slot, 0);
    }
    // The status controller may not exist yet; the sounds are stopped either way.
    if (const uint32_t status = CurrentStatusController())
        SetStatusValue(g, StatusControllerPtr(status), 0, 0);
    // Through the entry, so whatever serves the sound streams stops them.
    CallGuest(g, GuestAddressOf<&StopAllSounds>(), 0u);
}
TITLE_FUNCTION_SYNTHETIC(ClearMatchPresentation);

}  // namespace title
