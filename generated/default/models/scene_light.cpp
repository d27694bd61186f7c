#include "generated/default/models/scene_light.h"

#include <iterator>

namespace title {
namespace {

bool BlocksDiffer(const be<float>* a, const be<float>* b) {
    for (int i = 0; i < 4; ++i) {
        if (!(float(a[i]) == float(b[i]))) return true;
    }
    return false;
}

}  // namespace

uint32_t SceneLightsDiffer(Guest&, GuestPtr<SceneLight> a, GuestPtr<SceneLight> b) {
    const int32_t kind = a->kind;
    if (kind != int32_t(b->kind)) return 1;
    if (uint32_t(kind) > 3) return 0;
    // The blocks of each kind, in the order they are compared.
    using Block = be<float>(SceneLight::*)[4];
    static constexpr Block kKind0[] = {&SceneLight::colourB};
    static constexpr Block kKind1[] = {&SceneLight::colourA, &SceneLight::direction};
    static constexpr Block kKind2[] = {&SceneLight::colourA, &SceneLight::position, &SceneLight::vectorD};
    static constexpr Block kKind3[] = {&SceneLight::colourA, &SceneLight::position, &SceneLight::vectorD,
                                       &SceneLight::direction};
    struct Blocks {
        const Block* begin;
        const Block* end;
    };
    static constexpr Blocks kKinds[] = {{std::begin(kKind0), std::end(kKind0)},
                                        {std::begin(kKind1), std::end(kKind1)},
                                        {std::begin(kKind2), std::end(kKind2)},
                                        {std::begin(kKind3), std::end(kKind3)}};
    const SceneLight& la = *a;
    const SceneLight& lb = *b;
    for (const Block* block = kKinds[kind].begin; block != kKinds[kind].end; ++block) {
        if (BlocksDiffer(la.**block, lb.**block)) return 1;
    }
    return 0;
}
TITLE_FUNCTION(0x82122cd8, SceneLightsDiffer);

}  // namespace title
