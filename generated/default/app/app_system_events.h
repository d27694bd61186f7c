#pragma once
// What ties the application object to the platform's view of its users: the
// presence each signed-in user shows, the application's system event handler,
// and the hand-over of the online session's players to the statistics service.

#include <cstdint>

#include "generated/default/app/title_app.h"
#include "generated/default/title_function.h"

namespace title {

// The presence context of a user and its values.
inline constexpr uint32_t kPresenceContext = 0x8001;
enum PresenceValue : uint32_t {
    kPresenceFrontEnd = 1,
    kPresencePlaying = 2,
    kPresencePlayingVariant = 3,  // UiManager +284 set
    kPresencePlayingOnline = 4,
    kPresenceWatching = 5,
};

// The system notifications the application handles, and the parameter of a
// connection that was established.
inline constexpr uint32_t kSigninChangedNotification = 10;
inline constexpr uint32_t kConnectionChangedNotification = 0x02000001;
inline constexpr uint32_t kConnectionEstablished = 0x001510F0;

// Sets the presence of every signed-in user from the mode word, the sides the
// UI manager holds and the online state; with a mode above 2 nobody gets one.
void RefreshUserSlots(Guest& g, TitleAppPtr app);
void RefreshUserSlotsFromUi(Guest& g, TitleAppPtr app, uint32_t mode);
// Called by the system event dispatcher with the addresses of the id and
// parameter words.
void AppUiCallback(Guest& g, GuestPtr<be<uint32_t>> id, GuestPtr<be<uint32_t>> parameter, uint32_t context);
// Without a session or a statistics service there is nothing to hand over; a
// member that is not found is sent as id 0.
void CollectSessionMembers(Guest& g);

}  // namespace title
