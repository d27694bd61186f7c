#pragma once
// A guest world the match set-up can run in: ten player slots built by the
// slot constructor, a match session with its ball, an event sink and a roster
// record block, with fakes in the function table for the roster block's
// accessors. Every allocation the set-up makes through the allocator's entry
// is counted, and any one of them can be made to fail.

#include <cstdint>
#include <vector>

#include "generated/default/match/match_record.h"
#include "generated/default/match/match_setup.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/team_record.h"
#include "tests/support/guest_fixture.h"

namespace test {

struct RecordedRegistration {
    uint32_t record;
    uint32_t declared_size;
};

struct MatchWorldLog {
    std::vector<uint32_t> allocation_sizes;  // every allocation asked of the allocator's entry
    uint32_t fail_allocation = 0;            // 1-based; 0 fails none
    // Off, allocations go straight to the allocator: a benchmark's match runs
    // for millions of steps and must not grow the log as it goes.
    bool record_allocations = true;
    std::vector<RecordedRegistration> registrations;
    int roster_resets = 0;
};
MatchWorldLog& MatchLog();

class MatchWorld : public GuestFixture {
  protected:
    MatchWorld();

    // Points the indirect-call lookup of a guest address at a host function.
    void Patch(uint32_t address, PPCFunc* fn);
    // Records every RegisterRecordFields call before it registers.
    void RecordRegistrations();

    // The ten slots through the slot constructor (allocations counted).
    void BuildSlots();
    void SetPadSides(int32_t pad0, int32_t pad1);
    // A fresh, uncleared Match record as the application allocates it.
    GuestPtr<title::Match> NewMatchRecord();
    GuestPtr<title::Match> SetUpMatch(int32_t snapshot_mode = 0);

    GuestPtr<title::PlayerSlot> Slot(int i) const;
    GuestPtr<title::Player> SlotPlayer(int i) const;
    GuestPtr<title::PlayerController> SlotController(int i) const;
    GuestPtr<title::Team> TeamOf(GuestPtr<title::Match> match, int side) const;

    uint32_t session = 0;
    uint32_t ball = 0;
    uint32_t ball_state = 0;
    uint32_t sink = 0;
    uint32_t roster_block = 0;
};

}  // namespace test
