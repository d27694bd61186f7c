// The texts of the application requests and of the UI frame hook
// (app_requests_data.h).

#include "generated/default/app/app_requests_data.h"

#include "generated/default/title_data.h"

namespace title {

namespace {

using namespace app_requests_data;
using data_origin::C;

// Gives the guest addresses used by the request code their texts: narrow print formats for
// DebugPrintf, then wide scene names, scene paths and lookup keys. The post formats are indexed by
// request kind, so a row's position must follow AppRequestKind; kPostFormats[6], for example, is
// the rank line. Each format needs as many %d as its caller passes values: the flow and rank
// posters pass two, the member value poster one. Scene rows follow the index a scene request
// carries, so index 3 shows "joinfailed". Handling a scene request prints nothing, which is why
// that kind has only a post format.
constexpr TitleDatum kAppRequestData[] = {
    DatumText("app: post flow format", kPostFormats[0], "App: post flow %d %d\n", C),
    DatumText("app: post online format", kPostFormats[1], "App: post online %d\n", C),
    DatumText("app: post added format", kPostFormats[2], "App: post add\n", C),
    DatumText("app: post leaving format", kPostFormats[3], "App: post leave\n", C),
    DatumText("app: post value format", kPostFormats[4], "App: post value %d\n", C),
    DatumText("app: post user format", kPostFormats[5], "App: post user\n", C),
    DatumText("app: post rank format", kPostFormats[6], "App: post rank %d %d\n", C),
    DatumText("app: post lost format", kPostFormats[7], "App: post lost\n", C),
    DatumText("app: post scene format", kPostFormats[8], "App: scene %d\n", C),

    DatumText("app: flow format", kFlowFormat, "App: flow %d -> %d\n", C),
    DatumText("app: host member format", kHostMemberFormat, "App: host member away\n", C),
    DatumText("app: guest member format", kGuestMemberFormat, "App: member away\n", C),
    DatumText("app: online request format", kOnlineRequestFormat, "App: online request %d\n", C),
    DatumText("app: member added format", kMemberAddedFormat, "App: added\n", C),
    DatumText("app: member leaving format", kMemberLeavingFormat, "App: leaving\n", C),
    DatumText("app: member value format", kMemberValueFormat, "App: value\n", C),
    DatumText("app: local user format", kLocalUserFormat, "App: user\n", C),
    DatumText("app: rank format", kRankFormat, "App: rank %d\n", C),
    DatumText("app: connection lost format", kConnectionLostFormat, "App: lost\n", C),

    DatumWide("app: signed-out scene", kSignedOutScene, u"signedout", C),
    DatumWide("app: host member scene", kHostMemberScene, u"hostleft", C),
    DatumWide("app: guest member scene", kGuestMemberScene, u"memberleft", C),
    DatumWide("app: scene 0", kSceneByIndex[0], u"joinfull", C),
    DatumWide("app: scene 1", kSceneByIndex[1], u"joinnone", C),
    DatumWide("app: scene 2", kSceneByIndex[2], u"joinclosed", C),
    DatumWide("app: scene 3", kSceneByIndex[3], u"joinfailed", C),
    DatumWide("app: scene 4", kSceneByIndex[4], u"joinlost", C),
    DatumWide("app: scene 5", kSceneByIndex[5], u"joinerror", C),
    DatumWide("app: selection scene path", kSelectionScenePath, u"selection.scn", C),
    DatumWide("app: message scene path", kMessageScenePath, u"message.scn", C),
    DatumWide("app: message key", kMessageKey, u"APP_MESSAGE", C),
    DatumWide("app: skin key", kSkinKey, u"APP_SKIN", C),
};
// Takes the array by name, so a row added above is included without a change here. A text edited
// in the table must still suit the code that reads its address, above all in the number of format
// arguments.
TITLE_DATA_TABLE(kAppRequestData);

}  // namespace

}  // namespace title
