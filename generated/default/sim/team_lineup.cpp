#include "generated/default/sim/team_lineup.h"

#include "generated/default/app/shared_record_block.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/float_ops.h"
#include "generated/default/match/match_record.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/sim_calls.h"
#include "generated/default/sim/team.h"
#include "generated/default/sim/team_calls.h"
#include "generated/default/sim/team_step_data.h"
#include "generated/default/snapshots/play_state.h"

namespace title {
namespace {

namespace td = team_step_data;
namespace tc = team_calls;

constexpr int32_t kFoulOut = 6;
constexpr int32_t kMaxVoluntaryChanges = 2;
constexpr int32_t kLineupLatePeriod = 3;
constexpr int32_t kOptionPreparedLists = 1;
constexpr int32_t kOptionBaseScores = 2;
// The application's prepared line-ups: a byte saying one is there and five entries.
constexpr uint32_t kPreparedFlag[2] = {kTitleAppAddress + 4, kTitleAppAddress + 28};
constexpr uint32_t kPreparedList[2] = {kTitleAppAddress + 8, kTitleAppAddress + 32};
constexpr uint32_t kUiSideWords = 356;

GuestPtr<SharedRecord28> Record(Guest& g, int32_t side, int32_t entry) {
    return GuestPtr<SharedRecord28>(tc::GetSharedRecord28(g, 10 * side + entry));
}

int32_t Fouls(Guest& g, int32_t side, int32_t entry) { return Record(g, side, entry)->fouls; }

// A score lowered by the player's spent stamina, its fouls and a level in the penalised range.
float Penalised(float score, GuestPtr<SharedRecord28> r) {
    const float origin = LoadF32(td::kFloatOrigin);
    const float deficit = (LoadF32(td::kFloatUnit) - float(r->value4)) * LoadF32(td::kConst16C4);
    score = MulAdd(-deficit, LoadF32(td::kLineupFatigueScale), score);
    score = MulAdd(-float(int32_t(r->fouls)), LoadF32(td::kLineupFoulWeight), score);
    const float level = r->value8;
    if (origin < level && level < LoadF32(td::kLineupFloat8Limit))
        score = score - LoadF32(td::kLineupFloat8Penalty);
    return score;
}

bool PreparedListReady(int32_t side) { return Load8(kPreparedFlag[side]) != 0; }

}  // namespace

void HandleTeamStop(Guest& g, GuestPtr<Team> team) {
    const GuestPtr<Match> match(team->match);
    const int32_t side = team->side;
    if (tc::GetOptionWord(g) == kOptionPreparedLists) {
        for (int32_t s = 0; s < 2; ++s) {
            if (PreparedListReady(s)) tc::BuildSideRosterList(g, match.address(), s, kPreparedList[s]);
        }
        if (int32_t(team->pad_count) > 0) return;
    }
    // Only sides 0 and 1 have roster records and a line-up to submit.
    if (side != 0 && side != 1) return;
    const GuestPtr<PlayState> play_state(match->play_state);
    const int32_t other = side == 0 ? 1 : 0;

    int32_t c[kTeamPlayers];
    for (int32_t i = 0; i < kTeamPlayers; ++i) {
        const GuestPtr<SharedRecord28> a = Record(g, side, i);
        const GuestPtr<SharedRecord28> b = Record(g, side, i + kTeamPlayers);
        float sa = LoadF32(td::kConst16C4);
        float sb = LoadF32(td::kFloatOrigin);
        if (tc::GetOptionWord(g) != kOptionBaseScores) {
            const int32_t period = play_state->period;
            const float clock = sim_calls::GetTimedValue(g, play_state.address());
            if (period > kLineupLatePeriod ||
                (period == kLineupLatePeriod && clock < LoadF32(td::kLineupLateClock)))
                sa = LoadF32(td::kLongBallLevel);
            const int32_t lead = tc::GetSideRecord(g, play_state.address(), side) -
                                 tc::GetSideRecord(g, play_state.address(), other);
            if (lead > 0) sb = float(lead) * LoadF32(td::kConst15C0);
            sa = Penalised(sa, a);
            sb = Penalised(sb, b);
        }
        const int32_t fa = a->fouls;
        const int32_t fb = b->fouls;
        if (fa >= kFoulOut && fb >= kFoulOut) {
            c[i] = -1;
        } else {
            c[i] = (sa > sb && fa < kFoulOut) ? i : i + kTeamPlayers;
        }
    }

    // Slots whose pair has fouled out take the lowest entry still free and able to play.
    for (int32_t i = 0; i < kTeamPlayers; ++i) {
        if (c[i] != -1) continue;
        for (int32_t j = 0; j < kTeamRosterEntries; ++j) {
            bool used = false;
            for (int32_t k = 0; k < kTeamPlayers; ++k) used = used || c[k] == j;
            if (!used && Fouls(g, side, j) < kFoulOut) {
                c[i] = j;
                break;
            }
        }
        if (c[i] == -1) {
            AssertMsg(g, 0, td::kNoFreeEntryMessage);
            // Nobody is left to fill it: the slot keeps the player it has.
            c[i] = team->lineup[i];
        }
    }

    // The match's slot player stays where it is.
    if (GetWord120(g, match.address()) > 0) {
        const GuestPtr<Player> slot_player(sim_calls::GetTeamSlotPlayer(g, match.address()));
        const GuestPtr<Team> its_team(slot_player ? uint32_t(slot_player->team) : 0u);
        const int32_t m = slot_player ? int32_t(slot_player->team_position) : -1;
        if (its_team && int32_t(its_team->side) == side && m >= 0 && m < kTeamPlayers) c[m] = team->lineup[m];
    }

    // Slots whose pair has a player fouled out must change; others change by
    // choice, at most two in all. A filled-in entry belongs to another slot's
    // pair, so the slot's own pair is tested too: otherwise the slot would
    // fall back to its fouled-out player.
    const auto broken = [&](int32_t first) {
        return Fouls(g, side, first) >= kFoulOut || Fouls(g, side, first + kTeamPlayers) >= kFoulOut;
    };
    bool changes[kTeamPlayers] = {};
    int32_t k = 0;
    for (int32_t i = 0; i < kTeamPlayers; ++i) {
        if (broken(c[i] % kTeamPlayers) || broken(i)) {
            changes[i] = true;
            ++k;
        }
    }
    for (int32_t i = 0; i < kTeamPlayers && k < kMaxVoluntaryChanges; ++i) {
        if (!changes[i] && c[i] != int32_t(team->lineup[i])) {
            changes[i] = true;
            ++k;
        }
    }
    StackBuffer list(g, 4 * kTeamPlayers);
    const GuestPtr<be<int32_t>> entries = list.As<be<int32_t>>();
    for (int32_t i = 0; i < kTeamPlayers; ++i) entries[i] = changes[i] ? c[i] : int32_t(team->lineup[i]);

    const uint32_t ui = tc::GetUiManager(g);
    const int32_t u = ui ? int32_t(Load32(ui + kUiSideWords + 4 * uint32_t(side))) : 0;
    if (PreparedListReady(side) && u == 1) {
        tc::BuildSideRosterList(g, match.address(), side, kPreparedList[side]);
        return;
    }
    if (u == 1 && int32_t(team->pad_count) > 0) return;
    tc::BuildSideRosterList(g, match.address(), side, list.address());
}
TITLE_FUNCTION(0x8209ae28, HandleTeamStop);

}  // namespace title
