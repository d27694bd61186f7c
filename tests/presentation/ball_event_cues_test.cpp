// Scoring plays and recoveries update the statistics and request the stat
// award; ball events fire their cues, clip and overlay, keep the holder's team
// counters and request the counters' awards.

#include "generated/default/presentation/ball_event_cues.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "generated/default/app/achievements.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/match/match_record.h"
#include "generated/default/presentation/feed_data.h"
#include "generated/default/presentation/presentation_objects.h"
#include "generated/default/presentation/side_figure_controller.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/sdk/crt/crt_random.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/team_record.h"
#include "runtime/cpu/function_table.h"
#include "tests/presentation/feed_world.h"

namespace {

using namespace title;
namespace fd = title::feed_data;
namespace po = title::presentation_objects;
using StartList = std::vector<test::CueStart>;
using Awards = std::vector<std::pair<int32_t, int32_t>>;

// These tests call the score, rebound and match event functions directly and compare the cues
// started, the side figure clips, the overlays, the award requests and the stored counters.
// Awards, clips and overlay construction are replaced by functions that log their arguments in
// these globals, while statistics and team counters live in real guest records. An event finds its
// team from the ball's holder slot through the slot's player, and its end from the ball's
// position, so the fixture links that whole chain first. Logs can be cleared in the middle of a
// test, but counters and statistics carry on until a test rewrites them.
Awards g_awards;
// Each entry pairs the guest address of the figure with the clip asked of it, so a test can tell
// which end's figure was used.
std::vector<std::pair<uint32_t, int32_t>> g_clips;
std::vector<std::pair<int32_t, int32_t>> g_overlays;  // kind, end

void BeFakeAward(Guest&, int32_t side, int32_t code) { g_awards.emplace_back(side, code); }
TITLE_FUNCTION_SYNTHETIC(BeFakeAward);
void BeFakeClip(Guest&, uint32_t figure, int32_t clip) { g_clips.emplace_back(figure, clip); }
TITLE_FUNCTION_SYNTHETIC(BeFakeClip);
// Stands in for the constructor: it logs the kind and end, and gives the object a usable table so
// the fixture can later destroy it by a virtual call.
uint32_t BeFakeConstruct(Guest&, PresentationObjectPtr o, int32_t kind, int32_t end, float, float, float,
                         float, uint8_t) {
    g_overlays.emplace_back(kind, end);
    o->vtable = po::kBaseVtable;
    return o.address();
}
TITLE_FUNCTION_SYNTHETIC(BeFakeConstruct);

class BallEventCues : public test::FeedWorld {
  protected:
    BallEventCues() {
        Fake(GuestAddressOf<&AwardSideAchievement>(), &TranslatedEntry<&BeFakeAward>);
        Fake(GuestAddressOf<&PlaySideFigureClip>(), &TranslatedEntry<&BeFakeClip>);
        Fake(GuestAddressOf<&ConstructOverlayObject>(), &TranslatedEntry<&BeFakeConstruct>);
        g_awards.clear();
        g_clips.clear();
        g_overlays.clear();
        // The statistics read through Stats live in this block, so it has to exist before any
        // score or rebound is recorded.
        CreateSharedRecordBlock(guest());

        team = New<Team>();
        // Side 1 is the first number in the award pairs that the tests expect.
        team->side = 1;
        player = New<Player>();
        player->team = team.address();
        slot = New<PlayerSlot>();
        slot->player = player.address();
        // Slot pointers are 4 bytes each, so this fills slot 3, the one named as the ball's holder
        // below.
        Store32(kTitleAppSlotPointers + 4 * 3, slot.address());
        state = New<BallState>();
        ball = New<Ball>();
        ball->position_record = state.address();
        ball->holder_slot = 3;
        session = New<MatchSession>();
        session->ball = ball.address();
        // The ball and the session share one state record, so a position written through state is
        // seen by either route.
        session->ball_state = state.address();
        Store32(kTitleAppMatchSession, session.address());
        figures[0] = Alloc(sizeof(SideFigureController));
        figures[1] = Alloc(sizeof(SideFigureController));
        RegisterSideFigure(guest(), 0, figures[0]);
        RegisterSideFigure(guest(), 1, figures[1]);
    }
    ~BallEventCues() override {
        for (uint32_t i = 0; i < fd::kOverlaySlotCount; ++i) {
            // Overlays made during the test are destroyed through virtual slot 0 and their slots
            // zeroed. This comes before the globals and functions are put back, while everything
            // the objects were built with is still in place.
            if (const uint32_t o = Load32(fd::kOverlaySlots + 4 * i)) CallVirtual(guest(), o, 0, 1u);
            Store32(fd::kOverlaySlots + 4 * i, 0);
        }
        // The registrations and global pointers refer to this fixture's objects, so they are
        // cleared to keep the next test from following them.
        RegisterSideFigure(guest(), 0, 0);
        RegisterSideFigure(guest(), 1, 0);
        Store32(kTitleAppSlotPointers + 4 * 3, 0);
        Store32(kTitleAppMatchSession, 0);
        DestroySharedRecordBlock(guest());
        for (auto it = fakes_.rbegin(); it != fakes_.rend(); ++it)
            tern::runtime::OverrideFunction(it->first, it->second);
    }

    SharedRecord28Ptr Stats(int32_t player) { return SharedRecord28Ptr(GetSharedRecord28(guest(), player)); }
    // Empties only the logs; the team's counters and the players' statistics keep their values.
    void Clear() {
        ResetFeed();
        g_awards.clear();
        g_clips.clear();
        g_overlays.clear();
    }
    // Counter 0 is the streak of scoring events, counter 1 the run of threes, and counter 2 the
    // tally of events 3 and 4.
    int32_t Counter(int i) const { return team->cue_counters[i]; }

    GuestPtr<Team> team;
    GuestPtr<Player> player;
    GuestPtr<PlayerSlot> slot;
    GuestPtr<BallState> state;
    GuestPtr<Ball> ball;
    GuestPtr<MatchSession> session;
    uint32_t figures[2] = {};

  private:
    void Fake(uint32_t address, PPCFunc* fn) {
        fakes_.emplace_back(address, tern::runtime::OverrideFunction(address, fn));
    }
    std::vector<std::pair<uint32_t, PPCFunc*>> fakes_;
};

TEST_F(BallEventCues, AScoreAddsThePointsAndFiresItsCue) {
    // The arguments are scorer, assisting player and points. An assisting player of -1 means none,
    // so the loop below finds no assist for anyone.
    RecordScoreAndFireCue(guest(), 4, -1, 3);
    EXPECT_EQ(int32_t(Stats(4)->points), 3);
    for (int32_t p = 0; p < 20; ++p) EXPECT_EQ(int32_t(Stats(p)->assists), 0);
    EXPECT_EQ(Starts(), StartList{Primary(fd::kThreePointCueName)});

    Clear();
    RecordScoreAndFireCue(guest(), 4, 7, 5);  // no cue for a value outside 1 to 3
    // The points are still added although no cue fires: 3 + 5 = 8.
    EXPECT_EQ(int32_t(Stats(4)->points), 8);
    EXPECT_EQ(int32_t(Stats(7)->assists), 1);
    EXPECT_TRUE(Starts().empty());
}

TEST_F(BallEventCues, ACountedRecoveryCompletingTheStatsRequestsTheStatAward) {
    Stats(2)->points = 10;
    Stats(2)->assists = 10;
    Stats(2)->rebounds = 9;
    // With a first argument of 0 the rebound is not counted, so the statistic stays at 9 and no
    // award is asked for, yet the cue still fires.
    RecordReboundAndFireCue(guest(), 0, 2);
    EXPECT_EQ(int32_t(Stats(2)->rebounds), 9);
    EXPECT_EQ(Starts(), StartList{Primary(fd::kReboundCueName)});
    EXPECT_TRUE(g_awards.empty());
    RecordReboundAndFireCue(guest(), 1, 2);
    EXPECT_EQ(int32_t(Stats(2)->rebounds), 10);
    // The counted rebound brings the third statistic to 10, and with all three at 10 the award
    // with code 7 is requested.
    EXPECT_EQ(g_awards, (Awards{{1, 7}}));
    // Above every threshold, each later play the player takes part in asks again.
    RecordScoreAndFireCue(guest(), 5, 2, 2);
    EXPECT_EQ(g_awards, (Awards{{1, 7}, {1, 7}}));
}

TEST_F(BallEventCues, ARerunStepChangesNoStatisticOrCounter) {
    SetGate(1, true, false);
    RecordScoreAndFireCue(guest(), 4, 1, 2);
    RecordReboundAndFireCue(guest(), 1, 4);
    ChooseAndFireMatchCue(guest(), 3);
    EXPECT_EQ(int32_t(Stats(4)->points), 0);
    EXPECT_EQ(int32_t(Stats(4)->rebounds), 0);
    // Event 3 normally adds to the streak, so a zero here shows that the step was skipped.
    EXPECT_EQ(Counter(0), 0);
    EXPECT_TRUE(Starts().empty());
    EXPECT_TRUE(g_overlays.empty());
}

TEST_F(BallEventCues, EachEventFiresItsCuesClipAndOverlay) {
    struct Case {
        int32_t event;
        StartList cues;
        int32_t clip;     // -1: none
        int32_t overlay;  // 0: none, -1: the drawn kind
    };
    // Events 3, 4 and 5 draw their overlay kind at random, event 6 has the fixed kind 2, and
    // events 1 and 2 have no overlay. Event 7 fires nothing at all.
    const Case cases[] = {
        {1, {Primary(fd::kMadeCueName)}, 1, 0},
        {2, {Primary(fd::kMadeCueName)}, 2, 0},
        {3, {Primary(fd::kEvent3CueName)}, 3, -1},
        {4, {Primary(fd::kEvent4CueName)}, 4, -1},
        {5, {Primary(fd::kEvent5CueName)}, 3, -1},
        {6, {Primary(fd::kMadeCueName), Primary(fd::kThreePointEventCueName)}, 1, 2},
        {7, {}, -1, 0},
    };
    state->position[0] = 5.0f;  // the ball is at end 1
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        Clear();
        // A running follow effect is set up for each case, because every event here, even 7, is
        // expected to clear it.
        Store32(fd::kFollowEffectKind, 4);
        StoreF32(fd::kFollowEffectTimer, 0.5f);
        // The draw is predicted by taking the first number after seeding and then seeding again
        // with the same value. The kind is 4 plus the remainder by 4, so it lies between 4 and 7;
        // a draw of 10 would give 6.
        crt::Srand(7);
        const int32_t kind = 4 + crt::Rand() % 4;
        crt::Srand(7);
        ChooseAndFireMatchCue(guest(), c.event);
        StartList want = c.cues;
        // The overlay's own cue comes after the event's cue, and the comparison depends on that
        // order.
        if (c.overlay == -1) want.push_back(Primary(fd::OverlayCueName(kind)));
        EXPECT_EQ(Starts(), want);
        if (c.clip < 0) {
            EXPECT_TRUE(g_clips.empty());
        } else {
            EXPECT_EQ(g_clips, (std::vector<std::pair<uint32_t, int32_t>>{{figures[1], c.clip}}));
        }
        if (c.overlay == 0) {
            EXPECT_TRUE(g_overlays.empty());
        } else {
            EXPECT_EQ(g_overlays,
                      (std::vector<std::pair<int32_t, int32_t>>{{c.overlay == -1 ? kind : c.overlay, 1}}));
        }
        EXPECT_EQ(Load32(fd::kFollowEffectKind), 0u);
        EXPECT_EQ(LoadF32(fd::kFollowEffectTimer), 0.0f);
    }
}

TEST_F(BallEventCues, EventZeroResetsTheCountersAndFiresTheChanceCue) {
    team->cue_counters[0] = 4;
    team->cue_counters[1] = 2;
    team->cue_counters[2] = 6;
    crt::Srand(1);
    ChooseAndFireMatchCue(guest(), 0);
    EXPECT_EQ(Counter(0), 0);
    EXPECT_EQ(Counter(1), 0);
    // Event 0 ends the streak and the run of threes but leaves the tally alone.
    EXPECT_EQ(Counter(2), 6);
    ASSERT_FALSE(Starts().empty());
    // Only the first cue is fixed; whether another follows is left to chance, so the rest of the
    // list is not compared.
    EXPECT_EQ(Starts()[0], Primary(fd::kEvent0CueName));
    // The ball's position is still zero here, which selects end 0 and therefore the first figure.
    EXPECT_EQ(g_clips, (std::vector<std::pair<uint32_t, int32_t>>{{figures[0], 0}}));
}

TEST_F(BallEventCues, TenStreakEventsRequestTheStreakAwardFromTheTenthOn) {
    // Event 5 is left out because it adds to no counter and would shift the count.
    const int32_t events[] = {1, 2, 3, 4, 6, 1, 2, 3, 4, 6, 1};
    int n = 0;
    for (int32_t e : events) {
        ++n;
        g_awards.clear();
        ChooseAndFireMatchCue(guest(), e);
        bool streak = false;
        // Other awards can fall due during the same events, so the list is searched for code 11
        // instead of being compared whole.
        for (const auto& a : g_awards) streak = streak || a.second == 11;
        EXPECT_EQ(streak, n >= 10) << "event " << n;
    }
    EXPECT_EQ(Counter(0), 11);
    // Only events 3 and 4 add to the tally, and each occurs twice in the list.
    EXPECT_EQ(Counter(2), 4);
}

TEST_F(BallEventCues, ThreeThreesInARowRequestTheRunAward) {
    ChooseAndFireMatchCue(guest(), 6);
    ChooseAndFireMatchCue(guest(), 6);
    EXPECT_TRUE(g_awards.empty());
    ChooseAndFireMatchCue(guest(), 6);
    // The run counter reaches 3 on the third event, and that event alone makes the request.
    EXPECT_EQ(g_awards, (Awards{{1, 6}}));
    // A made shot between them starts the run again.
    team->cue_counters[1] = 0;
    g_awards.clear();
    ChooseAndFireMatchCue(guest(), 6);
    ChooseAndFireMatchCue(guest(), 6);
    ChooseAndFireMatchCue(guest(), 1);
    ChooseAndFireMatchCue(guest(), 6);
    // The counter goes to 2, back to 0 on event 1, and then to 1, so the threshold of 3 is not
    // reached.
    EXPECT_EQ(Counter(1), 1);
    EXPECT_TRUE(g_awards.empty());
}

TEST_F(BallEventCues, TheTallyAwardComesAtTenSpawningEvents) {
    // One short of the threshold: event 4 raises it to 10, which requests code 4.
    team->cue_counters[2] = 9;
    ChooseAndFireMatchCue(guest(), 4);
    EXPECT_EQ(g_awards, (Awards{{1, 4}}));
}

TEST_F(BallEventCues, EventFiveAwardsButChangesNoCounter) {
    team->cue_counters[0] = 2;
    team->cue_counters[1] = 1;
    ChooseAndFireMatchCue(guest(), 5);
    EXPECT_EQ(Counter(0), 2);
    EXPECT_EQ(Counter(1), 1);
    // Event 5 creates an overlay as events 3 and 4 do, but unlike them it stays out of the tally.
    EXPECT_EQ(Counter(2), 0);
    EXPECT_EQ(g_awards, (Awards{{1, 3}}));
    EXPECT_EQ(g_overlays.size(), 1u);
}

TEST_F(BallEventCues, AHeldLevelTestFixesKindEightYetDrawsOnce) {
    SetLevelTest(true);
    crt::Srand(11);
    crt::Rand();
    // The second number of the sequence, which is what the next draw must return if the event
    // consumed exactly one. Using none or two would shift the sequence.
    const int32_t after_one = crt::Rand();
    crt::Srand(11);
    ChooseAndFireMatchCue(guest(), 3);
    EXPECT_EQ(g_overlays, (std::vector<std::pair<int32_t, int32_t>>{{8, 0}}));
    EXPECT_EQ(Starts().back(), Primary(fd::OverlayCueName(8)));
    EXPECT_EQ(crt::Rand(), after_one);

    Clear();
    ChooseAndFireMatchCue(guest(), 6);
    EXPECT_EQ(Starts(), (StartList{Primary(fd::kMadeCueName), Primary(fd::kHighThreePointCueName)}));
    // The held level test turns event 6's overlay from kind 2 into kind 3, along with its second
    // cue and the award requested.
    EXPECT_EQ(g_overlays, (std::vector<std::pair<int32_t, int32_t>>{{3, 0}}));
    EXPECT_EQ(g_awards, (Awards{{1, 2}}));
}

TEST_F(BallEventCues, WithoutAHolderCountersAndAwardsAreSkippedButCuesRun) {
    ball->holder_slot = -1;
    // With a holder, event 0 would reset this to zero, so an unchanged 9 shows that the team was
    // not touched.
    team->cue_counters[0] = 9;
    ChooseAndFireMatchCue(guest(), 0);
    ChooseAndFireMatchCue(guest(), 5);
    EXPECT_EQ(Counter(0), 9);
    EXPECT_TRUE(g_awards.empty());
    EXPECT_EQ(Starts().front(), Primary(fd::kEvent0CueName));
    // Both events play their clip without a holder, since the figure is chosen by the ball's end
    // and not by a team.
    EXPECT_EQ(g_clips.size(), 2u);
    EXPECT_EQ(g_overlays.size(), 1u);
}

}  // namespace
