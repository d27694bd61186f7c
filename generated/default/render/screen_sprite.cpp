/*
 * Builds a four-vertex strip in a stack buffer and draws it with one texture. The corner table is
 * worked out first from size and offset, then copied into the vertices beside the shared position.
 * Device state is set after that, and the draw comes last because it uses the texture and draw
 * description just set.
 */
#include "generated/default/render/screen_sprite.h"

#include "generated/default/gfx/draw_state.h"
#include "generated/default/gfx/draws.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/shader_constants.h"
#include "generated/default/gfx/textures.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/title_data.h"

namespace title {

void DrawScreenSprite(Guest& g, GuestPtr<TextureResource> texture, GuestPtr<be<float>> position,
                      GuestPtr<be<float>> size, GuestPtr<be<float>> offset) {
    const float k = LoadF32(objects_data::kSpriteHalfSize);
    // With the factor at 0.5, size (4, 2) and offset (1, 0) give corners from x -1 to 3 and y -1
    // to 1.
    const float half_width = size[0] * k;
    const float half_height = size[1] * k;
    const float cx = offset[0];
    const float cy = offset[1];
    const float c0 = LoadF32(objects_data::kFloatZero);
    const float c1 = LoadF32(objects_data::kFloatOne);
    struct Corner {
        float x, y, u, v;
    };
    // The order is that of a triangle strip: the first three corners form one triangle and the
    // last three the other. V is 1 at the lower y and 0 at the upper.
    const Corner corners[4] = {
        {cx - half_width, cy - half_height, c0, c1},
        {cx - half_width, cy + half_height, c0, c0},
        {cx + half_width, cy - half_height, c1, c1},
        {cx + half_width, cy + half_height, c1, c0},
    };
    // The buffer lasts only until this function returns, so the vertex address must not be kept.
    StackBuffer vertices(g, sizeof(SpriteVertex) * 4);
    for (uint32_t i = 0; i < 4; ++i) {
        GuestPtr<SpriteVertex> v(vertices.address() + i * uint32_t(sizeof(SpriteVertex)));
        // Every vertex gets the same position; only the corner and texture fields tell them apart.
        v->x = float(position[0]);
        v->y = float(position[1]);
        v->z = float(position[2]);
        v->colour = 0xFFFFFFFFu;
        v->u = corners[i].u;
        v->v = corners[i].v;
        v->cornerX = corners[i].x;
        v->cornerY = corners[i].y;
    }

    GfxSetTransformConstants(g, MatrixPtr());
    GraphicsDevicePtr device = TheGraphicsDevice();
    if (uint32_t(device->stageTextures[0]) != texture.address()) GfxSetTexture(g, texture, 0);
    device->currentDrawDesc = GfxFindDrawDescription(g, kSpriteVertexFormat).address();
    // The 2 counts triangles, not vertices: four strip vertices make two.
    GfxDrawDualTexturedTriangleStripUP(g, vertices.address(), 2);
}
TITLE_FUNCTION(0x820dc848, DrawScreenSprite);

namespace {
using data_origin::C;
const TitleDatum kScreenSpriteData[] = {
    DatumF32("screen sprite: half-size factor", objects_data::kSpriteHalfSize, 0.5f, C),
};
TITLE_DATA_TABLE(kScreenSpriteData);
}  // namespace

}  // namespace title
