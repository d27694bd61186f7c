#include "generated/default/online/online_manager.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/online/online_data.h"

namespace title {

uint32_t GetOnlineManager(Guest& g) {
    uint32_t manager = Load32(online_data::kOnlineManagerInstance);
    if (manager != 0) return manager;
    GuestPtr<OnlineManager> m(AllocTracked(g, sizeof(OnlineManager)));
    if (m) {
        std::memset(m.get(), 0, sizeof(OnlineManager));
        m->user_index = -1;
        m->candidate = -1;
    }
    Store32(online_data::kOnlineManagerInstance, m.address());
    return m.address();
}
TITLE_FUNCTION(0x820f1328, GetOnlineManager);

}  // namespace title
