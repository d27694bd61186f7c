#pragma once
// Whole matches of computer sides, started as the title starts one and seeded
// through the match's random generator, with what a person watching would
// judge play by: points, shots taken and made, passes, possessions, fouls,
// restarts, periods, and per phase the longest time play stayed in it.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace test {

// Phases of the play state are small numbers; the last slot gathers any
// larger one.
inline constexpr int32_t kHealthPhases = 10;

struct MatchHealth {
    uint32_t seed = 0;
    int32_t period_minutes = 0;
    int32_t points[2] = {};
    int64_t shots = 0;  // releases the controller let go
    int64_t made = 0;   // baskets awarded
    int64_t passes = 0;
    int64_t possessions = 0;
    int64_t fouls = 0;
    int64_t restarts = 0;
    int64_t periods = 0;
    int32_t steps = 0;     // confirmed steps to the end of the match
    bool ended = false;    // the match reached its end within the step limit
    uint64_t end_bytes = 0;  // registered bytes and random state at the last step
    float longest_hold[kHealthPhases] = {};  // match seconds, per phase
};

// One match of `period_minutes` periods on `seed`, every input frame `late`
// steps late at most (0: on time), to the end of the match or `max_steps`.
// The run goes on `kHealthOverrun` steps past the match's end, all input in,
// and `end_bytes` are those of that confirmed step; with `stop_at` the run
// ends on that confirmed step instead (a late run of a seed stops where its
// on-time run did, to compare their bytes).
MatchHealth PlayHealthMatch(uint32_t seed, int32_t period_minutes, int32_t late = 0,
                            int32_t max_steps = 250000, int32_t stop_at = 0);

class SimStepWorld;
// The same with pad 0 playing for side 0, its input each step from `pad`
// (bytes 4 on as a pad frame, with the step's number written in), on time.
using PadScript = std::function<std::array<uint8_t, 16>(SimStepWorld& world, int32_t step)>;
MatchHealth PlayPadMatch(uint32_t seed, int32_t period_minutes, int32_t max_steps, const PadScript& pad);
inline constexpr int32_t kHealthOverrun = 16;
// When set, PlayHealthMatch records the registered bytes' hash of every
// confirmed step here (slow; to find where two runs part).
std::map<int32_t, uint64_t>*& HealthStepHashes();

// The per-match table with a medians row; "hold" columns are seconds.
std::string HealthTable(const std::vector<MatchHealth>& matches);
// The median of a column over the matches.
double HealthMedian(const std::vector<MatchHealth>& matches, double (*column)(const MatchHealth&));

}  // namespace test
