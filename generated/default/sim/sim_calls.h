#pragma once
// The simulation's calls into other subsystems, each through its guest entry
// as translated code calls it, so the owner's body (or a test's fake) placed
// in the function table serves every caller.

#include <cmath>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title::sim_calls {

// Match model.
inline constexpr uint32_t kNormalizeFlatVector = 0x82095ce0;
inline constexpr uint32_t kQuantizeValue = 0x82091158;
// Snapshots.
inline constexpr uint32_t kRegisterRecordFields = 0x8209e5e8;

// Scales (x, y) of the three floats at `v` to unit planar length, height 0.
inline void NormalizeFlatVector(Guest& g, uint32_t v) { CallGuest(g, kNormalizeFlatVector, v); }
inline float QuantizeValue(Guest& g, float value) { return CallGuest<float>(g, kQuantizeValue, value); }

// The heading of a planar offset (x, y), measured from +y toward +x, on whole
// quantisation steps.
inline float QuantizeHeadingAngle(Guest& g, float x, float y) { return QuantizeValue(g, std::atan2(x, y)); }

// The field table and the word holding its row count are title data.
inline void RegisterRecordFields(Guest& g, uint32_t store, uint32_t record, uint32_t label, uint32_t table,
                                 uint32_t count_word, uint32_t declared_size) {
    CallGuest(g, kRegisterRecordFields, store, record, label, table, int32_t(Load32(count_word)),
              declared_size);
}

}  // namespace title::sim_calls
