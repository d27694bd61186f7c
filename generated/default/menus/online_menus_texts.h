#pragma once
// Title data of the quit-and-return scene, the online play menus, the online
// user prompt and the audio levels: button and child identifiers, the
// caption key and the two level scales. The title image gives them no
// address, so they lie in a block of the scene region of their own, one
// 64-byte slot per text.

#include <cstdint>

#include "generated/default/scenes/scenes_data.h"

namespace title {

namespace online_menus_data {
constexpr uint32_t kOnlineMenusDataBase = scenes_data::kSceneDataBase + 0xA800;
// Floats: a level times the control scale is a control value, a control
// value times the level scale a level.
constexpr uint32_t kLevelControlScale = kOnlineMenusDataBase;
constexpr uint32_t kLevelScale = kOnlineMenusDataBase + 4;
constexpr uint32_t kOnlineMenusTexts = kOnlineMenusDataBase + 0x40;
constexpr uint32_t kOnlineMenusTextStride = 64;
// The online manager's operations as these scenes use them: host (user,
// mask, first count, second count), join (user, mask), select user (user).
constexpr uint32_t kHostOperation = 1;
constexpr uint32_t kJoinOperation = 2;
constexpr uint32_t kSelectUserOperation = 7;
}  // namespace online_menus_data

enum class OnlineMenuText : uint32_t {
    // The quit, return and marketplace scene.
    kQuitButtonId,
    kReturnButtonId,
    kMarketplaceButtonId,
    kNoInitData,  // narrow
    // The online play menus.
    kHostAId,
    kJoinAId,
    kJoinBId,
    kHostBId,
    kCaptionButtonId,  // the first menu's user button
    kUserButtonId,     // the second menu's
    kCaptionKey,
    kNoSelectionRecord,  // narrow
    // The online user prompt.
    kPromptFirstChildId,
    kPromptSecondChildId,
    kPromptUserButtonId,
    // The audio levels.
    kLevel1ControlId,
    kLevel0ControlId,
    kCount,
};

constexpr uint32_t OnlineMenuTextAddress(OnlineMenuText text) {
    return online_menus_data::kOnlineMenusTexts + online_menus_data::kOnlineMenusTextStride * uint32_t(text);
}

}  // namespace title
