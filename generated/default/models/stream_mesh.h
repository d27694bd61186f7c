#pragma once
// A mesh with one vertex buffer per component (positions, normals, colours,
// texture coordinates, tangents, binormals, blend indices and weights) and an
// optional buffer of 16-bit indices; its mask says which streams it has.

#include <cstddef>
#include <cstdint>

#include "generated/default/models/model_object.h"
#include "generated/default/title_function.h"

namespace title {

// The buffer handles carry the component's name; each has its element count
// beside it.
struct StreamMesh {
    be<uint32_t> vtable;
    be<uint32_t> reserved4;
    be<uint32_t> mask;  // MeshComponentMask of the streams uploaded so far
    be<uint32_t> vertexCount;
    be<uint32_t> reserved16;
    be<uint32_t> vertexFormat;  // resolved on the first bind
    be<uint32_t> positionCount;
    be<uint32_t> position;
    be<uint32_t> colourCount;
    be<uint32_t> colour;
    be<uint32_t> normalCount;
    be<uint32_t> normal;
    be<uint32_t> tangentCount;
    be<uint32_t> tangent;
    be<uint32_t> binormalCount;
    be<uint32_t> binormal;
    be<uint32_t> texCoordCounts[8];
    be<uint32_t> texCoords[8];
    be<uint32_t> blendIndicesCount;
    be<uint32_t> blendIndices;
    be<uint32_t> blendWeightsCount;
    be<uint32_t> blendWeights;
    be<int32_t> indexCount;
    be<uint32_t> indexBuffer;
};
static_assert(sizeof(StreamMesh) == 152);
static_assert(offsetof(StreamMesh, positionCount) == 24);
static_assert(offsetof(StreamMesh, tangent) == 52);
static_assert(offsetof(StreamMesh, texCoordCounts) == 64);
static_assert(offsetof(StreamMesh, texCoords) == 96);
static_assert(offsetof(StreamMesh, blendIndicesCount) == 128);
static_assert(offsetof(StreamMesh, indexCount) == 144);

using StreamMeshPtr = GuestPtr<StreamMesh>;

enum MeshObjectSlot : uint32_t {
    kMeshObjectDelete = 0,        // (flags) -> mesh
    kMeshObjectUploadTarget = 2,  // () -> the StreamMesh that receives streams
    kMeshObjectBind = 3,          // ()
};

StreamMeshPtr ConstructStreamMesh(Guest& g, StreamMeshPtr mesh);
// Each upload: (mesh, source data, element count).
void UploadPositionStream(Guest& g, StreamMeshPtr mesh, uint32_t data, uint32_t count);
void UploadStream4(Guest& g, StreamMeshPtr mesh, uint32_t data, uint32_t count);  // colours
void UploadNormalStream(Guest& g, StreamMeshPtr mesh, uint32_t data, uint32_t count);
void UploadStream12A(Guest& g, StreamMeshPtr mesh, uint32_t data, uint32_t count);    // tangents
void UploadStream12B(Guest& g, StreamMeshPtr mesh, uint32_t data, uint32_t count);    // binormals
void UploadStream8(Guest& g, StreamMeshPtr mesh, uint32_t data, uint32_t count);      // texture set 0
void UploadStream4B(Guest& g, StreamMeshPtr mesh, uint32_t data, uint32_t count);     // blend indices
void UploadStream16(Guest& g, StreamMeshPtr mesh, uint32_t data, uint32_t count);     // blend weights
void UploadIndexStream(Guest& g, StreamMeshPtr mesh, uint32_t data, uint32_t count);  // 16-bit indices
// Slot 3: selects the mesh's per-stream format and binds its streams.
void BindStreamMesh(Guest& g, StreamMeshPtr mesh);
// The destructor body: releases every buffer it holds.
void DestroyStreamMesh(Guest& g, StreamMeshPtr mesh);
// Slots 1 and 2: the mesh itself, which receives the uploaded streams.
StreamMeshPtr StreamMeshUploadTarget(Guest& g, StreamMeshPtr mesh);
// Slot 0: destroys; flags bit 0 frees the mesh.
StreamMeshPtr DeleteStreamMesh(Guest& g, StreamMeshPtr mesh, uint32_t flags);

}  // namespace title
