/*
 * Sets up the GL back end for a title: Setup stores the app context and asks SDL for the window's
 * depth and stencil sizes, the factory makes immediate drawers, and SetupShaderStorage makes a
 * folder per title.
 */
#include "plugins/terngpu-xenos/gl_graphics_system.h"

#include <SDL2/SDL_video.h>
#include <fmt/format.h>

#include <system_error>

#include "runtime/ui/ui_log.h"

namespace tern::gpu {

Status GLGraphicsSystem::Setup(ui::WindowedAppContext* context) {
    if (!context) return kStatusUnsuccessful;
    context_ = context;
    // The window's framebuffer is the title's back buffer: it needs depth and
    // stencil, asked for before any window is made.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    return kStatusSuccess;
}

system::IGraphicsSystem::ImmediateDrawerFactory GLGraphicsSystem::immediate_drawer_factory() {
    return []() -> std::unique_ptr<ui::ImmediateDrawer> { return std::make_unique<GLImmediateDrawer>(); };
}

bool GLGraphicsSystem::SetupShaderStorage(const std::filesystem::path& folder, uint32_t title_id,
                                          bool blocking) {
    (void)blocking;
    if (folder.empty() || title_id == 0) return false;
    // The id is padded to eight hex digits, so 0x1234 gives shaders/00001234. A folder already
    // there is no error, and `blocking` changes nothing, as the folder is made before returning.
    auto storage = folder / "shaders" / fmt::format("{:08X}", title_id);
    std::error_code error;
    std::filesystem::create_directories(storage, error);
    if (error) {
        TERN_CORE_LOG(warn, "GPU: cannot make shader storage {}: {}", storage.string(), error.message());
        return false;
    }
    return true;
}

}  // namespace tern::gpu
