// Least form of the overlay's team-choice and final-result notices until they
// are built: each records its arguments and draws nothing.

#include "generated/default/scenes/hud_scene.h"

namespace title {

std::vector<HudSceneCall>& HudSceneCalls() {
    static std::vector<HudSceneCall> calls;
    return calls;
}

void HudScene::ShowTeamChoice(Guest&, uint32_t object, int32_t side_flag, int32_t possession, int32_t value) {
    HudSceneCalls().push_back({"ShowTeamChoice", object, {side_flag, possession, value}});
}
TITLE_FUNCTION_SYNTHETIC(HudScene::ShowTeamChoice);

void HudScene::ShowMatchResult(Guest&, uint32_t object, int32_t points0, int32_t points1, int32_t period,
                               int32_t a, int32_t b) {
    HudSceneCalls().push_back({"ShowMatchResult", object, {points0, points1, period, a, b}});
}
TITLE_FUNCTION_SYNTHETIC(HudScene::ShowMatchResult);

}  // namespace title
