#pragma once
// The team selection's globals and texts: the scene instance word, the
// record of its application callbacks, and its identifiers, formats, keys,
// animation names and scene files, one 40-byte slot each (wide texts of at
// most 19 characters, narrow ones of at most 39).

#include <cstdint>

#include "generated/default/scenes/scenes_data.h"

namespace title {

namespace selection_data {
constexpr uint32_t kSelectionDataBase = scenes_data::kSceneDataBase + 0x13000;
// The live MenuScene06 object, 0 when none.
constexpr uint32_t kSelectionInstance = kSelectionDataBase;
// The scene whose four application callbacks are registered (0 when none),
// and one bit a list for those that are.
constexpr uint32_t kAppCallbackOwner = kSelectionDataBase + 4;
constexpr uint32_t kAppCallbackBits = kSelectionDataBase + 8;
constexpr uint32_t kSelectionTexts = kSelectionDataBase + 0x100;
constexpr uint32_t kSelectionTextStride = 40;
}  // namespace selection_data

enum class SelectionText : uint32_t {
    kChild0Id,  // children 0 to 29 follow in order
    kLocalConfirmHintId = kChild0Id + 30,
    kItemMarker,    // found in an item's identifier, the code follows it
    kCodeFormat,    // the code from the text after the marker (3 characters)
    kItemIdFormat,  // an item's identifier from a team's short name
    kVisualPrefix,  // the start of an item visual's identifier, the code follows it
    kOwnerLabelId,  // the owner label inside an item's visual
    kOwnerFormatA,  // the owner label of side A's cursor, from the code
    kOwnerFormatB,
    kFixedOwnerText,  // an item nobody holds
    kLabelFormatA,    // a side's code label, from the code
    kLabelFormatB,
    kHeadingFormatA,  // the first heading, from side A's default code
    kHeadingFormatB,
    kSideBOfflineText,  // side B's label while nobody plays it
    kDefaultCodeA,
    kDefaultCodeB,
    kStatusKey,
    kWaitKey,
    kReadyKey,
    kChooseKey,
    kReleaseKey,
    kJoinKey,
    kBusyKey,
    kIdleKey,
    kPeerLeftKey,
    kLayoutMessageKey,
    kMemberFirstText,
    kMemberSecondText,
    kSecondModeKey,  // the text of children 23 and 24 once a second player joins
    kSecondLabelFormat,
    kSecondCodeFormat,
    kIdleAnimation,
    kCursorAnimation,
    kItemConfirmAnimation,
    kHoldAnimation,
    kMarkConfirmAnimation,
    kMarkReleaseAnimation,
    kButton1Id,  // buttons 1 to 6 follow in order
    kButton4TargetId = kButton1Id + 6,
    kAuxSceneFile,
    kMatchOptionsSceneFile,
    kLayoutSceneFile,
    kNextSceneFile,
    kNoInitData,     // narrow
    kPeerSelection,  // narrow: a peer's item, with its name id
    kPeerRequest,    // narrow: a peer asked for our item
    kPeerDropped,    // narrow: kind, length, sender
    kPeerBadItem,    // narrow: a name id the table has no team for
    kItemNotFound,   // narrow: no item element for a name id
    kMemberChanged,  // narrow
    kNoSideRecord,   // narrow
    kCount,
};

constexpr uint32_t SelectionTextAddress(SelectionText text) {
    return selection_data::kSelectionTexts + selection_data::kSelectionTextStride * uint32_t(text);
}
constexpr SelectionText SelectionChildId(uint32_t child) {
    return SelectionText(uint32_t(SelectionText::kChild0Id) + child);
}
constexpr SelectionText SelectionButtonId(uint32_t button) {  // 1 to 6
    return SelectionText(uint32_t(SelectionText::kButton1Id) + button - 1);
}
static_assert(SelectionTextAddress(SelectionText::kCount) <= selection_data::kSelectionDataBase + 0x1000);

}  // namespace title
