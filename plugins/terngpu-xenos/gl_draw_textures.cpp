// The title's textures and the samplers that read them: images uploaded
// once and let go when no frame samples them, resolved textures looked up
// by the library's number.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include "plugins/terngpu-xenos/gl_guest_draw_painter.h"
#include "plugins/terngpu-xenos/gl_state_translation.h"

namespace tern::gpu {

namespace {

// A texture no frame sampled for this many paints is let go.
constexpr uint64_t kImageKeepPaints = 120;

}  // namespace

bool GLGuestDrawPainter::EnsureObjects() {
    if (objects_made_) return samplers_[0] != 0;
    objects_made_ = true;
    glGenSamplers(16, samplers_);
    return samplers_[0] != 0;
}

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
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(sampler.image->width), GLsizei(sampler.image->height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, sampler.image->rgba.data());
    // Only the first level is read: no mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return image.name;
}

void GLGuestDrawPainter::DropUnusedImages() {
    for (auto it = images_.begin(); it != images_.end();) {
        if (paints_ - it->second.last_used > kImageKeepPaints) {
            glDeleteTextures(1, &it->second.name);
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = resolved_.begin(); it != resolved_.end();) {
        if (paints_ - it->second.last_used > kImageKeepPaints) {
            TakeBackPicturesIn(it->first);
            if (it->second.framebuffer) glDeleteFramebuffers(1, &it->second.framebuffer);
            glDeleteTextures(1, &it->second.texture);
            it = resolved_.erase(it);
        } else {
            ++it;
        }
    }
}

void GLGuestDrawPainter::BindSamplers(const ui::GuestDrawStep& step) {
    for (uint32_t i = 0; i < 16; ++i) {
        const ui::GuestSampler& s = step.samplers[i];
        const uint32_t texture = TextureFor(s);
        if (texture != applied_.textures[i]) {
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, texture);
            applied_.textures[i] = texture;
        }
        if (!applied_.samplers_bound) glBindSampler(i, samplers_[i]);
        if (!s.texture) continue;
        // Filter codes: 0 point, 1 linear, 4 anisotropic (linear here).
        const std::array<int, 5> fetch = {WrapOf(s.fetch[0]), WrapOf(s.fetch[1]), WrapOf(s.fetch[2]),
                                          s.fetch[3] == 0 ? GL_NEAREST : GL_LINEAR,
                                          s.fetch[4] == 0 ? GL_NEAREST : GL_LINEAR};
        if (fetch == sampler_fetch_[i]) continue;
        sampler_fetch_[i] = fetch;
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_S, fetch[0]);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_T, fetch[1]);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_WRAP_R, fetch[2]);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MAG_FILTER, fetch[3]);
        glSamplerParameteri(samplers_[i], GL_TEXTURE_MIN_FILTER, fetch[4]);
    }
    applied_.samplers_bound = true;
}

}  // namespace tern::gpu
