/*
 * Turns a block of a loaded model file into an array of parts, each with its mesh.
 * LoadRenderDescriptionBlock allocates and constructs the array, then has each record's tagged
 * items stored as pointers into the file's data, from which a stream mesh or an interleaved mesh
 * is created. Sizes are checked against the file's extent before the data is used: a false result
 * means the file ended too early, and the two outer entry points turn it into a failed model load.
 * Other irregularities are reported and the load goes on.
 */
#include "generated/default/models/render_description.h"

#include <cstring>
#include <optional>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/models/mesh_data.h"
#include "generated/default/models/mesh_resource.h"
#include "generated/default/models/stream_mesh.h"
#include "generated/default/title_data.h"
#include "runtime/logging/logging.h"

namespace title {

namespace {

// The largest part count whose array (116 bytes each and a count word) has a
// 32-bit size; a larger one asks for 0xFFFFFFFF bytes, which fails.
constexpr uint32_t kLargestRecordCount = 0x234F72C;
// A bone table has this fixed size; the count in its item header is ignored.
constexpr uint32_t kBoneTableBytes = 64;

// Bytes of an item's data, which also puts the next header after it; nullopt
// for a type the builder does not know. Texture sets and blend data follow the
// vertex count held so far, not the item's own count.
std::optional<uint64_t> ItemBytes(int32_t type, uint32_t count, uint32_t vertices) {
    // Counts from a header have 24 bits, so the largest size, 52 x 16777215 = 872415180 bytes,
    // still fits the 32-bit step the caller makes to the next header.
    switch (type) {
        case kItemPositions:
        case kItemNormals:
        case kItemTangents:
        case kItemBinormals:
            return 12ull * count;
        // The item that sets the vertex count must come earlier in the record. With the count
        // still 0 this size is 0, and the next header would be looked for right after this one.
        case kItemTexCoords:
            return 8ull * vertices;
        case kItemColours:
        case kItemBatches:
            return 4ull * count;
        case kItemBlendIndices:
            return 4ull * vertices;
        case kItemBlendWeights:
            return 16ull * vertices;
        case kItemIndices:
            return 2ull * count;
        case kItemBoneTable:
            return kBoneTableBytes;
        case kItemInterleaved20:
            return 20ull * count;
        case kItemInterleaved32:
            return 32ull * count;
        case kItemInterleaved52:
            return 52ull * count;
        default:
            return std::nullopt;
    }
}

// A pointer an item may set once: a repeat is reported and the later item wins.
void StoreOnce(Guest& g, be<uint32_t>& field, uint32_t data, uint32_t twice_format) {
    AssertMsg(g, field == 0u, twice_format);
    field = data;
}

// A mismatch is reported, not corrected: the count already held stays and is the one used for the
// uploads.
void CheckVertexCount(Guest& g, RenderDescriptionPtr rd, uint32_t count) {
    const uint32_t vertices = rd->vertexCount;
    AssertMsg(g, vertices == count, mesh_data::kItemCountFormat, count, vertices);
}

// Stores addresses into the file's data and copies nothing, so that data must stay in place until
// the mesh is built, and for the batches and bone table as long as they are used. The description
// must start out cleared, or a first item would be reported as a repeat.
void ApplyItem(Guest& g, RenderDescriptionPtr rd, int32_t type, uint32_t count, uint32_t data) {
    using namespace mesh_data;
    switch (type) {
        case kItemPositions:
            StoreOnce(g, rd->positions, data, kPositionsTwiceFormat);
            rd->vertexCount = count;
            break;
        case kItemNormals:
            StoreOnce(g, rd->normals, data, kNormalsTwiceFormat);
            CheckVertexCount(g, rd, count);
            break;
        case kItemTexCoords: {
            const int32_t set = rd->texCoordSetCount;
            AssertMsg(g, set < 8, kTooManyTexCoordSetsFormat, set);
            CheckVertexCount(g, rd, count);
            // Only eight set pointers exist: a ninth set is reported and dropped.
            if (set >= 0 && set < 8) {
                // Sets fill up in the order they appear: with two held, the next goes to index 2
                // and the count becomes 3.
                rd->texCoords[set] = data;
                rd->texCoordSetCount = set + 1;
            }
            break;
        }
        case kItemColours:
            // The condition is a constant 0, so a colour item is reported each time; it is still
            // stored and later uploaded.
            AssertMsgValue(g, 0, kColourItemFormat, uint32_t(type));
            StoreOnce(g, rd->colours, data, kColoursTwiceFormat);
            CheckVertexCount(g, rd, count);
            break;
        case kItemTangents:
            StoreOnce(g, rd->tangents, data, kTangentsTwiceFormat);
            CheckVertexCount(g, rd, count);
            break;
        case kItemBinormals:
            StoreOnce(g, rd->binormals, data, kBinormalsTwiceFormat);
            CheckVertexCount(g, rd, count);
            break;
        case kItemBlendIndices:
            StoreOnce(g, rd->blendIndices, data, kBlendIndicesTwiceFormat);
            CheckVertexCount(g, rd, count);
            rd->skinned = 1;
            break;
        case kItemBlendWeights:
            StoreOnce(g, rd->blendWeights, data, kBlendWeightsTwiceFormat);
            CheckVertexCount(g, rd, count);
            rd->skinned = 1;
            break;
        case kItemIndices:
            StoreOnce(g, rd->indices, data, kIndicesTwiceFormat);
            rd->indexCount = count;
            break;
        case kItemBatches:
            // Unlike the pointers above, a second batch item replaces the first without a report.
            rd->batches = data;
            rd->batchCount = int32_t(count);
            break;
        case kItemBoneTable:
            rd->boneTable = data;
            break;
        case kItemInterleaved20:
        case kItemInterleaved32:
        case kItemInterleaved52:
            StoreOnce(g, rd->interleaved, data, kInterleavedTwiceFormat);
            rd->vertexCount = count;
            rd->interleavedType = uint32_t(type);
            // Of the three interleaved layouts, the 52-byte one marks the part as skinned;
            // separate streams do so through their blend items.
            if (type == kItemInterleaved52) rd->skinned = 1;
            break;
        default:
            break;
    }
}

struct StreamSource {
    uint32_t data;
    uint64_t bytes;
};

// Whether every stream the mesh will copy lies in the file: the uploads copy
// the vertex count held at the end, which a stream's own item need not cover.
bool StreamsInFile(const std::initializer_list<StreamSource>& streams, const ModelFileExtent& file) {
    // A zero address means the stream is absent and is skipped. The first stream that runs past
    // the end is refused, and the whole check fails.
    for (const StreamSource& s : streams) {
        if (s.data && !file.Holds(s.data, s.bytes)) return RefuseModelPastEnd("a vertex stream", s.data);
    }
    return true;
}

using StreamUpload = void (*)(Guest&, StreamMeshPtr, uint32_t, uint32_t);

// Uploads one stream into the mesh that slot 2 names.
void UploadInto(Guest& g, StreamMeshPtr mesh, StreamUpload upload, uint32_t data, uint32_t count) {
    // The target is asked for again for each stream; an absent stream or a null target uploads
    // nothing.
    if (!data) return;
    StreamMeshPtr target(CallVirtual<uint32_t>(g, mesh.address(), kMeshObjectUploadTarget));
    if (target) upload(g, target, data, count);
}

bool BuildStreamMesh(Guest& g, RenderDescriptionPtr rd, const ModelFileExtent& file) {
    const uint64_t v = rd->vertexCount;
    // Example: a tangent item with count 10 was checked for 120 bytes, but with 100 vertices held
    // the upload reads 1200. Checking all streams before allocating means a refusal leaves no
    // half-built mesh.
    if (!StreamsInFile({{rd->positions, 12 * v},
                        {rd->colours, 4 * v},
                        {rd->normals, 12 * v},
                        {rd->texCoords[0], 8 * v},
                        {rd->tangents, 12 * v},
                        {rd->binormals, 12 * v},
                        {rd->blendIndices, 4 * v},
                        {rd->blendWeights, 16 * v},
                        {rd->indices, 2ull * uint32_t(rd->indexCount)}},
                       file)) {
        return false;
    }
    StreamMeshPtr mesh(AllocTracked(g, sizeof(StreamMesh)));
    // A failed allocation is not a fault of the file: the part stays without a mesh and the load
    // continues.
    if (!mesh) return true;
    ConstructStreamMesh(g, mesh);
    // From here the description owns the mesh, and DestroyRenderDescription deletes it.
    rd->mesh = mesh.address();
    const uint32_t vertices = rd->vertexCount;
    UploadInto(g, mesh, &UploadPositionStream, rd->positions, vertices);
    UploadInto(g, mesh, &UploadStream4, rd->colours, vertices);
    UploadInto(g, mesh, &UploadNormalStream, rd->normals, vertices);
    UploadInto(g, mesh, &UploadStream8, rd->texCoords[0], vertices);
    UploadInto(g, mesh, &UploadStream12A, rd->tangents, vertices);
    UploadInto(g, mesh, &UploadStream12B, rd->binormals, vertices);
    UploadInto(g, mesh, &UploadStream4B, rd->blendIndices, vertices);
    UploadInto(g, mesh, &UploadStream16, rd->blendWeights, vertices);
    UploadInto(g, mesh, &UploadIndexStream, rd->indices, rd->indexCount);
    // Only set 0 reaches a stream mesh.
    for (uint32_t set = 1; set < 8; ++set) {
        AssertMsg(g, rd->texCoords[set] == 0u, mesh_data::kExtraTexCoordSetFormat, set);
    }
    return true;
}

bool BuildMeshResource(Guest& g, RenderDescriptionPtr rd, const ModelFileExtent& file) {
    using Create = void (*)(Guest&, MeshResourcePtr, uint32_t, uint32_t, int32_t, uint32_t);
    // The item type picks the create function and its vertex size together; the two must agree,
    // since the stride decides how much of the file is checked. For 100 vertices of 52 bytes that
    // is 5200 bytes.
    Create create = nullptr;
    uint32_t stride = 0;
    switch (int32_t(rd->interleavedType)) {
        case kItemInterleaved20:
            create = &CreateInterleavedMesh20;
            stride = 20;
            break;
        case kItemInterleaved32:
            create = &CreateInterleavedMesh32;
            stride = 32;
            break;
        case kItemInterleaved52:
            create = &CreateInterleavedMesh52;
            stride = 52;
            break;
        default:
            // An unknown layout is reported and leaves the part without a mesh, but does not fail
            // the load.
            AssertMsgValue(g, 0, mesh_data::kInterleavedTypeFormat, uint32_t(rd->interleavedType));
            return true;
    }
    const int32_t index_count = int32_t(rd->indexCount);
    if (!StreamsInFile({{rd->interleaved, uint64_t(stride) * rd->vertexCount},
                        {index_count > 0 ? uint32_t(rd->indices) : 0u, 2ull * uint32_t(index_count)}},
                       file)) {
        return false;
    }
    MeshResourcePtr mesh(AllocTracked(g, sizeof(MeshResource)));
    if (!mesh) return true;
    ConstructMeshResource(g, mesh);
    rd->mesh = mesh.address();
    create(g, mesh, rd->vertexCount, rd->interleaved, index_count, rd->indices);
    return true;
}

// Leaves a group that reads as empty, with no parts, materials or skinning, for blocks refused
// before their array is allocated.
void ClearGroup(ModelMeshGroupPtr group) {
    group->partCount = 0u;
    group->parts = 0u;
    group->skinned = 0;
    group->materialSlots = 0;
    group->boundMaterials = 0u;
    group->boundMaterialCount = 0;
}

}  // namespace

// Index -1 means "no string" and gives 0 without a report; any other index outside the table is
// reported and also gives 0. Entries are 4-byte addresses, so index 3 is read at offset 12.
uint32_t GetModelString(Guest& g, ModelResourcePtr model, int32_t index) {
    if (index == -1) return 0;
    const int32_t count = model->stringCount;
    if (index < 0 || index >= count) {
        AssertMsg(g, 0, mesh_data::kStringIndexFormat, index, count);
        return 0;
    }
    return Load32(model->strings + 4u * uint32_t(index));
}
TITLE_FUNCTION(0x8211d0a8, GetModelString);

RenderDescriptionPtr ConstructRenderDescription(Guest&, RenderDescriptionPtr rd) {
    // The bone index is carried over the clearing, so it keeps what the memory held until a
    // record's second word replaces it.
    const int32_t bone = rd->boneIndex;
    std::memset(rd.get(), 0, sizeof(RenderDescription));
    rd->vtable = mesh_data::kRenderDescriptionVtable;
    rd->boneIndex = bone;
    return rd;
}
TITLE_FUNCTION(0x82163670, ConstructRenderDescription);

void DestroyRenderDescription(Guest& g, RenderDescriptionPtr rd) {
    rd->vtable = mesh_data::kRenderDescriptionVtable;
    if (const uint32_t mesh = rd->mesh) {
        // The field is cleared before the call, so destroying the description again finds no mesh
        // to delete. The item pointers need no release, as they point into the file's data.
        rd->mesh = 0u;
        CallVirtual<uint32_t>(g, mesh, kMeshObjectDelete, 1u);
    }
}
TITLE_FUNCTION(0x821636e8, DestroyRenderDescription);

uint32_t DeleteRenderDescriptionArray(Guest& g, RenderDescriptionPtr rd, uint32_t flags) {
    // Bit 1 says `rd` is the first element of an array whose count word lies 4 bytes before it.
    // With the block at 1000 the elements are at 1004, 1120 and so on; they are destroyed last to
    // first, and bit 0 then frees from 1000. The returned address is the block's, not the
    // element's.
    if (flags & 2) {
        const uint32_t block = rd.address() - 4;
        for (uint32_t i = Load32(block); i > 0; --i) DestroyRenderDescription(g, rd + int32_t(i - 1));
        if (flags & 1) FreeTracked(g, block);
        return block;
    }
    DestroyRenderDescription(g, rd);
    if (flags & 1) FreeTracked(g, rd.address());
    return rd.address();
}
TITLE_FUNCTION(0x82121f48, DeleteRenderDescriptionArray);

// A record is a string index, a bone index and then items, each a header word followed by its
// data, until a zero header. `rd` must be constructed beforehand, since just the skinned flag is
// reset here.
bool BuildRenderDescriptionRecord(Guest& g, RenderDescriptionPtr rd, ModelResourcePtr model, uint32_t record,
                                  const ModelFileExtent& file) {
    rd->skinned = 0;
    if (!file.Holds(record, 8)) return RefuseModelPastEnd("a render-description record", record);
    rd->name = GetModelString(g, model, int32_t(Load32(record)));
    rd->boneIndex = int32_t(Load32(record + 4));
    uint32_t at = record + 8;
    for (;;) {
        if (!file.Holds(at, 4)) return RefuseModelPastEnd("a record item", at);
        const uint32_t header = Load32(at);
        if (header == 0) break;
        // The top byte is the type and the low 24 bits the count: 0x02000064 gives type 2 and
        // count 100. The shift keeps the sign, so a top byte of 0xFF gives -1.
        const int32_t type = int32_t(header) >> 24;
        const uint32_t count = header & 0xFFFFFF;
        const uint32_t data = at + 4;
        const std::optional<uint64_t> bytes = ItemBytes(type, count, rd->vertexCount);
        if (!bytes) {
            // The rest of the record cannot be found: the part gets no mesh.
            AssertMsgValue(g, 0, mesh_data::kUnknownItemFormat, uint32_t(type));
            return true;
        }
        // Checked before the item is applied, so that no pointer to data beyond the file is
        // stored.
        if (!file.Holds(data, *bytes)) return RefuseModelPastEnd("the data of a record item", data);
        ApplyItem(g, rd, type, count, data);
        at = data + uint32_t(*bytes);
    }
    // Exactly one of the two vertex sources is expected. Both or neither is reported; with both,
    // the separate streams below win, and with neither the part gets no mesh.
    AssertMsg(g, (rd->interleaved != 0u) != (rd->positions != 0u), mesh_data::kPositionsOrInterleavedFormat);
    if (rd->positions) return BuildStreamMesh(g, rd, file);
    if (rd->interleaved) return BuildMeshResource(g, rd, file);
    return true;
}

// A block holds a record count, that many 4-byte offsets from the block's start, and the records.
// If a record is refused, the group keeps its array and count, so the parts built so far can still
// be destroyed in the usual way.
bool LoadRenderDescriptionBlock(Guest& g, ModelMeshGroupPtr group, ModelResourcePtr model, uint32_t block,
                                const ModelFileExtent& file) {
    group->skinned = 0;
    if (!file.Holds(block, 4)) {
        ClearGroup(group);
        return RefuseModelPastEnd("a render-description block", block);
    }
    const uint32_t records = Load32(block);
    // The product is taken in 64 bits; in 32 bits a huge count could wrap to a small size and
    // pass.
    if (!file.Holds(block + 4, 4ull * records)) {
        ClearGroup(group);
        return RefuseModelPastEnd("the record offsets of a block", block);
    }
    group->partCount = records;
    // Three records take 3 x 116 + 4 = 352 bytes. At the limit, 37025580 records take 4294967284
    // bytes, and one more would wrap past 32 bits.
    const uint32_t bytes =
        records > kLargestRecordCount ? 0xFFFFFFFFu : records * uint32_t(sizeof(RenderDescription)) + 4;
    const uint32_t array = AllocTracked(g, bytes);
    if (!array) {
        // Nothing to build the parts in: the group has none.
        group->partCount = 0u;
        group->parts = 0u;
    } else {
        Store32(array, records);
        // All parts are constructed before any is built, so a failure midway leaves the remaining
        // ones empty, with no mesh and no batches.
        for (uint32_t i = 0; i < records; ++i) {
            ConstructRenderDescription(g, RenderDescriptionPtr(array + 4) + int32_t(i));
        }
        group->parts = array + 4;
    }
    const RenderDescriptionPtr parts(group->parts);
    const uint32_t built = group->partCount;
    bool in_file = true;
    for (uint32_t i = 0; i < built && in_file; ++i) {
        // Added in 64 bits so that a large offset is caught: block 0xF0000000 plus 0x20000000 is
        // 0x110000000, which is refused below instead of wrapping to a low address.
        const uint64_t record = uint64_t(block) + Load32(block + 4 + 4 * i);
        if (record > 0xFFFFFFFFull) {
            in_file = RefuseModelPastEnd("a render-description record", record);
            break;
        }
        in_file = BuildRenderDescriptionRecord(g, parts + int32_t(i), model, uint32_t(record), file);
        // One skinned part makes the whole group skinned.
        if (parts[i].skinned) group->skinned = 1;
    }
    // Starting from -1 gives 0 slots when no part has a batch; a highest material index of 4 gives
    // 5. Parts left unbuilt after a refusal have a batch count of 0 and add nothing.
    int32_t largest = -1;
    for (uint32_t i = 0; i < built; ++i) {
        const RenderDescription& part = parts[i];
        for (int32_t b = 0; b < int32_t(part.batchCount); ++b) {
            const int32_t material = BatchMaterialIndex(Load32(part.batches + 4u * uint32_t(b)));
            if (material > largest) largest = material;
        }
    }
    group->boundMaterials = 0u;
    group->boundMaterialCount = 0;
    group->materialSlots = largest + 1;
    return in_file;
}

// Returns nothing, so a refused block is passed on by failing the load in progress, whose extent
// also supplies the limits for the checks.
void LoadRenderDescriptionFile(Guest& g, ModelMeshGroupPtr group, ModelResourcePtr model, uint32_t block) {
    if (!LoadRenderDescriptionBlock(g, group, model, block, CurrentModelLoadExtent())) FailCurrentModelLoad();
}
TITLE_FUNCTION(0x82121da8, LoadRenderDescriptionFile);

// The same bridge for a single record, for a description the caller has already constructed.
void BuildRenderDescription(Guest& g, RenderDescriptionPtr rd, ModelResourcePtr model, uint32_t record) {
    if (!BuildRenderDescriptionRecord(g, rd, model, record, CurrentModelLoadExtent())) FailCurrentModelLoad();
}
TITLE_FUNCTION(0x82163720, BuildRenderDescription);

namespace {
// One function fills the delete slot for single descriptions and for arrays; the flags tell it
// which it was given.
const TitleDatum kRenderDescriptionClass[] = {
    DatumU32("RenderDescription vtable: delete", mesh_data::kRenderDescriptionVtable,
             GuestAddressOf<&DeleteRenderDescriptionArray>(), DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kRenderDescriptionClass);
}  // namespace

}  // namespace title
