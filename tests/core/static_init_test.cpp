/*
 * Checks the memory that RunTitleInitializers leaves behind, the teardown functions it queues and
 * the tables it computes from constants. The StaticInit fixture plants leftovers where the
 * initialisers must clear, notes the length of the exit list and then runs them, so each test
 * starts from the finished state. One test reads records back by guest address, one compares the
 * queued teardowns and runs them, and one works out table entries again from the same inputs. The
 * exit list belongs to the whole process, so the fixture's destructor runs what is still queued.
 */
#include "generated/default/core/static_init.h"

#include <gtest/gtest.h>

#include "generated/default/app/title_app.h"
#include "generated/default/core/core_data.h"
#include "generated/default/core/path_alias.h"
#include "generated/default/core/static_tables.h"
#include "generated/default/effects/curve_record.h"
#include "generated/default/effects/effects_data.h"
#include "generated/default/effects/expression_functions.h"
#include "generated/default/models/float_parameters.h"
#include "generated/default/sdk/crt/crt_startup.h"
#include "generated/default/sound/voice_statics.h"
#include "generated/default/users/resource_registry.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
using namespace title::static_data;

class StaticInit : public test::GuestFixture {
  protected:
    StaticInit() {
        // Leftovers that the initialisers must clear.
        memory().Commit(kTitleApp & ~0xFFFu, 0x2000);
        // The range must be committed before the fill below writes to it. With 0x5A in every byte,
        // an entry that the initialisers skip shows up as non-zero.
        memory().Commit(users_data::kRegistryEntries, kResourceEntryCount * sizeof(ResourceEntry));
        std::memset(GuestToHost(users_data::kRegistryEntries), 0x5A,
                    kResourceEntryCount * sizeof(ResourceEntry));
        // Dirties word 2 of the archive list, then entry 63 of the alias table: its first
        // character and its word at offset 256. The first test expects all three to read 0.
        Store32(core_data::kOpenArchiveList + 8, 0x1234);
        Store8(core_data::kPathAliasTable + 516 * 63, 'x');
        Store32(core_data::kPathAliasTable + 516 * 63 + 256, 5);
        // Has to be taken before the initialisers run, since it separates their exit functions
        // from those already queued.
        exit_before_ = crt::ExitListSize();
        RunTitleInitializers(guest());
    }
    // The teardown test runs the list itself; the size check then keeps it from being run a second
    // time.
    ~StaticInit() override {
        // Leave nothing of ours on the process-wide exit list.
        if (crt::ExitListSize() > exit_before_) crt::RunExitList(guest());
    }
    uint32_t exit_before_ = 0;
};

TEST_F(StaticInit, ObjectsHoldTheirFirstState) {
    EXPECT_EQ(LoadF32(kSharedColour + 0), 1.0f);
    EXPECT_EQ(LoadF32(kSharedColour + 4), 0.0f);
    EXPECT_EQ(LoadF32(kSharedColour + 8), 0.0f);
    EXPECT_EQ(LoadF32(kSharedColour + 12), 1.0f);
    for (uint32_t listener = 0; listener < 4; ++listener) {
        for (uint32_t i = 0; i < 16; ++i) {
            // Elements 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix. Listener 0 starts as
            // the identity, and the other three start with all elements 0.
            const float identity = listener == 0 && i % 5 == 0 ? 1.0f : 0.0f;
            EXPECT_EQ(LoadF32(AudioListenerTransform(listener) + 4 * i), identity)
                << "listener " << listener << " element " << i;
        }
    }
    for (uint32_t i = 0; i < kPathAliasCapacity; ++i) {
        // Alias entries lie 516 bytes apart. Only the first byte, the word at 256 and the byte at
        // 260 are looked at, not the whole entry.
        const uint32_t e = core_data::kPathAliasTable + 516 * i;
        EXPECT_EQ(Load8(e), 0);
        EXPECT_EQ(Load32(e + 256), 0u);
        EXPECT_EQ(Load8(e + 260), 0);
    }
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Load32(core_data::kOpenArchiveList + 4 * i), 0u);
    // Bad entries are counted and checked once, so a broken initialiser gives one failure instead
    // of one for each entry.
    int bad = 0;
    for (uint32_t i = 0; i < kResourceEntryCount; ++i) {
        GuestPtr<ResourceEntry> e = ResourceEntryAt(i);
        bad += e->kind != 0u || e->object != 0u || e->data != 0u || e->path[0] != 0 || e->path_length != 0u;
    }
    EXPECT_EQ(bad, 0) << "every registry entry is cleared";
    EXPECT_EQ(Load32(kTitleApp), kTitleAppVtable);

    // The float parameter records and a timed entry.
    EXPECT_EQ(std::string(FloatParameter(0)->name.chars.get()), "scale");
    EXPECT_EQ(int32_t(FloatParameter(7)->kind), 4);
    EXPECT_EQ(int32_t(FloatParameter(6)->kind), 1);
    // Compared with the cell it is filled from, so the test does not depend on the number in that
    // cell.
    EXPECT_EQ(float(FloatParameter(3)->values[2]), LoadF32(kFloatParameterS));
    // Pool entries are 192 bytes and count from 0, so this is entry 2047. Looking so far into the
    // pool shows that the set-up did not stop early.
    const uint32_t last = effects_data::kTimedEntryPool + 192 * 2047;
    EXPECT_EQ(Load32(last + 20), 0xFFFFFFFFu);
    EXPECT_EQ(Load8(last + 18), 1);
    EXPECT_EQ(LoadF32(last + 184), 1.0f);
    EXPECT_EQ(Load32(last + 80), ExprConstOneAddress()) << "range evaluator is the constant curve";
    // Entry 63 of a table with 36-byte entries; the word at offset 16 must have all its bits set.
    EXPECT_EQ(Load32(kSlotTable64 + 36 * 63 + 16), 0xFFFFFFFFu);
    // Every expression record was filled by its own initialiser.
    for (uint32_t s = 0; s < kBuiltinExpressionCount; ++s)
        EXPECT_NE(uint32_t(BuiltinExpressionRecord(s)->handler), 0u);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(StaticInit, TeardownsRunInReverseWithTheAppLast) {
    std::vector<uint32_t> pending = crt::PendingExitFunctions();
    // The pending list is in the order of running, newest first. What was queued before the
    // fixture is therefore at the tail, and cutting exit_before_ entries leaves just those of the
    // initialisers.
    pending.resize(pending.size() - exit_before_);
    // Reverse order of registration: the application object's teardown comes last because it was
    // queued first. A new initialiser that queues a teardown needs its entry at the matching
    // place.
    const std::vector<uint32_t> expected = {
        GuestAddressOf<&SharedValueCellTeardown>(),
        GuestAddressOf<&AppRequestListTeardown>(),
        GuestAddressOf<&OptionalSystemUiTeardown>(),
        GuestAddressOf<&StartupTextTeardown>(),
        GuestAddressOf<&StartupScopeTeardown>(),
        GuestAddressOf<&StartupSectionTeardown>(),
        GuestAddressOf<&FloatParameterTeardown>(),
        GuestAddressOf<&VoiceTextTeardown>(),
        GuestAddressOf<&VoiceTextTableTeardown>(),
        GuestAddressOf<&PathAliasTeardown>(),
        GuestAddressOf<&ClockTeardown>(),
        GuestAddressOf<&TitleAppTeardown>(),
    };
    EXPECT_EQ(pending, expected);

    // Non-zero values go in first, so the zeros checked below must come from a teardown and not
    // from the start state.
    StoreF32(effects_data::kExpressionResultCell + 4, 3.0f);
    Store32(effects_data::kExpressionResultCell, 1);
    crt::RunExitList(guest());
    // A C++ destructor typically ends with the base class's vtable in the object, which is why
    // that value marks it as destroyed.
    EXPECT_EQ(Load32(kTitleApp), kTitleAppBaseVtable) << "the application object is destroyed";
    EXPECT_EQ(Load32(effects_data::kExpressionResultCell), 0u);
    EXPECT_EQ(LoadF32(effects_data::kExpressionResultCell + 4), 0.0f);
    EXPECT_EQ(ReportCount(), 0u) << "the start-up section ends while still registered";
}

}  // namespace

namespace {

using namespace title::static_tables;

TEST_F(StaticInit, TablesDeriveFromTheirInputsOnce) {
    // The expected values are built from the same guest constants the initialisers read, so the
    // test checks the formulas and not particular numbers.
    const float u = LoadF32(kInputU), w = LoadF32(kInputW), t = LoadF32(kInputT), v = LoadF32(kInputV);
    // The index follows the letters, which leave out I: k(2) is C, k(7) is H and k(8) is J.
    auto k = [](int i) { return LoadF32(kPointConstants + 4 * i); };  // A B C D E F G H J K L
    // list counts from 0, so list 5 in the comment below is point(4, ...). Both coordinates come
    // back together to be compared at once.
    auto point = [](uint32_t list, uint32_t p) {
        return std::vector<float>{float(StaticPoint(list, p)->x), float(StaticPoint(list, p)->y)};
    };
    // List 5: (W − C, D), (U, 0), (E, F), (G, H).
    EXPECT_EQ(point(4, 0), (std::vector<float>{w - k(2), k(3)}));
    EXPECT_EQ(point(4, 1), (std::vector<float>{u, 0.0f}));
    EXPECT_EQ(point(4, 2), (std::vector<float>{k(4), k(5)}));
    EXPECT_EQ(point(4, 3), (std::vector<float>{k(6), k(7)}));
    EXPECT_EQ(point(2, 0), (std::vector<float>{w - k(0), k(1)}));
    EXPECT_EQ(point(6, 3), (std::vector<float>{u, 0.0f}));
    EXPECT_EQ(point(1, 14), (std::vector<float>{u, 0.0f}));
    for (uint32_t list = 0; list < kPointListCount; ++list) {
        // Points 9 to 13 are 0, 0 in every list.
        for (uint32_t p = 9; p <= 13; ++p)
            EXPECT_EQ(point(list, p), (std::vector<float>{0.0f, 0.0f})) << list;
    }
    EXPECT_EQ(point(6, 14), (std::vector<float>{0.0f, 0.0f})) << "list 7's point 14 keeps its image value";

    const float a = LoadF32(kSlotConstantA), b = LoadF32(kSlotConstantB);
    // Floats round after each step, so the grouping (t − a) − b matters: the comparison is exact,
    // and t − (a + b) could differ in the last bit.
    EXPECT_EQ(float(SlotPositionEntry(0, 0)->x), t - a - b);
    EXPECT_EQ(float(SlotPositionEntry(0, 3)->x), t - 1.0f - b);
    EXPECT_EQ(float(SlotPositionEntry(0, 9)->x), t - b);
    EXPECT_EQ(float(SlotPositionEntry(1, 0)->x), t - 1.0f);
    EXPECT_EQ(float(SlotPositionEntry(1, 6)->y), 0.0f);
    EXPECT_EQ(float(SlotPositionEntry(2, 0)->x), t - 1.0f + b);
    EXPECT_EQ(float(SlotPositionEntry(2, 5)->y), b);
    EXPECT_EQ(float(SlotPositionEntry(3, 7)->x), t);
    for (uint32_t table = 0; table < 4; ++table) {
        EXPECT_EQ(float(SlotPositionEntry(table, 0)->y), 0.0f) << "entry 0's y is left alone";
    }
    // Entries are 12 bytes apart: entry 16 starts with V, entry 20 with V less a constant, and
    // entry 2 with 0.
    EXPECT_EQ(LoadF32(kPlayPositionTable + 12 * 16), v);
    EXPECT_EQ(LoadF32(kPlayPositionTable + 12 * 20), v - LoadF32(kPlayConstantM));
    EXPECT_EQ(LoadF32(kPlayPositionTable + 12 * 2), 0.0f);
    EXPECT_EQ(LoadF32(kAudioSystemFloat), LoadF32(kAudioFactor) * LoadF32(kAudioInput));

    // The input changes after the tables are built. The entry keeps the old T, which shows that
    // the tables hold finished results and do not read their inputs again.
    StoreF32(kInputT, t + 100.0f);
    EXPECT_EQ(float(SlotPositionEntry(3, 7)->x), t) << "a later change of T moves nothing";
}

}  // namespace
