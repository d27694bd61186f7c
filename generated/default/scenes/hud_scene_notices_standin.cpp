// Least form of the overlay's team-choice notice until it
// is built: it records its arguments and draws nothing.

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

}  // namespace title
