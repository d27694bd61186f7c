#pragma once
// The application's match session (TitleApp+0x60): the ball's presentation
// object, which owns the ball and its state record.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct MatchSession {
    uint8_t object0[12];
    be<uint32_t> ball_state;  // +12: the ball's 64-byte state record (registered as the session record)
    uint8_t object16[4];
    be<uint32_t> ball;  // +20: Ball
    uint8_t object24[4];
};
static_assert(sizeof(MatchSession) == 28);
static_assert(offsetof(MatchSession, ball_state) == 12);
static_assert(offsetof(MatchSession, ball) == 20);

inline constexpr uint32_t kMatchSessionRecordSize = 64;

}  // namespace title
