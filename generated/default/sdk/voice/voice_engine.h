#pragma once
// The console's voice chat engine as the title's voice chat uses it: local
// talkers by controller slot, remote talkers by 64-bit user id, processing
// modes, the talker queries, the local chat data the title sends and the
// incoming chat data it hands back, with playback priorities.
//
// There is no microphone and no playback on the host. Local chat data comes
// from a source that tests fill per slot (whole packets); incoming data and
// playback priorities are recorded; the headset and talking answers are
// settable. Engines are named by 32-bit handles (never 0) and play through an
// audio engine of sdk/audio. One lock covers every engine, so each operation
// is atomic with respect to the others.

#include <cstdint>
#include <optional>
#include <vector>

namespace title::voice {

constexpr int32_t kVoiceOk = 0;
constexpr int32_t kVoiceInvalidArgument = int32_t(0x80070057);
constexpr int32_t kVoiceNoRoom = int32_t(0x8007000E);  // the next packet does not fit the destination
constexpr int32_t kVoiceFailed = int32_t(0x80004005);

constexpr uint32_t kMaxLocalTalkers = 4;
constexpr uint32_t kNeverPlay = 0xFFFFFFFF;  // playback priority

struct VoiceEngineParameters {
    uint32_t max_remote_talkers = 0;
    uint32_t max_local_talkers = 0;
    std::vector<uint32_t> local_modes;   // modes local talkers may use
    std::vector<uint32_t> remote_modes;  // modes remote talkers may use
    uint32_t audio_engine = 0;           // the sdk/audio engine voice plays through
};

// Fails with kVoiceInvalidArgument without an audio engine or with talker
// limits outside 1 to 4 local and 1 or more remote.
int32_t VoiceEngineCreate(const VoiceEngineParameters& parameters, uint32_t* engine_out);
// Ends the engine; returns the remaining references (0).
uint32_t Release(uint32_t engine);

int32_t StartLocalProcessingModes(uint32_t engine, uint32_t slot, const uint32_t* modes, uint32_t count);
int32_t StopLocalProcessingModes(uint32_t engine, uint32_t slot, const uint32_t* modes, uint32_t count);
int32_t StartRemoteProcessingModes(uint32_t engine, uint64_t remote, const uint32_t* modes, uint32_t count);
int32_t RegisterLocalTalker(uint32_t engine, uint32_t slot);
int32_t UnregisterLocalTalker(uint32_t engine, uint32_t slot);
int32_t RegisterRemoteTalker(uint32_t engine, uint64_t remote, uint32_t a, uint32_t b, uint32_t c);
int32_t UnregisterRemoteTalker(uint32_t engine, uint64_t remote);
// `count`: room in `remotes` on entry, talkers written on return (in order of registration).
int32_t GetRemoteTalkers(uint32_t engine, uint32_t* count, uint64_t* remotes);

uint32_t IsHeadsetPresent(uint32_t engine, uint32_t slot);
uint32_t IsLocalTalking(uint32_t engine, uint32_t slot);
uint32_t IsRemoteTalking(uint32_t engine, uint64_t remote);
// Bit i: registered slot i has chat data waiting.
uint32_t GetDataReadyFlags(uint32_t engine);
// Copies whole waiting packets while they fit; `size` is the room on entry and
// the bytes written on return. kVoiceNoRoom (nothing copied) when the first
// waiting packet does not fit.
int32_t GetLocalChatData(uint32_t engine, uint32_t slot, uint8_t* destination, uint32_t* size,
                         uint32_t* packets);
int32_t SetPlaybackPriority(uint32_t engine, uint64_t remote, uint32_t slot, uint32_t priority);
int32_t SubmitIncomingChatData(uint32_t engine, uint64_t remote, const uint8_t* data, uint32_t* size);

// What tests set and read.
void QueueLocalChatData(uint32_t engine, uint32_t slot, std::vector<uint8_t> packet);
void SetHeadsetPresent(uint32_t engine, uint32_t slot, bool present);
void SetLocalTalking(uint32_t engine, uint32_t slot, bool talking);
void SetRemoteTalking(uint32_t engine, uint64_t remote, bool talking);
bool IsLocalTalkerRegistered(uint32_t engine, uint32_t slot);
bool IsRemoteTalkerRegistered(uint32_t engine, uint64_t remote);
// Modes started and not stopped for a local talker.
std::vector<uint32_t> LocalModes(uint32_t engine, uint32_t slot);
std::optional<uint32_t> PlaybackPriority(uint32_t engine, uint64_t remote, uint32_t slot);
struct IncomingChat {
    uint64_t remote;
    std::vector<uint8_t> data;
};
std::vector<IncomingChat> IncomingChatData(uint32_t engine);
uint32_t AudioEngineOf(uint32_t engine);
size_t LiveEngineCount();

}  // namespace title::voice
