/*
 * Draws two black triangles under a projection of its own, in frames where the object's slot
 * yields a record. The slot is allocated at construction and released at destruction; rendering
 * locks it just to learn whether a record is there. The projection is replaced before the draw and
 * afterwards rebuilt from a camera tree, not restored from a saved copy, so what follows depends
 * on the tree chosen at the end.
 */
#include "generated/default/render/objects/colored_quad_object.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/node_tree_table.h"
#include "generated/default/gfx/draw_state.h"
#include "generated/default/gfx/draws.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/shader_constants.h"
#include "generated/default/gfx/view_projection.h"
#include "generated/default/models/camera_node.h"
#include "generated/default/render/objects/model_render_object.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_slot_allocators.h"
#include "generated/default/render/render_utils.h"

namespace title {

using namespace objects_data;

ColoredQuadObjectPtr ConstructColoredQuadObject(Guest& g, ColoredQuadObjectPtr object) {
    ConstructRenderObject(g, object);
    object->vtable = kColoredQuadVtable;
    NameRenderObject(g, object, kColoredQuadTypeName);
    // The slot is taken only when a slot table exists; construction completes either way.
    if (RenderSlotTablePtr table = ObjectSlotTable(g)) object->slot = AllocateColoredQuadSlot(g, table);
    return object;
}
TITLE_FUNCTION(0x820dfdd0, ConstructColoredQuadObject);

void DestroyColoredQuadObject(Guest& g, ColoredQuadObjectPtr object) {
    object->vtable = kColoredQuadVtable;
    ReleaseObjectSlot(g, object);
    DestructRenderObject(g, object);
}
TITLE_FUNCTION(0x820dfbb8, DestroyColoredQuadObject);

ColoredQuadObjectPtr DeleteColoredQuadObject(Guest& g, ColoredQuadObjectPtr object, uint32_t flags) {
    DestroyColoredQuadObject(g, object);
    // The memory is freed only when bit 0 is set, so an object embedded in other storage can be
    // destroyed without it.
    if (flags & 1) FreeTracked(g, object.address());
    return object;
}
TITLE_FUNCTION(0x820dfe58, DeleteColoredQuadObject);

namespace {

// The size is also the stride used to fill the buffer: vertex 5 starts at byte 80 of 96.
struct ColoredVertex {
    be<float> x, y, z;
    be<uint32_t> colour;
};
static_assert(sizeof(ColoredVertex) == 16);

// Two triangles of three vertices each, with no sharing; this must agree with the triangle count
// passed to the draw.
constexpr uint32_t kQuadVertexCount = 6;
constexpr uint32_t kOpaqueBlack = 0xFF000000;

}  // namespace

void RenderColoredQuad(Guest& g, ColoredQuadObjectPtr object, uint32_t) {
    RenderManagerPtr manager = GetRenderManager(g);
    if (!manager) return;
    RenderSlotTablePtr table(manager->slot_table);
    // The record only says that the controller produced this frame.
    if (LockRenderSlotForRead(g, table, object->slot) == 0) return;
    // Nothing is read from the record, so the lock need not be held while drawing.
    UnlockRenderSlotRead(g, table, object->slot);

    GraphicsDevicePtr device = TheGraphicsDevice();
    // Both widths belong to a height of 480: 640 gives 4:3 and 853.333 gives 16:9.
    const float width = LoadF32(device->wideScreen == 0 ? kQuadWidthNarrow : kQuadWidthWide);
    GfxSetFrustumProjection(g, width, LoadF32(kQuadHeight), LoadF32(kQuadNear), LoadF32(kQuadFar));
    GfxSetDefaultView(g, 0, 0);
    GfxSetTransformConstants(g, MatrixPtr());

    StackBuffer row(g, 16);
    Vec4SetAxis(g, row.As<be<float>>(), 2);
    SetSharedTransformRow0(g, row.As<be<float>>());

    // The draw description has to be current before the draw, since the vertex buffer itself
    // carries no format.
    device->currentDrawDesc = GfxFindDrawDescription(g, kColoredVertexFormat).address();
    StackBuffer vertices(g, sizeof(ColoredVertex) * kQuadVertexCount);
    const float origin = LoadF32(kFloatZero);
    for (uint32_t i = 0; i < kQuadVertexCount; ++i) {
        GuestPtr<ColoredVertex> v(vertices.address() + i * uint32_t(sizeof(ColoredVertex)));
        v->x = origin;
        v->y = origin;
        v->z = origin;
        v->colour = kOpaqueBlack;
    }
    GfxDrawColoredTriangleListUP(g, vertices.address(), 2);

    GuestPtr<NodeTreeTable> trees = GetNodeTreeTable(g);
    if (!trees) return;
    // A flag of 0 selects current_tree and any other value alternate_tree.
    NodeTreePtr rig(trees->flag == 0 ? trees->current_tree : trees->alternate_tree);
    // No rig to take the projection from: the quad's own stays.
    if (rig) GfxSetProjectionFromCamera(g, rig);
}
TITLE_FUNCTION(0x820dfc08, RenderColoredQuad);

KEL_RENDER_OBJECT_TABLE(ColoredQuadObject, kColoredQuadVtable, DeleteColoredQuadObject, RenderColoredQuad)

namespace {
using data_origin::C;
const TitleDatum kColoredQuadData[] = {
    DatumText("coloured quad: type name", kColoredQuadTypeName, "quad", C),
    DatumF32("coloured quad: projection width, narrow display", kQuadWidthNarrow, 640.0f, C),
    DatumF32("coloured quad: projection width, wide display", kQuadWidthWide, 853.333f, C),
    DatumF32("coloured quad: projection height", kQuadHeight, 480.0f, C),
    DatumF32("coloured quad: projection near", kQuadNear, 1.0f, C),
};
TITLE_DATA_TABLE(kColoredQuadData);
}  // namespace

}  // namespace title
