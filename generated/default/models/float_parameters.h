#pragma once
// The nine static float parameter records (the material tuning records) that
// each new material binds to its own fields.

#include <cstddef>
#include <cstdint>

#include "generated/default/render/game_string.h"
#include "generated/default/title_function.h"

namespace title {

struct FloatParameterRecord {
    GameString name;
    be<float> values[3];
    be<int32_t> kind;
    be<uint32_t> binding;  // the float this parameter drives, 0 until bound
    uint8_t enabled[2];
    uint8_t reserved[2];
};
static_assert(sizeof(FloatParameterRecord) == 36);
static_assert(offsetof(FloatParameterRecord, binding) == 28);

constexpr uint32_t kFloatParameterCount = 9;
constexpr uint32_t kFloatParameterRecords = 0x8242b5d0;  // nine records
constexpr uint32_t kFloatParameterNames = 0x84684200;    // nine names, 32 bytes apart
constexpr uint32_t kFloatParameterP = 0x84684400;
constexpr uint32_t kFloatParameterQ = 0x84684404;
constexpr uint32_t kFloatParameterR = 0x84684408;
constexpr uint32_t kFloatParameterS = 0x8468440c;

inline GuestPtr<FloatParameterRecord> FloatParameter(uint32_t i) {
    return GuestPtr<FloatParameterRecord>(kFloatParameterRecords +
                                          uint32_t(sizeof(FloatParameterRecord)) * i);
}

// Binds records 0 to 3 and 6 to 8 to the tuning fields of `object` (a
// material); records 4 and 5 keep their bindings.
void InitFloatParameterRecords(Guest& g, uint32_t object);
// Unbinds every record bound to a float inside [object, object + size).
void UnbindFloatParameterRecords(uint32_t object, uint32_t size);

}  // namespace title
