#pragma once
// A mesh of interleaved vertices in one vertex buffer, with an optional buffer
// of 16-bit indices, drawn with one of the graphics layer's built-in vertex
// formats. The vertex data is copied into the buffers once, when it is created.

#include <cstddef>
#include <cstdint>

#include "generated/default/models/model_object.h"
#include "generated/default/title_function.h"

namespace title {

struct MeshResource {
    be<uint32_t> vtable;
    be<uint32_t> reserved4;
    be<uint32_t> formatCode;  // a MeshComponentMask value
    be<uint32_t> vertexCount;
    be<int32_t> indexCount;
    be<uint32_t> vertexFormat;  // resolved on the first bind
    be<uint32_t> stride;        // bytes
    be<uint32_t> source;        // the vertex data it was made from; not owned
    be<uint32_t> vertexBuffer;
    be<uint32_t> indexBuffer;  // 0 without indices
};
static_assert(sizeof(MeshResource) == 40);
static_assert(offsetof(MeshResource, indexCount) == 16);
static_assert(offsetof(MeshResource, stride) == 24);
static_assert(offsetof(MeshResource, vertexBuffer) == 32);
static_assert(offsetof(MeshResource, indexBuffer) == 36);

using MeshResourcePtr = GuestPtr<MeshResource>;

MeshResourcePtr ConstructMeshResource(Guest& g, MeshResourcePtr mesh);
// Each: (mesh, vertex count, vertex data, index count, 16-bit index data).
void CreateInterleavedMesh20(Guest& g, MeshResourcePtr mesh, uint32_t vertex_count, uint32_t vertices,
                             int32_t index_count, uint32_t indices);
void CreateInterleavedMesh32(Guest& g, MeshResourcePtr mesh, uint32_t vertex_count, uint32_t vertices,
                             int32_t index_count, uint32_t indices);
void BuildRenderBuffersFromRecord(Guest& g, MeshResourcePtr mesh, uint32_t vertex_count, uint32_t vertices,
                                  int32_t index_count, uint32_t indices);
void CreateInterleavedMesh52(Guest& g, MeshResourcePtr mesh, uint32_t vertex_count, uint32_t vertices,
                             int32_t index_count, uint32_t indices);
// Slot 3: selects the mesh's format and binds its buffers for the next draw.
void BindMeshResource(Guest& g, MeshResourcePtr mesh);
// Slot 0: releases the buffers; flags bit 0 frees the mesh.
MeshResourcePtr DeleteMeshResource(Guest& g, MeshResourcePtr mesh, uint32_t flags);
// Slots 1 and 2: the mesh itself.
MeshResourcePtr MeshResourceSelf(Guest& g, MeshResourcePtr mesh);

}  // namespace title
