#pragma once
// The console graphics library's objects as the title sees them: small guest
// blocks {magic, id, ...} that title records point at, the device block with the
// words the host's GPU hooks read, and the library's codes. Everything here is
// big-endian guest memory; the library's own bookkeeping lives on the host
// (pgl_recorder.h).

#include <cstddef>
#include <cstdint>

#include "runtime/memory/be.h"

namespace title::pgl {

// Result codes.
constexpr uint32_t kOk = 0;
constexpr uint32_t kErrorFail = 0x80004005;
constexpr uint32_t kErrorInvalidCall = 0x8876086C;
constexpr uint32_t kErrorOutOfMemory = 0x8007000E;

enum class ObjectKind : uint32_t {
    kDevice = 1,
    kTexture,
    kSurface,
    kVertexBuffer,
    kIndexBuffer,
    kVertexDeclaration,
    kVertexShader,
    kPixelShader,
    kConstantTable,
};
const char* ObjectKindName(ObjectKind kind);
// The magic word that opens every block of a kind ('PGL' and the kind number).
constexpr uint32_t MagicOf(ObjectKind kind) { return 0x50474C00u | uint32_t(kind); }

struct ObjectHeader {
    be<uint32_t> magic;
    be<uint32_t> id;  // the library's number for the object, never reused
};
static_assert(sizeof(ObjectHeader) == 8);

// Texture, surface and buffer formats the title uses.
constexpr uint32_t kFormatA8R8G8B8 = 0x18280186;        // colour surfaces, back buffer, 8888 textures
constexpr uint32_t kFormatA8R8G8B8Linear = 0x28280186;  // capability query
constexpr uint32_t kFormatFrontBuffer = 0x28280106;
constexpr uint32_t kFormatR5G6B5 = 0x28280144;
constexpr uint32_t kFormatA1R5G5B5 = 0x18280143;
constexpr uint32_t kFormatL8 = 0x28000002;
constexpr uint32_t kFormatD24S8 = 0x2D200196;
constexpr uint32_t kFormatDxt1 = 0x1A200152;
constexpr uint32_t kFormatDxt3 = 0x1A200153;
constexpr uint32_t kFormatDxt5 = 0x1A200154;
constexpr uint32_t kFormatUnknown = 0xFFFFFFFF;  // helper: take the format from the file
// Bytes per pixel of an uncompressed format, 0 for a block-compressed or unknown one.
uint32_t BytesPerPixel(uint32_t format);
bool IsBlockCompressed(uint32_t format);

constexpr uint32_t kIndexFormat16 = 1;
constexpr uint32_t kIndexFormat32 = 6;

// Presentation parameters: the 124-byte record handed to device creation.
struct PresentParameters {
    be<uint32_t> back_buffer_width;          // +0
    be<uint32_t> back_buffer_height;         // +4
    be<uint32_t> back_buffer_format;         // +8
    be<uint32_t> back_buffer_count;          // +12
    be<uint32_t> multisample_type;           // +16
    be<uint32_t> multisample_quality;        // +20
    be<uint32_t> swap_effect;                // +24
    be<uint32_t> device_window;              // +28
    be<uint32_t> windowed;                   // +32
    be<uint32_t> enable_auto_depth_stencil;  // +36
    be<uint32_t> auto_depth_stencil_format;  // +40
    be<uint32_t> flags;                      // +44
    be<uint32_t> fullscreen_refresh_rate;    // +48
    be<uint32_t> reserved52;                 // +52
    be<uint32_t> presentation_interval;      // +56
    be<uint32_t> disable_auto_back_buffer;   // +60
    uint8_t rest[60];
};
static_assert(sizeof(PresentParameters) == 124);
static_assert(offsetof(PresentParameters, auto_depth_stencil_format) == 40);
static_assert(offsetof(PresentParameters, presentation_interval) == 56);

// Fetch-constant fields of a texture stage that the title edits one at a time.
enum class FetchField : uint32_t {
    kClampU,  // 0 repeat, 2 clamp to edge
    kClampV,
    kClampW,
    kMagFilter,  // 1 linear, 4 anisotropic
    kMinFilter,
    kMipFilter,
    kMaxAnisotropy,
};
constexpr uint32_t kFetchFieldCount = 7;
constexpr uint32_t kTextureStages = 16;
constexpr uint32_t kFetchConstantWords = 6;

// The device block. The words the host's GPU hooks read sit at the offsets
// those hooks were written against.
struct DeviceBlock {
    ObjectHeader header;
    PresentParameters present_parameters;                               // +0x008, as given at creation
    uint8_t pad_0x84[0x100 - 0x84];                                     //
    be<uint32_t> fetch_constants[kTextureStages][kFetchConstantWords];  // +0x100, see pgl_device.h
    be<uint32_t> fetch_dirty;                                           // +0x280: bit s = stage s edited
    uint8_t pad_0x284[0x2A88 - 0x284];                                  //
    be<uint32_t> owner;                 // +0x2A88: guest thread that owns the device, 0 none
    be<uint32_t> pad_0x2a8c;            //
    be<uint32_t> progress_counter_ptr;  // +0x2A90: guest address of progress_counter
    be<uint32_t> progress_counter;      // +0x2A94: advanced by the GPU as it finishes work
    be<uint32_t> submitted;             // +0x2A98: progress value of the last submission
    uint8_t pad_0x2a9c[0x2ABD - 0x2A9C];
    uint8_t gpu_flags;  // +0x2ABD: bit 0x02 = the device no longer waits for the GPU
    uint8_t pad_0x2abe[0x2B00 - 0x2ABE];
    be<uint32_t> poll_progress_flag;  // +0x2B00: owner's polls count as progress
    be<uint32_t> pad_0x2b04[3];
};
static_assert(offsetof(DeviceBlock, present_parameters) == 0x8);
static_assert(offsetof(DeviceBlock, fetch_constants) == 0x100);
static_assert(offsetof(DeviceBlock, fetch_dirty) == 0x280);
static_assert(offsetof(DeviceBlock, owner) == 0x2A88);
static_assert(offsetof(DeviceBlock, progress_counter_ptr) == 0x2A90);
static_assert(offsetof(DeviceBlock, gpu_flags) == 0x2ABD);
static_assert(offsetof(DeviceBlock, poll_progress_flag) == 0x2B00);
static_assert(sizeof(DeviceBlock) == 0x2B10);

constexpr uint8_t kGpuFlagNoWait = 0x02;

// A texture: its pixels follow in guest memory, level after level, rows packed.
struct TextureBlock {
    ObjectHeader header;
    be<uint32_t> format;
    be<uint32_t> width;
    be<uint32_t> height;
    be<uint32_t> levels;
    be<uint32_t> usage;
    be<uint32_t> pool;
    be<uint32_t> data;          // guest address of level 0, 0 when it has no pixels
    be<uint32_t> data_size;     // bytes of all levels
    be<uint32_t> color;         // A8R8G8B8 colour of what was last resolved into it
    be<uint32_t> locked_level;  // level + 1 while locked, else 0
};
static_assert(sizeof(TextureBlock) == 48);

// A colour or depth-stencil surface in the GPU's surface memory. It has no
// pixels; it carries the colour of its last clear.
struct SurfaceBlock {
    ObjectHeader header;
    be<uint32_t> format;
    be<uint32_t> width;
    be<uint32_t> height;
    be<uint32_t> multisample;
    be<uint32_t> surface_base;  // in 5120-byte tiles
    be<uint32_t> size;          // bytes of surface memory it takes
    be<uint32_t> color;         // A8R8G8B8 of the last clear
    be<float> depth;            // depth of the last clear
};
static_assert(sizeof(SurfaceBlock) == 40);

// Surface-creation parameters: the surface-memory base (in tiles), then zeros.
struct SurfaceParameters {
    be<uint32_t> surface_base;
    be<uint32_t> hierarchical_z_base;
    be<uint32_t> color_exponent_bias;
};
static_assert(sizeof(SurfaceParameters) == 12);

struct BufferBlock {
    ObjectHeader header;
    be<uint32_t> length;  // bytes
    be<uint32_t> usage;
    be<uint32_t> format;  // index buffers: kIndexFormat16 or kIndexFormat32
    be<uint32_t> pool;
    be<uint32_t> data;    // guest address of the contents
    be<uint32_t> locked;  // 1 while locked
};
static_assert(sizeof(BufferBlock) == 32);

// One vertex element, in the library's published 12-byte layout.
struct VertexElement {
    be<uint16_t> stream;  // 0xFF ends the list
    be<uint16_t> offset;
    be<uint32_t> type;
    uint8_t method;
    uint8_t usage;
    uint8_t usage_index;
    uint8_t pad;
};
static_assert(sizeof(VertexElement) == 12);
constexpr uint16_t kEndStream = 0xFF;
constexpr uint32_t kMaxVertexElements = 64;  // not counting the end element

// Element types.
constexpr uint32_t kTypeFloat3 = 0x2A23B9;
constexpr uint32_t kTypeFloat2 = 0x2C23A5;
constexpr uint32_t kTypeFloat4 = 0x1A23A6;
constexpr uint32_t kTypeColor = 0x182886;  // A8R8G8B8 word
constexpr uint32_t kTypeUByte4 = 0x1A2286;
constexpr uint32_t kTypeUnused = 0xFFFFFFFF;
// Bytes of an element type, 0 for an unknown one.
uint32_t ElementTypeSize(uint32_t type);

// Element usages.
constexpr uint8_t kUsagePosition = 0;
constexpr uint8_t kUsageBlendWeight = 1;
constexpr uint8_t kUsageBlendIndices = 2;
constexpr uint8_t kUsageNormal = 3;
constexpr uint8_t kUsageTexCoord = 5;
constexpr uint8_t kUsageTangent = 6;
constexpr uint8_t kUsageBinormal = 7;
constexpr uint8_t kUsageColor = 10;

struct DeclarationBlock {
    ObjectHeader header;
    be<uint32_t> element_count;  // not counting the end element
    be<uint32_t> elements;       // guest copy of the elements, end element included
};
static_assert(sizeof(DeclarationBlock) == 16);

struct ShaderBlock {
    ObjectHeader header;
    be<uint32_t> size;  // bytes of the compiled blob
    be<uint32_t> hash_high;
    be<uint32_t> hash_low;
};
static_assert(sizeof(ShaderBlock) == 20);

struct ConstantTableBlock {
    ObjectHeader header;
    be<uint32_t> size;  // bytes of the blob it was read from
};

// Viewport record {x, y, width, height, min z, max z}.
struct Viewport {
    be<uint32_t> x;
    be<uint32_t> y;
    be<uint32_t> width;
    be<uint32_t> height;
    be<float> min_z;
    be<float> max_z;
};
static_assert(sizeof(Viewport) == 24);

// Render states the title sets; codes are the console GPU's.
enum class RenderState : uint32_t {
    kCullMode,  // 0 none, 2 and 6 the two windings
    kAlphaBlendEnable,
    kSrcBlend,  // 0 zero, 1 one, 5 one minus source colour, 6 source alpha, 7 one minus source alpha, 10 dest
                // alpha
    kDestBlend,
    kSeparateAlphaBlendEnable,
    kSrcBlendAlpha,
    kDestBlendAlpha,
    kZWriteEnable,
    kZFunc,  // 3 less or equal, 6 greater or equal, 7 always
    kFillMode,
    kAlphaTestEnable,
    kAlphaRef,
    kAlphaFunc,
};
constexpr uint32_t kRenderStateCount = 13;
const char* RenderStateName(RenderState state);

constexpr uint32_t kPrimitiveTriangleList = 4;
constexpr uint32_t kPrimitiveTriangleFan = 5;
constexpr uint32_t kPrimitiveTriangleStrip = 6;

// Clear flags: bit i clears colour target i; 0x10 depth, 0x20 stencil.
constexpr uint32_t kClearTargets = 0x0F;
constexpr uint32_t kClearDepth = 0x10;
constexpr uint32_t kClearStencil = 0x20;

constexpr uint32_t kRenderTargetSlots = 4;
constexpr uint32_t kVertexStreams = 26;
constexpr uint32_t kVertexConstantRegisters = 256;
constexpr uint32_t kPixelConstantRegisters = 128;

// Surface memory is counted in tiles of 80 x 16 four-byte pixels.
constexpr uint32_t kSurfaceTileBytes = 5120;

// The GPU-progress poll's record (guest r3 of the poll).
struct GpuPollRecord {
    be<uint32_t> device;
    be<uint32_t> reserved;
    be<uint32_t> last_value;   // progress counter last seen
    be<uint32_t> change_tick;  // tick at which it last changed
};
static_assert(sizeof(GpuPollRecord) == 16);

}  // namespace title::pgl
