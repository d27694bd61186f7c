#pragma once
// The three front-end flags a message scene leaves for the scene that opened
// it: the request flag its first button raises, the kind of the last message
// scene, and the hold flag that is up while a message of kind 4, 8 or 9 shows.
// Main thread only.

#include <cstdint>

#include "generated/default/scenes/scenes_data.h"
#include "generated/default/title_function.h"

namespace title {

inline uint8_t FrontEndRequestFlag() { return Load8(scenes_data::kFrontEndRequestFlag); }
inline void SetFrontEndRequestFlag(uint8_t value) { Store8(scenes_data::kFrontEndRequestFlag, value); }
inline uint32_t MessageSceneKind() { return Load32(scenes_data::kMessageSceneKind); }
inline void SetMessageSceneKind(uint32_t kind) { Store32(scenes_data::kMessageSceneKind, kind); }
inline uint8_t FrontEndHoldFlag() { return Load8(scenes_data::kFrontEndHoldFlag); }

// 1 when the request flag was up (it is cleared), else 0.
uint32_t TestAndClearFrontEndFlag(Guest& g);
// The kind of the last message scene.
uint32_t GetFrontEndGlobalWord(Guest& g);
// The hold flag := the value's low byte.
void SetTitleSceneByte(Guest& g, uint32_t value);

}  // namespace title
