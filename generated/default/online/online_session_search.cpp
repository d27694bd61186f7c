// Session search, the quality probe of its results and invitations: places
// the manager calls, empty until the search is built. The manager's virtual
// table and the notification registration already point here.

#include "generated/default/online/online_manager.h"

namespace title {

void StartSessionSearch(Guest&, OnlineManagerPtr, uint32_t, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(StartSessionSearch);

void JoinSearchResult(Guest&, OnlineManagerPtr, int32_t) {}
TITLE_FUNCTION_SYNTHETIC(JoinSearchResult);

void ProbeSearchResults(Guest&, OnlineManagerPtr) {}
TITLE_FUNCTION_SYNTHETIC(ProbeSearchResults);

void AcceptInvitation(Guest&, OnlineManagerPtr, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(AcceptInvitation);

void ShowFriendsList(Guest&, OnlineManagerPtr) {}
TITLE_FUNCTION_SYNTHETIC(ShowFriendsList);

void UpdateSessionSearch(Guest&, OnlineManagerPtr) {}
TITLE_FUNCTION_SYNTHETIC(UpdateSessionSearch);

void JoinAcceptedInvitation(Guest&, OnlineManagerPtr) {}

void HandleOnlineNotification(Guest&, uint32_t, uint32_t, uint32_t) {}
TITLE_FUNCTION_SYNTHETIC(HandleOnlineNotification);

void CloseSearchEvent(Guest&, uint32_t) {}

}  // namespace title
