// The four stream slots.

#include "generated/default/users/sound_streams.h"

#include "generated/default/sound/sound_engine.h"

namespace title {

// Tells each open stream to stop through its virtual entry 2, then stops the voices that play
// outside the slots' streams. The slots keep their pointers, so the streams remain for later
// calls.
void StopAllSounds(Guest& g, uint32_t) {
    for (uint32_t i = 0; i < kSoundStreamSlotCount; ++i) {
        const uint32_t stream = Load32(SoundStreamSlot(i));
        if (stream != 0) CallVirtual(g, stream, 2);
    }
    StopAllAudioVoices(g);
}
TITLE_FUNCTION_SYNTHETIC(StopAllSounds);

void ApplyVolumeToRegisteredSounds(Guest& g, int32_t group, float level, float fade_time) {
    for (uint32_t i = 0; i < kSoundStreamSlotCount; ++i) {
        GuestPtr<StreamedSound> stream(Load32(SoundStreamSlot(i)));
        // Several slots may carry the same id; each match gets the new level, and no match changes
        // nothing.
        if (stream && uint32_t(stream->id) == uint32_t(group))
            SetStreamedSoundVolume(g, stream, level, fade_time);
    }
}
TITLE_FUNCTION_SYNTHETIC(ApplyVolumeToRegisteredSounds);

void DestroySoundStreams(Guest& g) {
    for (uint32_t i = 0; i < kSoundStreamSlotCount; ++i) {
        const uint32_t stream = Load32(SoundStreamSlot(i));
        if (stream == 0) continue;
        CallVirtual<uint32_t>(g, stream, 0, 1u);
        // Clearing the slot after the delete keeps the other loops, which skip zero, off the freed
        // stream.
        Store32(SoundStreamSlot(i), 0);
    }
}
TITLE_FUNCTION_SYNTHETIC(DestroySoundStreams);

}  // namespace title
