// Achievement awards to the players of one side, with and without an online
// session, against a recorder in the online task worker's unlock slot.

#include "generated/default/app/achievements.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "generated/default/core/system_services.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session.h"
#include "generated/default/online/online_task_worker.h"
#include "generated/default/ui/ui_manager.h"
#include "runtime/memory/guest_layout.h"
#include "tests/support/function_patch.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

using Unlocks = std::vector<std::pair<int32_t, uint32_t>>;
// The recorder is a plain function with no fixture pointer, so its results go through this global.
// It outlives each test, hence the clearing in the constructor and again before each table case.
Unlocks g_award_unlocks;

// Stores pairs as user first, achievement second, in call order; the expected lists compare that
// order too.
void AwardRecordUnlock(Guest&, uint32_t, int32_t user, uint32_t achievement) {
    g_award_unlocks.emplace_back(user, achievement);
}

constexpr uint32_t kAwardRecorderEntry = tern::memory::kTestCodeBase + 0x720;

class AchievementAwardTest : public test::GuestFixture {
  protected:
    AchievementAwardTest() {
        g_award_unlocks.clear();
        Patch(kAwardRecorderEntry, &TranslatedEntry<&AwardRecordUnlock>);
        // A worker whose unlock slot is the recorder.
        const uint32_t vtable = Alloc(8);
        // The unlock slot is the second 32-bit entry, at byte 4, which is why the table needs 8
        // bytes. It holds a guest address, so the recorder must be patched in at that same
        // address.
        Store32(vtable + 4, kAwardRecorderEntry);
        const uint32_t worker = Alloc(sizeof(OnlineTaskWorker));
        Store32(worker, vtable);
        auto services = New<SystemServices>();
        services->online_task_worker = worker;
        Store32(system_services_data::kSystemServices, services.address());
        // Player one has controller 2, player two controller 3.
        GuestPtr<UiManager> ui = GetUiManager(guest());
        // The manager holds the address of each player's side word, not the side itself, so
        // SetSides can change sides later by writing the words alone.
        for (uint32_t player = 0; player < 2; ++player) {
            side_words_[player] = Alloc(4);
            ui->side_choice[player] = side_words_[player];
            // Controllers 2 and 3 differ from the player indices 0 and 1, so an award sent to the
            // player index instead of the controller would fail the comparison.
            ui->controller[player] = int32_t(2 + player);
        }
        // Made now: without a system event dispatcher here the manager's
        // notification registration is reported, which the cases do not count.
        GetOnlineManager(guest());
        ClearReports();
    }
    void Patch(uint32_t address, PPCFunc* fn) {
        using namespace tern::memory;
        test::PatchFunction(base(), address, fn);
    }
    void SetSides(int32_t player_one, int32_t player_two) {
        Store32(side_words_[0], uint32_t(player_one));
        Store32(side_words_[1], uint32_t(player_two));
    }
    // A session of members {user index, local byte}, in join order.
    void StartSession(const std::vector<std::pair<uint32_t, uint8_t>>& members) {
        // Each call builds a new session and repoints the manager at it, so members from an
        // earlier case do not carry over.
        auto session = New<OnlineSessionBase>();
        for (auto [user, local] : members) {
            auto member = New<SessionMember>();
            member->user_index = user;
            member->local = local;
            PushPointerQueue(guest(), session.At(&OnlineSessionBase::members), member.address());
        }
        GuestPtr<OnlineManager>(GetOnlineManager(guest()))->session = session.address();
    }

    uint32_t side_words_[2] = {};
};

// A member's place in join order picks the player whose side counts. With sides {0, 1} and members
// 5 and 6, an award to side 1 skips 5, matched to player one, and reaches 6. A local byte of 0
// also rules a member out.
TEST_F(AchievementAwardTest, SessionMembersOnTheSideAndOnThisConsoleGetTheAchievement) {
    struct Case {
        const char* name;
        int32_t sides[2];
        std::vector<std::pair<uint32_t, uint8_t>> members;
        Unlocks expected;
    };
    const Case cases[] = {
        {"both on the side, both local", {1, 1}, {{5, 1}, {6, 1}}, {{5, 8}, {6, 8}}},
        {"member 1 plays elsewhere", {1, 1}, {{5, 1}, {6, 0}}, {{5, 8}}},
        {"player one on the other side", {0, 1}, {{5, 1}, {6, 1}}, {{6, 8}}},
        {"a session of one member", {1, 1}, {{5, 1}}, {{5, 8}}},
        {"nobody on the side", {2, 0}, {{5, 1}, {6, 1}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_award_unlocks.clear();
        SetSides(c.sides[0], c.sides[1]);
        StartSession(c.members);
        AwardSideAchievement(guest(), 1, 8);
        EXPECT_EQ(g_award_unlocks, c.expected);
    }
    // Reports are not cleared between cases, so this one check covers the whole table.
    EXPECT_EQ(ReportCount(), 0u);
}

// StartSession is not called here, so the users in the expected pairs are the controller numbers
// set in the constructor.
TEST_F(AchievementAwardTest, WithoutASessionTheControllersOfTheSideGetIt) {
    struct Case {
        const char* name;
        int32_t sides[2];
        Unlocks expected;
    };
    const Case cases[] = {
        {"both players on the side", {0, 0}, {{2, 4}, {3, 4}}},
        {"player two on the other side", {0, 1}, {{2, 4}}},
        {"no side chosen", {2, 2}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_award_unlocks.clear();
        SetSides(c.sides[0], c.sides[1]);
        AwardSideAchievement(guest(), 0, 4);
        EXPECT_EQ(g_award_unlocks, c.expected);
    }
}

// Both players' words hold 2, the same value as the requested side, so comparing sides alone would
// award both. The empty list shows that the range of the side is checked as well.
TEST_F(AchievementAwardTest, ASideOtherThanZeroOrOneIsReportedAndAwardsNobody) {
    SetSides(2, 2);
    AwardSideAchievement(guest(), 2, 4);
    EXPECT_TRUE(g_award_unlocks.empty());
    EXPECT_EQ(ReportCount(), 1u);
}

// User 0 is the lowest valid index. Queuing it right after -1 shows that the recorder is reachable
// and that only the negative user was dropped.
TEST_F(AchievementAwardTest, ANegativeUserQueuesNothing) {
    QueueUserAchievement(guest(), -1, 6);
    QueueUserAchievement(guest(), 0, 6);
    EXPECT_EQ(g_award_unlocks, (Unlocks{{0, 6}}));
}

}  // namespace
