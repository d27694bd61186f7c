/*
 * Gives the transport's globals and the peer layer's report texts their starting contents. Each
 * row of the table ties an address from online_data.h to a word or a string, with a label in front
 * that names the row. The two transport pointers start at 0, meaning that no transport exists yet,
 * and code elsewhere reads the texts by address when it reports a failure.
 */
#include "generated/default/online/online_data.h"

#include "generated/default/title_data.h"

namespace title {

namespace {
using namespace online_data;
using data_origin::C;
// The header places neighbouring texts 0x40 bytes apart, so a text and its closing zero must fit
// in 64 bytes or it runs into the next one. The slot text that ends in "handed out" is 52
// characters, 53 bytes with the zero, which leaves 11 spare. The placeholders are part of the
// contract too: a changed %u or %d needs the same change in the arguments where the text is
// reported.
constexpr TitleDatum kTransportData[] = {
    DatumU32("online: network transport", kNetTransportSingleton, 0, C),
    DatumU32("online: cached network transport", kCachedNetTransport, 0, C),
    DatumU32("online: this machine's address", kThisMachineAddress, kThisMachineAddressValue, C),
    DatumText("online: pointer queue node failed message", kQueueNodeFailedMessage,
              "Pointer queue: no memory for a node", C),
    DatumText("online: no free send slot message", kNoFreeSendSlotMessage,
              "Net: no free send slot for peer %u", C),
    DatumText("online: send window full message", kSendWindowFullMessage,
              "Net: %u messages outstanding, message dropped", C),
    DatumText("online: broadcast peer message", kBroadcastPeerMessage,
              "Net: the broadcast address is no peer", C),
    DatumText("online: no peer memory message", kNoPeerMemoryMessage, "Net: no memory for a peer", C),
    DatumText("online: record area full message", kRecordAreaFullMessage, "Net: no free slot for a record",
              C),
    DatumText("online: unknown record kind message", kUnknownRecordKindMessage,
              "Online record: unknown kind %u", C),
    DatumText("online: oversized payload message", kOversizedPayloadMessage,
              "Net: a payload of %u bytes does not fit a slot", C),
    DatumText("online: oversized slot message", kOversizedSlotMessage,
              "Net: a slot declares %u payload bytes, %u handed out", C),
    DatumText("online: network start-up failed message", kNetStartupFailedMessage,
              "Net: network start-up failed (%d)", C),
    DatumText("online: socket start-up failed message", kSocketStartupFailedMessage,
              "Net: socket start-up failed (%d)", C),
    DatumText("online: message socket failed message", kMessageSocketFailedMessage,
              "Net: message socket on port %u failed", C),
    DatumText("online: voice socket failed message", kVoiceSocketFailedMessage,
              "Net: voice socket on port %u failed", C),
    DatumText("online: voice send failed message", kVoiceSendFailedMessage, "Net: voice send failed (%d)", C),
    DatumText("online: lock failed message", kNetLockFailedMessage, "Net: no memory for the transport locks",
              C),
    DatumText("online: acknowledgement send failed message", kAckSendFailedMessage,
              "Net: acknowledgement send failed (%d)", C),
    DatumText("online: probe reply failed message", kProbeReplyFailedMessage,
              "Net: probe reply failed (%d)\n", C),
    DatumText("online: receive area full message", kReceiveAreaFullMessage,
              "Net: no free receive slot, datagram dropped", C),
    DatumText("online: record send failed message", kRecordSendFailedMessage, "Net: record send failed (%d)",
              C),
    DatumText("online: peer send failed message", kPeerSendFailedMessage,
              "Net: send to peer %u failed, peer lost\n", C),
    DatumText("online: never acknowledged message", kNeverAcknowledgedMessage,
              "Net: message %u never acknowledged, peer lost\n", C),
};
// The array has internal linkage and this is the one place that refers to it, so a row added above
// needs no further entry here.
TITLE_DATA_TABLE(kTransportData);
}  // namespace

}  // namespace title
