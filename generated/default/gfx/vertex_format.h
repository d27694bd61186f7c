#pragma once
// Vertex layouts named by a 16-bit code, one bit per component, turned into
// platform vertex declarations on first use and kept until the graphics device
// goes: interleaved built-in formats (one stream) and per-stream formats (one
// stream per component). Also the frame resource lock that frames hold.

#include <cstdint>

#include "generated/default/models/mesh_resource.h"
#include "generated/default/models/stream_mesh.h"
#include "generated/default/title_function.h"

namespace title {

struct VertexFormat {
    be<uint32_t> code;  // 0xFFFFFFFF for a built-in format
    be<uint32_t> declaration;
};
static_assert(sizeof(VertexFormat) == 8);

constexpr uint32_t kVertexFormatCodes = 0x10000;
constexpr uint32_t kBuiltinFormatCode = 0xFFFFFFFF;

// The mesh objects the binds read.
using InterleavedMeshPart = MeshResource;
using StreamMeshPart = StreamMesh;

GuestPtr<VertexFormat> GetBuiltinVertexFormat(Guest& g, uint32_t code);
GuestPtr<VertexFormat> ConstructBuiltinVertexFormat(Guest& g, GuestPtr<VertexFormat> format, uint32_t code);
// The per-stream format of any code.
GuestPtr<VertexFormat> GetBuiltinStreamVertexFormat(Guest& g, uint32_t code);
GuestPtr<VertexFormat> ConstructStreamVertexFormat(Guest& g, GuestPtr<VertexFormat> format, uint32_t code);
void BindBuiltinVertexFormat(Guest& g, GuestPtr<VertexFormat> format, GuestPtr<InterleavedMeshPart> mesh);
// Binds a per-stream format and, given a mesh, its streams and indices.
void ApplyBuiltinGpuBuffer(Guest& g, GuestPtr<VertexFormat> format, GuestPtr<StreamMeshPart> mesh);
// The element list kept for a per-stream code, or 0.
uint32_t StreamElementList(uint32_t code);

void InitVertexFormatCaches(Guest& g);
void ReleaseVertexFormats(Guest& g);

void CreateResourceLock(Guest& g);
// true locks (waiting), false unlocks.
void SetResourceLock(Guest& g, bool lock);
void DestroyResourceLock(Guest& g);

}  // namespace title
