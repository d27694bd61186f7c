#pragma once
// The console graphics library's calls that the title's graphics layer makes.
// Objects are guest blocks (pgl_types.h); handles are their guest addresses.
// Every call is logged by the recorder (pgl_recorder.h) with the calling guest
// thread; a bad handle is logged and flagged, never followed.
//
// Draws are recorded, not rasterised. Surfaces carry the colour of their last
// clear, a resolve copies the bound colour target's colour into a texture, and
// Present (pgl_present.h) shows that texture's colour.

#include <cstdint>
#include <string_view>

#include "generated/default/sdk/gfx/pgl_types.h"
#include "generated/default/title_function.h"

namespace title::pgl {

// The identity of the calling guest thread, as the device's owner word holds it.
uint32_t CurrentGuestThread(Guest& g);

// Device and ownership --------------------------------------------------------

// Writes the number of quality levels of `multisample` for `format` (1) to
// `quality_levels_out`; kOk.
uint32_t CheckDeviceMultiSampleType(Guest& g, uint32_t adapter, uint32_t device_type, uint32_t format,
                                    uint32_t windowed, uint32_t multisample, uint32_t quality_levels_out);
// Makes a device from the 124-byte presentation parameters and stores it at
// `device_out`; kOk, or an error code with 0 stored. The device starts with a
// default colour and depth surface of the back buffer's size bound.
uint32_t CreateDevice(Guest& g, uint32_t adapter, uint32_t device_type, uint32_t window, uint32_t behaviour,
                      GuestPtr<PresentParameters> parameters, uint32_t device_out);
// Records the calling thread as the device's owner; the release clears it
// after a memory barrier.
void AcquireThreadOwnership(Guest& g, uint32_t device);
void ReleaseThreadOwnership(Guest& g, uint32_t device);

// Every object -------------------------------------------------------------------

// Reference counts: AddRef returns the new count, Release the remaining one. At
// 0 the object and what it owns are freed. A bad handle answers 0.
uint32_t AddRef(Guest& g, uint32_t object);
uint32_t Release(Guest& g, uint32_t object);

// Textures and surfaces ---------------------------------------------------------

// A texture with its pixels in guest memory (all levels, rows packed, zeroed),
// or 0. `levels` 0 makes the full chain down to 1 x 1.
uint32_t CreateTexture(Guest& g, uint32_t width, uint32_t height, uint32_t depth, uint32_t levels,
                       uint32_t usage, uint32_t format, uint32_t pool, uint32_t type);
// Locks one level: writes {pitch, guest address of the level} to `locked_out`.
uint32_t LockTextureRect(Guest& g, uint32_t texture, uint32_t level, uint32_t locked_out, uint32_t rect,
                         uint32_t flags);
void UnlockTextureRect(Guest& g, uint32_t texture, uint32_t level);

// Tiles of surface memory a surface of that size takes (80 x 16 pixels of 4
// bytes each; multisampling doubles the height, 4x also the width; 64-bit
// formats take two tiles).
uint32_t SurfaceTileCount(uint32_t width, uint32_t height, uint32_t format, uint32_t multisample);
// A colour or depth-stencil surface at the parameters' surface-memory base, or 0.
uint32_t CreateSurface(Guest& g, uint32_t width, uint32_t height, uint32_t format, uint32_t multisample,
                       GuestPtr<SurfaceParameters> parameters);
// Bytes of surface memory the surface takes (0 for a bad handle).
uint32_t GetSurfaceSize(Guest& g, uint32_t surface);

// Buffers --------------------------------------------------------------------------

uint32_t CreateVertexBuffer(Guest& g, uint32_t device, uint32_t length, uint32_t usage, uint32_t pool);
uint32_t CreateIndexBuffer(Guest& g, uint32_t device, uint32_t length, uint32_t usage, uint32_t format,
                           uint32_t pool);
// Guest address of [offset, offset + size) of the contents (size 0: to the
// end), or 0 when the range is outside the buffer.
uint32_t LockVertexBuffer(Guest& g, uint32_t buffer, uint32_t offset, uint32_t size, uint32_t flags);
void UnlockVertexBuffer(Guest& g, uint32_t buffer);
uint32_t LockIndexBuffer(Guest& g, uint32_t buffer, uint32_t offset, uint32_t size, uint32_t flags);
void UnlockIndexBuffer(Guest& g, uint32_t buffer);

// Declarations and shaders ------------------------------------------------------

// From 12-byte elements ended by an element of stream 0xFF (at most 64 before
// it), or 0.
uint32_t CreateVertexDeclaration(Guest& g, uint32_t device, uint32_t elements);
// From an opaque compiled blob; the library keeps its size and a hash. 0 for
// an empty blob.
uint32_t CreateVertexShader(Guest& g, uint32_t device, uint32_t data, uint32_t size);
uint32_t CreatePixelShader(Guest& g, uint32_t device, uint32_t data, uint32_t size);
// The game file a shader's blob was read from: the window's refusal of the
// blob names it.
void SetShaderFile(uint32_t shader, std::string_view file);

// State -------------------------------------------------------------------------------

void SetRenderState(Guest& g, uint32_t device, RenderState state, uint32_t value);
void SetViewport(Guest& g, uint32_t device, GuestPtr<Viewport> viewport);
void SetRenderTarget(Guest& g, uint32_t device, uint32_t index, uint32_t surface);
void SetDepthStencilSurface(Guest& g, uint32_t device, uint32_t surface);
// Binds a texture (0 unbinds) to stage 0..15 and marks its fetch constant dirty.
void SetTexture(Guest& g, uint32_t device, uint32_t stage, uint32_t texture);
// Edits one field of a stage's fetch constant and marks it dirty.
void EditFetchField(Guest& g, uint32_t device, uint32_t stage, FetchField field, uint32_t value);
// The fetch constant's six words: 0 texture, 1 format, 2 width - 1 | (height - 1) << 16,
// 3 addressing (clamp u bits 0-2, v 3-5, w 6-8), 4 filters (mag 0-2, min 3-5,
// mip 6-8, max anisotropy 12-15), 5 zero.
uint32_t FetchFieldValue(Guest& g, uint32_t device, uint32_t stage, FetchField field);

// Copies `count` registers (four floats each) from `data` at the call, starting
// at `start`, and marks the groups of `dirty_mask` (bit 63 - g for group g).
// Registers past the file (256 vertex, 128 pixel) are dropped and the call is
// flagged; nothing is written past the file.
void SetVertexShaderConstantF(Guest& g, uint32_t device, uint32_t start, uint32_t data, uint32_t count,
                              uint64_t dirty_mask);
void SetPixelShaderConstantF(Guest& g, uint32_t device, uint32_t start, uint32_t data, uint32_t count,
                             uint64_t dirty_mask);
void SetVertexShader(Guest& g, uint32_t device, uint32_t shader);
void SetPixelShader(Guest& g, uint32_t device, uint32_t shader);
void SetVertexDeclaration(Guest& g, uint32_t device, uint32_t declaration);
void SetStreamSource(Guest& g, uint32_t device, uint32_t stream, uint32_t buffer, uint32_t offset,
                     uint32_t stride);
void SetIndices(Guest& g, uint32_t device, uint32_t index_buffer);

// Draws and clears -------------------------------------------------------------------

// Draws `vertex_count` vertices of `stride` bytes from guest memory, copied at the call.
void DrawPrimitiveUP(Guest& g, uint32_t device, uint32_t primitive, uint32_t vertex_count, uint32_t data,
                     uint32_t stride);
// The command-buffer call issued before a buffer draw.
void PreDraw(Guest& g, uint32_t device, uint32_t argument);
// Draws from stream 0 and the index buffer; the vertices used are copied at the call.
void DrawIndexedPrimitive(Guest& g, uint32_t device, uint32_t primitive, uint32_t base_vertex,
                          uint32_t first_index, uint32_t index_count);
void DrawPrimitive(Guest& g, uint32_t device, uint32_t primitive, uint32_t first_vertex,
                   uint32_t vertex_count);
// Clears the bound colour targets named by flags bits 0-3 to `color`
// (A8R8G8B8) and the depth-stencil surface (0x10, 0x20).
void Clear(Guest& g, uint32_t device, uint32_t rect_count, uint32_t rects, uint32_t flags, uint32_t color,
           float depth, uint32_t stencil);
// Copies the bound colour target 0 into `destination` (a texture).
void Resolve(Guest& g, uint32_t device, uint32_t flags, uint32_t source_rect, uint32_t destination,
             uint32_t dest_point, uint32_t level, uint32_t slice, uint32_t clear_values, float depth,
             uint32_t stencil, uint32_t parameters);
// Tiled passes: drawn in one pass here; the end resolves like Resolve and
// answers kOk.
void BeginTiling(Guest& g, uint32_t device, uint32_t flags, uint32_t tile_count, uint32_t tile_rects,
                 uint32_t clear_values, float depth, uint32_t stencil);
uint32_t EndTiling(Guest& g, uint32_t device, uint32_t flags, uint32_t resolve_rects, uint32_t destination,
                   uint32_t clear_values, float depth, uint32_t stencil, uint32_t parameters);

// Frame -------------------------------------------------------------------------------

// Writes {words used, words total} of the command buffer to `out`.
void GetCommandBufferUsage(Guest& g, uint32_t device, uint32_t out);
// Submits what was recorded: waits for ring space through the ring wait
// (reached through the function table), then the GPU finishes it at once.
void KickOff(Guest& g, uint32_t device, uint32_t flags);
// Puts every binding back: colour targets and depth to the device's own
// surfaces, then shaders, declaration, indices, textures and streams to none.
void UnbindAll(Guest& g, uint32_t device);
// Waits until the GPU has finished, polling through the GPU poll (reached
// through the function table); gives up after a second.
void BlockUntilIdle(Guest& g, uint32_t device);

}  // namespace title::pgl
