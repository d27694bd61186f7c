#pragma once
// The host overlay: the in-game menu of video settings, key bindings, quit and restart.

#include <memory>

namespace tern::ui {
class ImGuiDrawer;
class Window;
}  // namespace tern::ui

class KelHostOverlay {
  public:
    // Removes its dialog, its input listener and its binds.
    virtual ~KelHostOverlay() = default;
    // Reads settings.ini again and refreshes the overlay's rows.
    virtual void ReloadSettings() = 0;
};

// Builds the overlay on the drawer; the window may be null. Registers the
// binds "bind_kel_host_settings" (F1) and "bind_kel_host_quit" (Escape).
std::unique_ptr<KelHostOverlay> CreateKelHostOverlay(tern::ui::ImGuiDrawer* drawer, tern::ui::Window* window);
// The overlay's ReloadSettings; without an overlay, the settings file alone.
void ReloadKelHostOverlaySettings(KelHostOverlay* overlay);
