#pragma once
// Test stand-ins at two guest entries the simulation calls: a scripted match
// random source (queued values first, then the generator's own formula, with
// a count of draws) and a recorder of the presentation cue triggers. Each
// takes its entries over while it lives and gives them back afterwards; one
// of each at a time.

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <vector>

#include "generated/default/keltalvane_pch.h"

namespace test {

class ScriptedRandom {
  public:
    explicit ScriptedRandom(uint8_t* base);
    ~ScriptedRandom();
    ScriptedRandom(const ScriptedRandom&) = delete;
    ScriptedRandom& operator=(const ScriptedRandom&) = delete;

    // Values the next draws answer, in order; each also becomes the state.
    void Queue(std::initializer_list<uint32_t> values);
    int draws() const { return draws_; }
    void ResetCount() { draws_ = 0; }

  private:
    static void Entry(PPCContext& ctx, uint8_t* base);

    uint8_t* base_;
    PPCFunc* previous_;
    std::deque<uint32_t> queued_;
    int draws_ = 0;
};

class CueRecorder {
  public:
    // Records the triggers at `entries` (guest addresses) instead of firing them.
    CueRecorder(uint8_t* base, std::initializer_list<uint32_t> entries);
    ~CueRecorder();
    CueRecorder(const CueRecorder&) = delete;
    CueRecorder& operator=(const CueRecorder&) = delete;

    int count(uint32_t entry) const;
    // The entries in the order they fired.
    const std::vector<uint32_t>& fired() const { return fired_; }
    void Clear() { fired_.clear(); }

  private:
    template <int I>
    static void Entry(PPCContext& ctx, uint8_t* base);

    uint8_t* base_;
    std::vector<uint32_t> entries_;
    std::map<uint32_t, PPCFunc*> previous_;
    std::vector<uint32_t> fired_;
};

}  // namespace test
