#pragma once
// A real window drawn by the GPU plugin built beside the tests: what the window
// tests open before they present something and read the screen back.

#include <chrono>
#include <functional>
#include <memory>
#include <string_view>

#include "runtime/system/gpu_plugin.h"
#include "runtime/ui/window.h"

namespace tern::ui {
class SDLWindowedAppContext;
}

namespace test {

struct PluginWindow {
    std::unique_ptr<tern::system::IGraphicsSystem> graphics;
    std::unique_ptr<tern::ui::Window> window;
    tern::ui::Presenter* presenter() const { return graphics ? graphics->presenter() : nullptr; }
};

// Loads and sets up the plugin on `context`, then opens a window of the given
// logical size that presents through it; false (with what was made so far) when
// any step fails.
bool OpenPluginWindow(tern::ui::WindowedAppContext& context, std::string_view title, int width, int height,
                      PluginWindow& out);

// Pumps the context's events until `done` answers true; false when the
// deadline passes first.
bool PumpUntil(tern::ui::SDLWindowedAppContext& context, const std::function<bool()>& done,
               std::chrono::milliseconds deadline = std::chrono::seconds(10));
// Pumps the context's events for `time`.
void PumpFor(tern::ui::SDLWindowedAppContext& context, std::chrono::milliseconds time);

}  // namespace test
