#pragma once
// The runtime's input: the drivers it was given, fed with the window
// system's events, answering the title's pad-state and keystroke reads and
// the host UI's own reads. The title reads a neutral pad and no keystrokes
// while the active callback says no or while a UI input blocker is held; the
// host UI's reads see the pads regardless.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "runtime/input/input_types.h"
#include "runtime/system/interfaces.h"

namespace tern::ui {
class Window;
}

namespace tern::input {

class InputSystem {
  public:
    InputSystem() = default;
    ~InputSystem();
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    // Drivers are added before the window is attached; a driver whose set-up fails is dropped.
    bool AddDriver(std::unique_ptr<system::IInputSystem> driver);
    size_t driver_count() const { return drivers_.size(); }

    // Events of the window's UI loop reach the drivers from now on.
    void AttachWindow(ui::Window* window);
    void DetachWindow();
    ui::Window* window() const { return window_; }

    // Asked (on the reading thread) whether the title may receive input.
    void SetActiveCallback(std::function<bool()> callback);
    void AddUIInputBlocker();
    void RemoveUIInputBlocker();
    bool IsUIInputBlocked() const { return ui_blockers_.load() > 0; }

    // For the title.
    uint32_t GetState(uint32_t user_index, X_INPUT_STATE* out_state);
    uint32_t SetState(uint32_t user_index, const X_INPUT_VIBRATION* vibration);
    uint32_t GetKeystroke(uint32_t user_index, uint32_t flags, X_INPUT_KEYSTROKE* out_keystroke);
    // For the host UI: the pads as they are, whatever blocks the title.
    uint32_t GetStateForUI(uint32_t user_index, X_INPUT_STATE* out_state);
    // For the host UI: the buttons a key presses through the keyboard mapping, so that a UI that
    // acts on the key itself can tell that press apart from a controller's.
    uint16_t ButtonsOfKey(uint32_t virtual_key, bool shift);

    // A raw window-system event (SDL_Event) for every driver; the attached window's loop calls it.
    void HandleHostEvent(const void* event);

  private:
    bool TitleMayReadInput();
    uint32_t QueryState(uint32_t user_index, X_INPUT_STATE* out_state);

    std::vector<std::unique_ptr<system::IInputSystem>> drivers_;
    ui::Window* window_ = nullptr;
    uint64_t event_handler_id_ = 0;
    std::mutex callback_mutex_;
    std::function<bool()> active_callback_;
    std::atomic<int> ui_blockers_{0};
};

}  // namespace tern::input
