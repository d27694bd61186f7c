// The per-frame input step: sampling at the input period, pauses, restores,
// pad binding, and two peers playing over a lossy link.

#include "generated/default/app/network_session.h"

#include <gtest/gtest.h>

#include "generated/default/app/app_data.h"
#include "generated/default/app/input_exchange.h"
#include "generated/default/app/match_input_log.h"
#include "generated/default/match/match_record.h"
#include "generated/default/snapshots/snapshot_store.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/users/game_pad.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/match_input_world.h"
#include "tests/support/session_peer_link.h"

namespace {

using namespace title;
namespace mil = title::match_input_log;

class NetworkSessionTest : public test::GuestFixture {
  protected:
    NetworkSessionTest() : world_(guest()) { period_ = LoadF32(app_data::kInputPeriod); }
    void Step(const test::MatchInputPeer& p, float dt) {
        UpdateNetworkSession(guest(), p.log, dt, world_.pad_table());
    }
    int32_t Word(const test::MatchInputPeer& p, uint32_t offset) { return int32_t(Load32(p.log + offset)); }

    test::MatchInputWorld world_;
    float period_ = 0.0f;
};

TEST_F(NetworkSessionTest, OfflineSamplingRecordsOneFramePerPeriodAndCarriesTheRest) {
    const auto p = world_.AddPeer(1, true, 0, 0, true);
    Store8(p.log + mil::kBound, 1);  // bound already, clock at 0
    Step(p, 2.5f * period_);
    EXPECT_EQ(Word(p, mil::kNextLocalFrame), 3);
    EXPECT_EQ(Word(p, mil::kHighest), 2);
    EXPECT_EQ(IsMatchInputFrameComplete(guest(), p.log, 2), 1u);
    EXPECT_NEAR(LoadF32(p.log + mil::kSampleClock), 0.5f * period_, 1e-6f);
}

TEST_F(NetworkSessionTest, FirstCallSamplesAtOnceWithNeutralInputForUnboundControllers) {
    const auto p = world_.AddPeer(1, true, 0, 0, true);
    GuestPtr<UiManager>(world_.ui_manager())->controller[0] = 99;  // no controller: no pad
    Step(p, 0.001f);
    EXPECT_EQ(Load32(p.log + mil::kPadObject0), 0u);
    EXPECT_EQ(Word(p, mil::kNextLocalFrame), 2);
    const uint32_t out = Alloc(16);
    EXPECT_EQ(LoadMatchInputFrame(PeekMatchInputFrame(guest(), out, p.log, 1)),
              (MatchInputFrame{1, {1, 0}, {{0, 0, 0}, {0, 0, 0}}}));
}

TEST_F(NetworkSessionTest, PausedMatchRecordsNothingAndSaysSo) {
    test::SessionPeerLinkPair link({});
    const auto p = world_.AddPeer(0, false, 0, 0, true);
    Store8(p.log + mil::kRunning, 1);
    Store8(p.log + mil::kHandshakeSeen, 1);
    Store8(p.match + 381, 1);
    Step(p, 3.0f * period_);
    EXPECT_EQ(Word(p, mil::kNextLocalFrame), 1);
    EXPECT_EQ(Word(p, mil::kHighest), 1);
    EXPECT_EQ(IsMatchInputFrameComplete(guest(), p.log, 1), 0u);
    ASSERT_FALSE(link.Sent(0).empty());
    EXPECT_EQ(link.Sent(0).back().size(), 9u);
    EXPECT_EQ(link.Sent(0).back()[8], 1);  // paused
}

TEST_F(NetworkSessionTest, RestoreMovesTheFrameCountersAndSamplesNothing) {
    const auto p = world_.AddPeer(1, true, 0, 0, true);
    GuestPtr<Match>(p.match)->step_index = 40;
    GuestPtr<MatchSnapshotStore>(p.store)->restore_pending = 1;
    Step(p, 3.0f * period_);
    EXPECT_EQ(Word(p, mil::kNextLocalFrame), 41);
    EXPECT_EQ(Word(p, mil::kBase), 41);
    EXPECT_EQ(Word(p, mil::kHighest), 1);
    EXPECT_EQ(LoadF32(p.log + mil::kSampleClock), period_);
}

// A self-check replay rewinds the match's step index far behind the log; the
// frames already recorded, taken or sent must stay as they are for the live
// run that follows the replay.
TEST_F(NetworkSessionTest, ARestoreBehindTheLogMovesNothingBack) {
    const auto p = world_.AddPeer(1, true, 0, 0, true);
    Store8(p.log + mil::kBound, 1);
    Step(p, 6.5f * period_);  // frames 1 to 6
    const uint32_t out = Alloc(16);
    for (int32_t f = 1; f <= 3; ++f) TakeMatchInputFrame(guest(), out, p.log, f);
    GuestPtr<Match>(p.match)->step_index = 0;
    GuestPtr<MatchSnapshotStore>(p.store)->restore_pending = 1;
    Step(p, 3.0f * period_);
    EXPECT_EQ(Word(p, mil::kNextLocalFrame), 7);
    EXPECT_EQ(Word(p, mil::kBase), 4);
    for (int32_t f = 4; f <= 6; ++f) EXPECT_EQ(IsMatchInputFrameComplete(guest(), p.log, f), 1u) << f;
    EXPECT_EQ(LoadMatchInputFrame(TakeMatchInputFrame(guest(), out, p.log, 4)).frame, 4);
}

TEST_F(NetworkSessionTest, TwoPeersOverALossyLinkTakeTheSameFrames) {
    test::LinkSchedule schedule;
    schedule.loss = 0.3;
    schedule.duplicate = 0.2;
    schedule.max_delay = 4;
    schedule.seed = 73;
    test::SessionPeerLinkPair link(schedule);
    // Host: local member first, so its peer is at position 1; the guest the other way round.
    const test::MatchInputPeer peers[2] = {world_.AddPeer(0, true, 10, 30, true),
                                           world_.AddPeer(6, false, 30, 10, false)};
    link.SetPeerPosition(0, 1);
    link.SetPeerPosition(1, 0);
    // Real pads on controllers 0 and 1 whose sticks move every step, so each
    // frame carries inputs of its own.
    CreateGamePads(guest(), GuestPtr<GuestPtr<GamePad>>(world_.pad_table()));
    const uint32_t out = Alloc(16);
    std::vector<MatchInputFrame> taken[2];
    int32_t next[2] = {1, 1};
    for (int32_t tick = 0; tick < 20000 && (next[0] <= 500 || next[1] <= 500); ++tick) {
        link.Tick();
        for (int32_t s = 0; s < 2; ++s) {
            link.SetCurrentEnd(s);
            world_.MakeCurrent(peers[s]);
            GuestPtr<GamePad> pad(Load32(world_.pad_table() + 4 * uint32_t(s)));
            pad->state.gamepad.thumb_lx = int16_t((tick * 997 + s * 12000) % 65536 - 32768);
            pad->state.gamepad.thumb_ly = int16_t((tick * 463 + s * 7000) % 65536 - 32768);
            Step(peers[s], period_ * 1.01f);
            while (next[s] <= 500 && IsMatchInputRunning(guest(), peers[s].log) != 0 &&
                   IsMatchInputFrameComplete(guest(), peers[s].log, next[s]) != 0 &&
                   next[s] <= Word(peers[s], mil::kHighest)) {
                taken[s].push_back(
                    LoadMatchInputFrame(TakeMatchInputFrame(guest(), out, peers[s].log, next[s])));
                ++next[s];
            }
        }
    }
    DestroyGamePads(guest(), GuestPtr<GuestPtr<GamePad>>(world_.pad_table()));
    ASSERT_EQ(taken[0].size(), 500u);
    ASSERT_EQ(taken[1].size(), 500u);
    int32_t moving = 0;
    for (const MatchInputFrame& f : taken[0]) moving += (f.pad[0].axis0 | f.pad[1].axis0) != 0 ? 1 : 0;
    EXPECT_GT(moving, 100);
    for (size_t i = 0; i < 500; ++i) {
        EXPECT_EQ(taken[0][i], taken[1][i]) << "frame " << i + 1;
        EXPECT_EQ(taken[0][i].frame, int32_t(i + 1));
        EXPECT_EQ(taken[0][i].present[0] + taken[0][i].present[1], 2);
    }
}

}  // namespace
