#pragma once
// The sound engine's static objects that the title's static set-up gives their
// first state: the voice code's text table and text record, the voice pool's
// four listener transforms and the float before the 3D-audio instance.

#include <cstdint>

#include "generated/default/sound/audio_globals.h"
#include "generated/default/sound/sound_data.h"
#include "generated/default/ui/wide_text.h"

namespace title {

struct VoiceTextRecord {
    WideTextRecord text;
    be<uint32_t> words[8];
};
static_assert(sizeof(VoiceTextRecord) == 44);

constexpr uint32_t kVoiceTextCount = 32;
constexpr uint32_t kVoiceTextTable = 0x84685000;   // 32 records
constexpr uint32_t kVoiceTextRecord = 0x84685600;  // one WideTextRecord
// Four Matrix44: transform 0 starts as the identity, 1 to 3 with every element 0.
constexpr uint32_t kAudioSystemFloat =
    sound_data::kAudioSystemGlobals + offsetof(AudioSystemGlobals, static_value);

inline uint32_t AudioListenerTransform(uint32_t index) { return sound_data::kAudioListenerTransforms + 64 * index; }

inline GuestPtr<VoiceTextRecord> VoiceText(uint32_t i) {
    return GuestPtr<VoiceTextRecord>(kVoiceTextTable + uint32_t(sizeof(VoiceTextRecord)) * i);
}

}  // namespace title
