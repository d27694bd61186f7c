#pragma once
// The thirty progress records kept as one fixed-size content item of the
// save-game store. A load runs on the calling thread; a save is serialised on
// the calling thread and written by a short-lived thread of its own, so the
// main thread can go on presenting frames.

#include <cstddef>
#include <cstdint>

#include "generated/default/online/save_games.h"
#include "generated/default/title_function.h"
#include "generated/default/ui/ui_manager.h"

namespace title {

namespace ui_data {
constexpr uint32_t kProgressContentName = 0x8468d400;
constexpr uint32_t kProgressTextKey1 = 0x8468d440;  // wide keys of the item's display texts
constexpr uint32_t kProgressTextKey2 = 0x8468d480;
constexpr uint32_t kProgressTextKey3 = 0x8468d4c0;
constexpr uint32_t kProgressSaveThreadName = 0x8468d500;
constexpr uint32_t kProgressSaveThreadHandle = 0x8468d540;  // the last save thread, 0 when none
constexpr uint32_t kProgressSaveRunning = 0x8468d544;       // byte, read and written atomically
}  // namespace ui_data

constexpr uint32_t kProgressRecordBytes = 238;
constexpr uint32_t kProgressItemSize = kProgressRecordCount * kProgressRecordBytes;  // 7140
constexpr uint32_t kProgressSaveSceneSlot = 20;
constexpr uint32_t kProgressSaveWaitMs = 10;

// What a save thread writes: taken on the starting thread, so the main thread
// may edit the records while the write runs.
struct ProgressSaveSnapshot {
    uint8_t item[kProgressItemSize];
    be<uint32_t> user;
    char texts[3][kSaveGameTextSize];
};
static_assert(offsetof(ProgressSaveSnapshot, user) == 7140);

// The item's bytes of the thirty records (a null record writes zeros).
void WriteProgressItem(GuestPtr<UiManager> manager, uint8_t* item);

void LoadProgressRecords(Guest& g, GuestPtr<UiManager> manager, uint8_t user);
// Waits for a running save; then with `finish` joins the last save thread,
// otherwise starts a new save of the records.
void StartProgressSaveThread(Guest& g, uint32_t manager, uint8_t finish);
uint32_t ProgressSaveThread(Guest& g, uint32_t snapshot);
bool ProgressSaveRunning();

}  // namespace title
