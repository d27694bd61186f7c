#pragma once
// A scene light: its kind, two colours, a position, a direction, two further
// vectors, a scalar, and the root of a transform tree whose controller
// animates it. The kind decides which fields the draw path and the
// lighting-state compare use.

#include <cstddef>
#include <cstdint>

#include "generated/default/models/transform_node.h"
#include "generated/default/render/game_string.h"
#include "generated/default/title_function.h"

namespace title {

struct SceneLight {
    be<int32_t> kind;      // 0 to 3
    be<float> colourA[4];  // element 0 (alpha) last in the definition text
    be<float> colourB[4];
    be<float> position[4];
    be<float> direction[4];
    be<int32_t> parameter;
    be<float> vectorC[4];
    be<float> vectorD[4];
    be<float> scalarE;
    TransformNode root;
    GameString name;
};
static_assert(sizeof(SceneLight) == 276);
static_assert(offsetof(SceneLight, parameter) == 68);
static_assert(offsetof(SceneLight, vectorD) == 88);
static_assert(offsetof(SceneLight, root) == 108);
static_assert(offsetof(SceneLight, name) == 264);

using SceneLightPtr = GuestPtr<SceneLight>;

SceneLightPtr ConstructSceneLight(Guest& g, SceneLightPtr light);
// Frees the name and destroys the tree; the caller frees the light.
void DestroySceneLight(Guest& g, SceneLightPtr light);
// Reads one light's definition and its tree: 1, or 0 when the tree was
// refused (reported) and the file is out of step.
uint32_t LoadSceneLight(Guest& g, SceneLightPtr light, uint32_t serializer);
void UpdateSceneLightTree(Guest& g, SceneLightPtr light, float dt);
// 1 when the two lights differ in what their kind uses (an element that is
// not a number differs from everything), else 0. Kinds above 3 compare equal.
uint32_t SceneLightsDiffer(Guest& g, SceneLightPtr a, SceneLightPtr b);

}  // namespace title
