#pragma once
// A set-up match in live play for checks of the whole simulated step: the
// match driver's test world, with every action class's operation table
// pointed at this world's own operations (a pad step that runs the pad-driven
// action update, a small director for computer players, queries that answer
// 0), the players spread over the court and the ball with one holder.
//
// Step() runs one step in the driver's order on its own (both teams, then per
// slot the player step and, for a computer player or a pad whose input is
// present, the controller step, then the ball); DriverStep() hands the same
// frame to the driver's step instead.

#include <cstdint>
#include <string>
#include <vector>

#include "generated/default/sim/ball_record.h"
#include "generated/default/snapshots/play_state.h"
#include "tests/match/driver_world.h"

namespace test {

struct CatchCue {
    uint32_t code;
    int32_t roster_index;
};

class SimStepWorld : public DriverWorld {
  public:
    // With `authored_classes` the action classes keep the title's own
    // operation tables (the real methods on both sides) instead of this
    // world's director.
    explicit SimStepWorld(bool authored_classes = false);

    // The match in live play with pad 0 on slot 0 and, with `second_pad`,
    // pad 1 on slot 5 (no pads without `pads`), every player in action 1 at
    // its spot and `holder` holding the ball.
    void StartPlay(bool pads, int32_t holder, int32_t snapshot_mode = 0, bool second_pad = true);

    // The match as the title starts one: `InitMatch` on a fresh record with pad
    // 0 playing for `pad0_side` (-1: computer players only), the restart the
    // application runs before the first frame, and periods of
    // `period_minutes`. The lead-in, the opening, every period start and
    // every restart then come from the match's own rules, with the team
    // controllers and the period end of the match itself.
    void StartTitleMatch(int32_t snapshot_mode, int32_t pad0_side, int32_t period_minutes = 1);
    // The same start from a match options text, read by the match's own
    // options reader: the pads' sides and the periods are the text's.
    void StartMatchFromOptions(const std::string& options_text, int32_t snapshot_mode = 0);
    // Counts what the match does (see MatchTally) from now on; NoteStep()
    // after each confirmed step adds what the records and the match's event
    // log show.
    void CountMatchEvents();
    void NoteStep();

    void Step(const InputBytes& frame);
    void DriverStep(const InputBytes& frame, bool live);

    GuestPtr<title::Ball> MatchBall() const;
    GuestPtr<title::BallState> MatchBallState() const;
    GuestPtr<title::PlayState> MatchPlayState() const;
    // Moves a player (its pose and its controller's target) to a court point.
    void PlaceAt(int slot, float x, float y);
    // A hash of every simulation record (players, their controllers and
    // poses, the teams, the ball and its state, the play state, the match)
    // and the match random state.
    uint64_t RecordHash();
    // A hash of every registered byte.
    uint64_t RegisteredHash();
    // The registered bytes into a buffer of this world, and back with the
    // random state and every player's action rebuilt.
    uint32_t SaveRegistered();
    void RestoreRegistered(uint32_t buffer);

    // Catch and pickup cues fired, in order.
    static std::vector<CatchCue>& PlayerCues();

    using DriverWorld::guest;
    using DriverWorld::match;
    using DriverWorld::step_length;

  protected:
    void TestBody() override {}

  private:
    void UseTitleMatchServices();
    void BeginTitleMatch(int32_t snapshot_mode);

    uint32_t frame_ = 0;
    uint32_t hash_buffer_ = 0;
    int32_t possession_side_ = -1;
    int32_t phase_ = -1;
    size_t reports_seen_ = 0;
};

// What a match did: every call of the per-step rule checks and, of those, the
// steps whose guard let the code search run (live play with the period clock
// running); the violations raised, by code (from the stop events they post);
// the possessions (each change of the side holding it, the first included);
// fouls called; shot releases asked for and, of those, the ones the
// controller let go (in its timed shot state); restarts taken (play entering
// the restart phase); the periods begun; and the points.
struct MatchTally {
    int64_t rule_check_calls = 0;
    int64_t rule_searches = 0;
    int64_t violations[9] = {};
    int64_t possessions = 0;
    int64_t fouls = 0;
    int64_t shot_calls = 0;
    int64_t shots = 0;
    int64_t restarts = 0;
    int64_t periods = 0;
    int32_t points[2] = {};
    int64_t violation_total() const {
        int64_t n = 0;
        for (int64_t v : violations) n += v;
        return n;
    }
};
MatchTally& Tally();

// The step's input frame: pads 0 and 1 present with these stick bytes and buttons.
InputBytes PadFrame(int8_t x0, int8_t y0, uint16_t buttons0, int8_t x1 = 0, int8_t y1 = 0,
                    uint16_t buttons1 = 0);
// The input frame of step `step` with neither pad present: nobody plays by hand.
InputBytes AbsentPadsFrame(int32_t step);
// The fixed input script of the determinism checks for step `step`.
InputBytes ScriptFrame(int32_t step);

}  // namespace test
