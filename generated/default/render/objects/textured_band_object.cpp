/*
 * Draws one textured quad whose corners, colour and mode come from a render slot record.
 * Construction takes the slot and looks up a texture for each mode. RenderTexturedBand picks the
 * texture by mode and computes the four corners while it holds the slot's read lock, then sets the
 * device state and draws after the lock is released. It leaves the device with fixed flag values,
 * not with those it found.
 */
#include "generated/default/render/objects/textured_band_object.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/gfx/draw_state.h"
#include "generated/default/gfx/draws.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/gfx/render_target.h"
#include "generated/default/gfx/shader_constants.h"
#include "generated/default/gfx/textures.h"
#include "generated/default/render/objects/model_render_object.h"
#include "generated/default/render/objects/object_model_calls.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_slot_allocators.h"

namespace title {

using namespace objects_data;

TexturedBandObjectPtr ConstructTexturedBandObject(Guest& g, TexturedBandObjectPtr object) {
    RenderObjectPtr base = object.At(&TexturedBandObject::base);
    ConstructRenderObject(g, base);
    object->base.vtable = kTexturedBandVtable;
    NameRenderObject(g, base, kTexturedBandTypeName);
    if (RenderSlotTablePtr table = ObjectSlotTable(g)) object->base.slot = AllocateTexturedBandSlot(g, table);
    // A texture that is not found is stored as 0, and RenderTexturedBand then draws nothing for
    // the mode that uses it. The clamp settings are written into the texture resource itself, so
    // they apply wherever that texture is drawn.
    for (uint32_t i = 0; i < kBandTextureCount; ++i) {
        GuestPtr<TextureResource> texture(
            object_model_calls::FindTexture(g, kBandTextureNames + i * kBandTextureNameSize));
        object->textures[i] = texture.address();
        // The band never repeats its texture.
        if (texture) {
            texture->clampU = 1;
            texture->clampV = 1;
        }
    }
    return object;
}
TITLE_FUNCTION(0x820e7d78, ConstructTexturedBandObject);

// Gives back the slot before the base is destructed. The textures were only looked up by name, and
// they are not released here.
void DestroyTexturedBandObject(Guest& g, TexturedBandObjectPtr object) {
    object->base.vtable = kTexturedBandVtable;
    ReleaseObjectSlot(g, object.At(&TexturedBandObject::base));
    DestructRenderObject(g, object.At(&TexturedBandObject::base));
}
TITLE_FUNCTION(0x820e78c0, DestroyTexturedBandObject);

TexturedBandObjectPtr DeleteTexturedBandObject(Guest& g, TexturedBandObjectPtr object, uint32_t flags) {
    DestroyTexturedBandObject(g, object);
    // The caller chooses through bit 0 whether the memory goes too. After a free the returned
    // address is only a number.
    if (flags & 1) FreeTracked(g, object.address());
    return object;
}
TITLE_FUNCTION(0x820e7cc8, DeleteTexturedBandObject);

namespace {

// Texture index of a mode: modes 1, 0, 2, 3, 4 take textures A to E.
constexpr int32_t kBandTextureOfMode[kBandTextureCount] = {1, 0, 2, 3, 4};

// The last parameter is the texture's v coordinate. It is called t because v is already the
// vertex.
void SetBandVertex(GuestPtr<BandVertex> v, float x, float y, float z, uint32_t colour, float u, float t) {
    v->x = x;
    v->y = y;
    v->z = z;
    v->colour = colour;
    v->u = u;
    v->v = t;
}

// Skips the call when the flag is already on. Turning flags off is done without such a test.
void TurnBandFlagOn(Guest& g, GraphicsDevicePtr device, uint32_t flag) {
    if ((uint32_t(device->renderFlags) & flag) == 0) GfxSetRenderFlag(g, flag, 1);
}

}  // namespace

void RenderTexturedBand(Guest& g, TexturedBandObjectPtr object, uint32_t) {
    RenderManagerPtr manager = GetRenderManager(g);
    if (!manager || manager->view_mode == 1u) return;
    RenderSlotTablePtr table(manager->slot_table);
    const uint32_t handle = object->base.slot;
    GuestPtr<TexturedBandFrame> record(LockRenderSlotForRead(g, table, handle));
    if (!record) return;

    const int32_t mode = record->mode;
    uint32_t texture = 0;
    // The unsigned cast rejects negative modes with the same comparison: -1 becomes 4294967295.
    // Mode 0 passes and takes textures[1], because the map swaps the first two entries.
    if (uint32_t(mode) < kBandTextureCount) {
        texture = object->textures[kBandTextureOfMode[mode]];
    } else if (mode != kBandModeNone) {
        // Reached for a mode that is neither in the map nor kBandModeNone. The texture stays 0, so
        // if the call returns, the function still unlocks the slot and leaves without drawing.
        AssertMsg(g, 0, kBandBadModeMessage, mode);
    }
    // Declared outside the block below because the draw reads these vertices long after the record
    // has been given back.
    StackBuffer vertices(g, 4 * sizeof(BandVertex));
    if (texture) {
        const uint32_t colour = record->colour;
        const auto& a = record->offset;
        const auto& b = record->pointB;
        const auto& c = record->pointC;
        GuestPtr<BandVertex> v(vertices.address());
        // The corners are B and C and the same two points moved back by the offset. With offset
        // (2, 0, 0), B (5, 1, 0) and C (5, 0, 0) they are (3, 1, 0), (5, 1, 0), (3, 0, 0) and (5,
        // 0, 0). This zigzag order is what a triangle strip needs, and u runs from 0 on the moved
        // side to 1 at B and C.
        SetBandVertex(v + 0, b[0] - a[0], b[1] - a[1], b[2] - a[2], colour, 0.0f, 1.0f);
        SetBandVertex(v + 1, b[0], b[1], b[2], colour, 1.0f, 1.0f);
        SetBandVertex(v + 2, c[0] - a[0], c[1] - a[1], c[2] - a[2], colour, 0.0f, 0.0f);
        SetBandVertex(v + 3, c[0], c[1], c[2], colour, 1.0f, 0.0f);
    }
    // The slot goes back before any drawing, drawn or not.
    UnlockRenderSlotRead(g, table, handle);
    if (!texture) return;

    GraphicsDevicePtr device = TheGraphicsDevice();
    GfxSetTransformConstants(g, MatrixPtr());
    if (uint32_t(device->stageTextures[0]) != texture)
        GfxSetTexture(g, GuestPtr<TextureResource>(texture), 0);
    // The description is looked up by vertex format, so the fields that SetBandVertex fills must
    // keep the layout kBandVertexFormat stands for.
    device->currentDrawDesc = GfxFindDrawDescription(g, kBandVertexFormat).address();
    TurnBandFlagOn(g, device, kRenderFlagNoCull);
    TurnBandFlagOn(g, device, kRenderFlagAlphaBlend);
    // Set in both cases, so an additive setting left by an earlier draw cannot carry over. Only
    // the first byte at the option's address is read.
    GfxSetRenderFlag(g, kRenderFlagBlendAdditive, Load8(kBandBlendOption) != 0 ? 1 : 0);
    TurnBandFlagOn(g, device, kRenderFlagDepthWrite);
    GfxSetRenderFlag(g, kRenderFlagDepthAlways, 0);
    // The 2 counts triangles: a strip of four vertices makes two.
    GfxDrawTexturedTriangleStripUP(g, vertices.address(), 2);
    // Culling and blending flags are cleared, while depth write is left on. A caller that had
    // other values must set them again.
    GfxSetRenderFlag(g, kRenderFlagNoCull, 0);
    GfxSetRenderFlag(g, kRenderFlagBlendAdditive, 0);
    GfxSetRenderFlag(g, kRenderFlagAlphaBlend, 0);
    TurnBandFlagOn(g, device, kRenderFlagDepthWrite);
    GfxSetRenderFlag(g, kRenderFlagDepthAlways, 0);
}
TITLE_FUNCTION(0x820e7910, RenderTexturedBand);

KEL_RENDER_OBJECT_TABLE(TexturedBandObject, kTexturedBandVtable, DeleteTexturedBandObject, RenderTexturedBand)

namespace {
using data_origin::C;
// The texts are in texture order, not mode order, and kBandTextureOfMode links the two. A new
// texture needs an entry in both and a larger kBandTextureCount.
const TitleDatum kTexturedBandData[] = {
    DatumText("textured band: type name", kTexturedBandTypeName, "band", C),
    DatumText("textured band: texture A (mode 1)", kBandTextureNames + 0 * kBandTextureNameSize,
              "textures/band_a.dds", C),
    DatumText("textured band: texture B (mode 0)", kBandTextureNames + 1 * kBandTextureNameSize,
              "textures/band_b.dds", C),
    DatumText("textured band: texture C (mode 2)", kBandTextureNames + 2 * kBandTextureNameSize,
              "textures/band_c.dds", C),
    DatumText("textured band: texture D (mode 3)", kBandTextureNames + 3 * kBandTextureNameSize,
              "textures/band_d.dds", C),
    DatumText("textured band: texture E (mode 4)", kBandTextureNames + 4 * kBandTextureNameSize,
              "textures/band_e.dds", C),
    DatumU32("textured band: blend option byte (and 3 spare)", kBandBlendOption, 0, C),
    DatumText("textured band: bad mode", kBandBadModeMessage, "Textured band: mode %d is out of range", C),
};
TITLE_DATA_TABLE(kTexturedBandData);
}  // namespace

}  // namespace title
