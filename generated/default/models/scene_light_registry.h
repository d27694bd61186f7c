#pragma once
// The scene-light registry: up to 64 lights, read once from the light
// definition file when the render manager initialises, found by name,
// updated once per rendered frame, and destroyed with the render manager,
// which owns the record and the global.

#include <cstdint>

#include "generated/default/gfx/render_stopwatch.h"
#include "generated/default/models/models_data.h"
#include "generated/default/models/scene_light.h"
#include "generated/default/render/game_string.h"
#include "generated/default/title_function.h"

namespace title {

using SceneLightRegistryPtr = GuestPtr<PtrTable64>;

// The registry, made on first use; 0 only when it could not be allocated.
SceneLightRegistryPtr GetSceneLightRegistry(Guest& g);
// The registry when one exists, without making one.
inline SceneLightRegistryPtr ExistingSceneLightRegistry() {
    return SceneLightRegistryPtr(Load32(models_data::kSceneLightRegistryGlobal));
}
// A new light, added to the registry while it has room; 0 (and nothing
// registered) when it could not be allocated.
SceneLightPtr CreateSceneLight(Guest& g);
// Stores the light in the first empty slot; a full registry (or a null light) takes nothing.
void AddSceneLight(Guest& g, SceneLightRegistryPtr registry, SceneLightPtr light);
SceneLightPtr GetNthSceneLight(Guest& g, SceneLightRegistryPtr registry, int32_t n);
// The first light, in slot order, whose name is not empty and equals `name`; 0 for an empty name.
SceneLightPtr FindSceneLight(Guest& g, SceneLightRegistryPtr registry, GuestPtr<GameString> name);
// Destroys and frees every light and empties the slots.
void ClearSceneLightRegistry(Guest& g, SceneLightRegistryPtr registry);
// Clears the registry and frees its slot block; the caller frees the record.
void DestroySceneLightRegistry(Guest& g, SceneLightRegistryPtr registry);
void UpdateSceneLights(Guest& g, SceneLightRegistryPtr registry, float dt);
// Reads the light definition file at `path`, adding its lights through
// CreateSceneLight (the registry argument is not used): 1, or 0 when a
// light's definition was refused and reading stopped there.
uint32_t LoadSceneTransformTrees(Guest& g, SceneLightRegistryPtr registry, GuestPtr<GameString> path);

}  // namespace title
