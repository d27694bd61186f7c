#pragma once
// Voice chat as the audio start-up needs it: its state cleared and no engine.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

void InitVoiceChatState(Guest& g);
// The voice chat engine, or 0 when none was made (always, for now).
uint32_t CreateVoiceChatEngine(Guest& g, uint32_t parameter);

}  // namespace title
