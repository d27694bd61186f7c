#pragma once
// Image resources: PNG and JPEG files decoded into 32-bit A, R, G, B pixels,
// DDS files taken by their header, and the texture the graphics layer makes
// from the file bytes. Corrupt or hostile data fails the load; it never ends
// the process.

#include <cstdint>

#include "generated/default/gfx/render_target.h"
#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kDdsHeaderSize = 128;
constexpr uint32_t kMinimumRowPitch = 256;

// Slot 2 of RenderTarget: nonzero when the texture was made.
uint32_t LoadImageResource(Guest& g, GuestPtr<RenderTarget> image, GuestPtr<char> name, uint32_t data,
                           uint32_t size, uint32_t heap);
// The decoders fill the image fields; each answers false when the data could
// not be decoded (corrupt, truncated, too large, or no memory for the pixels).
// An unsupported but well-formed PNG layout is not a failure: image type 0.
bool LoadPngImage(Guest& g, GuestPtr<RenderTarget> image, uint32_t data, uint32_t size, uint32_t heap);
bool LoadJpegImage(Guest& g, GuestPtr<RenderTarget> image, uint32_t data, uint32_t size, uint32_t heap);
bool LoadDdsImage(Guest& g, GuestPtr<RenderTarget> image, uint32_t data, uint32_t size);
// Copies the 128-byte header of DDS data, its fields in big-endian order.
void ReadDdsHeader(Guest& g, uint32_t copy, uint32_t data);

void GetImageInfo(Guest& g, GuestPtr<RenderTarget> image, GuestPtr<be<uint32_t>> type,
                  GuestPtr<be<uint32_t>> width, GuestPtr<be<uint32_t>> height);
void UnloadImage(Guest& g, GuestPtr<RenderTarget> image);
void DestroyRenderTarget(Guest& g, GuestPtr<RenderTarget> image);

// Row pitch of a width: 4 bytes a pixel, at least 256 bytes.
constexpr uint64_t ImageRowPitch(uint64_t width) { return width * 4 <= 255 ? kMinimumRowPitch : width * 4; }

}  // namespace title
