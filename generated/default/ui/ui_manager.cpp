/*
 * Creates, fills and tears down the one UiManager record in guest memory, whose address is kept in
 * kUiManagerInstance. GetUiManager allocates the record on demand, and ConstructUiManager sets its
 * fields, allocates the smaller records it owns and publishes the address as its last act.
 * DestroyUiManager runs the reverse path and clears the address, which lets a later GetUiManager
 * start again. The remaining functions are small reads and writes on the record. The data table at
 * the end supplies the ids, the factor and the string table name that construction reads, so those
 * must be in place before the first GetUiManager.
 */
#include "generated/default/ui/ui_manager.h"

#include "generated/default/app/roster_team.h"
#include "generated/default/app/shared_helpers.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/side_rosters.h"
#include "generated/default/ui/ui_manager_data.h"

namespace title {

using namespace ui_data;

namespace {

// Returns a guest address, or 0 when the allocation fails. No field is set here, so the caller has
// to fill the record before it is read.
template <class T>
uint32_t AllocRecord(Guest& g) {
    return AllocTracked(g, sizeof(T));
}

}  // namespace

// Copies the id table while leaving out the record's own index. For index 5 the thirty ids 0 to 29
// become 0 to 4 followed by 6 to 29, which fills the 29 places exactly.
void ConstructProgressRecord(Guest& g, GuestPtr<ProgressRecord> record, int32_t index) {
    uint32_t stored = 0;
    for (uint32_t i = 0; i < kProgressRecordCount; ++i) {
        const int32_t id = int32_t(Load32(kProgressIdTable + 4 * i));
        if (id == index) continue;
        if (stored < kProgressOthers) {
            record->others[stored++] = id;
        } else {
            // The table lacks the index: the thirtieth id has no room.
            AssertMsgValue(g, uint32_t(index) > 29 ? 1u : 0u, kProgressIdOverflowMessage, index);
        }
    }
    record->position = 0;
    // Keeps current equal to others[position] from the start. Record 0 begins with id 1, and
    // records 1 to 29 begin with id 0.
    record->current = record->others[0];
    record->flags[0] = 0;
    record->flags[1] = 0;
    for (uint32_t i = 0; i < kProgressOthers; ++i) {
        record->first_results[i] = 0;
        record->second_results[i] = 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(ConstructProgressRecord);

// Works on memory that nobody has cleared, so a new field in UiManager needs its starting value
// here unless its users write it first. The pointers that DestructUiManager tests or frees must be
// set in particular.
void ConstructUiManager(Guest& g, GuestPtr<UiManager> m) {
    // Fields with an initial value; the slot-scene bytes, the entry index and
    // the image word are set by their users before they are read.
    for (auto& handle : m->scene_handles) handle = 0;
    m->spare_bytes[0] = m->spare_bytes[1] = 0;
    m->mode_flag = 0;
    m->mode_value = -1;
    m->pending_side_value = -1;
    m->user_refresh = 0;
    m->spare_byte = 0;
    m->spare_word = 99;
    m->current_roster[0] = m->current_roster[1] = 0;
    m->pending_roster[0] = m->pending_roster[1] = 0;
    for (auto& word : m->hud_words) word = 0;
    // The value for no controller is 99, not -1, and GetControllerForSide can return it unchanged.
    m->controller[0] = m->controller[1] = kNoController;
    m->versus_flag = 0;
    for (auto& side : m->overlay_values) {
        for (auto& value : side) value = 99;
    }
    m->entry_pending = 0;
    m->scene_flags_a[0] = m->scene_flags_a[1] = 0;
    m->scene_words[0] = m->scene_words[1] = 0;
    m->scene_flags_b[0] = m->scene_flags_b[1] = 0;
    OverlaySceneByte(m).store(0);
    m->menu_over_overlay = 0;
    m->scene_flag = 0;
    m->scene_flag_99 = 99;
    m->images_registered = 0;
    m->string_table = 0;
    for (auto& flag : m->four_flags) flag = 0;
    m->spare_byte2 = 0;
    StorageRetry(m).store(0);
    m->storage_retry_operation = -1;

    // A failed allocation leaves 0 in its slot and the loop goes on. DestructUiManager skips such
    // slots.
    for (uint32_t i = 0; i < kProgressRecordCount; ++i) {
        const uint32_t record = AllocRecord<ProgressRecord>(g);
        if (record != 0) ConstructProgressRecord(g, GuestPtr<ProgressRecord>(record), int32_t(i));
        m->progress_records[i] = record;
    }

    m->options = AllocRecord<FrontEndOptions>(g);
    if (m->options != 0u) {
        GuestPtr<FrontEndOptions> options(m->options);
        options->factor = LoadF32(kFrontEndOptionsFactor);
        options->values[0] = 12;
        options->values[1] = 1;
        options->values[2] = 1;
        options->values[3] = 1;
    }

    // Each player's choice is a separately allocated word and the field holds only its address.
    // Readers must load through it, as GetControllerForSide does.
    for (auto& word : m->side_choice) {
        word = AllocTracked(g, 4);
        SetFlagWord2(g, word);
    }

    m->overlay_scene_init = AllocRecord<OverlaySceneInit>(g);
    if (m->overlay_scene_init != 0u) {
        GuestPtr<OverlaySceneInit> init(m->overlay_scene_init);
        init->first = 0;
        init->second = 0;
        init->value = 0;
        init->owner_user = 0;
    }

    // The loader gets the guest address of the string_table field to write its result to. The
    // field was set to 0 above, and LookupLocalizedString treats 0 as no table.
    xui::UiLoadStringTable(g, kFrontEndStringTableName, m.address() + offsetof(UiManager, string_table));

    // Only one manager may exist at a time, so constructing a second one while the first is still
    // published trips this check.
    Assert(g, Load32(kUiManagerInstance) == 0 ? 1u : 0u);
    // Published after all fields are set. Code called during construction must not use
    // GetUiManager: it would still find 0 and begin another manager.
    Store32(kUiManagerInstance, m.address());
}
TITLE_FUNCTION_SYNTHETIC(ConstructUiManager);

// Releases what the manager owns, but neither the manager's own memory nor the global address.
// DestroyUiManager does those two afterwards.
void DestructUiManager(Guest& g, GuestPtr<UiManager> m) {
    for (auto& record : m->progress_records) {
        if (record != 0u) FreeTracked(g, record);
    }
    FreeTracked(g, m->side_choice[0]);
    FreeTracked(g, m->side_choice[1]);
    FreeTracked(g, m->options);
    FreeTracked(g, m->overlay_scene_init);
    for (auto& pending : m->pending_roster) {
        if (pending == 0u) continue;
        // The contents go first, because they are reached through the roster record that the next
        // line frees.
        FreeRecordList10(g, GuestPtr<RosterTeam>(pending));
        FreeTracked(g, pending);
    }
    // A current roster that is a private copy is the manager's; shared
    // roster-table entries stay.
    for (auto& current : m->current_roster) FreePrivateRoster(g, current);
    if (m->string_table != 0u) xui::UiReleaseStringTable(m->string_table);
}
TITLE_FUNCTION_SYNTHETIC(DestructUiManager);

// Callers must be ready for a null result. After a failed allocation the global stays 0, so the
// next call tries again.
GuestPtr<UiManager> GetUiManager(Guest& g) {
    if (Load32(kUiManagerInstance) == 0) {
        const uint32_t manager = AllocRecord<UiManager>(g);
        if (manager != 0) ConstructUiManager(g, GuestPtr<UiManager>(manager));
        // Repeats the address that ConstructUiManager has already published. It matters only in
        // the failure case, where it stores 0.
        Store32(kUiManagerInstance, manager);
    }
    return GuestPtr<UiManager>(Load32(kUiManagerInstance));
}
TITLE_FUNCTION(0x820a7fb8, GetUiManager);

// Does nothing when there is no manager, so a second call is harmless. The global is cleared last,
// and pointers obtained earlier from GetUiManager are dangling from then on.
void DestroyUiManager(Guest& g) {
    const uint32_t manager = Load32(kUiManagerInstance);
    if (manager == 0) return;
    DestructUiManager(g, GuestPtr<UiManager>(manager));
    FreeTracked(g, manager);
    Store32(kUiManagerInstance, 0);
}
TITLE_FUNCTION_SYNTHETIC(DestroyUiManager);

// Accepts a null manager, so the result of GetUiManager can be passed straight in.
uint32_t LookupLocalizedString(Guest&, GuestPtr<UiManager> manager, uint32_t key) {
    if (!manager || manager->string_table == 0u) return 0;
    return xui::UiFindString(manager->string_table, key);
}
TITLE_FUNCTION_SYNTHETIC(LookupLocalizedString);

// Holds a single value: a second call before the first value is read replaces it.
void SetHudPendingValue(Guest&, GuestPtr<UiManager> manager, int32_t value) {
    manager->pending_side_value = value;
}
TITLE_FUNCTION_SYNTHETIC(SetHudPendingValue);

// Reading does not reset the value, which is -1 in a new manager until SetHudPendingValue is
// called.
int32_t GetHudPendingValue(Guest&, GuestPtr<UiManager> manager) { return manager->pending_side_value; }
TITLE_FUNCTION_SYNTHETIC(GetHudPendingValue);

void SetHudFourValues(Guest&, GuestPtr<UiManager> manager, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    manager->hud_words[0] = a;
    manager->hud_words[1] = b;
    manager->hud_words[2] = c;
    manager->hud_words[3] = d;
}
TITLE_FUNCTION_SYNTHETIC(SetHudFourValues);

// May create the manager as a side effect. If player 1's choice word holds 0 and controller[1] is
// 2, side 0 gives 2 and side 1 gives -1. A matching side with no controller assigned gives 99, so
// a caller has to tell 99 from -1.
int32_t GetControllerForSide(Guest& g, int32_t side, int32_t player) {
    GuestPtr<UiManager> m = GetUiManager(g);
    if (!m || (player != 0 && player != 1) || (side != 0 && side != 1)) return -1;
    const uint32_t word = m->side_choice[player];
    if (word == 0 || int32_t(Load32(word)) != side) return -1;
    return m->controller[player];
}
TITLE_FUNCTION_SYNTHETIC(GetControllerForSide);

namespace {
using data_origin::C;
// Each id equals its place in the table, which is what lets ConstructProgressRecord find and leave
// out every index from 0 to 29. The thirty words take 120 bytes from kProgressIdTable and end 8
// bytes before the overflow message. Adding ids therefore means changing the addresses as well as
// the record counts and the literal 29 in the assertion.
constexpr TitleDatum kUiManagerData[] = {
    DatumWide("ui: front-end string table name", kFrontEndStringTableName, u"game:\\ui\\frontend.str", C),
    DatumU32("ui: progress id 0", kProgressIdTable + 4 * 0, 0, C),
    DatumU32("ui: progress id 1", kProgressIdTable + 4 * 1, 1, C),
    DatumU32("ui: progress id 2", kProgressIdTable + 4 * 2, 2, C),
    DatumU32("ui: progress id 3", kProgressIdTable + 4 * 3, 3, C),
    DatumU32("ui: progress id 4", kProgressIdTable + 4 * 4, 4, C),
    DatumU32("ui: progress id 5", kProgressIdTable + 4 * 5, 5, C),
    DatumU32("ui: progress id 6", kProgressIdTable + 4 * 6, 6, C),
    DatumU32("ui: progress id 7", kProgressIdTable + 4 * 7, 7, C),
    DatumU32("ui: progress id 8", kProgressIdTable + 4 * 8, 8, C),
    DatumU32("ui: progress id 9", kProgressIdTable + 4 * 9, 9, C),
    DatumU32("ui: progress id 10", kProgressIdTable + 4 * 10, 10, C),
    DatumU32("ui: progress id 11", kProgressIdTable + 4 * 11, 11, C),
    DatumU32("ui: progress id 12", kProgressIdTable + 4 * 12, 12, C),
    DatumU32("ui: progress id 13", kProgressIdTable + 4 * 13, 13, C),
    DatumU32("ui: progress id 14", kProgressIdTable + 4 * 14, 14, C),
    DatumU32("ui: progress id 15", kProgressIdTable + 4 * 15, 15, C),
    DatumU32("ui: progress id 16", kProgressIdTable + 4 * 16, 16, C),
    DatumU32("ui: progress id 17", kProgressIdTable + 4 * 17, 17, C),
    DatumU32("ui: progress id 18", kProgressIdTable + 4 * 18, 18, C),
    DatumU32("ui: progress id 19", kProgressIdTable + 4 * 19, 19, C),
    DatumU32("ui: progress id 20", kProgressIdTable + 4 * 20, 20, C),
    DatumU32("ui: progress id 21", kProgressIdTable + 4 * 21, 21, C),
    DatumU32("ui: progress id 22", kProgressIdTable + 4 * 22, 22, C),
    DatumU32("ui: progress id 23", kProgressIdTable + 4 * 23, 23, C),
    DatumU32("ui: progress id 24", kProgressIdTable + 4 * 24, 24, C),
    DatumU32("ui: progress id 25", kProgressIdTable + 4 * 25, 25, C),
    DatumU32("ui: progress id 26", kProgressIdTable + 4 * 26, 26, C),
    DatumU32("ui: progress id 27", kProgressIdTable + 4 * 27, 27, C),
    DatumU32("ui: progress id 28", kProgressIdTable + 4 * 28, 28, C),
    DatumU32("ui: progress id 29", kProgressIdTable + 4 * 29, 29, C),
    DatumText("ui: progress id table lacks the index", kProgressIdOverflowMessage,
              "ConstructProgressRecord: id table lacks index %d\n", C),
    DatumF32("ui: front-end options factor", kFrontEndOptionsFactor, 1.0f, C),
};
TITLE_DATA_TABLE(kUiManagerData);
}  // namespace

}  // namespace title
