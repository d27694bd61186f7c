#pragma once
// The chance of a shot from a court point for a player's rating record: the
// distance and angle part, the level bonus, the far-shot cap and the lead
// penalty. Reads the running match; writes only the caller's record.

#include <cstddef>
#include <cstdint>

#include "generated/default/app/shared_record_block.h"
#include "generated/default/title_function.h"

namespace title {

struct ShotRecord {
    be<float> base_chance;  // +0
    be<float> chance;       // +4
    uint8_t bonus_flag;     // +8
    uint8_t pad9[3];
};
static_assert(sizeof(ShotRecord) == 12);

// A court point: x, y (the height after them is not read).
using CourtPointPtr = GuestPtr<be<float>>;

// A player's rating record is its 64-byte roster record: the shot levels are
// its words +40 (inside the arc), +44 (beyond it) and +56 (restart sequence).
float ComputeShotBaseChance(Guest& g, CourtPointPtr point);
uint32_t EvaluatePlayerRecord(Guest& g, GuestPtr<ShotRecord> out, CourtPointPtr point,
                              SharedRecord64Ptr rating, uint32_t boost, uint32_t bonus_flag);
// The record's chance scaled down by the relative error of release r against
// the ideal i; i must not be 0.
float ComputeScaledFloatDelta(Guest& g, GuestPtr<ShotRecord> record, float release, float ideal);

}  // namespace title
