#pragma once
// The real voice chat in a guest world: console configuration, user slots,
// mute list and notifications reset, a clock the test sets, the user manager,
// and an audio engine in manual mix mode for the voice engine stand-in to play
// through. Helpers sign users in, start the chat, queue local voice per slot
// through the stand-in's test source, and build and read voice records.

#include <gtest/gtest.h>

#include <vector>

#include "generated/default/core/system_services.h"
#include "generated/default/online/system_notifications.h"
#include "generated/default/online/voice_chat.h"
#include "generated/default/sdk/audio/audio_engine.h"
#include "generated/default/sdk/voice/voice_engine.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_message.h"
#include "generated/default/sdk/xapi/xapi_notify.h"
#include "generated/default/sdk/xapi/xapi_time.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "generated/default/sound/audio_globals.h"
#include "generated/default/users/user_manager.h"
#include "tests/support/guest_fixture.h"

namespace test {

class VoiceChatFixture : public GuestFixture {
  protected:
    static constexpr uint64_t kLocal[4] = {0x0009000000000011, 0x0009000000000022, 0x0009000000000033,
                                           0x0009000000000044};
    // Two remote talkers.
    static constexpr uint64_t kRemoteA = 0x00090000000000AA;
    static constexpr uint64_t kRemoteB = 0x00090000000000BB;

    struct Record {
        uint64_t sender;
        uint8_t type;
        std::vector<uint8_t> body;
        bool operator==(const Record&) const = default;
    };

    VoiceChatFixture() {
        title::xapi::ResetConsoleConfig();
        title::xapi::ResetUserSlots();
        title::xapi::ClearMuteList();
        title::xapi::ClearNotifications();
        title::xapi::SetPerformanceClock([this] { return now_ms_; }, 1000);
        Store32(title::system_services_data::kSystemServices, Alloc(64));
        title::CreateNotificationListener(guest());
        title::CreateUserManager(guest());
        title::audio::SetMixMode(title::audio::MixMode::Manual);
        uint32_t audio_engine = 0;
        title::audio::XAudio2Create(&audio_engine, 0, 0);
        title::AudioGlobals()->engine = audio_engine;
    }
    ~VoiceChatFixture() override {
        title::ShutdownVoiceChat(guest());
        title::audio::Release(title::AudioGlobals()->engine);
        title::audio::SetMixMode(title::audio::MixMode::RealTime);
        title::xapi::SetPerformanceClock(nullptr, 0);
        title::xapi::ResetConsoleConfig();
        title::xapi::ResetUserSlots();
        title::xapi::ClearMuteList();
    }

    void SignIn(uint32_t slot, bool signed_in) {
        title::xapi::SetSigninState(slot,
                                    signed_in ? title::xapi::kSignedInLocally : title::xapi::kNotSignedIn);
        title::xapi::UserSlotProfile profile;
        profile.online_id = kLocal[slot];
        title::xapi::SetUserSlotProfile(slot, profile);
        title::GetUserRecord(guest(), int32_t(slot))->state = signed_in ? 1 : 0;
    }
    // Signs in slots 0..users-1 and starts the voice chat on the audio engine.
    void Start(uint32_t users) {
        for (uint32_t slot = 0; slot < users; ++slot) SignIn(slot, true);
        title::InitVoiceChatState(guest());
        title::CreateVoiceChatEngine(guest());
        ASSERT_NE(Engine(), 0u);
    }
    uint32_t Engine() { return State()->engine; }
    GuestPtr<title::VoiceChatState> State() {
        return GuestPtr<title::VoiceChatState>(title::online_data::kVoiceChatState);
    }
    // One packet of local voice waiting in the slot's source.
    void Queue(uint32_t slot, std::vector<uint8_t> packet) {
        title::voice::QueueLocalChatData(Engine(), slot, std::move(packet));
    }
    void Queue(uint32_t slot, uint32_t bytes, uint8_t fill = 0x5A) {
        Queue(slot, std::vector<uint8_t>(bytes, fill));
    }

    // The records of a payload; a record claiming more than remains ends it.
    static std::vector<Record> ParseRecords(const std::vector<uint8_t>& payload) {
        std::vector<Record> records;
        for (size_t at = 0; payload.size() - at >= title::kVoiceRecordHeader;) {
            Record r{0, payload[at + 8], {}};
            for (size_t i = 0; i < 8; ++i) r.sender = r.sender << 8 | payload[at + i];
            const size_t n = payload[at + 9];
            if (payload.size() - at - title::kVoiceRecordHeader < n) break;
            r.body.assign(payload.begin() + long(at + title::kVoiceRecordHeader),
                          payload.begin() + long(at + title::kVoiceRecordHeader + n));
            records.push_back(r);
            at += title::kVoiceRecordHeader + n;
        }
        return records;
    }
    static std::vector<uint8_t> IdBytes(uint64_t id) {
        std::vector<uint8_t> bytes(8);
        for (int i = 0; i < 8; ++i) bytes[i] = uint8_t(id >> (56 - 8 * i));
        return bytes;
    }
    // A record as raw bytes; `claimed` overrides the body length it states.
    static std::vector<uint8_t> RecordBytes(uint64_t sender, uint8_t type, const std::vector<uint8_t>& body,
                                            int claimed = -1) {
        std::vector<uint8_t> bytes = IdBytes(sender);
        bytes.push_back(type);
        bytes.push_back(uint8_t(claimed >= 0 ? claimed : int(body.size())));
        bytes.insert(bytes.end(), body.begin(), body.end());
        return bytes;
    }

    uint64_t now_ms_ = 10000;
};

}  // namespace test
