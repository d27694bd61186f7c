// The process entry: flags from the command line and the environment, early
// logging, the UI thread's context, the application and its run.

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostapi/com.h"
#include "runtime/cvar/cvar.h"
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

int RunWindowedApp(int argc, const char* const* argv, AppCreator creator) {
    std::vector<std::string> args(argv, argv + argc);
    std::vector<const char*> pointers;
    for (const std::string& arg : args) pointers.push_back(arg.c_str());
    std::vector<std::string> positional = cvar::Init(int(pointers.size()), pointers.data());
    cvar::ApplyEnvironment();
    InitLoggingEarly();

    auto context = std::make_unique<ui::SDLWindowedAppContext>();
    if (!context->Initialize() || hostapi::CoInitializeEx(nullptr, hostapi::kCoinitApartmentThreaded) < 0) {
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
