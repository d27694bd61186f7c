/*
 * Builds its world in the constructor, on top of the ten slots that the base class has already
 * made. The shared records come first, then the match and its teams, the rosters, the players and
 * last the session with its ball.
 */
#include "tests/support/sim_match_world.h"

#include "generated/default/sim/ball.h"
#include "generated/default/sim/player_links.h"
#include "generated/default/sim/team.h"

namespace test {

using namespace title;

SimMatchWorld::SimMatchWorld()
    : match_(New<Match>()),
      play_state_(New<PlayState>()),
      team0_(New<Team>()),
      team1_(New<Team>()),
      session_(New<MatchSession>()),
      ball_(New<Ball>()),
      ball_state_(New<BallState>()) {
    Guest& g = guest();
    // Record64 and Record28 look their records up by index in this block, so it has to exist
    // before the loops below.
    CreateSharedRecordBlock(g);

    match_->play_state = play_state_.address();
    match_->team0 = team0_.address();
    match_->team1 = team1_.address();
    Store32(kTitleAppMatch, match_.address());
    Store32(kCurrentMatch, match_.address());

    InitTeam(g, team0_, 0, 0, match_.address());
    InitTeam(g, team1_, 1, 0, match_.address());
    SetOpposingTeam(g, team0_, team1_);
    SetOpposingTeam(g, team1_, team0_);
    GiveTeamPossession(g, team0_);
    for (int side = 0; side < 2; ++side) {
        for (int entry = 0; entry < kTeamRosterEntries; ++entry) {
            const int index = 10 * side + entry;
            SetTeamRosterEntry(g, team(side), entry, Record64(index).address(), Record28(index).address());
        }
    }
    for (int i = 0; i < kPlayerSlotCount; ++i) {
        const GuestPtr<Player> p = SlotPlayer(i);
        const int side = i < 5 ? 0 : 1;
        p->team = team(side).address();
        p->word164 = -1;
        // Slot 7 is on side 1 and gets index 10 + 7 % 5 = 12, so its player shares the records of
        // its team's roster entry 2.
        const int index = 10 * side + i % 5;
        AttachRosterRecords(g, p, Record28(index).address(), Record64(index).address(), index);
    }

    session_->ball_state = ball_state_.address();
    CopyLinkFromRecord(g, ball_, session_);
    session_->ball = ball_.address();
    Store32(kTitleAppMatchSession, session_.address());
    ResetBall(g, ball_);
    // The base constructor cleared the reports too, but the set-up above has run since then.
    ClearReports();
}

GuestPtr<SharedRecord64> SimMatchWorld::Record64(int roster_index) {
    return GuestPtr<SharedRecord64>(GetSharedRecord64(guest(), roster_index));
}

GuestPtr<SharedRecord28> SimMatchWorld::Record28(int roster_index) {
    return GuestPtr<SharedRecord28>(GetSharedRecord28(guest(), roster_index));
}

}  // namespace test
