#pragma once
// The in-match overlay scene: its class and the methods the overlay entry
// points of the front end call on its title object. Until the overlay scene is
// built the methods only record their arguments (hud_scene_standin.cpp), so
// the entry points and the match run, and tests can see what reached the
// overlay.

#include <cstdint>
#include <string>
#include <vector>

#include "generated/default/scenes/scene_object.h"

namespace title {

namespace scenes_data {
// The element handle of the overlay scene while it exists, 0 otherwise. The
// overlay stores it when it is created and clears it when it is destroyed.
constexpr uint32_t kOverlaySceneHandle = 0x822c4684;
}  // namespace scenes_data

inline uint32_t OverlaySceneHandle() { return Load32(scenes_data::kOverlaySceneHandle); }

struct HudScene {
    KEL_SCENE_CLASS_MEMBERS(976);
    // values: side 0 and side 1 interleaved in five pairs.
    static void RefreshAllPanels(Guest& g, uint32_t overlay, int32_t value, int32_t a0, int32_t b0,
                                 int32_t a1, int32_t b1, int32_t a2, int32_t b2, int32_t a3, int32_t b3,
                                 int32_t a4, int32_t b4);
    static void RefreshAllPanelsOther(Guest& g, uint32_t overlay, int32_t value, int32_t a0, int32_t b0,
                                      int32_t a1, int32_t b1, int32_t a2, int32_t b2, int32_t a3, int32_t b3,
                                      int32_t a4, int32_t b4);
    static void SetOverlayValue(Guest& g, uint32_t overlay, int32_t value);
    static void SetSimulationEventValues(Guest& g, uint32_t overlay, uint8_t flag, int32_t a, int32_t b,
                                         int32_t c);
    static void ShowActionEvent(Guest& g, uint32_t overlay, int32_t side, int32_t a, int32_t b, int32_t c,
                                int32_t d, int32_t e);
    // key: a wide string key of the front-end string table.
    static void ShowNamedPanel(Guest& g, uint32_t overlay, uint32_t key);
    static void ShowPlayerAction(Guest& g, uint32_t overlay, int32_t a, int32_t b, int32_t c);
    static void ShowSidePanel(Guest& g, uint32_t overlay, int32_t side, int32_t value);
    static void UpdateActionPanel(Guest& g, uint32_t overlay);
    // The team-choice notice: side flag (side != 0), possession flag, the value chosen (0..3).
    static void ShowTeamChoice(Guest& g, uint32_t overlay, int32_t side_flag, int32_t possession,
                               int32_t value);
    // The final result: the two sides' points, the period index and two flags.
    static void ShowMatchResult(Guest& g, uint32_t overlay, int32_t points0, int32_t points1, int32_t period,
                                int32_t a, int32_t b);
};

void HudSceneUpdateTexts(Guest& g, uint32_t overlay);
void HudShowEventText(Guest& g, uint32_t overlay, int32_t value);

// What the overlay methods were called with, in call order (the stand-in's record).
struct HudSceneCall {
    std::string method;
    uint32_t overlay;
    std::vector<int32_t> arguments;
    bool operator==(const HudSceneCall&) const = default;
};
std::vector<HudSceneCall>& HudSceneCalls();

}  // namespace title
