#pragma once
// The main menu's title data: its nine button identifiers, the follow-up
// scene files, the message text keys and the online hub's init value. The
// title image gives them no address, so they lie in a block of the scene
// region of their own, one 64-byte slot per text.

#include <cstdint>

#include "generated/default/scenes/scenes_data.h"

namespace title {

namespace main_menu_data {
constexpr uint32_t kMainMenuDataBase = scenes_data::kSceneDataBase + 0xA000;
// The word handed to the online hub scene as its init data.
constexpr uint32_t kOnlineHubInitValue = kMainMenuDataBase;
constexpr uint32_t kMainMenuTexts = kMainMenuDataBase + 0x40;
constexpr uint32_t kMainMenuTextStride = 64;
}  // namespace main_menu_data

enum class MainMenuText : uint32_t {
    kButtonA,  // buttons A to I follow in order
    kButtonB,
    kButtonC,
    kButtonD,
    kButtonE,
    kButtonF,
    kButtonG,
    kButtonH,
    kButtonI,
    kSelectionSceneFile,  // also the online play menus' follow-up
    kOnlineSceneFile,
    kExtrasSceneFile,
    kOnlineHubSceneFile,
    kQuitKey,
    kOnlineRequiredKey,
    kOnlineRequiredKey2,
    kPrivilegeKey,
    kBadPendingKind,  // narrow: a pending action of an unknown kind
    kCount,
};

constexpr uint32_t MainMenuTextAddress(MainMenuText text) {
    return main_menu_data::kMainMenuTexts + main_menu_data::kMainMenuTextStride * uint32_t(text);
}

}  // namespace title
