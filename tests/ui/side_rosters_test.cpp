// The two sides' roster records in the front-end manager: private copies are
// made, committed and dropped again, and shared roster-table entries are
// never freed.

#include "generated/default/ui/side_rosters.h"

#include <gtest/gtest.h>

#include "generated/default/app/roster_team.h"
#include "generated/default/app/title_app.h"
#include "generated/default/ui/ui_manager.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/xui_fixture.h"
#include "tests/ui/roster_world.h"

namespace {

using namespace title;

// Fixture with a manager and eight teams in table entries 0 to 7. Team 3 has the short name DDD,
// but all eight use the same member names (slot 4 is Ft4), so the tests tell teams apart by
// address or id, not by a member's name.
class SideRostersTest : public test::XuiFixture {
  protected:
    SideRostersTest() {
        test::ClearRosterTable();
        for (int32_t i = 0; i < 8; ++i) {
            teams_[i] = test::MakeRosterTeam(guest(), i, std::u16string(3, char16_t(u'A' + i)),
                                             test::TenMembers(u"t"));
        }
        manager_ = New<UiManager>();
    }
    // The manager is destroyed while the table is still filled, so the shared entries are still
    // registered at that point. The two title-app bytes are zeroed in case a test stopped while
    // one was set.
    ~SideRostersTest() override {
        DestroyUiManager(guest());
        test::ClearRosterTable();
        Store8(kTitleApp + 0x04, 0);
        Store8(kTitleApp + 0x1c, 0);
    }

    // A block counts as live while the guest heap reports a nonzero size for it.
    bool Alive(uint32_t block) { return heap().BlockSize(block) != 0; }
    // The record and every member block are live.
    bool AllAlive(uint32_t team) {
        if (!Alive(team)) return false;
        for (uint32_t m : test::MembersOf(team)) {
            // A null slot is an unused place in the team, not a freed member.
            if (m != 0 && !Alive(m)) return false;
        }
        return true;
    }
    // The slot must hold a member, because a null pointer is not checked here.
    static std::u16string FirstName(uint32_t team, uint32_t slot) {
        const uint32_t member = GuestPtr<RosterTeam>(team)->players[slot];
        return tern::memory::ReadGuestWide(
            GuestPtr<RosterPlayer>(member).At(&RosterPlayer::first_name).address(), 25);
    }

    uint32_t teams_[8] = {};
    GuestPtr<UiManager> manager_;
};

TEST_F(SideRostersTest, CopyThenReleaseFreesBothCopiesAndPointsBackAtTheSharedEntries) {
    manager_->current_roster[0] = teams_[3];
    manager_->current_roster[1] = teams_[7];
    manager_->images_registered = 1;
    for (auto& f : manager_->four_flags) f = 1;
    // Measured after the shared teams exist, so getting back to this number means that the copied
    // records and all their members were freed.
    const uint32_t before = heap().bytes_in_use();

    CopyTwoSelectedRecords(guest(), manager_);
    // Saved now because the release overwrites current_roster, and the freed addresses are checked
    // afterwards.
    uint32_t copies[2] = {manager_->current_roster[0], manager_->current_roster[1]};
    for (uint32_t side = 0; side < 2; ++side) {
        SCOPED_TRACE(side);
        const uint32_t shared = side == 0 ? teams_[3] : teams_[7];
        ASSERT_NE(copies[side], 0u);
        EXPECT_NE(copies[side], shared);
        EXPECT_EQ(GuestPtr<RosterTeam>(copies[side])->id, GuestPtr<RosterTeam>(shared)->id);
        EXPECT_EQ(FirstName(copies[side], 4), FirstName(shared, 4));
        // Different member addresses show that the copy is deep: freeing the copy's players cannot
        // free those of the shared entry.
        EXPECT_NE(test::MembersOf(copies[side])[4], test::MembersOf(shared)[4]);
    }
    // Read before the release, since the record that lists these addresses is freed by it.
    const auto copy_members = test::MembersOf(copies[0]);

    ReleaseFrontEndEntries(guest(), manager_);
    EXPECT_EQ(manager_->current_roster[0], teams_[3]);
    EXPECT_EQ(manager_->current_roster[1], teams_[7]);
    EXPECT_EQ(heap().bytes_in_use(), before);
    EXPECT_FALSE(Alive(copies[0]));
    EXPECT_FALSE(Alive(copies[1]));
    EXPECT_FALSE(Alive(copy_members[0]));
    EXPECT_EQ(manager_->images_registered, 0u);
    // The release clears only the two middle flags; the outer two keep the 1 stored above.
    EXPECT_EQ(manager_->four_flags[0], 1u);
    EXPECT_EQ(manager_->four_flags[1], 0u);
    EXPECT_EQ(manager_->four_flags[2], 0u);
    EXPECT_EQ(manager_->four_flags[3], 1u);

    // Released again while both sides are the shared entries: nothing is freed.
    ReleaseFrontEndEntries(guest(), manager_);
    EXPECT_EQ(manager_->current_roster[0], teams_[3]);
    EXPECT_TRUE(AllAlive(teams_[3]));
    EXPECT_TRUE(AllAlive(teams_[7]));
    EXPECT_EQ(FirstName(teams_[3], 9), u"Ft9");
    EXPECT_EQ(heap().bytes_in_use(), before);
}

// The second call finds copies already in place. If it dropped them without freeing them, the heap
// total after the release would stay above the starting value.
TEST_F(SideRostersTest, CopyingTwiceLosesNoCopy) {
    manager_->current_roster[0] = teams_[0];
    manager_->current_roster[1] = teams_[1];
    const uint32_t before = heap().bytes_in_use();
    CopyTwoSelectedRecords(guest(), manager_);
    CopyTwoSelectedRecords(guest(), manager_);
    ReleaseFrontEndEntries(guest(), manager_);
    EXPECT_EQ(manager_->current_roster[0], teams_[0]);
    EXPECT_EQ(heap().bytes_in_use(), before);
}

// Side 0 keeps the null it was created with, and that must not stop side 1 from being copied and
// then pointed back at its shared entry.
TEST_F(SideRostersTest, ASideWithoutACurrentRecordIsSkippedByCopyAndRelease) {
    manager_->current_roster[1] = teams_[2];
    CopyTwoSelectedRecords(guest(), manager_);
    EXPECT_EQ(manager_->current_roster[0], 0u);
    EXPECT_NE(manager_->current_roster[1], teams_[2]);
    ReleaseFrontEndEntries(guest(), manager_);
    EXPECT_EQ(manager_->current_roster[0], 0u);
    EXPECT_EQ(manager_->current_roster[1], teams_[2]);
}

TEST_F(SideRostersTest, ACommitWithOnlySideOnePendingMakesItCurrentAndLeavesSideZero) {
    manager_->current_roster[0] = teams_[1];
    manager_->current_roster[1] = teams_[6];
    // Index 6 also puts this record into table entry 6 in place of teams_[6], which stays
    // reachable through the fixture's array.
    const uint32_t pending = test::MakeRosterTeam(guest(), 6, u"NEW", test::TenMembers(u"p"));
    manager_->pending_roster[1] = pending;
    // Kept because the commit frees the record that lists these members.
    const auto pending_members = test::MembersOf(pending);

    // The match set-up reaches the commit through its entry.
    CallGuest(guest(), 0x820a73e8, manager_.address());

    EXPECT_EQ(manager_->current_roster[0], teams_[1]);
    const uint32_t current = manager_->current_roster[1];
    ASSERT_NE(current, 0u);
    // The commit installs a fresh copy instead of adopting the pending block; the name Fp0 below
    // shows that the copy came from the pending record.
    EXPECT_NE(current, pending);
    EXPECT_EQ(FirstName(current, 0), u"Fp0");
    EXPECT_EQ(manager_->pending_roster[1], 0u);
    EXPECT_FALSE(Alive(pending));
    EXPECT_FALSE(Alive(pending_members[3]));
    // The shared entry it replaced is still whole.
    EXPECT_TRUE(AllAlive(teams_[6]));

    // A second commit replaces the private copy and frees it.
    const uint32_t second = test::MakeRosterTeam(guest(), 6, u"TWO", test::TenMembers(u"q"));
    manager_->pending_roster[1] = second;
    uint32_t second_bytes = heap().BlockSize(second);
    for (uint32_t m : test::MembersOf(second)) second_bytes += heap().BlockSize(m);
    // With S bytes for a record and its members, the old copy and the pending record take 2S here.
    // After the commit only the new copy's S is left, so usage drops by S.
    const uint32_t before = heap().bytes_in_use();
    CommitPendingRosters(guest(), manager_);
    EXPECT_EQ(FirstName(manager_->current_roster[1], 0), u"Fq0");
    // The old copy and the pending record went; only the new copy is left of the three.
    EXPECT_EQ(heap().bytes_in_use(), before - second_bytes);
}

// Each byte is set on its own, so either one is enough to block the commit. A blocked commit
// leaves both pointers as they were, and the same pending record goes through once the byte is
// zero again.
TEST_F(SideRostersTest, EitherBusyByteHoldsTheCommitBack) {
    for (uint32_t busy : {kTitleApp + 0x04, kTitleApp + 0x1c}) {
        SCOPED_TRACE(busy);
        const uint32_t pending = test::MakeRosterTeam(guest(), 2, u"PND", test::TenMembers(u"b"));
        manager_->current_roster[0] = teams_[2];
        manager_->pending_roster[0] = pending;
        Store8(busy, 1);
        CommitPendingRosters(guest(), manager_);
        EXPECT_EQ(manager_->current_roster[0], teams_[2]);
        EXPECT_EQ(manager_->pending_roster[0], pending);
        Store8(busy, 0);
        CommitPendingRosters(guest(), manager_);
        EXPECT_EQ(manager_->pending_roster[0], 0u);
        // The next round overwrites this pointer with teams_[2], so the copy made by the commit
        // has to be freed first.
        FreePrivateRoster(guest(), manager_->current_roster[0]);
    }
}

TEST_F(SideRostersTest, SelectingTheFrontEndEntryPointsSideZeroAtThatTableEntry) {
    manager_->current_roster[1] = teams_[1];
    manager_->entry_index = 5;
    manager_->entry_pending = 1;
    SelectFrontEndEntry(guest(), manager_);
    // Side 0 gets the address of table entry 5 itself, not a copy, and the request flag
    // entry_pending is used up.
    EXPECT_EQ(manager_->current_roster[0], teams_[5]);
    EXPECT_EQ(manager_->current_roster[1], teams_[1]);
    EXPECT_EQ(manager_->entry_pending, 0u);
}

TEST_F(SideRostersTest, DestroyingTheManagerFreesPrivateCopiesOnly) {
    GuestPtr<UiManager> m = GetUiManager(guest());
    ASSERT_TRUE(m);
    m->current_roster[0] = teams_[4];
    m->current_roster[1] = teams_[5];
    CopyTwoSelectedRecords(guest(), m);
    const uint32_t copy = m->current_roster[0];
    // The destroy now meets one side of each sort: a private copy on side 0 and a shared entry on
    // side 1.
    m->current_roster[1] = teams_[5];  // side 1 back on the shared entry
    // The fixture's destructor makes this call again, so it has to stand being repeated.
    DestroyUiManager(guest());
    EXPECT_FALSE(Alive(copy));
    EXPECT_TRUE(AllAlive(teams_[4]));
    EXPECT_TRUE(AllAlive(teams_[5]));
}

}  // namespace
