#pragma once
// The player simulation's small match world grown by the match around it: the
// running Match with its PlayState, its two Teams (set up, linked, team 0 in
// possession, every roster entry set), each Player on its Team with its roster
// records attached, the match session with its Ball and BallState, and the
// shared roster block the records come from.

#include <cstdint>

#include "generated/default/app/shared_record_block.h"
#include "generated/default/match/match_record.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/play_state.h"
#include "tests/support/sim_world.h"

namespace test {

class SimMatchWorld : public SimWorld {
  protected:
    SimMatchWorld();

    GuestPtr<title::Match> match() const { return match_; }
    GuestPtr<title::PlayState> play_state() const { return play_state_; }
    GuestPtr<title::Team> team(int side) const { return side == 0 ? team0_ : team1_; }
    GuestPtr<title::MatchSession> session() const { return session_; }
    GuestPtr<title::Ball> ball() const { return ball_; }
    GuestPtr<title::BallState> ball_state() const { return ball_state_; }
    // The shared records of roster index 10 x side + entry.
    GuestPtr<title::SharedRecord64> Record64(int roster_index);
    GuestPtr<title::SharedRecord28> Record28(int roster_index);

  private:
    GuestPtr<title::Match> match_;
    GuestPtr<title::PlayState> play_state_;
    GuestPtr<title::Team> team0_;
    GuestPtr<title::Team> team1_;
    GuestPtr<title::MatchSession> session_;
    GuestPtr<title::Ball> ball_;
    GuestPtr<title::BallState> ball_state_;
};

}  // namespace test
