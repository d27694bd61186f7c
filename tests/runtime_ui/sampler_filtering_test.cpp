// The GL filtering a sampler gets from the title's filter codes, the title's
// maximum anisotropy, the Texture filtering setting, the texture's levels and
// the renderer.

#include "plugins/terngpu-xenos/sampler_filtering.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

namespace {

using namespace tern::gpu;

constexpr const char* kLlvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
constexpr const char* kHardware = "NVIDIA GeForce RTX 3060/PCIe/SSE2";
// High enough that no setting in the table reaches past it, so in those cases only the setting,
// the title's maximum, the levels and the renderer decide. The driver's own limit has its own test
// below.
constexpr int kDriverMost = 16;

// The fetch fields as the title's texture binding leaves them: an anisotropic
// texture (both filters code 4, its maximum) or a linear one (both filters
// and the mip filter linear); point sampling for the library's own users.
std::array<uint32_t, 7> Fetch(uint32_t mag, uint32_t min, uint32_t mip, uint32_t max_anisotropy) {
    // FilteringOf takes the fields by position: the magnifying, minifying and mip filters at 3 to
    // 5, the maximum at 6. The first three entries are the same in every case, so no difference
    // between results comes from them.
    return {0, 0, 2, mag, min, mip, max_anisotropy};
}

// Each row goes through both steps the renderer name and setting feed into: AnisotropyCap turns
// them into one limit, then FilteringOf combines that limit with the fetch fields and the level
// count.
TEST(SamplerFiltering, AnisotropyOnlyWhereTheTitleAsksAndNeverOnOneLevelOrASoftwareRenderer) {
    struct Case {
        const char* what;
        std::array<uint32_t, 7> fetch;
        int32_t setting;  // 0 off, 2 2x, 3 4x (the default), 4 8x, 5 16x
        uint32_t levels;  // 0: not known, taken as many
        const char* renderer;
        // Magnifying filter, minifying filter, anisotropy; an anisotropy of 1 means none.
        SamplerFiltering expected;
    };
    const auto aniso = [](uint32_t mip, uint32_t most) { return Fetch(4, 4, mip, most); };
    // The title's maximum is 0 here; the table's last row repeats the linear filters with a
    // maximum of 8 to show that the filter codes, not the maximum, switch anisotropy on.
    const auto linear = Fetch(1, 1, 1, 0);
    // The smallest limit wins: setting 3 allows 4 and the title 8, giving 4, while setting 5
    // allows 16 and the title 8, giving 8. A single level drops both the mip part of the minifying
    // filter and the anisotropy, and a missing mip filter drops only the former.
    const Case cases[] = {
        {"anisotropic, default setting, hardware",
         aniso(1, 8),
         3,
         3,
         kHardware,
         {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, 4}},
        {"the title's maximum caps 16x",
         aniso(1, 8),
         5,
         3,
         kHardware,
         {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, 8}},
        {"8x setting, title 8", aniso(1, 8), 4, 3, kHardware, {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, 8}},
        {"2x setting", aniso(1, 8), 2, 3, kHardware, {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, 2}},
        {"a smaller title maximum", aniso(1, 2), 5, 3, kHardware, {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, 2}},
        {"setting Off", aniso(1, 8), 0, 3, kHardware, {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, 1}},
        {"the setting's unused value 1 is Off",
         aniso(1, 8),
         1,
         3,
         kHardware,
         {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, 1}},
        {"a setting out of range is 16x",
         aniso(1, 8),
         9,
         3,
         kHardware,
         {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, 8}},
        {"no title maximum is none", aniso(1, 0), 5, 3, kHardware, {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, 1}},
        {"anisotropic without the mip filter", aniso(0, 8), 3, 3, kHardware, {GL_LINEAR, GL_LINEAR, 4}},
        {"levels not known", aniso(1, 8), 3, 0, kHardware, {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, 4}},
        {"anisotropic, one level", aniso(1, 8), 5, 1, kHardware, {GL_LINEAR, GL_LINEAR, 1}},
        {"anisotropic on llvmpipe", aniso(1, 8), 3, 3, kLlvmpipe, {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, 1}},
        {"16x on softpipe", aniso(1, 8), 5, 3, "softpipe", {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, 1}},
        {"16x on swrast", aniso(1, 8), 5, 3, "Mesa X11 SWRAST", {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, 1}},
        {"linear, 16x setting, hardware", linear, 5, 3, kHardware, {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, 1}},
        {"linear, one level (a resolved target)", linear, 5, 1, kHardware, {GL_LINEAR, GL_LINEAR, 1}},
        {"linear without the mip filter", Fetch(1, 1, 0, 0), 3, 3, kHardware, {GL_LINEAR, GL_LINEAR, 1}},
        {"point", Fetch(0, 0, 0, 0), 5, 3, kHardware, {GL_NEAREST, GL_NEAREST, 1}},
        {"point between levels",
         Fetch(0, 0, 1, 0),
         5,
         3,
         kHardware,
         {GL_NEAREST, GL_NEAREST_MIPMAP_LINEAR, 1}},
        {"point, one level", Fetch(0, 0, 1, 0), 5, 1, kHardware, {GL_NEAREST, GL_NEAREST, 1}},
        {"a linear texture that keeps a maximum from before",
         Fetch(1, 1, 1, 8),
         5,
         3,
         kHardware,
         {GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, 1}},
    };
    for (const Case& c : cases) {
        // Setting 9 shows why both steps are needed: it is taken as 16 here, and the title's 8
        // then brings the result down to 8.
        const int cap = AnisotropyCap(c.setting, kDriverMost, IsSoftwareRenderer(c.renderer));
        const SamplerFiltering got = FilteringOf(c.fetch, c.levels, cap);
        // The fields are compared one by one, each with the row's name, so a failure says which
        // case and which field went wrong.
        EXPECT_EQ(got.mag_filter, c.expected.mag_filter) << c.what;
        EXPECT_EQ(got.min_filter, c.expected.min_filter) << c.what;
        EXPECT_EQ(got.anisotropy, c.expected.anisotropy) << c.what;
    }
}

// The smaller of setting and driver limit is the cap: 16x on a driver that allows 4 gives 4, and
// 2x on one that allows 16 stays 2. A software renderer gets 1 even where the driver offers 16.
TEST(SamplerFiltering, TheDriversMostCapsTheSetting) {
    EXPECT_EQ(AnisotropyCap(5, 4, false), 4);
    EXPECT_EQ(AnisotropyCap(5, 1, false), 1) << "a driver without the extension";
    EXPECT_EQ(AnisotropyCap(2, 16, false), 2);
    EXPECT_EQ(AnisotropyCap(5, 16, true), 1);
}

TEST(SamplerFiltering, SoftwareRenderersAreKnownByName) {
    // The match must ignore case and find the name inside a longer string, as the upper-case
    // entries and the one with words before it show.
    for (const char* software : {kLlvmpipe, "softpipe", "Mesa X11 SWRAST", "LLVMPIPE"})
        EXPECT_TRUE(IsSoftwareRenderer(software)) << software;
    // The second name mentions LLVM and the third Mesa, as software renderers' names may too, so
    // neither word alone may count as a sign of software.
    for (const char* hardware : {kHardware, "AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6)",
                                 "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", ""})
        EXPECT_FALSE(IsSoftwareRenderer(hardware)) << hardware;
}

}  // namespace
