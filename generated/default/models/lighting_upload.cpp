#include "generated/default/models/lighting_upload.h"

#include "generated/default/gfx/shader_constants.h"
#include "generated/default/models/scene_light.h"

namespace title {
namespace {

// Title constants of the image: the first light count and the pass-count bias.
constexpr uint32_t kFirstCountValue = 0x8200ea48;
constexpr uint32_t kPassCountBias = 0x820015a8;

constexpr uint32_t kPixelAmbient = 2;
constexpr uint32_t kPixelCounts = 4;
constexpr uint32_t kVertexAmbient = 21;
constexpr uint32_t kVertexCounts = 22;

void Upload(Guest& g, uint8_t to_vertex, uint8_t to_pixel, uint32_t vertex_reg, uint32_t pixel_reg,
            const float (&v)[4]) {
    StackBuffer data(g, 16);
    for (uint32_t i = 0; i < 4; ++i) StoreF32(data.address() + 4 * i, v[i]);
    if (to_pixel) GfxSetPixelShaderConstants(g, pixel_reg, data.address(), 1);
    if (to_vertex) GfxSetVertexShaderConstants(g, vertex_reg, data.address(), 1);
}

}  // namespace

int32_t UploadLightingState(Guest& g, GuestPtr<LightingState> state, uint8_t to_vertex, uint8_t to_pixel) {
    float counts[4] = {LoadF32(kFirstCountValue), 0.0f, 0.0f, 0.0f};
    const float ambient[4] = {state->ambient[1], state->ambient[2], state->ambient[3], 0.0f};
    Upload(g, to_vertex, to_pixel, kVertexAmbient, kPixelAmbient, ambient);
    // Directional lights (kind 1) count first, then point lights (kind 2); the
    // light registers themselves are the model drawing's.
    for (int32_t pass_kind : {1, 2}) {
        for (uint32_t light : state->lights) {
            if (!light) break;
            if (int32_t(GuestPtr<SceneLight>(light)->kind) == pass_kind) counts[pass_kind - 1] += 1.0f;
        }
    }
    counts[1] = counts[0] + counts[1];
    counts[2] = counts[2] + counts[1];
    counts[3] = counts[3] + counts[2];
    Upload(g, to_vertex, to_pixel, kVertexCounts, kPixelCounts, counts);
    return int32_t(counts[3] + LoadF32(kPassCountBias));
}
TITLE_FUNCTION(0x82123460, UploadLightingState);

void GfxCommitShaderConstants(Guest& g, uint8_t to_vertex, uint8_t to_pixel) {
    Upload(g, to_vertex, to_pixel, kVertexAmbient, kPixelAmbient, {1.0f, 1.0f, 1.0f, 1.0f});
    Upload(g, to_vertex, to_pixel, kVertexCounts, kPixelCounts, {0.0f, 0.0f, 0.0f, 0.0f});
}
TITLE_FUNCTION(0x82123110, GfxCommitShaderConstants);

}  // namespace title
