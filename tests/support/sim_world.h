#pragma once
// A small match world for the player simulation: the application's table of
// ten player slots, each slot with its pose record (the 60-byte state), a
// Player and the Player's controller, linked as the match set-up links them.
// Slots 0 to 4 play for side 0, 5 to 9 for side 1. Fakes go into the function
// table through Patch.

#include <cstdint>

#include "generated/default/match/match_record.h"
#include "generated/default/sim/player_record.h"
#include "runtime/memory/guest_heap.h"
#include "tests/support/guest_fixture.h"

namespace test {

// The ten slots, built in `heap`, set up by the controller set-up and entered
// in the application's slot table. Benchmarks build them over their own memory.
struct SimSlots {
    GuestPtr<title::PlayerSlot> slots[title::kPlayerSlotCount];
};
SimSlots BuildSimSlots(Guest& g, tern::memory::GuestHeap& heap);

class SimWorld : public GuestFixture {
  protected:
    SimWorld();

    void Patch(uint32_t address, PPCFunc* fn);

    GuestPtr<title::PlayerSlot> Slot(int i) const { return world_.slots[i]; }
    GuestPtr<title::Player> SlotPlayer(int i) const {
        return GuestPtr<title::Player>(world_.slots[i]->player);
    }
    GuestPtr<title::PlayerController> SlotController(int i) const {
        return GuestPtr<title::PlayerController>(SlotPlayer(i)->controller);
    }
    GuestPtr<title::PlayerSlotState> Pose(int i) const {
        return GuestPtr<title::PlayerSlotState>(world_.slots[i]->state);
    }
    // A guest copy of three floats.
    GuestPtr<be<float>> Point(float x, float y, float height);

  private:
    SimSlots world_;
};

}  // namespace test
