#pragma once
// The match's ball, held by the match session.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct Ball {
    be<uint32_t> position_record;  // +0: the 64-byte ball state, position first
    be<uint32_t> motion_record;    // +4: the same record
    be<int32_t> holder_slot;       // +8: -1 for none
    be<int32_t> last_slot;         // +12
    be<int32_t> word16;
    be<float> velocity[3];  // +20
    be<int32_t> index32;    // +32
    uint8_t byte36;
    uint8_t in_flight;  // +37
    uint8_t pad38[2];
    be<int32_t> value;  // +40: points of the shot
    be<float> float44;
    be<int32_t> word48;
    uint8_t byte52;
    uint8_t pad53[7];
    be<int32_t> word60;
    uint8_t byte64;
    uint8_t pad65[3];
    be<int32_t> further_slot;  // +68
    be<float> float72;
    be<float> float76;
};
static_assert(sizeof(Ball) == 80);
static_assert(offsetof(Ball, holder_slot) == 8);
static_assert(offsetof(Ball, value) == 40);
static_assert(offsetof(Ball, word60) == 60);
static_assert(offsetof(Ball, further_slot) == 68);

}  // namespace title
