// The image texts of the fixed-step driver's debug prints.

#include "generated/default/match/driver_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace driver_data;
using data_origin::C;

constexpr TitleDatum kDriverData[] = {
    DatumText("match driver: step format", kStepFormat, "step %d, first unconfirmed %d\n", C),
    DatumText("match driver: waiting text", kWaitingText, "waiting for a peer\n", C),
    DatumText("match driver: peer released text", kPeerReleasedText, "a session member ended the wait\n", C),
};
TITLE_DATA_TABLE(kDriverData);

}  // namespace
}  // namespace title
