/*
 * Each slot gets four zeroed records from the guest heap, linked to one another by guest address;
 * the slot's own address then goes into the application's table.
 */
#include "tests/support/sim_world.h"

#include <cstring>

#include "generated/default/sim/controller_setup.h"
#include "tests/support/function_patch.h"

namespace test {

using namespace title;

namespace {

template <class T>
GuestPtr<T> NewRecord(tern::memory::GuestHeap& heap) {
    const uint32_t a = heap.Alloc(sizeof(T));
    std::memset(GuestToHost(a), 0, sizeof(T));
    return GuestPtr<T>(a);
}

}  // namespace

SimSlots BuildSimSlots(Guest& g, tern::memory::GuestHeap& heap) {
    SimSlots world;
    for (int i = 0; i < kPlayerSlotCount; ++i) {
        GuestPtr<PlayerSlot> slot = NewRecord<PlayerSlot>(heap);
        GuestPtr<PlayerSlotState> pose = NewRecord<PlayerSlotState>(heap);
        GuestPtr<Player> player = NewRecord<Player>(heap);
        GuestPtr<PlayerController> controller = NewRecord<PlayerController>(heap);
        slot->slot_index = i;
        // The slot's state, the player's position and both controller records name this one pose
        // record, so a write through one of them shows through the others.
        slot->state = pose.address();
        slot->player = player.address();
        player->position = pose.address();
        player->controller = controller.address();
        // Slot 7, for example, plays for side 1 at team position 2.
        player->side = i < 5 ? 0 : 1;
        player->pad = -1;
        player->slot_index = i;
        player->team_position = i % 5;
        controller->state_record = pose.address();
        controller->next_record = pose.address();
        // Runs after the links are in place, as it is given just the controller and its slot.
        InitController(g, controller, slot);
        Store32(kTitleAppSlotPointers + 4 * uint32_t(i), slot.address());
        world.slots[i] = slot;
    }
    return world;
}

SimWorld::SimWorld() : world_(BuildSimSlots(guest(), heap())) { ClearReports(); }

void SimWorld::Patch(uint32_t address, PPCFunc* fn) { PatchFunction(base(), address, fn); }

GuestPtr<be<float>> SimWorld::Point(float x, float y, float height) {
    // Three 4-byte floats make 12 bytes.
    GuestPtr<be<float>> p(Alloc(12));
    p[0] = x;
    p[1] = y;
    p[2] = height;
    return p;
}

}  // namespace test
