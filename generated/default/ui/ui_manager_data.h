#pragma once
// Where the UI manager's global and constants live.

#include <cstdint>

namespace title::ui_data {

constexpr uint32_t kUiManagerInstance = 0x822c4678;  // the manager, or 0

constexpr uint32_t kFrontEndStringTableName = 0x84688000;  // wide
constexpr uint32_t kProgressIdTable = 0x84688100;          // 30 signed words
constexpr uint32_t kProgressIdOverflowMessage = 0x84688180;
constexpr uint32_t kFrontEndOptionsFactor = 0x846881c0;  // float

}  // namespace title::ui_data
