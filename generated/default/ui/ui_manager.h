#pragma once
// The front end's manager: one object, made on first use and destroyed at the
// title's shutdown, with the scene handles, the front-end string table, the
// two sides' rosters, the players' controllers and sides, thirty progress
// records and the values gameplay leaves for the in-match overlay. It has no
// lock: the main thread makes and uses it (the progress save thread reads it).

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

constexpr uint32_t kProgressRecordCount = 30;
constexpr uint32_t kProgressOthers = 29;

struct ProgressRecord {
    be<int32_t> others[kProgressOthers];  // the id table's ids other than this record's index
    be<int32_t> current;                  // others[position]
    be<int32_t> position;                 // 0..29; 29 = used up
    be<int32_t> first_results[kProgressOthers];
    be<int32_t> second_results[kProgressOthers];
    uint8_t flags[2];
    uint8_t padding[2];
};
static_assert(sizeof(ProgressRecord) == 360);
static_assert(offsetof(ProgressRecord, current) == 116 && offsetof(ProgressRecord, position) == 120 &&
              offsetof(ProgressRecord, first_results) == 124 &&
              offsetof(ProgressRecord, second_results) == 240 && offsetof(ProgressRecord, flags) == 356);

struct FrontEndOptions {
    be<float> factor;
    be<int32_t> values[4];  // 12, 1, 1, 1 at creation
};
static_assert(sizeof(FrontEndOptions) == 20);

// Init data of the overlay-side scene.
struct OverlaySceneInit {
    be<uint32_t> first;
    be<uint32_t> second;
    be<int32_t> value;
    uint8_t owner_user;
    uint8_t padding[3];
};
static_assert(sizeof(OverlaySceneInit) == 16);

constexpr uint32_t kSceneHandleCount = 23;
// Scene-handle slots by the scene they hold.
constexpr uint32_t kBaseSceneSlot = 0;      // baseSceneHandle: the base scene and front-end skin
constexpr uint32_t kLoadingSceneSlot = 20;  // loadingSceneHandle: animated while progress is saved
constexpr int32_t kNoController = 99;
constexpr uint32_t kNoSide = 2;

struct UiManager {
    be<uint32_t> scene_handles[kSceneHandleCount];
    uint8_t spare_bytes[2];
    uint8_t mode_flag;  // first argument of the last UI mode set-up
    uint8_t padding0;
    be<int32_t> mode_value;          // its second argument; -1 once the mode scene is built
    be<int32_t> pending_side_value;  // left by gameplay for the overlay
    uint8_t user_refresh;
    uint8_t spare_byte;
    uint8_t padding1[2];
    be<int32_t> spare_word;                               // read by scenes
    be<uint32_t> progress_records[kProgressRecordCount];  // ProgressRecord, owned, or 0
    be<uint32_t> options;                                 // FrontEndOptions, owned
    be<uint32_t> current_roster[2];                       // per side
    be<uint32_t> pending_roster[2];                       // per side, owned copies
    be<uint32_t> side_choice[2];  // per player, an owned word: the side played, 2 = none
    be<uint32_t> hud_words[4];    // SetHudFourValues
    be<int32_t> controller[2];    // per player, user index 0..3, 99 = none
    uint8_t versus_flag;
    uint8_t padding2[3];
    be<int32_t> overlay_values[2][5];  // per side, 99 = none
    uint8_t slot_scene_requested[10];
    uint8_t padding3[2];
    be<uint32_t> overlay_scene_init;  // OverlaySceneInit, owned
    uint8_t entry_pending;
    uint8_t padding4[3];
    be<int32_t> entry_index;
    uint8_t scene_flags_a[2];
    uint8_t padding5[2];
    be<int32_t> scene_words[2];
    uint8_t scene_flags_b[2];
    uint8_t overlay_scene_byte;
    uint8_t padding6;
    be<uint32_t> image_word;
    uint8_t menu_over_overlay;
    uint8_t scene_flag;
    uint8_t scene_flag_99;
    uint8_t images_registered;
    be<uint32_t> string_table;  // framework string table, 0 when none
    uint8_t four_flags[4];
    uint8_t spare_byte2;
    uint8_t storage_retry;  // the save-game manager refused a progress load or save
    uint8_t padding7[2];
    be<int32_t> storage_retry_operation;  // 0 load, 1 save, -1 none
};
static_assert(sizeof(UiManager) == 392);
// The offsets the application core, the match and the play-state rules read.
static_assert(offsetof(UiManager, mode_flag) == 94 && offsetof(UiManager, mode_value) == 96);
static_assert(offsetof(UiManager, progress_records) == 112 && offsetof(UiManager, options) == 232);
static_assert(offsetof(UiManager, current_roster) == 236 && offsetof(UiManager, pending_roster) == 244);
static_assert(offsetof(UiManager, side_choice) == 252 && offsetof(UiManager, hud_words) == 260);
static_assert(offsetof(UiManager, controller) == 276 && offsetof(UiManager, versus_flag) == 284);
static_assert(offsetof(UiManager, overlay_values) == 288 && offsetof(UiManager, slot_scene_requested) == 328);
static_assert(offsetof(UiManager, overlay_scene_init) == 340 && offsetof(UiManager, entry_pending) == 344);
static_assert(offsetof(UiManager, entry_index) == 348 && offsetof(UiManager, scene_flags_a) + 1 == 353);
static_assert(offsetof(UiManager, scene_words) == 356 && offsetof(UiManager, scene_flags_b) == 364);
static_assert(offsetof(UiManager, overlay_scene_byte) == 366 && offsetof(UiManager, image_word) == 368);
static_assert(offsetof(UiManager, scene_flag) == 373 && offsetof(UiManager, scene_flag_99) == 374);
static_assert(offsetof(UiManager, images_registered) == 375 && offsetof(UiManager, string_table) == 376);
static_assert(offsetof(UiManager, four_flags) == 380 && offsetof(UiManager, spare_byte2) == 384);
static_assert(offsetof(UiManager, storage_retry) == 385 &&
              offsetof(UiManager, storage_retry_operation) == 388);

// Bytes one thread sets while another reads them, taken whole: the overlay
// scene byte (the title's main thread, when a summary opens, and the render
// thread's UI frame hook) and the storage retry flag (the progress-save
// thread and the UI frame hook).
inline std::atomic_ref<uint8_t> OverlaySceneByte(GuestPtr<UiManager> m) {
    return std::atomic_ref<uint8_t>(m->overlay_scene_byte);
}
inline std::atomic_ref<uint8_t> StorageRetry(GuestPtr<UiManager> m) {
    return std::atomic_ref<uint8_t>(m->storage_retry);
}

// The manager, made on first use; null only when its allocation failed.
GuestPtr<UiManager> GetUiManager(Guest& g);
// Destroys the manager when there is one; the next GetUiManager makes a new one.
void DestroyUiManager(Guest& g);
void ConstructUiManager(Guest& g, GuestPtr<UiManager> manager);
void DestructUiManager(Guest& g, GuestPtr<UiManager> manager);
// Fills others with the id table's ids other than `index`, in table order.
void ConstructProgressRecord(Guest& g, GuestPtr<ProgressRecord> record, int32_t index);

// The key's wide text in the front-end string table, or 0 (no table, no key).
// The text is never a format: pass it as an argument of one.
uint32_t LookupLocalizedString(Guest& g, GuestPtr<UiManager> manager, uint32_t key);
void SetHudPendingValue(Guest& g, GuestPtr<UiManager> manager, int32_t value);
int32_t GetHudPendingValue(Guest& g, GuestPtr<UiManager> manager);
void SetHudFourValues(Guest& g, GuestPtr<UiManager> manager, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
// Player 0's or 1's controller when that player's side choice is `side` (0 or
// 1); -1 for anything else.
int32_t GetControllerForSide(Guest& g, int32_t side, int32_t player);

}  // namespace title
