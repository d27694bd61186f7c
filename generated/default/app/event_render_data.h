#pragma once
// Layouts of what the event presentation hands the render thread: the view
// data, the controller's object table and each event object's render data by
// kind, and the title floats those buffers are filled with.

#include <cstdint>

namespace title::event_render_data {

inline constexpr uint32_t kZero = 0x82001324;          // Z
inline constexpr uint32_t kOne = 0x8200107c;           // U
inline constexpr uint32_t kSceneScale = 0x82003818;    // K
inline constexpr uint32_t kTimeScale = 0x8200ea04;     // R
inline constexpr uint32_t kFlaggedScale = 0x8200ea48;  // F
inline constexpr uint32_t kFlaggedAlpha = 0x8200ea0c;  // A
inline constexpr uint32_t kKind2Flagged = 0x8200ea44;
inline constexpr uint32_t kKind2Plain = 0x82009fa0;
inline constexpr uint32_t kProjectionX = 0x8200ea68;  // P0
inline constexpr uint32_t kProjectionY = 0x8200ea64;  // P1
inline constexpr uint32_t kProjectionW = 0x8200386c;  // P2
inline constexpr uint32_t kColour0 = 0x820016e4;
inline constexpr uint32_t kColour1 = 0x8200ea60;
inline constexpr uint32_t kColour2 = 0x8200ea58;
inline constexpr uint32_t kColour3 = 0x8200ea50;
inline constexpr uint32_t kColour4 = 0x8200ea4c;
inline constexpr uint32_t kColour5 = 0x8200ea5c;
inline constexpr uint32_t kColour6 = 0x8200ea54;

// EventViewData
inline constexpr uint32_t kViewBusy = 12;
inline constexpr uint32_t kViewValid = 13;
inline constexpr uint32_t kViewMatrix = 20;
inline constexpr uint32_t kViewProjection = 84;
// EventObjectTable
inline constexpr uint32_t kTableHandles = 128;
inline constexpr uint32_t kTableFigureShown = 256;
// SkinnedPoseRenderData
inline constexpr uint32_t kSkinnedWorld = 4;
inline constexpr uint32_t kSkinnedWeights = 68;
inline constexpr uint32_t kSkinnedMaxWeights = 32;
inline constexpr uint32_t kSkinnedBones = 196;
inline constexpr int32_t kSkinnedMaxBones = 160;
inline constexpr int32_t kKind7MaxBones = 12;
inline constexpr uint32_t kKind2Marker = 6932;
inline constexpr int32_t kKind5Colours = 5;

}  // namespace title::event_render_data
