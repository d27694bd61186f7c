// Feeds arbitrary bytes to the scene's light definition reader as the light
// definition file: the lights and their transform trees are read into the
// scene-light registry, which is then destroyed. A definition may be refused;
// it must never crash, and destroying the registry must give back every block
// the load took.

#include <cstdint>
#include <cstdlib>

#include "fuzz/guest_world.h"
#include "generated/default/core/alloc.h"
#include "generated/default/models/scene_light_registry.h"
#include "generated/default/render/game_string.h"
#include "runtime/memory/guest_heap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size > (1u << 20)) return 0;
    fuzz::GuestWorld& world = fuzz::GuestWorld::Get();
    Guest& g = world.guest();
    world.WriteGameFile("lights.xml", bytes, size);
    static const uint32_t text = world.Text("lights.xml");
    const uint32_t before = world.heap().bytes_in_use();

    {
        title::ScopedGameString path(g, text);
        const title::SceneLightRegistryPtr registry = title::GetSceneLightRegistry(g);
        title::LoadSceneTransformTrees(g, registry, path.ptr());
        if (registry) {
            title::DestroySceneLightRegistry(g, registry);
            title::FreeTracked(g, registry.address());
        }
        Store32(title::models_data::kSceneLightRegistryGlobal, 0);
    }
    if (world.heap().bytes_in_use() > before) std::abort();
    return 0;
}
