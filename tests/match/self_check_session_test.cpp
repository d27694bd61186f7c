// The driver's self-check over the real input log and session exchange: a
// match in snapshot mode 2 takes its frames from a networked log whose peer
// sends its pad over an in-memory link. Every self-check rewinds the step
// index; the session then moves the log's base with it, and the live run must
// find its frames again afterwards.

#include <gtest/gtest.h>

#include "generated/default/app/input_exchange.h"
#include "generated/default/app/match_input_log.h"
#include "generated/default/app/network_session.h"
#include "generated/default/match/driver_calls.h"
#include "generated/default/match/driver_data.h"
#include "generated/default/match/match_driver.h"
#include "generated/default/snapshots/snapshot_store.h"
#include "tests/match/driver_world.h"
#include "tests/support/match_input_world.h"
#include "tests/support/session_peer_link.h"

namespace test {
namespace {

using namespace title;
namespace mil = title::match_input_log;

class SelfCheckSessionTest : public DriverWorld {
  protected:
    SelfCheckSessionTest() {
        Patch(driver_calls::kIsInputFrameReady, &TranslatedEntry<&IsMatchInputFrameComplete>);
        Patch(driver_calls::kTakeInputFrame, &TranslatedEntry<&TakeMatchInputFrame>);
        Patch(driver_calls::kPeekInputFrame, &TranslatedEntry<&PeekMatchInputFrame>);
    }
};

TEST_F(SelfCheckSessionTest, TheLiveRunGoesOnAfterEverySelfCheck) {
    MatchInputWorld world(guest());
    SessionPeerLinkPair link({});
    // This side is the host, the peer the guest; the peer's own match is
    // stood in for by one that follows this one's step and replay.
    MatchInputPeer host = world.AddPeer(0, true, 10, 30, true);
    const MatchInputPeer peer = world.AddPeer(6, false, 30, 10, false);
    link.SetPeerPosition(0, 1);
    link.SetPeerPosition(1, 0);
    StartMatch(2);
    host.match = match.address();
    Store32(driver_data::kTitleAppInputLog, host.log);
    const GuestPtr<Match> mirror(peer.match);
    const GuestPtr<MatchSnapshotStore> store(match->snapshot_store);
    const GuestPtr<MatchSnapshotStore> mirror_store(peer.store);
    const uint32_t out = Alloc(16);

    int32_t peer_next = 1;  // the next frame the peer's driver takes
    int32_t self_checks = 0;
    uint8_t was_pending = 0;
    constexpr int32_t kSteps = 450;
    for (int32_t tick = 0; tick < 4 * kSteps && int32_t(match->step_index) < kSteps; ++tick) {
        link.Tick();
        link.SetCurrentEnd(0);
        world.MakeCurrent(host);
        UpdateNetworkSession(guest(), host.log, step_length, world.pad_table());
        if (IsMatchInputRunning(guest(), host.log) != 0) Frame();
        if (store->restore_pending != 0 && was_pending == 0) ++self_checks;
        was_pending = store->restore_pending;

        mirror->step_index = match->step_index;
        mirror_store->restore_pending = store->restore_pending;
        link.SetCurrentEnd(1);
        world.MakeCurrent(peer);
        const int32_t base_before = int32_t(Load32(peer.log + mil::kBase));
        UpdateNetworkSession(guest(), peer.log, step_length, world.pad_table());
        if (int32_t(Load32(peer.log + mil::kBase)) != base_before)
            peer_next = int32_t(Load32(peer.log + mil::kBase));
        while (IsMatchInputRunning(guest(), peer.log) != 0 && peer_next <= int32_t(match->step_index) &&
               peer_next <= int32_t(Load32(peer.log + mil::kHighest)) &&
               IsMatchInputFrameComplete(guest(), peer.log, peer_next) != 0) {
            TakeMatchInputFrame(guest(), out, peer.log, peer_next);
            ++peer_next;
        }
    }
    world.MakeCurrent(host);
    Store32(kTitleAppMatch, match.address());
    EXPECT_GE(int32_t(match->step_index), kSteps)
        << "the match stalled; first unconfirmed step " << int32_t(match->first_unconfirmed_step);
    EXPECT_GE(self_checks, 4);
}

}  // namespace
}  // namespace test
