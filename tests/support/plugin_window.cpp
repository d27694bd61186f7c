/*
 * Opens a window that presents through the GPU plugin, and runs the event loop for tests that have
 * no main loop of their own. OpenPluginWindow comes first; the two pump functions then handle
 * events on the calling thread, either until a condition holds or for a fixed time.
 */
#include "tests/support/plugin_window.h"

#include "runtime/ui/presenter.h"
#include "runtime/ui/sdl_windowed_app_context.h"

namespace test {

bool OpenPluginWindow(tern::ui::WindowedAppContext& context, std::string_view title, int width, int height,
                      PluginWindow& out) {
    out.graphics = tern::system::LoadGpuPluginFromPath(KEL_BUILD_DIR "/terngpu-xenos.so", "any");
    if (!out.graphics || out.graphics->Setup(&context) != tern::kStatusSuccess) return false;
    out.window = tern::ui::Window::Create(context, title);
    if (!out.window) return false;
    out.window->SetDesiredLogicalSize(width, height);
    if (!out.window->Open()) return false;
    // Both objects stay in `out`, whose window is declared after the graphics system and is
    // therefore destroyed before it.
    out.window->SetPresenter(out.presenter());
    return true;
}

bool PumpUntil(tern::ui::SDLWindowedAppContext& context, const std::function<bool()>& done,
               std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    // The condition is asked before the clock, so it is tested at least once even with a zero
    // deadline, and a change made by the last pump still counts.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        context.PumpOnce(5);
    }
    return true;
}

void PumpFor(tern::ui::SDLWindowedAppContext& context, std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) context.PumpOnce(5);
}

}  // namespace test
