#pragma once
// The in-match overlay's texts: the identifiers of its 234 bound children, its
// show and resume animation names, the formats it writes its texts with and
// the string-table keys it looks up. The title image gives them no address, so
// they lie in a block of the scene region of their own, one 64-byte slot each
// (wide texts of at most 31 characters).

#include <cstdint>

#include "generated/default/scenes/scenes_data.h"

namespace title {

namespace hud_data {
constexpr uint32_t kHudDataBase = scenes_data::kSceneDataBase + 0xA000;
constexpr uint32_t kHudTextStride = 64;
}  // namespace hud_data

constexpr uint32_t kHudChildCount = 234;

enum class HudText : uint32_t {
    // Children 0 to 233 come first, one identifier each in child order.
    kScoringShow = kHudChildCount,
    kScoringResume,
    kOptionShow,
    kOptionResume,
    kEventShow,
    kEventResume,
    kBoardShow,  // also played on the board frame
    kBoardResume,
    kSideValueShow,
    kSideValueResume,
    kReportShow,
    kReportResume,
    kMatchupShow,
    kMessageShow,
    kTeamFormat1,
    kTeamFormat2,
    kTeamFormat3,
    kTeamFormat4,
    kPlayerNameFormat,  // first name, last name
    kNumberFormat,      // one integer
    kKindTextFormat,    // one text
    kEmpty,             // what a missing localized text shows
    kSingularAmountKey,
    kPluralAmountKey,
    kHeadingKey0,
    kHeadingKey1,
    kDetailKey0,  // heading 0 kinds 0 to 3, then heading 1 kinds 0 to 3
    kKindKey0 = kDetailKey0 + 8,
    kKindKey1,
    kOtherKindKey,
    kMissingText,  // narrow: the report of a message key without a text
    kCount,
};

constexpr uint32_t HudTextAddress(HudText text) {
    return hud_data::kHudDataBase + hud_data::kHudTextStride * uint32_t(text);
}
constexpr uint32_t HudChildIdAddress(uint32_t child) { return HudTextAddress(HudText(child)); }

}  // namespace title
