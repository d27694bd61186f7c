#pragma once
// The scene-light registry as the render manager uses it: made on first use,
// stepped once per render frame, filled from the transform-tree file, and
// destroyed by the manager's teardown.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct SceneLightRegistry {
    be<uint32_t> count;       // registered lights
    be<uint32_t> steps;       // frames stepped
    be<uint32_t> loadedPath;  // the last transform-tree file read, a copy
    be<uint32_t> reserved;
};

inline constexpr uint32_t kSceneLightRegistryGlobal = 0x840dd720;

using SceneLightRegistryPtr = GuestPtr<SceneLightRegistry>;

SceneLightRegistryPtr GetSceneLightRegistry(Guest& g);
// The registry when one exists, without making one.
SceneLightRegistryPtr ExistingSceneLightRegistry();
// Destroys the registry's members; the caller frees the registry and clears the global.
void DestroySceneLightRegistry(Guest& g, SceneLightRegistryPtr registry);
void UpdateSceneLights(Guest& g, SceneLightRegistryPtr registry, float step);
void LoadSceneTransformTrees(Guest& g, SceneLightRegistryPtr registry, uint32_t path);

}  // namespace title
