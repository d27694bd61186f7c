/*
 * Runs the presentation once a frame: it advances a clock that wraps at 1, turns it into a phase
 * relative to the match's step, and passes that phase to each listed controller. After the
 * controllers it updates the match-driven state: overlays, side levels, status, mood, follow
 * effect and cue timers. That state lives in shared words at fixed addresses, so it carries over
 * between frames. The timers are counted down before the overlay and follow effect are handled,
 * and those steps rely on this order.
 */
#include "generated/default/presentation/match_presentation_update.h"

#include "generated/default/core/system_services.h"
#include "generated/default/effects/timed_object.h"
#include "generated/default/gfx/title_clock.h"
#include "generated/default/match/match_record.h"
#include "generated/default/presentation/controller_base.h"
#include "generated/default/presentation/feed_data.h"
#include "generated/default/presentation/figure_data.h"
#include "generated/default/presentation/presentation_calls.h"
#include "generated/default/presentation/presentation_objects.h"
#include "generated/default/presentation/presentation_overlays.h"
#include "generated/default/presentation/presentation_state.h"
#include "generated/default/presentation/sound_cues.h"
#include "generated/default/render/camera_data.h"

namespace title {

namespace {

namespace fd = feed_data;

// The Match's reads, each through its entry.
constexpr uint32_t kReadByteAt = 0x820900b0;  // the run flag is the Match's leading byte
constexpr uint32_t kGetPossessingTeam = 0x82090228;
constexpr uint32_t kIsPlayStopped = 0x82090368;
constexpr uint32_t kIsSideFloatAbove = 0x82092410;
constexpr uint32_t kCompareSideLevels = 0x820924d8;
constexpr uint32_t kGetFirstSideLevel = 0x820925c0;
constexpr uint32_t kGetSecondSideLevel = 0x820925c8;

// The callers test this differently: the clock and phase run for any value but 0, while the state
// update needs exactly 1.
int32_t Gate() { return int32_t(LoadShared32(camera_data::kMatchPresentationGate)); }

bool LevelTestHolds(Guest& g, uint32_t match) {
    return CallGuest<uint32_t>(g, kIsSideFloatAbove, match) != 0;
}

// Counts a timer down by dt; true when it is not above 0.0 afterwards.
bool CountDown(uint32_t timer, float dt) {
    // The stored rest may be negative: 0.01 less a dt of 0.016 leaves -0.006 and returns true.
    // Callers that need a timer to rest at 0 must store 0 themselves.
    const float left = LoadF32(timer) - dt;
    StoreF32(timer, left);
    return !(left > 0.0f);
}

// A value is sent on each call, so the status falls back to 0, 0 in the first frame in which the
// level test fails.
void UpdateStatus(Guest& g, uint32_t match) {
    const StatusControllerPtr status(CurrentStatusController());
    if (!status) return;
    if (LevelTestHolds(g, match))
        SetStatusValue(g, status, 1, CallGuest<int32_t>(g, kCompareSideLevels, match));
    else
        SetStatusValue(g, status, 0, 0);
}

void UpdateMatchOverlay(Guest& g, uint32_t match) {
    const PresentationObjectPtr overlay(Load32(fd::kMatchOverlayObject));
    if (LevelTestHolds(g, match)) {
        const uint32_t team = CallGuest<uint32_t>(g, kGetPossessingTeam, match);
        // Only the low byte of the result is the answer; the mask drops whatever the upper bits
        // hold.
        const bool stopped = (CallGuest<uint32_t>(g, kIsPlayStopped, match) & 0xFF) != 0;
        const uint8_t shown =
            !stopped && team && presentation_calls::CompareSideFloats(g, match, team) ? 1 : 0;
        if (overlay) CallGuest(g, GuestAddressOf<&SetOverlayVisible>(), overlay.address(), uint32_t(shown));
        // Stored again each frame the test holds, because the mood countdown earlier in the same
        // frame may just have cleared it. It does not depend on an overlay being there.
        Store32(fd::kPresentationMood, 2);
    } else {
        if (overlay) CallGuest(g, GuestAddressOf<&SetOverlayVisible>(), overlay.address(), 0u);
        if (Load32(fd::kPresentationMood) == 2) {
            Store32(fd::kPresentationMood, 1);
            StoreF32(fd::kPresentationMoodTimer, LoadF32(figure_data::kMoodCalmDownTime));
        }
    }
}

// Keeps the follow effect object at the effect position while a kind 3 to 5
// asks for it, and lets it go when the kind falls to 0.
void UpdateFollowEffect(Guest& g, GuestPtr<be<float>> position, GuestPtr<be<float>> second, float now) {
    // Other kinds outside 3 to 5 neither spawn, move nor release anything. A change between kinds
    // 3, 4 and 5 while an object is alive keeps that object, since the definition name is chosen
    // only at spawn.
    const int32_t kind = int32_t(Load32(fd::kFollowEffectKind));
    const TimedObjectPtr object(Load32(fd::kFollowEffectObject));
    if (kind == 0) {
        if (object) {
            CallGuest(g, GuestAddressOf<&UnlinkTimedObject>(), object.address());
            // The word must be cleared along with the unlink, or the next frame would use an
            // object that has been let go.
            Store32(fd::kFollowEffectObject, 0);
        }
        return;
    }
    if (kind < 3 || kind > 5) return;
    if (object) {
        for (uint32_t i = 0; i < 4; ++i) object->base.position[i] = float(position[i]);
        return;
    }
    const uint32_t name = kind == 3 ? figure_data::kFollowEffectName3 : figure_data::kFollowEffectName4;
    const TimedObjectPtr spawned(CallGuest<uint32_t>(g, GuestAddressOf<&SpawnTimedObject>(), name,
                                                     position.address(), second.address(), now, 1.0f));
    // A spawn that yields 0 is stored too, so the next frame with a fitting kind tries again.
    Store32(fd::kFollowEffectObject, spawned.address());
    // It lives until the kind lets it go, not until its definition's end time.
    if (spawned) spawned->base.expires = 0;
}

}  // namespace

void UpdateMatchPresentationState(Guest& g, float dt) {
    if (Gate() != 1) return;
    const uint32_t match = Load32(kTitleAppMatch);
    // The feed's part runs only with the match the mode says is running.
    if (!match) return;
    // With a dt of 0 no new overlays are spawned, but finished ones are still released.
    if (dt > 0.0f) CallGuest(g, GuestAddressOf<&SpawnColourOverlays>());
    CallGuest(g, GuestAddressOf<&ReleaseFinishedOverlays>());
    if (const PresentationStatePtr state{CurrentPresentationState()})
        SetStateLevels(g, state, CallGuest<float>(g, kGetFirstSideLevel, match),
                       CallGuest<float>(g, kGetSecondSideLevel, match));
    UpdateStatus(g, match);
    const float now = float(ReadTimerSeconds(g));

    // An idle timer at 0 also passes this test, so it is put back to 0 each frame instead of
    // drifting ever further below.
    if (CountDown(fd::kPresentationMoodTimer, dt)) {
        if (Load32(fd::kPresentationMood) != 0) Store32(fd::kPresentationMood, 0);
        StoreF32(fd::kPresentationMoodTimer, 0.0f);
    }
    if (LoadF32(fd::kHeldEventTimer) > 0.0f) {
        CountDown(fd::kHeldEventTimer, dt);
        if (LoadF32(fd::kHeldEventTimer) < 0.0f) StoreF32(fd::kHeldEventTimer, 0.0f);
    }
    // This must come before UpdateFollowEffect: a kind cleared here has its object released in the
    // same frame. A kind set without a timer longer than dt is cleared before the effect sees it.
    if (CountDown(fd::kFollowEffectTimer, dt)) {
        if (Load32(fd::kFollowEffectKind) != 0) Store32(fd::kFollowEffectKind, 0);
        StoreF32(fd::kFollowEffectTimer, 0.0f);
    }

    StackBuffer vectors(g, 32);
    const GuestPtr<be<float>> position(vectors.address());
    const GuestPtr<be<float>> second(vectors.address() + 16);
    const GuestPtr<MatchSession> session(Load32(kTitleAppMatchSession));
    const uint32_t entry =
        session ? CallGuest<uint32_t>(g, GuestAddressOf<&GetPreviousBallTrailEntry>(), session.address())
                : 0u;
    if (entry)
        for (uint32_t i = 0; i < 4; ++i) position[i] = LoadF32(entry + 4 * i);
    second[3] = 1.0f;

    UpdateMatchOverlay(g, match);
    UpdateFollowEffect(g, position, second, now);

    // The test for a running timer makes the cue fire once per start. The 0 is stored after the
    // call, so a new time set during the cue would be overwritten.
    if (LoadF32(fd::kDelayedCueTimer) > 0.0f && CountDown(fd::kDelayedCueTimer, dt)) {
        CallGuest(g, GuestAddressOf<&FireDelayedCue>());
        StoreF32(fd::kDelayedCueTimer, 0.0f);
    }
    // This one is not put back to 0: it may rest just below, and the test above 0 then stops the
    // count.
    if (LoadF32(fd::kCooldownCueTimer) > 0.0f) CountDown(fd::kCooldownCueTimer, dt);
    if (LoadF32(fd::kSecondCooldownTimer) > 0.0f && CountDown(fd::kSecondCooldownTimer, dt))
        StoreF32(fd::kSecondCooldownTimer, 0.0f);
}
TITLE_FUNCTION_SYNTHETIC(UpdateMatchPresentationState);

void UpdateMatchPresentation(Guest& g, float dt) {
    if (CallGuest<uint8_t>(g, GuestAddressOf<&IsQuitRequested>()) != 0) return;
    const uint32_t match = Load32(kTitleAppMatch);
    const float clock = LoadF32(fd::kPresentationClock);
    float next = clock;
    // The clock stands still without a match, with the gate at 0 or while the match's run flag is
    // 0; the controllers are still updated then.
    if (Gate() != 0 && match && CallGuest<uint32_t>(g, kReadByteAt, match) != 0) next = next + dt;
    // One wrap a frame at most, however long the frame was.
    if (next > 1.0f) next = next - 1.0f;
    StoreF32(fd::kPresentationClock, next);

    float phase = 0.0f;
    if (match && Gate() != 0) {
        // When the match's step phase has wrapped and the clock has not, the difference comes out
        // nearly one cycle too large: clock 0.9 and step phase 0.1 give 0.8, above the threshold
        // 0.5, so the phase becomes -0.2.
        phase = next - float(GuestPtr<Match>(match)->step_phase);
        if (phase > LoadF32(figure_data::kPhaseWrapThreshold)) phase = phase - 1.0f;
    }

    if (const GuestPtr<PresentationControllerList> list = PresentationControllers()) {
        for (GuestPtr<ListNode> node(list->head); node;) {
            // Read before the call, so that a controller may unlink its own node during its update
            // without breaking the walk.
            const GuestPtr<ListNode> following(node->next);
            if (const uint32_t controller = node->owner)
                CallVirtual(g, controller, kControllerUpdateSlot, phase, dt);
            node = following;
        }
    }
    // Runs last, so whatever the controllers read of this state is what the previous frame left.
    UpdateMatchPresentationState(g, dt);
}
TITLE_FUNCTION_SYNTHETIC(UpdateMatchPresentation);

}  // namespace title
