/*
 * Fills seven grids with flat quads that show pictures of a few posed models. The constructor
 * picks a variant and a material set for each model and builds one mesh per grid, with random
 * placement, size and tile for every quad. At render time the pass decides the work: the layer-one
 * pass poses the models and draws each from two directions into a sheet of tiles, and the main
 * pass draws the grids with render target 1 as their texture. The tile layout is shared knowledge
 * between RenderTiles and BuildGridMesh, so a change to one has to be made in the other.
 */
#include "generated/default/render/objects/impostor_grid_object.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/float_convert.h"
#include "generated/default/effects/expression_functions.h"
#include "generated/default/gfx/draw_state.h"
#include "generated/default/gfx/draws.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/gfx/render_target.h"
#include "generated/default/gfx/shader_constants.h"
#include "generated/default/gfx/textures.h"
#include "generated/default/gfx/view_projection.h"
#include "generated/default/models/mesh_resource.h"
#include "generated/default/models/model_instance.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/presentation/presentation_utilities.h"
#include "generated/default/render/objects/object_model_calls.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_slot_allocators.h"
#include "generated/default/sdk/crt/crt_random.h"

namespace title {

using namespace objects_data;
namespace calls = object_model_calls;

namespace {

// Relies on RenderObject being the first member of the embedded model object, so that both have
// one address.
RenderObjectPtr ImpostorBase(ImpostorGridObjectPtr object) {
    return RenderObjectPtr(object.At(&ImpostorGridObject::base).address());
}

// The two groups of models: which variants and material sets each draws from.
struct ImpostorGroup {
    // An index is drawn as Rand() % range + base, so each range is a count and must not be 0.
    int32_t variantBase, variantRange, setBase, setRange;
};
// The first group uses variants 0 to 2 and sets 0 to 8, the second variants 3 and 4 and sets 9 to
// 14. The sets do not overlap, so one taken array serves both, and it needs at least 15 entries.
constexpr ImpostorGroup kImpostorGroups[2] = {{0, 3, 0, 9}, {3, 2, 9, 6}};

// A variant and a material set for one model; no set twice while the group
// has one left (when every set of the group is taken one is used again).
void DrawVariantAndSet(const ImpostorGroup& group, bool (&taken)[kImpostorMaterialSetCount], int32_t& variant,
                       int32_t& set) {
    // Found before drawing, because once every set of the group is taken the loop below could
    // never meet a free one. A full group therefore draws once and accepts a repeat.
    bool group_full = true;
    for (int32_t s = 0; s < group.setRange; ++s) group_full = group_full && taken[group.setBase + s];
    do {
        // The variant is drawn again together with the set, so a clash over the set can change the
        // variant too. Variants themselves may repeat freely.
        variant = crt::Rand() % group.variantRange + group.variantBase;
        set = crt::Rand() % group.setRange + group.setBase;
    } while (!group_full && taken[set]);
    taken[set] = true;
}

// Returns 0 when the table has no model for the variant or the instance cannot be made. The caller
// stores that 0, and RenderTiles then leaves the model's tiles without a drawing. A nonzero result
// is owned by the object.
uint32_t ImpostorModelInstance(Guest& g, int32_t variant, int32_t set) {
    const uint32_t model = Load32(kImpostorModelTable + 4 * uint32_t(variant));
    if (model == 0) return 0;
    const uint32_t instance = calls::CreateSceneNode(g, model);
    ModelInstancePtr made(instance);
    if (!made) return 0;
    CallGuest(g, GuestAddressOf<&CreateModelMaterials>(), instance, 1, 0,
              Load32(kImpostorMaterialTable + 4 * uint32_t(set)));
    // The scale is written to the pose root before the update, so that the update already works
    // with it.
    if (made->pose != 0u) {
        const float scale = LoadF32(kImpostorModelScale);
        MatrixSetTransform(g, SkeletonPosePtr(made->pose).At(&SkeletonPose::root), MatrixModeScale, scale,
                           scale, scale);
        calls::UpdateSkeletonPose(g, made->pose, 1);
    }
    return instance;
}

float Random(Guest& g) { return CallGuest<float>(g, GuestAddressOf<&RandomUnitFloat>()); }

// Grids 0 and 6 have sizes of their own.
uint32_t SizeConstants(uint32_t grid) {
    // The constants are pairs of width and height, 8 bytes each: the shared pair first, then the
    // pair of grid 0, then that of the last grid.
    if (grid == 0) return kImpostorSizes + 8;
    if (grid == kImpostorGridCount - 1) return kImpostorSizes + 16;
    return kImpostorSizes;
}

// A grid's quads fit 16-bit indices; a record asking for none or more
// builds no mesh.
constexpr int64_t kImpostorMaxQuads = 0x10000 / 4;

// Expects quads to equal rows times columns and to lie between 1 and kImpostorMaxQuads, which the
// constructor checks. Fills temporary vertex and index arrays, hands them to a new mesh and
// returns its address, or 0 if an allocation failed. The caller owns the mesh.
uint32_t BuildGridMesh(Guest& g, uint32_t grid, int32_t quads, const ImpostorGridRecord& r) {
    // Four vertices and six indices per quad: grid 0 with its 48 quads needs 192 vertices and 288
    // indices.
    GuestPtr<ImpostorVertex> vertices(AllocTracked(g, uint32_t(quads) * 4 * sizeof(ImpostorVertex)));
    GuestPtr<be<uint16_t>> indices(AllocTracked(g, uint32_t(quads) * 6 * 2));
    const uint32_t sizes = SizeConstants(grid);
    const float origin_y = r.origin[1];
    // The sheet is taken as 512 wide, so this must match the tile positions RenderTiles uses for
    // its viewports.
    const int32_t tiles_across = 512 / kImpostorTileWidth;
    uint32_t q = 0;
    for (int32_t i = 0; i < r.rows; ++i) {
        for (int32_t j = 0; j < r.columns; ++j, ++q) {
            // Counts both steps down, so the quad at the origin is written last. In grid 0 the
            // first quad has 3 row steps and 11 column steps: x is -12 + 11 * 2 = 10, y is 1 + 3 *
            // 0.5 = 2.5 and z is -14 - 3 * 0.8 = -16.4, before jitter.
            float p[3];
            for (int a = 0; a < 3; ++a)
                p[a] = float(r.origin[a]) + float(r.rows - 1 - i) * float(r.firstStep[a]) +
                       float(r.columns - 1 - j) * float(r.secondStep[a]);
            // Only x and z are disturbed. The height stays exactly that of the row, and the colour
            // below is derived from it.
            p[0] += Random(g) * LoadF32(kImpostorJitter);
            p[2] += Random(g) * LoadF32(kImpostorJitter);
            const float width = Random(g) * LoadF32(sizes);
            const float height = Random(g) * LoadF32(sizes + 4);
            int32_t tile = SaturateToInt32(Random(g) * LoadF32(kImpostorTileScale));
            // Holds the tile to the 16 that exist: a random value of 0.7 scales to 11.2 and gives
            // tile 11, while 1.0 would scale to 16 and is held at 15.
            tile = tile < 0 ? 0 : (tile > 15 ? 15 : tile);
            // The origin's y is the divisor, so a record must not have 0 there; the seven records
            // use 1, 3 and 4. In the row at the origin's height t is 0 and the three channels all
            // take the plain level.
            const float t = (origin_y - p[1]) / origin_y;
            // The packing function reads its four floats from guest memory. The first is fixed at
            // 1 and the other three are blended per channel.
            StackBuffer colour(g, 16);
            StoreF32(colour.address(), 1.0f);
            for (uint32_t c = 0; c < 3; ++c)
                StoreF32(colour.address() + 4 + 4 * c,
                         t * LoadF32(kImpostorChannels + 4 * c) + (1.0f - t) * LoadF32(kImpostorLevel));
            const uint32_t packed =
                CallGuest<uint32_t>(g, GuestAddressOf<&PackColorFloat4>(), colour.address());
            // Stands after the random draws, so a failed allocation uses up as many random numbers
            // as a successful build.
            if (!vertices || !indices) continue;
            const float column = float(tile % tiles_across);
            const float row = float(tile / tiles_across);
            for (uint32_t corner = 0; corner < 4; ++corner) {
                // Bit 0 of the corner selects left or right and bit 1 bottom or top, so corners 0
                // to 3 are bottom left, bottom right, top left and top right.
                const float cx = float(corner & 1);
                const float cy = float(corner >> 1);
                GuestPtr<ImpostorVertex> v = vertices + (4 * q + corner);
                // All four corners carry the same position. What sets them apart is the offset
                // pair and the texture coordinates.
                for (int a = 0; a < 3; ++a) v->position[a] = p[a];
                v->colour = packed;
                v->u = (column + cx) / float(tiles_across);
                // Texture v runs against the quad's height, so the top corners get the smaller
                // value. With eight tiles across, tile 11 is column 3 of row 1: u runs from 3/8 to
                // 4/8, and v from 1.0 at the bottom to 0.5 at the top.
                v->v = (row + 1.0f - cy) / 2.0f;
                // The offset reaches one width to each side, which makes the quad twice that wide,
                // and upwards from 0, so the position is the middle of its lower edge.
                v->offsetX = (2.0f * cx - 1.0f) * width;
                v->offsetY = cy * height;
            }
            // Cannot wrap within the permitted quad count: the last quad of 16384 starts at vertex
            // 65532 and ends at 65535.
            const uint16_t n = uint16_t(4 * q);
            // Two triangles share the edge between corners 1 and 2 and run in the same direction,
            // so culling treats them alike.
            const uint16_t quad[6] = {
                n, uint16_t(n + 2), uint16_t(n + 1), uint16_t(n + 1), uint16_t(n + 2), uint16_t(n + 3)};
            for (uint32_t k = 0; k < 6; ++k) indices[6 * q + k] = quad[k];
        }
    }
    uint32_t made = 0;
    if (vertices && indices) {
        MeshResourcePtr mesh(AllocTracked(g, sizeof(MeshResource)));
        if (mesh) {
            CallGuest(g, GuestAddressOf<&ConstructMeshResource>(), mesh.address());
            // Takes counts of vertices and indices, not of quads or bytes.
            CallGuest(g, GuestAddressOf<&BuildRenderBuffersFromRecord>(), mesh.address(), uint32_t(quads) * 4,
                      vertices.address(), quads * 6, indices.address());
            made = mesh.address();
        }
    }
    // The arrays are only needed during the build and are released on every path, whether or not a
    // mesh was made.
    FreeTracked(g, vertices.address());
    FreeTracked(g, indices.address());
    return made;
}

// Sets viewports but no render target, so the caller must have bound the target for this pass. The
// matrices it replaces on the device are put back at the end. Without a readable record it returns
// before touching any device state.
void RenderTiles(Guest& g, ImpostorGridObjectPtr object, RenderManagerPtr manager) {
    RenderSlotTablePtr table(manager->slot_table);
    const uint32_t handle = object->base.base.slot;
    GuestPtr<ImpostorGridFrame> record(LockRenderSlotForRead(g, table, handle));
    if (!record) return;
    for (uint32_t m = 0; m < kImpostorModelCount; ++m) {
        ModelInstancePtr instance(object->instances[m]);
        if (!instance || instance->pose == 0u) continue;
        SkeletonPosePtr pose(instance->pose);
        // A skeleton bigger than the record's block keeps its pose.
        if (int32_t(pose->boneCount) > int32_t(kImpostorBones)) continue;
        // Each model has a block of kImpostorBones matrices in the record, one after the other, so
        // model m starts m blocks in. A model that was skipped still keeps its block, and the
        // others do not move up.
        calls::SetPoseWorldMatrices(g, pose.address(),
                                    record.address() + m * kImpostorBones * sizeof(Matrix44),
                                    int32_t(kImpostorBones));
    }
    // The poses now hold what was needed, so the lock is not kept during the drawing.
    UnlockRenderSlotRead(g, table, handle);

    GraphicsDevicePtr device = TheGraphicsDevice();
    // One buffer for four matrices: copies of the device's view and projection, then two work
    // matrices for the tiles.
    StackBuffer saved(g, 4 * sizeof(Matrix44));
    MatrixPtr view(saved.address());
    MatrixPtr projection(saved.address() + sizeof(Matrix44));
    MatrixPtr turn(saved.address() + 2 * sizeof(Matrix44));
    MatrixPtr tile_view(saved.address() + 3 * sizeof(Matrix44));
    *view = device->view;
    *projection = device->projection;

    // One projection serves all the tiles; only the viewport and the view change from one to the
    // next.
    GfxSetFrustumProjection(g, LoadF32(kImpostorOrtho), LoadF32(kImpostorOrtho + 4),
                            LoadF32(kImpostorOrtho + 8), LoadF32(kImpostorOrtho + 12));
    GfxSetRenderFlag(g, 4, 0);
    for (uint32_t m = 0; m < kImpostorModelCount; ++m) {
        // The first row shows the model directly and the second turned by the view angle, half a
        // turn. The tile for model m in row v is thus number v * tiles across + m, the numbering
        // BuildGridMesh decodes.
        for (int32_t v = 0; v < 2; ++v) {
            GfxPushViewport(g, kImpostorTileWidth * int32_t(m), kImpostorTileHeight * v, kImpostorTileWidth,
                            kImpostorTileHeight);
            // Built anew for every tile, because the multiplication below overwrites it with the
            // turned view.
            MatrixSetTransform(g, tile_view, MatrixModeTranslate, LoadF32(kImpostorViewTranslation),
                               LoadF32(kImpostorViewTranslation + 4), LoadF32(kImpostorViewTranslation + 8));
            if (v == 1) {
                MatrixSetTransform(g, turn, MatrixModeRotateY, LoadF32(kImpostorViewAngle), 0.0f, 0.0f);
                MatrixMultiplyInPlace(g, tile_view, turn);
            }
            GfxSetViewMatrix(g, tile_view);
            // A missing model skips only the draw. The viewport is still popped, so pushes and
            // pops stay paired.
            if (const uint32_t instance = object->instances[m]) calls::DrawModelInstance(g, instance);
            GfxPopViewport(g);
        }
    }
    // Drawing that follows in the frame depends on the view and projection saved above.
    GfxSetViewMatrix(g, view);
    GfxSetProjectionMatrix(g, projection, 1);
}

// Uses the tiles as a texture, so the layer-one pass has to come before it in the frame for the
// pictures to be current.
void RenderGrids(Guest& g, ImpostorGridObjectPtr object, RenderManagerPtr manager) {
    GfxSetAlphaTest(g, 255);
    GfxSetTransformConstants(g, MatrixPtr());
    GraphicsDevicePtr device = TheGraphicsDevice();
    const uint32_t tiles = manager->targets[1];
    // Binds only on a change, comparing with what the device records for stage 0.
    if (uint32_t(device->stageTextures[0]) != tiles) GfxSetTexture(g, GuestPtr<TextureResource>(tiles), 0);
    // The description has to be in place before the commit on the next line for the commit to take
    // it into account.
    device->currentDrawDesc = GfxFindDrawDescription(g, kImpostorTileDescription).address();
    GfxCommitDrawState(g);
    for (uint32_t k = 0; k < kImpostorGridCount; ++k) {
        const uint32_t mesh = object->meshes[k];
        // A grid whose mesh could not be built has nothing to draw.
        if (mesh == 0) continue;
        // The mesh itself is what gets bound as the device's current effect, and it is not bound
        // again if it is already current.
        if (uint32_t(device->currentEffect) != mesh) GfxBindRenderEffect(g, GuestPtr<RenderEffect>(mesh));
        // Six indices per quad, as laid out by BuildGridMesh: the 56 quads of grid 1 make 336
        // indices.
        GfxDrawTriangles(g, kImpostorDrawFormat, 0, 6 * uint32_t(int32_t(object->quadCounts[k])));
    }
    GfxSetAlphaTest(g, 0);
}

}  // namespace

// Does all the random choices and mesh building up front, so the look of the grids is fixed for
// the life of the object and only the poses change per frame.
ImpostorGridObjectPtr ConstructImpostorGridObject(Guest& g, ImpostorGridObjectPtr object) {
    ConstructModelRenderObject(g, object.At(&ImpostorGridObject::base));
    object->base.base.vtable = kImpostorGridVtable;
    NameRenderObject(g, ImpostorBase(object), kImpostorTypeName);
    if (RenderSlotTablePtr table = ObjectSlotTable(g))
        object->base.base.slot = AllocateImpostorGridSlot(g, table);
    object->ownsSlot = 1;
    // Cleared before anything can skip a grid, since rendering and destruction both take a mesh of
    // 0 to mean there is none.
    for (uint32_t k = 0; k < kImpostorGridCount; ++k) {
        object->quadCounts[k] = 0;
        object->meshes[k] = 0u;
    }
    for (auto& w : object->reserved) w = 0u;

    // Shared by all models in the loop; this is what spreads the material sets among them.
    bool taken[kImpostorMaterialSetCount] = {};
    const float threshold = LoadF32(kImpostorGroupThreshold);
    for (uint32_t m = 0; m < kImpostorModelCount; ++m) {
        // With the threshold at 4.0, models 0 to 3 come from the first group and the rest from the
        // second.
        const ImpostorGroup& group = kImpostorGroups[float(m) < threshold ? 0 : 1];
        int32_t variant = 0, set = 0;
        DrawVariantAndSet(group, taken, variant, set);
        object->instances[m] = ImpostorModelInstance(g, variant, set);
    }

    for (uint32_t k = 0; k < kImpostorGridCount; ++k) {
        ImpostorGridRecord r;
        // Takes a host copy of the record. Its fields keep the guest's byte order and are
        // converted as they are read.
        std::memcpy(&r, GuestToHost(kImpostorGridRecords + k * sizeof(ImpostorGridRecord)), sizeof(r));
        // Multiplied in 64 bits, because 65536 rows of 65536 columns would wrap to 0 in 32 bits
        // and pass the limit.
        const int64_t quads = int64_t(int32_t(r.rows)) * int32_t(r.columns);
        // The signs are tested one by one, since two negative counts give a positive product. A
        // rejected grid keeps its count and mesh at 0.
        if (int32_t(r.rows) <= 0 || int32_t(r.columns) <= 0 || quads > kImpostorMaxQuads) continue;
        // Set even if the mesh then fails to build; RenderGrids goes by the mesh, not by the
        // count.
        object->quadCounts[k] = int32_t(quads);
        object->meshes[k] = BuildGridMesh(g, k, int32_t(quads), r);
    }
    return object;
}
TITLE_FUNCTION(0x820e17a0, ConstructImpostorGridObject);

// Releases what this type added, then lets the base finish. The table address is set again first,
// so virtual calls during the teardown reach this type's functions.
void DestroyImpostorGridObject(Guest& g, ImpostorGridObjectPtr object) {
    object->base.base.vtable = kImpostorGridVtable;
    ReleaseObjectSlot(g, ImpostorBase(object));
    // The release function takes the address of the field rather than its value, hence the
    // arithmetic with 4 bytes per entry.
    for (uint32_t m = 0; m < kImpostorModelCount; ++m)
        ReleaseOwnedModelInstance(
            g, GuestPtr<be<uint32_t>>(object.At(&ImpostorGridObject::instances).address() + 4 * m));
    ReleaseOwnedModelInstance(g, object.At(&ImpostorGridObject::base).At(&ModelRenderObject::modelInstance));
    for (uint32_t k = 0; k < kImpostorGridCount; ++k) {
        if (const uint32_t mesh = object->meshes[k]) {
            // Calls the mesh's deleting destructor through its first virtual slot; the 1 asks for
            // the memory to be freed too, like bit 0 in DeleteImpostorGridObject. The field is
            // cleared so that no stale address remains.
            CallVirtual(g, mesh, 0, 1u);
            object->meshes[k] = 0u;
        }
    }
    DestroyModelRenderObject(g, object.At(&ImpostorGridObject::base));
}
TITLE_FUNCTION(0x820e15a0, DestroyImpostorGridObject);

// Frees the memory only when bit 0 of flags is set, so an object embedded in other storage can be
// destroyed with flags 0. After a free the returned address must not be used to reach the object.
ImpostorGridObjectPtr DeleteImpostorGridObject(Guest& g, ImpostorGridObjectPtr object, uint32_t flags) {
    DestroyImpostorGridObject(g, object);
    if (flags & 1) FreeTracked(g, object.address());
    return object;
}
TITLE_FUNCTION(0x820e16f0, DeleteImpostorGridObject);

// Called once per pass and does different work in two of them; in any other pass it draws nothing.
void RenderImpostorGrid(Guest& g, ImpostorGridObjectPtr object, uint32_t pass) {
    RenderManagerPtr manager = GetRenderManager(g);
    if (!manager) return;
    if (pass == kLayerOnePass)
        RenderTiles(g, object, manager);
    else if (pass == kMainPass)
        RenderGrids(g, object, manager);
}
TITLE_FUNCTION(0x820e12e8, RenderImpostorGrid);

// Connects the table address that the constructor stores to the delete and render functions of
// this type.
KEL_RENDER_OBJECT_TABLE(ImpostorGridObject, kImpostorGridVtable, DeleteImpostorGridObject, RenderImpostorGrid)

namespace {
using data_origin::C;
// Seven stands around the court: rows climb and recede, columns run along.
const TitleDatum kImpostorGridData[] = {
    DatumText("impostor grid: type name", kImpostorTypeName, "impostor grid", C),
    DatumU32("impostor grid 0: rows", kImpostorGridRecords + 0 * 44 + 0, 4, C),
    DatumU32("impostor grid 0: columns", kImpostorGridRecords + 0 * 44 + 4, 12, C),
    DatumF32("impostor grid 0: origin x", kImpostorGridRecords + 0 * 44 + 8, -12.0f, C),
    DatumF32("impostor grid 0: origin y", kImpostorGridRecords + 0 * 44 + 12, 1.0f, C),
    DatumF32("impostor grid 0: origin z", kImpostorGridRecords + 0 * 44 + 16, -14.0f, C),
    DatumF32("impostor grid 0: row step x", kImpostorGridRecords + 0 * 44 + 20, 0.0f, C),
    DatumF32("impostor grid 0: row step y", kImpostorGridRecords + 0 * 44 + 24, 0.5f, C),
    DatumF32("impostor grid 0: row step z", kImpostorGridRecords + 0 * 44 + 28, -0.8f, C),
    DatumF32("impostor grid 0: column step x", kImpostorGridRecords + 0 * 44 + 32, 2.0f, C),
    DatumF32("impostor grid 0: column step y", kImpostorGridRecords + 0 * 44 + 36, 0.0f, C),
    DatumF32("impostor grid 0: column step z", kImpostorGridRecords + 0 * 44 + 40, 0.0f, C),
    DatumU32("impostor grid 1: rows", kImpostorGridRecords + 1 * 44 + 0, 4, C),
    DatumU32("impostor grid 1: columns", kImpostorGridRecords + 1 * 44 + 4, 14, C),
    DatumF32("impostor grid 1: origin x", kImpostorGridRecords + 1 * 44 + 8, -14.0f, C),
    DatumF32("impostor grid 1: origin y", kImpostorGridRecords + 1 * 44 + 12, 1.0f, C),
    DatumF32("impostor grid 1: origin z", kImpostorGridRecords + 1 * 44 + 16, 14.0f, C),
    DatumF32("impostor grid 1: row step x", kImpostorGridRecords + 1 * 44 + 20, 0.0f, C),
    DatumF32("impostor grid 1: row step y", kImpostorGridRecords + 1 * 44 + 24, 0.5f, C),
    DatumF32("impostor grid 1: row step z", kImpostorGridRecords + 1 * 44 + 28, 0.8f, C),
    DatumF32("impostor grid 1: column step x", kImpostorGridRecords + 1 * 44 + 32, 2.0f, C),
    DatumF32("impostor grid 1: column step y", kImpostorGridRecords + 1 * 44 + 36, 0.0f, C),
    DatumF32("impostor grid 1: column step z", kImpostorGridRecords + 1 * 44 + 40, 0.0f, C),
    DatumU32("impostor grid 2: rows", kImpostorGridRecords + 2 * 44 + 0, 3, C),
    DatumU32("impostor grid 2: columns", kImpostorGridRecords + 2 * 44 + 4, 10, C),
    DatumF32("impostor grid 2: origin x", kImpostorGridRecords + 2 * 44 + 8, -18.0f, C),
    DatumF32("impostor grid 2: origin y", kImpostorGridRecords + 2 * 44 + 12, 1.0f, C),
    DatumF32("impostor grid 2: origin z", kImpostorGridRecords + 2 * 44 + 16, -10.0f, C),
    DatumF32("impostor grid 2: row step x", kImpostorGridRecords + 2 * 44 + 20, -0.8f, C),
    DatumF32("impostor grid 2: row step y", kImpostorGridRecords + 2 * 44 + 24, 0.5f, C),
    DatumF32("impostor grid 2: row step z", kImpostorGridRecords + 2 * 44 + 28, 0.0f, C),
    DatumF32("impostor grid 2: column step x", kImpostorGridRecords + 2 * 44 + 32, 0.0f, C),
    DatumF32("impostor grid 2: column step y", kImpostorGridRecords + 2 * 44 + 36, 0.0f, C),
    DatumF32("impostor grid 2: column step z", kImpostorGridRecords + 2 * 44 + 40, 2.0f, C),
    DatumU32("impostor grid 3: rows", kImpostorGridRecords + 3 * 44 + 0, 3, C),
    DatumU32("impostor grid 3: columns", kImpostorGridRecords + 3 * 44 + 4, 10, C),
    DatumF32("impostor grid 3: origin x", kImpostorGridRecords + 3 * 44 + 8, 18.0f, C),
    DatumF32("impostor grid 3: origin y", kImpostorGridRecords + 3 * 44 + 12, 1.0f, C),
    DatumF32("impostor grid 3: origin z", kImpostorGridRecords + 3 * 44 + 16, -10.0f, C),
    DatumF32("impostor grid 3: row step x", kImpostorGridRecords + 3 * 44 + 20, 0.8f, C),
    DatumF32("impostor grid 3: row step y", kImpostorGridRecords + 3 * 44 + 24, 0.5f, C),
    DatumF32("impostor grid 3: row step z", kImpostorGridRecords + 3 * 44 + 28, 0.0f, C),
    DatumF32("impostor grid 3: column step x", kImpostorGridRecords + 3 * 44 + 32, 0.0f, C),
    DatumF32("impostor grid 3: column step y", kImpostorGridRecords + 3 * 44 + 36, 0.0f, C),
    DatumF32("impostor grid 3: column step z", kImpostorGridRecords + 3 * 44 + 40, 2.0f, C),
    DatumU32("impostor grid 4: rows", kImpostorGridRecords + 4 * 44 + 0, 2, C),
    DatumU32("impostor grid 4: columns", kImpostorGridRecords + 4 * 44 + 4, 16, C),
    DatumF32("impostor grid 4: origin x", kImpostorGridRecords + 4 * 44 + 8, -16.0f, C),
    DatumF32("impostor grid 4: origin y", kImpostorGridRecords + 4 * 44 + 12, 3.0f, C),
    DatumF32("impostor grid 4: origin z", kImpostorGridRecords + 4 * 44 + 16, -18.0f, C),
    DatumF32("impostor grid 4: row step x", kImpostorGridRecords + 4 * 44 + 20, 0.0f, C),
    DatumF32("impostor grid 4: row step y", kImpostorGridRecords + 4 * 44 + 24, 0.5f, C),
    DatumF32("impostor grid 4: row step z", kImpostorGridRecords + 4 * 44 + 28, -0.8f, C),
    DatumF32("impostor grid 4: column step x", kImpostorGridRecords + 4 * 44 + 32, 2.0f, C),
    DatumF32("impostor grid 4: column step y", kImpostorGridRecords + 4 * 44 + 36, 0.0f, C),
    DatumF32("impostor grid 4: column step z", kImpostorGridRecords + 4 * 44 + 40, 0.0f, C),
    DatumU32("impostor grid 5: rows", kImpostorGridRecords + 5 * 44 + 0, 2, C),
    DatumU32("impostor grid 5: columns", kImpostorGridRecords + 5 * 44 + 4, 16, C),
    DatumF32("impostor grid 5: origin x", kImpostorGridRecords + 5 * 44 + 8, -16.0f, C),
    DatumF32("impostor grid 5: origin y", kImpostorGridRecords + 5 * 44 + 12, 3.0f, C),
    DatumF32("impostor grid 5: origin z", kImpostorGridRecords + 5 * 44 + 16, 18.0f, C),
    DatumF32("impostor grid 5: row step x", kImpostorGridRecords + 5 * 44 + 20, 0.0f, C),
    DatumF32("impostor grid 5: row step y", kImpostorGridRecords + 5 * 44 + 24, 0.5f, C),
    DatumF32("impostor grid 5: row step z", kImpostorGridRecords + 5 * 44 + 28, 0.8f, C),
    DatumF32("impostor grid 5: column step x", kImpostorGridRecords + 5 * 44 + 32, 2.0f, C),
    DatumF32("impostor grid 5: column step y", kImpostorGridRecords + 5 * 44 + 36, 0.0f, C),
    DatumF32("impostor grid 5: column step z", kImpostorGridRecords + 5 * 44 + 40, 0.0f, C),
    DatumU32("impostor grid 6: rows", kImpostorGridRecords + 6 * 44 + 0, 5, C),
    DatumU32("impostor grid 6: columns", kImpostorGridRecords + 6 * 44 + 4, 8, C),
    DatumF32("impostor grid 6: origin x", kImpostorGridRecords + 6 * 44 + 8, -8.0f, C),
    DatumF32("impostor grid 6: origin y", kImpostorGridRecords + 6 * 44 + 12, 4.0f, C),
    DatumF32("impostor grid 6: origin z", kImpostorGridRecords + 6 * 44 + 16, -22.0f, C),
    DatumF32("impostor grid 6: row step x", kImpostorGridRecords + 6 * 44 + 20, 0.0f, C),
    DatumF32("impostor grid 6: row step y", kImpostorGridRecords + 6 * 44 + 24, 0.6f, C),
    DatumF32("impostor grid 6: row step z", kImpostorGridRecords + 6 * 44 + 28, -1.0f, C),
    DatumF32("impostor grid 6: column step x", kImpostorGridRecords + 6 * 44 + 32, 2.0f, C),
    DatumF32("impostor grid 6: column step y", kImpostorGridRecords + 6 * 44 + 36, 0.0f, C),
    DatumF32("impostor grid 6: column step z", kImpostorGridRecords + 6 * 44 + 40, 0.0f, C),
    DatumF32("impostor grid: group threshold", kImpostorGroupThreshold, 4.0f, C),
    DatumF32("impostor grid: model scale", kImpostorModelScale, 1.0f, C),
    DatumF32("impostor grid: ortho width", kImpostorOrtho + 0, 2.0f, C),
    DatumF32("impostor grid: ortho height", kImpostorOrtho + 4, 4.0f, C),
    DatumF32("impostor grid: ortho near", kImpostorOrtho + 8, 0.1f, C),
    DatumF32("impostor grid: ortho far", kImpostorOrtho + 12, 10.0f, C),
    DatumF32("impostor grid: view x", kImpostorViewTranslation + 0, 0.0f, C),
    DatumF32("impostor grid: view y", kImpostorViewTranslation + 4, -1.9f, C),
    DatumF32("impostor grid: view z", kImpostorViewTranslation + 8, 5.0f, C),
    DatumF32("impostor grid: view angle", kImpostorViewAngle, 3.14159265f, C),
    DatumF32("impostor grid: jitter", kImpostorJitter, 0.3f, C),
    DatumF32("impostor grid: width", kImpostorSizes + 0, 0.45f, C),
    DatumF32("impostor grid: height", kImpostorSizes + 4, 1.9f, C),
    DatumF32("impostor grid: grid 0 width", kImpostorSizes + 8, 0.5f, C),
    DatumF32("impostor grid: grid 0 height", kImpostorSizes + 12, 2.0f, C),
    DatumF32("impostor grid: grid 6 width", kImpostorSizes + 16, 0.4f, C),
    DatumF32("impostor grid: grid 6 height", kImpostorSizes + 20, 1.7f, C),
    DatumF32("impostor grid: tile scale", kImpostorTileScale, 16.0f, C),
    DatumF32("impostor grid: channel 1", kImpostorChannels + 0, 0.9f, C),
    DatumF32("impostor grid: channel 2", kImpostorChannels + 4, 0.85f, C),
    DatumF32("impostor grid: channel 3", kImpostorChannels + 8, 0.8f, C),
    DatumF32("impostor grid: level", kImpostorLevel, 0.35f, C),
};
// Records are 44 bytes apart, two counts and nine floats, and the constructor steps by
// sizeof(ImpostorGridRecord), so the two must agree. The grids hold 48, 56, 30, 30, 32, 32 and 40
// quads, 268 together and far below the limit for one mesh.
TITLE_DATA_TABLE(kImpostorGridData);
}  // namespace

}  // namespace title
