#pragma once
// A compiled shader file loaded from the title's data, with the platform shader
// made from it and its constant table. The file data stays allocated for the
// record's life: the platform shader is made from it.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct ShaderRecord {
    be<uint32_t> fileData;
    be<uint32_t> vertexShader;  // exactly one of the two is set
    be<uint32_t> pixelShader;
    be<uint32_t> constantTable;
};
static_assert(sizeof(ShaderRecord) == 16);

// `kind` nonzero: a vertex shader, 0: a pixel shader. Null when the file is
// missing or no shader can be made of it (reported; nothing stays allocated).
GuestPtr<ShaderRecord> GfxLoadShader(Guest& g, GuestPtr<char> path, uint32_t kind);
// Releases the shader of `kind` (reported when the record holds none) and frees
// the file data and the record. The constant table is the helper library's.
void GfxDestroyShader(Guest& g, GuestPtr<ShaderRecord> record, uint32_t kind);

}  // namespace title
