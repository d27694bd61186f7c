#include "generated/default/sdk/xapi/xapi_input.h"

#include <atomic>

#include "generated/default/sdk/xapi/xapi_profile.h"
#include "runtime/input/input_system.h"
#include "runtime/memory/guest_ptr.h"

namespace title::xapi {

namespace {
std::atomic<tern::input::InputSystem*> g_input{nullptr};
}  // namespace

void SetInputSource(tern::input::InputSystem* input) { g_input.store(input); }

uint32_t InputGetState(uint32_t user, uint32_t /*flags*/, uint32_t state) {
    if (state == 0) return kErrorInvalidParameter;
    tern::input::InputSystem* input = g_input.load();
    if (!input) return tern::input::kInputDeviceNotConnected;
    // The input system answers in the guest's byte order already.
    tern::input::X_INPUT_STATE read{};
    uint32_t result = input->GetState(user, &read);
    if (result == tern::input::kInputSuccess) std::memcpy(GuestToHost(state), &read, sizeof(read));
    return result;
}

uint32_t InputGetKeystroke(uint32_t user, uint32_t flags, uint32_t keystroke) {
    if (keystroke == 0) return kErrorInvalidParameter;
    tern::input::InputSystem* input = g_input.load();
    if (!input) return tern::input::kInputDeviceNotConnected;
    tern::input::X_INPUT_KEYSTROKE read{};
    uint32_t result = input->GetKeystroke(user, flags, &read);
    if (result == tern::input::kInputSuccess) std::memcpy(GuestToHost(keystroke), &read, sizeof(read));
    return result;
}

}  // namespace title::xapi
