#include "tests/support/plugin_window.h"

#include "runtime/ui/presenter.h"

namespace test {

bool OpenPluginWindow(tern::ui::WindowedAppContext& context, std::string_view title, int width, int height,
                      PluginWindow& out) {
    out.graphics = tern::system::LoadGpuPluginFromPath(KEL_BUILD_DIR "/terngpu-xenos.so", "any");
    if (!out.graphics || out.graphics->Setup(&context) != tern::kStatusSuccess) return false;
    out.window = tern::ui::Window::Create(context, title);
    if (!out.window) return false;
    out.window->SetDesiredLogicalSize(width, height);
    if (!out.window->Open()) return false;
    out.window->SetPresenter(out.presenter());
    return true;
}

}  // namespace test
