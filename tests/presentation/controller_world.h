#pragma once
// A guest world for the per-frame controllers: the render manager singleton
// over a slot table, the match presentation gate open, an application Match
// with its PlayState, and a recording fake in place of the pose evaluation
// (each evaluation stamps its number into element 0 of every world matrix).

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/default/core/math_matrix.h"
#include "generated/default/match/match_record.h"
#include "generated/default/models/animation_clip.h"
#include "generated/default/models/skeleton_definition.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/snapshots/play_state.h"
#include "tests/support/render_fixture.h"

namespace test {

// Pose evaluations made through the fake, in order.
extern int g_pose_evaluations;

class ControllerWorld : public RenderFixture {
  protected:
    ControllerWorld();

    void SetGate(int32_t value);
    uint32_t Slot(uint32_t size) { return title::AllocateRenderSlot(guest(), table, size); }
    // The slot's buffer in the current write bank, and whether it was written there.
    uint32_t Buffer(uint32_t handle) const;
    bool Written(uint32_t handle) const;
    void Fill(uint32_t handle, uint8_t byte, uint32_t size);

    // A chain of `bones` bones with identity rest matrices.
    uint32_t Skeleton(int32_t bones);
    // A clip named `name` whose one channel is `length` long.
    uint32_t Clip(float length, const char* name = "clip");
    // A pointer array record holding `clips`.
    uint32_t ClipTable(const std::vector<uint32_t>& clips);

    // Element 0 of world matrix `bone` in a record's bone array at `bones`.
    static float Stamp(uint32_t bones, uint32_t bone) {
        return ::LoadF32(bones + bone * uint32_t(sizeof(title::Matrix44)));
    }

    GuestPtr<title::Match> match;
    GuestPtr<title::PlayState> play_state;
};

}  // namespace test
