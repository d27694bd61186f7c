#pragma once
// The front-end manager as the scenes name it. Each name is a field of the
// 392-byte UiManager (ui/ui_manager.h) where the manager has one for it; the
// names it has no field for live in one scene-side record of their own, so
// that the manager keeps its size and the offsets the app core, the match and
// the UI frame hook read. Sides: 0 is side A, any other value side B.

#include <cstddef>
#include <cstdint>

#include "generated/default/scenes/scenes_data.h"
#include "generated/default/title_function.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_modes.h"

namespace title {

// The scene-handle words the scenes open their scenes into.
enum class SceneHandleName : uint32_t {
    kBase,
    kSecondaryMenu,
    kPopup,
    kFollowUp,
    kMessage,
    kAux,
    kScheduleGame,  // the match options scene
    kLayout,
    kSubstitution,
    kOnline,
    kExtras,
    kPauseExtra,
    kTwoDestinationFirst,
    kTwoDestinationSecond,
    kOptionsFollowUp,
    kContinue,
    kSummaryFollowUp,
    kOnlineHub,
    kLoading,
    kScheduleDone,
    kCount,
};

// Manager slots of the names that have one. Slots 4, 6 and 16 are the ones
// the app core opens its message, match options and follow-up scenes
// through; 0 and 20 are the front-end start-up's. The schedule (layout) scene
// and the continue scene take slots 7 and 17, which the front end's reload
// after a schedule-mode match goes back between. The front-end services keep
// slots 1, 2, 8 to 10 and 22 for their own scenes; 3, 5 and 11 are read by
// the app core for scenes it does not name, so no name takes them here.
constexpr uint32_t kMessageSceneSlot = 4;
constexpr uint32_t kScheduleGameSceneSlot = 6;
constexpr uint32_t kSecondaryMenuSceneSlot = 12;
constexpr uint32_t kPopupSceneSlot = 13;
constexpr uint32_t kFollowUpSceneSlot = 14;
constexpr uint32_t kAuxSceneSlot = 15;
constexpr uint32_t kOptionsFollowUpSceneSlot = 16;
constexpr uint32_t kLayoutSceneSlot = kVersusBackSceneSlot;
constexpr uint32_t kContinueSceneSlot = kVersusSceneSlot;
constexpr uint32_t kSubstitutionSceneSlot = 19;
constexpr uint32_t kOnlineSceneSlot = 21;

// What the scenes keep beside the manager. Zero when the title starts.
struct SceneSideRecord {
    // Extras, further pause, the two-destination scene's first and second
    // destination, a spare word (the continue scene has its manager slot),
    // summary follow-up, online hub, schedule done.
    be<uint32_t> scene_handles[8];
    uint8_t records_swapped;   // the options scene exchanged the side A and side B records
    uint8_t continue_flag;     // the overlay may go on with its panels
    uint8_t pause_menu_focus;  // the pause menu itself has the focus
    uint8_t menu_reset_flag;
    uint8_t summary_done;         // the score summary was continued
    uint8_t summary_shown;        // the score summary is on screen
    uint8_t message_scene_shown;  // the selection's alternative-layout message was shown
    uint8_t layout_byte;          // 1 in the selection's alternative layout
    uint8_t replay_pick;          // the picked schedule game is replayed
    uint8_t padding[3];
};
static_assert(sizeof(SceneSideRecord) == 44);

inline GuestPtr<SceneSideRecord> GetSceneSideRecord() {
    return GuestPtr<SceneSideRecord>(scenes_data::kSceneSideRecord);
}

// The guest address of the named handle word (manager slot or scene-side
// record); 0 for a manager slot while there is no manager, or a bad name.
uint32_t SceneHandleWord(Guest& g, SceneHandleName name);
// The handle the word holds, 0 when there is no word.
uint32_t SceneHandle(Guest& g, SceneHandleName name);

// A schedule record is the manager's progress record under the scenes' names:
// opponents = others, featuredTeam = current, nextGame = position, ownScores =
// first_results, opponentScores = second_results, completed = flags[0],
// completionShown = flags[1].
using ScheduleRecord = ProgressRecord;
constexpr uint32_t kScheduleCompleted = 0;
constexpr uint32_t kScheduleCompletionShown = 1;

// The match-options record: factor, then the option-1 code and the option-2,
// option-3 and option-4 values in values[0..3].
using MatchOptionsRecord = FrontEndOptions;

constexpr uint32_t SideIndex(uint32_t side) { return side == 0 ? 0 : 1; }

// Per side.
inline be<uint32_t>& SideTeamRecord(UiManager& m, uint32_t side) { return m.current_roster[SideIndex(side)]; }
inline be<uint32_t>& SidePendingTeamRecord(UiManager& m, uint32_t side) {
    return m.pending_roster[SideIndex(side)];
}
// The address of the side's control word (the side its player plays).
inline be<uint32_t>& SideControlPtr(UiManager& m, uint32_t side) { return m.side_choice[SideIndex(side)]; }
// 1 asks gameplay to stop the match for the side.
inline be<int32_t>& SideStopWord(UiManager& m, uint32_t side) { return m.scene_words[SideIndex(side)]; }
inline uint8_t& SideSyncedByte(UiManager& m, uint32_t side) { return m.scene_flags_b[SideIndex(side)]; }
inline uint8_t& SideLockedByte(UiManager& m, uint32_t side) { return m.four_flags[1 + SideIndex(side)]; }

// Users: controller indexes of the first and second local player, 99 = none.
inline be<int32_t>& ActiveUserIndex(UiManager& m) { return m.controller[0]; }
inline be<int32_t>& SecondUserIndex(UiManager& m) { return m.controller[1]; }
// The storage-device choice waiting for a user; the same two bytes serve the
// second player's pending join.
inline uint8_t& DeviceChoicePending(UiManager& m) { return m.scene_flag; }
inline uint8_t& DeviceChoiceUser(UiManager& m) { return m.scene_flag_99; }
inline uint8_t& PendingUserFlag(UiManager& m) { return m.scene_flag; }
inline uint8_t& PendingUserByte(UiManager& m) { return m.scene_flag_99; }

// Schedule.
inline be<uint32_t>* ScheduleRecords(UiManager& m) { return m.progress_records; }
inline uint8_t& ScheduleModeFlag(UiManager& m) { return m.versus_flag; }
inline be<int32_t>& PickedGameIndex(UiManager& m) { return m.spare_word; }  // 99: the next game
inline be<int32_t>& SelectedItemIndex(UiManager& m) { return m.entry_index; }
inline be<uint32_t>& MatchOptions(UiManager& m) { return m.options; }

// Overlay data written by gameplay.
inline be<int32_t>& OverlaySideWord(UiManager& m) { return m.pending_side_value; }
// Pair k's word of the first (player 0) or second player; 99 = none.
inline be<int32_t>& PendingPairWord(UiManager& m, uint32_t player, uint32_t k) {
    return m.overlay_values[SideIndex(player)][k % 5];
}
inline be<uint32_t>& FeaturedPlayerSlot(UiManager& m) { return m.hud_words[0]; }
inline be<uint32_t>& FeaturedFigure(UiManager& m, uint32_t i) { return m.hud_words[1 + i % 3]; }

// Flags.
inline uint8_t& OptionsSceneFlag(UiManager& m) { return m.mode_flag; }
inline uint8_t& OnlineSceneActive(UiManager& m) { return m.scene_flags_a[1]; }
inline uint8_t& PauseMenuOpen(UiManager& m) { return m.menu_over_overlay; }
inline uint8_t& EntriesSynced(UiManager& m) { return m.images_registered; }

// Offsets the app core, the match and the UI frame hook read: the names above
// must stay on them.
static_assert(offsetof(UiManager, scene_handles) + 4 * kMessageSceneSlot == 16);
static_assert(offsetof(UiManager, scene_handles) + 4 * kScheduleGameSceneSlot == 24);
static_assert(offsetof(UiManager, scene_handles) + 4 * kOptionsFollowUpSceneSlot == 64);
static_assert(kSecondaryMenuSceneSlot < kSceneHandleCount && kOnlineSceneSlot < kSceneHandleCount);
static_assert(offsetof(UiManager, scene_words) == 356 && offsetof(UiManager, scene_flags_b) == 364);
static_assert(offsetof(UiManager, overlay_values) == 288 && offsetof(UiManager, overlay_values) + 20 == 308);
static_assert(offsetof(UiManager, four_flags) + 1 == 381 && offsetof(UiManager, four_flags) + 2 == 382);
static_assert(offsetof(UiManager, scene_flags_a) + 1 == 353);
static_assert(offsetof(UiManager, current_roster) == 236 && offsetof(UiManager, pending_roster) == 244);
static_assert(offsetof(UiManager, side_choice) == 252 && offsetof(UiManager, controller) == 276);
static_assert(offsetof(UiManager, scene_flag) == 373 && offsetof(UiManager, scene_flag_99) == 374);
static_assert(offsetof(UiManager, versus_flag) == 284 && offsetof(UiManager, entry_index) == 348);
static_assert(offsetof(UiManager, spare_word) == 108 && offsetof(UiManager, progress_records) == 112);
static_assert(offsetof(UiManager, options) == 232 && offsetof(UiManager, hud_words) == 260);
static_assert(offsetof(UiManager, pending_side_value) == 100 && offsetof(UiManager, mode_flag) == 94);
static_assert(offsetof(UiManager, menu_over_overlay) == 372 && offsetof(UiManager, images_registered) == 375);
static_assert(offsetof(ProgressRecord, flags) + kScheduleCompletionShown == 357);

}  // namespace title
