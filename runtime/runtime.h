#pragma once
// The runtime of one title run: guest memory, the kernel, the title image and
// the devices the application hands it.

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "runtime/cpu/image_info.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/xthread.h"
#include "runtime/memory/guest_memory.h"
#include "runtime/system/interfaces.h"
#include "runtime/xex/xex_loader.h"

namespace tern {

namespace input {
class InputSystem;
}

class Runtime {
  public:
    Runtime(std::filesystem::path game_root, std::filesystem::path user_root,
            std::filesystem::path update_root, std::filesystem::path cache_root,
            std::filesystem::path metadata_root);
    // Terminates the title; guest memory is kept (leaked) if a guest thread will not end.
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // The runtime of this process (the one constructed last), or null before it
    // exists and after it is gone. Host services reach its devices through it.
    static Runtime* instance();

    // Installs the title's function table (filling the indirect-call lookup
    // table), takes the configuration's graphics system (already set up by the
    // application) and factories, and calls the kernel start-up entry.
    Status Setup(const PPCImageInfo& image_info, RuntimeConfig config);

    // Loads the entry image named by a guest path ("game:\default.xex"), resolved
    // under the game root.
    Status LoadXexImage(std::string_view guest_path);

    // The title's main guest thread, created suspended at the image's entry;
    // empty when no image is loaded.
    system::object_ref<system::XThread> PrepareModuleLaunch();

    // Host path of a guest path on the game device ("game:\", "d:\"), or empty
    // for another device or a path that would leave the game root. Each part is
    // matched without regard to case: the exact name when it exists, else the
    // lowest of the names equal to it.
    std::filesystem::path ResolveGamePath(std::string_view guest_path) const;

    memory::Memory* memory() const { return memory_.get(); }
    system::KernelState* kernel_state() const { return kernel_state_.get(); }
    system::IGraphicsSystem* graphics_system() const { return graphics_system_.get(); }
    // Made by Setup from the configuration's input factory (null without one);
    // the application attaches it to its window.
    input::InputSystem* input_system() const { return input_system_; }
    void set_input_system(input::InputSystem* input_system) { input_system_ = input_system; }

    // The audio output the title's sound reaches, or null when there is none.
    // Setup makes it from the configuration's audio factory and the runtime
    // keeps it until it is destroyed, when it closes it; set_audio_system puts
    // one that someone else owns in its place.
    system::IAudioSystem* audio_system() const { return audio_system_.load(); }
    void set_audio_system(system::IAudioSystem* audio_system) { audio_system_.store(audio_system); }
    // The output Setup made, shared with whatever feeds it, so that a feeder
    // still running when the runtime goes finds a closed output and never a
    // destroyed one. Null when the factory gave none (or there was no factory).
    std::shared_ptr<system::IAudioSystem> owned_audio_system() const { return owned_audio_system_; }

    // Owned by the application; the runtime only refers to them.
    ui::WindowedAppContext* app_context() const { return app_context_; }
    void set_app_context(ui::WindowedAppContext* context) { app_context_ = context; }
    ui::Window* display_window() const { return display_window_; }
    void set_display_window(ui::Window* window) { display_window_ = window; }
    ui::ImGuiDrawer* imgui_drawer() const { return imgui_drawer_; }
    void set_imgui_drawer(ui::ImGuiDrawer* drawer) { imgui_drawer_ = drawer; }

    const std::filesystem::path& game_root() const { return game_root_; }
    const std::filesystem::path& user_root() const { return user_root_; }
    const std::filesystem::path& update_root() const { return update_root_; }
    const std::filesystem::path& cache_root() const { return cache_root_; }
    const std::filesystem::path& metadata_root() const { return metadata_root_; }

    const std::string& gpu_plugin() const { return gpu_plugin_; }
    const decltype(RuntimeConfig::audio_factory)& audio_factory() const { return audio_factory_; }
    const decltype(RuntimeConfig::input_factory)& input_factory() const { return input_factory_; }
    uint32_t config_flags() const { return config_flags_; }

    // The image LoadXexImage mapped, if any.
    const std::optional<xex::LoadedImage>& loaded_image() const { return loaded_image_; }

  private:
    void CreateAudioSystem();
    void CloseAudioSystem();

    std::filesystem::path game_root_;
    std::filesystem::path user_root_;
    std::filesystem::path update_root_;
    std::filesystem::path cache_root_;
    std::filesystem::path metadata_root_;

    std::unique_ptr<memory::Memory> memory_;
    std::unique_ptr<system::KernelState> kernel_state_;
    std::unique_ptr<system::IGraphicsSystem> graphics_system_;
    std::unique_ptr<input::InputSystem> owned_input_system_;
    input::InputSystem* input_system_ = nullptr;
    std::shared_ptr<system::IAudioSystem> owned_audio_system_;
    std::atomic<system::IAudioSystem*> audio_system_{nullptr};
    ui::WindowedAppContext* app_context_ = nullptr;
    ui::Window* display_window_ = nullptr;
    ui::ImGuiDrawer* imgui_drawer_ = nullptr;

    std::string gpu_plugin_;
    decltype(RuntimeConfig::audio_factory) audio_factory_;
    decltype(RuntimeConfig::input_factory) input_factory_;
    uint32_t config_flags_ = 0;

    bool set_up_ = false;
    PPCImageInfo image_info_{};
    std::optional<xex::LoadedImage> loaded_image_;
};

}  // namespace tern
