#include "generated/default/online/online_session.h"

namespace title {

uint32_t SessionGetMember(Guest&, GuestPtr<OnlineSessionBase> session, int32_t i) {
    if (i < 0) return 0;
    const uint32_t node = PointerQueueNodeAt(session.At(&OnlineSessionBase::members), uint32_t(i));
    return node != 0 ? uint32_t(GuestPtr<PointerQueueNode>(node)->value) : 0;
}
TITLE_FUNCTION_SYNTHETIC(SessionGetMember);

}  // namespace title
