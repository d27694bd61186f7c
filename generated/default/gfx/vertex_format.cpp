/*
 * Turns component codes into platform vertex declarations and binds them with a mesh's buffers. A
 * request goes through a cache indexed by the code; on a miss the format is allocated, its
 * constructor walks the bits from low to high to write an element list, and the address is cached.
 * Interleaved formats put the components at growing offsets in stream 0, while per-stream formats
 * give each its own stream at offset 0. Binding a per-stream format walks the same bits again, so
 * both walks must number the streams alike. The code at the end manages one lock, made on demand
 * and held in a global word.
 */
#include "generated/default/gfx/vertex_format.h"

#include <array>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/users/title_lock.h"

namespace title {
namespace {

struct Component {
    uint32_t type;
    uint32_t size;
    uint8_t usage;
    uint8_t usage_index;
};

// Bit n of a code, n = 0..14.
constexpr Component ComponentOf(uint32_t bit_index) {
    switch (bit_index) {
        case 0:
            return {pgl::kTypeFloat3, 12, pgl::kUsagePosition, 0};
        case 1:
            return {pgl::kTypeFloat3, 12, pgl::kUsageNormal, 0};
        case 2:
            return {pgl::kTypeColor, 4, pgl::kUsageColor, 0};
        case 11:
            return {pgl::kTypeFloat3, 12, pgl::kUsageTangent, 0};
        case 12:
            return {pgl::kTypeFloat3, 12, pgl::kUsageBinormal, 0};
        case 13:
            return {pgl::kTypeUByte4, 4, pgl::kUsageBlendIndices, 0};
        case 14:
            return {pgl::kTypeFloat4, 16, pgl::kUsageBlendWeight, 0};
        default:
            // Bits 3 to 10 are texture coordinates 0 to 7: bit 5, for example, gives usage index
            // 2.
            return {pgl::kTypeFloat2, 8, pgl::kUsageTexCoord, uint8_t(bit_index - 3)};
    }
}
// Bit 15 has no component. ComponentOf would take it for texture coordinate 12 through its default
// case, so the loops that reach bit 15 test for it first.
constexpr uint32_t kForbiddenBit = 0x8000;

// The caches and element lists live for the device; indexed by code.
std::array<uint32_t, kVertexFormatCodes>& BuiltinCache() {
    static std::array<uint32_t, kVertexFormatCodes> cache{};
    return cache;
}
std::array<uint32_t, kVertexFormatCodes>& StreamCache() {
    static std::array<uint32_t, kVertexFormatCodes> cache{};
    return cache;
}
std::array<uint32_t, kVertexFormatCodes>& ElementLists() {
    static std::array<uint32_t, kVertexFormatCodes> lists{};
    return lists;
}

// The only codes allowed as interleaved layouts. Code 11 is bits 0, 1 and 3: position, normal and
// texture coordinate 0. 0x600B adds blend indices and blend weights to these.
bool IsBuiltinCode(uint32_t code) {
    return code == 5 || code == 9 || code == 11 || code == 13 || code == 29 || code == 0x600B;
}

void StoreElement(uint32_t at, uint16_t stream, uint16_t offset, uint32_t type, uint8_t usage,
                  uint8_t index) {
    GuestPtr<pgl::VertexElement> e(at);
    e->stream = stream;
    e->offset = offset;
    e->type = type;
    e->method = 0;
    e->usage = usage;
    e->usage_index = index;
    e->pad = 0;
}

void StoreEndElement(uint32_t at) { StoreElement(at, pgl::kEndStream, 0, pgl::kTypeUnused, 0, 0); }

using Constructor = GuestPtr<VertexFormat> (*)(Guest&, GuestPtr<VertexFormat>, uint32_t);

// Returns the cached format of a code or builds it. A failed allocation is not cached, so the next
// request tries again. The constructor's result is not examined: a code it refuses is cached with
// declaration 0, and later requests get that same object without another report.
GuestPtr<VertexFormat> GetFormat(Guest& g, std::array<uint32_t, kVertexFormatCodes>& cache, uint32_t code,
                                 Constructor construct) {
    if (code >= kVertexFormatCodes) {
        // Past the caches: there is no entry to read or fill.
        AssertMsg(g, 0, gfx_data::kVertexFormatMessage, code);
        return GuestPtr<VertexFormat>(uint32_t(0));
    }
    if (cache[code]) return GuestPtr<VertexFormat>(cache[code]);
    GuestPtr<VertexFormat> format(AllocTracked(g, sizeof(VertexFormat)));
    if (!format) return format;
    construct(g, format, code);
    cache[code] = format.address();
    return format;
}

void FreeCache(Guest& g, std::array<uint32_t, kVertexFormatCodes>& cache) {
    for (uint32_t& entry : cache) {
        if (!entry) continue;
        FreeTracked(g, entry);
        // Zeroing the entry makes the next request build a new format instead of returning a freed
        // address.
        entry = 0;
    }
}

}  // namespace

GuestPtr<VertexFormat> ConstructBuiltinVertexFormat(Guest& g, GuestPtr<VertexFormat> format, uint32_t code) {
    // The real code is not kept, so an interleaved format cannot be handed to
    // ApplyBuiltinGpuBuffer, which reads the component bits back from this field.
    format->code = kBuiltinFormatCode;
    format->declaration = 0u;
    if (!IsBuiltinCode(code)) {
        AssertMsg(g, 0, gfx_data::kVertexFormatMessage, code);
        return format;
    }
    // Room for 15 components and the end mark. The longest allowed code, 0x600B, uses six
    // elements. The list is only needed until the declaration has been created.
    StackBuffer elements(g, 16 * sizeof(pgl::VertexElement));
    uint32_t count = 0;
    uint16_t offset = 0;
    for (uint32_t bit = 0; bit < 15; ++bit) {
        if (!(code & (1u << bit))) continue;
        const Component c = ComponentOf(bit);
        StoreElement(elements.address() + 12 * count++, 0, offset, c.type, c.usage, c.usage_index);
        // Each component starts where the last one ended. For code 13 the position is at 0, the
        // colour at 12 and the texture coordinate at 16, which makes a vertex of 24 bytes; the
        // mesh's stride has to agree with this.
        offset = uint16_t(offset + c.size);
    }
    StoreEndElement(elements.address() + 12 * count);
    format->declaration = pgl::CreateVertexDeclaration(g, ThePlatformDevice(), elements.address());
    const uint32_t result = format->declaration ? 0u : pgl::kErrorOutOfMemory;
    AssertMsg(g, result == 0, gfx_data::kVertexFormatMessage, code);
    return format;
}
TITLE_FUNCTION_SYNTHETIC(ConstructBuiltinVertexFormat);

GuestPtr<VertexFormat> ConstructStreamVertexFormat(Guest& g, GuestPtr<VertexFormat> format, uint32_t code) {
    format->declaration = 0u;
    if (code >= kVertexFormatCodes) {
        AssertMsg(g, 0, gfx_data::kVertexFormatMessage, code);
        format->code = code;
        return format;
    }
    format->code = code;
    // One element for each set bit and one for the end mark, so code 5 takes three. Bit 15 is
    // counted too although it stores nothing, which leaves a spare slot.
    const uint32_t n = uint32_t(__builtin_popcount(code));
    const uint32_t list = AllocTracked(g, (n + 1) * sizeof(pgl::VertexElement));
    // Unlike the interleaved list, this one stays allocated after the constructor returns, because
    // StreamElementList hands out its address.
    ElementLists()[code] = list;
    if (!list) return format;
    uint16_t stream = 0;
    for (uint32_t bit = 0; bit < 16; ++bit) {
        if (!(code & (1u << bit))) continue;
        if ((1u << bit) == kForbiddenBit) {
            AssertMsgValue(g, 0, gfx_data::kVertexFormatMessage, code);
            Assert(g, 0);
            continue;
        }
        const Component c = ComponentOf(bit);
        StoreElement(list + 12 * stream, stream, 0, c.type, c.usage, c.usage_index);
        // Advances only for a stored component, so streams are numbered without gaps: code 9 puts
        // the position in stream 0 and texture coordinate 0 in stream 1.
        ++stream;
    }
    StoreEndElement(list + 12 * stream);
    format->declaration = pgl::CreateVertexDeclaration(g, ThePlatformDevice(), list);
    Assert(g, format->declaration != 0u);
    return format;
}
TITLE_FUNCTION_SYNTHETIC(ConstructStreamVertexFormat);

GuestPtr<VertexFormat> GetBuiltinVertexFormat(Guest& g, uint32_t code) {
    return GetFormat(g, BuiltinCache(), code, &ConstructBuiltinVertexFormat);
}
TITLE_FUNCTION(0x8215c790, GetBuiltinVertexFormat);

GuestPtr<VertexFormat> GetBuiltinStreamVertexFormat(Guest& g, uint32_t code) {
    return GetFormat(g, StreamCache(), code, &ConstructStreamVertexFormat);
}
TITLE_FUNCTION(0x8215c818, GetBuiltinStreamVertexFormat);

uint32_t StreamElementList(uint32_t code) { return code < kVertexFormatCodes ? ElementLists()[code] : 0; }

// Without a mesh only the declaration changes, and the caller has to set the stream and indices. A
// mesh whose index count is not positive leaves the current index buffer bound.
void BindBuiltinVertexFormat(Guest& g, GuestPtr<VertexFormat> format, GuestPtr<InterleavedMeshPart> mesh) {
    const uint32_t device = ThePlatformDevice();
    pgl::SetVertexDeclaration(g, device, format->declaration);
    if (!mesh) return;
    pgl::SetStreamSource(g, device, 0, mesh->vertexBuffer, 0, mesh->stride);
    if (int32_t(mesh->indexCount) > 0) pgl::SetIndices(g, device, mesh->indexBuffer);
}
TITLE_FUNCTION(0x8215c148, BindBuiltinVertexFormat);

// The format must come from GetBuiltinStreamVertexFormat, since its code field drives the walk.
// The mesh needs a buffer for each component the code names; none is checked here.
void ApplyBuiltinGpuBuffer(Guest& g, GuestPtr<VertexFormat> format, GuestPtr<StreamMeshPart> mesh) {
    const uint32_t device = ThePlatformDevice();
    pgl::SetVertexDeclaration(g, device, format->declaration);
    if (!mesh) return;
    // The mesh's buffer of each component, in bit order.
    auto buffer_of = [&](uint32_t bit) -> uint32_t {
        switch (bit) {
            case 0:
                return mesh->position;
            case 1:
                return mesh->normal;
            case 2:
                return mesh->colour;
            case 11:
                return mesh->tangent;
            case 12:
                return mesh->binormal;
            case 13:
                return mesh->blendIndices;
            case 14:
                return mesh->blendWeights;
            default:
                return mesh->texCoords[bit - 3];
        }
    };
    const uint32_t code = format->code;
    uint32_t stream = 0;
    for (uint32_t bit = 0; bit < 16; ++bit) {
        if (!(code & (1u << bit))) continue;
        if ((1u << bit) == kForbiddenBit) {
            Assert(g, 0);
            continue;
        }
        // Each buffer holds one component, so the stride is that component's size. Code 9 binds
        // the position buffer to stream 0 with stride 12 and texCoords[0] to stream 1 with stride
        // 8.
        pgl::SetStreamSource(g, device, stream++, buffer_of(bit), 0, ComponentOf(bit).size);
    }
    if (int32_t(mesh->indexCount) > 0) pgl::SetIndices(g, device, mesh->indexBuffer);
}
TITLE_FUNCTION(0x8215c510, ApplyBuiltinGpuBuffer);

// Forgets the entries without freeing them, so it belongs before the first request or after
// ReleaseVertexFormats.
void InitVertexFormatCaches(Guest&) {
    BuiltinCache().fill(0);
    StreamCache().fill(0);
}
TITLE_FUNCTION_SYNTHETIC(InitVertexFormatCaches);

void ReleaseVertexFormats(Guest& g) {
    FreeCache(g, BuiltinCache());
    FreeCache(g, StreamCache());
}
TITLE_FUNCTION_SYNTHETIC(ReleaseVertexFormats);

void CreateResourceLock(Guest& g) {
    // Creating only when the word is 0 lets SetResourceLock call this on each use and still keep
    // the same lock.
    if (!Load32(gfx_data::kFrameResourceLock)) Store32(gfx_data::kFrameResourceLock, CreateLock(g));
}
TITLE_FUNCTION_SYNTHETIC(CreateResourceLock);

void SetResourceLock(Guest& g, bool lock) {
    CreateResourceLock(g);
    const uint32_t resource_lock = Load32(gfx_data::kFrameResourceLock);
    if (lock)
        Lock(g, resource_lock, 1);
    else
        Unlock(g, resource_lock);
}
TITLE_FUNCTION_SYNTHETIC(SetResourceLock);

void DestroyResourceLock(Guest& g) {
    if (uint32_t lock = Load32(gfx_data::kFrameResourceLock)) DestroyLock(g, lock);
    // The cleared word makes a later SetResourceLock create a new lock rather than use the
    // destroyed one.
    Store32(gfx_data::kFrameResourceLock, 0);
}
TITLE_FUNCTION_SYNTHETIC(DestroyResourceLock);

}  // namespace title
