/*
 * Builds a mesh from separately uploaded vertex streams, one GPU buffer per component, plus an
 * index buffer. Each vertex upload records its count, sets a bit in the component mask and
 * replaces the buffer it held before. Binding uses the mask to choose a built-in vertex format and
 * then applies the mesh's buffers with it. Upload the streams before the first bind, because the
 * chosen format is kept; destruction releases the buffers.
 */
#include "generated/default/models/stream_mesh.h"

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/gfx/vertex_format.h"
#include "generated/default/models/gfx_buffer_calls.h"
#include "generated/default/models/mesh_buffer_fill.h"
#include "generated/default/models/mesh_component_mask.h"
#include "generated/default/models/mesh_data.h"
#include "generated/default/title_data.h"

namespace title {

namespace {

using CountField = be<uint32_t> StreamMesh::*;
using BufferField = be<uint32_t> StreamMesh::*;

// Shared body of the single-set streams; the member pointers select which count and buffer of the
// mesh to update.
void UploadVertexStream(Guest& g, StreamMeshPtr mesh, uint32_t bit, uint32_t element_size,
                        CountField count_field, BufferField buffer_field, uint32_t data, uint32_t count) {
    const uint32_t vertices = mesh->vertexCount;
    // A `vertexCount` of 0 means no stream has set it yet. Later streams must agree: 100 positions
    // followed by 90 normals is reported.
    AssertMsg(g, vertices == 0 || vertices == count, mesh_data::kStreamCountFormat, count, vertices);
    mesh->vertexCount = count;
    // Bits are only added, so uploading a stream again leaves the mask unchanged.
    mesh->mask = mesh->mask | bit;
    (*mesh).*count_field = count;
    // A stream uploaded again gives back the buffer it replaces.
    if (const uint32_t previous = (*mesh).*buffer_field) gfx_call::GfxReleaseVertexBuffer(g, previous);
    (*mesh).*buffer_field = CreateFilledVertexBuffer(g, element_size, count, data);
}

}  // namespace

// Zeroing matters to later calls: a zero buffer means nothing to release at the first upload, and
// a zero format makes the first bind choose one.
StreamMeshPtr ConstructStreamMesh(Guest&, StreamMeshPtr mesh) {
    std::memset(mesh.get(), 0, sizeof(StreamMesh));
    mesh->vtable = mesh_data::kStreamMeshVtable;
    return mesh;
}
TITLE_FUNCTION(0x82123a28, ConstructStreamMesh);

// Elements are 12 bytes, so 100 positions read 1200 bytes from `data`.
void UploadPositionStream(Guest& g, StreamMeshPtr mesh, uint32_t data, uint32_t count) {
    UploadVertexStream(g, mesh, kMeshPosition, 12, &StreamMesh::positionCount, &StreamMesh::position, data,
                       count);
}
TITLE_FUNCTION(0x82123b78, UploadPositionStream);

// Fills the colour component, one 4-byte element per vertex.
void UploadStream4(Guest& g, StreamMeshPtr mesh, uint32_t data, uint32_t count) {
    UploadVertexStream(g, mesh, kMeshColour, 4, &StreamMesh::colourCount, &StreamMesh::colour, data, count);
}
TITLE_FUNCTION(0x82123c68, UploadStream4);

void UploadNormalStream(Guest& g, StreamMeshPtr mesh, uint32_t data, uint32_t count) {
    UploadVertexStream(g, mesh, kMeshNormal, 12, &StreamMesh::normalCount, &StreamMesh::normal, data, count);
}
TITLE_FUNCTION(0x82123cf8, UploadNormalStream);

// Fills the tangent component; `UploadStream12B` has the same element size but fills the binormal.
void UploadStream12A(Guest& g, StreamMeshPtr mesh, uint32_t data, uint32_t count) {
    UploadVertexStream(g, mesh, kMeshTangent, 12, &StreamMesh::tangentCount, &StreamMesh::tangent, data,
                       count);
}
TITLE_FUNCTION(0x82123d90, UploadStream12A);

void UploadStream12B(Guest& g, StreamMeshPtr mesh, uint32_t data, uint32_t count) {
    UploadVertexStream(g, mesh, kMeshBinormal, 12, &StreamMesh::binormalCount, &StreamMesh::binormal, data,
                       count);
}
TITLE_FUNCTION(0x82123e28, UploadStream12B);

// Repeats the shared upload steps because `CountField` and `BufferField` can point to a whole
// member but not to element 0 of an array member.
void UploadStream8(Guest& g, StreamMeshPtr mesh, uint32_t data, uint32_t count) {
    // Unlike the other streams, a second upload of this set is reported; the code below still
    // replaces the buffer.
    AssertMsg(g, mesh->texCoordCounts[0] == 0u, mesh_data::kTexCoordSetTwiceFormat,
              uint32_t(mesh->texCoordCounts[0]));
    const uint32_t vertices = mesh->vertexCount;
    AssertMsg(g, vertices == 0 || vertices == count, mesh_data::kStreamCountFormat, count, vertices);
    mesh->vertexCount = count;
    mesh->mask = mesh->mask | kMeshTexCoord0;
    mesh->texCoordCounts[0] = count;
    if (const uint32_t previous = mesh->texCoords[0]) gfx_call::GfxReleaseVertexBuffer(g, previous);
    mesh->texCoords[0] = CreateFilledVertexBuffer(g, 8, count, data);
}
TITLE_FUNCTION(0x82123ec0, UploadStream8);

// Has the colour stream's element size but its own mask bit, so the two are told apart by the
// function called, not by the data.
void UploadStream4B(Guest& g, StreamMeshPtr mesh, uint32_t data, uint32_t count) {
    UploadVertexStream(g, mesh, kMeshBlendIndices, 4, &StreamMesh::blendIndicesCount,
                       &StreamMesh::blendIndices, data, count);
}
TITLE_FUNCTION(0x82123f68, UploadStream4B);

void UploadStream16(Guest& g, StreamMeshPtr mesh, uint32_t data, uint32_t count) {
    UploadVertexStream(g, mesh, kMeshBlendWeights, 16, &StreamMesh::blendWeightsCount,
                       &StreamMesh::blendWeights, data, count);
}
TITLE_FUNCTION(0x82123ff8, UploadStream16);

// Indices stand apart from the vertex streams: their count is not compared with `vertexCount`, and
// no mask bit is set.
void UploadIndexStream(Guest& g, StreamMeshPtr mesh, uint32_t data, uint32_t count) {
    mesh->indexCount = int32_t(count);
    if (const uint32_t previous = mesh->indexBuffer) gfx_call::GfxReleaseIndexBuffer(g, previous);
    mesh->indexBuffer = CreateFilledIndexBuffer(g, count, data);
}
TITLE_FUNCTION(0x82123c10, UploadIndexStream);

void BindStreamMesh(Guest& g, StreamMeshPtr mesh) {
    // Positions are the one stream a bind requires; the others may be absent.
    AssertMsg(g, int32_t(mesh->positionCount) > 0, mesh_data::kNoVerticesFormat);
    // Chosen once from the mask at that moment. A component first uploaded after this bind adds
    // its bit to the mask but does not change the stored format.
    if (!mesh->vertexFormat) mesh->vertexFormat = GetBuiltinStreamVertexFormat(g, mesh->mask).address();
    ApplyBuiltinGpuBuffer(g, GuestPtr<VertexFormat>(mesh->vertexFormat), mesh);
}
TITLE_FUNCTION(0x82124088, BindStreamMesh);

void DestroyStreamMesh(Guest& g, StreamMeshPtr mesh) {
    mesh->vtable = mesh_data::kStreamMeshVtable;
    // Lists texture coordinate set 0 alone, the one set uploaded here. A new stream must be added
    // to this list, or its buffer is not released.
    const uint32_t vertex_buffers[] = {mesh->position,     mesh->colour,      mesh->normal,
                                       mesh->tangent,      mesh->binormal,    mesh->texCoords[0],
                                       mesh->blendIndices, mesh->blendWeights};
    for (uint32_t buffer : vertex_buffers) {
        // A component that was never uploaded has buffer 0 and is skipped.
        if (buffer) gfx_call::GfxReleaseVertexBuffer(g, buffer);
    }
    if (const uint32_t buffer = mesh->indexBuffer) gfx_call::GfxReleaseIndexBuffer(g, buffer);
    // `vertexFormat` is not released, since the mesh only refers to it. The base table is set
    // last, when the buffers are gone.
    mesh->vtable = mesh_data::kModelObjectVtable;
}
TITLE_FUNCTION(0x82123aa8, DestroyStreamMesh);

// The mesh is its own upload target; this one function fills both slot 1 and slot 2 of the table.
StreamMeshPtr StreamMeshUploadTarget(Guest&, StreamMeshPtr mesh) { return mesh; }
TITLE_FUNCTION_SYNTHETIC(StreamMeshUploadTarget);

// Bit 0 of `flags` also frees the mesh's memory. Without it only the buffers go, which suits a
// mesh stored inside another object.
StreamMeshPtr DeleteStreamMesh(Guest& g, StreamMeshPtr mesh, uint32_t flags) {
    DestroyStreamMesh(g, mesh);
    if (flags & 1) FreeTracked(g, mesh.address());
    return mesh;
}
TITLE_FUNCTION(0x82124168, DeleteStreamMesh);

namespace {
using data_origin::C;
// Callers reach these functions by slot offset, 0 for delete up to 12 for bind, so entries must
// keep their addresses.
const TitleDatum kStreamMeshClass[] = {
    DatumU32("StreamMesh vtable: delete", mesh_data::kStreamMeshVtable, GuestAddressOf<&DeleteStreamMesh>(),
             C),
    DatumU32("StreamMesh vtable: slot 1", mesh_data::kStreamMeshVtable + 4,
             GuestAddressOf<&StreamMeshUploadTarget>(), C),
    DatumU32("StreamMesh vtable: upload target", mesh_data::kStreamMeshVtable + 8,
             GuestAddressOf<&StreamMeshUploadTarget>(), C),
    DatumU32("StreamMesh vtable: bind", mesh_data::kStreamMeshVtable + 12, GuestAddressOf<&BindStreamMesh>(),
             C),
};
TITLE_DATA_TABLE(kStreamMeshClass);
}  // namespace

}  // namespace title
