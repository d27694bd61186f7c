/*
 * Runs an action against a countdown kept in the owning player's record, not in the action state.
 * StartActionTimer loads the countdown and must come before either step function, which takes one
 * step's time off it per call. Once it is below zero, the step can resolve the player's state and
 * enter the action again.
 */
#include "generated/default/snapshots/timed_action.h"

#include "generated/default/sim/record_data.h"
#include "generated/default/snapshots/action_forwarders.h"
#include "generated/default/snapshots/action_method_calls.h"
#include "generated/default/snapshots/action_method_data.h"
#include "generated/default/snapshots/action_owner_fields.h"
#include "generated/default/title_data.h"

namespace title {

namespace amd = action_method_data;

namespace {
namespace timed_parts {

using data_origin::C;

constexpr TitleDatum kTimedActionData[] = {
    DatumF32("timed action: time", amd::kActionTime, 2.0f, C),
    DatumF32("timed action: early re-evaluation", amd::kActionEarly, 0.5f, C),
};
TITLE_DATA_TABLE(kTimedActionData);

// Enter again while the match says the action goes on.
void RestartWhileResuming(Guest& g, GuestPtr<PlayerActionState> state) {
    // Zero or less means no new Enter. The timer then stays below zero, as nothing else here
    // reloads it, and the next step takes the expiry path again.
    if (method_calls::GetRunningMatchResumeWord(g) > 0)
        CallOwnOperation(g, state.address(), record_data::kEnterAction);
}

}  // namespace timed_parts
}  // namespace

namespace tp = timed_parts;

void StartActionTimer(Guest&, GuestPtr<PlayerActionState> state) {
    action_fields::ActionTimerOf(action_fields::OwnerOf(state)) = LoadF32(action_method_data::kActionTime);
}
TITLE_FUNCTION_SYNTHETIC(StartActionTimer);

void StepTimedAction(Guest& g, GuestPtr<PlayerActionState> state) {
    const GuestPtr<Player> p = action_fields::OwnerOf(state);
    be<float>& timer = action_fields::ActionTimerOf(p);
    timer = float(timer) - LoadF32(amd::kStepTime);
    // Below 0.5 a ball holder is re-evaluated on each step until its controller is in the timed
    // state. The step that expires is included, since this test comes first.
    if (float(timer) < LoadF32(amd::kActionEarly) && p->holds_ball != 0 &&
        method_calls::IsControllerInTimedState(g, p.address()) == 0)
        method_calls::ReevaluateController(g, p.address());
    if (!(float(timer) < 0.0f)) return;
    if (p->holds_ball != 0) handler_calls::ResolvePlayerStateChange(g, p.address());
    tp::RestartWhileResuming(g, state);
}
TITLE_FUNCTION_SYNTHETIC(StepTimedAction);

void StepTimedActionWithPad(Guest& g, GuestPtr<PlayerActionState> state, uint32_t input) {
    const GuestPtr<Player> p = action_fields::OwnerOf(state);
    be<float>& timer = action_fields::ActionTimerOf(p);
    timer = float(timer) - LoadF32(amd::kStepTime);
    if (float(timer) >= 0.0f) {
        method_calls::UpdatePlayerAction(g, p.address(), input, 1);
        return;
    }
    // Without the ball, or with the controller already in the timed state, the step ends with no
    // restart. StepTimedAction differs: it reaches the restart in both cases.
    if (p->holds_ball == 0 || method_calls::IsControllerInTimedState(g, p.address()) != 0) return;
    method_calls::ReevaluateController(g, p.address());
    handler_calls::ResolvePlayerStateChange(g, p.address());
    tp::RestartWhileResuming(g, state);
}
TITLE_FUNCTION_SYNTHETIC(StepTimedActionWithPad);

}  // namespace title
