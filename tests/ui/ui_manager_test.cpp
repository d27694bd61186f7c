/*
 * Exercises the one UiManager that GetUiManager makes on first use and DestroyUiManager frees, its
 * address being kept in the guest word ui_data::kUiManagerInstance. The tests cover its starting
 * values, what is freed along with it, the progress records built from the id table, the
 * controller lookup, localized strings and the HUD words. The id table and the string table file
 * are read while the manager is being made, so a test has to write them before GetUiManager, or
 * destroy the manager and get another.
 */
#include "generated/default/ui/ui_manager.h"

#include <gtest/gtest.h>

#include "generated/default/app/roster_team.h"
#include "generated/default/core/alloc.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/ui_manager_data.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/xui_fixture.h"

namespace {

using namespace title;

class UiManagerTest : public test::XuiFixture {
  protected:
    // Runs before the base fixture's destructor, while the guest heap still exists. A test that
    // has already destroyed its manager is fine, since destroying without an instance does
    // nothing.
    ~UiManagerTest() override { DestroyUiManager(guest()); }

    // Writes consecutive 32-bit words from the start of the table; entries past the end of `ids`
    // keep their old values. Call it before the records are constructed, because they copy the
    // ids.
    void SetIdTable(const std::vector<int32_t>& ids) {
        for (uint32_t i = 0; i < ids.size(); ++i)
            Store32(ui_data::kProgressIdTable + 4 * i, uint32_t(ids[i]));
    }
    // Copies the guest array into a host vector so that a whole list can be compared, and printed
    // on failure, by one EXPECT_EQ.
    std::vector<int32_t> Others(GuestPtr<ProgressRecord> record) {
        return std::vector<int32_t>(std::begin(record->others), std::end(record->others));
    }
    // Both ends are included: Range(0, 29) gives 30 ids. A first above last gives an empty list.
    static std::vector<int32_t> Range(int32_t first, int32_t last) {
        std::vector<int32_t> ids;
        for (int32_t i = first; i <= last; ++i) ids.push_back(i);
        return ids;
    }
};

// Shared by the first manager and the re-created one. A failing ASSERT here returns from this
// function only, so the calling test goes on; the ASSERTs stand before the addresses they protect
// are followed.
void UiManagerExpectInitialValues(GuestPtr<UiManager> m) {
    for (auto& handle : m->scene_handles) EXPECT_EQ(handle, 0u);
    EXPECT_EQ(m->mode_flag, 0u);
    EXPECT_EQ(m->mode_value, -1);
    EXPECT_EQ(m->pending_side_value, -1);
    EXPECT_EQ(m->user_refresh, 0u);
    // Several fields start at 99 or -1, so a manager that was merely zero-filled would fail here.
    EXPECT_EQ(m->spare_word, 99);
    for (auto& record : m->progress_records) EXPECT_NE(record, 0u);
    ASSERT_NE(m->options, 0u);
    GuestPtr<FrontEndOptions> options(m->options);
    EXPECT_EQ(options->factor, LoadF32(ui_data::kFrontEndOptionsFactor));
    EXPECT_EQ(options->values[0], 12);
    EXPECT_EQ(options->values[1], 1);
    EXPECT_EQ(options->values[2], 1);
    EXPECT_EQ(options->values[3], 1);
    for (int side = 0; side < 2; ++side) {
        EXPECT_EQ(m->current_roster[side], 0u);
        EXPECT_EQ(m->pending_roster[side], 0u);
        ASSERT_NE(m->side_choice[side], 0u);
        // side_choice holds the guest address of a separate word, not the choice itself. The
        // starting 2 matches neither side 0 nor side 1, which is why a fresh manager gives no
        // controller for a side.
        EXPECT_EQ(Load32(m->side_choice[side]), 2u);
        EXPECT_EQ(m->controller[side], 99);
        for (auto& value : m->overlay_values[side]) EXPECT_EQ(value, 99);
    }
    for (auto& word : m->hud_words) EXPECT_EQ(word, 0u);
    EXPECT_EQ(m->versus_flag, 0u);
    ASSERT_NE(m->overlay_scene_init, 0u);
    GuestPtr<OverlaySceneInit> init(m->overlay_scene_init);
    EXPECT_EQ(init->first, 0u);
    EXPECT_EQ(init->second, 0u);
    EXPECT_EQ(init->value, 0);
    EXPECT_EQ(init->owner_user, 0u);
    EXPECT_EQ(m->entry_pending, 0u);
    EXPECT_EQ(m->scene_words[0], 0);
    EXPECT_EQ(m->scene_words[1], 0);
    EXPECT_EQ(m->overlay_scene_byte, 0u);
    EXPECT_EQ(m->menu_over_overlay, 0u);
    EXPECT_EQ(m->scene_flag, 0u);
    EXPECT_EQ(m->scene_flag_99, 99u);
    EXPECT_EQ(m->images_registered, 0u);
    for (auto& flag : m->four_flags) EXPECT_EQ(flag, 0u);
    EXPECT_EQ(m->storage_retry, 0u);
    EXPECT_EQ(m->storage_retry_operation, -1);
}

// A second GetUiManager must return the same address, and after a destroy the new manager must
// show none of the old one's values. No check asks for a different address, since the heap may
// hand out the same block again.
TEST_F(UiManagerTest, OneObjectUntilDestroyedThenAFreshOneWithEveryInitialValue) {
    GuestPtr<UiManager> first = GetUiManager(guest());
    ASSERT_TRUE(first);
    EXPECT_EQ(GetUiManager(guest()).address(), first.address());
    EXPECT_EQ(Load32(ui_data::kUiManagerInstance), first.address());
    UiManagerExpectInitialValues(first);
    EXPECT_EQ(ReportCount(), 0u);

    // Every value changed, as play leaves them.
    std::memset(first.get(), 0x55, offsetof(UiManager, progress_records));
    // The fill above stops at progress_records, so the record addresses stay valid for the destroy
    // below. side_choice is an address as well, so the word behind it is changed and the field is
    // left alone.
    first->controller[0] = 1;
    Store32(first->side_choice[0], 0);
    first->storage_retry_operation = 1;
    first->scene_flag_99 = 3;
    DestroyUiManager(guest());
    EXPECT_EQ(Load32(ui_data::kUiManagerInstance), 0u);
    // A block size of 0 means the heap no longer has an allocated block at that address.
    EXPECT_EQ(heap().BlockSize(first.address()), 0u);

    GuestPtr<UiManager> second = GetUiManager(guest());
    ASSERT_TRUE(second);
    UiManagerExpectInitialValues(second);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(UiManagerTest, DestroyWithoutAnInstanceDoesNothingAndDestroyFreesEverythingItOwns) {
    // The baseline for both halves of the test: bytes in use must come back to this value once
    // whatever the manager owns is freed.
    const uint32_t before = heap().bytes_in_use();
    DestroyUiManager(guest());
    EXPECT_EQ(heap().bytes_in_use(), before);

    GuestPtr<UiManager> m = GetUiManager(guest());
    // A pending roster copy with two player records of its own.
    GuestPtr<RosterTeam> pending(AllocTracked(guest(), sizeof(RosterTeam)));
    // Clears the player slots so that just 0 and 7, filled next, hold addresses for the destroy to
    // free.
    std::memset(pending.get(), 0, sizeof(RosterTeam));
    pending->players[0] = AllocTracked(guest(), 184);
    pending->players[7] = AllocTracked(guest(), 184);
    m->pending_roster[1] = pending.address();
    // A current roster is not the manager's to free.
    const uint32_t shared = AllocTracked(guest(), sizeof(RosterTeam));
    m->current_roster[0] = shared;
    DestroyUiManager(guest());
    // Just the shared roster may remain. Its size is asked of the heap instead of using sizeof, so
    // rounding of the block does not upset the sum.
    EXPECT_EQ(heap().bytes_in_use(), before + heap().BlockSize(shared));
    FreeTracked(guest(), shared);
}

// A record holds the 29 ids other than the one at its own index, and `current` starts as the first
// of them. With ids 0 to 29, record 0 lists 1 to 29 and starts at 1, while record 29 lists 0 to 28
// and starts at 0.
TEST_F(UiManagerTest, ProgressRecordsListTheOtherIdsInTableOrder) {
    SetIdTable(Range(0, 29));
    GuestPtr<UiManager> m = GetUiManager(guest());
    GuestPtr<ProgressRecord> first(m->progress_records[0]), last(m->progress_records[29]);
    EXPECT_EQ(Others(first), Range(1, 29));
    EXPECT_EQ(first->current, 1);
    EXPECT_EQ(Others(last), Range(0, 28));
    EXPECT_EQ(last->current, 0);
    for (GuestPtr<ProgressRecord> r : {first, last}) {
        EXPECT_EQ(r->position, 0);
        // OR-ing the two values gives 0 only if both are 0.
        EXPECT_EQ(r->flags[0] | r->flags[1], 0);
        for (uint32_t i = 0; i < kProgressOthers; ++i)
            EXPECT_EQ(r->first_results[i] | r->second_results[i], 0);
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(UiManagerTest, AnIdTableThatLacksTheIndexDropsTheThirtiethId) {
    // Index 5 is missing: 30 ids differ from it.
    std::vector<int32_t> ids = Range(0, 29);
    ids[5] = 40;
    SetIdTable(ids);
    struct Case {
        // 31 and -1 are not in the table either, but they lie outside 0 to 29 and so give no
        // report.
        int32_t index;
        size_t reports;  // only an index of the table's range is worth a report
    };
    for (const Case& c : {Case{5, 1}, Case{31, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.index);
        ClearReports();
        // The record is constructed directly, without a manager, so that indexes no manager slot
        // has can be tried.
        auto record = New<ProgressRecord>();
        ConstructProgressRecord(guest(), record, c.index);
        // The first 29 table entries: 0 to 4, 40, then 6 to 28. Id 29 finds no room.
        std::vector<int32_t> expected(ids.begin(), ids.begin() + 29);
        EXPECT_EQ(Others(record), expected);
        EXPECT_EQ(record->current, 0);
        EXPECT_EQ(ReportCount(), c.reports);
    }
}

// The controller is looked up by player, then returned only if that player's choice equals the
// requested side. Player 0 with choice 1 asking for side 1 gets controller[0], which is 3. Side -1
// fails even when the choice word is 0xFFFFFFFF, the same bits as -1.
TEST_F(UiManagerTest, ControllerForSideOnlyWhenThePlayersSideChoiceMatches) {
    GuestPtr<UiManager> m = GetUiManager(guest());
    m->controller[0] = 3;
    m->controller[1] = 1;
    struct Case {
        int32_t side, player;
        uint32_t word_one, word_two;
        int32_t result;
    };
    for (const Case& c : {
             Case{1, 0, 1, 2, 3},   // player one plays side 1
             Case{1, 0, 2, 2, -1},  // still the initial "none"
             Case{0, 2, 0, 0, -1},  // no such player
             Case{0, 1, 1, 0, 1},   // player two plays side 0
             Case{0, 0, 1, 0, -1},  // player one plays the other side
             Case{2, 0, 2, 2, -1},  // "none" is not a side
             Case{-1, 1, 2, 0xFFFFFFFF, -1},
         }) {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " player " << c.player);
        Store32(m->side_choice[0], c.word_one);
        Store32(m->side_choice[1], c.word_two);
        EXPECT_EQ(GetControllerForSide(guest(), c.side, c.player), c.result);
    }
}

// The new manager's choices are still 2, hence -1, but the call leaves the manager behind.
TEST_F(UiManagerTest, ControllerForSideMakesTheManagerWhenThereIsNone) {
    EXPECT_EQ(GetControllerForSide(guest(), 1, 0), -1);
    EXPECT_NE(Load32(ui_data::kUiManagerInstance), 0u);
}

TEST_F(UiManagerTest, LocalizedStringsComeFromTheFrontEndTableOnly) {
    GuestPtr<UiManager> m = GetUiManager(guest());
    EXPECT_EQ(m->string_table, 0u) << "no table file";
    EXPECT_EQ(LookupLocalizedString(guest(), m, GuestWideText(u"Play")), 0u);
    DestroyUiManager(guest());

    // Done between the destroy and the next GetUiManager, because the table is loaded while the
    // manager is made.
    tern::memory::WriteGuestWide(ui_data::kFrontEndStringTableName, u"game:\\front.str", 32);
    WriteGameFile("front.str", "Play = \"Play now\"\n");
    m = GetUiManager(guest());
    ASSERT_NE(m->string_table, 0u);
    // Kept in a local because the manager that holds it is gone by the time the release is
    // checked.
    const uint32_t table = m->string_table;
    const uint32_t text = LookupLocalizedString(guest(), m, GuestWideText(u"Play"));
    ASSERT_NE(text, 0u);
    EXPECT_EQ(tern::memory::ReadGuestWide(text), u"Play now");
    EXPECT_EQ(LookupLocalizedString(guest(), m, GuestWideText(u"Quit")), 0u);
    DestroyUiManager(guest());
    EXPECT_EQ(xui::UiFindString(table, GuestWideText(u"Play")), 0u) << "the table was released";
}

TEST_F(UiManagerTest, HudValuesAreStoredAsGiven) {
    GuestPtr<UiManager> m = GetUiManager(guest());
    SetHudPendingValue(guest(), m, 1);
    EXPECT_EQ(GetHudPendingValue(guest(), m), 1);
    // The values differ from one another, so a swapped pair would show, and 0xFFFFFFFF must come
    // back unclamped.
    SetHudFourValues(guest(), m, 4, 3, 2, 0xFFFFFFFF);
    EXPECT_EQ(m->hud_words[0], 4u);
    EXPECT_EQ(m->hud_words[1], 3u);
    EXPECT_EQ(m->hud_words[2], 2u);
    EXPECT_EQ(m->hud_words[3], 0xFFFFFFFFu);
}

// A call through the guest address and a direct host call must share one instance, whichever of
// them comes first.
TEST_F(UiManagerTest, GuestCallersReachTheManagerAtItsAddress) {
    const uint32_t m = CallGuest<uint32_t>(guest(), 0x820a7fb8u);
    EXPECT_NE(m, 0u);
    EXPECT_EQ(m, GetUiManager(guest()).address());
}

}  // namespace
