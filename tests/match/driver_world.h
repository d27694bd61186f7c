#pragma once
// A running match for the fixed-step driver: the match set-up's world with a
// scripted input log in the function table (the test decides which step's
// frame has arrived; a frame taken once is handed again when asked), quiet
// fakes for the stopped-play services that have no body yet, and a fingerprint
// of every registered byte.

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "tests/match/match_world.h"

namespace test {

using InputBytes = std::array<uint8_t, 16>;

struct ScriptedInputLog {
    std::map<int32_t, InputBytes> frames;  // what each step's confirmed frame holds
    std::set<int32_t> arrived;
    std::vector<int32_t> taken;  // steps in the order their frames were taken
    std::vector<int32_t> peeked;
};
ScriptedInputLog& InputScript();

class DriverWorld : public MatchWorld {
  protected:
    DriverWorld();

    // A ready match in `mode` with pad 0 on slot 0 and pad 1 on slot 5.
    GuestPtr<title::Match> StartMatch(int32_t snapshot_mode = 0);
    // A frame whose pads are present with seeded stick bytes.
    static InputBytes MakeFrame(int32_t step, uint32_t seed);
    void Arrive(int32_t step) { InputScript().arrived.insert(step); }
    void ArriveThrough(int32_t last) {
        for (int32_t s = 0; s <= last; ++s) Arrive(s);
    }
    // One frame of the driver (one step length by default).
    void Frame(float seconds);
    void Frame() { Frame(step_length); }
    // A hash of every registered byte.
    uint64_t Fingerprint();
    // Copies of the match and generator, and the registered bytes, to run a
    // second recording from the same start.
    void SaveStart();
    void RewindToStart();

    GuestPtr<title::Match> match;
    float step_length = 1.0f / 60.0f;

  private:
    uint32_t start_blocks_ = 0;
    std::vector<uint8_t> start_match_;
    std::array<uint8_t, 8> start_random_{};
};

}  // namespace test
