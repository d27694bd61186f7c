#pragma once
// The seams between the runtime and what plugs into it: the graphics system a
// GPU plugin provides, the audio and input drivers the application's factories
// make, and the start-up configuration that carries them into Runtime::Setup.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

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
    virtual bool SetupShaderStorage(const std::filesystem::path& folder, uint32_t title_id, bool blocking) = 0;
};

class IAudioSystem {
public:
    virtual ~IAudioSystem() = default;
};

// One input driver (keyboard, game controllers); the runtime's input::InputSystem
// polls the drivers it is given.
class IInputSystem {
public:
    virtual ~IInputSystem() = default;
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
