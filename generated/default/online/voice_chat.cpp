/*
 * Keeps one voice engine and a fixed block of guest state in step with the signed-in slots and the
 * remote talkers, and turns captured voice into datagram payloads and back. InitVoiceChatState
 * clears the block, then CreateVoiceChatEngine stores the engine handle; while that is 0 the
 * talker, payload and query functions do nothing. CollectLocalVoiceData gathers voice per slot and
 * says when a payload is due, and WriteVoicePayload empties those buffers behind a run of mute
 * records. ReceiveVoiceDatagram walks the same record layout on arrival.
 */
#include "generated/default/online/voice_chat.h"

#include <cstring>
#include <mutex>

#include "generated/default/core/assert.h"
#include "generated/default/core/system_services.h"
#include "generated/default/online/system_notifications.h"
#include "generated/default/sdk/voice/voice_engine.h"
#include "generated/default/sdk/xapi/xapi_message.h"
#include "generated/default/sdk/xapi/xapi_time.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/sound/audio_globals.h"
#include "generated/default/title_data.h"
#include "generated/default/users/user_manager.h"

namespace title {

using namespace online_data;

// Recursive because entry points call each other with the lock held: CreateVoiceChatEngine calls
// RegisterLocalTalkers, and ReceiveVoiceDatagram calls SetRemoteMuteState.
std::recursive_mutex& VoiceChatLock() {
    static std::recursive_mutex lock;
    return lock;
}

namespace {

GuestPtr<VoiceChatState> State() { return GuestPtr<VoiceChatState>(kVoiceChatState); }

// A failed id query gives 0, which SetRemoteMuteState relies on to tell an empty slot from a user.
uint64_t SlotXuid(Guest& g, uint32_t slot) {
    StackBuffer word(g, 8);
    return xapi::UserGetXuid(slot, word.address()) == 0 ? Load64(word.address()) : 0;
}

// The local mute list: true when the slot's user muted the remote talker. A
// failed query counts as not muted.
bool QueryMuteList(Guest& g, uint32_t slot, uint64_t remote) {
    StackBuffer block(g, 24);
    StackBuffer flag(g, 4);
    Store32(block.address() + xapi::kMuteQuerySlot, slot);
    Store64(block.address() + xapi::kMuteQueryRemote, remote);
    Store32(block.address() + xapi::kMuteQueryResult, 0);
    xapi::XMsgInProcessCall(xapi::kMuteListApp, xapi::kMuteListQuery, block.address(), flag.address());
    const uint32_t result = Load32(block.address() + xapi::kMuteQueryResult);
    if (result != 0) {
        DebugPrintf(g, kVoiceMuteQueryFailedMessage, result, slot);
        return false;
    }
    return Load32(flag.address()) != 0;
}

bool InMuteEntries(uint32_t slot, uint64_t remote) {
    for (const auto& entry : State()->mutes[slot]) {
        if (entry == remote) return true;
    }
    return false;
}

// Silences the talker for this slot when either side muted the other: locally through the mute
// list, or remotely through a received mute record. Once neither holds, priority 0 is restored.
void SetPriorityFromMutes(Guest& g, uint32_t engine, uint64_t remote, uint32_t slot) {
    const bool muted = QueryMuteList(g, slot, remote);
    const bool found = InMuteEntries(slot, remote);
    voice::SetPlaybackPriority(engine, remote, slot, muted || found ? voice::kNeverPlay : 0);
}

// Layout: sender id in bytes 0 to 7, type in byte 8, body length in byte 9, body from byte 10.
// Space is not checked here, so the caller must have length + 10 bytes left.
void AppendRecord(uint32_t at, uint64_t sender, uint8_t type, const uint8_t* body, uint8_t length) {
    Store64(at, sender);
    Store8(at + 8, type);
    Store8(at + 9, length);
    std::memcpy(GuestToHost(at + kVoiceRecordHeader), body, length);
}

}  // namespace

// Must run before CreateVoiceChatEngine, because the memset also wipes the engine handle and a
// live engine could then no longer be released.
void InitVoiceChatState(Guest& g) {
    {
        std::lock_guard lock(VoiceChatLock());
        std::memset(GuestToHost(kVoiceChatState), 0, sizeof(VoiceChatState));
    }
    AddSystemEventHandler(g, 0, GuestAddressOf<&OnVoiceSigninChanged>(), 0);
}
TITLE_FUNCTION_SYNTHETIC(InitVoiceChatState);

// Brings the registered flags in line with who is signed in, so it can be repeated after each
// change. A slot whose user left also loses its mutes, which were aimed at that user.
void RegisterLocalTalkers(Guest& g) {
    std::lock_guard lock(VoiceChatLock());
    GuestPtr<VoiceChatState> state = State();
    const uint32_t engine = state->engine;
    if (engine == 0) return;
    const uint32_t chat_mode = Load32(kVoiceChatMode);
    const uint32_t second_mode = Load32(kVoiceSecondLocalMode);
    for (uint32_t slot = 0; slot < kVoiceLocalSlots; ++slot) {
        const bool signed_in = (GetUserState(g, int32_t(slot)) & 1) != 0;
        if (signed_in) {
            if (state->registered[slot] == 0u) {
                const int32_t result = voice::RegisterLocalTalker(engine, slot);
                AssertMsgValue(g, result >= 0, kVoiceRegisterFailedMessage, slot, uint32_t(result));
                state->fill[slot] = 0;
            }
            int32_t result = voice::StartLocalProcessingModes(engine, slot, &chat_mode, 1);
            if (result >= 0) result = voice::StopLocalProcessingModes(engine, slot, &second_mode, 1);
            AssertMsgValue(g, result >= 0, kVoiceModesFailedMessage, slot, uint32_t(result));
            state->registered[slot] = 1;
            // SlotXuid is read only when the payload is written, so bytes kept across a sign-in
            // change could go out under the new user's id.
            state->fill[slot] = 0;
        } else if (state->registered[slot] != 0u) {
            voice::UnregisterLocalTalker(engine, slot);
            for (auto& entry : state->mutes[slot]) entry = 0;
            state->registered[slot] = 0;
        }
    }
}
TITLE_FUNCTION_SYNTHETIC(RegisterLocalTalkers);

void CreateVoiceChatEngine(Guest& g) {
    std::lock_guard lock(VoiceChatLock());
    voice::VoiceEngineParameters parameters;
    parameters.max_remote_talkers = kVoiceMaxRemoteTalkers;
    parameters.max_local_talkers = kVoiceLocalSlots;
    parameters.local_modes = {Load32(kVoiceSecondLocalMode), Load32(kVoiceChatMode)};
    parameters.remote_modes = {Load32(kVoiceChatMode)};
    parameters.audio_engine = AudioGlobals()->engine;
    uint32_t engine = 0;
    const int32_t result = voice::VoiceEngineCreate(parameters, &engine);
    if (result < 0) {
        AssertMsgValue(g, 0, kVoiceEngineFailedMessage, uint32_t(result));
        return;
    }
    // The handle must be stored before RegisterLocalTalkers, which returns at once when it reads
    // 0.
    State()->engine = engine;
    State()->last_send = xapi::TickCount();
    RegisterLocalTalkers(g);
}
TITLE_FUNCTION_SYNTHETIC(CreateVoiceChatEngine);

void OnVoiceSigninChanged(Guest& g, uint32_t event) {
    if (event != 0 && Load32(event) == kNotifySigninChanged) RegisterLocalTalkers(g);
}
TITLE_FUNCTION_SYNTHETIC(OnVoiceSigninChanged);

// Initial priorities come from the mute lists of the registered slots alone. Mutes reported by the
// remote side join the decision at the next WriteVoicePayload or incoming voice record.
void AddRemoteTalker(Guest& g, uint64_t remote, uint32_t do_register) {
    std::lock_guard lock(VoiceChatLock());
    GuestPtr<VoiceChatState> state = State();
    const uint32_t engine = state->engine;
    if (engine == 0 || do_register == 0) return;
    const uint32_t chat_mode = Load32(kVoiceChatMode);
    voice::RegisterRemoteTalker(engine, remote, 0, 0, 0);
    voice::StartRemoteProcessingModes(engine, remote, &chat_mode, 1);
    for (uint32_t slot = 0; slot < kVoiceLocalSlots; ++slot) {
        if (state->registered[slot] == 0u) continue;
        const bool muted = QueryMuteList(g, slot, remote);
        voice::SetPlaybackPriority(engine, remote, slot, muted ? voice::kNeverPlay : 0);
    }
}
TITLE_FUNCTION_SYNTHETIC(AddRemoteTalker);

void RemoveRemoteTalker(Guest&, uint64_t remote, uint32_t do_unregister) {
    std::lock_guard lock(VoiceChatLock());
    GuestPtr<VoiceChatState> state = State();
    if (state->engine == 0u) return;
    for (auto& slot : state->mutes) {
        for (auto& entry : slot) {
            if (entry == remote) entry = 0;
        }
    }
    if (do_unregister != 0) voice::UnregisterRemoteTalker(state->engine, remote);
}
TITLE_FUNCTION_SYNTHETIC(RemoveRemoteTalker);

// Appends new voice to the registered slots' buffers. A payload is due when a slot with data ready
// is nearly full or holds more than 70 bytes, or when voice is held and the last send is over 100
// ms old.
uint32_t CollectLocalVoiceData(Guest&) {
    std::lock_guard lock(VoiceChatLock());
    GuestPtr<VoiceChatState> state = State();
    const uint32_t engine = state->engine;
    if (engine == 0) return 0;
    const uint32_t ready = voice::GetDataReadyFlags(engine);
    bool due = false;
    uint32_t total = 0;
    for (uint32_t slot = 0; slot < kVoiceLocalSlots; ++slot) {
        if (state->registered[slot] == 0u) continue;
        if (ready & (1u << slot)) {
            const uint32_t fill = state->fill[slot];
            uint32_t space = kVoiceBufferBytes - fill;
            if (space < kVoiceMinimumRoom) {
                due = true;
            } else {
                uint32_t packets = 0;
                // space goes in as the free bytes and comes back as the bytes written. A slot
                // holding 60 offers 40; if 15 arrive, fill becomes 75, which is above 70 and makes
                // the payload due.
                const int32_t result =
                    voice::GetLocalChatData(engine, slot, &state->buffers[slot][fill], &space, &packets);
                if (result == 0) state->fill[slot] = uint16_t(fill + space);
                if (result == voice::kVoiceNoRoom) {
                    due = true;
                } else if (state->fill[slot] > kVoiceSendAboveBytes) {
                    due = true;
                }
            }
        }
        total += state->fill[slot];
    }
    // Short speech may stay below 70 bytes, so time sends it too: 30 bytes are due 101 ms after
    // the last send, but not yet at exactly 100.
    if (!due && total > 0 && xapi::TickCount() - state->last_send > kVoiceSendAfterMilliseconds) due = true;
    return due ? 1 : 0;
}
TITLE_FUNCTION_SYNTHETIC(CollectLocalVoiceData);

// Mute records go first and voice takes what room is left. At 18 bytes each, four slots and eight
// remote talkers need up to 576 bytes. They are repeated in each payload as far as they fit, so a
// later datagram makes up for a lost one.
uint16_t WriteVoicePayload(Guest& g, uint32_t destination, uint16_t capacity) {
    std::lock_guard lock(VoiceChatLock());
    GuestPtr<VoiceChatState> state = State();
    const uint32_t engine = state->engine;
    if (engine == 0) return 0;
    uint64_t remotes[kVoiceMaxRemoteTalkers] = {};
    uint32_t count = kVoiceMaxRemoteTalkers;
    if (voice::GetRemoteTalkers(engine, &count, remotes) < 0) count = 0;
    uint32_t written = 0;
    uint32_t room = capacity;
    bool all_sent = true;
    for (uint32_t slot = 0; slot < kVoiceLocalSlots; ++slot) {
        if (state->registered[slot] == 0u) continue;
        const uint64_t local = SlotXuid(g, slot);
        for (uint32_t j = 0; j < count; ++j) {
            const bool muted = QueryMuteList(g, slot, remotes[j]);
            const bool found = InMuteEntries(slot, remotes[j]);
            voice::SetPlaybackPriority(engine, remotes[j], slot, muted || found ? voice::kNeverPlay : 0);
            if (room >= kVoiceMuteRecordBytes) {
                uint8_t body[8];
                StoreBE<uint64_t>(body, remotes[j]);
                // Only this side's own mute is sent, not `found`. If reported mutes were echoed
                // back, each console would keep the other's entry alive after the user had lifted
                // the mute.
                AppendRecord(destination + written, local, muted ? kVoiceMuted : kVoiceNotMuted, body, 8);
                written += kVoiceMuteRecordBytes;
                room -= kVoiceMuteRecordBytes;
            }
        }
    }
    for (uint32_t slot = 0; slot < kVoiceLocalSlots && room > 0; ++slot) {
        const uint32_t n = state->fill[slot];
        if (n == 0) continue;
        // A slot holding 60 bytes needs 70. With 50 left it is passed over, yet a later slot
        // holding 30 needs 40 and still goes out.
        if (room < n + kVoiceRecordHeader) {
            all_sent = false;  // the slot keeps its voice for the next datagram
            continue;
        }
        AssertMsg(g, n < 256, kVoiceRecordTooLongMessage, n);
        AppendRecord(destination + written, SlotXuid(g, slot), kVoiceData, state->buffers[slot], uint8_t(n));
        state->fill[slot] = 0;
        written += n + kVoiceRecordHeader;
        room -= n + kVoiceRecordHeader;
    }
    // Passing over a slot leaves last_send alone, so the time test in CollectLocalVoiceData does
    // not start afresh for the voice still held.
    if (all_sent) state->last_send = xapi::TickCount();
    return uint16_t(written);
}
TITLE_FUNCTION_SYNTHETIC(WriteVoicePayload);

// `remote` is the user who muted and `local` the one muted. A local id of 0 is refused because it
// would match a slot whose id query failed.
void SetRemoteMuteState(Guest& g, uint64_t remote, uint64_t local, uint32_t muted) {
    std::lock_guard lock(VoiceChatLock());
    GuestPtr<VoiceChatState> state = State();
    if (state->engine == 0u || local == 0) return;
    for (uint32_t slot = 0; slot < kVoiceLocalSlots; ++slot) {
        if (SlotXuid(g, slot) != local) continue;
        auto& entries = state->mutes[slot];
        // Removing the old entry first stops a repeated mute from taking two places, and is all an
        // unmute needs. With a mute from B, {A, 0, B, 0} becomes {A, 0, 0, 0} and then {A, B, 0,
        // 0}. If four other talkers fill the list, the new mute is not stored.
        for (auto& entry : entries) {
            if (entry == remote) {
                entry = 0;
                break;
            }
        }
        if (muted != 0) {
            for (auto& entry : entries) {
                if (entry == 0u) {
                    entry = remote;
                    break;
                }
            }
        }
        return;
    }
}
TITLE_FUNCTION_SYNTHETIC(SetRemoteMuteState);

// Example: 46 bytes can hold a mute record of 18 and a voice record of 10 + 18. Records of other
// types are stepped over by their length.
void ReceiveVoiceDatagram(Guest& g, uint32_t payload, uint16_t length) {
    std::lock_guard lock(VoiceChatLock());
    const uint32_t engine = State()->engine;
    if (engine == 0) return;
    uint32_t offset = 0;
    while (length - offset >= kVoiceRecordHeader) {
        const uint32_t record = payload + offset;
        const uint32_t n = Load8(record + 9);
        // Since an accepted record fits in what is left, offset cannot pass length and the
        // unsigned subtraction cannot wrap.
        if (kVoiceRecordHeader + n > length - offset) break;
        const uint64_t sender = Load64(record);
        const uint8_t type = Load8(record + 8);
        const uint32_t body = record + kVoiceRecordHeader;
        if (type == kVoiceData) {
            // Done before the data is submitted, so a mute made since the last payload already
            // applies to it.
            for (uint32_t slot = 0; slot < kVoiceLocalSlots; ++slot)
                SetPriorityFromMutes(g, engine, sender, slot);
            uint32_t size = n;
            const int32_t result = voice::SubmitIncomingChatData(engine, sender, GuestToHost(body), &size);
            if (result != 0) DebugPrintfPrefixed(g, kVoiceSubmitFailedMessage, uint32_t(result));
        } else if ((type == kVoiceMuted || type == kVoiceNotMuted) && n >= 8) {
            // A mute record shorter than a user id names nobody and is skipped.
            SetRemoteMuteState(g, sender, Load64(body), type == kVoiceMuted ? 1 : 0);
        }
        offset += kVoiceRecordHeader + n;
    }
}
TITLE_FUNCTION_SYNTHETIC(ReceiveVoiceDatagram);

uint32_t QueryVoiceHeadset(Guest&, uint32_t slot) {
    std::lock_guard lock(VoiceChatLock());
    const uint32_t engine = State()->engine;
    return engine ? voice::IsHeadsetPresent(engine, slot) : 0;
}
TITLE_FUNCTION_SYNTHETIC(QueryVoiceHeadset);

uint32_t QueryVoiceLocalTalking(Guest&, uint32_t slot) {
    std::lock_guard lock(VoiceChatLock());
    const uint32_t engine = State()->engine;
    return engine ? voice::IsLocalTalking(engine, slot) : 0;
}
TITLE_FUNCTION_SYNTHETIC(QueryVoiceLocalTalking);

uint32_t QueryVoiceRemoteTalking(Guest&, uint64_t remote) {
    std::lock_guard lock(VoiceChatLock());
    const uint32_t engine = State()->engine;
    return engine ? voice::IsRemoteTalking(engine, remote) : 0;
}
TITLE_FUNCTION_SYNTHETIC(QueryVoiceRemoteTalking);

// The engine is released and its handle cleared under one lock, so a call on another thread either
// finishes first or finds 0. Voice not yet sent is dropped.
void ShutdownVoiceChat(Guest& g) {
    {
        std::lock_guard lock(VoiceChatLock());
        GuestPtr<VoiceChatState> state = State();
        if (state->engine != 0u) voice::Release(state->engine);
        state->engine = 0;
        for (uint32_t slot = 0; slot < kVoiceLocalSlots; ++slot) {
            state->registered[slot] = 0;
            state->fill[slot] = 0;
            for (auto& entry : state->mutes[slot]) entry = 0;
        }
    }
    AddSystemEventHandler(g, 1, GuestAddressOf<&OnVoiceSigninChanged>(), 0);
}
TITLE_FUNCTION_SYNTHETIC(ShutdownVoiceChat);

namespace {
using data_origin::C;
// The message texts are formats whose placeholders must match the argument order at the call:
// register and mode failures pass slot then result, the mute query passes result then slot.
constexpr TitleDatum kVoiceChatData[] = {
    DatumU32("online: voice chat mode", kVoiceChatMode, 1, C),
    DatumU32("online: voice second local mode", kVoiceSecondLocalMode, 2, C),
    DatumText("online: voice engine failed message", kVoiceEngineFailedMessage,
              "Voice chat engine could not be created (%08x)", C),
    DatumText("online: voice register failed message", kVoiceRegisterFailedMessage,
              "Voice chat: local talker %u not registered (%08x)", C),
    DatumText("online: voice modes failed message", kVoiceModesFailedMessage,
              "Voice chat: processing modes of local talker %u failed (%08x)", C),
    DatumText("online: voice mute query failed message", kVoiceMuteQueryFailedMessage,
              "Voice chat: mute list query failed (%u) for slot %u\n", C),
    DatumText("online: voice submit failed message", kVoiceSubmitFailedMessage,
              "Voice chat: incoming data refused (%08x)\n", C),
    DatumText("online: voice record too long message", kVoiceRecordTooLongMessage,
              "Voice chat: record of %u bytes", C),
};
TITLE_DATA_TABLE(kVoiceChatData);
}  // namespace

}  // namespace title
