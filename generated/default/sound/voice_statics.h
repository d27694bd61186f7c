#pragma once
// The sound engine's static objects that the title's static set-up gives their
// first state: the voice code's text table and text record, the voice pool's
// listener transform and the float before the 3D-audio instance.

#include <cstdint>

#include "generated/default/ui/wide_text.h"

namespace title {

struct VoiceTextRecord {
    WideTextRecord text;
    be<uint32_t> words[8];
};
static_assert(sizeof(VoiceTextRecord) == 44);

constexpr uint32_t kVoiceTextCount = 32;
constexpr uint32_t kVoiceTextTable = 0x84685000;          // 32 records
constexpr uint32_t kVoiceTextRecord = 0x84685600;         // one WideTextRecord
constexpr uint32_t kAudioListenerTransform = 0x84685640;  // Matrix44
constexpr uint32_t kAudioSystemFloat = 0x84685680;        // precedes the 3D-audio instance

inline GuestPtr<VoiceTextRecord> VoiceText(uint32_t i) {
    return GuestPtr<VoiceTextRecord>(kVoiceTextTable + uint32_t(sizeof(VoiceTextRecord)) * i);
}

}  // namespace title
