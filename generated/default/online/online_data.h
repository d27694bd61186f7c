#pragma once
// Where the network transport's globals, its local-machine address constant,
// the peer layer's virtual table and its report texts live (online_data.cpp
// lists their values).

#include <cstdint>

namespace title::online_data {

// The transport singleton and the copy every caller outside the transport reads.
constexpr uint32_t kNetTransportSingleton = 0x84682400;
constexpr uint32_t kCachedNetTransport = 0x84682404;
// The 4-byte address under which title code names this machine; the peer layer
// maps it to the transport's local address.
constexpr uint32_t kThisMachineAddress = 0x84682408;
constexpr uint32_t kNetMessageLayerVtable = 0x84682410;  // slot 0: the deleting destructor

constexpr uint32_t kQueueNodeFailedMessage = 0x84682440;
constexpr uint32_t kNoFreeSendSlotMessage = 0x84682480;
constexpr uint32_t kSendWindowFullMessage = 0x846824c0;
constexpr uint32_t kBroadcastPeerMessage = 0x84682500;
constexpr uint32_t kNoPeerMemoryMessage = 0x84682540;
constexpr uint32_t kRecordAreaFullMessage = 0x84682580;
constexpr uint32_t kUnknownRecordKindMessage = 0x846825c0;
constexpr uint32_t kOversizedPayloadMessage = 0x84682600;
constexpr uint32_t kOversizedSlotMessage = 0x84682640;

// The network transport's virtual table (nine slots) and its report texts.
constexpr uint32_t kNetTransportVtable = 0x84682680;
constexpr uint32_t kNetStartupFailedMessage = 0x846826c0;
constexpr uint32_t kSocketStartupFailedMessage = 0x84682700;
constexpr uint32_t kMessageSocketFailedMessage = 0x84682740;
constexpr uint32_t kVoiceSocketFailedMessage = 0x84682780;
constexpr uint32_t kVoiceSendFailedMessage = 0x846827c0;
constexpr uint32_t kNetLockFailedMessage = 0x84682800;
constexpr uint32_t kAckSendFailedMessage = 0x84682840;
constexpr uint32_t kProbeReplyFailedMessage = 0x84682880;
constexpr uint32_t kReceiveAreaFullMessage = 0x846828c0;
constexpr uint32_t kRecordSendFailedMessage = 0x84682900;
constexpr uint32_t kPeerSendFailedMessage = 0x84682940;
constexpr uint32_t kNeverAcknowledgedMessage = 0x84682980;

// The online manager singleton and the online task worker's virtual table
// (slot 0 the deleting destructor, slot 1 the achievement unlock request).
constexpr uint32_t kOnlineManagerInstance = 0x84682c00;
constexpr uint32_t kOnlineTaskWorkerVtable = 0x84682c10;  // 3 slots

// The task worker's thread name, report texts and its one write list
// (48 entries of 8 bytes).
constexpr uint32_t kTaskWorkerThreadName = 0x8468b800;
constexpr uint32_t kAchievementUnlockMessage = 0x8468b840;
constexpr uint32_t kAchievementBadIdMessage = 0x8468b880;
constexpr uint32_t kAchievementEventMessage = 0x8468b8c0;
constexpr uint32_t kAchievementWriteList = 0x8468b900;
constexpr uint32_t kAchievementWriteCount = 0x8468ba80;  // entries of the last write

// The online session's virtual tables (the base's one slot, the session's 17)
// and its report texts.
constexpr uint32_t kOnlineSessionBaseVtable = 0x84682c20;
constexpr uint32_t kOnlineSessionVtable = 0x84682c30;
constexpr uint32_t kSessionSlotIndexMessage = 0x84682c80;
constexpr uint32_t kSessionStateMessage = 0x84682cc0;
constexpr uint32_t kSessionRequestMessage = 0x84682d00;
constexpr uint32_t kSessionMemberMemoryMessage = 0x84682d40;
constexpr uint32_t kSessionSlotsFullMessage = 0x84682d80;
constexpr uint32_t kSessionPingMessage = 0x84682dc0;
constexpr uint32_t kSessionPingRefusedMessage = 0x84682e00;
constexpr uint32_t kSessionMemberPeerMessage = 0x84682e40;

// The leaderboard service's virtual tables (the base's one slot, the
// service's eight), the player id list of the per-player statistics read (8
// ids of 64 bits, one list for the whole program) and the service's report texts.
constexpr uint32_t kLeaderboardPageCacheVtable = 0x84686a00;
constexpr uint32_t kLeaderboardServiceVtable = 0x84686a10;
constexpr uint32_t kPlayerStatsIdList = 0x84686a40;
constexpr uint32_t kStatsColumnTypeMessage = 0x84686a80;
constexpr uint32_t kStatsPropertyTypeMessage = 0x84686ac0;
constexpr uint32_t kStatsWriteFailedMessage = 0x84686b00;
constexpr uint32_t kStatsRowCountMessage = 0x84686b40;

// The online manager's virtual table (29 slots), the online library's
// start-up parameters and the manager's report texts.
constexpr uint32_t kOnlineManagerVtable = 0x8468b000;
constexpr uint32_t kOnlineStartupParameters = 0x8468b080;  // two words
constexpr uint32_t kOnlineStartupFailedMessage = 0x8468b100;
constexpr uint32_t kOnlineRequestStateMessage = 0x8468b140;
constexpr uint32_t kOnlineRecordKindMessage = 0x8468b180;
constexpr uint32_t kOnlineNoSessionMessage = 0x8468b1c0;
constexpr uint32_t kOnlineMemberLinkLostMessage = 0x8468b200;
constexpr uint32_t kOnlineHeadsetMessage = 0x8468b240;
constexpr uint32_t kOnlineEmptySessionMessage = 0x8468b280;
constexpr uint32_t kOnlineGaveUpMessage = 0x8468b2c0;
constexpr uint32_t kOnlineRecordDroppedMessage = 0x8468b300;
constexpr uint32_t kOnlineTitleAddressText = 0x8468b340;
constexpr uint32_t kOnlineStatsWritesText = 0x8468b360;

// The session search's two contexts (id, value; the game type's value is set
// before each search) and the search, probe and invitation report texts.
constexpr uint32_t kSessionSearchContexts = 0x8468b400;
constexpr uint32_t kSearchEventMessage = 0x8468b440;
constexpr uint32_t kSearchAnswerMessage = 0x8468b480;
constexpr uint32_t kSearchResultsMessage = 0x8468b4c0;
constexpr uint32_t kQosLookupMessage = 0x8468b500;
constexpr uint32_t kSearchIndexMessage = 0x8468b540;
constexpr uint32_t kInvitationUserMessage = 0x8468b580;
constexpr uint32_t kNoInvitationMessage = 0x8468b5c0;
constexpr uint32_t kInvitationSessionMessage = 0x8468b600;
constexpr uint32_t kInvitationReadMessage = 0x8468b640;
constexpr uint32_t kConnectionOnlineMessage = 0x8468b680;
constexpr uint32_t kConnectionChangedMessage = 0x8468b6c0;
constexpr uint32_t kLinkLostMessage = 0x8468b700;

// The value of kThisMachineAddress: 0.0.0.0, the unspecified address, which
// no datagram ever comes from and no peer is ever reached at.
constexpr uint32_t kThisMachineAddressValue = 0x00000000;

}  // namespace title::online_data
