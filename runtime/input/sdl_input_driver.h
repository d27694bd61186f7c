#pragma once
// The default input driver on SDL2: up to four game controllers as users 0 to
// 3 (from user 1 on while the keyboard plays user 0, so a controller is a
// second local player), and the keyboard pressing user 0's pad through a
// keyboard mapping that follows the key binding flags (keybind_flags.h). State
// changes also queue keystrokes (pad virtual keys going down and up).
//
// The title reads each pad once a frame, and the window's events can come in
// a burst after its thread was held: the states the title has not read yet
// wait in order, one for each change of a button or a direction (a stick's
// movement alone updates the newest), and each read of the title takes the
// next. A press and its release so reach the title in separate frames.

#include <SDL2/SDL_events.h>
#include <SDL2/SDL_gamecontroller.h>

#include <array>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "runtime/cvar/cvar.h"
#include "runtime/input/input_types.h"
#include "runtime/input/keyboard_mapping.h"
#include "runtime/system/interfaces.h"

namespace tern::input {

class SDLInputDriver final : public system::IInputSystem {
  public:
    static constexpr size_t kMaxQueuedKeystrokes = 64;
    // States waiting for the title beyond these are taken as read, their presses kept.
    static constexpr size_t kMaxWaitingStates = 64;

    explicit SDLInputDriver(bool keyboard_as_pad);
    ~SDLInputDriver() override;

    Status Setup() override;
    void HandleHostEvent(const void* event) override;
    // The newest state, for the host's UI: nothing waiting is taken.
    uint32_t GetState(uint32_t user_index, X_INPUT_STATE* out_state) override;
    uint32_t GetTitleState(uint32_t user_index, X_INPUT_STATE* out_state) override;
    uint32_t SetState(uint32_t user_index, const X_INPUT_VIBRATION* vibration) override;
    uint32_t GetKeystroke(uint32_t user_index, uint32_t flags, X_INPUT_KEYSTROKE* out_keystroke) override;
    uint16_t TakeUnreadPresses(uint32_t user_index) override;
    void ClearKeystrokes() override;
    uint16_t ButtonsOfKey(uint32_t virtual_key, bool shift) override;

    // False, with the old keys kept, when the list holds an unknown key name.
    bool SetKeyboardKeys(PadInput input, std::string_view key_list);

  private:
    struct Controller {
        SDL_GameController* handle = nullptr;
        SDL_JoystickID instance_id = -1;
        PadState pad;
    };
    struct User {
        PadState pad;  // the newest
        uint32_t packet_number = 0;
        uint16_t unread_presses = 0;  // buttons that went down in states taken as read unseen
        PadState title_pad;           // what the title read last
        uint32_t title_packet_number = 0;
        std::deque<PadState> waiting;  // states the title has not read, oldest first
    };

    void HandleEvent(const SDL_Event& event);
    void OpenController(int device_index);
    void CloseController(SDL_JoystickID instance_id);
    Controller* FindController(SDL_JoystickID instance_id);
    bool IsConnected(uint32_t user_index) const;
    // The pad the held keys press, through the current mapping.
    void EvaluateKeyboard();
    // Merges the keyboard and the controller of a user and queues the keystrokes of what changed.
    void UpdateUser(uint32_t user_index);
    // The new state waits for the title: as a state of its own when a button
    // or a direction changed, else in place of the newest one waiting.
    void QueueForTitle(User& user);

    const bool keyboard_as_pad_;
    std::vector<cvar::CallbackId> keybind_callbacks_;
    mutable std::mutex mutex_;
    KeyboardMapping mapping_;
    std::set<std::string> warned_key_lists_;  // guarded by mutex_
    std::array<bool, 256> keys_down_{};
    PadState keyboard_pad_;
    std::array<Controller, kUserCount> controllers_;
    std::array<User, kUserCount> users_;
    std::deque<Keystroke> keystrokes_;
};

// The input factory's driver: the keyboard stands in for pad 0 when keyboard_as_pad is set.
std::unique_ptr<system::IInputSystem> CreateDefaultInputSystem(bool keyboard_as_pad);

}  // namespace tern::input
