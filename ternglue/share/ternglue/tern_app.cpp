/*
 * Carries a title from start-up to exit. OnInitialize settles paths and logging, opens the window
 * with its overlays, constructs the runtime and posts the launch to the UI thread; if ResolvePaths
 * returns nothing, the resume callback does the last two steps later. The launch starts the
 * title's thread and a waiter thread that asks the UI thread to quit when the title ends. Closing
 * the window sets closing_, which the waiter and the resume callback check, and ends the process
 * directly, while OnDestroy takes everything apart in dependency order.
 */
#include "ternglue/share/ternglue/tern_app.h"

#include <charconv>
#include <filesystem>
#include <system_error>

#include "hostapi/exit_process.h"
#include "runtime/audio/sdl_audio_system.h"
#include "runtime/cvar/runtime_flags.h"
#include "runtime/filesystem/filesystem.h"
#include "runtime/input/input_system.h"
#include "runtime/input/sdl_input_driver.h"
#include "runtime/kernel/kernel.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/xthread.h"
#include "runtime/runtime.h"
#include "runtime/system/fatal_signal.h"
#include "runtime/system/gpu_plugin.h"
#include "runtime/ui/binds.h"
#include "runtime/ui/imgui_drawer.h"
#include "runtime/ui/immediate_drawer.h"
#include "runtime/ui/message_box.h"
#include "runtime/ui/presenter.h"
#include "runtime/ui/window.h"
#include "runtime/ui/windowed_app_context.h"
#include "ternglue/share/ternglue/log_capture_sink.h"

namespace tern {

namespace fs = std::filesystem;

namespace {

// The standard existence test: absence is "no", any other failure raises the file-system error.
bool PathExists(const fs::path& path) { return fs::exists(path); }

// A missing path gives the type not_found instead of an exception, and links are followed, so a
// link to a folder counts as a directory.
fs::file_type FileType(const fs::path& path) { return fs::status(path).type(); }

// Closes an open dialog, or opens it (the maker may give null, leaving it closed).
template <class Dialog, class Maker>
void ToggleDialog(std::unique_ptr<Dialog>& dialog, Maker make) {
    if (dialog) {
        dialog.reset();
    } else {
        dialog = make();
    }
}

std::string Utf8(const fs::path& path) {
    // u8string may return a string of char8_t, depending on the language version, so the bytes are
    // copied into a plain string.
    auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

void ShowError(const std::string& text) {
    TERN_LOG_ERROR("core", "{}", text);
    ShowSimpleMessageBox(MessageBoxKind::kError, text);
}

}  // namespace

// Accepts an optional minus, then hexadecimal marked by a leading "0x" or a trailing "h", else
// decimal: "-0x10" gives -16 and "1Fh" gives 31. Reading stops at the first character that does
// not fit, so "12abc" gives 12. Text without a number, or out of range, gives 0.
int32_t ParseFrameworkInteger(std::string_view text) {
    bool negative = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() >= 2 && text[0] == '0' && text[1] == 'x') {
        base = 16;
        text.remove_prefix(2);
    }
    if (!text.empty() && text.back() == 'h') {
        base = 16;
        text.remove_suffix(1);
    }
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    (void)end;
    if (error != std::errc()) return 0;
    // The negation of the lowest value does not fit; it reads as out of range.
    if (negative && value == INT32_MIN) return 0;
    return negative ? -value : value;
}

// Strips the guest drive and leaves a path relative to the game folder: "d:\maps\a.xex" becomes
// "maps/a.xex". The prefixes are matched in lower case only; other text keeps its beginning.
std::string EntryRelativePath(std::string_view entry) {
    std::string relative(entry);
    if (entry.size() >= 6 && entry.substr(0, 6) == "game:\\") {
        relative = entry.substr(6);
    } else if (entry.size() >= 3 && entry.substr(0, 3) == "d:\\") {
        relative = entry.substr(3);
    }
    // Forward slashes separate folders on every platform, while a backslash does so only on
    // Windows.
    for (char& c : relative) {
        if (c == '\\') c = '/';
    }
    return relative;
}

TernApp::TernApp(ui::WindowedAppContext& context, std::string_view name, const PPCImageInfo& image_info,
                 std::string_view positional_options_usage)
    : ui::WindowedApp(context, name, positional_options_usage), image_info_(image_info) {}

TernApp::~TernApp() {
    // The registered callbacks capture this object, so they must be gone from the flag registry
    // before it is.
    for (uint64_t id : flag_callback_ids_) cvar::UnregisterChangeCallback(id);
}

// Hooks.
void TernApp::OnCreateGraphicsSystem(std::unique_ptr<system::IGraphicsSystem>&) {}
void TernApp::ResolveEntryXexPath(std::string&) {}
void TernApp::OnPostSetup() {}
void TernApp::OnCreateDialogs(ui::ImGuiDrawer*) {}
void TernApp::OnShutdown() {}
void TernApp::ConfigurePaths(PathConfig&) {}
void TernApp::ConfigureLogging(LogConfig&) {}
void TernApp::OnConfigureImGuiFonts(ImFontAtlas&) {}
void TernApp::OnConfigureImGuiStyle(ImGuiStyle&, const ui::Style&) {}
void TernApp::OnPostInitLogging() {}
void TernApp::OnPostLoadXexImage() {}
void TernApp::OnPreLaunchModule() {}
void TernApp::OnModuleThreadCreated(system::XThread*) {}
void TernApp::OnModuleExited(system::XThread*) {}
std::unique_ptr<ui::ImmediateDrawer> TernApp::CreateFallbackImmediateDrawer() { return nullptr; }
void TernApp::OnWindowLogicalSizeChanged(uint32_t, uint32_t) {}
void TernApp::OnWindowSizeChanged(uint32_t, uint32_t) {}
void TernApp::OnWindowFocusChanged(bool) {}
void TernApp::OnWindowDpiChanged(float) {}
void TernApp::OnOtherWindowEvent1(ui::UIEvent&) {}
void TernApp::OnOtherWindowEvent2(ui::UIEvent&) {}
bool TernApp::OnCloseRequested(ui::UIEvent&) { return true; }

// The default answers at once and drops the callback. An override that needs more time returns
// nothing and keeps the callback to continue start-up later.
std::optional<PathConfig> TernApp::ResolvePaths(const PathConfig& paths, ResumeCallback callback) {
    callback = nullptr;
    return paths;
}

TernApp::ResumeCallback TernApp::MakeResumeCallback() {
    return [this](PathConfig paths) {
        // The window may have begun to close while the paths were being chosen, and then no
        // runtime may be built any more. If construction fails here the app has to quit itself,
        // because OnInitialize has already reported success.
        if (closing_.load()) return;
        if (ConstructRuntime(paths)) {
            LaunchModule();
        } else {
            app_context().QuitFromUIThread();
        }
    };
}

void TernApp::SetFrameStatsProvider(ui::FrameStatsProvider provider) {
    // The provider is kept as well as passed on, so an overlay opened later receives it too.
    frame_stats_provider_ = std::move(provider);
    if (debug_overlay_) debug_overlay_->SetFrameStatsProvider(frame_stats_provider_);
}

system::AchievementManager* TernApp::achievement_manager() const {
    // Callers must expect null: the manager belongs to the kernel state, which does not exist
    // until the runtime is constructed.
    if (!runtime_ || !runtime_->kernel_state()) return nullptr;
    return runtime_->kernel_state()->achievement_manager();
}

bool TernApp::OnInitialize() {
    if (!SetupEnvironment()) return false;
    if (!SetupPresentation()) return false;
    std::optional<PathConfig> paths = ResolvePaths(paths_, MakeResumeCallback());
    // No paths yet is not a failure; the window stays up and the resume callback carries on.
    if (!paths) return true;
    bool constructed = ConstructRuntime(*paths);
    if (constructed) LaunchModule();
    return constructed;
}

void TernApp::OnDestroy() {
    TERN_LOG_DEBUG("core", "{} shutting down", name());
    // Guest threads may still ask whether the title may read input; from now
    // on nothing that is about to be destroyed is consulted.
    if (runtime_ && runtime_->input_system()) runtime_->input_system()->SetActiveCallback(nullptr);
    // The hook runs while the window, drawers and runtime still exist, so an override can still
    // use them.
    OnShutdown();
    // The bind handlers capture this object and create dialogs, so they are removed before the
    // dialogs and the drawer go.
    for (const char* id : {"bind_debug_overlay", "bind_console", "bind_settings", "bind_achievements"}) {
        ui::UnregisterBind(id);
    }
    // Has to happen while the runtime lives, because the manager is reached through its kernel
    // state. An id of 0 means nothing is registered.
    if (achievement_callback_id_ != 0) {
        if (auto* achievements = achievement_manager())
            achievements->UnregisterCallback(achievement_callback_id_);
        achievement_callback_id_ = 0;
    }
    // The dialogs were built with a plain pointer to the ImGui drawer, so they go before it does.
    achievement_toast_.reset();
    achievements_overlay_.reset();
    settings_dialog_.reset();
    console_.reset();
    debug_overlay_.reset();
    if (imgui_drawer_) {
        // Both links are cut before the drawer is destroyed; the immediate drawer it was using
        // goes only afterwards.
        imgui_drawer_->SetPresenter(nullptr);
        imgui_drawer_->SetImmediateDrawer(nullptr);
        imgui_drawer_.reset();
    }
    if (immediate_drawer_) {
        immediate_drawer_->SetPresenter(nullptr);
        immediate_drawer_.reset();
    }
    if (runtime_) {
        // The runtime outlives the window and the drawer here, so it must not keep pointers to
        // them.
        runtime_->set_display_window(nullptr);
        runtime_->set_imgui_drawer(nullptr);
        // The input system hears the window's events; it lets go before the window goes.
        if (auto* input = runtime_->input_system()) input->DetachWindow();
    }
    if (window_) window_->SetPresenter(nullptr);
    // The waiter calls back into this object and holds a guest thread, so it must finish before
    // the runtime is destroyed. Destroying a std::thread that is still joinable would also end the
    // process.
    if (module_waiter_.joinable()) module_waiter_.join();
    if (window_) {
        window_->RemoveInputListener(this);
        window_->RemoveListener(this);
        window_.reset();
    }
    // Goes last, since the steps above still reach the input system and the achievements through
    // it.
    runtime_.reset();
}

// Environment: paths, flag file, logging and the log capture sink.
bool TernApp::SetupEnvironment() {
    fs::path exe = filesystem::GetExecutableFolder();

    auto root_flag = [](const std::string& value, fs::path fallback) {
        return value.empty() ? fallback : fs::path(value);
    };
    fs::path game_root = root_flag(cvar::GetFlagByName("game_data_root"), {});
    fs::path user_root =
        root_flag(cvar::GetFlagByName("user_data_root"), filesystem::GetUserFolder() / name());
    fs::path update_root = root_flag(cvar::GetFlagByName("update_data_root"), {});
    // The default follows the user root as it stands here. A ConfigurePaths override that moves
    // user_root must move cache_root as well if it is to stay below it.
    fs::path cache_root = root_flag(cvar::GetFlagByName("cache_root"), user_root / "cache");
    fs::path metadata_root = root_flag(cvar::GetFlagByName("metadata_root"), {});
    fs::path config_path = exe / (name() + ".toml");

    PathConfig paths{game_root, user_root, update_root, cache_root, metadata_root, config_path};
    // The hook comes before the paths are copied into the members and before the flag file is
    // loaded, so it can redirect the file too.
    ConfigurePaths(paths);

    game_root_ = paths.game_root;
    user_root_ = paths.user_root;
    update_root_ = paths.update_root;
    cache_root_ = paths.cache_root;
    metadata_root_ = paths.metadata_root;
    config_path_ = paths.config_file;
    paths_ = std::move(paths);

    // The root flags were read above, so loading this file does not change the folders already
    // chosen.
    if (PathExists(config_path_)) cvar::LoadConfig(config_path_);

    std::string level_text = cvar::GetFlagByName("log_level");
    // The verbose flag raises only the level "info"; a level such as "debug" or "error" chosen
    // explicitly stays.
    if (FLAGS_log_verbose_storage_().load() && level_text == "info") level_text = "trace";

    LogConfig log_config = BuildLogConfig(level_text, ParseCategoryLevelsFromConfig(config_path_));
    log_config.app_name = name();
    log_config.log_folder = exe / "logs";
    ConfigureLogging(log_config);
    // Applied after the hook, so the overrides from the flags act on whatever configuration the
    // hook leaves.
    ApplyLogCvarOverrides(log_config);
    InitLogging(log_config);
    // A crash from here on leaves its line in this file and on standard error.
    system::InstallFatalSignalReport(log_config.log_folder / (log_config.app_name + ".log"));
    RegisterLogLevelCallback();

    // Added once logging is up, so the console shows records from here on. The sink lives as long
    // as the app, not the dialog, so records gathered while the console is closed are there when
    // it opens.
    log_capture_sink_ = std::make_shared<LogCaptureSink>();
    AddSink(log_capture_sink_);

    OnPostInitLogging();

    // Reported only now, because the file was loaded before there was a log to write to.
    if (PathExists(config_path_)) TERN_LOG_DEBUG("core", "Loaded config: {}", Utf8(config_path_.filename()));
    TERN_LOG_DEBUG("core", "{} starting", name());
    if (!game_root_.empty()) TERN_LOG_DEBUG("core", "  Game directory: {}", Utf8(game_root_));
    if (!user_root_.empty()) TERN_LOG_DEBUG("core", "  User data:      {}", Utf8(user_root_));
    if (!update_root_.empty()) TERN_LOG_DEBUG("core", "  Update data:    {}", Utf8(update_root_));
    TERN_LOG_DEBUG("core", "  Cache root:     {}", Utf8(cache_root_));
    if (!metadata_root_.empty()) TERN_LOG_DEBUG("core", "  Metadata root:  {}", Utf8(metadata_root_));
    return true;
}

// Presentation: GPU plugin, window, display flags, drawers and binds.
bool TernApp::SetupPresentation() {
    // runtime_config_ is only filled here; ConstructRuntime later moves it into the runtime's
    // setup.
    runtime_config_.gpu_plugin = cvar::GetFlagByName("gpu_plugin");
    runtime_config_.audio_factory = [](runtime::FunctionDispatcher* dispatcher) {
        return audio::sdl::SDLAudioSystem::Create(dispatcher);
    };
    runtime_config_.input_factory = [](bool keyboard_as_pad) {
        return input::CreateDefaultInputSystem(keyboard_as_pad);
    };
    runtime_config_.kernel_startup = &kernel::InitializeKernel;

    // An override may supply its own graphics system, and the plugin is then not loaded. With
    // neither a system nor a plugin name, start-up goes on without graphics.
    OnCreateGraphicsSystem(runtime_config_.graphics_system);

    if (!runtime_config_.graphics_system && !runtime_config_.gpu_plugin.empty()) {
        runtime_config_.graphics_system = system::LoadGpuPlugin(runtime_config_.gpu_plugin, "any");
        if (!runtime_config_.graphics_system) {
            ShowError(fmt::format("Failed to load GPU plugin '{}'. See log for details.",
                                  runtime_config_.gpu_plugin));
            return false;
        }
    }
    // A borrowed pointer for use in this method; runtime_config_ remains the owner until
    // ConstructRuntime hands it on.
    system::IGraphicsSystem* graphics = runtime_config_.graphics_system.get();
    if (graphics) {
        Status status = graphics->Setup(&app_context());
        if (StatusFailed(status)) {
            TERN_LOG_ERROR("core", "Graphics presentation setup failed: {:08X}", status);
            return false;
        }
    }

    window_ = ui::Window::Create(app_context(), name());
    if (!window_) {
        TERN_LOG_ERROR("core", "Failed to create window");
        return false;
    }
    window_->SetTitle(name() + " " + std::string(kTitleSuffix));
    // The window keeps plain pointers to this object, which OnDestroy removes before releasing the
    // window.
    window_->AddListener(this);
    window_->AddInputListener(this, 0);

    // Full screen and monitor are set before Open below, so the native window is made with them
    // already chosen.
    if (FLAGS_fullscreen_storage_().load()) window_->SetFullscreen(true);
    window_->SetMonitor(FLAGS_monitor_storage_().load());

    // Reads all three flags afresh, because the size depends on them together and a change
    // callback brings only its own flag's value.
    auto resize = [this] {
        ui::LogicalSize size = ui::Window::ResolveConfiguredLogicalSize(FLAGS_window_width_storage_().load(),
                                                                        FLAGS_window_height_storage_().load(),
                                                                        cvar::GetFlagByName("resolution"));
        window_->SetDesiredLogicalSize(size.width, size.height);
    };
    // Only these three exact spellings switch full screen on; any other text, including "TRUE",
    // switches it off.
    RegisterFlagChangeCallback("fullscreen", [this](const std::string& value) {
        window_->SetFullscreen(value == "1" || value == "yes" || value == "true");
    });
    RegisterFlagChangeCallback("fullscreen_exclusive",
                               [this](const std::string&) { window_->RefreshFullscreen(); });
    RegisterFlagChangeCallback(
        "monitor", [this](const std::string& value) { window_->SetMonitor(ParseFrameworkInteger(value)); });
    RegisterFlagChangeCallback("window_width", [resize](const std::string&) { resize(); });
    RegisterFlagChangeCallback("window_height", [resize](const std::string&) { resize(); });
    // Unlike the width and height flags, a new resolution also refreshes full screen.
    RegisterFlagChangeCallback("resolution", [this, resize](const std::string&) {
        resize();
        window_->RefreshFullscreen();
    });

    // The native window is made here; a window that cannot be made ends start-up
    // like one that cannot be created. A headless run goes on without it.
    if (!window_->Open() && !FLAGS_headless_storage_().load()) {
        TERN_LOG_ERROR("core", "Failed to create window");
        return false;
    }

    // Without a graphics system the overlays depend on the fallback drawer. The default hook
    // returns null, and then no ImGui drawer is made and no binds are registered.
    if (!graphics) {
        immediate_drawer_ = CreateFallbackImmediateDrawer();
        if (immediate_drawer_) SetupOverlays(nullptr, immediate_drawer_.get());
    } else if (ui::Presenter* presenter = graphics->presenter()) {
        // A presenter without a drawer factory, or a factory that returns null, still gets the
        // window but no overlays.
        if (auto factory = graphics->immediate_drawer_factory()) {
            immediate_drawer_ = factory();
            if (immediate_drawer_) {
                immediate_drawer_->SetPresenter(presenter);
                SetupOverlays(presenter, immediate_drawer_.get());
            }
        }
        window_->SetPresenter(presenter);
    }
    return true;
}

void TernApp::RegisterFlagChangeCallback(std::string_view name,
                                         std::function<void(const std::string&)> handler) {
    // The ids are kept so the destructor can unregister the callbacks.
    flag_callback_ids_.push_back(cvar::RegisterChangeCallback(
        name, [this, handler = std::move(handler)](const std::string&, const std::string& value) {
            // The handler touches the window and so has to run on the UI thread. The value is
            // copied because that call may outlive the string passed in.
            std::string copy = value;
            app_context().CallInUIThread([this, handler, copy] {
                // OnDestroy may have released the window before a posted call runs; the change is
                // then ignored.
                if (window_) handler(copy);
            });
        }));
}

void TernApp::SetupOverlays(ui::Presenter* presenter, ui::ImmediateDrawer* immediate_drawer) {
    // The old drawer is destroyed before its successor is created for the same window; a plain
    // assignment would have both alive for a moment.
    imgui_drawer_.reset();
    imgui_drawer_ = std::make_unique<ui::ImGuiDrawer>(
        window_.get(), 64, [this](ImFontAtlas& atlas) { OnConfigureImGuiFonts(atlas); },
        [this](ImGuiStyle& style, const ui::Style& runtime_style) {
            OnConfigureImGuiStyle(style, runtime_style);
        });
    imgui_drawer_->SetPresenter(presenter);
    imgui_drawer_->SetImmediateDrawer(immediate_drawer);

    // These names must match the list that OnDestroy unregisters. The second argument is the
    // default key.
    ui::RegisterBind("bind_debug_overlay", "F3", "Toggle debug overlay", [this] { ToggleDebugOverlay(); });
    ui::RegisterBind("bind_console", "Backtick", "Toggle console overlay", [this] { ToggleConsole(); });
    ui::RegisterBind("bind_settings", "F4", "Toggle settings overlay", [this] { ToggleSettings(); });
    ui::RegisterBind("bind_achievements", "F7", "Toggle achievements overlay",
                     [this] { ToggleAchievements(); });

    // Comes last, when the drawer is fully connected and an override can attach its own dialogs.
    OnCreateDialogs(imgui_drawer_.get());
}

void TernApp::ToggleDebugOverlay() {
    ToggleDialog(debug_overlay_, [this] {
        return std::make_unique<ui::DebugOverlayDialog>(imgui_drawer_.get(), frame_stats_provider_);
    });
}

void TernApp::ToggleConsole() {
    ToggleDialog(console_, [this] {
        return std::make_unique<ui::ConsoleDialog>(imgui_drawer_.get(), log_capture_sink_);
    });
}

void TernApp::ToggleSettings() {
    ToggleDialog(settings_dialog_,
                 [this] { return std::make_unique<ui::SettingsDialog>(imgui_drawer_.get(), config_path_); });
}

void TernApp::ToggleAchievements() {
    ToggleDialog(achievements_overlay_, [this] { return CreateAchievementsOverlayDialog(); });
}

std::unique_ptr<ui::AchievementsOverlayDialog> TernApp::CreateAchievementsOverlayDialog() {
    // Returns null until the runtime and both drawers exist, so pressing the key too early leaves
    // the overlay closed.
    if (!runtime_ || !runtime_->kernel_state() || !imgui_drawer_ || !immediate_drawer_) return nullptr;
    return std::make_unique<ui::AchievementsOverlayDialog>(imgui_drawer_.get(), immediate_drawer_.get(),
                                                           runtime_.get(), achievement_manager());
}

std::unique_ptr<ui::AchievementNotificationDialog> TernApp::CreateAchievementToastDialog() {
    if (!imgui_drawer_ || !immediate_drawer_ || !runtime_) return nullptr;
    return std::make_unique<ui::AchievementToastDialog>(imgui_drawer_.get(), immediate_drawer_.get(),
                                                        runtime_.get());
}

// Runtime construction.
bool TernApp::ConstructRuntime(const PathConfig& paths) {
    if (paths.game_root.empty()) {
        ShowError("--game_data_root was not provided.");
        return false;
    }
    // An existing file is refused as well as a missing path, since the root has to be a folder.
    if (FileType(paths.game_root) != fs::file_type::directory) {
        ShowError(fmt::format("--game_data_root does not exist: {}", Utf8(paths.game_root)));
        return false;
    }

    // Taken over again because ResolvePaths or the resume callback may bring other paths than
    // those found at start-up.
    game_root_ = paths.game_root;
    user_root_ = paths.user_root;
    update_root_ = paths.update_root;
    cache_root_ = paths.cache_root;
    metadata_root_ = paths.metadata_root;
    // An earlier runtime is destroyed before the new one is built, so two never exist side by
    // side.
    runtime_.reset();
    runtime_ = std::make_unique<Runtime>(game_root_, user_root_, update_root_, cache_root_, metadata_root_);

    // The context, window and drawer are handed over before Setup, so they are available while it
    // runs.
    runtime_->set_app_context(&app_context());
    if (window_) runtime_->set_display_window(window_.get());
    if (imgui_drawer_) runtime_->set_imgui_drawer(imgui_drawer_.get());

    Status status = runtime_->Setup(image_info_, std::move(runtime_config_));
    // Moving from the configuration leaves its members unspecified, so it is set back to a
    // defined, empty state.
    runtime_config_ = RuntimeConfig{};
    if (StatusFailed(status)) {
        TERN_LOG_ERROR("core", "Runtime setup failed: {:08X}", status);
        return false;
    }
    if (window_ && runtime_->input_system()) runtime_->input_system()->AttachWindow(window_.get());
    if (image_info_.startup_callback) image_info_.startup_callback(runtime_->kernel_state());
    // The callback captures this object; OnDestroy clears it before taking anything down.
    if (auto* input = runtime_->input_system())
        input->SetActiveCallback([this] { return FrameworkInputActive(); });

    std::string entry = "game:\\default.xex";
    ResolveEntryXexPath(entry);
    // Found as the runtime finds every game path: a folder copied from another
    // system may hold the image as "DEFAULT.XEX".
    fs::path host_path = runtime_->ResolveGamePath(entry);
    // When the runtime finds nothing, the path is joined by hand, which also gives the error
    // message below a concrete host path to show.
    if (host_path.empty()) host_path = game_root_ / EntryRelativePath(entry);
    if (FileType(host_path) != fs::file_type::regular) {
        ShowError(fmt::format("Entrypoint XEX not found: {}", Utf8(host_path)));
        return false;
    }
    // The loader receives the guest path, not the host path that was just checked.
    status = runtime_->LoadXexImage(entry);
    if (StatusFailed(status)) {
        ShowError(fmt::format("Failed to load XEX ({}): {:08X}", entry, status));
        return false;
    }
    OnPostLoadXexImage();

    // Only the lowest byte counts, so both 1 and 0x101 turn the heap on.
    if ((image_info_.crt_heap_switch & 0xFF) == 1) {
        if (!kernel::crt::InitHeap(uint32_t(FLAGS_terncrt_heap_size_mb_storage_().load()),
                                   runtime_->memory())) {
            TERN_LOG_ERROR("core", "Failed to initialize terncrt heap");
            return false;
        }
    }
    OnPostSetup();
    return true;
}

// Tells the input system whether the title may read input. A window that is closed or out of focus
// blocks it, while running without a window does not. With a framework overlay open, the title
// gets input only as long as ImGui does not want the mouse.
bool TernApp::FrameworkInputActive() {
    if (window_ && (!window_->IsOpen() || !window_->HasFocus())) return false;
    if (imgui_drawer_ && (debug_overlay_ || console_ || settings_dialog_ || achievements_overlay_)) {
        return !imgui_drawer_->GetIO().WantCaptureMouse;
    }
    return true;
}

// Launch, waiter and exit.
void TernApp::LaunchModule() {
    (void)app_context().CallInUIThreadDeferred([this] { RunLaunch(); });
}

// Runs on the UI thread as a deferred call, so the state may have changed since LaunchModule
// posted it.
void TernApp::RunLaunch() {
    if (!achievement_toast_) achievement_toast_ = CreateAchievementToastDialog();
    if (achievement_toast_ && achievement_callback_id_ == 0) {
        if (auto* achievements = achievement_manager()) {
            // The weak pointer keeps the callback from holding the dialog alive; once OnDestroy
            // drops the toast, later events are ignored.
            std::weak_ptr<ui::AchievementNotificationDialog> toast = achievement_toast_;
            achievement_callback_id_ =
                achievements->RegisterNotificationCallback([toast](const system::AchievementEvent& event) {
                    if (auto dialog = toast.lock()) dialog->OnAchievementEvent(event);
                });
        }
    }

    OnPreLaunchModule();

    // The runtime may already be gone when this deferred call runs. That case gives an empty
    // thread and takes the same way out as a failed launch.
    system::object_ref<system::XThread> thread =
        runtime_ ? runtime_->PrepareModuleLaunch() : system::object_ref<system::XThread>();
    if (!thread) {
        TERN_LOG_ERROR("core", "Failed to launch module");
        app_context().QuitFromUIThread();
        return;
    }
    // Shader storage is set up before the title's thread is resumed. It needs a cache folder and a
    // title id other than 0.
    if (runtime_->graphics_system() && !runtime_->cache_root().empty()) {
        uint32_t title_id = runtime_->kernel_state()->title_id();
        if (title_id != 0) {
            TERN_LOG_INFO("core", "Initializing shader storage for title {:08X}...", title_id);
            runtime_->graphics_system()->SetupShaderStorage(runtime_->cache_root(), title_id, true);
        }
    }
    // Called before Resume, so an override can still adjust the thread before the title begins to
    // run.
    OnModuleThreadCreated(thread.get());
    (void)thread->Resume();
    // The waiter takes over the thread reference; OnDestroy joins it before the runtime goes.
    module_waiter_ = std::thread(&TernApp::WaitForModuleExit, this, std::move(thread));
}

void TernApp::WaitForModuleExit(TernApp* app, system::object_ref<system::XThread> thread) {
    thread->Wait(0, 0, false, nullptr);
    // This hook runs on the waiter thread, not on the UI thread.
    app->OnModuleExited(thread.get());
    TERN_LOG_INFO("core", "Execution complete");
    // When the window is closing, OnClosing is already ending the process, so no quit is posted.
    if (!app->closing_.load()) {
        ui::WindowedAppContext* context = &app->app_context();
        // Quitting has to happen on the UI thread. The call captures the context alone, so it does
        // not depend on the app object when it runs.
        context->CallInUIThread([context] { context->QuitFromUIThread(); });
    }
    // The reference is dropped before the join in OnDestroy can return, and so before the runtime
    // is destroyed.
    thread.reset();
}

void TernApp::OnClosing(ui::UIEvent&) {
    TERN_LOG_INFO("core", "Window closing, shutting down...");
    // Set before the title is terminated, because that wakes the waiter, which would otherwise
    // post a quit of its own.
    closing_.store(true);
    if (runtime_ && runtime_->kernel_state()) runtime_->kernel_state()->TerminateTitle();
    TERN_LOG_INFO("core", "Title terminated; hard-exiting process.");
    // The process ends on the next line without passing through OnDestroy, so log lines still
    // buffered must be written now.
    FlushLogging();
    hostapi::ExitProcess(0);
}

// Window events.
void TernApp::OnDpiChanged(ui::UIEvent&) {
    if (!window_) return;
    uint32_t base = window_->GetBaseDpi();
    // A DPI of 0 counts as unknown and falls back to the base, giving a scale of 1; 144 over a
    // base of 96 gives 1.5.
    uint32_t dpi = window_->GetDpi() ? window_->GetDpi() : base;
    OnWindowDpiChanged(float(dpi) / float(base));
}

void TernApp::OnResize(ui::UIEvent&) {
    if (!window_) return;
    // A window that is not open reports a size of 0 by 0.
    uint32_t w = 0, h = 0;
    if (window_->IsOpen()) {
        w = window_->GetActualPhysicalWidth();
        h = window_->GetActualPhysicalHeight();
    }
    OnWindowSizeChanged(w, h);
    // Converts physical to logical pixels, rounding up: 1921 pixels at 144 DPI with a base of 96
    // are 1280.67 and become 1281. The 64-bit types keep the product from overflowing.
    uint64_t base = window_->GetBaseDpi();
    uint64_t dpi = window_->GetDpi() ? window_->GetDpi() : base;
    OnWindowLogicalSizeChanged(uint32_t((uint64_t(w) * base + dpi - 1) / dpi),
                               uint32_t((uint64_t(h) * base + dpi - 1) / dpi));
}

void TernApp::OnKeyDown(ui::KeyEvent& event) { ui::ProcessKeyEvent(event); }

}  // namespace tern
