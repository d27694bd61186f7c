/*
 * Awards an achievement to the players on one side of the court by working out which users they
 * are and queueing one award for each. Without an online session the users come from the
 * controller assignments; with one they come from the session members, picked by the side each UI
 * player chose. Both paths end in QueueUserAchievement, which drops negative users, so neither
 * path checks for them.
 */
#include "generated/default/app/achievements.h"

#include "generated/default/core/assert.h"
#include "generated/default/core/system_services.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_session.h"
#include "generated/default/ui/ui_manager.h"

namespace title {

namespace {
constexpr uint32_t kQueueAchievementUnlockSlot = 1;

// The side player 0 or 1 plays (0 or 1; 2: none), -1 without a manager or word.
int32_t SideChoice(GuestPtr<UiManager> ui, uint32_t player) {
    // side_choice holds the address of the side word, not the side, hence the second load. The -1
    // fallback equals neither side 0 nor side 1, so the award loop skips that player.
    const uint32_t word = ui ? uint32_t(ui->side_choice[player]) : 0;
    return word != 0 ? int32_t(Load32(word)) : -1;
}
}  // namespace

void AwardSideAchievement(Guest& g, int32_t side, int32_t achievement) {
    Assert(g, side == 0 || side == 1);
    const uint32_t manager = GetOnlineManager(g);
    const uint32_t session = manager != 0 ? uint32_t(GuestPtr<OnlineManager>(manager)->session) : 0;
    if (session == 0) {
        for (int32_t player = 0; player < 2; ++player)
            QueueUserAchievement(g, GetControllerForSide(g, side, player), achievement);
        return;
    }
    GuestPtr<UiManager> ui = GetUiManager(g);
    for (uint32_t player = 0; player < 2; ++player) {
        if (SideChoice(ui, player) != side) continue;
        GuestPtr<SessionMember> member(
            SessionGetMember(g, GuestPtr<OnlineSessionBase>(session), int32_t(player)));
        // A session shorter than the two players has no member to serve.
        if (member && member->local != 0)
            QueueUserAchievement(g, int32_t(uint32_t(member->user_index)), achievement);
    }
}
TITLE_FUNCTION(0x820cd420, AwardSideAchievement);

void QueueUserAchievement(Guest& g, int32_t user, int32_t achievement) {
    if (user < 0) return;
    const uint32_t worker = CreateOnlineTaskWorker(g);
    // Without a worker the award is dropped; nothing here keeps it for a later try.
    if (worker == 0) return;
    CallVirtual(g, worker, kQueueAchievementUnlockSlot, user, achievement);
}
TITLE_FUNCTION_SYNTHETIC(QueueUserAchievement);

}  // namespace title
