#include "runtime/input/input_system.h"

#include <cstring>

#include "runtime/ui/sdl_windowed_app_context.h"
#include "runtime/ui/ui_log.h"
#include "runtime/ui/window.h"

namespace tern::input {

InputSystem::~InputSystem() { DetachWindow(); }

bool InputSystem::AddDriver(std::unique_ptr<system::IInputSystem> driver) {
    if (!driver) return false;
    Status status = driver->Setup();
    if (StatusFailed(status)) {
        TERN_CORE_LOG(warn, "Input: a driver failed to set up: {:08X}", status);
        return false;
    }
    drivers_.push_back(std::move(driver));
    return true;
}

void InputSystem::AttachWindow(ui::Window* window) {
    DetachWindow();
    if (!window) return;
    window_ = window;
    if (auto* context = dynamic_cast<ui::SDLWindowedAppContext*>(&window->app_context())) {
        event_handler_id_ =
            context->AddEventHandler([this](const SDL_Event& event) { HandleHostEvent(&event); });
    }
}

void InputSystem::DetachWindow() {
    if (window_ && event_handler_id_) {
        if (auto* context = dynamic_cast<ui::SDLWindowedAppContext*>(&window_->app_context())) {
            context->RemoveEventHandler(event_handler_id_);
        }
    }
    event_handler_id_ = 0;
    window_ = nullptr;
}

void InputSystem::SetActiveCallback(std::function<bool()> callback) {
    std::lock_guard lock(callback_mutex_);
    active_callback_ = std::move(callback);
}

void InputSystem::AddUIInputBlocker() { ++ui_blockers_; }

void InputSystem::RemoveUIInputBlocker() {
    // An unbalanced removal must not leave a negative count that blocks nothing later.
    int count = ui_blockers_.load();
    while (count > 0 && !ui_blockers_.compare_exchange_weak(count, count - 1)) {
    }
    // Keys pressed for the host UI must not reach the title afterwards, even
    // when the title read no keystroke while it was blocked (it is paused
    // under the overlay, or its frames are slower than the overlay's).
    if (count == 1) {
        for (const auto& driver : drivers_) driver->ClearKeystrokes();
    }
}

bool InputSystem::TitleMayReadInput() {
    if (IsUIInputBlocked()) return false;
    std::function<bool()> callback;
    {
        std::lock_guard lock(callback_mutex_);
        callback = active_callback_;
    }
    return !callback || callback();
}

uint32_t InputSystem::QueryState(uint32_t user_index, X_INPUT_STATE* out_state) {
    for (const auto& driver : drivers_) {
        uint32_t result = driver->GetState(user_index, out_state);
        if (result != kInputDeviceNotConnected) return result;
    }
    return kInputDeviceNotConnected;
}

uint32_t InputSystem::GetState(uint32_t user_index, X_INPUT_STATE* out_state) {
    X_INPUT_STATE state;
    std::memset(&state, 0, sizeof(state));
    uint32_t result = kInputDeviceNotConnected;
    for (const auto& driver : drivers_) {
        // What happened since the title's last read, a change a read: on a
        // slow frame a tap, or a burst of keys, would otherwise never be seen.
        result = driver->GetTitleState(user_index, &state);
        if (result != kInputDeviceNotConnected) break;
    }
    if (result != kInputSuccess) return result;
    // A connected pad that the title may not use reads as untouched.
    if (!TitleMayReadInput()) std::memset(&state.gamepad, 0, sizeof(state.gamepad));
    if (out_state) *out_state = state;
    return result;
}

uint32_t InputSystem::GetStateForUI(uint32_t user_index, X_INPUT_STATE* out_state) {
    return QueryState(user_index, out_state);
}

uint16_t InputSystem::ButtonsOfKey(uint32_t virtual_key, bool shift) {
    uint16_t buttons = 0;
    for (const auto& driver : drivers_) buttons |= driver->ButtonsOfKey(virtual_key, shift);
    return buttons;
}

uint32_t InputSystem::SetState(uint32_t user_index, const X_INPUT_VIBRATION* vibration) {
    X_INPUT_VIBRATION still{};
    const X_INPUT_VIBRATION* effective = TitleMayReadInput() ? vibration : &still;
    for (const auto& driver : drivers_) {
        uint32_t result = driver->SetState(user_index, effective);
        if (result != kInputDeviceNotConnected) return result;
    }
    return kInputDeviceNotConnected;
}

uint32_t InputSystem::GetKeystroke(uint32_t user_index, uint32_t flags, X_INPUT_KEYSTROKE* out_keystroke) {
    bool allowed = TitleMayReadInput();
    uint32_t result = kInputDeviceNotConnected;
    for (const auto& driver : drivers_) {
        if (!allowed) {
            // Keys pressed for the host UI must not reach the title later.
            driver->ClearKeystrokes();
            if (driver->GetKeystroke(user_index, flags, nullptr) != kInputDeviceNotConnected)
                result = kInputEmpty;
            continue;
        }
        uint32_t driver_result = driver->GetKeystroke(user_index, flags, out_keystroke);
        if (driver_result == kInputSuccess) return driver_result;
        if (driver_result == kInputEmpty) result = kInputEmpty;
    }
    return result;
}

void InputSystem::HandleHostEvent(const void* event) {
    for (const auto& driver : drivers_) driver->HandleHostEvent(event);
}

}  // namespace tern::input
