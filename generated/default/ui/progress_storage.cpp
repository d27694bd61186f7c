/*
 * Saves the manager's progress records as one fixed-size item and reads them back. A save copies
 * the records and display texts into a snapshot on the calling thread and hands it to a new
 * thread, which writes it, frees it and clears the running byte. That byte keeps saves from
 * overlapping: a new save first waits for it to become 0. A load fills the existing records, or
 * rebuilds them and starts a save when the stored item cannot be used. Refused or failed
 * operations are noted in the manager's retry fields.
 */
#include "generated/default/ui/progress_storage.h"

#include <atomic>
#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/gfx/frame.h"
#include "generated/default/scenes/menu_scene28.h"
#include "generated/default/sdk/crt/crt_string.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/front_end_lock.h"
#include "generated/default/ui/ui_manager_data.h"
#include "generated/default/users/name_slot_table.h"
#include "generated/default/users/title_threads.h"

namespace title {

using namespace ui_data;

namespace {

constexpr uint32_t kProgressLoadOperation = 0;
constexpr uint32_t kProgressSaveOperation = 1;
// Positions 0 to 28 pick one of the record's other entries; 29 is valid too but leaves the current
// entry as it is.
constexpr int32_t kProgressPositionKeep = 29;

// The running byte is polled by the main thread and cleared by the save thread.
std::atomic_ref<uint8_t> RunningByte() {
    return std::atomic_ref<uint8_t>(*reinterpret_cast<uint8_t*>(GuestToHost(kProgressSaveRunning)));
}

// Stores the high byte first whatever the host's byte order, so 300 becomes 0, 0, 1, 44.
void PutWord(uint8_t* at, int32_t value) {
    const uint32_t v = uint32_t(value);
    at[0] = uint8_t(v >> 24);
    at[1] = uint8_t(v >> 16);
    at[2] = uint8_t(v >> 8);
    at[3] = uint8_t(v);
}

// The bytes are widened to unsigned before the shifts, so a high byte of 128 or more does not
// shift into a signed sign bit.
int32_t GetWord(const uint8_t* at) {
    return int32_t(uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]));
}

// The retry fields are read by the main thread; a failed write sets them from the save thread.
void RecordRetry(GuestPtr<UiManager> manager, uint32_t operation) {
    if (!manager) return;
    // The operation is written before the flag is raised, so a thread that sees the flag finds the
    // operation already in place.
    manager->storage_retry_operation = int32_t(operation);
    StorageRetry(manager).store(1);
}

void ReadProgressRecord(Guest& g, GuestPtr<ProgressRecord> record, int32_t index, const uint8_t* bytes) {
    const int32_t position = GetWord(bytes);
    if (position < 0 || position > kProgressPositionKeep) {
        // No others entry to point at: the record starts over.
        ConstructProgressRecord(g, record, index);
        return;
    }
    record->position = position;
    for (uint32_t j = 0; j < kProgressOthers; ++j) {
        // The pairs follow the position word: pair 0 lies at bytes 4 and 8, pair 28 at 228 and
        // 232, which ends just before the flags at 236.
        record->first_results[j] = GetWord(bytes + 4 + 8 * j);
        record->second_results[j] = GetWord(bytes + 8 + 8 * j);
    }
    record->flags[0] = bytes[236];
    record->flags[1] = bytes[237];
    // The current entry is not stored in the item; it is looked up again from the record's own
    // list by position.
    if (position < kProgressPositionKeep) record->current = int32_t(record->others[position]);
}

// While a save runs: present empty frames, unless the caller holds the
// front-end lock (the render thread would wait on it for ever).
void WaitForProgressSave(Guest& g) {
    while (RunningByte().load() != 0) {
        // A zero address for the held byte counts as not holding the lock.
        const uint32_t held = FrontEndLockHeldByte(g);
        if (held == 0 || Load8(held) == 0) {
            CallGuest<uint32_t>(g, GuestAddressOf<&GfxBeginFrame>());
            CallGuest<uint32_t>(g, GuestAddressOf<&GfxEndFrame>(), 0u);
        }
        // The sleep applies in both cases, so a caller that holds the lock does not spin while it
        // waits.
        SleepMs(g, kProgressSaveWaitMs);
    }
}

void NarrowText(Guest& g, GuestPtr<UiManager> manager, uint32_t key, char* out) {
    // Since at most one byte less than the size is copied below, the last byte stays 0 and ends
    // the text. A key without a string leaves an empty text.
    std::memset(out, 0, kSaveGameTextSize);
    const uint32_t wide = LookupLocalizedString(g, manager, key);
    if (wide == 0) return;
    StackBuffer narrow(g, kSaveGameTextSize);
    crt::Wcstombs(narrow.address(), wide, kSaveGameTextSize - 1);
    std::memcpy(out, GuestToHost(narrow.address()), kSaveGameTextSize - 1);
}

// Purely visual: each early return skips the animation and the save goes on without it.
void PlaySaveAnimation(Guest& g, GuestPtr<UiManager> manager) {
    ScopedFrontEndLock guard(g);
    if (!guard.held()) return;
    const uint32_t handle = manager->scene_handles[kProgressSaveSceneSlot];
    if (handle == 0) return;  // the scene is gone
    StackBuffer object(g, 4);
    // A status with the top bit set is a failure, and the object word is then not used.
    if (xui::UiLookupObject(handle, object.address()) >= 0x80000000u) return;
    const uint32_t scene = Load32(object.address());
    if (scene != 0) CallGuest<uint32_t>(g, GuestAddressOf<&MenuScene28PlayAnimation>(), scene);
}

}  // namespace

bool ProgressSaveRunning() { return RunningByte().load() != 0; }

void WriteProgressItem(GuestPtr<UiManager> manager, uint8_t* item) {
    std::memset(item, 0, kProgressItemSize);
    for (uint32_t i = 0; i < kProgressRecordCount; ++i) {
        // A null record keeps its place as zeros, so the later ones do not move: record 29 starts
        // at 238 * 29 = 6902 and ends at 7140.
        if (manager->progress_records[i] == 0u) continue;
        GuestPtr<ProgressRecord> record(manager->progress_records[i]);
        uint8_t* bytes = item + kProgressRecordBytes * i;
        PutWord(bytes, record->position);
        for (uint32_t j = 0; j < kProgressOthers; ++j) {
            PutWord(bytes + 4 + 8 * j, record->first_results[j]);
            PutWord(bytes + 8 + 8 * j, record->second_results[j]);
        }
        bytes[236] = record->flags[0];
        bytes[237] = record->flags[1];
    }
}

void LoadProgressRecords(Guest& g, GuestPtr<UiManager> manager, uint8_t user) {
    if (!manager) return;
    const uint32_t store = GetNameSlotTable(g);
    // A nonzero check result leaves the records untouched and only notes the load for a retry.
    if (CallGuest<uint32_t>(g, GuestAddressOf<&SaveGameCheck>(), store, uint32_t(user), kProgressItemSize) !=
        0) {
        RecordRetry(manager, kProgressLoadOperation);
        return;
    }
    StackBuffer out(g, 12);
    auto size = GuestPtr<be<uint32_t>>(out.address());
    auto data = GuestPtr<be<uint32_t>>(out.address() + 4);
    const uint32_t result =
        CallGuest<uint32_t>(g, GuestAddressOf<&SaveGameReadNamed>(), store, uint32_t(user),
                            kProgressContentName, size.address(), data.address(), out.address() + 8);
    const uint32_t block = *data;
    // The size must match exactly, because the records are found by fixed offsets with no further
    // bounds check.
    if (block != 0 && result != kSaveGameDamaged && *size == kProgressItemSize) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(GuestToHost(block));
        for (uint32_t i = 0; i < kProgressRecordCount; ++i) {
            if (manager->progress_records[i] == 0u) continue;
            ReadProgressRecord(g, GuestPtr<ProgressRecord>(manager->progress_records[i]), int32_t(i),
                               bytes + kProgressRecordBytes * i);
        }
    } else if (result != kSaveGameNothingToRead) {
        // Damaged or missing: every record starts over and is saved. A save
        // still running must finish before its records go.
        WaitForProgressSave(g);
        // Each record is replaced by a new one. If an allocation fails the slot becomes null,
        // which the writer and the load loop above both skip. When the store reports nothing to
        // read, this branch is not taken and the records stay as they are.
        for (uint32_t i = 0; i < kProgressRecordCount; ++i) {
            if (manager->progress_records[i] != 0u) FreeTracked(g, manager->progress_records[i]);
            const uint32_t record = AllocTracked(g, sizeof(ProgressRecord));
            if (record != 0) ConstructProgressRecord(g, GuestPtr<ProgressRecord>(record), int32_t(i));
            manager->progress_records[i] = record;
        }
        StartProgressSaveThread(g, manager.address(), 0);
    }
    // The block is the caller's whatever the result said.
    if (block != 0) FreeTracked(g, block);
}
TITLE_FUNCTION_SYNTHETIC(LoadProgressRecords);

void StartProgressSaveThread(Guest& g, uint32_t, uint8_t finish) {
    WaitForProgressSave(g);
    if (finish != 0) {
        // The running byte is cleared shortly before the thread returns, so waiting for the byte
        // alone does not prove that the thread has ended; the join does.
        if (const uint32_t handle = Load32(kProgressSaveThreadHandle)) WaitForThread(g, handle);
        Store32(kProgressSaveThreadHandle, 0);
        return;
    }
    // The manager and the user are looked up here; the manager argument is ignored.
    GuestPtr<UiManager> manager = GetUiManager(g);
    if (!manager) return;
    const uint32_t user = uint32_t(int32_t(manager->controller[0]));
    const uint32_t store = GetNameSlotTable(g);
    if (CallGuest<uint32_t>(g, GuestAddressOf<&SaveGameCheck>(), store, user, kProgressItemSize) != 0) {
        RecordRetry(manager, kProgressSaveOperation);
        return;
    }
    // The thread writes this copy, never the live records or the manager.
    const uint32_t block = AllocTracked(g, sizeof(ProgressSaveSnapshot));
    if (block == 0) {
        RecordRetry(manager, kProgressSaveOperation);
        return;
    }
    auto* snapshot = reinterpret_cast<ProgressSaveSnapshot*>(GuestToHost(block));
    WriteProgressItem(manager, snapshot->item);
    snapshot->user = user;
    const uint32_t keys[] = {kProgressTextKey1, kProgressTextKey2, kProgressTextKey3};
    for (uint32_t i = 0; i < 3; ++i) NarrowText(g, manager, keys[i], snapshot->texts[i]);
    PlaySaveAnimation(g, manager);

    // Set before the thread starts, so a caller asking right after this function returns already
    // sees a save running.
    RunningByte().store(1);
    // The previous thread has cleared its byte but may still be returning, so it is joined before
    // its handle is overwritten.
    if (const uint32_t handle = Load32(kProgressSaveThreadHandle)) WaitForThread(g, handle);
    const uint32_t handle = StartThread(g, GuestAddressOf<&ProgressSaveThread>(), block,
                                        GuestPtr<char>(kProgressSaveThreadName), false, 0, 0);
    Store32(kProgressSaveThreadHandle, handle);
    // On success the thread owns the block. Without a thread nobody else would free it or clear
    // the running byte, and the next wait would never end.
    if (handle == 0) {
        FreeTracked(g, block);
        RecordRetry(manager, kProgressSaveOperation);
        RunningByte().store(0);
    }
}
TITLE_FUNCTION_SYNTHETIC(StartProgressSaveThread);

uint32_t ProgressSaveThread(Guest& g, uint32_t block) {
    RunningByte().store(1);
    GuestPtr<ProgressSaveSnapshot> snapshot(block);
    const uint32_t texts = block + offsetof(ProgressSaveSnapshot, texts);
    // The item is the snapshot's first member, so the block's address serves as the data address.
    // The three texts follow one another at steps of the text size.
    const uint32_t result =
        CallGuest<uint32_t>(g, GuestAddressOf<&SaveGameWriteNamed>(), GetNameSlotTable(g),
                            uint32_t(snapshot->user), kProgressContentName, block, kProgressItemSize, texts,
                            texts + kSaveGameTextSize, texts + 2 * kSaveGameTextSize);
    // A failed write is retried like a refused one; the manager is not made here.
    if (result != kSaveGameOk)
        RecordRetry(GuestPtr<UiManager>(Load32(kUiManagerInstance)), kProgressSaveOperation);
    FreeTracked(g, block);
    // Cleared last, so whoever waited for the byte finds the block freed and a failed write
    // already noted for retry.
    RunningByte().store(0);
    return 0;
}
TITLE_FUNCTION(0x820a8300, ProgressSaveThread);

namespace {
using data_origin::C;
// The handle and the running byte start at 0, so the first save has nothing to wait for and no
// thread to join.
constexpr TitleDatum kProgressStorageData[] = {
    DatumText("ui: progress content name", kProgressContentName, "progress", C),
    DatumWide("ui: progress text key 1", kProgressTextKey1, u"SAVE_TITLE", C),
    DatumWide("ui: progress text key 2", kProgressTextKey2, u"SAVE_DESCRIPTION", C),
    DatumWide("ui: progress text key 3", kProgressTextKey3, u"SAVE_DETAILS", C),
    DatumText("ui: progress save thread name", kProgressSaveThreadName, "Progress save", C),
    DatumU32("ui: progress save thread handle", kProgressSaveThreadHandle, 0, C),
    DatumU32("ui: progress save running", kProgressSaveRunning, 0, C),
};
TITLE_DATA_TABLE(kProgressStorageData);
}  // namespace

}  // namespace title
