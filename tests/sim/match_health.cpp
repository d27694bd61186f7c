/*
 * Plays whole seeded matches and sums each up as counts, hold times and a hash of its end state.
 * Both entry points run one loop: it writes an input frame for the clock, lets frames arrive on
 * time or late, steps the simulation, and counts only steps that are neither predicted nor waiting
 * for a restore. Shots, possessions and fouls come from the world's tally; passes, baskets and
 * holds come from a watcher fed the same steps. The input script outlives a run, so each run
 * clears it before and after.
 */
#include "tests/sim/match_health.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "generated/default/match/match_driver.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/snapshots/random_generator.h"
#include "generated/default/snapshots/snapshot_store.h"
#include "tests/sim/sim_step_world.h"

namespace test {

using namespace title;

namespace {

// The registered bytes and the random state: what a late run must end on.
uint64_t RegisteredAndRandom(SimStepWorld& w) {
    uint64_t h = w.RegisteredHash();
    const uint8_t* random = GuestToHost(kMatchRandomState);
    // Folds the bytes in one at a time, FNV-1a style, xor first and then the 64-bit FNV prime, so
    // that a difference in the random state alone can show too.
    for (int i = 0; i < 8; ++i) h = (h ^ random[i]) * 1099511628211ull;
    return h;
}


// Counts what a confirmed step shows beside the world's tally: passes (the
// ball gains a receiver), baskets (a side's points rise) and phase holds.
class HealthWatch {
  public:
    explicit HealthWatch(float step_length) : step_length_(step_length) {}
    // Must be called once per confirmed step, in step order, as it compares with the previous
    // call. A receiver kept for twenty steps is one pass, and a rise of three points is one
    // basket.
    void Note(SimStepWorld& w, int32_t step, MatchHealth& h) {
        const GuestPtr<Ball> ball = w.MatchBall();
        const bool receiving = int32_t(ball->receiver_slot) >= 0;
        if (receiving && !receiving_) ++h.passes;
        receiving_ = receiving;
        const GuestPtr<PlayState> ps = w.MatchPlayState();
        for (int side = 0; side < 2; ++side) {
            const int32_t points = ps->points[side];
            if (points > points_[side]) ++h.made;
            points_[side] = points;
        }
        // Phases from 9 up share the last slot, so going from 9 to 12 carries on one hold instead
        // of starting another.
        const int32_t phase = std::clamp<int32_t>(ps->phase, 0, kHealthPhases - 1);
        if (phase != phase_) {
            phase_ = phase;
            phase_start_ = step;
        }
        // The first step of a hold counts too: a phase entered at step 100 and still on at 129 has
        // held 129 - 100 + 1 = 30 steps.
        float& longest = h.longest_hold[phase];
        longest = std::max(longest, float(step - phase_start_ + 1) * step_length_);
    }

  private:
    float step_length_;
    bool receiving_ = false;
    int32_t points_[2] = {};
    int32_t phase_ = -1;
    int32_t phase_start_ = 0;
};

}  // namespace

// Returns the pointer itself by reference so that a caller can set it; null, the start value,
// turns recording off. The map stays the caller's.
std::map<int32_t, uint64_t>*& HealthStepHashes() {
    static std::map<int32_t, uint64_t>* hashes = nullptr;
    return hashes;
}

namespace {

MatchHealth PlayMatch(uint32_t seed, int32_t period_minutes, int32_t late, int32_t max_steps, int32_t stop_at,
                      const PadScript* pad) {
    SimStepWorld w(true);
    MatchLog().record_allocations = false;
    w.StartTitleMatch(0, pad ? 0 : -1, period_minutes);
    SeedRandom(w.guest(), GuestPtr<RandomGenerator>(kMatchRandomState), seed);
    w.CountMatchEvents();

    ScriptedInputLog& input = InputScript();
    input = ScriptedInputLog{};
    MatchHealth h;
    h.seed = seed;
    h.period_minutes = period_minutes;
    HealthWatch watch(w.step_length);

    StepMatchSimulation(w.guest(), w.match, w.step_length);  // the clock start runs no step
    const auto store = GuestPtr<MatchSnapshotStore>(w.match->snapshot_store);
    const GuestPtr<PlayState> play_state = w.MatchPlayState();
    int32_t clock = 0;
    int32_t last = stop_at > 0 ? stop_at : max_steps;
    int32_t end_step = 0;
    // Late input can make steps run again, so frames may outnumber confirmed steps; the cap also
    // ends a run that makes no progress.
    for (int64_t frame = 0; frame < 4 * int64_t(max_steps); ++frame) {
        const bool settled = w.match->predicting == 0 && store->restore_pending == 0;
        if (settled) {
            if (int32_t(w.match->step_index) >= last) break;
            // Only a settled step may decide the end, since a predicted one can still be undone. A
            // match over at step 9000 runs on to 9016, so a late run to compare with it needs
            // stop_at 9016, not the reported 9000.
            if (stop_at == 0 && end_step == 0 && IsMatchOver(w.guest(), play_state) != 0) {
                end_step = w.match->step_index;
                last = end_step + kHealthOverrun;
            }
        }
        if (store->restore_pending == 0) {
            // Frames are written as they come; once the match is over every one is in.
            InputBytes frame = AbsentPadsFrame(clock);
            if (pad) {
                frame = (*pad)(w, clock);
                for (int i = 0; i < 4; ++i) frame[size_t(i)] = AbsentPadsFrame(clock)[size_t(i)];
            }
            input.frames[clock] = frame;
            for (int32_t s = std::max(0, clock - late); s <= clock; ++s) {
                // The delay is a hash of the frame number, so it is the same at each look and lies
                // in 0 to late. With late 3, frame 1 gives 2654435761 >> 7 = 20737779, remainder 3
                // by 4, and arrives at clock 4.
                const int32_t delay =
                    late > 0 ? int32_t((uint32_t(s) * 2654435761u >> 7) % uint32_t(late + 1)) : 0;
                // From the last step on the delays no longer count, so that held-back frames in
                // the window arrive and the run can settle.
                if (s + delay <= clock || clock >= last) input.arrived.insert(s);
            }
            ++clock;
        }
        const bool replaying = store->restore_pending != 0;
        StepMatchSimulation(w.guest(), w.match, w.step_length);
        // A restore can leave the step index elsewhere than the clock, so the clock is taken from
        // it before the next frame is written.
        if (replaying && store->restore_pending == 0) clock = w.match->step_index;
        if (w.match->predicting == 0 && store->restore_pending == 0) {
            w.NoteStep();
            watch.Note(w, w.match->step_index, h);
            if (int32_t(w.match->step_index) == last) h.end_bytes = RegisteredAndRandom(w);
            if (HealthStepHashes()) (*HealthStepHashes())[w.match->step_index] = RegisteredAndRandom(w);
        }
    }
    const MatchTally& t = Tally();
    h.points[0] = t.points[0];
    h.points[1] = t.points[1];
    h.shots = t.shots;
    h.possessions = t.possessions;
    h.fouls = t.fouls;
    h.restarts = t.restarts;
    h.periods = t.periods;
    // A run cut off at max_steps reports 0 steps and not ended. One with stop_at reports that step
    // and also not ended, since end_step stays 0.
    h.steps = stop_at > 0 ? stop_at : end_step;
    h.ended = end_step > 0;
    input = ScriptedInputLog{};
    return h;
}

}  // namespace

MatchHealth PlayHealthMatch(uint32_t seed, int32_t period_minutes, int32_t late, int32_t max_steps,
                            int32_t stop_at) {
    return PlayMatch(seed, period_minutes, late, max_steps, stop_at, nullptr);
}

MatchHealth PlayPadMatch(uint32_t seed, int32_t period_minutes, int32_t max_steps, const PadScript& pad) {
    return PlayMatch(seed, period_minutes, 0, max_steps, 0, &pad);
}

// An even count gives the mean of the middle two, so 30, 10, 20, 14 give 0.5 * (14 + 20) = 17; no
// matches give 0.
double HealthMedian(const std::vector<MatchHealth>& matches, double (*column)(const MatchHealth&)) {
    if (matches.empty()) return 0.0;
    std::vector<double> v;
    for (const MatchHealth& m : matches) v.push_back(column(m));
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

std::string HealthTable(const std::vector<MatchHealth>& matches) {
    struct Column {
        const char* name;
        double (*value)(const MatchHealth&);
        int decimals;
    };
    // The lambdas capture nothing and so convert to plain function pointers, which lets the rows
    // and HealthMedian read a column the same way. A change to kHealthPhases needs the hold
    // columns changed with it.
    static const Column kColumns[] = {
        {"pts0", [](const MatchHealth& m) { return double(m.points[0]); }, 0},
        {"pts1", [](const MatchHealth& m) { return double(m.points[1]); }, 0},
        {"shots", [](const MatchHealth& m) { return double(m.shots); }, 0},
        {"made", [](const MatchHealth& m) { return double(m.made); }, 0},
        {"passes", [](const MatchHealth& m) { return double(m.passes); }, 0},
        {"poss", [](const MatchHealth& m) { return double(m.possessions); }, 0},
        {"fouls", [](const MatchHealth& m) { return double(m.fouls); }, 0},
        {"restarts", [](const MatchHealth& m) { return double(m.restarts); }, 0},
        {"periods", [](const MatchHealth& m) { return double(m.periods); }, 0},
        {"steps", [](const MatchHealth& m) { return double(m.steps); }, 0},
        {"hold0", [](const MatchHealth& m) { return double(m.longest_hold[0]); }, 1},
        {"hold1", [](const MatchHealth& m) { return double(m.longest_hold[1]); }, 1},
        {"hold2", [](const MatchHealth& m) { return double(m.longest_hold[2]); }, 1},
        {"hold3", [](const MatchHealth& m) { return double(m.longest_hold[3]); }, 1},
        {"hold4", [](const MatchHealth& m) { return double(m.longest_hold[4]); }, 1},
        {"hold5", [](const MatchHealth& m) { return double(m.longest_hold[5]); }, 1},
        {"hold6", [](const MatchHealth& m) { return double(m.longest_hold[6]); }, 1},
        {"hold7", [](const MatchHealth& m) { return double(m.longest_hold[7]); }, 1},
        {"hold8", [](const MatchHealth& m) { return double(m.longest_hold[8]); }, 1},
        {"hold9+", [](const MatchHealth& m) { return double(m.longest_hold[9]); }, 1},
    };
    std::string out;
    char cell[64];
    // Ten characters wide, like a row's seed and end cells and the median label, so the columns
    // line up.
    out += "  seed end";
    for (const Column& c : kColumns) {
        std::snprintf(cell, sizeof cell, " %8s", c.name);
        out += cell;
    }
    out += "\n";
    for (const MatchHealth& m : matches) {
        std::snprintf(cell, sizeof cell, "%6u %3s", m.seed, m.ended ? "yes" : "no");
        out += cell;
        for (const Column& c : kColumns) {
            std::snprintf(cell, sizeof cell, " %8.*f", c.decimals, c.value(m));
            out += cell;
        }
        out += "\n";
    }
    out += "median    ";
    for (const Column& c : kColumns) {
        // One decimal even for whole counts, as the mean of two middle values can end in .5.
        std::snprintf(cell, sizeof cell, " %8.1f", HealthMedian(matches, c.value));
        out += cell;
    }
    out += "\n";
    return out;
}

}  // namespace test
