// No voice chat runs on this host yet: the audio start-up still calls both
// steps so that it stays in the order the title expects.

#include "generated/default/online/voice_chat.h"

namespace title {

void InitVoiceChatState(Guest&) {}
TITLE_FUNCTION_SYNTHETIC(InitVoiceChatState);

uint32_t CreateVoiceChatEngine(Guest&, uint32_t) { return 0; }
TITLE_FUNCTION_SYNTHETIC(CreateVoiceChatEngine);

}  // namespace title
