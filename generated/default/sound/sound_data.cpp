#include "generated/default/sound/sound_data.h"

#include "generated/default/title_data.h"

namespace title {

namespace {

using namespace sound_data;
constexpr DataOrigin Ch = DataOrigin::Chosen;

const TitleDatum kSoundData[] = {
    // L = (v * v + v) * this: a full user setting (v = 1) and the other categories mix at 1.0. It is also
    // the fade-in rate of looping streams (2 s).
    DatumF32("sound: audio level constant", kAudioLevelConstant, 0.5f, Ch),
    DatumF32("sound: flat mix level", kFlatMixLevel, 0.8f, Ch),
    // Positional gains spread their power over five speakers: twice the level keeps them as loud.
    DatumF32("sound: positional mix level", kPositionalMixLevel, 2.0f, Ch),
    DatumF32("sound: listener front y", kListenerFrontY, 1.0f, Ch),
    DatumF32("sound: distance scale", kDistanceScale, 10.0f, Ch),
    DatumF32("sound: speed of sound", kSpeedOfSound, 343.5f, Ch),
    DatumF32("sound: max frequency ratio", kMaxFrequencyRatio, 2.0f, Ch),

    DatumText("sound: reset of a playing voice", kResetPlayingVoiceMessage,
              "voice parameters reset while playing", Ch),
    DatumText("sound: start without sound", kStartWithoutSoundMessage, "voice started without a sound", Ch),
    DatumText("sound: voice already playing", kVoiceAlreadyPlayingMessage, "voice already playing", Ch),
    DatumText("sound: leftover engine voice", kLeftoverEngineVoiceMessage,
              "voice still holds an engine voice", Ch),
    DatumText("sound: start of a locked sound", kStartLockedSoundMessage, "sound started while locked", Ch),
    DatumText("sound: source voice failed", kSourceVoiceFailedMessage, "cannot create a source voice (%08x)",
              Ch),
    DatumText("sound: destroy an owned voice", kDestroyOwnedVoiceMessage, "voice destroyed while owned", Ch),
    DatumText("sound: stream without sound", kStreamWithoutSoundMessage, "streamed voice without a sound",
              Ch),
    DatumText("sound: stream block refused", kStreamBlockRefusedMessage, "stream block refused (%08x)", Ch),
    DatumText("sound: bad channel count", kBadChannelCountMessage, "bad channel count %d", Ch),
    DatumText("sound: bad buffer size", kBadBufferSizeMessage, "bad sound buffer size %d", Ch),
    DatumText("sound: buffer allocation", kBufferAllocationMessage, "cannot allocate sound buffer memory",
              Ch),
    DatumText("sound: release of a playing sound", kReleasePlayingSoundMessage,
              "sound released while %d voices play", Ch),
    DatumText("sound: release of a locked sound", kReleaseLockedSoundMessage, "sound released while locked",
              Ch),
    DatumText("sound: already locked", kAlreadyLockedMessage, "sound already locked", Ch),
    DatumText("sound: lock of a streamed sound", kStreamedLockMessage, "a streamed sound cannot be locked",
              Ch),
    DatumText("sound: not locked", kNotLockedMessage, "sound not locked", Ch),
    DatumText("sound: format of a whole sound", kWholeSoundFormatMessage, "format set on a sound held whole",
              Ch),
    DatumText("sound: bad listener index", kBadListenerIndexMessage, "bad listener index %u", Ch),
    DatumText("sound: no sample memory", kNoSampleMemoryMessage, "sound has no sample memory", Ch),
    DatumText("sound: engine start", kEngineStartMessage, "cannot start the audio engine (%08x)", Ch),
    DatumText("sound: release of an unowned voice", kReleaseUnownedVoiceMessage,
              "voice released while not owned", Ch),
    DatumText("sound: release of a looping voice", kReleaseLoopingVoiceMessage,
              "looping voice released while playing", Ch),
    DatumText("sound: audio thread name", kAudioThreadName, "audio", Ch),
    DatumText("sound: stream open failed", kStreamOpenFailedMessage, "cannot open streamed sound %s", Ch),
    DatumText("sound: no voice for a stream", kNoStreamVoiceMessage, "no voice for streamed sound %s", Ch),

    DatumText("sound: source read mode", kSoundReadMode, "rb", Ch),
    // The four-character tags of the Ogg page and of the RIFF/WAVE format.
    DatumText("sound: Ogg capture pattern", kOggCaptureTag, "OggS", DataOrigin::Given),
    DatumText("sound: RIFF tag", kRiffTag, "RIFF", DataOrigin::Given),
    DatumText("sound: WAVE form type", kWaveFormTag, "WAVE", DataOrigin::Given),
    DatumText("sound: format chunk tag", kFormatChunkTag, "fmt ", DataOrigin::Given),
    DatumText("sound: data chunk tag", kDataChunkTag, "data", DataOrigin::Given),
    DatumText("sound: wave chunks missing", kWaveChunksMissingMessage, "wave: format or data chunk missing",
              Ch),
    DatumText("sound: wave block too short", kWaveShortBlockMessage, "wave: block of %d bytes", Ch),
    DatumText("sound: wave RIFF tag", kWaveRiffTagMessage, "wave: no RIFF tag", Ch),
    DatumText("sound: wave RIFF size", kWaveRiffSizeMessage, "wave: RIFF size %u", Ch),
    DatumText("sound: wave form type", kWaveFormTagMessage, "wave: no WAVE form type", Ch),
    DatumText("sound: wave format tag", kWaveFormatTagMessage, "wave: no format chunk", Ch),
    DatumText("sound: wave format size", kWaveFormatSizeMessage, "wave: format chunk of %u bytes", Ch),
    DatumText("sound: wave not PCM", kWavePcmMessage, "wave: format %u is not PCM", Ch),
    DatumText("sound: wave sample bits", kWaveBitsMessage, "wave: %u bits per sample", Ch),
    DatumText("sound: wave data tag", kWaveDataTagMessage, "wave: no data chunk", Ch),
    DatumText("sound: wave file and block", kWaveFileAndBlockMessage, "wave: stream holds a file and a block",
              Ch),
    DatumText("sound: short source read", kSourceShortReadMessage, "sound source: read %d of %d bytes", Ch),
    DatumText("sound: vorbis rejected", kVorbisRejectedMessage, "vorbis: the decoder rejects the stream", Ch),
    DatumText("sound: resource open failed", kSoundOpenFailedMessage, "sound %s: cannot open", Ch),
    DatumText("sound: resource empty", kSoundEmptyMessage, "sound %s: no sound data", Ch),
    DatumText("sound: resource no memory", kSoundNoMemoryMessage, "sound %s: no sample memory", Ch),
};
TITLE_DATA_TABLE(kSoundData);

}  // namespace

}  // namespace title
