/*
 * Answers the guest's controller reads by passing them to an input system and copying the record
 * it returns into guest memory. Arguments come from r3 to r5 and the result replaces r3, so each
 * handler reads its registers before it writes the answer. The registrations at the end run during
 * static initialisation.
 */
#include "runtime/kernel/input_exports.h"

#include <atomic>
#include <cstring>

#include "runtime/input/input_system.h"
#include "runtime/kernel/kernel_exports.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/runtime.h"

namespace tern::kernel {

namespace {

constexpr uint32_t kErrorInvalidParameter = 87;

std::atomic<input::InputSystem*> g_input_source{nullptr};

input::InputSystem* InputSource() {
    // A source set through SetInputExportSource wins even while a runtime is running; setting null
    // brings the runtime's back.
    if (input::InputSystem* input = g_input_source.load()) return input;
    Runtime* runtime = Runtime::instance();
    return runtime ? runtime->input_system() : nullptr;
}

void XamInputGetState(PPCContext& ctx, uint8_t* base) {
    const uint32_t user = ctx.r3.u32;
    const uint32_t state = ctx.r5.u32;
    // Checked before the source is looked up, so a null record answers 87 even with no input
    // system.
    if (state == 0) {
        ctx.r3.u64 = kErrorInvalidParameter;
        return;
    }
    input::InputSystem* input = InputSource();
    if (!input) {
        ctx.r3.u64 = input::kInputDeviceNotConnected;
        return;
    }
    // The input system answers in the guest's byte order already.
    input::X_INPUT_STATE read{};
    const uint32_t result = input->GetState(user, &read);
    if (result == input::kInputSuccess)
        std::memcpy(memory::TranslateWithBase(base, state), &read, sizeof(read));
    ctx.r3.u64 = result;
}

void XamInputGetKeystrokeEx(PPCContext& ctx, uint8_t* base) {
    const uint32_t user = ctx.r3.u32;
    const uint32_t flags = ctx.r4.u32;
    const uint32_t keystroke = ctx.r5.u32;
    if (keystroke == 0) {
        ctx.r3.u64 = kErrorInvalidParameter;
        return;
    }
    input::InputSystem* input = InputSource();
    if (!input) {
        ctx.r3.u64 = input::kInputDeviceNotConnected;
        return;
    }
    input::X_INPUT_KEYSTROKE read{};
    const uint32_t result = input->GetKeystroke(user, flags, &read);
    // On failure the guest's record keeps its old bytes; only r3 tells the outcome.
    if (result == input::kInputSuccess) {
        std::memcpy(memory::TranslateWithBase(base, keystroke), &read, sizeof(read));
    }
    ctx.r3.u64 = result;
}

}  // namespace

void SetInputExportSource(input::InputSystem* input) { g_input_source.store(input); }

KERNEL_EXPORT(XamInputGetState, &XamInputGetState);
KERNEL_EXPORT(XamInputGetKeystrokeEx, &XamInputGetKeystrokeEx);

}  // namespace tern::kernel
