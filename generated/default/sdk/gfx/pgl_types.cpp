/*
 * Answers lookups on the library's codes: printable names for object kinds and render states, byte
 * sizes for pixel formats and vertex element types. The functions keep no changing state. An
 * unknown code gives a fallback name or a size of 0, so a caller must test a size for 0 before
 * relying on it.
 */
#include "generated/default/sdk/gfx/pgl_types.h"

#include <iterator>

namespace title::pgl {

const char* ObjectKindName(ObjectKind kind) {
    // There is no default label, so a compiler that checks enum switches can report a kind without
    // a name; a value outside the enum reaches the return below.
    switch (kind) {
        case ObjectKind::kDevice:
            return "device";
        case ObjectKind::kTexture:
            return "texture";
        case ObjectKind::kSurface:
            return "surface";
        case ObjectKind::kVertexBuffer:
            return "vertex buffer";
        case ObjectKind::kIndexBuffer:
            return "index buffer";
        case ObjectKind::kVertexDeclaration:
            return "vertex declaration";
        case ObjectKind::kVertexShader:
            return "vertex shader";
        case ObjectKind::kPixelShader:
            return "pixel shader";
        case ObjectKind::kConstantTable:
            return "constant table";
    }
    return "object";
}

uint32_t BytesPerPixel(uint32_t format) {
    switch (format) {
        case kFormatA8R8G8B8:
        case kFormatA8R8G8B8Linear:
        case kFormatFrontBuffer:
        case kFormatD24S8:
            return 4;
        case kFormatR5G6B5:
        case kFormatA1R5G5B5:
            return 2;
        case kFormatL8:
            return 1;
        // Block-compressed formats end here too: DXT1 spends 8 bytes on 16 pixels, which is no
        // whole number per pixel.
        default:
            return 0;
    }
}

bool IsBlockCompressed(uint32_t format) {
    return format == kFormatDxt1 || format == kFormatDxt3 || format == kFormatDxt5;
}

uint32_t ElementTypeSize(uint32_t type) {
    switch (type) {
        case kTypeFloat3:
            return 12;
        case kTypeFloat2:
            return 8;
        case kTypeFloat4:
            return 16;
        case kTypeColor:
        case kTypeUByte4:
            return 4;
        default:
            return 0;
    }
}

const char* RenderStateName(RenderState state) {
    // Indexed by the enum's value, so the order must follow RenderState: kZFunc is 8 and finds "z
    // function". The assertion below checks the count, not the order.
    static constexpr const char* kNames[] = {
        "cull mode",
        "alpha blend enable",
        "source blend",
        "destination blend",
        "separate alpha",
        "source alpha blend",
        "destination alpha blend",
        "z write enable",
        "z function",
        "fill mode",
        "alpha test enable",
        "alpha reference",
        "alpha function",
    };
    static_assert(std::size(kNames) == kRenderStateCount);
    return uint32_t(state) < kRenderStateCount ? kNames[uint32_t(state)] : "unknown state";
}

}  // namespace title::pgl
