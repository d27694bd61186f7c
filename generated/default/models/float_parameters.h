#pragma once
// The nine static float parameter records that the scene graph later binds to
// fields of an object.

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
constexpr uint32_t kFloatParameterRecords = 0x84684000;  // nine records
constexpr uint32_t kFloatParameterNames = 0x84684200;    // nine names, 32 bytes apart
constexpr uint32_t kFloatParameterP = 0x84684400;
constexpr uint32_t kFloatParameterQ = 0x84684404;
constexpr uint32_t kFloatParameterR = 0x84684408;
constexpr uint32_t kFloatParameterS = 0x8468440c;

inline GuestPtr<FloatParameterRecord> FloatParameter(uint32_t i) {
    return GuestPtr<FloatParameterRecord>(kFloatParameterRecords +
                                          uint32_t(sizeof(FloatParameterRecord)) * i);
}

}  // namespace title
