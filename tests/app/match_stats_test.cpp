// The statistics written when a match is left, against a recorder in place of
// the statistics service.

#include "generated/default/app/match_stats.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "generated/default/app/achievements.h"
#include "generated/default/app/title_app.h"
#include "generated/default/match/match_record.h"
#include "generated/default/online/leaderboard_service.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session_base.h"
#include "generated/default/online/pointer_queue.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/ui/ui_manager.h"
#include "tests/app/app_entry_fakes.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
using app_test::CallLog;
using app_test::Note;
using Calls = std::vector<std::string>;

std::map<uint64_t, uint32_t> g_stats_rows;  // player id -> current record

void StatsFakeWrite(Guest&, uint32_t, uint64_t id, uint32_t view, uint32_t count, uint32_t records) {
    char text[64];
    std::snprintf(text, sizeof(text), "write %llu v%x", (unsigned long long)id, view);
    std::string call = text;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t r = records + 16 * i;
        const bool wide = Load32(r + 4) == 1;
        std::snprintf(text, sizeof(text), " %x=%lld", Load32(r),
                      wide ? (long long)int64_t(Load64(r + 8)) : (long long)int32_t(Load32(r + 8)));
        call += text;
    }
    Note(call);
}
uint32_t StatsFakeFindRow(Guest&, uint32_t, uint64_t id) {
    auto it = g_stats_rows.find(id);
    return it != g_stats_rows.end() ? it->second : 0;
}
void StatsFakeStart(Guest&, uint32_t, int32_t user, uint32_t mask) {
    Note("start " + std::to_string(user) + " " + std::to_string(mask));
}
void StatsFakeAchievement(Guest&, int32_t user, int32_t achievement) {
    Note("achievement " + std::to_string(user) + " " + std::to_string(achievement));
}

constexpr uint32_t kTeamIndex = 2;

class MatchStatsTest : public test::GuestFixture {
  protected:
    MatchStatsTest() {
        CallLog().clear();
        g_stats_rows.clear();
        ConstructTitleApp(guest(), kTitleApp);
        fakes_.Replace<&QueueStatsWrite, &StatsFakeWrite>();
        fakes_.Replace<&FindPlayerStatsRow, &StatsFakeFindRow>();
        fakes_.Replace<&StartStatsSession, &StatsFakeStart>();
        fakes_.Replace<&LeaveStatsSession, &app_test::NoteCall<"leave">>();
        fakes_.Replace<&QueueUserAchievement, &StatsFakeAchievement>();

        play_state_ = GuestPtr<PlayState>(Alloc(sizeof(PlayState)));
        play_state_->period = 3;
        GuestPtr<Match> match(Alloc(sizeof(Match)));
        match->play_state = play_state_.address();
        TheTitleApp()->match = match.address();

        online_ = GuestPtr<OnlineManager>(Alloc(sizeof(OnlineManager)));
        online_->vtable = online_data::kOnlineManagerVtable;
        online_->user_index = 1;
        const uint32_t service = Alloc(sizeof(LeaderboardService));
        Store32(service, online_data::kLeaderboardServiceVtable);
        online_->leaderboards = service;
        Store32(online_data::kOnlineManagerInstance, online_.address());

        ui_ = GetUiManager(guest());
        ui_->versus_flag = 1;
        ui_->controller[0] = 3;
        const uint32_t team = Alloc(16);
        Store32(team, kTeamIndex);
        ui_->current_roster[0] = team;
        GuestPtr<ProgressRecord> record(Alloc(sizeof(ProgressRecord)));
        // Differences 7 and -4: a margin of 3.
        record->first_results[0] = 10;
        record->second_results[0] = 3;
        record->first_results[28] = 1;
        record->second_results[28] = 5;
        ui_->progress_records[kTeamIndex] = record.address();
        record_ = record;
    }

    void Score(int32_t s0, int32_t s1, bool finished = true) {
        play_state_->points[0] = s0;
        play_state_->points[1] = s1;
        play_state_->clock = finished ? 0.0f : 12.0f;
    }
    void LocalSide(uint32_t p) { Store32(ui_->side_choice[0], p); }
    // Members 100 and 200 (absent ones left out); flag A is the host byte.
    void GiveSession(bool member0, bool member1, uint8_t host) {
        GuestPtr<OnlineSessionBase> session(Alloc(sizeof(OnlineSessionBase)));
        session->host = host;
        for (uint64_t id : {member0 ? 100ull : 0ull, member1 ? 200ull : 0ull}) {
            if (id == 0) continue;
            GuestPtr<SessionMember> member(Alloc(sizeof(SessionMember)));
            member->xuid = id;
            PushPointerQueue(guest(), session.At(&OnlineSessionBase::members), member.address());
        }
        online_->session = session.address();
    }
    void CurrentTotals(uint64_t id, uint64_t wins, uint64_t losses) {
        const uint32_t row = Alloc(64);
        Store64(row + 16, wins);
        Store64(row + 52, losses);
        g_stats_rows[id] = row;
    }

    app_test::EntryFakes fakes_;
    GuestPtr<PlayState> play_state_;
    GuestPtr<OnlineManager> online_;
    GuestPtr<UiManager> ui_;
    GuestPtr<ProgressRecord> record_;
};

TEST_F(MatchStatsTest, OfflineTheLocalPlayersWinIsWrittenWithItsMargin) {
    struct Case {
        const char* name;
        uint32_t p;
        int32_t s0, s1;
        bool finished;
        Calls calls;
    };
    const Calls won_on_side1 = {"start -1 0", "write 100 v6 20000004=3", "write 100 v3 20000004=770",
                                "leave"};
    const Calls won_on_side0 = {"start 3 8", "write 100 v6 20000004=3", "write 100 v3 20000004=770", "leave"};
    const Case cases[] = {
        {"side 1 wins", 1, 60, 70, true, won_on_side1},
        {"side 1 loses", 1, 70, 60, true, {}},
        {"side 0 wins", 0, 70, 60, true, won_on_side0},
        {"side 0 loses", 0, 60, 70, true, {}},
        {"draw", 1, 60, 60, true, {}},
        {"draw, side 0", 0, 60, 60, true, {}},
        {"won but not finished", 1, 60, 70, false, {}},
    };
    GiveSession(true, true, 0);
    for (const Case& c : cases) {
        CallLog().clear();
        LocalSide(c.p);
        Score(c.s0, c.s1, c.finished);
        WriteMatchStats(guest(), TheTitleApp());
        EXPECT_EQ(CallLog(), c.calls) << c.name;
    }
}

TEST_F(MatchStatsTest, OfflineANegativeMarginAndNoSessionOrNoStatisticsAreHandled) {
    LocalSide(1);
    Score(1, 2);
    record_->second_results[0] = 20;  // differences -10 and -4
    GiveSession(false, false, 0);
    WriteMatchStats(guest(), TheTitleApp());
    EXPECT_EQ(CallLog(),
              (Calls{"start -1 0", "write 0 v6 20000004=-14", "write 0 v3 20000004=-3582", "leave"}))
        << "a session without members writes for id 0";
    CallLog().clear();
    online_->session = 0;
    WriteMatchStats(guest(), TheTitleApp());
    EXPECT_EQ(CallLog(), (Calls{"start -1 0", "leave"}));
    CallLog().clear();
    ui_->versus_flag = 0;
    WriteMatchStats(guest(), TheTitleApp());
    EXPECT_TRUE(CallLog().empty()) << "offline statistics off";
    ui_->versus_flag = 1;
    online_->leaderboards = 0;
    WriteMatchStats(guest(), TheTitleApp());
    EXPECT_TRUE(CallLog().empty()) << "no statistics service";
}

TEST_F(MatchStatsTest, OnlineTheSessionsPlayersGetTheirTotals) {
    struct Case {
        const char* name;
        uint8_t ranked;
        uint8_t host;
        uint32_t p;
        int32_t s0, s1;
        bool member0, member1;
        Calls calls;
    };
    const Case cases[] = {
        {"unranked, member 0 on side 0 wins",
         0,
         0,
         0,
         5,
         3,
         true,
         true,
         {"write 100 v1 20000002=5 20000003=2"}},
        {"unranked, draw: a loss on side 0",
         0,
         0,
         0,
         4,
         4,
         true,
         true,
         {"write 100 v1 20000002=4 20000003=3"}},
        {"unranked, draw: a win on side 1",
         0,
         0,
         1,
         4,
         4,
         true,
         true,
         {"write 100 v1 20000002=5 20000003=2"}},
        {"unranked, host writes member 1", 0, 1, 0, 5, 3, true, true, {"write 200 v1 20000002=0 20000003=1"}},
        {"unranked, no member", 0, 0, 0, 5, 3, false, false, {}},
        {"ranked, both members with their own side and team",
         1,
         1,
         0,
         5,
         3,
         true,
         true,
         {"write 200 v2 20000002=0 20000003=1", "write 200 vffff0000 1000800b=1 1000800a=0",
          "write 100 v2 20000002=5 20000003=2", "write 100 vffff0000 1000800b=0 1000800a=1"}},
        {"ranked, member 1 on side 0",
         1,
         0,
         1,
         5,
         3,
         true,
         true,
         {"write 100 v2 20000002=4 20000003=3", "write 100 vffff0000 1000800b=0 1000800a=0",
          "write 200 v2 20000002=1 20000003=0", "write 200 vffff0000 1000800b=1 1000800a=1"}},
        {"ranked, without the other member",
         1,
         1,
         0,
         5,
         3,
         true,
         false,
         {"write 100 v2 20000002=5 20000003=2", "write 100 vffff0000 1000800b=0 1000800a=1"}},
    };
    CurrentTotals(100, 4, 2);
    for (const Case& c : cases) {
        CallLog().clear();
        online_->state = kOnlinePlaying;
        online_->ranked = c.ranked;
        GiveSession(c.member0, c.member1, c.host);
        LocalSide(c.p);
        Score(c.s0, c.s1);
        WriteMatchStats(guest(), TheTitleApp());
        EXPECT_EQ(CallLog(), c.calls) << c.name;
    }
}

TEST_F(MatchStatsTest, ARankedTenthWinGrantsTheAchievementToTheLocalUser) {
    online_->state = kOnlinePlaying;
    online_->ranked = 1;
    GiveSession(true, true, 0);
    LocalSide(0);
    CurrentTotals(100, 9, 3);
    Score(2, 1);
    WriteMatchStats(guest(), TheTitleApp());
    EXPECT_EQ(CallLog()[2], "achievement 1 9");
    CallLog().clear();
    Score(1, 2);
    WriteMatchStats(guest(), TheTitleApp());
    for (const std::string& call : CallLog())
        EXPECT_EQ(call.find("achievement"), std::string::npos) << "a loss";
    CallLog().clear();
    online_->ranked = 0;
    Score(2, 1);
    WriteMatchStats(guest(), TheTitleApp());
    EXPECT_EQ(CallLog(), (Calls{"write 100 v1 20000002=10 20000003=3"})) << "unranked: no achievement";
}

}  // namespace
