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
    // The message scene.
    kMessageTextId,
    kMessageFirstButtonId,
    kMessageSecondButtonId,
    kMessageBusyId,
    kMessageFirstButtonKey,
    kMessageSecondButtonKey,
    kMessageSceneFile,
    kContinueSceneFile,
    kMessageNoRecord,  // narrow: the report of a message scene opened without its record
    // The loading scene.
    kLoadingChildId,
    kLoadingAnimation,
    // The one-button scene that asks, then opens its follow-up.
    kAskButtonId,
    kAskMessageKey,
    kAskFollowUpSceneFile,
    // The one-button scene that only takes its press.
    kSinkButtonId,
    // The cue scene: narrow cue names.
    kFirstCue,
    kSecondCue,
    // The two-destination menu.
    kTwoDestinationButton1Id,
    kTwoDestinationButton2Id,
    kTwoDestinationButton3Id,
    kTwoDestinationFirstSceneFile,
    kTwoDestinationSecondSceneFile,
    // The matchup caption scene.
    kCaptionSide0FirstId,
    kCaptionSide1FirstId,
    kCaptionSide0SecondId,
    kCaptionSide1SecondId,
    kTeamTitleFormat,  // also the leaderboard team browser's title
    kCaptionSecondFormat,
    kCaptionSide1Format,
    // The team banner.
    kBannerLineId,
    kBannerShortName1Id,
    kBannerShortName2Id,
    kBannerKey,
    kBannerShortName1Format,
    kBannerShortName2Format,
    kBannerArgumentFormat,  // the long name alone, put in place of the banner text's conversion
    kCount,
};

constexpr uint32_t SceneTextAddress(SceneText text) { return scenes_data::SceneText(uint32_t(text)); }
constexpr uint32_t SceneClassNameAddress(uint32_t order) { return scenes_data::SceneText(order); }

}  // namespace title
