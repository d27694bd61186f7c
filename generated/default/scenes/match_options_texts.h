#pragma once
// The match options scene's own title data: its three factor constants and
// the two schedule factors, the option-1 item text table, and its texts
// (child identifiers, string keys, formats, indicator texts, the next scene's
// file), one 64-byte slot a text.

#include <cstdint>

#include "generated/default/scenes/scenes_data.h"

namespace title {

namespace match_options_data {
constexpr uint32_t kBase = scenes_data::kSceneDataBase + 0x14000;
constexpr uint32_t kFactorConstants = kBase;  // three floats, by factor-list index
constexpr uint32_t kScheduleFactorK1 = kBase + 0x0C;
constexpr uint32_t kScheduleFactorK2 = kBase + 0x10;
// Three words: the option-1 item texts looked up by the last start-up.
constexpr uint32_t kOption1ItemTexts = kBase + 0x20;
constexpr uint32_t kTexts = kBase + 0x100;
constexpr uint32_t kTextStride = 64;
}  // namespace match_options_data

constexpr uint32_t kMatchOptionsChildren = 19;
constexpr uint32_t kOption1Items = 3;

enum class MatchOptionsText : uint32_t {
    kFirstChildId,  // the nineteen child identifiers in field order
    kOption1Key0 = kFirstChildId + kMatchOptionsChildren,
    kOption1Key1,
    kOption1Key2,
    kScheduleFactorKey,
    kOnlineFactorKey,
    kMode2FactorKey,
    kLeaveKey,
    kFirstTeamFormat,
    kSecondTeamFormat,
    kIndicatorText1,
    kIndicatorText2,
    kNextSceneFile,
    kCount,
};

constexpr uint32_t MatchOptionsTextAddress(MatchOptionsText text) {
    return match_options_data::kTexts + match_options_data::kTextStride * uint32_t(text);
}
constexpr uint32_t MatchOptionsChildId(uint32_t child) {
    return MatchOptionsTextAddress(MatchOptionsText(uint32_t(MatchOptionsText::kFirstChildId) + child));
}
static_assert(match_options_data::kTexts +
                  match_options_data::kTextStride * uint32_t(MatchOptionsText::kCount) <=
              match_options_data::kBase + 0xF00);

}  // namespace title
