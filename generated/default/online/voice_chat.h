#pragma once
// Voice chat between the consoles of a session: a local talker for every
// signed-in controller slot, a remote talker for every remote member, voice
// datagram payloads of voice and mute-state records, and mutual mutes.
//
// The state is touched by the online worker (collect, write, receive) and the
// main thread (talker and sign-in changes, queries), so one lock of its own
// covers every entry point.

#include <cstdint>
#include <mutex>

#include "generated/default/title_function.h"

namespace title {

namespace online_data {
constexpr uint32_t kVoiceChatState = 0x84686400;  // VoiceChatState
constexpr uint32_t kVoiceChatMode = 0x84686700;
constexpr uint32_t kVoiceSecondLocalMode = 0x84686704;
constexpr uint32_t kVoiceEngineFailedMessage = 0x84686800;
constexpr uint32_t kVoiceRegisterFailedMessage = 0x84686840;
constexpr uint32_t kVoiceModesFailedMessage = 0x84686880;
constexpr uint32_t kVoiceMuteQueryFailedMessage = 0x846868c0;
constexpr uint32_t kVoiceSubmitFailedMessage = 0x84686900;
constexpr uint32_t kVoiceRecordTooLongMessage = 0x84686940;
}  // namespace online_data

constexpr uint32_t kVoiceLocalSlots = 4;
constexpr uint32_t kVoiceMaxRemoteTalkers = 8;
constexpr uint32_t kVoiceMuteEntries = 4;
constexpr uint32_t kVoiceBufferBytes = 100;
constexpr uint32_t kVoiceRecordHeader = 10;  // sender id, type, body length
constexpr uint32_t kVoiceMuteRecordBytes = kVoiceRecordHeader + 8;
constexpr uint32_t kVoiceSendAfterMilliseconds = 100;
constexpr uint32_t kVoiceSendAboveBytes = 70;
constexpr uint32_t kVoiceMinimumRoom = 10;

enum VoiceRecordType : uint8_t { kVoiceData = 0, kVoiceMuted = 1, kVoiceNotMuted = 2 };

struct VoiceChatState {
    be<uint32_t> engine;  // voice engine handle, 0 for none
    be<uint32_t> registered[kVoiceLocalSlots];
    uint8_t buffers[kVoiceLocalSlots][kVoiceBufferBytes];
    be<uint16_t> fill[kVoiceLocalSlots];
    uint8_t unused[4];
    // Remote talkers that told us they muted the slot's user; 0 = empty.
    be<uint64_t> mutes[kVoiceLocalSlots][kVoiceMuteEntries];
    be<uint32_t> last_send;  // tick count of the last complete payload
    uint8_t unused2[4];
};
static_assert(sizeof(VoiceChatState) == 568);
static_assert(offsetof(VoiceChatState, mutes) == 432);

void InitVoiceChatState(Guest& g);
void CreateVoiceChatEngine(Guest& g);
void RegisterLocalTalkers(Guest& g);
// System event handler: acts on the sign-in change. `event` is the address of the event id word.
void OnVoiceSigninChanged(Guest& g, uint32_t event);
void AddRemoteTalker(Guest& g, uint64_t remote, uint32_t do_register);
void RemoveRemoteTalker(Guest& g, uint64_t remote, uint32_t do_unregister);
// True when a voice datagram is due.
uint32_t CollectLocalVoiceData(Guest& g);
// Fills the payload at `destination`; returns the bytes written.
uint16_t WriteVoicePayload(Guest& g, uint32_t destination, uint16_t capacity);
void ReceiveVoiceDatagram(Guest& g, uint32_t payload, uint16_t length);
void SetRemoteMuteState(Guest& g, uint64_t remote, uint64_t local, uint32_t muted);
uint32_t QueryVoiceHeadset(Guest& g, uint32_t slot);
uint32_t QueryVoiceLocalTalking(Guest& g, uint32_t slot);
uint32_t QueryVoiceRemoteTalking(Guest& g, uint64_t remote);
void ShutdownVoiceChat(Guest& g);
// The lock every entry point holds; whoever reads the state from outside
// (a test) holds it too.
std::recursive_mutex& VoiceChatLock();

}  // namespace title
