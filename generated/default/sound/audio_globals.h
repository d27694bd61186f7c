#pragma once
// The sound engine's process-wide records: the audio engine and its output
// voice, the 3D audio instance with its listener record, and the start
// sequence of the voices.

#include <cstdint>

#include "generated/default/sdk/audio/audio_3d.h"
#include "generated/default/sound/sound_data.h"
#include "generated/default/title_function.h"

namespace title {

struct AudioSystemGlobals {
    be<uint32_t> engine;        // audio engine handle, 0 for none
    be<uint32_t> output_voice;  // its mastering voice, 0 for none
    be<float> static_value;     // set by the static initialisers
    audio::X3DAUDIO_HANDLE instance;
    audio::X3DAUDIO_LISTENER listener;
    be<int32_t> start_sequence;  // raised by every successful voice start
};
static_assert(offsetof(AudioSystemGlobals, instance) == offsetof(AudioSystemGlobals, static_value) + 4);

inline GuestPtr<AudioSystemGlobals> AudioGlobals() {
    return GuestPtr<AudioSystemGlobals>(sound_data::kAudioSystemGlobals);
}

}  // namespace title
