// The title's textures and the samplers that read them: images uploaded
// once and let go when no frame samples them, resolved textures looked up
// by the library's number.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

#include "plugins/terngpu-xenos/gl_extensions.h"
#include "plugins/terngpu-xenos/gl_guest_draw_painter.h"
#include "plugins/terngpu-xenos/gl_state_translation.h"
#include "plugins/terngpu-xenos/sampler_filtering.h"
#include "runtime/cvar/cvar.h"
#include "runtime/ui/ui_log.h"

TERN_DECLARE_int32(anisotropic_override);

namespace tern::gpu {

namespace {

// A texture no frame sampled for this many paints is let go.
constexpr uint64_t kImageKeepPaints = 120;

}  // namespace

// Tried once: the first sampler's name records the outcome, so a failed attempt is reported again
// on later calls, not repeated.
bool GLGuestDrawPainter::EnsureObjects() {
    if (objects_made_) return samplers_[0] != 0;
    objects_made_ = true;
    glGenSamplers(16, samplers_);
    return samplers_[0] != 0;
}

// Resolved textures are looked up before uploaded images, so a picture the GPU drew wins over the
// image the sampler carries. Zero means there is nothing to sample. Each hit stamps last_used,
// which keeps the entry from DropUnusedImages.
uint32_t GLGuestDrawPainter::TextureFor(const ui::GuestSampler& sampler) {
    if (!sampler.texture) return 0;
    auto resolved = resolved_.find(sampler.texture_id);
    if (resolved != resolved_.end()) {
        resolved->second.last_used = paints_;
        return resolved->second.texture;
    }
    if (!sampler.image || !sampler.image->width || !sampler.image->height) return 0;
    Image& image = images_[sampler.image];
    image.last_used = paints_;
    if (image.name) return image.name;
    // Bound for the upload on whatever unit is active.
    applied_ = {};
    glGenTextures(1, &image.name);
    glBindTexture(GL_TEXTURE_2D, image.name);
    // Rows are read packed one after the other; a row length of 0 means the image's own width.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(sampler.image->width), GLsizei(sampler.image->height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, sampler.image->rgba.data());
    // The smaller levels are made from the first, for samplers that filter between levels.
    glGenerateMipmap(GL_TEXTURE_2D);
    return image.name;
}

void GLGuestDrawPainter::DropUnusedImages() {
    for (auto it = images_.begin(); it != images_.end();) {
        // Last used at paint 100, an entry is still kept at paint 220 and goes at 221.
        if (paints_ - it->second.last_used > kImageKeepPaints) {
            glDeleteTextures(1, &it->second.name);
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = resolved_.begin(); it != resolved_.end();) {
        if (paints_ - it->second.last_used > kImageKeepPaints) {
            // A surface whose picture was handed over to this texture copies it back first. The
            // copy finds the texture through resolved_, so it has to come before both the delete
            // and the erase.
            TakeBackPicturesIn(it->first);
            // Only a resolve that blits makes a framebuffer; a texture that was handed over may
            // have none.
            if (it->second.framebuffer) glDeleteFramebuffers(1, &it->second.framebuffer);
            glDeleteTextures(1, &it->second.texture);
            it = resolved_.erase(it);
        } else {
            ++it;
        }
    }
}

void GLGuestDrawPainter::ReadFilteringLimits() {
    // Zero means not read yet. It becomes 1 at once, which stands for no anisotropy and remains if
    // neither extension is offered.
    if (max_anisotropy_ != 0) return;
    max_anisotropy_ = 1;
    if (HasExtension("GL_ARB_texture_filter_anisotropic") ||
        HasExtension("GL_EXT_texture_filter_anisotropic")) {
        GLfloat most = 1.0f;
        // Asked only with the extension present, since GL does not know this limit otherwise.
        glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY, &most);
        max_anisotropy_ = std::max(1, int(most));
    }
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    software_renderer_ = renderer && IsSoftwareRenderer(renderer);
    if (software_renderer_) {
        TERN_CORE_LOG(info,
                      "GPU: {} draws in software: textures are filtered without anisotropy, whatever "
                      "Texture filtering says",
                      renderer);
    } else {
        TERN_CORE_LOG(info, "GPU: textures the title marks anisotropic are filtered with at most {}x here",
                      max_anisotropy_);
    }
}

int GLGuestDrawPainter::Anisotropy() {
    ReadFilteringLimits();
    // The setting is loaded on each call, so a change counts from the next draw, while the
    // driver's limits are read once.
    return AnisotropyCap(FLAGS_anisotropic_override_storage_().load(), max_anisotropy_, software_renderer_);
}

void GLGuestDrawPainter::BindSamplers(const ui::GuestDrawStep& step) {
    const int cap = Anisotropy();
    for (uint32_t i = 0; i < 16; ++i) {
        const ui::GuestSampler& s = step.samplers[i];
        const uint32_t texture = TextureFor(s);
        if (texture != applied_.textures[i]) {
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, texture);
            applied_.textures[i] = texture;
        }
        // Each unit keeps its own sampler object, and new settings are written into that object,
        // so it is bound again only after applied_ was reset.
        if (!applied_.samplers_bound) glBindSampler(i, samplers_[i]);
        // A unit without a texture leaves its sampler's settings alone, and sampler_fetch_ still
        // describes them.
        if (!s.texture) continue;
        // A resolved texture holds one level, whatever the title made it with.
        const uint32_t levels = resolved_.contains(s.texture_id) ? 1 : s.levels;
        const SamplerFiltering filtering = FilteringOf(s.fetch, levels, cap);
        const std::array<int, 6> fetch = {WrapOf(s.fetch[0]),   WrapOf(s.fetch[1]),   WrapOf(s.fetch[2]),
                                          filtering.mag_filter, filtering.min_filter, filtering.anisotropy};
        // Kept apart from applied_ because the parameters live in the sampler object: they outlast
        // a reset of the remembered bindings.
        if (fetch == sampler_fetch_[i]) continue;
        sampler_fetch_[i] = fetch;
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_S, fetch[0]);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_T, fetch[1]);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_R, fetch[2]);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MAG_FILTER, fetch[3]);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MIN_FILTER, fetch[4]);
        // Above 1 only where an anisotropy extension was found; elsewhere the parameter would be a
        // GL error.
        if (max_anisotropy_ > 1)
            glSamplerParameterf(samplers_[i], GL_TEXTURE_MAX_ANISOTROPY, float(fetch[5]));
    }
    // Set after the loop, so the first pass binds all sixteen.
    applied_.samplers_bound = true;
}

}  // namespace tern::gpu
