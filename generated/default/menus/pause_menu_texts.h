#pragma once
// The pause menu's title data: its button and child identifiers, the scene
// files it opens and its message text keys, one 64-byte slot a text in a
// block of the scene region of their own. Button H and the online scene file
// are the main menu's (main_menu_texts.h).

#include <cstdint>

#include "generated/default/scenes/scenes_data.h"

namespace title {

namespace pause_menu_data {
constexpr uint32_t kPauseMenuTexts = scenes_data::kSceneDataBase + 0x17800;
constexpr uint32_t kPauseMenuTextStride = 64;
}  // namespace pause_menu_data

enum class PauseMenuText : uint32_t {
    kButtonQ,  // quit the match
    kButtonS,  // substitutions; also the substitution button child
    kButtonA,  // auxiliary scene
    kButtonO,  // online scene
    kButtonN,  // the button's own navigation; also the navigation button child
    kButtonP,  // further pause scene
    kButtonV,  // achievements
    kButtonR,  // resume
    kHintId,
    kSubstitutionSceneFile,
    kAuxSceneFile,
    kPauseExtraSceneFile,
    kQuitMatchKey,
    kPendingLineupKey,
    kOnlineRequiredKey,
    kNoInitData,  // narrow
    kCount,
};

constexpr uint32_t PauseMenuTextAddress(PauseMenuText text) {
    return pause_menu_data::kPauseMenuTexts + pause_menu_data::kPauseMenuTextStride * uint32_t(text);
}

}  // namespace title
