/*
 * Supplies the initial contents of the sound engine's data region: mix levels and distances as
 * floats, then message formats, the audio thread's name, the file read mode and the tags that
 * identify Ogg and RIFF/WAVE data. Each row joins a label, an address from sound_data.h, a value
 * and a mark of its origin. Other code uses only the addresses: StartAudioSystem loads the speed
 * of sound through LoadF32, and the assertions pass the address of their text. The values
 * therefore have to be in place before the audio system starts. There is no function here, only
 * one table and its registration.
 */
#include "generated/default/sound/sound_data.h"

#include "generated/default/title_data.h"

namespace title {

namespace {

using namespace sound_data;
using data_origin::C;

// Text addresses in sound_data.h lie at least 0x40 bytes apart, so a text and its terminating zero
// must fit in 64 bytes; a longer one would run into its neighbour. Placeholders must agree with
// the arguments at the call: kEngineStartMessage takes the result code as %08x,
// kBadListenerIndexMessage an unsigned index, kStreamOpenFailedMessage the address of a name for
// %s. The five tags are fixed by their file formats, and the space that ends the format chunk tag
// is its fourth character. The level constant also serves StartStreamedSound, so changing it
// alters the length of the fade-in too.
const TitleDatum kSoundData[] = {
    // L = (v * v + v) * this: a full user setting (v = 1) and the other categories mix at 1.0. It is also
    // the fade-in rate of looping streams (2 s).
    DatumF32("sound: audio level constant", kAudioLevelConstant, 0.5f, C),
    DatumF32("sound: flat mix level", kFlatMixLevel, 0.8f, C),
    // Positional gains spread their power over five speakers: twice the level keeps them as loud.
    DatumF32("sound: positional mix level", kPositionalMixLevel, 2.0f, C),
    DatumF32("sound: listener front y", kListenerFrontY, 1.0f, C),
    DatumF32("sound: distance scale", kDistanceScale, 10.0f, C),
    DatumF32("sound: speed of sound", kSpeedOfSound, 343.5f, C),
    DatumF32("sound: max frequency ratio", kMaxFrequencyRatio, 2.0f, C),

    DatumText("sound: reset of a playing voice", kResetPlayingVoiceMessage,
              "voice parameters reset while playing", C),
    DatumText("sound: start without sound", kStartWithoutSoundMessage, "voice started without a sound", C),
    DatumText("sound: voice already playing", kVoiceAlreadyPlayingMessage, "voice already playing", C),
    DatumText("sound: leftover engine voice", kLeftoverEngineVoiceMessage,
              "voice still holds an engine voice", C),
    DatumText("sound: start of a locked sound", kStartLockedSoundMessage, "sound started while locked", C),
    DatumText("sound: source voice failed", kSourceVoiceFailedMessage, "cannot create a source voice (%08x)",
              C),
    DatumText("sound: destroy an owned voice", kDestroyOwnedVoiceMessage, "voice destroyed while owned", C),
    DatumText("sound: stream without sound", kStreamWithoutSoundMessage, "streamed voice without a sound",
              C),
    DatumText("sound: stream block refused", kStreamBlockRefusedMessage, "stream block refused (%08x)", C),
    DatumText("sound: bad channel count", kBadChannelCountMessage, "bad channel count %d", C),
    DatumText("sound: bad buffer size", kBadBufferSizeMessage, "bad sound buffer size %d", C),
    DatumText("sound: buffer allocation", kBufferAllocationMessage, "cannot allocate sound buffer memory",
              C),
    DatumText("sound: release of a playing sound", kReleasePlayingSoundMessage,
              "sound released while %d voices play", C),
    DatumText("sound: release of a locked sound", kReleaseLockedSoundMessage, "sound released while locked",
              C),
    DatumText("sound: already locked", kAlreadyLockedMessage, "sound already locked", C),
    DatumText("sound: lock of a streamed sound", kStreamedLockMessage, "a streamed sound cannot be locked",
              C),
    DatumText("sound: not locked", kNotLockedMessage, "sound not locked", C),
    DatumText("sound: format of a whole sound", kWholeSoundFormatMessage, "format set on a sound held whole",
              C),
    DatumText("sound: bad listener index", kBadListenerIndexMessage, "bad listener index %u", C),
    DatumText("sound: no sample memory", kNoSampleMemoryMessage, "sound has no sample memory", C),
    DatumText("sound: engine start", kEngineStartMessage, "cannot start the audio engine (%08x)", C),
    DatumText("sound: release of an unowned voice", kReleaseUnownedVoiceMessage,
              "voice released while not owned", C),
    DatumText("sound: release of a looping voice", kReleaseLoopingVoiceMessage,
              "looping voice released while playing", C),
    DatumText("sound: audio thread name", kAudioThreadName, "audio", C),
    DatumText("sound: stream open failed", kStreamOpenFailedMessage, "cannot open streamed sound %s", C),
    DatumText("sound: no voice for a stream", kNoStreamVoiceMessage, "no voice for streamed sound %s", C),

    DatumText("sound: source read mode", kSoundReadMode, "rb", C),
    // The four-character tags of the Ogg page and of the RIFF/WAVE format.
    DatumText("sound: Ogg capture pattern", kOggCaptureTag, "OggS", DataOrigin::Given),
    DatumText("sound: RIFF tag", kRiffTag, "RIFF", DataOrigin::Given),
    DatumText("sound: WAVE form type", kWaveFormTag, "WAVE", DataOrigin::Given),
    DatumText("sound: format chunk tag", kFormatChunkTag, "fmt ", DataOrigin::Given),
    DatumText("sound: data chunk tag", kDataChunkTag, "data", DataOrigin::Given),
    DatumText("sound: wave chunks missing", kWaveChunksMissingMessage, "wave: format or data chunk missing",
              C),
    DatumText("sound: wave block too short", kWaveShortBlockMessage, "wave: block of %d bytes", C),
    DatumText("sound: wave RIFF tag", kWaveRiffTagMessage, "wave: no RIFF tag", C),
    DatumText("sound: wave RIFF size", kWaveRiffSizeMessage, "wave: RIFF size %u", C),
    DatumText("sound: wave form type", kWaveFormTagMessage, "wave: no WAVE form type", C),
    DatumText("sound: wave format tag", kWaveFormatTagMessage, "wave: no format chunk", C),
    DatumText("sound: wave format size", kWaveFormatSizeMessage, "wave: format chunk of %u bytes", C),
    DatumText("sound: wave not PCM", kWavePcmMessage, "wave: format %u is not PCM", C),
    DatumText("sound: wave sample bits", kWaveBitsMessage, "wave: %u bits per sample", C),
    DatumText("sound: wave data tag", kWaveDataTagMessage, "wave: no data chunk", C),
    DatumText("sound: wave file and block", kWaveFileAndBlockMessage, "wave: stream holds a file and a block",
              C),
    DatumText("sound: short source read", kSourceShortReadMessage, "sound source: read %d of %d bytes", C),
    DatumText("sound: vorbis rejected", kVorbisRejectedMessage, "vorbis: the decoder rejects the stream", C),
    DatumText("sound: resource open failed", kSoundOpenFailedMessage, "sound %s: cannot open", C),
    DatumText("sound: resource empty", kSoundEmptyMessage, "sound %s: no sound data", C),
    DatumText("sound: resource no memory", kSoundNoMemoryMessage, "sound %s: no sample memory", C),
};
// The array is private to this file and this is its only use, so without this line none of the
// values would reach their addresses. A new constant needs both an address in sound_data.h and a
// row above; with the address alone, readers would find whatever the region holds there. The
// StreamedSound table is registered separately in sound_engine.cpp, next to the functions whose
// addresses it stores.
TITLE_DATA_TABLE(kSoundData);

}  // namespace

}  // namespace title
