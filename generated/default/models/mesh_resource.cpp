/*
 * Manages meshes that keep all vertex components interleaved in one buffer, with an optional
 * buffer of 16-bit indices. A mesh is constructed empty, filled by one of the four creating
 * functions, bound for drawing as often as needed, and finally deleted. The format code stored at
 * creation selects the vertex layout at the first bind, so code and stride must describe the same
 * vertex.
 */
#include "generated/default/models/mesh_resource.h"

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

// Overwrites both buffer handles without releasing earlier ones, so it expects a mesh that has no
// buffers yet. A handle is 0 when its buffer could not be created, while the counts keep the
// values passed in.
void CreateInterleaved(Guest& g, MeshResourcePtr mesh, uint32_t code, uint32_t stride, uint32_t vertex_count,
                       uint32_t vertices, int32_t index_count, uint32_t indices) {
    // Only the address is kept; the vertices stay the caller's and are not freed with the mesh.
    mesh->source = vertices;
    mesh->vertexCount = vertex_count;
    mesh->formatCode = code;
    mesh->stride = stride;
    mesh->vertexBuffer = CreateFilledVertexBuffer(g, stride, vertex_count, vertices);
    mesh->indexCount = index_count;
    // A negative count must stop here, because the cast below would turn -1 into 0xFFFFFFFF
    // indices.
    if (index_count <= 0) {
        mesh->indexBuffer = 0u;
        return;
    }
    mesh->indexBuffer = CreateFilledIndexBuffer(g, uint32_t(index_count), indices);
}

}  // namespace

// The zeroed handles let a mesh that was never filled be deleted, and the zero format makes the
// first bind look one up. The source and stride are not set until creation.
MeshResourcePtr ConstructMeshResource(Guest&, MeshResourcePtr mesh) {
    mesh->vtable = mesh_data::kMeshResourceVtable;
    mesh->reserved4 = 0u;
    mesh->formatCode = 0u;
    mesh->vertexCount = 0u;
    mesh->indexCount = 0;
    mesh->vertexFormat = 0u;
    mesh->vertexBuffer = 0u;
    mesh->indexBuffer = 0u;
    return mesh;
}
TITLE_FUNCTION(0x82123688, ConstructMeshResource);

// Code 9 keeps its own format: the graphics layer has a declaration for it.
void CreateInterleavedMesh20(Guest& g, MeshResourcePtr mesh, uint32_t vertex_count, uint32_t vertices,
                             int32_t index_count, uint32_t indices) {
    // 12 bytes of position and 8 of texture coordinates make 20.
    CreateInterleaved(g, mesh, kInterleavedCode20, 20, vertex_count, vertices, index_count, indices);
}
TITLE_FUNCTION(0x821236b8, CreateInterleavedMesh20);

void CreateInterleavedMesh32(Guest& g, MeshResourcePtr mesh, uint32_t vertex_count, uint32_t vertices,
                             int32_t index_count, uint32_t indices) {
    CreateInterleaved(g, mesh, kInterleavedCode32, 32, vertex_count, vertices, index_count, indices);
}
TITLE_FUNCTION(0x82123780, CreateInterleavedMesh32);

void BuildRenderBuffersFromRecord(Guest& g, MeshResourcePtr mesh, uint32_t vertex_count, uint32_t vertices,
                                  int32_t index_count, uint32_t indices) {
    // Also 32 bytes, but split differently: position 12, colour 4 and two texture sets of 8 each.
    CreateInterleaved(g, mesh, kRecordInterleavedCode, 32, vertex_count, vertices, index_count, indices);
}
TITLE_FUNCTION(0x82123840, BuildRenderBuffersFromRecord);

void CreateInterleavedMesh52(Guest& g, MeshResourcePtr mesh, uint32_t vertex_count, uint32_t vertices,
                             int32_t index_count, uint32_t indices) {
    // 12 + 12 + 8 for position, normal and texture set, then 4 for blend indices and 16 for
    // weights, make 52.
    CreateInterleaved(g, mesh, kInterleavedCode52, 52, vertex_count, vertices, index_count, indices);
}
TITLE_FUNCTION(0x82123900, CreateInterleavedMesh52);

void BindMeshResource(Guest& g, MeshResourcePtr mesh) {
    // The signed comparison also rejects counts from 0x80000000 up.
    AssertMsg(g, int32_t(mesh->vertexCount) > 0, mesh_data::kNoVerticesFormat);
    // The format is looked up once and kept, so changing the code after the first bind has no
    // effect on it.
    if (!mesh->vertexFormat) mesh->vertexFormat = GetBuiltinVertexFormat(g, mesh->formatCode).address();
    BindBuiltinVertexFormat(g, GuestPtr<VertexFormat>(mesh->vertexFormat), mesh);
}
TITLE_FUNCTION(0x821239c0, BindMeshResource);

// Only buffers that exist are released, so the device's buffer counters stay
// true for a mesh made without indices.
MeshResourcePtr DeleteMeshResource(Guest& g, MeshResourcePtr mesh, uint32_t flags) {
    mesh->vtable = mesh_data::kMeshResourceVtable;
    if (const uint32_t buffer = mesh->vertexBuffer) gfx_call::GfxReleaseVertexBuffer(g, buffer);
    if (const uint32_t buffer = mesh->indexBuffer) gfx_call::GfxReleaseIndexBuffer(g, buffer);
    mesh->vtable = mesh_data::kModelObjectVtable;
    // Bit 0 asks for the memory to be freed as well; the returned pointer is then no more than an
    // address. Without it the old handles remain in the fields, so the mesh must not be deleted
    // again.
    if (flags & 1) FreeTracked(g, mesh.address());
    return mesh;
}
TITLE_FUNCTION(0x821240f0, DeleteMeshResource);

MeshResourcePtr MeshResourceSelf(Guest&, MeshResourcePtr mesh) { return mesh; }
TITLE_FUNCTION_SYNTHETIC(MeshResourceSelf);

namespace {
using data_origin::C;
const TitleDatum kMeshResourceClass[] = {
    DatumU32("MeshResource vtable: delete", mesh_data::kMeshResourceVtable,
             GuestAddressOf<&DeleteMeshResource>(), C),
    DatumU32("MeshResource vtable: slot 1", mesh_data::kMeshResourceVtable + 4,
             GuestAddressOf<&MeshResourceSelf>(), C),
    DatumU32("MeshResource vtable: slot 2", mesh_data::kMeshResourceVtable + 8,
             GuestAddressOf<&MeshResourceSelf>(), C),
    DatumU32("MeshResource vtable: bind", mesh_data::kMeshResourceVtable + 12,
             GuestAddressOf<&BindMeshResource>(), C),
};
TITLE_DATA_TABLE(kMeshResourceClass);
}  // namespace

}  // namespace title
