/*
 * Sends the title's controller-state and keystroke reads through guest import thunks and returns
 * their answers. A keystroke that was read is first offered to the system screens, which can keep
 * it from the title.
 */
#include "generated/default/sdk/xapi/xapi_input.h"

#include "generated/default/import_thunk.h"
#include "generated/default/sdk/xapi/xapi_system_screens.h"
#include "runtime/kernel/input_exports.h"

namespace title::xapi {

void SetInputSource(tern::input::InputSystem* input) { tern::kernel::SetInputExportSource(input); }

uint32_t InputGetState(Guest& g, uint32_t user, uint32_t flags, uint32_t state) {
    return CallGuest<uint32_t>(g, kXamInputGetStateThunk, user, flags, state);
}

uint32_t InputGetKeystroke(Guest& g, uint32_t user, uint32_t flags, uint32_t keystroke) {
    const uint32_t result = CallGuest<uint32_t>(g, kXamInputGetKeystrokeExThunk, user, flags, keystroke);
    // A system screen that is up has the keys to itself.
    if (result == kKeystrokeRead && keystroke != 0 &&
        SystemScreenTakesKey(Load16(keystroke + kKeystrokeVirtualKey), Load16(keystroke + kKeystrokeFlags)))
        return kKeystrokeEmpty;
    // Error answers pass through unchanged; the record is looked at only after a successful read
    // into a nonzero address.
    return result;
}

TITLE_IMPORT(kXamInputGetStateThunk, XamInputGetState);
TITLE_IMPORT(kXamInputGetKeystrokeExThunk, XamInputGetKeystrokeEx);

}  // namespace title::xapi
