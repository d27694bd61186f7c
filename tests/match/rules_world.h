#pragma once
// A match the possession, foul, stop and score rules can run on: a Match with
// its two Teams and PlayState, ten slots with their Players (slots 0 to 4 for
// side 0), the session's Ball and an event sink. Fakes stand in the function
// table for the simulation, play-state, presentation and achievement calls;
// they keep the possession bytes, the ball's links and the scores as the real
// ones do, and write every call they take into one ordered log.

#include <cstdint>
#include <string>
#include <vector>

#include "generated/default/match/match_record.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/play_state.h"
#include "tests/support/guest_fixture.h"

namespace test {

// What the fakes answer, and what they saw.
struct RulesLog {
    std::vector<std::string> calls;
    bool shooting_timer = false;  // IsPlayerStateTimerPositive
    bool shooting_state = false;  // IsControllerState11
    bool foul_penalty = false;    // IsTeamInFoulPenalty
    bool moving = false;          // IsControllerMoving
};
RulesLog& Rules();

class RulesWorld : public GuestFixture {
  protected:
    RulesWorld();

    void Patch(uint32_t address, PPCFunc* fn);

    // Calls logged since the last take, whose text starts with `prefix`.
    std::vector<std::string> Logged(const std::string& prefix = "") const;
    void ClearCalls();

    GuestPtr<title::Team> TeamOf(int side) const { return side == 0 ? team0 : team1; }
    GuestPtr<title::Player> SlotPlayer(int slot) const { return players[slot]; }
    // Gives the side possession (the other side loses it); -1 gives it to nobody.
    void SetPossession(int side);
    void SetBallPosition(float x, float y, float height);
    void SetPlayerPosition(int slot, float x, float y);
    // The restart the match holds: kind, side and spot.
    std::vector<float> RestartSpot() const;
    std::vector<float> CandidateSpot() const;

    GuestPtr<title::Match> match = New<title::Match>();
    GuestPtr<title::Team> team0 = New<title::Team>();
    GuestPtr<title::Team> team1 = New<title::Team>();
    GuestPtr<title::PlayState> play_state = New<title::PlayState>();
    GuestPtr<title::Ball> ball = New<title::Ball>();
    GuestPtr<title::Player> players[title::kPlayerSlotCount];
    uint32_t ball_state = 0;
};

}  // namespace test
