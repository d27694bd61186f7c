#include "src/perf_hud.h"

#include <memory>

#include "runtime/ui/imgui_drawer.h"

TERN_DEFINE_bool(kel_perf_hud, false, "Kel Talvane", "Show the test-build FPS / CPU / GPU overlay");

namespace {

class PerfHudDialog final : public tern::ui::ImGuiDialog {
  public:
    PerfHudDialog(tern::ui::ImGuiDrawer* drawer, tern::ui::Window* window)
        : tern::ui::ImGuiDialog(drawer), window_(window) {}

  private:
    tern::ui::Window* window_;
};

std::unique_ptr<PerfHudDialog> g_hud;

}  // namespace

void CreatePerfHud(tern::ui::ImGuiDrawer* drawer, tern::ui::Window* window) {
    if (!drawer || g_hud) return;
    g_hud = std::make_unique<PerfHudDialog>(drawer, window);
    drawer->AddDialog(g_hud.get());
}

void DestroyPerfHud() {
    if (!g_hud) return;
    g_hud->imgui_drawer()->RemoveDialog(g_hud.get());
    g_hud.reset();
}

bool PerfHudExists() { return g_hud != nullptr; }

// The panel does not count frames yet: the Present hook's calls change nothing.
void RecordPerfHudFrame() {}
void RequestPerfHudTimingReset() {}
