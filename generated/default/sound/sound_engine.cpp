// Streamed sounds and the voice pool as the title's sound code drives them.

#include "generated/default/sound/sound_engine.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/title_data.h"

namespace title {

namespace {

void CopyStreamName(GuestPtr<StreamedSound> stream, GuestPtr<char> name) {
    char* out = stream->name;
    if (!name) {
        out[0] = 0;
        return;
    }
    // The name comes from a definition file: keep it inside the field.
    std::strncpy(out, name.get(), kStreamNameCapacity - 1);
    out[kStreamNameCapacity - 1] = 0;
}

}  // namespace

uint32_t DeleteStreamedSound(Guest& g, GuestPtr<StreamedSound> stream, uint32_t flags) {
    stream->voice_playing = 0;
    stream->playing = 0;
    if (flags & 1) FreeTracked(g, stream.address());
    return stream.address();
}
TITLE_FUNCTION_SYNTHETIC(DeleteStreamedSound);

void SetStreamedSoundParameters(Guest&, GuestPtr<StreamedSound> stream, uint32_t, GuestPtr<be<float>> vector,
                                int32_t mode, int32_t group, float level, float pitch) {
    if (vector) {
        for (int i = 0; i < 4; ++i) stream->vector[i] = float(vector[i]);
    }
    stream->mode = mode;
    stream->group = group;
    stream->volume = stream->base_volume * level;
    stream->target_volume = stream->volume;
    stream->volume_step = 0.0f;
    stream->pitch = pitch;
}
TITLE_FUNCTION_SYNTHETIC(SetStreamedSoundParameters);

void StopStreamedSound(Guest&, GuestPtr<StreamedSound> stream) {
    stream->voice_playing = 0;
    stream->playing = 0;
}
TITLE_FUNCTION_SYNTHETIC(StopStreamedSound);

namespace {
const TitleDatum kStreamedSoundData[] = {
    DatumU32("StreamedSound vtable: delete", kStreamedSoundVtable, GuestAddressOf<&DeleteStreamedSound>(),
             DataOrigin::Chosen),
    DatumU32("StreamedSound vtable: parameters", kStreamedSoundVtable + 4,
             GuestAddressOf<&SetStreamedSoundParameters>(), DataOrigin::Chosen),
    DatumU32("StreamedSound vtable: stop", kStreamedSoundVtable + 8, GuestAddressOf<&StopStreamedSound>(),
             DataOrigin::Chosen),
    DatumText("sound: cue table already set message", kCueTableAlreadySetMessage,
              "sound cue table already set", DataOrigin::Chosen),
};
TITLE_DATA_TABLE(kStreamedSoundData);
}  // namespace

void ConstructStreamedSound(Guest&, GuestPtr<StreamedSound> stream, GuestPtr<char> name, uint32_t flag) {
    std::memset(stream.get(), 0, sizeof(StreamedSound));
    stream->vtable = kStreamedSoundVtable;
    stream->flag = uint8_t(flag);
    stream->base_volume = 1.0f;
    stream->volume = 1.0f;
    stream->target_volume = 1.0f;
    stream->pitch = 1.0f;
    CopyStreamName(stream, name);
}
TITLE_FUNCTION(0x8215a190, ConstructStreamedSound);

uint8_t IsStreamedSoundPlaying(Guest&, GuestPtr<StreamedSound> stream) {
    stream->playing = stream->voice_playing;
    return stream->playing;
}
TITLE_FUNCTION(0x8215a480, IsStreamedSoundPlaying);

void PlayStreamedSound(Guest&, GuestPtr<StreamedSound> stream, GuestPtr<char> name, bool loop) {
    CopyStreamName(stream, name);
    stream->loop = loop ? 1 : 0;
    stream->voice_playing = 1;
    stream->playing = 1;
    stream->play_count = stream->play_count + 1;
}
TITLE_FUNCTION(0x8215a540, PlayStreamedSound);

void SetStreamedSoundVolume(Guest&, GuestPtr<StreamedSound> stream, float level, float fade_time) {
    const float target = stream->base_volume * level;
    stream->target_volume = target;
    if (fade_time == 0.0f) {
        stream->volume = target;
        stream->volume_step = 0.0f;
    } else {
        stream->volume_step = (target - stream->volume) / fade_time;
    }
}
TITLE_FUNCTION_SYNTHETIC(SetStreamedSoundVolume);

void SetSoundEngineCueTable(Guest& g, uint32_t table) {
    AssertMsg(g, Load32(kSoundEngineCueTable) == 0, kCueTableAlreadySetMessage);
    Store32(kSoundEngineCueTable, table);
}

}  // namespace title
