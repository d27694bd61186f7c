/*
 * Builds the title's static objects in guest memory at start-up and takes them down at exit.
 * BuildInitializerTable turns a fixed order of functions into data for the guest initialiser
 * table, and RunTitleInitializers walks that table. An initialiser whose object needs a teardown
 * registers it straight after the set-up. The exit list runs the last registration first, so
 * objects go away in the reverse of the order they came up. Table order is therefore a contract in
 * both directions: moving a slot also moves its teardown.
 */
#include "generated/default/core/static_init.h"

#include <cstring>
#include <vector>

#include "generated/default/app/title_app.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/core_data.h"
#include "generated/default/core/math_data.h"
#include "generated/default/core/math_matrix.h"
#include "generated/default/core/path_alias.h"
#include "generated/default/core/profiler.h"
#include "generated/default/core/resource.h"
#include "generated/default/core/services_data.h"
#include "generated/default/effects/effects_data.h"
#include "generated/default/effects/expression_functions.h"
#include "generated/default/effects/particle_pool.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/title_clock.h"
#include "generated/default/models/float_parameters.h"
#include "generated/default/online/optional_system_ui.h"
#include "generated/default/sdk/crt/crt_startup.h"
#include "generated/default/sound/voice_statics.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/front_end_callbacks.h"
#include "generated/default/ui/wide_text.h"
#include "generated/default/users/resource_registry.h"

namespace title {

using namespace static_data;

namespace {
// Puts F on the C exit list by its guest address, so F needs a TITLE_FUNCTION entry like the
// teardowns below. Call it after the object is built, so that objects registered later are torn
// down earlier.
template <auto F>
void AtExit() {
    crt::Atexit(GuestAddressOf<F>());  // a failed registration only means no teardown
}
}  // namespace

// Teardowns.

void TitleAppTeardown(Guest& g) { DestroyTitleApp(g, kTitleApp); }
TITLE_FUNCTION_SYNTHETIC(TitleAppTeardown);

// Has nothing to release, yet InitStaticTitleClock still registers it, so it takes a place in the
// exit list.
void ClockTeardown(Guest&) {}
TITLE_FUNCTION_SYNTHETIC(ClockTeardown);

void PathAliasTeardown(Guest&) {}
TITLE_FUNCTION_SYNTHETIC(PathAliasTeardown);

// Frees from the last record to the first, the reverse of InitSoundStatics. The index is signed
// because an unsigned one would never fail the i >= 0 test.
void VoiceTextTableTeardown(Guest& g) {
    for (int32_t i = kVoiceTextCount - 1; i >= 0; --i) {
        FreeTextRecord(g, GuestPtr<WideTextRecord>(VoiceText(uint32_t(i)).address()));
    }
}
TITLE_FUNCTION_SYNTHETIC(VoiceTextTableTeardown);

// Registered after the table's teardown, so this single record is freed before the table's
// records.
void VoiceTextTeardown(Guest& g) { FreeTextRecord(g, GuestPtr<WideTextRecord>(kVoiceTextRecord)); }
TITLE_FUNCTION_SYNTHETIC(VoiceTextTeardown);

void FloatParameterTeardown(Guest& g) {
    for (int32_t i = kFloatParameterCount - 1; i >= 0; --i) {
        uint32_t chars = FloatParameter(uint32_t(i))->name.chars.address();
        // A name that still points at the shared sentinel owns no block, so it must not reach
        // FreeTracked.
        if (chars != kEmptyStringSentinel) FreeTracked(g, chars);
    }
}
TITLE_FUNCTION_SYNTHETIC(FloatParameterTeardown);

// Runs after StartupScopeTeardown, because the section was registered one table slot before the
// scope began. The section is thus ended before it is unregistered.
void StartupSectionTeardown(Guest& g) {
    UnregisterProfileSection(g, GuestPtr<ProfileSection>(kStartupSection));
}
TITLE_FUNCTION_SYNTHETIC(StartupSectionTeardown);

// Takes the section from the word at kStartupScope, which kStaticData presets to kStartupSection.
// InitStartupScope does not write that word.
void StartupScopeTeardown(Guest& g) { EndProfileSection(g, GuestPtr<ProfileSection>(Load32(kStartupScope))); }
TITLE_FUNCTION_SYNTHETIC(StartupScopeTeardown);

void StartupTextTeardown(Guest& g) { FreeTextRecord(g, GuestPtr<WideTextRecord>(kStartupText)); }
TITLE_FUNCTION_SYNTHETIC(StartupTextTeardown);

void OptionalSystemUiTeardown(Guest& g) { UnbindOptionalSystemUi(g, GuestPtr<OptionalSystemUiTable>(kOptionalSystemUiTable)); }
TITLE_FUNCTION_SYNTHETIC(OptionalSystemUiTeardown);

void AppRequestListTeardown(Guest& g) { ReleaseAppCallbacks(g, FrontEndCallbackList()); }
TITLE_FUNCTION_SYNTHETIC(AppRequestListTeardown);

// Zeroes the fields in place and frees nothing; the text word is simply dropped.
void SharedValueCellTeardown(Guest&) {
    GuestPtr<ValueCell> cell(effects_data::kExpressionResultCell);
    cell->tag = 0;
    cell->number = 0.0f;
    cell->text = 0;
    cell->halt = 0;
}
TITLE_FUNCTION_SYNTHETIC(SharedValueCellTeardown);

// Initialisers, in table order.

void InitStaticTitleApp(Guest& g) {
    // The first initialiser of this file to run, in slot 3, so the app's teardown comes after the
    // other teardowns registered here.
    ConstructTitleApp(g, kTitleApp);
    AtExit<&TitleAppTeardown>();
}
TITLE_FUNCTION_SYNTHETIC(InitStaticTitleApp);

void InitSharedColour(Guest& g) { Vec4SetAxis(g, FloatPtr(kSharedColour), 5); }
TITLE_FUNCTION_SYNTHETIC(InitSharedColour);

void InitResourceRegistryEntries(Guest& g) {
    for (uint32_t i = 0; i < kResourceEntryCount; ++i) ClearResourceEntry(g, ResourceEntryAt(i));
}
TITLE_FUNCTION_SYNTHETIC(InitResourceRegistryEntries);

void InitStaticTitleClock(Guest& g) {
    // The scale first: the clock divides the counter frequency by it.
    StoreF64(gfx_data::kClockScale, LoadF64(kClockScaleConstant));
    // With the values in kStaticData the scale is 1.0, which leaves the counter frequency as it
    // is, and the start is 0.0.
    InitTitleClock(g, LoadF64(kClockStartConstant));
    AtExit<&ClockTeardown>();
}
TITLE_FUNCTION_SYNTHETIC(InitStaticTitleClock);

void InitPathAliasTable(Guest&) {
    for (uint32_t i = 0; i < kPathAliasCapacity; ++i) {
        GuestPtr<PathAliasEntry> entry(core_data::kPathAliasTable + uint32_t(sizeof(PathAliasEntry)) * i);
        // Clearing the first character is enough to make each text empty. The bytes after it keep
        // what they held, so entries must be read as terminated strings.
        entry->alias[0] = '\0';
        entry->alias_length = 0;
        entry->target[0] = '\0';
    }
    AtExit<&PathAliasTeardown>();
}
TITLE_FUNCTION_SYNTHETIC(InitPathAliasTable);

// Sets up two separately registered objects, the record table and then the single record. Each
// registration follows its own construction, which gives the reverse order at exit.
void InitSoundStatics(Guest& g) {
    for (uint32_t i = 0; i < kVoiceTextCount; ++i) {
        GuestPtr<VoiceTextRecord> record = VoiceText(i);
        ConstructTextRecord(g, GuestPtr<WideTextRecord>(record.address()));
        // ConstructTextRecord is handed just the WideTextRecord at the front of the larger record,
        // so the words are cleared here.
        for (auto& word : record->words) word = 0;
    }
    AtExit<&VoiceTextTableTeardown>();
    ConstructTextRecord(g, GuestPtr<WideTextRecord>(kVoiceTextRecord));
    AtExit<&VoiceTextTeardown>();
    MatrixInit(g, MatrixPtr(AudioListenerTransform(0)), MatrixModeIdentity);
}
TITLE_FUNCTION_SYNTHETIC(InitSoundStatics);

void InitOpenArchiveList(Guest&) {
    for (uint32_t i = 0; i < 4; ++i) Store32(core_data::kOpenArchiveList + 4 * i, 0);
}
TITLE_FUNCTION_SYNTHETIC(InitOpenArchiveList);

// Resets 64 records of 36 bytes. They take 2304 (0x900) bytes from 0x84671100 and end exactly at
// kClockScaleConstant, so a larger count or stride would overwrite the clock constants.
void InitSlotTable64(Guest&) {
    for (uint32_t i = 0; i < 64; ++i) {
        const uint32_t r = kSlotTable64 + 36 * i;
        // One byte is written here; bytes 1 to 3 of the record keep their old contents.
        Store8(r, 0);
        for (uint32_t at : {4u, 8u, 12u, 20u, 24u, 28u, 32u}) Store32(r + at, 0);
        // Word 16 is left out of the offsets above because it starts as all ones. For record 2 it
        // lies at kSlotTable64 + 72 + 16.
        Store32(r + 16, 0xFFFFFFFFu);
    }
}
TITLE_FUNCTION_SYNTHETIC(InitSlotTable64);

void InitFloatParameters(Guest& g) {
    const float one = LoadF32(data::kFloatUnit), zero = LoadF32(data::kFloatOrigin);
    const float p = LoadF32(kFloatParameterP), q = LoadF32(kFloatParameterQ);
    const float r = LoadF32(kFloatParameterR), s = LoadF32(kFloatParameterS);
    // One row per record, copied in order to values[0] to values[2]. Nine rows are given: a
    // smaller count would not compile, and a larger one would silently give the extra records
    // zeros.
    const float values[kFloatParameterCount][3] = {{one, p, r},    {zero, one, r}, {zero, q, r},
                                                   {zero, one, s}, {zero, p, r},   {zero, p, r},
                                                   {zero, one, r}, {zero, one, r}, {zero, one, r}};
    for (uint32_t i = 0; i < kFloatParameterCount; ++i) {
        GuestPtr<FloatParameterRecord> record = FloatParameter(i);
        // The shared empty text must still begin with a terminator before a name is set to empty.
        AssertMsg(g, Load8(kEmptyStringSentinel) == 0, services_data::kEmptyTextMessage);
        // The record's own address is used as the string's, so name has to stay the first field.
        // It is made a valid empty string before characters are assigned to it.
        SetGameStringEmpty(GuestPtr<GameString>(record.address()));
        // Source names stand 32 bytes apart, so a name has room for 31 characters and its
        // terminator; record 3 reads from offset 96.
        AssignStringChars(g, GuestPtr<GameString>(record.address()),
                          GuestPtr<char>(kFloatParameterNames + 32 * i), -1);
        for (int k = 0; k < 3; ++k) record->values[k] = values[i][k];
        // Records 0 to 6 get kind 1, and those from 7 on get kind 4.
        record->kind = i >= 7 ? 4 : 1;
        record->binding = 0;
        record->enabled[0] = 1;
        record->enabled[1] = 1;
    }
    AtExit<&FloatParameterTeardown>();
}
TITLE_FUNCTION_SYNTHETIC(InitFloatParameters);

void InitStartupSection(Guest& g) {
    RegisterProfileSection(g, GuestPtr<ProfileSection>(kStartupSection), GuestPtr<char>(kStartupSectionName));
    AtExit<&StartupSectionTeardown>();
}
TITLE_FUNCTION_SYNTHETIC(InitStartupSection);

// Needs the section that the previous slot registered. Nothing ends it here: it stays open until
// StartupScopeTeardown, so it spans the run from this slot to exit.
void InitStartupScope(Guest& g) {
    BeginProfileSection(g, GuestPtr<ProfileSection>(kStartupSection));
    AtExit<&StartupScopeTeardown>();
}
TITLE_FUNCTION_SYNTHETIC(InitStartupScope);

void InitStartupText(Guest& g) {
    ConstructTextRecord(g, GuestPtr<WideTextRecord>(kStartupText));
    AtExit<&StartupTextTeardown>();
}
TITLE_FUNCTION_SYNTHETIC(InitStartupText);

void InitOptionalSystemUi(Guest& g) {
    BindOptionalSystemUi(g, GuestPtr<OptionalSystemUiTable>(kOptionalSystemUiTable));
    AtExit<&OptionalSystemUiTeardown>();
}
TITLE_FUNCTION_SYNTHETIC(InitOptionalSystemUi);

// Builds nothing and just books the teardown. Its slot makes the callbacks go before
// OptionalSystemUiTeardown runs.
void InitAppRequestList(Guest&) { AtExit<&AppRequestListTeardown>(); }
TITLE_FUNCTION_SYNTHETIC(InitAppRequestList);

// Constructs the entries in place, kTimedEntrySize bytes apart, and registers no teardown for
// them.
void InitTimedEntryPool(Guest& g) {
    using namespace effects_data;
    for (uint32_t i = 0; i < kTimedEntryCount; ++i)
        ConstructParticle(g, ParticlePtr(kTimedEntryPool + kTimedEntrySize * i));
}
TITLE_FUNCTION_SYNTHETIC(InitTimedEntryPool);

// Leaves the cell as it is at start-up; the fields are reset at exit.
void InitSharedValueCell(Guest&) { AtExit<&SharedValueCellTeardown>(); }
TITLE_FUNCTION_SYNTHETIC(InitSharedValueCell);

// The end address is exclusive, which gives 64 slots. Slots without a function are skipped.
void RunTitleInitializers(Guest& g) { crt::RunInitializerTable(g, kInitializerTable, kInitializerTableEnd); }

namespace {

using data_origin::C;

// The initialiser table; the static tables' initialisers come first.
std::vector<TitleDatum> BuildInitializerTable() {
    // An entry's index is its slot number, so the zeros have to stay as placeholders.
    // InitFloatParameters at index 12 lands at kInitializerTable + 48; dropping a zero would shift
    // the later entries onto the wrong slots.
    std::vector<uint32_t> order = {
        0,
        0,
        0,  // the static tables' initialisers (kStaticTableInitializerSlots)
        GuestAddressOf<&InitStaticTitleApp>(),
        GuestAddressOf<&InitSharedColour>(),
        GuestAddressOf<&InitResourceRegistryEntries>(),
        GuestAddressOf<&InitStaticTitleClock>(),
        GuestAddressOf<&InitPathAliasTable>(),
        GuestAddressOf<&InitSoundStatics>(),
        GuestAddressOf<&InitOpenArchiveList>(),
        GuestAddressOf<&InitSlotTable64>(),
        0,  // the audio float's initialiser (kAudioFloatInitializerSlot)
        GuestAddressOf<&InitFloatParameters>(),
        GuestAddressOf<&InitStartupSection>(),
        GuestAddressOf<&InitStartupScope>(),
        GuestAddressOf<&InitStartupText>(),
        GuestAddressOf<&InitOptionalSystemUi>(),
        GuestAddressOf<&InitAppRequestList>(),
        GuestAddressOf<&InitTimedEntryPool>(),
        GuestAddressOf<&InitSharedValueCell>(),
    };
    // The expression records' initialisers follow in the slots the effect
    // system fills (kExpressionInitializerSlots).
    std::vector<TitleDatum> table;
    for (uint32_t i = 0; i < order.size(); ++i) {
        // A zero gets no datum at all, which leaves slots 0 to 2 and 11 to the file that defines
        // their initialisers.
        if (order[i] == 0) continue;
        table.push_back(DatumU32("core: initialiser table", kInitializerTable + 4 * i, order[i], C));
    }
    return table;
}

const std::vector<TitleDatum> kInitializerData = BuildInitializerTable();
TITLE_DATA_TABLE(kInitializerData);

// Values the code above loads from guest memory, so they must be in place before the initialiser
// table runs.
constexpr TitleDatum kStaticData[] = {
    DatumU32("core: start-up scope section", kStartupScope, kStartupSection, C),
    DatumF64("core: clock scale", kClockScaleConstant, 1.0, C),
    DatumF64("core: clock start", kClockStartConstant, 0.0, C),
    DatumText("core: start-up section name", kStartupSectionName, "Startup", C),
};
TITLE_DATA_TABLE(kStaticData);

}  // namespace

}  // namespace title
