#pragma once
// How a sampler filters the texture the title bound to it: the GL filters and
// the anisotropy for the library's filter codes, the level count and what the
// driver and the player's setting allow. Anisotropy goes only to textures the
// title marks anisotropic, never above the title's own maximum, and never to
// a texture without smaller levels or on a renderer that draws in software
// (whose anisotropic path costs the same at 2x as at 16x, many times a plain
// filter's, on edge-on slivers).

#include <array>
#include <cstdint>
#include <string_view>

namespace tern::gpu {

// The library's filter codes in the fetch constant.
constexpr uint32_t kFilterPoint = 0;
constexpr uint32_t kFilterLinear = 1;
constexpr uint32_t kFilterAnisotropic = 4;

struct SamplerFiltering {
    int mag_filter = 0;  // GL_NEAREST or GL_LINEAR
    int min_filter = 0;  // GL_NEAREST, GL_LINEAR or one of their mipmap forms
    int anisotropy = 1;  // 1: none
};

// Whether a GL_RENDERER string names one of Mesa's software rasterisers.
bool IsSoftwareRenderer(std::string_view renderer);

// The anisotropy the player's setting asks for (0 off, 2 for 2x, 3 for 4x,
// 4 for 8x, 5 for 16x; other values are brought into that range).
int AnisotropyOfSetting(int32_t setting);

// The most anisotropy any sampler gets: the setting's, capped by the driver's
// most, and 1 on a software renderer.
int AnisotropyCap(int32_t setting, int driver_most, bool software_renderer);

// A sampler's filtering for the fetch fields the title set (clamp u, v, w,
// mag, min, mip filter, max anisotropy), the texture's level count and the cap.
SamplerFiltering FilteringOf(const std::array<uint32_t, 7>& fetch, uint32_t levels, int cap);

}  // namespace tern::gpu
