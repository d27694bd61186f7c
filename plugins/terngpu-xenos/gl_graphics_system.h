#pragma once
// The plugin's graphics system: a GL presenter for the window and an
// immediate drawer that paints through it.

#include <memory>
#include <string>

#include "plugins/terngpu-xenos/gl_presenter.h"
#include "runtime/system/interfaces.h"
#include "runtime/ui/immediate_drawer.h"

namespace tern::gpu {

class GLImmediateDrawer final : public ui::ImmediateDrawer {};

class GLGraphicsSystem final : public system::IGraphicsSystem {
  public:
    explicit GLGraphicsSystem(std::string variant) : variant_(std::move(variant)) {}

    Status Setup(ui::WindowedAppContext* context) override;
    ui::Presenter* presenter() override { return &presenter_; }
    ImmediateDrawerFactory immediate_drawer_factory() override;
    bool SetupShaderStorage(const std::filesystem::path& folder, uint32_t title_id, bool blocking) override;

    const std::string& variant() const { return variant_; }
    ui::WindowedAppContext* app_context() const { return context_; }

  private:
    std::string variant_;
    ui::WindowedAppContext* context_ = nullptr;
    GLPresenter presenter_;
};

}  // namespace tern::gpu
