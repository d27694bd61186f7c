#pragma once
// The seams between the runtime and what plugs into it: the graphics system a
// GPU plugin provides, the audio and input drivers the application's factories
// make, and the start-up configuration that carries them into Runtime::Setup.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "runtime/input/input_types.h"

namespace tern {

class Runtime;

// Runtime statuses fail at 0x40000000 and above.
using Status = uint32_t;
constexpr Status kStatusSuccess = 0;
constexpr Status kStatusUnsuccessful = 0xC0000001;
constexpr bool StatusFailed(Status s) { return s >= 0x40000000; }

namespace ui {
class WindowedAppContext;
class Window;
class ImGuiDrawer;
class ImmediateDrawer;
class Presenter;
}  // namespace ui

namespace runtime {
class FunctionDispatcher;
}

namespace system {

class KernelState;

class IGraphicsSystem {
  public:
    virtual ~IGraphicsSystem() = default;
    virtual Status Setup(ui::WindowedAppContext* context) = 0;
    // Null when this graphics system shows nothing.
    virtual ui::Presenter* presenter() = 0;
    // Empty when it cannot make an immediate drawer.
    using ImmediateDrawerFactory = std::function<std::unique_ptr<ui::ImmediateDrawer>()>;
    virtual ImmediateDrawerFactory immediate_drawer_factory() = 0;
    virtual bool SetupShaderStorage(const std::filesystem::path& folder, uint32_t title_id,
                                    bool blocking) = 0;
};

// The host's sound output. The title's audio engine submits interleaved
// signed 16-bit frames at sample_rate(); the host pause stops and resumes it.
class IAudioSystem {
  public:
    virtual ~IAudioSystem() = default;
    virtual Status Setup() { return kStatusSuccess; }
    virtual void Shutdown() {}
    virtual uint32_t sample_rate() const { return 48000; }
    virtual uint32_t channel_count() const { return 2; }
    // Queues frames for output; returns how many were taken (fewer when the queue is full).
    virtual size_t SubmitFrames(const int16_t* interleaved, size_t frame_count) {
        (void)interleaved;
        (void)frame_count;
        return 0;
    }
    virtual size_t queued_frames() const { return 0; }
    virtual bool is_paused() const { return false; }
    virtual void Pause() {}
    virtual void Resume() {}
};

// One input driver (keyboard, game controllers); the runtime's input::InputSystem
// polls the drivers it is given. Results are the console's input results
// (0 success, 1167 not connected, 4306 no keystroke waiting).
class IInputSystem {
  public:
    static constexpr uint32_t kNotConnected = 1167;
    virtual ~IInputSystem() = default;
    virtual Status Setup() { return kStatusSuccess; }
    // A raw event of the host window system (an SDL_Event), on the UI thread.
    virtual void HandleHostEvent(const void* event) { (void)event; }
    virtual uint32_t GetState(uint32_t user_index, input::X_INPUT_STATE* out_state) {
        (void)user_index;
        (void)out_state;
        return kNotConnected;
    }
    virtual uint32_t SetState(uint32_t user_index, const input::X_INPUT_VIBRATION* vibration) {
        (void)user_index;
        (void)vibration;
        return kNotConnected;
    }
    virtual uint32_t GetKeystroke(uint32_t user_index, uint32_t flags,
                                  input::X_INPUT_KEYSTROKE* out_keystroke) {
        (void)user_index;
        (void)flags;
        (void)out_keystroke;
        return kNotConnected;
    }
    // The state the title reads next: a driver that queues what happened
    // since the title's last read hands it over a change at a time, so that a
    // press and its release come in separate reads, in their order.
    // By default the state as it is, with the presses let go again since the last read.
    virtual uint32_t GetTitleState(uint32_t user_index, input::X_INPUT_STATE* out_state) {
        const uint32_t result = GetState(user_index, out_state);
        if (result == input::kInputSuccess && out_state) {
            out_state->gamepad.buttons =
                uint16_t(uint16_t(out_state->gamepad.buttons) | TakeUnreadPresses(user_index));
        }
        return result;
    }
    // Drops keystrokes, and presses and states, waiting to be read.
    virtual void ClearKeystrokes() {}
    // The buttons of a user pressed since this was last asked, even those let go
    // again since, and forgets them: a press shorter than the title's frame is
    // not lost between two reads of the state.
    virtual uint16_t TakeUnreadPresses(uint32_t user_index) {
        (void)user_index;
        return 0;
    }
    // The pad buttons this driver's keyboard mapping presses for one key (with Shift held or not);
    // 0 for a driver that maps no keys.
    virtual uint16_t ButtonsOfKey(uint32_t virtual_key, bool shift) {
        (void)virtual_key;
        (void)shift;
        return 0;
    }
};

}  // namespace system

struct RuntimeConfig {
    std::unique_ptr<system::IGraphicsSystem> graphics_system;
    std::string gpu_plugin;
    std::function<std::unique_ptr<system::IAudioSystem>(runtime::FunctionDispatcher*)> audio_factory;
    std::function<std::unique_ptr<system::IInputSystem>(bool)> input_factory;
    std::function<void(Runtime*, system::KernelState*)> kernel_startup;
    uint32_t flags = 0;
};

}  // namespace tern
