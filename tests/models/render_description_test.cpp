/*
 * Builds render description blocks byte by byte, loads them and checks the resulting parts, their
 * meshes and the uploaded buffers. The writers produce the bytes, Load places them in guest memory
 * and fills group_, and the tests compare buffer contents with the file bytes the part points at.
 * All loads of a test share group_, so DeleteParts comes before the next Load. Buffer counts taken
 * at the start of a test must return after deletion, which exposes a leaked or doubly released
 * buffer.
 */
#include "generated/default/models/render_description.h"

#include <gtest/gtest.h>

#include "generated/default/core/alloc.h"
#include "generated/default/models/mesh_component_mask.h"
#include "generated/default/models/mesh_data.h"
#include "generated/default/models/mesh_resource.h"
#include "generated/default/models/model_file_extent.h"
#include "generated/default/models/stream_mesh.h"
#include "tests/models/mesh_buffer_fakes.h"
#include "tests/support/render_description_writer.h"

namespace {

using namespace title;
using test::RenderBlockWriter;
using test::RenderRecordWriter;

class RenderDescriptionTest : public test::MeshBufferFixture {
  protected:
    // The model's string table is two guest words holding string addresses: index 0 is "body" and
    // index 1 is "head". Records name their part by an index into it.
    RenderDescriptionTest() {
        model_ = ModelResourcePtr(Alloc(sizeof(ModelResource)));
        const uint32_t strings = Alloc(8);
        Store32(strings, GuestText("body"));
        Store32(strings + 4, GuestText("head"));
        model_->stringCount = 2;
        model_->strings = strings;
        group_ = ModelMeshGroupPtr(Alloc(sizeof(ModelMeshGroup)));
    }

    // Places the file against uncommitted memory and loads it as one block.
    bool Load(const std::vector<uint8_t>& file) {
        file_ = test::PlaceAgainstUncommitted(memory(), file);
        // The end is exclusive, the address just after the last byte. It is kept in a member
        // because a test may build a single record from the same file later.
        extent_ = {file_, file_ + uint32_t(file.size())};
        return LoadRenderDescriptionBlock(guest(), group_, model_, file_, extent_);
    }
    RenderDescription& Part(uint32_t i) { return RenderDescriptionPtr(group_->parts)[i]; }
    // The address of byte `offset` of record i in the loaded file.
    uint32_t RecordAt(uint32_t i) { return file_ + Load32(file_ + 4 + 4 * i); }
    std::vector<uint8_t> FileBytes(uint32_t at, uint32_t size) {
        std::vector<uint8_t> out(size);
        for (uint32_t k = 0; k < size; ++k) out[k] = Load8(at + k);
        return out;
    }
    // The group may have no array, in which case there is nothing to delete. group_->parts is not
    // cleared here, so call this once per load.
    void DeleteParts() {
        if (group_->parts) DeleteRenderDescriptionArray(guest(), RenderDescriptionPtr(group_->parts), 3);
    }
    // Takes every free byte of the heap; returns the blocks.
    std::vector<uint32_t> ExhaustHeap() {
        std::vector<uint32_t> held;
        // Each size is requested until it fails, then halved, from 64 MiB down to 16 bytes, so the
        // large requests use up most of the space quickly. The caller must free the returned
        // blocks.
        for (uint32_t size = 0x04000000; size >= 16; size /= 2) {
            while (uint32_t block = heap().Alloc(size)) held.push_back(block);
        }
        return held;
    }

    ModelResourcePtr model_;
    ModelMeshGroupPtr group_;
    uint32_t file_ = 0;
    ModelFileExtent extent_;
};

// Consecutive values from a start of the caller's choice, so streams given different starts cannot
// be mistaken for one another.
std::vector<float> Floats(size_t n, float start) {
    std::vector<float> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = start + float(i);
    return out;
}

// Consecutive bytes from the seed, wrapping from 255 to 0.
std::vector<uint8_t> Pattern(size_t n, uint8_t seed) {
    std::vector<uint8_t> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = uint8_t(seed + i);
    return out;
}

TEST_F(RenderDescriptionTest, SeparateStreamsBecomeAStreamMeshOfTheFilesBytes) {
    // Taken before the load, so that the counts after DeleteParts can be held against them.
    const int32_t vertex_buffers = VertexBuffers();
    const int32_t index_buffers = IndexBuffers();
    // The arguments are the name index 1, which selects "head", and the bone index 4. Nine floats
    // make three vertices.
    auto record = RenderRecordWriter(1, 4)
                      .Positions(Floats(9, 1))
                      .FloatItem(kItemNormals, 3, Floats(9, 20))
                      .FloatItem(kItemTexCoords, 3, Floats(6, 40))
                      .Indices({0, 1, 2});
    auto without_indices = RenderRecordWriter().Positions(Floats(6, 1)).Item(kItemColours, 2, Pattern(8, 1));
    ASSERT_TRUE(Load(RenderBlockWriter().Add(record).Add(without_indices).Build()));
    EXPECT_EQ(ReportCount(), 1u) << "a colour item is always reported";
    ASSERT_EQ(uint32_t(group_->partCount), 2u);
    // Positions and colours give 1 + 4. The other part has positions, normals and one texture set,
    // which give 1 + 2 + 8 = 0xB.
    EXPECT_EQ(uint32_t(StreamMeshPtr(Part(1).mesh)->mask), 0x0005u);
    EXPECT_EQ(uint32_t(StreamMeshPtr(Part(1).mesh)->indexBuffer), 0u);
    RenderDescription& part = Part(0);
    // The part holds the address found in the model's table, not a copy of the text.
    EXPECT_EQ(uint32_t(part.name), Load32(model_->strings + 4));
    EXPECT_EQ(int32_t(part.boneIndex), 4);
    EXPECT_EQ(uint32_t(part.vertexCount), 3u);
    EXPECT_EQ(int32_t(part.texCoordSetCount), 1);
    EXPECT_EQ(uint32_t(part.indexCount), 3u);
    EXPECT_EQ(part.skinned, 0);
    StreamMeshPtr mesh(part.mesh);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(uint32_t(mesh->vtable), mesh_data::kStreamMeshVtable);
    EXPECT_EQ(uint32_t(mesh->mask), 0x000Bu);
    // Three vertices take 36 bytes of positions, 36 of normals and 24 of texture coordinates, and
    // three 16-bit indices take 6.
    EXPECT_EQ(Contents(mesh->position), FileBytes(part.positions, 36));
    EXPECT_EQ(Contents(mesh->normal), FileBytes(part.normals, 36));
    EXPECT_EQ(Contents(mesh->texCoords[0]), FileBytes(part.texCoords[0], 24));
    EXPECT_EQ(Contents(mesh->indexBuffer), FileBytes(part.indices, 6));
    // The 12 bytes are the record's two leading words, 8 bytes, and the header word of the first
    // item.
    EXPECT_EQ(part.positions, RecordAt(0) + 12) << "the part points into the file";

    DeleteParts();
    EXPECT_EQ(VertexBuffers(), vertex_buffers);
    EXPECT_EQ(IndexBuffers(), index_buffers);
}

// One interleaved item makes a mesh resource rather than a stream mesh. The first three records
// cover the three vertex layouts without indices, and the fourth adds indices to the 32-byte
// layout.
TEST_F(RenderDescriptionTest, InterleavedVerticesBecomeMeshResources) {
    const int32_t vertex_buffers = VertexBuffers();
    const int32_t index_buffers = IndexBuffers();
    const size_t live = LiveBuffers();
    struct Case {
        int32_t type;
        uint32_t code;
        uint32_t stride;
        bool skinned;
    };
    const Case cases[] = {{kItemInterleaved20, 9, 20, false},
                          {kItemInterleaved32, 11, 32, false},
                          {kItemInterleaved52, 0x600B, 52, true}};
    RenderBlockWriter block;
    for (const Case& c : cases)
        block.Add(RenderRecordWriter().Item(c.type, 2, Pattern(2 * c.stride, uint8_t(c.type))));
    // Three vertices of 32 bytes fill the 96 bytes. This is the only record with indices, hence
    // four new vertex buffers but one new index buffer further down.
    block.Add(RenderRecordWriter().Item(kItemInterleaved32, 3, Pattern(96, 1)).Indices({2, 1, 0}));
    ASSERT_TRUE(Load(block.Build()));
    EXPECT_EQ(ReportCount(), 0u);
    // One skinned part is enough to mark the whole group.
    EXPECT_EQ(group_->skinned, 1) << "the 52-byte part is skinned";
    for (uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].stride);
        MeshResourcePtr mesh(Part(i).mesh);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(uint32_t(mesh->vtable), mesh_data::kMeshResourceVtable);
        EXPECT_EQ(uint32_t(mesh->formatCode), cases[i].code);
        EXPECT_EQ(uint32_t(mesh->stride), cases[i].stride);
        EXPECT_EQ(uint32_t(Part(i).interleavedType), uint32_t(cases[i].type));
        EXPECT_EQ(Part(i).skinned, cases[i].skinned ? 1 : 0);
        EXPECT_EQ(int32_t(mesh->indexCount), 0);
        EXPECT_EQ(uint32_t(mesh->indexBuffer), 0u) << "index count 0 leaves +36 at 0";
        EXPECT_EQ(Contents(mesh->vertexBuffer), FileBytes(Part(i).interleaved, 2 * cases[i].stride));
    }
    MeshResourcePtr indexed(Part(3).mesh);
    EXPECT_EQ(Contents(indexed->indexBuffer), FileBytes(Part(3).indices, 6));
    EXPECT_EQ(VertexBuffers(), vertex_buffers + 4);
    EXPECT_EQ(IndexBuffers(), index_buffers + 1);

    DeleteParts();
    EXPECT_EQ(VertexBuffers(), vertex_buffers);
    EXPECT_EQ(IndexBuffers(), index_buffers);
    EXPECT_EQ(LiveBuffers(), live);
}

// Each record ends with a bone table item, whose position shows how far the
// items before it advanced.
TEST_F(RenderDescriptionTest, ItemsAdvanceByTheirTypesRule) {
    const std::vector<uint8_t> bones = Pattern(64, 0);
    struct Case {
        const char* name;
        RenderRecordWriter record;
        int64_t bone_table_offset;  // from the record start; -1: never reached
        bool mesh;
    };
    // The top byte of an item header is the type and the rest is the count, so 0x03000005 is a
    // texture set with count 5. Offsets add up the 8 bytes of record words, each earlier item with
    // its 4-byte header, and the bone table's own header. The second case is 8 + 28 + 20 + 4 = 60:
    // the set moves on by 2 vertices of 8 bytes, where its own count of 7 would give 56 bytes.
    // Three indices take 4 + 6 bytes, which leaves the next header at byte 34.
    const std::vector<Case> cases = {
        {"texture set before any vertex item advances 0",
         RenderRecordWriter().Header(0x03000005).Positions(Floats(6, 0)).Item(kItemBoneTable, 0, bones), 44,
         true},
        {"texture set advances by the vertex count, not its own",
         RenderRecordWriter()
             .Positions(Floats(6, 0))
             .Item(kItemTexCoords, 7, Pattern(16, 1))
             .Item(kItemBoneTable, 0, bones),
         8 + 28 + 20 + 4, true},
        {"blend indices advance 4 per vertex",
         RenderRecordWriter()
             .Positions(Floats(6, 0))
             .Item(kItemBlendIndices, 2, Pattern(8, 1))
             .Item(kItemBoneTable, 0, bones),
         8 + 28 + 12 + 4, true},
        {"blend weights advance 16 per vertex",
         RenderRecordWriter()
             .Positions(Floats(6, 0))
             .Item(kItemBlendWeights, 2, Pattern(32, 1))
             .Item(kItemBoneTable, 0, bones),
         8 + 28 + 36 + 4, true},
        {"bone table advances 64 whatever its count",
         RenderRecordWriter()
             .Item(kItemBoneTable, 9, bones)
             .Item(kItemBoneTable, 1, bones)
             .Positions(Floats(3, 0)),
         8 + 68 + 4, true},
        {"draw batches advance 4 per word",
         RenderRecordWriter().Positions(Floats(3, 0)).Batches({1, 2}).Item(kItemBoneTable, 0, bones),
         8 + 16 + 12 + 4, true},
        {"odd index count puts the next header off the word",
         RenderRecordWriter().Positions(Floats(3, 0)).Indices({0, 0, 0}).Item(kItemBoneTable, 0, bones),
         8 + 16 + 10 + 4, true},
        {"unknown type ends the record",
         RenderRecordWriter().Positions(Floats(3, 0)).Header(0x0F000000).Item(kItemBoneTable, 0, bones), -1,
         false},
        {"negative type ends the record",
         RenderRecordWriter().Positions(Floats(3, 0)).Header(0x80000001).Item(kItemBoneTable, 0, bones), -1,
         false},
        {"type 0 with a count ends the record",
         RenderRecordWriter().Positions(Floats(3, 0)).Header(0x00000004).Item(kItemBoneTable, 0, bones), -1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearReports();
        // A good record after the case still builds.
        ASSERT_TRUE(Load(
            RenderBlockWriter().Add(c.record).Add(RenderRecordWriter().Positions(Floats(3, 5))).Build()));
        const RenderDescription& part = Part(0);
        // An item that ends the record leaves the bone table behind it unread. The record gets no
        // mesh although its positions came first, yet the load succeeds and the next record is
        // built.
        if (c.bone_table_offset < 0) {
            EXPECT_EQ(uint32_t(part.boneTable), 0u);
            EXPECT_GE(ReportCount(), 1u);
        } else {
            EXPECT_EQ(uint32_t(part.boneTable), RecordAt(0) + uint32_t(c.bone_table_offset));
        }
        EXPECT_EQ(part.mesh != 0u, c.mesh);
        EXPECT_NE(uint32_t(Part(1).mesh), 0u);
        DeleteParts();
    }
}

// The group's totals come from its parts: the slot count is one more than the highest counted
// slot, and the skinned flag is set if a part is skinned.
TEST_F(RenderDescriptionTest, GroupCountsSkinningAndMaterialSlots) {
    ASSERT_TRUE(Load(RenderBlockWriter().Build()));
    EXPECT_EQ(uint32_t(group_->partCount), 0u);
    ASSERT_NE(uint32_t(group_->parts), 0u) << "an empty array, the count word alone";
    // The array keeps its element count in the word just before its first element, even when it
    // has no elements.
    EXPECT_EQ(Load32(group_->parts - 4), 0u);
    EXPECT_EQ(int32_t(group_->materialSlots), 0);
    EXPECT_EQ(group_->skinned, 0);
    DeleteParts();

    // The high half of a batch word is the material slot and the low half the triangle count. The
    // slots here are 2, 0x80 and 1. 0x80 is left out, so the highest is 2 and the group needs 3
    // slots.
    auto batches = RenderRecordWriter().Positions(Floats(3, 0)).Batches({0x00020010, 0x00800004, 0x00010001});
    // Blend indices alone make a part skinned, with no weights present. Name index 0 selects
    // "body", while a writer built without arguments gives a part with no name.
    auto skinned = RenderRecordWriter(0).Positions(Floats(3, 0)).Item(kItemBlendIndices, 1, Pattern(4, 1));
    auto high_only = RenderRecordWriter().Positions(Floats(3, 0)).Batches({0x00FF0001});
    ASSERT_TRUE(Load(RenderBlockWriter().Add(batches).Add(skinned).Add(high_only).Build()));
    EXPECT_EQ(int32_t(group_->materialSlots), 3) << "0x80 and above do not count";
    EXPECT_EQ(group_->skinned, 1);
    EXPECT_EQ(Part(1).skinned, 1);
    EXPECT_EQ(uint32_t(Part(1).name), Load32(model_->strings));
    EXPECT_EQ(uint32_t(Part(0).name), 0u);
    // The low half is read as a signed 16-bit number, so 0xFFF0 is -16.
    EXPECT_EQ(BatchTriangleCount(0x0002FFF0), -16);
    DeleteParts();

    ASSERT_TRUE(Load(RenderBlockWriter().Add(RenderRecordWriter().Positions(Floats(3, 0))).Build()));
    EXPECT_EQ(int32_t(group_->materialSlots), 0) << "no batches";
    DeleteParts();
}

// Each case reports exactly once, and only a record without vertex data ends up without a mesh.
// The other oddities are reported but do not stop the part from being built.
TEST_F(RenderDescriptionTest, EmptyAndRepeatedItems) {
    struct Case {
        const char* name;
        RenderRecordWriter record;
        size_t reports;
        bool mesh;
    };
    const std::vector<Case> cases = {
        {"no items: name and bone only", RenderRecordWriter(1, 7), 1, false},
        {"positions and interleaved: a stream mesh",
         RenderRecordWriter().Positions(Floats(3, 0)).Item(kItemInterleaved20, 1, Pattern(20, 1)), 1, true},
        {"positions twice: the later wins",
         RenderRecordWriter().Positions(Floats(3, 0)).Positions(Floats(3, 9)), 1, true},
        {"normals count differs",
         RenderRecordWriter().Positions(Floats(3, 0)).FloatItem(kItemNormals, 2, Floats(6, 0)), 1, true},
        {"colours always report",
         RenderRecordWriter().Positions(Floats(3, 0)).Item(kItemColours, 1, Pattern(4, 1)), 1, true},
        {"a second texture set never reaches a stream mesh",
         RenderRecordWriter()
             .Positions(Floats(3, 0))
             .Item(kItemTexCoords, 1, Pattern(8, 1))
             .Item(kItemTexCoords, 1, Pattern(8, 2)),
         1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the reports of the case before, so the count belongs to this record alone.
        ClearReports();
        ASSERT_TRUE(Load(RenderBlockWriter().Add(c.record).Build()));
        EXPECT_EQ(ReportCount(), c.reports);
        EXPECT_EQ(Part(0).mesh != 0u, c.mesh);
        DeleteParts();
    }
    ASSERT_TRUE(Load(RenderBlockWriter().Add(RenderRecordWriter(1, 7)).Build()));
    EXPECT_EQ(int32_t(Part(0).boneIndex), 7);
    EXPECT_EQ(uint32_t(Part(0).name), Load32(model_->strings + 4));
    DeleteParts();
    ASSERT_TRUE(Load(RenderBlockWriter()
                         .Add(RenderRecordWriter().Positions(Floats(3, 0)).Positions(Floats(3, 9)))
                         .Build()));
    // The second positions item wins. It lies behind the 8 bytes of record words and the 16 bytes
    // of the first item, and its data starts 4 bytes later, at byte 28.
    EXPECT_EQ(uint32_t(Part(0).positions), RecordAt(0) + 8 + 16 + 4);
    StreamMeshPtr mesh(Part(0).mesh);
    EXPECT_EQ(Contents(mesh->position), FileBytes(Part(0).positions, 12));
    DeleteParts();
}

TEST_F(RenderDescriptionTest, NinthTextureSetIsDropped) {
    auto record = RenderRecordWriter().Positions(Floats(3, 0));
    // The seed differs from set to set, so no two sets hold the same bytes.
    for (int set = 0; set < 9; ++set) record.Item(kItemTexCoords, 1, Pattern(8, uint8_t(set)));
    ASSERT_TRUE(Load(RenderBlockWriter().Add(record).Build()));
    const RenderDescription& part = Part(0);
    EXPECT_EQ(int32_t(part.texCoordSetCount), 8);
    EXPECT_EQ(uint32_t(part.tangents), 0u) << "the ninth set lands nowhere";
    // The eighth set follows the 16-byte positions item and seven sets of 12 bytes each, header
    // included: 8 + 16 + 84 + 4 = 112.
    EXPECT_EQ(uint32_t(part.texCoords[7]), RecordAt(0) + 8 + 16 + 7 * 12 + 4);
    // The ninth set and the seven sets a stream mesh cannot hold.
    EXPECT_EQ(ReportCount(), 1u + 7u);
    DeleteParts();
}

// A block that reaches outside its extent makes the load return false, but parts finished before
// the fault keep their meshes. The group still owns them, so they are deleted as after a good
// load.
TEST_F(RenderDescriptionTest, BlocksRunningPastTheFileAreRefused) {
    const int32_t vertex_buffers = VertexBuffers();
    const int32_t index_buffers = IndexBuffers();
    auto good = RenderRecordWriter().Positions(Floats(3, 0));
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        uint32_t parts_built;  // records before the fault that got a mesh
    };
    // A count of 2^30 needs 2^32 bytes of offsets, which is 0 in 32-bit arithmetic, so the size
    // check must not wrap. The offset 0xFFFFFFF0 would likewise land 16 bytes before the file.
    // 1000 positions claim 12000 bytes where 12 exist, and the header 0x09000100 announces 256
    // indices with no data behind it. The lone normal belongs to 300 vertices, so reading one per
    // vertex would take 3600 bytes and leave the file.
    const std::vector<Case> cases = {
        {"empty file", {}, 0},
        {"count past the file", RenderBlockWriter().Add(good).OverrideCount(1000).Build(), 0},
        {"count of 2^30", RenderBlockWriter().Add(good).OverrideCount(0x40000000).Build(), 0},
        {"record offset past the file",
         RenderBlockWriter().Add(good).Add(good).OverrideOffset(1, 0x1000).Build(), 1},
        {"record offset wrapping the address space",
         RenderBlockWriter().Add(good).Add(good).OverrideOffset(1, 0xFFFFFFF0).Build(), 1},
        {"record words cut",
         [&] {
             auto bytes = RenderBlockWriter().Add(good).Add(RenderRecordWriter()).Build();
             bytes.resize(bytes.size() - 8);
             return bytes;
         }(),
         1},
        {"item header past the file",
         RenderBlockWriter().Add(good).Add(RenderRecordWriter(good).Unterminated()).Build(), 1},
        {"item data past the file",
         RenderBlockWriter()
             .Add(good)
             .Add(RenderRecordWriter().FloatItem(kItemPositions, 1000, Floats(3, 0)))
             .Build(),
         1},
        {"normals shorter than the vertices at the end",
         RenderBlockWriter()
             .Add(RenderRecordWriter().Positions(Floats(3, 0)))
             .Add(RenderRecordWriter().Positions(Floats(300, 0)).FloatItem(kItemNormals, 1, Floats(3, 0)))
             .Build(),
         1},
        {"interleaved indices past the file",
         RenderBlockWriter()
             .Add(good)
             .Add(RenderRecordWriter().Item(kItemInterleaved20, 1, Pattern(20, 0)).Header(0x09000100))
             .Build(),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(Load(c.file));
        uint32_t meshes = 0;
        // Counts the meshes rather than the parts, because the array can also hold parts that were
        // never built.
        for (uint32_t i = 0; i < uint32_t(group_->partCount); ++i) meshes += Part(i).mesh != 0u;
        EXPECT_EQ(meshes, c.parts_built);
        DeleteParts();
        EXPECT_EQ(VertexBuffers(), vertex_buffers);
        EXPECT_EQ(IndexBuffers(), index_buffers);
    }
}

// The entries called by guest address receive no extent. They take it from the ScopedModelLoad
// alive at the time and report a bad file through failed(). The braces end each load before the
// next begins, so the last call runs with none.
TEST_F(RenderDescriptionTest, RegisteredEntriesCheckTheLoadInProgress) {
    const auto file = RenderBlockWriter().Add(RenderRecordWriter().Positions(Floats(3, 0))).Build();
    const uint32_t at = test::PlaceAgainstUncommitted(memory(), file);
    {
        ScopedModelLoad load({at, at + uint32_t(file.size())});
        // The arguments are the group, the model and the start of the block.
        CallGuest(guest(), 0x82121da8, group_.address(), model_.address(), at);
        EXPECT_FALSE(load.failed());
        EXPECT_NE(uint32_t(Part(0).mesh), 0u);
        DeleteParts();
    }
    {
        ScopedModelLoad load({at, at + uint32_t(file.size()) - 1});
        CallGuest(guest(), 0x82121da8, group_.address(), model_.address(), at);
        EXPECT_TRUE(load.failed()) << "the file is one byte shorter than the block";
        DeleteParts();
    }
    // With no load in progress nothing is read.
    auto rd = ConstructRenderDescription(guest(), RenderDescriptionPtr(Alloc(sizeof(RenderDescription))));
    // This entry takes a single part and the address of its record, here the first offset word
    // added to the start of the file. The part must stay as its constructor left it.
    CallGuest(guest(), 0x82163720, rd.address(), model_.address(), at + Load32(at + 4));
    EXPECT_EQ(uint32_t(rd->positions), 0u);
    EXPECT_EQ(uint32_t(rd->mesh), 0u);
}

// Running out of memory is not a file error: the calls still return true and leave the count, the
// array and the meshes at zero.
TEST_F(RenderDescriptionTest, MissingMemoryBuildsNothing) {
    const auto file = RenderBlockWriter()
                          .Add(RenderRecordWriter().Positions(Floats(3, 0)))
                          .Add(RenderRecordWriter().Item(kItemInterleaved32, 1, Pattern(32, 0)))
                          .Build();
    const uint32_t at = test::PlaceAgainstUncommitted(memory(), file);
    const ModelFileExtent extent{at, at + uint32_t(file.size())};
    // The parts are allocated and constructed while there is still memory, because the record
    // builder fills an existing part.
    auto parts = RenderDescriptionPtr(Alloc(2 * sizeof(RenderDescription)));
    ConstructRenderDescription(guest(), parts);
    ConstructRenderDescription(guest(), parts + 1);
    const int32_t vertex_buffers = VertexBuffers();
    const size_t live = LiveBuffers();
    // The buffer counts are read just before this, so anything uploaded later would show as a
    // difference.
    auto held = ExhaustHeap();

    EXPECT_TRUE(LoadRenderDescriptionBlock(guest(), group_, model_, at, extent));
    EXPECT_EQ(uint32_t(group_->partCount), 0u) << "a group whose array failed has no parts";
    EXPECT_EQ(uint32_t(group_->parts), 0u);
    EXPECT_EQ(int32_t(group_->materialSlots), 0);
    for (uint32_t i = 0; i < 2; ++i) {
        // With the part already there, this reaches the mesh allocation, which the group load
        // above never got to. One record is a stream mesh and the other an interleaved one.
        EXPECT_TRUE(BuildRenderDescriptionRecord(guest(), parts + int32_t(i), model_,
                                                 at + Load32(at + 4 + 4 * i), extent));
        EXPECT_EQ(uint32_t(parts[i].mesh), 0u);
    }
    EXPECT_EQ(VertexBuffers(), vertex_buffers) << "nothing uploaded";
    EXPECT_EQ(LiveBuffers(), live);
    for (uint32_t block : held) heap().Free(block);
}

// Index -1 means no string and is answered with 0 in silence. Other indices outside the table's
// two entries also give 0, but each is reported: 2 is just past the end and -2 is below -1.
TEST_F(RenderDescriptionTest, ModelStringsByIndex) {
    EXPECT_EQ(GetModelString(guest(), model_, -1), 0u);
    EXPECT_EQ(GetModelString(guest(), model_, 1), Load32(model_->strings + 4));
    EXPECT_EQ(ReportCount(), 0u);
    EXPECT_EQ(GetModelString(guest(), model_, 2), 0u);
    EXPECT_EQ(GetModelString(guest(), model_, -2), 0u);
    EXPECT_EQ(ReportCount(), 2u);
}

TEST_F(RenderDescriptionTest, SingleDeleteFreesOnePart) {
    // This load only supplies a file, a record address and an extent for the separate part below.
    // The group's own part stays alive until the end.
    ASSERT_TRUE(Load(RenderBlockWriter().Add(RenderRecordWriter().Positions(Floats(3, 0))).Build()));
    const int32_t vertex_buffers = VertexBuffers();
    // Allocated with AllocTracked because the virtual delete at the end frees the object itself.
    auto rd = RenderDescriptionPtr(AllocTracked(guest(), sizeof(RenderDescription)));
    ConstructRenderDescription(guest(), rd);
    EXPECT_TRUE(BuildRenderDescriptionRecord(guest(), rd, model_, RecordAt(0), extent_));
    EXPECT_EQ(VertexBuffers(), vertex_buffers + 1);
    // The first virtual function destroys the part and returns its address. Only this part's
    // vertex buffer goes away, so the count falls back to the value that includes the group's
    // part.
    EXPECT_EQ(CallVirtual<uint32_t>(guest(), rd.address(), 0, 1u), rd.address());
    EXPECT_EQ(VertexBuffers(), vertex_buffers);
    DeleteParts();
}

}  // namespace
