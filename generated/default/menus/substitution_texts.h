#pragma once
// The substitution scene's own texts (identifiers, formats, animations). They
// lie in a block of the scene region of their own, one 64-byte slot a text.

#include <cstdint>

#include "generated/default/scenes/scenes_data.h"

namespace title {

namespace substitution_data {
constexpr uint32_t kSubstitutionTexts = scenes_data::kSceneDataBase + 0x17000;
constexpr uint32_t kSubstitutionTextStride = 64;
}  // namespace substitution_data

enum class SubstitutionText : uint32_t {
    kHeaderAId,
    kHeaderBId,
    kHeaderCId,
    kRow0Id,  // rows 0 to 9 follow in order
    kBackId = kRow0Id + 10,
    kHeaderAFormat,
    kHeaderBFormat,
    kHeaderCFormat,
    kNameFormat,
    kNumberFormat,
    kPickAnimation,
    kMarkedAnimation,
    kUnmarkedAnimation,
    kClearAnimation,
    kNoInitData,  // narrow
    kCount,
};

constexpr uint32_t SubstitutionTextAddress(SubstitutionText text) {
    return substitution_data::kSubstitutionTexts +
           substitution_data::kSubstitutionTextStride * uint32_t(text);
}
constexpr SubstitutionText SubstitutionRowId(uint32_t row) {
    return SubstitutionText(uint32_t(SubstitutionText::kRow0Id) + row);
}

}  // namespace title
