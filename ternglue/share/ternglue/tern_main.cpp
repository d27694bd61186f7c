// The process entry: flags from the command line and the environment, early
// logging, the UI thread's context, the application and its run.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostapi/com.h"
#include "runtime/cvar/cvar.h"
#include "runtime/cvar/runtime_flags.h"
#include "runtime/logging/logging.h"
#include "runtime/ui/sdl_windowed_app_context.h"
#include "ternglue/share/ternglue/tern_app.h"

// Ask the drivers of two-GPU machines for the discrete GPU. Exported by name
// from the executable; never read here.
extern "C" {
__attribute__((visibility("default"), used)) uint32_t NvOptimusEnablement = 1;
__attribute__((visibility("default"), used)) uint32_t AmdPowerXpressRequestHighPerformance = 1;
}

namespace tern {
namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Only the person running the game can ask for a run without a visible window: by naming the video
// driver, or with the headless flag. A driver SDL falls back to by itself would play unseen.
bool WindowlessRunChosen() { return IsSet("SDL_VIDEODRIVER") || FLAGS_headless_storage_().load(); }

std::string ProgramName(int argc, const char* const* argv) {
    if (argc < 1 || argv[0] == nullptr) return "keltalvane";
    std::string path(argv[0]);
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int RunWindowedApp(int argc, const char* const* argv, AppCreator creator) {
    std::vector<std::string> args(argv, argv + argc);
    std::vector<const char*> pointers;
    for (const std::string& arg : args) pointers.push_back(arg.c_str());
    std::vector<std::string> positional = cvar::Init(int(pointers.size()), pointers.data());
    cvar::ApplyEnvironment();
    InitLoggingEarly();

    // Without an X or Wayland display SDL would try every driver (some write lines of their own) and
    // fall back to one that shows nothing.
    if (!IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY") && !WindowlessRunChosen()) {
        std::fprintf(
            stderr,
            "%s: no display to show the game window on (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
            ProgramName(argc, argv).c_str());
        return 1;
    }
    auto context = std::make_unique<ui::SDLWindowedAppContext>();
    if (!context->Initialize() || hostapi::CoInitializeEx(nullptr, hostapi::kCoinitApartmentThreaded) < 0) {
        context.reset();
        return 1;
    }
    if (!context->ShowsWindows() && !WindowlessRunChosen()) {
        std::fprintf(stderr,
                     "%s: no display to show the game window on (SDL found no X or Wayland display and fell "
                     "back to its %s video driver)\n",
                     ProgramName(argc, argv).c_str(), context->VideoDriver().c_str());
        context.reset();
        return 1;
    }

    std::unique_ptr<ui::WindowedApp> app = creator(*context);

    // Positional arguments fill the declared option names in order; the rest are ignored.
    std::map<std::string, std::string> options;
    const auto& names = app->positional_options();
    for (size_t i = 0; i < std::min(names.size(), positional.size()); ++i) options[names[i]] = positional[i];
    app->options() = std::move(options);

    int exit_code = 1;
    try {
        if (app->OnInitialize()) exit_code = context->RunMainMessageLoop();
    } catch (const std::exception& e) {
        // A file-system failure other than absence while starting up.
        TERN_LOG_ERROR("core", "Startup failed: {}", e.what());
        exit_code = 1;
    }
    context->ExecutePendingFunctionsFromUIThread();
    app->OnDestroy();
    app.reset();
    context.reset();
    hostapi::CoUninitialize();
    FlushLogging();
    return exit_code;
}

}  // namespace tern
