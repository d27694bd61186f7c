#pragma once
// The game's application class: the framework's application with the host's
// hooks (paths and logging through the host settings, the host overlay and
// the performance HUD, the start-up lines of the log, the process tuning just
// before the title starts, and the release of the host pause on the way out).

#include <memory>

#include "src/host_overlay.h"
#include "ternglue/share/ternglue/tern_app.h"

namespace kel_build {
inline constexpr const char* kVersion = "1.0.0";
inline constexpr const char* kCpu = "portable";
const char* Revision();
const char* ConfiguredUtc();
const char* Id();
}  // namespace kel_build

class KelTalvaneApp final : public tern::TernApp {
  public:
    static constexpr const char* kAppName = "keltalvane";

    static std::unique_ptr<tern::ui::WindowedApp> Create(tern::ui::WindowedAppContext& context);

    KelTalvaneApp(tern::ui::WindowedAppContext& context, const PPCImageInfo& image_info);
    ~KelTalvaneApp() override;

    void OnCreateGraphicsSystem(std::unique_ptr<tern::system::IGraphicsSystem>& graphics_system) override;
    void OnPostSetup() override;
    void OnCreateDialogs(tern::ui::ImGuiDrawer* drawer) override;
    void OnShutdown() override;
    void ConfigurePaths(tern::PathConfig& paths) override;
    void ConfigureLogging(tern::LogConfig& config) override;
    void OnPostInitLogging() override;
    void OnPostLoadXexImage() override;
    void OnPreLaunchModule() override;
    bool OnCloseRequested(tern::ui::UIEvent& event) override;

    // Whether the title may receive input now.
    bool TitleInputActive();
    KelHostOverlay* host_overlay() const { return host_overlay_.get(); }

  private:
    // Shows what the title's UI framework presents, under the host overlay.
    void AttachTitleUiDrawer(tern::ui::Presenter* presenter);

    std::unique_ptr<KelHostOverlay> host_overlay_;
};
