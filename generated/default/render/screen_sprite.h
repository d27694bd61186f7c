#pragma once
// One textured sprite that faces the screen: four vertices at one point, each
// with its own corner offset and texture coordinates, which the dual-texture
// vertex format turns into a quad.

#include <cstdint>

#include "generated/default/gfx/render_target.h"
#include "generated/default/title_function.h"

namespace title {

struct SpriteVertex {
    be<float> x, y, z;
    be<uint32_t> colour;
    be<float> u, v;
    be<float> cornerX, cornerY;
};
static_assert(sizeof(SpriteVertex) == 32);
inline constexpr int32_t kSpriteVertexFormat = 29;

// `position` holds four floats (the fourth is not read), `size` and `offset`
// two each: the corners lie at offset ± size x the half-size constant.
void DrawScreenSprite(Guest& g, GuestPtr<TextureResource> texture, GuestPtr<be<float>> position,
                      GuestPtr<be<float>> size, GuestPtr<be<float>> offset);

}  // namespace title
