#pragma once
// Which animation a computer player shows this step: code, flag and play rate.

#include <cstdint>

#include "generated/default/sim/player_record.h"
#include "generated/default/title_function.h"

namespace title {

struct ControllerAnimationChoice {
    be<int32_t> code;  // 0..171
    uint8_t flag;      // handed to the pose record
    uint8_t unused5[3];
    be<float> rate;
};
static_assert(sizeof(ControllerAnimationChoice) == 12);

// `sector_change`: the facing sector change of the step (0..7); `start`: the
// body position at the start of the step. Returns `out`.
uint32_t ChooseControllerAnimation(Guest& g, GuestPtr<ControllerAnimationChoice> out,
                                   GuestPtr<PlayerController> controller, int32_t sector_change,
                                   GuestPtr<be<float>> start);

}  // namespace title
