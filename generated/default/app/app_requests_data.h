#pragma once
// The texts of the application requests and of the UI frame hook: the
// posters' and the handlers' debug formats, the scenes they show, and the
// resource paths and string keys they open. app_requests_data.cpp lists them.

#include <cstdint>

namespace title::app_requests_data {

// Debug formats of the posters, by kind.
inline constexpr uint32_t kPostFormats[9] = {0x8200dc88, 0x8200dcc0, 0x8200dcf0, 0x8200dd08, 0x8200dd20,
                                             0x8200dd3c, 0x8200dd50, 0x8200dd74, 0x8200dd8c};

// Debug formats of the handlers.
inline constexpr uint32_t kFlowFormat = 0x8200d93c;           // from, to
inline constexpr uint32_t kHostMemberFormat = 0x8200d978;     // a member that hosts
inline constexpr uint32_t kGuestMemberFormat = 0x8200d9d0;    // a member that joined
inline constexpr uint32_t kOnlineRequestFormat = 0x8200d9fc;  // value
inline constexpr uint32_t kMemberAddedFormat = 0x8200da5c;
inline constexpr uint32_t kMemberLeavingFormat = 0x8200da70;
inline constexpr uint32_t kMemberValueFormat = 0x8200da84;
inline constexpr uint32_t kLocalUserFormat = 0x8200db10;
inline constexpr uint32_t kRankFormat = 0x8200db24;
inline constexpr uint32_t kConnectionLostFormat = 0x8200dc40;

// Scenes (wide keys of the front end).
inline constexpr uint32_t kSignedOutScene = 0x8200dc58;
inline constexpr uint32_t kHostMemberScene = 0x8200d9a0;   // member scene A
inline constexpr uint32_t kGuestMemberScene = 0x8200dadc;  // member scene B
inline constexpr uint32_t kSceneByIndex[6] = {0x8200db48, 0x8200db70, 0x8200dba4,
                                              0x8200dbdc, 0x8200dc0c, 0x8200daa0};

// Resources the requests and the hook open (wide), and the string keys of the
// message scene and of the skin reload (wide).
inline constexpr uint32_t kSelectionScenePath = 0x82004800;
inline constexpr uint32_t kMessageScenePath = 0x82003b10;
inline constexpr uint32_t kMessageKey = 0x8200da2c;
inline constexpr uint32_t kSkinKey = 0x820119d0;

}  // namespace title::app_requests_data
