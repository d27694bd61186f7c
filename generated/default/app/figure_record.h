#pragma once
// The figure's view of its player slot's state record: the slot's owner
// creates one per figure, the player simulation writes it each step, and the
// figure controller reads it each frame. The words the simulation keeps for
// itself in between are left unnamed.

#include <cstddef>
#include <cstdint>

#include "generated/default/match/match_record.h"
#include "generated/default/title_function.h"

namespace title {

struct FigureRecord {
    be<float> x;  // court plane
    be<float> y;
    be<float> height;
    be<float> vx;  // per unit of extrapolation time
    be<float> vy;
    be<float> vheight;
    be<float> facing;        // +24: about the vertical axis
    be<int32_t> playerSlot;  // +28: 0..9, -1 for none
    be<int32_t> markerSide;  // +32: 0 or 1, negative for none
    be<int32_t> clipIndex;   // +36: negative keeps the current clip
    uint8_t keepPhase;       // +40
    uint8_t pad41[3];
    be<float> clipRate;      // +44
    be<int32_t> clipSet;     // +48: 0..4
    be<uint32_t> simWord52;  // the simulation's
    uint8_t showAnchor;      // +56: the figure holds the ball: its anchor bone is published
    uint8_t renderFlag;      // +57
    uint8_t forceMarker4;    // +58
    uint8_t pad59;
};
static_assert(sizeof(FigureRecord) == sizeof(PlayerSlotState));
static_assert(offsetof(FigureRecord, vx) == offsetof(PlayerSlotState, velocity));
static_assert(offsetof(FigureRecord, playerSlot) == offsetof(PlayerSlotState, word28));
static_assert(offsetof(FigureRecord, clipIndex) == offsetof(PlayerSlotState, word36));
static_assert(offsetof(FigureRecord, clipSet) == offsetof(PlayerSlotState, word48));
static_assert(offsetof(FigureRecord, showAnchor) == offsetof(PlayerSlotState, holds_ball));

using FigureRecordPtr = GuestPtr<FigureRecord>;

}  // namespace title
