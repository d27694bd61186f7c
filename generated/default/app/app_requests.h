#pragma once
// Requests handed to the application from any thread: nine posters, reached
// through the application object's table, each queue one 56-byte record under
// the request lock; the render thread's UI frame hook empties the queue once a
// frame, handling every record by its kind and freeing it.

#include <cstddef>
#include <cstdint>

#include "generated/default/app/title_app.h"
#include "generated/default/title_function.h"

namespace title {

enum AppRequestKind : uint32_t {
    kAppRequestFlow = 0,           // (state left, state entered)
    kAppRequestOnline = 1,         // 0: message scene, else the online manager's probe
    kAppRequestMemberAdded = 2,    // member copy
    kAppRequestMemberLeaving = 3,  // member copy
    kAppRequestMemberValue = 4,    // member copy, flag
    kAppRequestLocalUser = 5,
    kAppRequestRank = 6,  // online id, count, flag, value
    kAppRequestConnectionLost = 7,
    kAppRequestScene = 8,  // scene index 0..5
    kAppRequestKindCount = 9,
};

constexpr uint32_t kAppRequestMemberSize = 80;  // a SessionMember copy

// Bytes a kind does not use stay 0.
struct AppRequestRecord {
    be<uint32_t> kind;
    be<uint32_t> first;   // kind 0
    be<uint32_t> second;  // kind 0
    be<uint32_t> value;   // kind 1
    be<uint32_t> member;  // kinds 2, 3, 4: the queue's own 80-byte copy, or 0
    uint8_t flag;         // kind 4
    uint8_t pad21[3];
    be<uint64_t> online_id;   // kind 6
    be<int32_t> count;        // kind 6
    be<uint32_t> flag_word;   // kind 6
    be<uint64_t> wide_value;  // kind 6
    be<int32_t> scene_index;  // kind 8
    be<uint32_t> reserved52;
};
static_assert(sizeof(AppRequestRecord) == 56);
static_assert(offsetof(AppRequestRecord, member) == 16 && offsetof(AppRequestRecord, flag) == 20);
static_assert(offsetof(AppRequestRecord, online_id) == 24 && offsetof(AppRequestRecord, count) == 32);
static_assert(offsetof(AppRequestRecord, flag_word) == 36 && offsetof(AppRequestRecord, wide_value) == 40);
static_assert(offsetof(AppRequestRecord, scene_index) == 48);

// The posters (slots 1 to 9 of the application object's table). A record or
// node that cannot be allocated loses the request; a member block that cannot
// be allocated leaves 0 in the record.
void PostAppRequest0(Guest& g, TitleAppPtr app, uint32_t from, uint32_t to);
void PostAppRequest1(Guest& g, TitleAppPtr app, uint32_t value);
void PostAppRequest2(Guest& g, TitleAppPtr app, uint32_t member);
void PostAppRequest3(Guest& g, TitleAppPtr app, uint32_t member);
void PostAppRequest4(Guest& g, TitleAppPtr app, uint32_t member, uint8_t flag);
void PostAppRequest5(Guest& g, TitleAppPtr app);
void PostAppRequest6(Guest& g, TitleAppPtr app, uint64_t online_id, uint32_t count, uint32_t flag,
                     uint64_t value);
void PostAppRequest7(Guest& g, TitleAppPtr app);
void PostAppRequest8(Guest& g, TitleAppPtr app, uint32_t scene_index);

// Handles and frees every queued request, those that its own callbacks post
// included, holding the request lock for the whole pass. The member copies go
// to the callbacks and are not freed here.
void ProcessAppRequests(Guest& g, TitleAppPtr app);

}  // namespace title
