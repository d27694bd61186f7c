#include "generated/default/online/online_data.h"

#include "generated/default/title_data.h"

namespace title {

namespace {
using namespace online_data;
constexpr auto C = DataOrigin::Chosen;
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
};
TITLE_DATA_TABLE(kTransportData);
}  // namespace

}  // namespace title
