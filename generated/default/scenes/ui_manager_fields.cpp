#include "generated/default/scenes/ui_manager_fields.h"

#include <array>

namespace title {

namespace {

constexpr uint32_t kSideRecordWord =
    0x100;  // marks a word of the scene-side record; the rest are manager slots

constexpr std::array<uint32_t, uint32_t(SceneHandleName::kCount)> kSceneHandleWords = {
    kBaseSceneSlot,
    kSecondaryMenuSceneSlot,
    kPopupSceneSlot,
    kFollowUpSceneSlot,
    kMessageSceneSlot,
    kAuxSceneSlot,
    kScheduleGameSceneSlot,
    kLayoutSceneSlot,
    kSubstitutionSceneSlot,
    kOnlineSceneSlot,
    kSideRecordWord | 0,  // extras
    kSideRecordWord | 1,  // further pause
    kSideRecordWord | 2,  // two-destination scene, first
    kSideRecordWord | 3,  // two-destination scene, second
    kOptionsFollowUpSceneSlot,
    kContinueSceneSlot,
    kSideRecordWord | 5,  // summary follow-up
    kSideRecordWord | 6,  // online hub
    kLoadingSceneSlot,
    kSideRecordWord | 7,  // schedule done
};

}  // namespace

uint32_t SceneHandleWord(Guest& g, SceneHandleName name) {
    if (uint32_t(name) >= kSceneHandleWords.size()) return 0;
    const uint32_t word = kSceneHandleWords[uint32_t(name)];
    if (word & kSideRecordWord)
        return scenes_data::kSceneSideRecord + offsetof(SceneSideRecord, scene_handles) + 4 * (word & 0xFF);
    const GuestPtr<UiManager> manager = GetUiManager(g);
    return manager ? manager.address() + offsetof(UiManager, scene_handles) + 4 * word : 0;
}

uint32_t SceneHandle(Guest& g, SceneHandleName name) {
    const uint32_t word = SceneHandleWord(g, name);
    return word ? Load32(word) : 0;
}

}  // namespace title
