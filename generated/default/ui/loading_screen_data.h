#pragma once
// Constants of the loading screens, in the title-data region.

#include <cstdint>

namespace title::loading_data {

constexpr uint32_t kFramesPerSecond = 0x8468f800;  // F: seconds to frames
constexpr uint32_t kSecondsPerFrame = 0x8468f804;  // S: frames to seconds
constexpr uint32_t kScreenWidth = 0x8468f808;      // W
constexpr uint32_t kScreenHeight = 0x8468f80c;     // H
constexpr uint32_t kProjectionNear = 0x8468f810;
constexpr uint32_t kProjectionFar = 0x8468f814;
constexpr uint32_t kImageColourScale = 0x8468f818;
constexpr uint32_t kTextDepth = 0x8468f81c;  // z of the text's position record
constexpr uint32_t kTextLineSpacing = 0x8468f820;
constexpr uint32_t kWorkerThreadName = 0x8468f840;  // narrow

}  // namespace title::loading_data
