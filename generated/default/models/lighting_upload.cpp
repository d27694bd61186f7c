/*
 * Turns a lighting state into shader constants for the vertex stage, the pixel stage or both, as
 * two option bytes choose. Floats are gathered in a guest stack buffer and sent as whole
 * four-float registers. UploadLightingState sends the ambient colour, walks the light list once
 * per kind, giving each light its own slot, and sends the counts last because they are known only
 * after the walk. GfxCommitShaderConstants writes just the ambient and count registers, with fixed
 * values.
 */
#include "generated/default/models/lighting_upload.h"

#include "generated/default/core/float_convert.h"
#include "generated/default/core/text_table.h"
#include "generated/default/gfx/shader_constants.h"
#include "generated/default/models/lighting_data.h"
#include "generated/default/models/scene_light.h"

namespace title {
namespace {

constexpr uint32_t kSafeNormalizeVector3Entry = 0x820d7d30;

constexpr uint32_t kPixelAmbient = 2;
constexpr uint32_t kPixelCounts = 4;
constexpr uint32_t kVertexAmbient = 21;
constexpr uint32_t kVertexCounts = 22;

// Uploads `count` registers held in guest memory at `data`.
void UploadBlock(Guest& g, uint8_t to_vertex, uint8_t to_pixel, uint32_t vertex_reg, uint32_t pixel_reg,
                 uint32_t data, uint32_t count) {
    if (to_pixel) GfxSetPixelShaderConstants(g, pixel_reg, data, count);
    if (to_vertex) GfxSetVertexShaderConstants(g, vertex_reg, data, count);
}

void UploadVector(Guest& g, uint8_t to_vertex, uint8_t to_pixel, uint32_t vertex_reg, uint32_t pixel_reg,
                  const float (&v)[4]) {
    // The upload calls take a guest address, so the four host floats are first stored in guest
    // memory.
    StackBuffer data(g, 16);
    for (uint32_t i = 0; i < 4; ++i) StoreF32(data.address() + 4 * i, v[i]);
    UploadBlock(g, to_vertex, to_pixel, vertex_reg, pixel_reg, data.address(), 1);
}

// Slot 2 starts at pixel register 5 * 2 + 5 = 15 and at vertex register 5 * 2 + 23 = 33.
uint32_t PixelSlotRegister(uint32_t slot) { return kLightSlotRegisters * slot + kPixelLightBase; }
uint32_t VertexSlotRegister(uint32_t slot) { return kLightSlotRegisters * slot + kVertexLightBase; }

}  // namespace

uint32_t UploadModelShaderConstants(Guest& g, uint32_t light, uint32_t slot, uint8_t to_vertex,
                                    uint8_t to_pixel) {
    SceneLightPtr l(light);
    const float zero = LoadF32(lighting_data::kZero);
    const float one = LoadF32(lighting_data::kOne);
    const float factor = LoadF32(lighting_data::kLightFactor);
    const int32_t kind = l->kind;

    StackBuffer direction(g, 32);
    // One buffer serves both vectors: the input at byte 0 and the result at byte 16.
    FloatPtr in(direction.address()), d(direction.address() + 16);
    for (int i = 0; i < 3; ++i) in[i] = float(l->direction[i]);
    in[3] = zero;
    CallGuest(g, kSafeNormalizeVector3Entry, d.address(), in.address());
    const float nd[3] = {-float(d[0]), -float(d[1]), -float(d[2])};

    StackBuffer block(g, 80);
    FloatPtr r(block.address());
    // A kind 1 light sends its negated direction in place of a position; the factor scales either
    // one.
    for (int i = 0; i < 3; ++i) r[i] = (kind == 1 ? nd[i] : float(l->position[i])) * factor;
    r[3] = float(kind);
    for (int i = 0; i < 3; ++i) r[4 + i] = nd[i];
    r[7] = float(l->scalarE);
    // Kind 1 sends (1, 0, 0, 0) here instead of the light's vectorD.
    for (int i = 0; i < 4; ++i) r[8 + i] = kind == 1 ? (i == 0 ? one : zero) : float(l->vectorD[i]);
    for (int i = 0; i < 4; ++i) r[12 + i] = float(l->vectorC[i]);
    for (int i = 0; i < 3; ++i) r[16 + i] = float(l->colourA[1 + i]);
    r[19] = zero;
    UploadBlock(g, to_vertex, to_pixel, VertexSlotRegister(slot), PixelSlotRegister(slot), block.address(),
                kLightSlotRegisters);
    return slot + 5;
}
TITLE_FUNCTION(0x821231c0, UploadModelShaderConstants);

uint32_t UploadLightSlot(Guest& g, uint32_t slot, uint32_t light, uint8_t to_vertex, uint8_t to_pixel) {
    if (light) return UploadModelShaderConstants(g, light, slot, to_vertex, to_pixel);
    // An empty slot sits in the same five-register block a light of that slot
    // would take, so the blocks never overlap.
    const float one = LoadF32(lighting_data::kOne);
    StackBuffer block(g, 80);
    FloatPtr r(block.address());
    r[8] = one;
    r[11] = one;
    UploadBlock(g, to_vertex, to_pixel, VertexSlotRegister(slot), PixelSlotRegister(slot), block.address(),
                kLightSlotRegisters);
    return slot + 5;
}
TITLE_FUNCTION(0x82123370, UploadLightSlot);

int32_t UploadLightingState(Guest& g, GuestPtr<LightingState> state, uint8_t to_vertex, uint8_t to_pixel) {
    const float zero = LoadF32(lighting_data::kZero);
    const float one = LoadF32(lighting_data::kOne);
    float counts[4] = {LoadF32(lighting_data::kFirstCountValue), zero, zero, zero};
    // The text table is searched only when the flag is set. With the key present, the state's
    // ambient colour and lights are ignored and the counts keep their starting values.
    if (state->override_flag &&
        CallGuest<uint32_t>(g, GuestAddressOf<&FindTextTableString>(), lighting_data::kOverrideKey) != 0) {
        UploadVector(g, to_vertex, to_pixel, kVertexAmbient, kPixelAmbient, {zero, one, one, one});
        UploadVector(g, to_vertex, to_pixel, kVertexCounts, kPixelCounts, counts);
    } else {
        UploadVector(g, to_vertex, to_pixel, kVertexAmbient, kPixelAmbient,
                     {state->ambient[1], state->ambient[2], state->ambient[3], zero});
        // Kind 1 (directional) lights take the first slots, kind 2 the next;
        // each light takes the next slot block, whatever UploadLightSlot answers.
        uint32_t slot = 0;
        for (int32_t pass_kind : {1, 2}) {
            for (uint32_t light : state->lights) {
                // A light stored after an empty entry is not reached.
                if (!light) break;
                if (int32_t(SceneLightPtr(light)->kind) != pass_kind) continue;
                counts[pass_kind - 1] += one;
                // The list has five entries and each matches at most one kind, so slot stays
                // within 0 to 4 and the blocks end at pixel register 29 and vertex register 47.
                UploadLightSlot(g, slot++, light, to_vertex, to_pixel);
            }
        }
        // Turns the counts per kind into running totals; the order matters because each line uses
        // the result before it. Two kind 1 and three kind 2 lights with a first count of 0 give 2,
        // 3, 0, 0 and then 2, 5, 5, 5.
        counts[1] = counts[0] + counts[1];
        counts[2] = counts[2] + counts[1];
        counts[3] = counts[3] + counts[2];
        UploadVector(g, to_vertex, to_pixel, kVertexCounts, kPixelCounts, counts);
    }
    // After the override counts[3] is still zero, so the bias alone sets the answer.
    return SaturateToInt32(counts[3] + LoadF32(lighting_data::kPassCountBias));
}
TITLE_FUNCTION(0x82123460, UploadLightingState);

// Sends an ambient of all ones and counts of zero; the light slot registers are left as they were.
void GfxCommitShaderConstants(Guest& g, uint8_t to_vertex, uint8_t to_pixel) {
    const float zero = LoadF32(lighting_data::kZero);
    const float one = LoadF32(lighting_data::kOne);
    UploadVector(g, to_vertex, to_pixel, kVertexAmbient, kPixelAmbient, {one, one, one, one});
    UploadVector(g, to_vertex, to_pixel, kVertexCounts, kPixelCounts, {zero, zero, zero, zero});
}
TITLE_FUNCTION(0x82123110, GfxCommitShaderConstants);

}  // namespace title
