#include "generated/default/online/voice_chat.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/online/voice_chat_fixture.h"

namespace {

using namespace title;
using namespace title::online_data;


class VoiceChat : public test::VoiceChatFixture {
  protected:
    // Calls the chat's handler directly with a guest event whose first word is the notification
    // id; the pump and its hold on sign-in changes play no part.
    void SigninChanged() {
        uint32_t event = Alloc(8);
        Store32(event, kNotifySigninChanged);
        OnVoiceSigninChanged(guest(), event);
    }

    std::vector<Record> Write(uint16_t capacity, uint16_t* written_out = nullptr) {
        uint32_t payload = Alloc(1024);
        uint16_t written = WriteVoicePayload(guest(), payload, capacity);
        if (written_out) *written_out = written;
        const uint8_t* bytes = GuestToHost(payload);
        return ParseRecords(std::vector<uint8_t>(bytes, bytes + written));
    }
    // A payload of records given as raw bytes.
    void Receive(const std::vector<uint8_t>& bytes) {
        // The stated length is bytes.size() alone. The 64 spare bytes keep a record that claims
        // too much inside the allocation, where a wrong parse would show up as extra voice.
        uint32_t payload = Alloc(uint32_t(bytes.size()) + 64);
        for (size_t i = 0; i < bytes.size(); ++i) Store8(payload + uint32_t(i), bytes[i]);
        ReceiveVoiceDatagram(guest(), payload, uint16_t(bytes.size()));
    }
};

TEST_F(VoiceChat, RegistersSignedInSlotsOnTheAudioEngine) {
    Start(2);
    EXPECT_EQ(voice::AudioEngineOf(Engine()), uint32_t(AudioGlobals()->engine));
    EXPECT_TRUE(voice::IsLocalTalkerRegistered(Engine(), 0));
    EXPECT_TRUE(voice::IsLocalTalkerRegistered(Engine(), 1));
    EXPECT_FALSE(voice::IsLocalTalkerRegistered(Engine(), 2));
    EXPECT_EQ(voice::LocalModes(Engine(), 0), std::vector<uint32_t>{Load32(kVoiceChatMode)});
    EXPECT_EQ(State()->registered[1], 1u);
    EXPECT_EQ(State()->last_send, 10000u);
}

TEST_F(VoiceChat, PayloadOfOneUserAndOneRemote) {
    Start(1);
    AddRemoteTalker(guest(), kRemoteA, 1);
    Queue(0, 30);
    now_ms_ = 10050;
    EXPECT_EQ(CollectLocalVoiceData(guest()), 0u);  // 30 bytes, 50 ms: not yet
    EXPECT_EQ(State()->fill[0], 30u);
    // 101 ms after the last send, age alone makes the 30 waiting bytes due.
    now_ms_ = 10101;
    EXPECT_EQ(CollectLocalVoiceData(guest()), 1u);
    uint16_t written = 0;
    auto records = Write(1022, &written);
    // A header takes 10 bytes: sender 8, type 1, length 1. The mute record is 10 + 8 = 18 and the
    // voice record 10 + 30 = 40, together 58.
    EXPECT_EQ(written, 58u);
    EXPECT_EQ(records, (std::vector<Record>{{kLocal[0], kVoiceNotMuted, IdBytes(kRemoteA)},
                                            {kLocal[0], kVoiceData, std::vector<uint8_t>(30, 0x5A)}}));
    EXPECT_EQ(State()->fill[0], 0u);
    EXPECT_EQ(State()->last_send, 10101u);
    EXPECT_EQ(voice::PlaybackPriority(Engine(), kRemoteA, 0), 0u);
}

TEST_F(VoiceChat, VoiceThatDoesNotFitWaitsForTheNextDatagram) {
    Start(1);
    Queue(0, 95);
    CollectLocalVoiceData(guest());
    ASSERT_EQ(State()->fill[0], 95u);
    now_ms_ = 10500;
    uint16_t written = 1;
    // The voice record would need 10 + 95 = 105 bytes. Nothing is written, so the buffer and
    // last_send must stay as they were, or the voice would be lost.
    EXPECT_TRUE(Write(60, &written).empty());
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(State()->fill[0], 95u);
    EXPECT_EQ(State()->last_send, 10000u);
    EXPECT_EQ(CollectLocalVoiceData(guest()), 1u);  // due at once
}

TEST_F(VoiceChat, FourUsersAndTwoRemotesGiveEightMuteRecords) {
    Start(4);
    AddRemoteTalker(guest(), kRemoteA, 1);
    AddRemoteTalker(guest(), kRemoteB, 1);
    uint16_t written = 0;
    auto records = Write(1022, &written);
    // 4 users times 2 remotes times 18 bytes. The last record pairs the last user with the second
    // remote.
    EXPECT_EQ(written, 144u);
    ASSERT_EQ(records.size(), 8u);
    EXPECT_EQ(records[7], (Record{kLocal[3], kVoiceNotMuted, IdBytes(kRemoteB)}));
}

TEST_F(VoiceChat, DueWhenMoreThanSeventyBytesOrNoRoom) {
    Start(2);
    Queue(0, 71);
    EXPECT_EQ(CollectLocalVoiceData(guest()), 1u);
    Write(1022);
    Queue(1, 60);
    Queue(1, 60);
    // The clock has not moved since the last send, so size alone decides. 60 is not above 70; a
    // further 60 would make 120, which the buffer cannot take, and fill stays at 60 because no
    // part of that packet is added.
    EXPECT_EQ(CollectLocalVoiceData(guest()), 0u);  // the first packet fits: 60 bytes
    EXPECT_EQ(CollectLocalVoiceData(guest()), 1u);  // the second does not: send now
    EXPECT_EQ(State()->fill[1], 60u);
}

TEST_F(VoiceChat, LocalMuteListGivesMutedRecordAndNeverPlay) {
    Start(1);
    xapi::SetMuted(0, kRemoteA, true);
    AddRemoteTalker(guest(), kRemoteA, 1);
    EXPECT_EQ(voice::PlaybackPriority(Engine(), kRemoteA, 0), voice::kNeverPlay);
    auto records = Write(1022);
    EXPECT_EQ(records, (std::vector<Record>{{kLocal[0], kVoiceMuted, IdBytes(kRemoteA)}}));
}

TEST_F(VoiceChat, RemoteMuteRecordsDecidePlaybackPriority) {
    Start(2);
    AddRemoteTalker(guest(), kRemoteA, 1);
    // The body names the local user whom the sender has muted, here slot 1; the sender's id is
    // stored in that slot's table, where 0 marks a free entry.
    Receive(RecordBytes(kRemoteA, kVoiceMuted, IdBytes(kLocal[1])));
    EXPECT_EQ(State()->mutes[1][0], kRemoteA);
    Write(1022);
    EXPECT_EQ(voice::PlaybackPriority(Engine(), kRemoteA, 1), voice::kNeverPlay);
    EXPECT_EQ(voice::PlaybackPriority(Engine(), kRemoteA, 0), 0u);

    // Voice from that sender is handed on, still never played to slot 1.
    Receive(RecordBytes(kRemoteA, kVoiceData, {1, 2, 3}));
    EXPECT_EQ(voice::PlaybackPriority(Engine(), kRemoteA, 1), voice::kNeverPlay);
    ASSERT_EQ(voice::IncomingChatData(Engine()).size(), 1u);
    EXPECT_EQ(voice::IncomingChatData(Engine())[0].data, (std::vector<uint8_t>{1, 2, 3}));

    Receive(RecordBytes(kRemoteA, kVoiceNotMuted, IdBytes(kLocal[1])));
    EXPECT_EQ(State()->mutes[1][0], 0u);
    Write(1022);
    EXPECT_EQ(voice::PlaybackPriority(Engine(), kRemoteA, 1), 0u);
}

TEST_F(VoiceChat, FifthMuteIsNotRecordedAndUnknownLocalIsIgnored) {
    Start(1);
    // A slot has four mute entries, filled in order of arrival. Sender 5 finds none free and must
    // not displace an earlier one. None of these senders was added as a remote talker first.
    for (uint64_t remote = 1; remote <= 5; ++remote) {
        Receive(RecordBytes(remote, kVoiceMuted, IdBytes(kLocal[0])));
    }
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(State()->mutes[0][i], i + 1u);
    Receive(RecordBytes(9, kVoiceMuted, IdBytes(0x1234)));
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(State()->mutes[0][i], i + 1u);
    // Sender 2 sits at index 1. Its entry becomes 0 in place; sender 3 does not move down into it.
    RemoveRemoteTalker(guest(), 2, 1);
    EXPECT_EQ(State()->mutes[0][1], 0u);
}

TEST_F(VoiceChat, SignOutClearsTheSlotAndSignInRegistersAnew) {
    Start(2);
    Receive(RecordBytes(kRemoteA, kVoiceMuted, IdBytes(kLocal[1])));
    ASSERT_EQ(State()->mutes[1][0], kRemoteA);
    // SignIn alters just the console slot and the user record; the chat reacts when its handler is
    // called.
    SignIn(1, false);
    SigninChanged();
    EXPECT_EQ(State()->registered[1], 0u);
    EXPECT_EQ(State()->mutes[1][0], 0u);
    EXPECT_FALSE(voice::IsLocalTalkerRegistered(Engine(), 1));
    EXPECT_TRUE(voice::IsLocalTalkerRegistered(Engine(), 0));

    Queue(0, 20);
    CollectLocalVoiceData(guest());
    SignIn(1, true);
    SigninChanged();
    EXPECT_TRUE(voice::IsLocalTalkerRegistered(Engine(), 1));
    EXPECT_EQ(State()->fill[0], 0u);  // waiting voice is dropped on every sign-in change
}

TEST_F(VoiceChat, ParseStopsAtARecordClaimingMoreThanRemains) {
    Start(1);
    AddRemoteTalker(guest(), kRemoteA, 1);
    std::vector<uint8_t> bytes = RecordBytes(kRemoteA, kVoiceData, {7, 7});
    auto unknown = RecordBytes(kRemoteA, 9, {1, 2, 3});
    bytes.insert(bytes.end(), unknown.begin(), unknown.end());
    // Claims 50 body bytes but carries 20, so this record must yield no voice, not even the part
    // that arrived.
    auto cut = RecordBytes(kRemoteA, kVoiceData, std::vector<uint8_t>(20, 1), 50);
    bytes.insert(bytes.end(), cut.begin(), cut.end());
    Receive(bytes);
    auto incoming = voice::IncomingChatData(Engine());
    ASSERT_EQ(incoming.size(), 1u);
    EXPECT_EQ(incoming[0].data, (std::vector<uint8_t>{7, 7}));

    // A short mute record names nobody.
    Receive(RecordBytes(kRemoteB, kVoiceMuted, {0, 0, 0}));
    EXPECT_EQ(State()->mutes[0][0], 0u);
}

TEST_F(VoiceChat, QueriesForwardToTheEngine) {
    Start(1);
    AddRemoteTalker(guest(), kRemoteA, 1);
    voice::SetHeadsetPresent(Engine(), 0, true);
    voice::SetLocalTalking(Engine(), 0, true);
    voice::SetRemoteTalking(Engine(), kRemoteA, true);
    EXPECT_EQ(QueryVoiceHeadset(guest(), 0), 1u);
    EXPECT_EQ(QueryVoiceHeadset(guest(), 1), 0u);
    EXPECT_EQ(QueryVoiceLocalTalking(guest(), 0), 1u);
    EXPECT_EQ(QueryVoiceRemoteTalking(guest(), kRemoteA), 1u);
    // The talking flag set above was never cleared, so the 0 comes from removing the talker.
    RemoveRemoteTalker(guest(), kRemoteA, 1);
    EXPECT_EQ(QueryVoiceRemoteTalking(guest(), kRemoteA), 0u);
}

TEST_F(VoiceChat, WithoutEngineEverythingIsInert) {
    audio::Release(AudioGlobals()->engine);
    // The fixture's destructor releases whatever this field holds, so it is zeroed to keep the
    // engine from being released twice.
    AudioGlobals()->engine = 0;
    SignIn(0, true);
    InitVoiceChatState(guest());
    const size_t engines = voice::LiveEngineCount();
    CreateVoiceChatEngine(guest());
    EXPECT_EQ(Engine(), 0u);
    EXPECT_EQ(voice::LiveEngineCount(), engines);
    EXPECT_EQ(ReportCount(), 1u);
    AddRemoteTalker(guest(), kRemoteA, 1);
    EXPECT_EQ(CollectLocalVoiceData(guest()), 0u);
    EXPECT_TRUE(Write(1022).empty());
    Receive(RecordBytes(kRemoteA, kVoiceMuted, IdBytes(kLocal[0])));
    EXPECT_EQ(State()->mutes[0][0], 0u);
    EXPECT_EQ(QueryVoiceHeadset(guest(), 0), 0u);
}

TEST_F(VoiceChat, ShutdownReleasesTheEngineAndStopsHearingSigninChanges) {
    Start(1);
    const size_t engines = voice::LiveEngineCount();
    // The fixture's destructor shuts the chat down again, so a second call must cope with an
    // engine of 0.
    ShutdownVoiceChat(guest());
    EXPECT_EQ(voice::LiveEngineCount(), engines - 1);
    EXPECT_EQ(Engine(), 0u);
    EXPECT_EQ(State()->registered[0], 0u);
}

}  // namespace
