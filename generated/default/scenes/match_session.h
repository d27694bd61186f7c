#pragma once
// The application's match session (TitleApp+0x60): the ball's presentation
// object, which owns the ball and its state record.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct MatchSession {
    be<uint32_t> vtable;
    be<uint32_t> render_object;   // +4: drawn on layer 4
    be<uint32_t> controller;      // +8: its presentation controller
    be<uint32_t> ball_state;      // +12: the ball's 64-byte state record (registered as the session record)
    be<uint32_t> word16;          // zeroed by the constructor
    be<uint32_t> ball;            // +20: Ball
    be<uint32_t> render_object2;  // +24: drawn on layer 6
};
static_assert(sizeof(MatchSession) == 28);
static_assert(offsetof(MatchSession, ball_state) == 12);
static_assert(offsetof(MatchSession, ball) == 20);

inline constexpr uint32_t kMatchSessionRecordSize = 64;
inline constexpr uint32_t kBallStateFlagOffset = 44;

GuestPtr<MatchSession> ConstructMatchSession(Guest& g, GuestPtr<MatchSession> session);

}  // namespace title
