// Scoring statistics, recoveries and the ball-event cues.

#include "generated/default/presentation/ball_event_cues.h"

#include <string>

#include "generated/default/app/achievements.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/match/match_log.h"
#include "generated/default/match/match_record.h"
#include "generated/default/match/momentum.h"
#include "generated/default/presentation/feed_data.h"
#include "generated/default/presentation/feed_guard.h"
#include "generated/default/presentation/presentation_objects.h"
#include "generated/default/presentation/presentation_overlays.h"
#include "generated/default/presentation/side_figure_controller.h"
#include "generated/default/presentation/sound_cues.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/sdk/crt/crt_random.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/team_record.h"

namespace title {
namespace {

using feed_data::kEvent0CueName;
using feed_data::kEvent3CueName;
using feed_data::kEvent4CueName;
using feed_data::kEvent5CueName;
using feed_data::kFollowEffectKind;
using feed_data::kFollowEffectTimer;
using feed_data::kHighThreePointCueName;
using feed_data::kMadeCueName;
using feed_data::kOnePointCueName;
using feed_data::kReboundCueName;
using feed_data::kThreePointCueName;
using feed_data::kThreePointEventCueName;
using feed_data::kTwoPointCueName;
using feed_data::OverlayCueName;

// A player's statistics reach the award at ten of each.
constexpr int32_t kStatAwardLevel = 10;
constexpr int32_t kStatAward = 7;
constexpr int32_t kStreakAwardLevel = 10;
constexpr int32_t kStreakAward = 11;
constexpr int32_t kRunAwardLevel = 3;
constexpr int32_t kRunAward = 6;
constexpr int32_t kTallyAwardLevel = 10;
constexpr int32_t kTallyAward = 4;
constexpr int32_t kEvent5Award = 3;
constexpr int32_t kHighThreeAward = 2;
constexpr int32_t kHighLevelOverlay = 8;
constexpr int32_t kHighThreeOverlay = 3;
constexpr int32_t kThreeOverlay = 2;
constexpr int32_t kHighChance = 50;
constexpr int32_t kChance = 20;

// These values index the team record's cue_counters, so their order is part of that record's
// layout.
enum Counter { kStreak, kRun, kTally };

void Fire(Guest& g, uint32_t name) { FireNamedCue(g, GuestPtr<char>(name)); }

// The Team of the player the ball names as its holder, or null.
GuestPtr<Team> HolderTeam(Guest& g, GuestPtr<Ball> ball) {
    // A missing ball, a missing holder and a holder without a team all come out as null, so
    // callers need one test only.
    if (!ball) return GuestPtr<Team>(0u);
    const GuestPtr<Player> holder(GetBallHolder(g, ball));
    return GuestPtr<Team>(holder ? uint32_t(holder->team) : 0u);
}

GuestPtr<Ball> EventBall() {
    const GuestPtr<MatchSession> session(Load32(kTitleAppMatchSession));
    return GuestPtr<Ball>(session ? uint32_t(session->ball) : 0u);
}

// Through its entry, so whatever serves awards (a test's recorder) gets it.
void RequestSideAward(Guest& g, GuestPtr<Team> team, int32_t code) {
    // This test lets callers pass the result of HolderTeam straight in; without a holder the
    // request is dropped.
    if (!team) return;
    CallGuest(g, GuestAddressOf<&AwardSideAchievement>(), int32_t(team->side), code);
}

// The award goes to the side of whoever holds the ball at this moment, which is not looked up from
// `player`. No earlier request is remembered, so a player past the levels requests it again at
// each later check.
void CheckPlayerStats(Guest& g, int32_t player) {
    const SharedRecord28Ptr stats(GetSharedRecord28(g, player));
    if (!stats) return;
    // All three must reach the level: 12 points, 10 assists and 9 rebounds request nothing.
    if (int32_t(stats->points) >= kStatAwardLevel && int32_t(stats->assists) >= kStatAwardLevel &&
        int32_t(stats->rebounds) >= kStatAwardLevel)
        RequestSideAward(g, HolderTeam(g, EventBall()), kStatAward);
}

void PlayEndClip(Guest& g, int32_t end, int32_t clip) {
    // An end with no registered figure simply plays no clip.
    if (const uint32_t figure = RegisteredSideFigure(end))
        CallGuest(g, GuestAddressOf<&PlaySideFigureClip>(), figure, clip);
}

void SpawnEventOverlay(Guest& g, int32_t kind, int32_t end) {
    SpawnPresentationOverlay(g, kind, end, 0.0f, 0.0f, 0.0f, 1.0f, 0);
}

}  // namespace

// Updates the records first and checks the award last, so the play that reaches the level counts
// at once: 8 points plus 2 passes the points test in the same call. When the feed guard silences,
// the statistics are not updated either.
void RecordScoreAndFireCue(Guest& g, int32_t scorer, int32_t assister, int32_t points) {
    if (FeedGuardSilences(g)) return;
    if (const SharedRecord28Ptr stats{GetSharedRecord28(g, scorer)}) stats->points = stats->points + points;
    if (assister >= 0)
        if (const SharedRecord28Ptr stats{GetSharedRecord28(g, assister)})
            stats->assists = stats->assists + 1;
    // Any other value has still been added to the scorer's points above; it just has no cue.
    switch (points) {
        case 1:
            Fire(g, kOnePointCueName);
            break;
        case 2:
            Fire(g, kTwoPointCueName);
            break;
        case 3:
            Fire(g, kThreePointCueName);
            break;
        default:
            break;
    }
    if (scorer >= 0) CheckPlayerStats(g, scorer);
    if (assister >= 0) CheckPlayerStats(g, assister);
}
TITLE_FUNCTION(0x820da580, RecordScoreAndFireCue);

void RecordReboundAndFireCue(Guest& g, uint8_t count, int32_t player) {
    if (FeedGuardSilences(g)) return;
    // A zero count leaves the statistics and the log alone, but the cue and the award check below
    // still run.
    if (count != 0)
        if (const SharedRecord28Ptr stats{GetSharedRecord28(g, player)}) {
            stats->rebounds = stats->rebounds + 1;
            LogMatchMoment(GuestPtr<Match>(Load32(kTitleAppMatch)),
                           "rebound by player " + std::to_string(player) + ", " +
                               std::to_string(int32_t(stats->rebounds)) + " in the match");
        }
    Fire(g, kReboundCueName);
    CheckPlayerStats(g, player);
}
TITLE_FUNCTION(0x820da7f0, RecordReboundAndFireCue);

// Works in three stages: it gathers the holder's team, the court end and the high state, then runs
// the event's own cues, clip, overlay and counter changes, and last compares the counters with
// their award levels. The team is read once at the start, so the whole event is credited to one
// side.
void ChooseAndFireMatchCue(Guest& g, int32_t event) {
    if (FeedGuardSilences(g)) return;
    const GuestPtr<Ball> ball = EventBall();
    // A throw after a rebound may leave the ball without a holder: the cues
    // and the clip still run, the counters and awards have no side then.
    const GuestPtr<Team> team = HolderTeam(g, ball);
    const GuestPtr<BallState> state(ball ? uint32_t(ball->position_record) : 0u);
    // The sign of the ball's court x picks the end: above 0 is end 1, while 0, a negative x or a
    // missing state record is end 0.
    const int32_t end = state && float(state->position[0]) > 0.0f ? 1 : 0;

    // Each event that passes the guard ends the follow effect's current kind and timer, even an
    // event outside 0 to 6.
    if (Load32(kFollowEffectKind) != 0) Store32(kFollowEffectKind, 0);
    StoreF32(kFollowEffectTimer, 0.0f);

    const GuestPtr<Match> match(Load32(kTitleAppMatch));
    const bool high = match && IsSideFloatAbove(g, match) != 0;
    // Drawn on each call that passes the guard, even when no overlay uses it, so moving it into a
    // branch would change the sequence later callers of the generator see.
    const int32_t r = crt::Rand();
    // The random kinds run from 4 to 7: r = 10 gives 4 + 2 = 6. The high state always takes 8.
    const int32_t kind = high ? kHighLevelOverlay : 4 + r % 4;

    // Gives null without a team, which makes `add` and `clear` do nothing, so the event cases need
    // no test of their own.
    const auto counter = [&](Counter c) -> be<int32_t>* { return team ? &team->cue_counters[c] : nullptr; };
    const auto add = [&](Counter c) {
        if (auto* v = counter(c)) *v = *v + 1;
    };
    const auto clear = [&](Counter c) {
        if (auto* v = counter(c)) *v = 0;
    };

    bool spawned = false;
    switch (event) {
        // Ends both the streak and the run but leaves the tally, which no event here clears.
        case 0:
            Fire(g, kEvent0CueName);
            FireChanceCue(g, high ? kHighChance : kChance);
            PlayEndClip(g, end, 0);
            clear(kStreak);
            clear(kRun);
            break;
        case 1:
        // The event number is also the clip number. The streak grows, but the run ends, since only
        // event 6 extends it.
        case 2:
            Fire(g, kMadeCueName);
            PlayEndClip(g, end, event);
            add(kStreak);
            clear(kRun);
            break;
        case 3:
        // These are the only events that raise the tally.
        case 4:
            Fire(g, event == 3 ? kEvent3CueName : kEvent4CueName);
            PlayEndClip(g, end, event);
            SpawnEventOverlay(g, kind, end);
            spawned = true;
            add(kStreak);
            add(kTally);
            clear(kRun);
            break;
        // Shares clip 3 with event 3 and leaves all three counters as they were; its award is
        // requested directly, with no level to reach.
        case 5:
            Fire(g, kEvent5CueName);
            PlayEndClip(g, end, 3);
            SpawnEventOverlay(g, kind, end);
            spawned = true;
            RequestSideAward(g, team, kEvent5Award);
            break;
        case 6:
            Fire(g, kMadeCueName);
            if (high) {
                Fire(g, kHighThreePointCueName);
                RequestSideAward(g, team, kHighThreeAward);
            } else {
                Fire(g, kThreePointEventCueName);
            }
            PlayEndClip(g, end, 1);
            // Uses its own overlay kinds instead of `kind` and leaves `spawned` false, so the
            // overlay cue after the switch does not fire.
            SpawnEventOverlay(g, high ? kHighThreeOverlay : kThreeOverlay, end);
            add(kStreak);
            add(kRun);
            break;
        default:
            break;
    }
    // Fired after the event's own cues, with the same `kind` the overlay was spawned with, so
    // sound and overlay match.
    if (spawned) Fire(g, OverlayCueName(kind));

    if (!team) return;
    // The levels are tested with >= and the counters are not reset here, so a counter that stays
    // at its level requests the award again on later events. Three events 6 in a row bring the run
    // to 3; an event 1 between them starts it over.
    if (int32_t(team->cue_counters[kStreak]) >= kStreakAwardLevel) RequestSideAward(g, team, kStreakAward);
    if (int32_t(team->cue_counters[kRun]) >= kRunAwardLevel) RequestSideAward(g, team, kRunAward);
    if (int32_t(team->cue_counters[kTally]) >= kTallyAwardLevel) RequestSideAward(g, team, kTallyAward);
}
TITLE_FUNCTION(0x820db750, ChooseAndFireMatchCue);

}  // namespace title
