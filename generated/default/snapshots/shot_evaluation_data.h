#pragma once
// Where the shot evaluation's constants live (snapshots' title-data region).

#include <cstdint>

namespace title::shot_data {

inline constexpr uint32_t kBase = 0x846C3000;
inline constexpr uint32_t kMinDistance = kBase + 0x00;        // DMIN
inline constexpr uint32_t kMaxDistance = kBase + 0x04;        // DMAX
inline constexpr uint32_t kBaseLoss = kBase + 0x08;           // C0
inline constexpr uint32_t kLossFactor1 = kBase + 0x0C;        // S1
inline constexpr uint32_t kLossFactor2 = kBase + 0x10;        // S2
inline constexpr uint32_t kSteepRatio = kBase + 0x14;         // STEEP
inline constexpr uint32_t kSideFactor = kBase + 0x18;         // SIDE, also the release scale A
inline constexpr uint32_t kFarDistance2 = kBase + 0x1C;       // FAR2
inline constexpr uint32_t kFarChance = kBase + 0x20;          // FARCHANCE
inline constexpr uint32_t kLeadPenalty = kBase + 0x24;        // LEAD
inline constexpr uint32_t kFlagBonus = kBase + 0x28;          // BONUSFLAG
inline constexpr uint32_t kOptionBonusFactor = kBase + 0x2C;  // BONUSOPT
inline constexpr uint32_t kBasketDistance = kBase + 0x30;     // B
inline constexpr uint32_t kOne = kBase + 0x34;
inline constexpr uint32_t kInsideBonus = kBase + 0x40;        // five floats
inline constexpr uint32_t kBeyondBonus = kBase + 0x60;        // five floats
inline constexpr uint32_t kLevelRangeMessage = kBase + 0x80;  // level (%d)

}  // namespace title::shot_data
