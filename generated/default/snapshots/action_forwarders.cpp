// Forwarders go through the object's own table, so the class that fills the
// target operation decides what runs; a class never points a forwarder at
// itself (the table walk in the tests checks that).

#include "generated/default/snapshots/action_forwarders.h"

#include "generated/default/core/assert.h"
#include "generated/default/sim/record_data.h"
#include "generated/default/snapshots/action_method_calls.h"
#include "generated/default/snapshots/action_method_data.h"
#include "generated/default/snapshots/action_owner_fields.h"
#include "generated/default/title_data.h"

namespace title {

namespace {
namespace forwarder_parts {

using data_origin::C;

constexpr TitleDatum kForwarderTexts[] = {
    DatumText("action states: pad step in a computer class", action_method_data::kPadStepAssertText,
              "action state: a pad drives a computer-only action", C),
};
TITLE_DATA_TABLE(kForwarderTexts);

}  // namespace forwarder_parts
}  // namespace

void CallOwnOperation(Guest& g, uint32_t object, uint32_t slot) {
    CallGuest(g, Load32(Load32(object) + 4 * slot), object);
}

uint32_t ActionStateDoNothing(Guest&, GuestPtr<PlayerActionState>) { return 0; }
TITLE_FUNCTION_SYNTHETIC(ActionStateDoNothing);

uint32_t ActionStateAnswerYes(Guest&, GuestPtr<PlayerActionState>) { return 1; }
TITLE_FUNCTION_SYNTHETIC(ActionStateAnswerYes);

void StepWithPadAsserted(Guest& g, GuestPtr<PlayerActionState> state, uint32_t) {
    AssertMsgValue(g, 0, action_method_data::kPadStepAssertText);
    CallOwnOperation(g, state.address(), record_data::kStepAction);
}
TITLE_FUNCTION_SYNTHETIC(StepWithPadAsserted);

void PadActionUpdate(Guest& g, GuestPtr<PlayerActionState> state, uint32_t input) {
    method_calls::UpdatePlayerAction(g, state->player, input, 0);
}
TITLE_FUNCTION_SYNTHETIC(PadActionUpdate);

void PadActionUpdateThenStep(Guest& g, GuestPtr<PlayerActionState> state, uint32_t input) {
    const GuestPtr<Player> owner = action_fields::OwnerOf(state);
    const int32_t code = owner->action_code;
    method_calls::UpdatePlayerAction(g, owner.address(), input, 1);
    // The pad update may pass the ball, which replaces (and frees) this state:
    // its step then belongs to an object that no longer exists.
    if (uint32_t(owner->action) != state.address() || int32_t(owner->action_code) != code) return;
    CallOwnOperation(g, state.address(), record_data::kStepAction);
}
TITLE_FUNCTION_SYNTHETIC(PadActionUpdateThenStep);

// Only r3 is written: r4 and up, and the float registers, reach the target
// exactly as they reached the forwarder.
void ForwardToStep(Guest& g, uint32_t object) { CallOwnOperation(g, object, record_data::kStepAction); }
TITLE_FUNCTION_SYNTHETIC(ForwardToStep);

void ForwardToEnter(Guest& g, uint32_t object) { CallOwnOperation(g, object, record_data::kEnterAction); }
TITLE_FUNCTION_SYNTHETIC(ForwardToEnter);

}  // namespace title
