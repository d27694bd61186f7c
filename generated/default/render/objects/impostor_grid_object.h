#pragma once
// Grids of textured quads that stand in for a crowd: eight skinned models,
// chosen at random when the object is built, are posed from its record and
// rendered into 64 x 128 tiles of the manager's 512 x 256 target in the
// layer-one pass; the main pass draws seven grid meshes whose quads show
// those tiles.

#include <cstddef>
#include <cstdint>

#include "generated/default/render/model_object_frames.h"
#include "generated/default/render/objects/model_render_object.h"

namespace title {

inline constexpr uint32_t kImpostorGridCount = 7;
inline constexpr uint32_t kImpostorVariantCount = 5;
inline constexpr uint32_t kImpostorMaterialSetCount = 15;

struct ImpostorGridObject {
    ModelRenderObject base;
    uint8_t ownsSlot;
    uint8_t pad65[3];
    be<int32_t> quadCounts[kImpostorGridCount];
    be<uint32_t> meshes[kImpostorGridCount];      // MeshResource, owned
    be<uint32_t> instances[kImpostorModelCount];  // model instances, owned
    be<uint32_t> reserved[8];
};
static_assert(offsetof(ImpostorGridObject, quadCounts) == 68);
static_assert(offsetof(ImpostorGridObject, meshes) == 96);
static_assert(offsetof(ImpostorGridObject, instances) == 124);
static_assert(sizeof(ImpostorGridObject) == 188);

// One grid of the title's grid table: rows x columns cells from an origin.
struct ImpostorGridRecord {
    be<int32_t> rows;
    be<int32_t> columns;
    be<float> origin[3];
    be<float> firstStep[3];   // per row
    be<float> secondStep[3];  // per column
};
static_assert(sizeof(ImpostorGridRecord) == 44);

// A grid mesh vertex: position, packed colour, the corner's texture
// coordinates in its tile and its offset from the cell's point.
struct ImpostorVertex {
    be<float> position[3];
    be<uint32_t> colour;
    be<float> u, v;
    be<float> offsetX, offsetY;
};
static_assert(sizeof(ImpostorVertex) == 32);

using ImpostorGridObjectPtr = GuestPtr<ImpostorGridObject>;

// Tiles of the target: one column per model, a front and a turned row.
inline constexpr int32_t kImpostorTileWidth = 64;
inline constexpr int32_t kImpostorTileHeight = 128;
inline constexpr uint32_t kImpostorTileDescription = 29;
inline constexpr uint32_t kImpostorDrawFormat = 0x4C;

ImpostorGridObjectPtr ConstructImpostorGridObject(Guest& g, ImpostorGridObjectPtr object);
void DestroyImpostorGridObject(Guest& g, ImpostorGridObjectPtr object);
ImpostorGridObjectPtr DeleteImpostorGridObject(Guest& g, ImpostorGridObjectPtr object, uint32_t flags);
// Pass 2 renders the tiles, pass 0 the grids; pass 1 draws nothing.
void RenderImpostorGrid(Guest& g, ImpostorGridObjectPtr object, uint32_t pass);

}  // namespace title
