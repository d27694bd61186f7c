/*
 * Tests the two kinds of mesh object, one with interleaved vertices in a single buffer and one
 * with a separate buffer per component, together with their shared base. Guest blocks with known
 * byte patterns are uploaded through the patched buffer calls, and the contents are read back from
 * the recording graphics library. Most tests take the buffer counts before they start and compare
 * them after deletion, which exposes a leaked or doubly released buffer. Binding is checked
 * through the log of recorded device calls, with the graphics device acquired first.
 */
#include <gtest/gtest.h>

#include "generated/default/core/alloc.h"
#include "generated/default/gfx/vertex_format.h"
#include "generated/default/models/mesh_component_mask.h"
#include "generated/default/models/mesh_data.h"
#include "generated/default/models/mesh_resource.h"
#include "generated/default/models/model_object.h"
#include "generated/default/models/stream_mesh.h"
#include "tests/models/mesh_buffer_fakes.h"

namespace {

using namespace title;

class MeshObjectTest : public test::MeshBufferFixture {
  protected:
    // A guest block of `size` bytes counting up from `seed`.
    uint32_t Pattern(uint32_t size, uint8_t seed) {
        // Different seeds give blocks that can be told apart, so data uploaded to the wrong stream
        // shows up. Values wrap after 255.
        uint32_t at = Alloc(size);
        for (uint32_t i = 0; i < size; ++i) Store8(at + i, uint8_t(seed + i));
        return at;
    }
    // Copies guest memory out byte by byte, in the same form as Contents(), so the two can be
    // compared directly.
    std::vector<uint8_t> Bytes(uint32_t at, uint32_t size) {
        std::vector<uint8_t> out(size);
        for (uint32_t i = 0; i < size; ++i) out[i] = Load8(at + i);
        return out;
    }
    MeshResourcePtr NewMeshResource() {
        MeshResourcePtr mesh(Alloc(sizeof(MeshResource)));
        Store32(mesh.address() + 20, 0xDEADBEEF);  // the constructor clears it
        return ConstructMeshResource(guest(), mesh);
    }
    StreamMeshPtr NewStreamMesh() {
        StreamMeshPtr mesh(Alloc(sizeof(StreamMesh)));
        return ConstructStreamMesh(guest(), mesh);
    }
};

// A buffer creation that fails.
uint32_t MeshNoBuffer(Guest&, uint32_t, uint32_t) { return 0; }

using InterleavedCreate = void (*)(Guest&, MeshResourcePtr, uint32_t, uint32_t, int32_t, uint32_t);

TEST_F(MeshObjectTest, InterleavedMeshesCopyTheirVerticesAndIndices) {
    struct Case {
        const char* name;
        InterleavedCreate create;
        uint32_t code;
        uint32_t stride;
    };
    // The code and the stride are checked separately because two of the creators share a stride of
    // 32 and differ just in their code.
    const Case cases[] = {
        {"20-byte", &CreateInterleavedMesh20, 9, 20},
        {"32-byte", &CreateInterleavedMesh32, 11, 32},
        {"record", &BuildRenderBuffersFromRecord, 29, 32},
        {"52-byte", &CreateInterleavedMesh52, 0x600B, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The baselines are taken anew for each case, so one case's buffers do not affect the
        // next.
        const int32_t vertex_buffers = VertexBuffers();
        const int32_t index_buffers = IndexBuffers();
        const size_t live = LiveBuffers();
        const uint32_t vertices = Pattern(3 * c.stride, 1);
        // Four indices of 2 bytes each.
        const uint32_t indices = Pattern(8, 100);
        auto mesh = NewMeshResource();
        c.create(guest(), mesh, 3, vertices, 4, indices);
        EXPECT_EQ(uint32_t(mesh->formatCode), c.code);
        EXPECT_EQ(uint32_t(mesh->stride), c.stride);
        EXPECT_EQ(uint32_t(mesh->vertexCount), 3u);
        EXPECT_EQ(int32_t(mesh->indexCount), 4);
        EXPECT_EQ(uint32_t(mesh->source), vertices);
        // Creation leaves the format unresolved; that happens on the first bind.
        EXPECT_EQ(uint32_t(mesh->vertexFormat), 0u);
        EXPECT_EQ(Contents(mesh->vertexBuffer), Bytes(vertices, 3 * c.stride));
        EXPECT_EQ(Contents(mesh->indexBuffer), Bytes(indices, 8));
        EXPECT_EQ(VertexBuffers(), vertex_buffers + 1);
        EXPECT_EQ(IndexBuffers(), index_buffers + 1);

        // Without indices: no index buffer, and its deletion releases none.
        auto bare = NewMeshResource();
        // The index pointer is valid here and the count is 0, so it is the count that decides
        // whether an index buffer is made.
        c.create(guest(), bare, 3, vertices, 0, indices);
        EXPECT_EQ(uint32_t(bare->indexBuffer), 0u);
        EXPECT_EQ(IndexBuffers(), index_buffers + 1);

        // With flag 0 the object is torn down but its memory stays, which is why its vtable can
        // still be read on the next line. Flag 1 also frees the block, so the bare mesh is not
        // read again.
        EXPECT_EQ(CallVirtual<uint32_t>(guest(), mesh.address(), kMeshObjectDelete, 0u), mesh.address());
        EXPECT_EQ(uint32_t(mesh->vtable), mesh_data::kModelObjectVtable);
        CallVirtual<uint32_t>(guest(), bare.address(), kMeshObjectDelete, 1u);
        EXPECT_EQ(VertexBuffers(), vertex_buffers);
        // The fake release lowers its counter even for a null buffer. A needless release for the
        // mesh without indices would therefore leave the count one too low.
        EXPECT_EQ(IndexBuffers(), index_buffers);
        EXPECT_EQ(LiveBuffers(), live);
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(MeshObjectTest, TwentyByteMeshBindsWithItsOwnFormat) {
    GfxAcquireDevice(guest());
    const uint32_t vertices = Pattern(2 * 20, 7);
    auto mesh = NewMeshResource();
    CreateInterleavedMesh20(guest(), mesh, 2, vertices, 0, 0);
    // Drops the calls recorded during creation, so the counts and the last entry below belong to
    // the bind.
    recorder().ClearLog();
    CallVirtual(guest(), mesh.address(), kMeshObjectBind);
    ASSERT_NE(uint32_t(mesh->vertexFormat), 0u);
    const uint32_t format = mesh->vertexFormat;
    EXPECT_NE(uint32_t(GuestPtr<VertexFormat>(format)->declaration), 0u) << "code 9 has a declaration";
    auto stream = recorder().Last(pgl::Op::kSetStreamSource);
    ASSERT_TRUE(stream);
    // Argument 1 of the recorded call is the buffer and argument 3 the stride.
    EXPECT_EQ(stream->args[1], uint32_t(mesh->vertexBuffer));
    EXPECT_EQ(stream->args[3], 20u);
    // The mesh was created without indices, so binding must not set an index buffer.
    EXPECT_EQ(recorder().Count(pgl::Op::kSetIndices), 0u);
    // The first bind went through the vtable and this one is a direct call. Both must use the same
    // cached format.
    BindMeshResource(guest(), mesh);
    EXPECT_EQ(uint32_t(mesh->vertexFormat), format) << "resolved once";
    EXPECT_EQ(ReportCount(), 0u);
    // The mesh is deleted while the device is still held, and the device is released last.
    DeleteMeshResource(guest(), mesh, 1);
    GfxReleaseDevice(guest());
}

TEST_F(MeshObjectTest, StreamMeshHoldsOneBufferPerComponent) {
    const int32_t vertex_buffers = VertexBuffers();
    const int32_t index_buffers = IndexBuffers();
    const size_t live = LiveBuffers();
    auto mesh = NewStreamMesh();
    EXPECT_EQ(uint32_t(mesh->vtable), mesh_data::kStreamMeshVtable);
    // Four vertices with 12-byte positions and normals and 8-byte texture coordinates, plus six
    // 2-byte indices.
    const uint32_t positions = Pattern(4 * 12, 1), normals = Pattern(4 * 12, 50), uvs = Pattern(4 * 8, 150),
                   indices = Pattern(12, 200);
    UploadPositionStream(guest(), mesh, positions, 4);
    UploadNormalStream(guest(), mesh, normals, 4);
    UploadStream8(guest(), mesh, uvs, 4);
    UploadIndexStream(guest(), mesh, indices, 6);
    // The mask collects a bit for each component that has been uploaded.
    EXPECT_EQ(uint32_t(mesh->mask), 0x000Bu);
    EXPECT_EQ(uint32_t(mesh->vertexCount), 4u);
    EXPECT_EQ(uint32_t(mesh->positionCount), 4u);
    EXPECT_EQ(uint32_t(mesh->texCoordCounts[0]), 4u);
    EXPECT_EQ(int32_t(mesh->indexCount), 6);
    EXPECT_EQ(Contents(mesh->position), Bytes(positions, 48));
    EXPECT_EQ(Contents(mesh->normal), Bytes(normals, 48));
    EXPECT_EQ(Contents(mesh->texCoords[0]), Bytes(uvs, 32));
    EXPECT_EQ(Contents(mesh->indexBuffer), Bytes(indices, 12));
    // A component that was not uploaded keeps a zero count and no buffer.
    EXPECT_EQ(uint32_t(mesh->colourCount), 0u);
    EXPECT_EQ(uint32_t(mesh->colour), 0u);
    EXPECT_EQ(VertexBuffers(), vertex_buffers + 3);
    EXPECT_EQ(IndexBuffers(), index_buffers + 1);
    EXPECT_EQ(ReportCount(), 0u);

    // A stream whose count differs is reported and still uploads with its own count.
    UploadStream12A(guest(), mesh, Pattern(2 * 12, 9), 2);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(uint32_t(mesh->vertexCount), 2u);
    EXPECT_EQ(uint32_t(mesh->mask), 0x080Bu);

    // Flag 0 keeps the block, so the vtable can be inspected after all of the mesh's buffers have
    // been released.
    EXPECT_EQ(DeleteStreamMesh(guest(), mesh, 0).address(), mesh.address());
    EXPECT_EQ(uint32_t(mesh->vtable), mesh_data::kModelObjectVtable);
    EXPECT_EQ(VertexBuffers(), vertex_buffers);
    EXPECT_EQ(IndexBuffers(), index_buffers);
    EXPECT_EQ(LiveBuffers(), live);
}

TEST_F(MeshObjectTest, StreamUploadedTwiceGivesBackTheBufferItReplaces) {
    const int32_t vertex_buffers = VertexBuffers();
    const int32_t index_buffers = IndexBuffers();
    const size_t live = LiveBuffers();
    auto mesh = NewStreamMesh();
    UploadPositionStream(guest(), mesh, Pattern(36, 1), 3);
    UploadStream8(guest(), mesh, Pattern(24, 2), 3);
    // Counts the live buffers with positions and set 0 in place. Replacing set 0 must bring the
    // total back to this number.
    const size_t live_before = LiveBuffers();
    const uint32_t second = Pattern(24, 99);
    UploadStream8(guest(), mesh, second, 3);
    EXPECT_EQ(ReportCount(), 1u) << "set 0 uploaded twice";
    EXPECT_EQ(Contents(mesh->texCoords[0]), Bytes(second, 24));
    EXPECT_EQ(LiveBuffers(), live_before) << "the replaced buffer is released";
    // Positions and indices follow the same rule: a second upload replaces the buffer. Two vertex
    // buffers and one index buffer remain after six uploads.
    UploadPositionStream(guest(), mesh, Pattern(36, 3), 3);
    UploadIndexStream(guest(), mesh, Pattern(6, 4), 3);
    UploadIndexStream(guest(), mesh, Pattern(6, 5), 3);
    EXPECT_EQ(VertexBuffers(), vertex_buffers + 2);
    EXPECT_EQ(IndexBuffers(), index_buffers + 1);
    CallVirtual<uint32_t>(guest(), mesh.address(), kMeshObjectDelete, 1u);
    EXPECT_EQ(VertexBuffers(), vertex_buffers);
    EXPECT_EQ(IndexBuffers(), index_buffers);
    EXPECT_EQ(LiveBuffers(), live);
}

TEST_F(MeshObjectTest, StreamMeshBindNeedsPositions) {
    GfxAcquireDevice(guest());
    auto empty = NewStreamMesh();
    // Binding without positions is reported and returns, so the test can go on and delete the mesh
    // normally.
    BindStreamMesh(guest(), empty);
    EXPECT_EQ(ReportCount(), 1u) << "no position stream";

    // Clears the expected report, so the next count concerns just the mesh that has positions.
    ClearReports();
    auto mesh = NewStreamMesh();
    UploadPositionStream(guest(), mesh, Pattern(24, 1), 2);
    // Two 4-byte values, which end up in the colour buffer.
    UploadStream4(guest(), mesh, Pattern(8, 2), 2);
    recorder().ClearLog();
    CallVirtual(guest(), mesh.address(), kMeshObjectBind);
    EXPECT_EQ(ReportCount(), 0u);
    EXPECT_NE(uint32_t(mesh->vertexFormat), 0u);
    // One stream for the positions and one for the colours. The last recorded call is the colour
    // one, so positions are set before it.
    EXPECT_EQ(recorder().Count(pgl::Op::kSetStreamSource), 2u);
    auto colour = recorder().Last(pgl::Op::kSetStreamSource);
    EXPECT_EQ(colour->args[1], uint32_t(mesh->colour));
    // A stream mesh is its own upload target, so the call returns the mesh's address.
    EXPECT_EQ(CallVirtual<uint32_t>(guest(), mesh.address(), kMeshObjectUploadTarget), mesh.address());
    DeleteStreamMesh(guest(), mesh, 1);
    DeleteStreamMesh(guest(), empty, 1);
    GfxReleaseDevice(guest());
}

TEST_F(MeshObjectTest, NothingIsWrittenThroughABufferThatWasNotCreated) {
    // Replaces the fixture's working creators, so each buffer creation in this test returns 0.
    Patch(gfx_call::kGfxCreateVertexBuffer, &TranslatedEntry<&MeshNoBuffer>);
    Patch(gfx_call::kGfxCreateIndexBuffer, &TranslatedEntry<&MeshNoBuffer>);
    recorder().ClearLog();
    auto mesh = NewMeshResource();
    CreateInterleavedMesh32(guest(), mesh, 2, Pattern(64, 1), 3, Pattern(6, 2));
    auto stream = NewStreamMesh();
    UploadPositionStream(guest(), stream, Pattern(24, 3), 2);
    UploadIndexStream(guest(), stream, Pattern(6, 4), 3);
    EXPECT_EQ(uint32_t(mesh->vertexBuffer), 0u);
    EXPECT_EQ(uint32_t(mesh->indexBuffer), 0u);
    EXPECT_EQ(uint32_t(stream->position), 0u);
    // Locking a null buffer would be the first step of writing through it, so the log must hold no
    // lock of either kind.
    EXPECT_EQ(recorder().Count(pgl::Op::kLockVertexBuffer) + recorder().Count(pgl::Op::kLockIndexBuffer), 0u);
    // Deletion must also work for meshes whose buffers were not created.
    DeleteMeshResource(guest(), mesh, 1);
    DeleteStreamMesh(guest(), stream, 1);
}

TEST_F(MeshObjectTest, ModelObjectDeleteRestoresTheBaseTable) {
    // The block comes from the tracked allocator because the last delete in this test frees it.
    GuestPtr<ModelObject> object(AllocTracked(guest(), 16));
    // A marker that is not a usable table. The first delete is therefore called directly, and the
    // virtual call further down works just because that delete has put the base table back.
    object->vtable = 0x12345678u;
    EXPECT_EQ(DeleteModelObject(guest(), object, 0).address(), object.address());
    EXPECT_EQ(uint32_t(object->vtable), mesh_data::kModelObjectVtable);
    CallVirtual<uint32_t>(guest(), object.address(), 0, 1u);
    EXPECT_EQ(heap().BlockSize(object.address()), 0u) << "freed";
}

}  // namespace
