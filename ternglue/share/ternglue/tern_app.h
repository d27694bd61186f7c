#pragma once
// The framework's application class: everything the host builds around the
// title for the life of the process (paths, logging, window, drawers, dialogs,
// the runtime and the title's launch). OnInitialize runs four fixed steps;
// between them it calls hooks that are empty here and that the title's
// application class overrides.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "runtime/cpu/image_info.h"
#include "runtime/logging/logging.h"
#include "runtime/system/interfaces.h"
#include "runtime/system/path_config.h"
#include "runtime/ui/framework_dialogs.h"
#include "runtime/ui/ui_event.h"
#include "runtime/ui/windowed_app.h"

struct ImFontAtlas;
struct ImGuiStyle;

namespace tern {

class Runtime;
class LogCaptureSink;

namespace system {
class XThread;
class AchievementManager;
template <class T>
class object_ref;
}  // namespace system

namespace ui {
class Window;
class ImmediateDrawer;
class ImGuiDrawer;
class Presenter;
struct Style;
}  // namespace ui

class TernApp : public ui::WindowedApp, public ui::WindowListener, public ui::WindowInputListener {
  public:
    static constexpr std::string_view kTitleSuffix = "[ternglue-v0.10.1-Release]";

    TernApp(ui::WindowedAppContext& context, std::string_view name, const PPCImageInfo& image_info,
            std::string_view positional_options_usage = {});
    ~TernApp() override;

    bool OnInitialize() override;
    void OnDestroy() override;

    // Hooks: empty here.
    virtual void OnCreateGraphicsSystem(std::unique_ptr<system::IGraphicsSystem>& graphics_system);
    virtual void ResolveEntryXexPath(std::string& path);
    virtual void OnPostSetup();
    virtual void OnCreateDialogs(ui::ImGuiDrawer* drawer);
    virtual void OnShutdown();
    virtual void ConfigurePaths(PathConfig& paths);
    virtual void ConfigureLogging(LogConfig& config);
    using ResumeCallback = std::function<void(PathConfig)>;
    // The paths the runtime is built on; empty when they come later through the callback.
    virtual std::optional<PathConfig> ResolvePaths(const PathConfig& paths, ResumeCallback callback);
    virtual void OnConfigureImGuiFonts(ImFontAtlas& atlas);
    virtual void OnConfigureImGuiStyle(ImGuiStyle& style, const ui::Style& runtime_style);
    virtual void OnPostInitLogging();
    virtual void OnPostLoadXexImage();
    virtual void OnPreLaunchModule();
    virtual void OnModuleThreadCreated(system::XThread* thread);
    virtual void OnModuleExited(system::XThread* thread);
    virtual std::unique_ptr<ui::ImmediateDrawer> CreateFallbackImmediateDrawer();
    virtual void OnWindowLogicalSizeChanged(uint32_t width, uint32_t height);
    virtual void OnWindowSizeChanged(uint32_t width, uint32_t height);
    virtual void OnWindowFocusChanged(bool focused);
    virtual void OnWindowDpiChanged(float scale);
    virtual void OnOtherWindowEvent1(ui::UIEvent& event);
    virtual void OnOtherWindowEvent2(ui::UIEvent& event);
    virtual std::unique_ptr<ui::AchievementsOverlayDialog> CreateAchievementsOverlayDialog();
    virtual std::unique_ptr<ui::AchievementNotificationDialog> CreateAchievementToastDialog();

    // The four steps of OnInitialize.
    virtual bool SetupEnvironment();
    virtual bool ConstructRuntime(const PathConfig& paths);
    virtual bool SetupPresentation();
    virtual void LaunchModule();

    // Window listener.
    void OnClosing(ui::UIEvent& event) override;
    // The user asked to close the window: true lets it close.
    bool OnCloseRequested(ui::UIEvent& event) override;
    void OnFullscreenChanged(ui::UIEvent& event) override { OnOtherWindowEvent1(event); }
    void OnMonitorChanged(ui::UIEvent& event) override { OnOtherWindowEvent2(event); }
    void OnDpiChanged(ui::UIEvent& event) override;
    void OnResize(ui::UIEvent& event) override;
    void OnGotFocus(ui::UIEvent&) override { OnWindowFocusChanged(true); }
    void OnLostFocus(ui::UIEvent&) override { OnWindowFocusChanged(false); }
    // Window input listener: keys go to the registered binds.
    void OnKeyDown(ui::KeyEvent& event) override;

    ResumeCallback MakeResumeCallback();
    void SetFrameStatsProvider(ui::FrameStatsProvider provider);
    system::AchievementManager* achievement_manager() const;

    const PPCImageInfo& image_info() const { return image_info_; }
    const PathConfig& paths() const { return paths_; }
    Runtime* runtime() const { return runtime_.get(); }
    ui::Window* window() const { return window_.get(); }
    ui::ImGuiDrawer* imgui_drawer() const { return imgui_drawer_.get(); }
    const std::shared_ptr<LogCaptureSink>& log_capture_sink() const { return log_capture_sink_; }
    bool is_closing() const { return closing_.load(); }

  protected:
    // The ImGui drawer, the framework's binds and the title's dialogs.
    void SetupOverlays(ui::Presenter* presenter, ui::ImmediateDrawer* immediate_drawer);
    // The handler runs on the UI thread with the new value, while a window exists.
    void RegisterFlagChangeCallback(std::string_view name, std::function<void(const std::string&)> handler);
    // The framework's answer to whether the title may receive input.
    bool FrameworkInputActive();

  private:
    static void WaitForModuleExit(TernApp* app, system::object_ref<system::XThread> thread);
    void RunLaunch();
    void ToggleDebugOverlay();
    void ToggleConsole();
    void ToggleSettings();
    void ToggleAchievements();

    PPCImageInfo image_info_;
    PathConfig paths_;
    RuntimeConfig runtime_config_;
    std::filesystem::path game_root_;
    std::filesystem::path user_root_;
    std::filesystem::path update_root_;
    std::filesystem::path cache_root_;
    std::filesystem::path metadata_root_;
    std::unique_ptr<Runtime> runtime_;
    std::unique_ptr<ui::Window> window_;
    std::thread module_waiter_;
    // Written on the UI thread, read by the module waiter.
    std::atomic<bool> closing_{false};
    std::unique_ptr<ui::ImmediateDrawer> immediate_drawer_;
    std::unique_ptr<ui::ImGuiDrawer> imgui_drawer_;
    std::shared_ptr<LogCaptureSink> log_capture_sink_;
    std::unique_ptr<ui::DebugOverlayDialog> debug_overlay_;
    std::unique_ptr<ui::ConsoleDialog> console_;
    std::unique_ptr<ui::SettingsDialog> settings_dialog_;
    std::unique_ptr<ui::AchievementsOverlayDialog> achievements_overlay_;
    std::shared_ptr<ui::AchievementNotificationDialog> achievement_toast_;
    uint64_t achievement_callback_id_ = 0;
    ui::FrameStatsProvider frame_stats_provider_;
    std::filesystem::path config_path_;
    std::vector<uint64_t> flag_callback_ids_;
};

// The framework's reading of an integer flag text: a leading "-" is taken
// off and remembered, then "0x" in front or "h" at the end selects base 16;
// the rest is read as a signed 32-bit number up to the first character that is
// not a digit. No digit, or a value out of range, gives 0.
int32_t ParseFrameworkInteger(std::string_view text);

// The entry executable's path under the game root: the entry text less a
// leading "game:\" or "d:\", with backslashes turned into slashes.
std::string EntryRelativePath(std::string_view entry);

// What the process entry runs: the flags, early logging, the UI context, the
// application the creator makes, its loop and its tear-down. Returns the exit code.
using AppCreator = std::unique_ptr<ui::WindowedApp> (*)(ui::WindowedAppContext& context);
int RunWindowedApp(int argc, const char* const* argv, AppCreator creator);

}  // namespace tern

// Given by the title's application: its creator.
tern::AppCreator GetAppCreator();
