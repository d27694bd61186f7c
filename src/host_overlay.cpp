#include "src/host_overlay.h"

#include "runtime/ui/binds.h"
#include "runtime/ui/imgui_drawer.h"
#include "runtime/ui/window.h"
#include "src/host_settings.h"

namespace {

constexpr int64_t kInputOrder = 100000;

class HostOverlayDialog final : public tern::ui::ImGuiDialog, public tern::ui::WindowInputListener {
  public:
    using tern::ui::ImGuiDialog::ImGuiDialog;
};

class HostOverlay final : public KelHostOverlay {
  public:
    HostOverlay(tern::ui::ImGuiDrawer* drawer, tern::ui::Window* window)
        : drawer_(drawer), window_(window), dialog_(drawer) {
        tern::ui::RegisterBind("bind_kel_host_settings", "F1", "Kel Talvane settings", [] {});
        tern::ui::RegisterBind("bind_kel_host_quit", "Escape", "Kel Talvane quit", [] {});
        if (window_) window_->AddInputListener(&dialog_, kInputOrder);
        if (drawer_) drawer_->AddDialog(&dialog_);
    }
    ~HostOverlay() override {
        if (drawer_) drawer_->RemoveDialog(&dialog_);
        if (window_) window_->RemoveInputListener(&dialog_);
        tern::ui::UnregisterBind("bind_kel_host_settings");
        tern::ui::UnregisterBind("bind_kel_host_quit");
    }
    void ReloadSettings() override { kel_settings::LoadSettingsIni(); }

  private:
    tern::ui::ImGuiDrawer* drawer_;
    tern::ui::Window* window_;
    HostOverlayDialog dialog_;
};

}  // namespace

std::unique_ptr<KelHostOverlay> CreateKelHostOverlay(tern::ui::ImGuiDrawer* drawer,
                                                     tern::ui::Window* window) {
    return std::make_unique<HostOverlay>(drawer, window);
}

void ReloadKelHostOverlaySettings(KelHostOverlay* overlay) {
    if (overlay) {
        overlay->ReloadSettings();
    } else {
        kel_settings::LoadSettingsIni();
    }
}
