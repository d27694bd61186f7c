#pragma once
// Calls from the render manager into other subsystems' services, each through
// its guest entry so that a hook or a later implementation at that entry is
// what runs.

#include <cstdint>

#include "generated/default/core/math_matrix.h"
#include "generated/default/effects/particle_draw.h"
#include "generated/default/models/camera_node.h"
#include "generated/default/models/scene_light_registry.h"
#include "generated/default/sound/voice_mix.h"
#include "generated/default/title_function.h"

namespace title::render_services {

// The model accessor has an entry but no body here yet: reached by address.
inline constexpr uint32_t kGetModelField288Entry = 0x8211d1c8;

inline uint32_t ModelField288(Guest& g, uint32_t model) {
    return CallGuest<uint32_t>(g, kGetModelField288Entry, model);
}
inline void DrawTimedObjectVisuals(Guest& g) { CallGuest(g, GuestAddressOf<&DrawParticles>()); }
inline void HandListenerView(Guest& g, MatrixPtr view) { SetAudioListener(g, 0, view); }
inline void StepSceneLights(Guest& g, SceneLightRegistryPtr registry, float step) {
    CallGuest(g, GuestAddressOf<&UpdateSceneLights>(), registry, step);
}
inline void BuildCameraView(Guest& g, NodeTreePtr node) {
    CallGuest(g, GuestAddressOf<&BuildViewFrame>(), node);
}
inline void UpdateCameraController(Guest& g, NodeTreePtr node) {
    CallGuest(g, GuestAddressOf<&UpdateAttachedController>(), node);
}

}  // namespace title::render_services
