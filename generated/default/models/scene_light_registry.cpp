/*
 * Keeps the scene lights in a table of pointers reached through one global, and fills it from a
 * definition file. Loading creates each light, which registers it in the first empty slot, and
 * then reads its definition into it. Lookups and updates walk the slots and skip empty ones, so
 * lights need not lie side by side. The count is the number of occupied slots, and the loader
 * watches it to learn whether a new light was taken. Clearing destroys the registered lights, and
 * must come before the slot block is freed.
 */
#include "generated/default/models/scene_light_registry.h"

#include "generated/default/core/alloc.h"
#include "generated/default/models/text_serializer.h"
#include "generated/default/models/text_tree_reader.h"

namespace title {

using namespace models_data;

namespace {

GuestPtr<PtrArray> LightSlots(SceneLightRegistryPtr registry) { return registry.At(&PtrTable64::slots); }

// A null registry or one without a slot block has capacity 0, so the loops over the slots simply
// do not run.
uint32_t LightCapacity(SceneLightRegistryPtr registry) {
    return registry && registry->slots.data != 0u ? uint32_t(registry->slots.count) : 0u;
}

// A missing registry counts as full. With 64 slots, a count of 63 leaves room and 64 does not.
bool RegistryFull(SceneLightRegistryPtr registry) {
    return !registry || uint32_t(int32_t(registry->count)) >= LightCapacity(registry);
}

}  // namespace

SceneLightRegistryPtr GetSceneLightRegistry(Guest& g) {
    if (Load32(kSceneLightRegistryGlobal) == 0) {
        SceneLightRegistryPtr registry(AllocTracked(g, sizeof(PtrTable64)));
        if (registry) InitPtrTable64(g, registry);
        // Stored only after the table is set up. A failed allocation stores 0 again, so the next
        // call makes another attempt.
        Store32(kSceneLightRegistryGlobal, registry.address());
    }
    return ExistingSceneLightRegistry();
}
TITLE_FUNCTION(0x82121340, GetSceneLightRegistry);

SceneLightPtr CreateSceneLight(Guest& g) {
    SceneLightPtr light(AllocTracked(g, sizeof(SceneLight)));
    if (!light) return light;  // reported by the allocator; an empty slot is never counted
    ConstructSceneLight(g, light);
    // The light is returned whether or not a slot was free. An unregistered light belongs to the
    // caller, who must destroy and free it.
    if (SceneLightRegistryPtr registry = GetSceneLightRegistry(g)) AddSceneLight(g, registry, light);
    return light;
}
TITLE_FUNCTION(0x821216e8, CreateSceneLight);

// The count rises only when a slot is filled, which the loader relies on. Duplicates are not
// looked for: a light must be added once, or clearing would destroy and free it twice.
void AddSceneLight(Guest& g, SceneLightRegistryPtr registry, SceneLightPtr light) {
    if (!light) return;
    const uint32_t capacity = LightCapacity(registry);
    for (uint32_t i = 0; i < capacity; ++i) {
        // This yields the address of the slot, not the light in it, hence the separate load.
        const uint32_t slot = PtrArrayGet(g, LightSlots(registry), i);
        if (Load32(slot) != 0) continue;
        Store32(slot, light.address());
        registry->count = int32_t(registry->count) + 1;
        return;
    }
}
TITLE_FUNCTION(0x82121430, AddSceneLight);

// Here n counts occupied slots and is not a slot index: with slots A, empty, B, an n of 1 gives B.
// A negative n, or one past the last light, gives null.
SceneLightPtr GetNthSceneLight(Guest& g, SceneLightRegistryPtr registry, int32_t n) {
    const uint32_t capacity = LightCapacity(registry);
    int32_t seen = 0;
    for (uint32_t i = 0; i < capacity; ++i) {
        const uint32_t light = Load32(PtrArrayGet(g, LightSlots(registry), i));
        if (light == 0) continue;
        if (seen == n) return SceneLightPtr(light);
        ++seen;
    }
    return nullptr;
}
TITLE_FUNCTION(0x82121500, GetNthSceneLight);

SceneLightPtr FindSceneLight(Guest& g, SceneLightRegistryPtr registry, GuestPtr<GameString> name) {
    if (!name || uint32_t(name->length) == 0) return nullptr;
    const uint32_t capacity = LightCapacity(registry);
    for (uint32_t i = 0; i < capacity; ++i) {
        SceneLightPtr light(Load32(PtrArrayGet(g, LightSlots(registry), i)));
        if (light && GameStringEquals(g, light.At(&SceneLight::name), name->chars)) return light;
    }
    return nullptr;
}
TITLE_FUNCTION(0x821215d8, FindSceneLight);

void ClearSceneLightRegistry(Guest& g, SceneLightRegistryPtr registry) {
    const uint32_t capacity = LightCapacity(registry);
    for (uint32_t i = 0; i < capacity; ++i) {
        const uint32_t slot = PtrArrayGet(g, LightSlots(registry), i);
        const uint32_t light = Load32(slot);
        if (light == 0) continue;
        // The slot is emptied before the light goes, so the table does not point at a light being
        // destroyed. The memory is freed last because destroying still uses the light's fields.
        Store32(slot, 0);
        DestroySceneLight(g, SceneLightPtr(light));
        FreeTracked(g, light);
    }
    registry->count = 0;
}
TITLE_FUNCTION(0x82121398, ClearSceneLightRegistry);

void DestroySceneLightRegistry(Guest& g, SceneLightRegistryPtr registry) {
    ClearSceneLightRegistry(g, registry);
    FreeTracked(g, registry->slots.data);
    // With the block gone, zero here makes the capacity 0 for later calls. The global is left as
    // it is.
    registry->slots.data = 0u;
    registry->slots.count = 0u;
}
TITLE_FUNCTION(0x821216b0, DestroySceneLightRegistry);

// The registry must not be null, as its count is read at once. Each lookup scans again from slot
// 0, so gaps are stepped over: with lights in slots 0 and 2, the second pass reaches slot 2.
void UpdateSceneLights(Guest& g, SceneLightRegistryPtr registry, float dt) {
    const int32_t count = registry->count;
    for (int32_t i = 0; i < count; ++i) {
        if (SceneLightPtr light = GetNthSceneLight(g, registry, i)) UpdateSceneLightTree(g, light, dt);
    }
}
TITLE_FUNCTION(0x82121770, UpdateSceneLights);

uint32_t LoadSceneTransformTrees(Guest& g, SceneLightRegistryPtr, GuestPtr<GameString> path) {
    StackBuffer local(g, sizeof(TextSerializer));
    SerializerPtr serializer = local.As<TextSerializer>();
    CreateTextSerializer(g, serializer, path, 1);
    // A file that gives no reader or no current item counts as success with no lights.
    uint32_t result = 1;
    TreeReaderPtr reader(uint32_t(serializer->reader));
    if (reader && reader->current != 0u) {
        // A negative count reads no lights.
        const int32_t count = CallVirtual<int32_t>(g, serializer.address(), kSerializerReadValue);
        for (int32_t i = 0; i < count; ++i) {
            SceneLightRegistryPtr registry = ExistingSceneLightRegistry();
            // A light past the 64 slots is read only to keep the file in step;
            // once the file has nothing left, the rest of the count is not backed.
            if (RegistryFull(registry) && SerializerExhausted(serializer.address())) break;
            // Creation does not say whether the light was registered, so the count is compared
            // before and after: 3 then 4 means it was, 64 then 64 means it was not.
            const int32_t before = registry ? int32_t(registry->count) : 0;
            SceneLightPtr light = CreateSceneLight(g);
            if (!light) {
                result = 0;  // the file is out of step from here
                break;
            }
            // Fetched again because creating the first light may also have created the registry.
            registry = ExistingSceneLightRegistry();
            const bool registered = registry && int32_t(registry->count) > before;
            const uint32_t loaded = LoadSceneLight(g, light, serializer.address());
            // An unregistered light was needed only to consume its text. It is released before the
            // load result is tested, so a refused definition does not leak it; a registered light
            // stays in the table even when refused.
            if (!registered) {
                DestroySceneLight(g, light);
                FreeTracked(g, light.address());
            }
            if (!loaded) {
                result = 0;
                break;
            }
        }
    }
    // Failures leave the loop by break instead of returning, so the serializer is destroyed on
    // every path.
    DestroyTextSerializer(g, serializer);
    return result;
}
TITLE_FUNCTION(0x821217e0, LoadSceneTransformTrees);

}  // namespace title
