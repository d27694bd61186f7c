#pragma once
// Where the texts of the front end's mode set-up and of the scenes shown over
// the in-match overlay live (ui_modes_data.cpp lists their values). The root
// scene is the front-end start-up's base scene (scenes/scene_texts.h).

#include <cstdint>

namespace title::ui_data {

constexpr uint32_t kModeSceneFile = 0x8468c000;         // wide
constexpr uint32_t kFrontEndSceneFile = 0x8468c040;     // wide
constexpr uint32_t kNoticeSceneFile = 0x8468c080;       // wide
constexpr uint32_t kSideSceneFile = 0x8468c0c0;         // wide
constexpr uint32_t kOverlaySideSceneFile = 0x8468c100;  // wide
constexpr uint32_t kUserSceneFile = 0x8468c140;         // wide
constexpr uint32_t kModeLayoutFile = 0x8468c180;        // narrow: the loading-screen layout of a set-up
constexpr uint32_t kModeResourceList = 0x8468c1c0;      // narrow: the resources a set-up preloads

constexpr uint32_t kModeSceneInitFailedMessage = 0x8468c200;   // narrow
constexpr uint32_t kMatchSceneInitFailedMessage = 0x8468c280;  // narrow
constexpr uint32_t kOverlaySlotRangeMessage = 0x8468c300;      // narrow, takes the slot

}  // namespace title::ui_data
