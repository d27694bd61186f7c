#pragma once
// Where the sound engine's constants, texts and static records live: the sound
// engine's part of the title-data region (0x84660000 to 0x8466FFFF).
// sound_data.cpp lists the values.

#include <cstdint>

namespace title::sound_data {

// 0x84660000: the StreamedSound table (sound_engine.h).
// Tables of the sound sources (sound_source.h): nine slots each.
constexpr uint32_t kSoundSourceVtable = 0x84660040;
constexpr uint32_t kWaveSoundSourceVtable = 0x84660080;
constexpr uint32_t kVorbisSoundSourceVtable = 0x846600c0;

// Static records.
constexpr uint32_t kAudioSystemGlobals = 0x84661000;       // AudioSystemGlobals
constexpr uint32_t kAudioListenerTransforms = 0x84661100;  // four Matrix44
// Every emitter's channel azimuths: two floats, both 0 (channels at the emitter's own position).
constexpr uint32_t kSharedAzimuthTable = 0x84661200;
constexpr uint32_t kAudioVoicePoolState = 0x84661300;  // AudioVoicePoolState

// Levels and distances of the mix.
constexpr uint32_t kAudioLevelConstant = 0x84662000;
constexpr uint32_t kFlatMixLevel = 0x84662004;
constexpr uint32_t kPositionalMixLevel = 0x84662008;
constexpr uint32_t kListenerFrontY = 0x8466200c;
constexpr uint32_t kDistanceScale = 0x84662010;  // initialised data: read at every positional mix
constexpr uint32_t kSpeedOfSound = 0x84662014;
constexpr uint32_t kMaxFrequencyRatio = 0x84662018;

// Assertion and debug texts.
constexpr uint32_t kResetPlayingVoiceMessage = 0x84662100;
constexpr uint32_t kStartWithoutSoundMessage = 0x84662140;
constexpr uint32_t kVoiceAlreadyPlayingMessage = 0x84662180;
constexpr uint32_t kLeftoverEngineVoiceMessage = 0x846621c0;
constexpr uint32_t kStartLockedSoundMessage = 0x84662200;
constexpr uint32_t kSourceVoiceFailedMessage = 0x84662240;
constexpr uint32_t kDestroyOwnedVoiceMessage = 0x84662280;
constexpr uint32_t kStreamWithoutSoundMessage = 0x846622c0;
constexpr uint32_t kStreamBlockRefusedMessage = 0x84662300;
constexpr uint32_t kBadChannelCountMessage = 0x84662340;
constexpr uint32_t kBadBufferSizeMessage = 0x84662380;
constexpr uint32_t kBufferAllocationMessage = 0x846623c0;
constexpr uint32_t kReleasePlayingSoundMessage = 0x84662400;
constexpr uint32_t kReleaseLockedSoundMessage = 0x84662440;
constexpr uint32_t kAlreadyLockedMessage = 0x84662480;
constexpr uint32_t kStreamedLockMessage = 0x846624c0;
constexpr uint32_t kNotLockedMessage = 0x84662500;
constexpr uint32_t kWholeSoundFormatMessage = 0x84662540;
constexpr uint32_t kBadListenerIndexMessage = 0x84662580;
constexpr uint32_t kNoSampleMemoryMessage = 0x846625c0;
constexpr uint32_t kEngineStartMessage = 0x84662600;
constexpr uint32_t kReleaseUnownedVoiceMessage = 0x84662c00;
constexpr uint32_t kReleaseLoopingVoiceMessage = 0x84662c40;
constexpr uint32_t kAudioThreadName = 0x84662c80;
constexpr uint32_t kStreamOpenFailedMessage = 0x84662cc0;
constexpr uint32_t kNoStreamVoiceMessage = 0x84662d00;

// Sound sources: the read mode, the stream tags and their diagnostics.
constexpr uint32_t kSoundReadMode = 0x84662640;
constexpr uint32_t kOggCaptureTag = 0x84662680;
constexpr uint32_t kRiffTag = 0x846626c0;
constexpr uint32_t kWaveFormTag = 0x84662700;
constexpr uint32_t kFormatChunkTag = 0x84662740;
constexpr uint32_t kDataChunkTag = 0x84662780;
constexpr uint32_t kWaveChunksMissingMessage = 0x846627c0;
constexpr uint32_t kWaveShortBlockMessage = 0x84662800;
constexpr uint32_t kWaveRiffTagMessage = 0x84662840;
constexpr uint32_t kWaveRiffSizeMessage = 0x84662880;
constexpr uint32_t kWaveFormTagMessage = 0x846628c0;
constexpr uint32_t kWaveFormatTagMessage = 0x84662900;
constexpr uint32_t kWaveFormatSizeMessage = 0x84662940;
constexpr uint32_t kWavePcmMessage = 0x84662980;
constexpr uint32_t kWaveBitsMessage = 0x846629c0;
constexpr uint32_t kWaveDataTagMessage = 0x84662a00;
constexpr uint32_t kWaveFileAndBlockMessage = 0x84662a40;
constexpr uint32_t kSourceShortReadMessage = 0x84662a80;
constexpr uint32_t kVorbisRejectedMessage = 0x84662ac0;
constexpr uint32_t kSoundOpenFailedMessage = 0x84662b00;
constexpr uint32_t kSoundEmptyMessage = 0x84662b40;
constexpr uint32_t kSoundNoMemoryMessage = 0x84662b80;

}  // namespace title::sound_data
