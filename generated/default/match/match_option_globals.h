#pragma once
// The match option globals: what the options text set for the coming match,
// kept between matches, and the options reader's section word.

#include <cstdint>

#include "generated/default/match/match_record.h"

namespace title {

inline constexpr uint32_t kOptionRosterIndex = 0x822c4644;  // s32: roster record the player keys write
inline constexpr uint32_t kOptionCurrentTeam = 0x822c4648;  // s32: team the team keys write
// kPad0SideWord and kPad1SideWord (match_record.h) follow at 0x822c464c and 0x822c4650.
inline constexpr uint32_t kOptionPeriodMinutes = 0x822c465c;  // s32
inline constexpr uint32_t kOptionFloat = 0x822c4660;          // f32
inline constexpr uint32_t kOptionWord = 0x822c4664;           // s32
inline constexpr uint32_t kOptionByte = 0x822c4668;
inline constexpr uint32_t kOptionByteB = 0x822c4669;
inline constexpr uint32_t kOptionSectionWord = 0x822c466c;  // s32: one of OptionSection

enum OptionSection : int32_t {
    kOptionSectionNone = 0,
    kOptionSectionMatch = 1,
    kOptionSectionPad0 = 2,
    kOptionSectionPad1 = 3,
    kOptionSectionTeam = 4,
    kOptionSectionPlayer = 5,
};

inline constexpr int32_t kDefaultPeriodMinutes = 12;

}  // namespace title
