#pragma once
// The scene layer's texts: class names, the framework base classes they
// extend, property names, typefaces, font files, the front-end resource and
// the first two scene files. The title image gives none of them an address, so
// they lie in our own region, one slot each (scenes_data.h).

#include <cstdint>

#include "generated/default/scenes/scenes_data.h"

namespace title {

enum class SceneText : uint32_t {
    // Class names 0 to 37 are those of the registrations, in their order.
    kCommonBase = 38,
    kMenuScene05Base,
    kMenuScene16Base,
    kMenuScene30Base,
    kListSceneBase,  // shared by MenuScene13, MenuScene19 and MenuScene31
    kVisualElementBase,
    kVisualElementProperty0,
    kVisualElementProperty1,
    kVisualElementProperty2,
    kFirstTypeface,
    kSecondTypeface,
    kLanguage1FontFile,
    kFirstDefaultFontFile,
    kSecondDefaultFontFile,
    kFrontEndResource,
    kLoadingSceneFile,
    kBaseSceneFile,
    kCount,
};

constexpr uint32_t SceneTextAddress(SceneText text) { return scenes_data::SceneText(uint32_t(text)); }
constexpr uint32_t SceneClassNameAddress(uint32_t order) { return scenes_data::SceneText(order); }

}  // namespace title
