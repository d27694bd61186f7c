#include "src/keltalvane_app.h"

#include <atomic>

#include "generated/default/function_table.h"
#include "generated/default/image_info.h"
#include "generated/default/import_thunks.h"
#include "generated/default/sdk/gfx/pgl_present.h"
#include "generated/default/sdk/gfx/pgl_recorder.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "hostapi/time_period.h"
#include "runtime/cvar/cvar.h"
#include "runtime/input/input_system.h"
#include "runtime/runtime.h"
#include "runtime/system/fatal_signal.h"
#include "runtime/ui/binds.h"
#include "runtime/ui/imgui_drawer.h"
#include "runtime/ui/window.h"
#include "src/command_line_flags.h"
#include "src/frame_pacer.h"
#include "src/frame_times.h"
#include "src/host_pause.h"
#include "src/host_restart.h"
#include "src/host_settings.h"
#include "src/langoverride_log_filter.h"
#include "src/live_menu.h"
#include "src/perf_hud.h"

namespace kel_build {
const char* Revision() { return KEL_BUILD_REVISION; }
const char* ConfiguredUtc() { return KEL_BUILD_CONFIGURED_UTC; }
const char* Id() { return KEL_BUILD_ID; }
}  // namespace kel_build

namespace {
std::atomic<bool> g_timer_period_set{false};
// Graphics library calls the game keeps in the library's log (about a tenth of
// a match frame's).
constexpr size_t kGameLogCommands = 256;
}  // namespace

tern::AppCreator GetAppCreator() { return &KelTalvaneApp::Create; }

std::unique_ptr<tern::ui::WindowedApp> KelTalvaneApp::Create(tern::ui::WindowedAppContext& context) {
    WaitForRestartHandoff();
    return std::make_unique<KelTalvaneApp>(context, title::MakeImageInfo());
}

KelTalvaneApp::KelTalvaneApp(tern::ui::WindowedAppContext& context, const PPCImageInfo& image_info)
    : tern::TernApp(context, kAppName, image_info) {}

KelTalvaneApp::~KelTalvaneApp() { host_overlay_.reset(); }

void KelTalvaneApp::OnCreateGraphicsSystem(std::unique_ptr<tern::system::IGraphicsSystem>&) {
    kel_settings::ApplyPendingFlags();
}

void KelTalvaneApp::ConfigurePaths(tern::PathConfig& paths) {
    kel_settings::ConfigurePathsAndDefaults(paths);
    kel_settings::ShareDataRootsWithTitle(paths);
}

void KelTalvaneApp::ConfigureLogging(tern::LogConfig& config) {
    config.log_folder = kel_settings::GetLogFolder();
    config.max_file_size = 0x2000000;
    config.max_files = 4;
    config.flush_interval_seconds = 1;
    config.pattern = std::string("[%Y-%m-%d %H:%M:%S.%e] [%l] [%n] [t%t] [b:") + kel_build::Id() + "/" +
                     kel_build::kCpu + "] %v";
}

void KelTalvaneApp::OnPostInitLogging() {
    InstallLangOverrideFilter();
    tern::system::SetGuestFunctionNamer(&title::TitleFunctionName);
    TERN_LOG_INFO("core", "Build: version={} revision={} configured_utc={} cpu={} id={}", kel_build::kVersion,
                  kel_build::Revision(), kel_build::ConfiguredUtc(), kel_build::kCpu, kel_build::Id());
    kel_settings::FlushStartupLog();
    // Before the game-file check: a misspelt data root is the likeliest reason for missing files.
    kel_flags::WarnAboutCommandLineFlags();
    kel_settings::ReportMissingGameFiles();
}

void KelTalvaneApp::OnPostLoadXexImage() {
    TERN_LOG_INFO("core", "Startup: loaded game executable (title=4D5A31C7, media=2B7E6A10)");
}

void KelTalvaneApp::OnPostSetup() {
    kel_settings::ApplyPendingFlags();
    kel_settings::CaptureBootGpuState();
    TERN_LOG_INFO("core", "Startup: runtime initialized (headless={}, renderer={}, input={})",
                  tern::cvar::GetFlagByName("headless"), tern::cvar::GetFlagByName("gpu_plugin"),
                  tern::cvar::GetFlagByName("input_backend"));
    if (auto* input = runtime()->input_system())
        input->SetActiveCallback([this] { return TitleInputActive(); });
    // The host's frame services run around the library's Present, GPU poll and ring wait.
    InstallFrameHooks();
    // The title's pad, keystroke and sign-in queries reach the host's bridges and hook.
    InstallLiveMenuHooks();
    TERN_LOG_DEBUG("core", "Startup: function table has {} entries, {} of them import thunks",
                   title::FunctionTableSize(), title::CountImportThunkEntries(title::FunctionTable()));
    // What the title presents is shown through the GPU plugin's presenter.
    if (auto* graphics = runtime()->graphics_system()) title::pgl::SendFramesTo(graphics->presenter());
    // Nothing in the game reads the library's log of calls: it keeps only the
    // last few, so that those it lets go are still warm in the cache when freed.
    title::pgl::TheRecorder().SetLogLimit(kGameLogCommands);
}

bool KelTalvaneApp::TitleInputActive() {
    tern::ui::Window* w = window();
    if (w && (!w->IsOpen() || !w->HasFocus())) return false;
    if (kel_pause::IsPaused()) return true;
    if (tern::ui::ImGuiDrawer* drawer = imgui_drawer()) return !drawer->GetIO().WantCaptureMouse;
    return true;
}

void KelTalvaneApp::OnCreateDialogs(tern::ui::ImGuiDrawer* drawer) {
    kel_settings::ApplyPendingFlags();
    tern::ui::UnregisterBind("bind_debug_overlay");
    host_overlay_ = CreateKelHostOverlay(drawer, window());
    ReloadKelHostOverlaySettings(host_overlay_.get());
    CreatePerfHud(drawer, window());
    AttachTitleUiDrawer(drawer ? drawer->presenter() : nullptr);
}

void KelTalvaneApp::AttachTitleUiDrawer(tern::ui::Presenter* presenter) {
    // The title's UI lists join the frames the presenter shows; the GPU plugin draws them.
    title::xui::SetUiPresenter(presenter);
}

void KelTalvaneApp::OnPreLaunchModule() {
    kel_settings::ApplyPendingFlags();
    if (!g_timer_period_set.exchange(true)) hostapi::timeBeginPeriod(1);
    DisableProcessPowerThrottling();
    TERN_LOG_INFO("core",
                  "Game profile: resolution={}, keyboard={}, fuzzy_alpha={}, gpu_poll_backoff={}, "
                  "accurate_gamma={}, frame_limit={}, perf_hud={}",
                  tern::cvar::GetFlagByName("resolution"), tern::cvar::GetFlagByName("mnk_mode"),
                  tern::cvar::GetFlagByName("use_fuzzy_alpha_epsilon"),
                  tern::cvar::GetFlagByName("kel_gpu_poll_backoff"),
                  tern::cvar::GetFlagByName("gamma_render_target_as_unorm16"),
                  tern::cvar::GetFlagByName("kel_frame_limit"), tern::cvar::GetFlagByName("kel_perf_hud"));
}

void KelTalvaneApp::OnShutdown() {
    title::pgl::SetFrameSink(nullptr);
    ReportSuppressedLangOverrideWarnings();
    kel_pause::Shutdown();
    DestroyPerfHud();
    AttachTitleUiDrawer(nullptr);
    host_overlay_.reset();
}

bool KelTalvaneApp::OnCloseRequested(tern::ui::UIEvent&) {
    kel_pause::Shutdown();
    return true;
}
