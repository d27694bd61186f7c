/*
 * Turns the application's mode, the two sides held by the UI manager and the online state into one
 * presence value per signed-in user, and reacts to the system notifications that can change them.
 * A sign-in change recomputes the presence of all user slots, while a lost connection can send the
 * front end back to its title scene. The statistics path is separate: it gathers the ids of the
 * session's members into a temporary block and passes them to the leaderboard service in one
 * virtual call. None of this keeps state of its own; the mode word in the application object is
 * the one value written here.
 */
#include "generated/default/app/app_system_events.h"

#include "generated/default/app/entry_call.h"
#include "generated/default/app/title_app_data.h"
#include "generated/default/core/alloc.h"
#include "generated/default/menus/front_end_flags.h"
#include "generated/default/online/leaderboard_service.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session_base.h"
#include "generated/default/sdk/xapi/xapi_session.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_modes.h"
#include "generated/default/users/user_manager.h"

namespace title {

namespace {

constexpr int32_t kUserCount = 4;
constexpr uint32_t kPresenceModeLimit = 2;
constexpr uint32_t kIdSize = 8;
// Larger member counts ask for the largest block, which the allocator refuses.
constexpr int32_t kMaxIdCount = 0x1FFFFFFF;

OnlineManagerPtr OnlineManagerOf(Guest& g) { return OnlineManagerPtr(GetOnlineManager(g)); }

// The tests run from the most general to the most specific. A user on neither side is watching, so
// with sides 0 and 1 user 2 gets the watching value even during an online match. A missing online
// manager counts as state 0, which falls through to the offline values.
uint32_t PresenceOf(Guest& g, uint32_t mode, int32_t user) {
    if (mode == kAppFrontEnd) return kPresenceFrontEnd;
    GuestPtr<UiManager> ui = GetUiManager(g);
    const bool plays = ui && (int32_t(ui->controller[0]) == user || int32_t(ui->controller[1]) == user);
    if (!plays) return kPresenceWatching;
    OnlineManagerPtr om = OnlineManagerOf(g);
    const int32_t state = om ? int32_t(uint32_t(om->state)) : 0;
    if (state > 0 && state != int32_t(kOnlineStatsOnly)) return kPresencePlayingOnline;
    return ui->versus_flag != 0 ? kPresencePlayingVariant : kPresencePlaying;
}

}  // namespace

void RefreshUserSlots(Guest& g, TitleAppPtr app) {
    for (int32_t user = 0; user < kUserCount; ++user) {
        if (GetUserState(g, user) == 0) continue;
        // The unsigned cast makes a negative mode a huge number, so -1 fails the limit test just
        // as 3 does.
        const uint32_t mode = uint32_t(int32_t(app->mode));
        if (mode > kPresenceModeLimit) continue;
        // The platform's answer changes nothing here.
        xapi::UserSetContext(g, uint32_t(user), kPresenceContext, PresenceOf(g, mode, user));
    }
}
TITLE_FUNCTION_SYNTHETIC(RefreshUserSlots);

void RefreshUserSlotsFromUi(Guest& g, TitleAppPtr app, uint32_t mode) {
    // The mode has to be stored first, because RefreshUserSlots reads it back from the application
    // object.
    StoreShared(app->mode, int32_t(mode));
    RefreshUserSlots(g, app);
}
TITLE_FUNCTION_SYNTHETIC(RefreshUserSlotsFromUi);

void AppUiCallback(Guest& g, GuestPtr<be<uint32_t>> id, GuestPtr<be<uint32_t>> parameter, uint32_t) {
    const uint32_t notification = *id;
    if (notification == kSigninChangedNotification) {
        RefreshUserSlots(g, TheTitleApp());
        return;
    }
    if (notification != kConnectionChangedNotification) return;
    if (uint32_t(*parameter) == kConnectionEstablished) return;
    // Lost: only the front end goes back to its title scene, and only when the
    // UI allows it and the title scene is not already up.
    if (int32_t(TheTitleApp()->mode) != kAppFrontEnd) return;
    GuestPtr<UiManager> ui = GetUiManager(g);
    if (!ui || ui->scene_flags_a[1] == 0 || FrontEndHoldFlag() != 0) return;
    CallEntryOf<&ShowTitleScene>(g, ui.address(), title_app_data::kTitleSceneName);
}
TITLE_FUNCTION(0x820cdf68, AppUiCallback);

void CollectSessionMembers(Guest& g) {
    OnlineManagerPtr om = OnlineManagerOf(g);
    if (!om) return;
    const SessionBasePtr session(uint32_t(om->session));
    const uint32_t stats = om->leaderboards;
    if (!session || stats == 0) return;

    const bool ranked = om->ranked != 0;
    // An unranked session reports just the local user, looked up by id in the loop; a ranked one
    // reports each member by position.
    int32_t count = 1;
    if (ranked) count = SessionCountMembers(g, session);
    if (count <= 0) return;
    // Three members take 24 bytes. At 0x20000000 members the 32-bit product would wrap to 0, hence
    // the cap one below that.
    const uint32_t ids = AllocTracked(g, count > kMaxIdCount ? 0xFFFFFFFFu : uint32_t(count) * kIdSize);
    if (ids == 0) return;
    for (int32_t i = 0; i < count; ++i) {
        const GuestPtr<SessionMember> member(
            ranked ? SessionGetMember(g, session, i)
                   : SessionFindMemberById(g, session, uint32_t(int32_t(om->user_index))));
        Store64(ids + kIdSize * uint32_t(i), member ? uint64_t(member->xuid) : 0);
    }

    uint32_t kind = 0;
    uint32_t flag = 0;
    uint32_t kind_count = 0;
    // A stats-only session sends no kind and no flag: both addresses stay 0 and the count passed
    // is 0.
    if (SessionIsStatsOnly(g, session) == 0) {
        kind = AllocTracked(g, 4);
        flag = AllocTracked(g, 4);
        if (kind != 0 && flag != 0) {
            Store32(kind, ranked ? 2 : 1);
            Store32(flag, 1);
            kind_count = 1;
        }
    }
    CallVirtual(g, stats, kReadPlayerStatsSlot, uint32_t(count), ids, kind_count != 0 ? Load32(kind) : 0,
                kind_count, flag);
    // The id block and the flag word are valid just for the duration of the call above.
    FreeTracked(g, ids);
    FreeTracked(g, kind);
    FreeTracked(g, flag);
}
TITLE_FUNCTION_SYNTHETIC(CollectSessionMembers);

}  // namespace title
