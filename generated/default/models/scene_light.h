#pragma once
// A scene light as the draw-state commit compares it: the kind decides which
// four-float blocks matter.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct SceneLight {
    be<int32_t> kind;  // 0 to 3
    be<float> colourA[4];
    be<float> colourB[4];
    be<float> position[4];
    be<float> direction[4];
    be<int32_t> parameter;
    be<float> vectorC[4];
    be<float> vectorD[4];
    be<float> scalarE;
    uint8_t transformTree[156];
    be<uint32_t> name[3];
};
static_assert(sizeof(SceneLight) == 276);
static_assert(offsetof(SceneLight, vectorD) == 88);
static_assert(offsetof(SceneLight, transformTree) == 108);

// 1 when the two lights differ in what their kind uses (a block holding a NaN
// differs from everything), else 0. Kinds above 3 compare equal.
uint32_t SceneLightsDiffer(Guest& g, GuestPtr<SceneLight> a, GuestPtr<SceneLight> b);

}  // namespace title
