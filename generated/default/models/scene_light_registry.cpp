#include "generated/default/models/scene_light_registry.h"

#include "generated/default/core/alloc.h"
#include "generated/default/render/game_string.h"

namespace title {

SceneLightRegistryPtr GetSceneLightRegistry(Guest& g) {
    if (Load32(kSceneLightRegistryGlobal) == 0)
        Store32(kSceneLightRegistryGlobal, AllocTracked(g, sizeof(SceneLightRegistry)));
    return SceneLightRegistryPtr(Load32(kSceneLightRegistryGlobal));
}
TITLE_FUNCTION(0x82121340, GetSceneLightRegistry);

SceneLightRegistryPtr ExistingSceneLightRegistry() {
    return SceneLightRegistryPtr(Load32(kSceneLightRegistryGlobal));
}

void DestroySceneLightRegistry(Guest& g, SceneLightRegistryPtr registry) {
    if (!registry) return;
    FreeTracked(g, registry->loadedPath);
    registry->loadedPath = 0u;
    registry->count = 0u;
}
TITLE_FUNCTION(0x821216b0, DestroySceneLightRegistry);

void UpdateSceneLights(Guest&, SceneLightRegistryPtr registry, float) {
    if (registry) registry->steps = uint32_t(registry->steps) + 1;
}
TITLE_FUNCTION(0x82121770, UpdateSceneLights);

void LoadSceneTransformTrees(Guest& g, SceneLightRegistryPtr registry, uint32_t path) {
    if (!registry || path == 0) return;
    FreeTracked(g, registry->loadedPath);
    registry->loadedPath = DuplicateString(g, GuestPtr<GameString>(path)->chars);
}
TITLE_FUNCTION(0x821217e0, LoadSceneTransformTrees);

}  // namespace title
