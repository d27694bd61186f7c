/*
 * Stores what the feed reports about the match and copies it once per update into render slots.
 * The setters only write controller fields; the two update functions lock the controller's slot,
 * fill its frame record and unlock it. The state update also runs a step timer, picks the mode
 * from the level and advances a phase that lives in a global word instead of the controller.
 * Setters have to run before the update whose frame should show their values, and the side values
 * and count must be set again for each one.
 */
#include "generated/default/presentation/presentation_state.h"

#include <cmath>

#include "generated/default/core/assert.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/presentation/controller_data.h"
#include "generated/default/presentation/controller_tuning.h"
#include "generated/default/presentation/presentation_animation.h"
#include "generated/default/render/model_object_frames.h"
#include "generated/default/render/objects/model_render_object.h"
#include "generated/default/ui/ui_manager.h"

namespace title {

using namespace controller_tuning;

namespace {

// One step of a cycle counter that wraps to 0 at `limit`.
int32_t StepStateCycle(int32_t value, int32_t limit) {
    // The test is `>=` because the limit changes with the mode: a counter at 9 under limit 12 goes
    // to 0 on its first step under limit 6.
    const int32_t next = value + 1;
    return next >= limit ? 0 : next;
}

}  // namespace

PresentationStatePtr ConstructPresentationState(Guest& g, PresentationStatePtr c) {
    ConstructPresentationController(g, c.At(&PresentationState::base));
    c->base.vtable = controller_data::kPresentationStateVtable;
    // The side values and the count start at 0, not at the -1 that follows a publish, so an update
    // before any setter call publishes zeros.
    c->sideValues[0] = 0;
    c->sideValues[1] = 0;
    c->count = 0;
    c->mode = 0;
    c->cycleA = 0;
    c->cycleB = 0;
    c->timer = 0.0f;
    c->stat = 0.0f;
    c->level = 0.0f;
    c->secondLevel = 0.0f;
    c->blink = 0;
    return c;
}
TITLE_FUNCTION_SYNTHETIC(ConstructPresentationState);

void SetStateSideValue(Guest& g, PresentationStatePtr state, int32_t side, int32_t value) {
    // The side indexes a two-entry array: anything else would write past it.
    const bool inside = side == 0 || side == 1;
    Assert(g, inside);
    if (inside) state->sideValues[uint32_t(side)] = value;
}
TITLE_FUNCTION_SYNTHETIC(SetStateSideValue);

// Stored one higher than given: n = 2 publishes 3, and n = -1 publishes 0, which stays distinct
// from the -1 of an unset count.
void SetStateCount(Guest&, PresentationStatePtr state, int32_t n) { state->count = n + 1; }
TITLE_FUNCTION_SYNTHETIC(SetStateCount);

void SetStateStat(Guest&, PresentationStatePtr state, float value) { state->stat = value; }
TITLE_FUNCTION_SYNTHETIC(SetStateStat);

void SetStateLevels(Guest&, PresentationStatePtr state, float level, float second_level) {
    state->level = level;
    state->secondLevel = second_level;
}
TITLE_FUNCTION_SYNTHETIC(SetStateLevels);

void UpdatePresentationState(Guest& g, PresentationStatePtr state, float, float dt) {
    const float period = LoadF32(kStateStepPeriod);
    const float timer = float(state->timer) + dt;
    state->timer = timer;
    const float level = state->level;
    if (level < 1.0f && LoadF32(kStateLowLimit) < level) {
        // Clears a blink left at 1 by the other branch, the one place that toggles it.
        state->blink = 0;
        // Mode 2 holds unless the level is strictly inside the outer band. There an inner-band
        // level gives 0 and the rest gives 1, so a level exactly on an outer limit stays at 2.
        int32_t mode = 2;
        if (LoadF32(kStateOuterLow) < level && level < LoadF32(kStateOuterHigh))
            mode = (LoadF32(kStateInnerLow) < level && level < LoadF32(kStateInnerHigh)) ? 0 : 1;
        state->mode = mode;
        // The timer restarts at 0 instead of keeping the excess, so one update makes at most one
        // step however large dt is.
        if (period < timer) {
            state->timer = 0.0f;
            state->cycleA = StepStateCycle(state->cycleA, 12);
            state->cycleB = StepStateCycle(state->cycleB, 12);
        }
    } else {
        // At or above 1.0, at or below the low limit, or not a number.
        state->mode = 3;
        if (period < timer) {
            state->timer = 0.0f;
            state->cycleA = StepStateCycle(state->cycleA, 6);
            state->blink = state->blink == 0 ? 1 : 0;
            state->cycleB = StepStateCycle(state->cycleB, 2);
        }
    }
    const int32_t mode = state->mode;
    // Modes 0 and 1 leave the phase where it stopped, and it is still published below. Past 1.0 it
    // restarts at 0 and drops the excess; exactly 1.0 is kept.
    if (mode == 2 || mode == 3) {
        float phase = std::fma(dt, LoadF32(kStatePhaseRate), LoadF32(kPresentationStatePhase));
        if (phase > 1.0f) phase = 0.0f;
        StoreF32(kPresentationStatePhase, phase);
    }

    const RenderSlotTablePtr table = ObjectSlotTable(g);
    const uint32_t handle = state->base.slot;
    if (GuestPtr<ArenaModelFrame> record{table ? LockRenderSlotForWrite(g, table, handle) : 0u}) {
        record->sideValues[0] = int32_t(state->sideValues[0]);
        record->sideValues[1] = int32_t(state->sideValues[1]);
        record->count = int32_t(state->count);
        record->mode = mode;
        record->stat = float(state->stat);
        record->level = level;
        record->secondLevel = float(state->secondLevel);
        record->phase = LoadF32(kPresentationStatePhase);
        record->cycleA = int32_t(state->cycleA);
        record->cycleB = int32_t(state->cycleB);
        record->blink = state->blink;
        UnlockRenderSlotWrite(g, table, handle);
    }
    // Runs even when the slot could not be locked, so values set for a frame that was not
    // published are dropped, not carried over.
    state->sideValues[0] = -1;
    state->sideValues[1] = -1;
    state->count = -1;
}
TITLE_FUNCTION_SYNTHETIC(UpdatePresentationState);

StatusControllerPtr ConstructStatusController(Guest& g, StatusControllerPtr c) {
    ConstructPresentationController(g, c.At(&StatusController::base));
    c->base.vtable = controller_data::kStatusControllerVtable;
    c->flag = 0;
    c->value = 0;
    return c;
}
TITLE_FUNCTION_SYNTHETIC(ConstructStatusController);

void SetStatusValue(Guest&, StatusControllerPtr status, uint8_t flag, int32_t value) {
    status->flag = flag;
    status->value = value;
}
TITLE_FUNCTION_SYNTHETIC(SetStatusValue);

void UpdateStatusController(Guest& g, StatusControllerPtr status, float, float) {
    const RenderSlotTablePtr table = ObjectSlotTable(g);
    const uint32_t handle = status->base.slot;
    // The lock is held across both manager look-ups below, because availability goes into the same
    // record. A return added in between would leave the slot locked.
    GuestPtr<ScreenFilterFrame> record(table ? LockRenderSlotForWrite(g, table, handle) : 0u);
    if (record) {
        record->state = status->flag;
        record->tintMode = int32_t(status->value);
    }
    const GuestPtr<UiManager> ui(CallGuest<uint32_t>(g, GuestAddressOf<&GetUiManager>()));
    // The online manager is asked whatever the UI byte says.
    const GuestPtr<OnlineManager> online(CallGuest<uint32_t>(g, GuestAddressOf<&GetOnlineManager>()));
    const bool ui_ready = ui && ui->images_registered != 0;
    const bool session = online && uint32_t(online->session) != 0;
    if (record) {
        record->availability = ui_ready && session ? 1 : 0;
        UnlockRenderSlotWrite(g, table, handle);
    }
}
TITLE_FUNCTION_SYNTHETIC(UpdateStatusController);

}  // namespace title
