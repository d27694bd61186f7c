#pragma once
// A match world for the off-ball play routines: side 0 attacks toward larger
// court x, every player stands far off in a corner until a test places it,
// nobody marks anyone, and slot 0's action state drives the routines.

#include <cstdint>

#include "generated/default/sim/player_action.h"
#include "generated/default/snapshots/play_routine_access.h"
#include "tests/support/sim_match_world.h"

namespace test {

struct RoutineTarget {
    float x, y, z;
    int32_t kind;  // 0 plain, 1 flagged, -1 no target set
};

class PlayRoutineWorld : public SimMatchWorld {
  protected:
    PlayRoutineWorld() {
        match()->attack_direction = 1.0f;
        play_state()->phase = 0;
        for (int i = 0; i < title::kPlayerSlotCount; ++i) {
            Place(i, -13.0f, 7.0f - 0.5f * float(i));
            title::play_routines::MarkIndexOf(SlotPlayer(i)) = -1;
            SlotController(i)->target_kind = -1;
        }
        SetScheme(0, 2);
        SetScheme(1, 2);
    }

    void Place(int slot, float x, float y, float z = 0.0f, float vx = 0.0f, float vy = 0.0f) {
        const GuestPtr<be<float>> p(SlotPlayer(slot)->position);
        p[0] = x;
        p[1] = y;
        p[2] = z;
        p[3] = vx;
        p[4] = vy;
        p[5] = 0.0f;
    }
    void SetScheme(int side, int32_t scheme) { team(side)->defence = scheme; }

    GuestPtr<title::PlayerActionState> State(int slot) {
        auto state = New<title::PlayerActionState>();
        state->player = SlotPlayer(slot).address();
        return state;
    }

    RoutineTarget TargetOf(int slot) {
        const auto c = SlotController(slot);
        return {c->target[0], c->target[1], c->target[2], c->target_kind};
    }
};

}  // namespace test
