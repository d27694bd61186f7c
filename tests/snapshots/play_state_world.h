#pragma once
// A play state inside a running match whose neighbours are recorders: the
// match operations, the HUD, the presentation feed, the award requests and
// the ball answers are fakes in the function table, each call written to one
// log as "Name(args)". The shared record block is real, for the statistics.

#include <string>
#include <utility>
#include <vector>

#include "generated/default/match/match_record.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/ui/ui_manager.h"
#include "tests/support/guest_fixture.h"

namespace test {

struct PlayStateWorldAnswers {
    std::vector<std::string> log;
    int32_t period_length = 480;
    uint32_t live = 1;
    uint32_t stopped = 0;
    uint32_t holder = 0;  // the Player holding the ball, 0 for none
    uint32_t loose_low = 0;
    uint32_t holder_callback = 0;
    uint32_t holder_moving = 0;
    uint32_t ball_flag = 0;
    float attack_direction = 1.0f;
    uint32_t online_manager = 0;
    uint32_t ui_manager = 0;
    int summaries = 0;
};
PlayStateWorldAnswers& PlayStateAnswers();

class PlayStateWorld : public GuestFixture {
  protected:
    PlayStateWorld();
    ~PlayStateWorld() override;

    // The log entries whose name starts with `prefix`, in order.
    std::vector<std::string> Logged(const std::string& prefix) const;
    void ClearLog() { PlayStateAnswers().log.clear(); }
    // The Player of slot i (team 0 for 0..4), with roster index `roster`.
    GuestPtr<title::Player> PlayerOf(int32_t i) { return players + i; }
    // Player statistics of roster index i.
    void SetStats(int32_t i, int32_t points, int32_t assists, int32_t rebounds);
    void SetQuiet(bool quiet);

    GuestPtr<title::Match> match;
    GuestPtr<title::Team> team0;
    GuestPtr<title::Team> team1;
    GuestPtr<title::PlayState> play_state;
    GuestPtr<title::Ball> ball;
    GuestPtr<title::Player> players;
    GuestPtr<title::UiManager> ui;

  private:
    std::vector<std::pair<uint32_t, PPCFunc*>> overridden_;
};

}  // namespace test
