#pragma once
// The simulation's part of the title-data region (0x847B0000 to 0x847B3FFF):
// the snapshot labels and field tables of the player and controller records,
// the row names of the ball's and team's tables (which lie at their image
// addresses, record_data.h) and our own reports. sim_data.cpp lists the values.

#include <cstdint>

namespace title::sim_data {

inline constexpr uint32_t kRegionBase = 0x847B0000;
inline constexpr uint32_t kTableStride = 0x100;  // field tables
inline constexpr uint32_t kNameStride = 0x20;    // row names
constexpr uint32_t Table(uint32_t k) { return kRegionBase + kTableStride * k; }
constexpr uint32_t RowNames(uint32_t k) { return kRegionBase + 0x1000 + 0x200 * k; }
constexpr uint32_t RowCount(uint32_t k) { return kRegionBase + 0x2000 + 4 * k; }
constexpr uint32_t Label(uint32_t k) { return kRegionBase + 0x2100 + 0x20 * k; }

inline constexpr uint32_t kPlayerRecord = 0;
inline constexpr uint32_t kControllerRecord = 1;
inline constexpr uint32_t kBallRecord = 2;
inline constexpr uint32_t kTeamRecord = 3;

}  // namespace title::sim_data
