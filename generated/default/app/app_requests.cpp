// The nine posters of the application requests (app_requests.h).

#include "generated/default/app/app_requests.h"

#include <cstring>

#include "generated/default/app/app_requests_data.h"
#include "generated/default/app/request_list.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/users/title_lock.h"

namespace title {

namespace {

using namespace app_requests_data;
using RequestPtr = GuestPtr<AppRequestRecord>;

// The queue's own copy of the caller's member block; 0 when it could not be
// allocated. A null block leaves the copy zero-filled.
uint32_t CopyMember(Guest& g, uint32_t block) {
    const uint32_t copy = AllocTracked(g, kAppRequestMemberSize);
    if (copy == 0) return 0;
    std::memset(GuestToHost(copy), 0, kAppRequestMemberSize);
    // The caller's block must have 80 readable bytes. Once the poster returns the caller may
    // change or release it, since the request refers only to the copy.
    if (block != 0) std::memcpy(GuestToHost(copy), GuestToHost(block), kAppRequestMemberSize);
    return copy;
}

// Queues one record of `kind` under the request lock; `fill` writes its
// payload. The lock is held across the allocations and the copy, so requests
// queue in the order their posters took it.
template <class Fill>
void PostRequest(Guest& g, TitleAppPtr app, uint32_t kind, Fill fill) {
    // The same lock ProcessAppRequests holds for its whole pass, so a post from another thread
    // waits until that pass ends.
    const uint32_t lock = app->request_lock;
    Lock(g, lock, 1);
    const uint32_t record = AllocTracked(g, sizeof(AppRequestRecord));
    if (record != 0) {
        // Clearing also serves the failure path below: member is then either the copy that fill
        // made or 0, never leftover memory.
        std::memset(GuestToHost(record), 0, sizeof(AppRequestRecord));
        RequestPtr request(record);
        request->kind = kind;
        // The payload is complete before the record joins the queue. Running fill here, inside the
        // call, also keeps the posters' by-reference captures valid.
        fill(request);
        if (ListPushBack(g, app.At(&TitleApp::requests), record) == 0) {
            // Not queued: nothing would ever free it.
            FreeTracked(g, uint32_t(request->member));
            FreeTracked(g, record);
        }
    }
    Unlock(g, lock);
}

}  // namespace

void PostAppRequest0(Guest& g, TitleAppPtr app, uint32_t from, uint32_t to) {
    // Printed before the lock is taken, so lines from several threads can appear in another order
    // than their requests queue, and a request that is later lost still leaves its line.
    DebugPrintf(g, kPostFormats[kAppRequestFlow], from, to);
    // Leaving state 8 for state 9 is stored as first 8, second 9, the pair HandleFlow tests for
    // the match end.
    PostRequest(g, app, kAppRequestFlow, [&](RequestPtr r) {
        r->first = from;
        r->second = to;
    });
}
TITLE_FUNCTION(0x820cfd08, PostAppRequest0);

void PostAppRequest1(Guest& g, TitleAppPtr app, uint32_t value) {
    DebugPrintf(g, kPostFormats[kAppRequestOnline], value);
    PostRequest(g, app, kAppRequestOnline, [&](RequestPtr r) { r->value = value; });
}
TITLE_FUNCTION(0x820cfda0, PostAppRequest1);

void PostAppRequest2(Guest& g, TitleAppPtr app, uint32_t member) {
    DebugPrintf(g, kPostFormats[kAppRequestMemberAdded]);
    // If the copy fails the request is still queued with member 0, and the list 1 callbacks
    // receive that 0.
    PostRequest(g, app, kAppRequestMemberAdded, [&](RequestPtr r) { r->member = CopyMember(g, member); });
}
TITLE_FUNCTION(0x820cfe30, PostAppRequest2);

void PostAppRequest3(Guest& g, TitleAppPtr app, uint32_t member) {
    DebugPrintf(g, kPostFormats[kAppRequestMemberLeaving]);
    // With member 0 the list 2 callbacks still run, but HandleMemberLeaving shows no scene.
    PostRequest(g, app, kAppRequestMemberLeaving, [&](RequestPtr r) { r->member = CopyMember(g, member); });
}
TITLE_FUNCTION(0x820cfef8, PostAppRequest3);

void PostAppRequest4(Guest& g, TitleAppPtr app, uint32_t member, uint8_t flag) {
    DebugPrintf(g, kPostFormats[kAppRequestMemberValue], uint32_t(flag));
    PostRequest(g, app, kAppRequestMemberValue, [&](RequestPtr r) {
        r->member = CopyMember(g, member);
        r->flag = flag;
    });
}
TITLE_FUNCTION(0x820cffc0, PostAppRequest4);

void PostAppRequest5(Guest& g, TitleAppPtr app) {
    DebugPrintf(g, kPostFormats[kAppRequestLocalUser]);
    // The record carries nothing but its kind; the handler reads the user index when it runs, not
    // as it was at posting.
    PostRequest(g, app, kAppRequestLocalUser, [](RequestPtr) {});
}
TITLE_FUNCTION(0x820d0090, PostAppRequest5);

void PostAppRequest6(Guest& g, TitleAppPtr app, uint64_t online_id, uint32_t count, uint32_t flag,
                     uint64_t value) {
    DebugPrintf(g, kPostFormats[kAppRequestRank], count, flag);
    PostRequest(g, app, kAppRequestRank, [&](RequestPtr r) {
        r->online_id = online_id;
        // Stored as signed, so 0xFFFFFFFF becomes -1 and falls below the achievement's floor of 3.
        r->count = int32_t(count);
        r->flag_word = flag;
        r->wide_value = value;
    });
}
TITLE_FUNCTION(0x820d0130, PostAppRequest6);

void PostAppRequest7(Guest& g, TitleAppPtr app) {
    DebugPrintf(g, kPostFormats[kAppRequestConnectionLost]);
    // No payload here either: whether the user counts as signed out is decided at handling time.
    PostRequest(g, app, kAppRequestConnectionLost, [](RequestPtr) {});
}
TITLE_FUNCTION(0x820d01d8, PostAppRequest7);

void PostAppRequest8(Guest& g, TitleAppPtr app, uint32_t scene_index) {
    DebugPrintf(g, kPostFormats[kAppRequestScene], scene_index);
    // The index is not checked here. A 6 is queued like any other and ignored when handled.
    PostRequest(g, app, kAppRequestScene, [&](RequestPtr r) { r->scene_index = int32_t(scene_index); });
}
TITLE_FUNCTION(0x820d0278, PostAppRequest8);

}  // namespace title
