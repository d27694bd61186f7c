/*
 * Sends the result of a match to the leaderboard service that the online manager holds.
 * WriteMatchStats reads both sides' scores and chooses by the manager's state: when idle, a win of
 * the local player is written as a margin; otherwise win and loss totals are written for session
 * members. Both paths fill the same four stack records through StatsWriter and send neighbouring
 * ones as a run, so the order of RecordIndex matters.
 */
#include "generated/default/app/match_stats.h"

#include "generated/default/app/achievements.h"
#include "generated/default/app/entry_call.h"
#include "generated/default/core/system_services.h"
#include "generated/default/match/match_record.h"
#include "generated/default/online/leaderboard_service.h"
#include "generated/default/online/online_data.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session_base.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/ui/ui_manager.h"

namespace title {

namespace {

constexpr int32_t kCounterCount = 29;
// Byte offsets of the 64-bit totals in the row that the service returns for a player.
constexpr uint32_t kCurrentWinsOffset = 16;
constexpr uint32_t kCurrentLossesOffset = 52;
// The user mask bit of a user index; indexes with bit 5 set (as -1) have none.
constexpr uint32_t kNoMaskBit = 0x20;

// The stack records of one write: wins, losses, team, relative score.
enum RecordIndex : uint32_t { kWins, kLosses, kTeam, kRelative, kRecordCount };

// The records belong to the caller's stack and are filled again between writes, so the service
// must be done with them when Write returns.
struct StatsWriter {
    Guest& g;
    uint32_t service;
    uint32_t records;  // kRecordCount StatsPropertyInput records

    GuestPtr<StatsPropertyInput> Record(uint32_t i) const {
        return GuestPtr<StatsPropertyInput>(records + i * uint32_t(sizeof(StatsPropertyInput)));
    }
    void Set64(uint32_t i, uint32_t property, uint64_t value) const {
        Record(i)->property_id = property;
        Record(i)->value_type = kStatsColumnInt64;
        Store64(Record(i).address() + 8, value);
    }
    void Set32(uint32_t i, uint32_t property, uint32_t value) const {
        Record(i)->property_id = property;
        Record(i)->value_type = kStatsColumnInt32;
        // The value area is 8 bytes and a 32-bit value fills only its first four. Clearing it
        // first keeps the rest of an earlier 64-bit value out of the record.
        Store64(Record(i).address() + 8, 0);
        Store32(Record(i).address() + 8, value);
    }
    // Sends `count` records in a row starting at `first`: kTeam with 2 sends the team and the
    // relative score.
    void Write(uint64_t id, uint32_t view, uint32_t first, uint32_t count) const {
        CallVirtual(g, service, kQueueStatsWriteSlot, id, view, count, Record(first).address());
    }
};

OnlineManagerPtr StatsOnlineManager(Guest& g) {
    // Once a quit is requested the instance word is read as it stands. It can be 0, which
    // WriteMatchStats checks for.
    if (IsQuitRequested(g) != 0) return OnlineManagerPtr(Load32(online_data::kOnlineManagerInstance));
    return OnlineManagerPtr(GetOnlineManager(g));
}

// The local player's winning margin record, when the local player won a
// finished match and the front end keeps offline statistics.
void WriteOfflineStats(Guest& g, const StatsWriter& writer, OnlineManagerPtr om,
                       GuestPtr<PlayState> play_state, int32_t s0, int32_t s1) {
    GuestPtr<UiManager> ui = GetUiManager(g);
    if (!ui || ui->versus_flag == 0) return;
    const uint32_t side_word = ui->side_choice[0];
    const int32_t p = side_word != 0 ? int32_t(Load32(side_word)) : int32_t(kNoSide);
    // Any side word other than 1 counts as side 0, including a missing one. Both comparisons are
    // strict, so a tie is not a win.
    const bool won = p == 1 ? s1 > s0 : s0 > s1;
    if (!won || IsMatchOver(g, play_state) == 0) return;

    const uint32_t team = ui->current_roster[0];
    if (team == 0) return;
    const uint32_t idx = Load32(team);
    // The index is the first word of the team record, so it is checked against the table size
    // before it is used.
    if (idx >= kProgressRecordCount || ui->progress_records[idx] == 0u) return;
    const GuestPtr<ProgressRecord> record(uint32_t(ui->progress_records[idx]));
    // Adds up first minus second results over all counters. Each difference is taken unsigned,
    // where wrapping is defined, and then read as signed: 3 minus 5 gives 0xFFFFFFFE, which adds
    // -2.
    int64_t sum = 0;
    for (int32_t k = 0; k < kCounterCount; ++k)
        sum += int32_t(uint32_t(int32_t(record->first_results[k])) -
                       uint32_t(int32_t(record->second_results[k])));

    writer.Set64(kWins, kOfflineResultProperty, uint64_t(sum));
    const int32_t user = GetControllerForSide(g, 0, 0);
    // User 2 gives mask 4. User -1 has bit 5 set and gives 0, where the shift alone would have
    // picked bit 31.
    const uint32_t mask = (uint32_t(user) & kNoMaskBit) != 0 ? 0 : 1u << (uint32_t(user) & 31);
    CallVirtual(g, om.address(), kStartStatsSessionSlot, user, mask);
    // Read only after the start call above, so that a session set up by that call is seen. The
    // leave call stands outside this block and runs even without a session.
    if (const SessionBasePtr session(uint32_t(om->session)); session) {
        const GuestPtr<SessionMember> member(SessionGetMember(g, session, 0));
        const uint64_t id = member ? uint64_t(member->xuid) : 0;
        writer.Write(id, kOfflineTeamViewBase + idx, kWins, 1);
        // Puts the team in the low byte below the margin, so that entries order by margin first: a
        // sum of 12 for team 5 gives 12 * 256 + 5 = 3077.
        writer.Set64(kWins, kOfflineResultProperty, uint64_t(sum) * 256 + idx);
        writer.Write(id, kOfflineTotalView, kWins, 1);
    }
    CallVirtual(g, om.address(), kLeaveStatsSessionSlot);
}

// Writes the totals of session member k (0 or 1) and gives its win total.
uint64_t WriteMemberStats(Guest& g, const StatsWriter& writer, SessionBasePtr session, uint32_t k, int32_t p,
                          bool side0_won, bool ranked) {
    const GuestPtr<SessionMember> member(SessionGetMember(g, session, int32_t(k)));
    if (!member) return 0;
    // For a given p, members 0 and 1 come out on opposite sides, so in a ranked match one is
    // written a win and the other a loss.
    const bool plays_side0 = (p == 1) == (k == 1);
    const bool won = plays_side0 ? side0_won : !side0_won;
    uint64_t wins = won ? 1 : 0;
    uint64_t losses = won ? 0 : 1;
    const uint64_t id = member->xuid;
    // The write carries totals, not increments, so the current row is added: 4 earlier wins and a
    // win now give 5. A player without a row starts from this match alone.
    if (const uint32_t current = CallVirtual<uint32_t>(g, writer.service, kFindPlayerStatsRowSlot, id)) {
        wins += Load64(current + kCurrentWinsOffset);
        losses += Load64(current + kCurrentLossesOffset);
    }
    writer.Set64(kWins, kWinsProperty, wins);
    writer.Set64(kLosses, kLossesProperty, losses);
    const uint32_t view = ranked ? kRankedView : kUnrankedView;
    writer.Write(id, view, kWins, 2);
    if (ranked) {
        // The member index serves as the team number, which puts the two players in different
        // teams.
        writer.Set32(kTeam, kTeamProperty, k);
        writer.Set32(kRelative, kRelativeScoreProperty, won ? 1 : 0);
        writer.Write(id, kSkillView, kTeam, 2);
    }
    return wins;
}

void WriteOnlineStats(Guest& g, const StatsWriter& writer, OnlineManagerPtr om, int32_t s0, int32_t s1) {
    const bool ranked = om->ranked != 0;
    const SessionBasePtr session(uint32_t(om->session));
    if (!session) return;
    GuestPtr<UiManager> ui = GetUiManager(g);
    const uint32_t side_word = ui ? uint32_t(ui->side_choice[0]) : 0;
    const int32_t p = side_word != 0 ? int32_t(Load32(side_word)) : int32_t(kNoSide);
    const uint32_t k = SessionIsHost(g, session) != 0 ? 1 : 0;
    const bool side0_won = s0 > s1;

    const uint64_t wins = WriteMemberStats(g, writer, session, k, p, side0_won, ranked);
    // An unranked match writes one member only; the achievement and the other member's record are
    // for ranked matches.
    if (!ranked) return;
    // The total already includes this match, so the win that reaches kTenWins counts at once.
    // Later ranked matches queue the achievement again.
    if (wins >= kTenWins)
        CallEntryOf<&QueueUserAchievement>(g, int32_t(om->user_index), int32_t(kTenWinsAchievement));
    // The session's other player, with its own side, result and team.
    WriteMemberStats(g, writer, session, 1 - k, p, side0_won, ranked);
}

}  // namespace

void WriteMatchStats(Guest& g, TitleAppPtr app) {
    OnlineManagerPtr om = StatsOnlineManager(g);
    // Without a manager, a leaderboard service or a match, nothing is written.
    if (!om || om->leaderboards == 0u) return;
    const GuestPtr<Match> match(uint32_t(app->match));
    if (!match) return;
    const GuestPtr<PlayState> play_state(uint32_t(match->play_state));
    const int32_t s0 = GetSideRecord(g, play_state, 0);
    const int32_t s1 = GetSideRecord(g, play_state, 1);

    StackBuffer records(g, kRecordCount * uint32_t(sizeof(StatsPropertyInput)));
    const StatsWriter writer{g, om->leaderboards, records.address()};
    if (uint32_t(om->state) == kOnlineIdle)
        WriteOfflineStats(g, writer, om, play_state, s0, s1);
    else
        WriteOnlineStats(g, writer, om, s0, s1);
}
TITLE_FUNCTION_SYNTHETIC(WriteMatchStats);

}  // namespace title
