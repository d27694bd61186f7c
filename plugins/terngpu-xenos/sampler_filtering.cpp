/*
 * Turns a title's fetch fields into GL filters and an anisotropy level. AnisotropyCap combines the
 * user's setting with the driver's limit, and FilteringOf holds the title's own wish to that cap.
 */
#include "plugins/terngpu-xenos/sampler_filtering.h"

#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <string>

namespace tern::gpu {

namespace {

// Positions in the seven-entry `fetch` array.
constexpr size_t kMagField = 3, kMinField = 4, kMipField = 5, kMaxAnisotropyField = 6;

bool ContainsWord(const std::string& lowered, std::string_view word) {
    return lowered.find(word) != std::string::npos;
}

}  // namespace

bool IsSoftwareRenderer(std::string_view renderer) {
    std::string lowered(renderer);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return ContainsWord(lowered, "llvmpipe") || ContainsWord(lowered, "softpipe") ||
           ContainsWord(lowered, "swrast");
}

// Settings 0 and 1 mean none; from there each step doubles: 2 gives 2, 3 gives 4, 5 gives 16.
// Values outside 0..5 are clamped.
int AnisotropyOfSetting(int32_t setting) {
    const int32_t value = std::clamp(setting, 0, 5);
    return value <= 1 ? 1 : 1 << (value - 1);
}

int AnisotropyCap(int32_t setting, int driver_most, bool software_renderer) {
    if (software_renderer) return 1;
    // The outer max keeps the cap at 1 or more even if the driver reports 0.
    return std::max(1, std::min(AnisotropyOfSetting(setting), driver_most));
}

SamplerFiltering FilteringOf(const std::array<uint32_t, 7>& fetch, uint32_t levels, int cap) {
    SamplerFiltering f;
    // Anisotropic magnification and minification filter linearly within a level.
    f.mag_filter = fetch[kMagField] == kFilterPoint ? GL_NEAREST : GL_LINEAR;
    const bool min_point = fetch[kMinField] == kFilterPoint;
    // Only a texture with smaller levels is filtered between them: on one
    // level a mip filter reads nothing more, and costs a software renderer.
    const bool has_levels = levels != 1;
    // Any mip code but linear takes the other branch, whose filters read the base level only.
    if (has_levels && fetch[kMipField] == kFilterLinear) {
        f.min_filter = min_point ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
    } else {
        f.min_filter = min_point ? GL_NEAREST : GL_LINEAR;
    }
    const bool anisotropic = fetch[kMinField] == kFilterAnisotropic || fetch[kMagField] == kFilterAnisotropic;
    if (anisotropic && has_levels) {
        // A title asking for 8 under a cap of 4 gets 4; a request of 0 counts as 1.
        const int title_most = std::max(1, int(fetch[kMaxAnisotropyField]));
        f.anisotropy = std::max(1, std::min(title_most, cap));
    }
    return f;
}

}  // namespace tern::gpu
