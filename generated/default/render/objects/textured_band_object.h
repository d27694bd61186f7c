#pragma once
// A flat, textured and coloured band: a quad from two points and an offset,
// drawn as a two-triangle strip with one of five textures that the record's
// mode picks.

#include <cstddef>
#include <cstdint>

#include "generated/default/render/render_object.h"

namespace title {

struct TexturedBandFrame {
    be<int32_t> mode;  // 0 to 4 a texture, 5 nothing, anything else an error
    be<float> offset[4];
    be<float> pointB[4];
    be<float> pointC[4];
    be<uint32_t> colour;
};
static_assert(sizeof(TexturedBandFrame) == 56);

// Band vertex of the built-in format 13: position, colour, one coordinate pair.
struct BandVertex {
    be<float> x, y, z;
    be<uint32_t> colour;
    be<float> u, v;
};
static_assert(sizeof(BandVertex) == 24);
inline constexpr int32_t kBandVertexFormat = 13;

inline constexpr uint32_t kBandTextureCount = 5;
// Mode that draws nothing without being an error.
inline constexpr int32_t kBandModeNone = 5;

struct TexturedBandObject {
    RenderObject base;
    be<uint32_t> textures[kBandTextureCount];  // A to E; 0 when not found
};
static_assert(sizeof(TexturedBandObject) == 52);

using TexturedBandObjectPtr = GuestPtr<TexturedBandObject>;

TexturedBandObjectPtr ConstructTexturedBandObject(Guest& g, TexturedBandObjectPtr object);
void DestroyTexturedBandObject(Guest& g, TexturedBandObjectPtr object);
TexturedBandObjectPtr DeleteTexturedBandObject(Guest& g, TexturedBandObjectPtr object, uint32_t flags);
void RenderTexturedBand(Guest& g, TexturedBandObjectPtr object, uint32_t pass);

}  // namespace title
