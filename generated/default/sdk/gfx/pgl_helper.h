#pragma once
// The graphics helper library: textures by description or from an image file
// in memory, and shader constant tables.

#include <cstdint>

#include "generated/default/sdk/gfx/pgl_types.h"
#include "generated/default/title_function.h"

namespace title::pgl::helper {

// Size and format of an image file as its header gives them.
struct ImageFileInfo {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 0;
    uint32_t levels = 1;
};
// Reads a PNG, JPEG or DDS header from guest memory; false when the bytes are
// none of these or the header is cut short.
bool ReadImageFileInfo(uint32_t data, uint32_t size, ImageFileInfo& info);

// A texture stored at `texture_out` (0 on failure); kOk or an error code.
uint32_t CreateTexture(Guest& g, uint32_t device, uint32_t width, uint32_t height, uint32_t levels,
                       uint32_t usage, uint32_t format, uint32_t pool, uint32_t texture_out);

// A texture for an image file in memory. Width, height and levels of 0 or
// 0xFFFFFFFF, and format kFormatUnknown, take the file's own. The file's
// first level fills the texture's first when the two agree in size and format
// (PNG and JPEG decoded; nothing is resampled or converted). The filters,
// colour key, source information and palette are recorded only.
uint32_t CreateTextureFromFileInMemory(Guest& g, uint32_t device, uint32_t data, uint32_t size,
                                       uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                       uint32_t format, uint32_t pool, uint32_t filter, uint32_t mip_filter,
                                       uint32_t color_key, uint32_t source_info, uint32_t palette,
                                       uint32_t texture_out);

// The constant table of a compiled shader blob, stored at `table_out`; kOk or
// an error code. It names no constants: the title's shaders are not available.
uint32_t GetShaderConstantTable(Guest& g, uint32_t data, uint32_t size, uint32_t table_out);

}  // namespace title::pgl::helper
