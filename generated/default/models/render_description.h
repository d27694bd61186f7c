#pragma once
// Render-description blocks of a model file: one per mesh group, one record
// per drawable part. A record's typed items point at the part's vertex
// streams, interleaved vertices, indices, draw batches and bone table in the
// loaded file, which must outlive the model; the builder then copies the
// vertex data into the part's mesh object.

#include <cstddef>
#include <cstdint>

#include "generated/default/models/model_file_extent.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/title_function.h"

namespace title {

// Every pointer but `mesh` points into the loaded file.
struct RenderDescription {
    be<uint32_t> vtable;
    be<uint32_t> name;      // the model string of the record's name index, 0 for none
    be<int32_t> boneIndex;  // followed when not skinned; -1 for the pose root
    be<uint32_t> vertexCount;
    be<int32_t> texCoordSetCount;  // 0 to 8
    be<uint32_t> indexCount;
    be<int32_t> batchCount;
    be<uint32_t> positions;
    be<uint32_t> colours;
    be<uint32_t> normals;
    be<uint32_t> texCoords[8];
    be<uint32_t> tangents;
    be<uint32_t> binormals;
    be<uint32_t> blendIndices;
    be<uint32_t> blendWeights;
    be<uint32_t> boneTable;  // 32 signed 16-bit bone indices
    be<uint32_t> indices;    // 16-bit
    be<uint32_t> batches;    // draw batch words
    be<uint32_t> mesh;       // owned StreamMesh or MeshResource, 0 when none
    uint8_t skinned;
    uint8_t pad105[3];
    be<uint32_t> interleaved;
    be<uint32_t> interleavedType;  // the item type 12, 13 or 14; 0 when none
};
static_assert(sizeof(RenderDescription) == 116);
static_assert(offsetof(RenderDescription, positions) == 28);
static_assert(offsetof(RenderDescription, texCoords) == 40);
static_assert(offsetof(RenderDescription, tangents) == 72);
static_assert(offsetof(RenderDescription, boneTable) == 88);
static_assert(offsetof(RenderDescription, mesh) == 100);
static_assert(offsetof(RenderDescription, skinned) == 104);
static_assert(offsetof(RenderDescription, interleaved) == 108);

using RenderDescriptionPtr = GuestPtr<RenderDescription>;

// Item types of a record.
enum RenderItemType : int32_t {
    kItemPositions = 1,
    kItemNormals = 2,
    kItemTexCoords = 3,
    kItemColours = 4,
    kItemTangents = 5,
    kItemBinormals = 6,
    kItemBlendIndices = 7,
    kItemBlendWeights = 8,
    kItemIndices = 9,
    kItemBatches = 10,
    kItemBoneTable = 11,
    kItemInterleaved20 = 12,
    kItemInterleaved32 = 13,
    kItemInterleaved52 = 14,
};

// A draw batch word: bits 16-23 the material index, bits 0-15 the triangle count.
inline int32_t BatchMaterialIndex(uint32_t word) { return int8_t(uint8_t(word >> 16)); }
inline int32_t BatchTriangleCount(uint32_t word) { return int16_t(uint16_t(word)); }

// Fills the group from the block at `block`: its parts, skinned byte and
// material slot count. False when the block, a record or an item runs past the
// file: nothing past that point is built and the model must not load.
bool LoadRenderDescriptionBlock(Guest& g, ModelMeshGroupPtr group, ModelResourcePtr model, uint32_t block,
                                const ModelFileExtent& file);
// Builds one part from its record and creates its mesh object. False when the
// record runs past the file (no mesh object then).
bool BuildRenderDescriptionRecord(Guest& g, RenderDescriptionPtr rd, ModelResourcePtr model, uint32_t record,
                                  const ModelFileExtent& file);

// The registered entries, for the model loader: both check against the load in
// progress and fail it when the block runs past its file.
void LoadRenderDescriptionFile(Guest& g, ModelMeshGroupPtr group, ModelResourcePtr model, uint32_t block);
void BuildRenderDescription(Guest& g, RenderDescriptionPtr rd, ModelResourcePtr model, uint32_t record);

// The model's string `index`, or 0 for -1 and for an index outside its table.
uint32_t GetModelString(Guest& g, ModelResourcePtr model, int32_t index);
RenderDescriptionPtr ConstructRenderDescription(Guest& g, RenderDescriptionPtr rd);
// Deletes the part's mesh object.
void DestroyRenderDescription(Guest& g, RenderDescriptionPtr rd);
// Slot 0: flags bit 1 destroys the whole count-word array rd belongs to, last
// to first; bit 0 frees it (or rd alone). Returns the freed or destroyed block.
uint32_t DeleteRenderDescriptionArray(Guest& g, RenderDescriptionPtr rd, uint32_t flags);

}  // namespace title
