// Match events and timed stoppages: violations and their names, the late
// shot's draw, the violation restart, a side's stop and a missing event sink.

#include "generated/default/match/match_events.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "generated/default/match/match_data.h"
#include "generated/default/match/match_event_calls.h"
#include "generated/default/match/match_option_globals.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/sim/ball_record.h"
#include "generated/default/sim/team_record.h"
#include "tests/support/function_patch.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
namespace mec = title::match_event_calls;

struct DispatchedEvent {
    uint32_t name;
    uint32_t resimulating;
    int32_t a;
    int32_t b;
};
// The patched functions are plain functions with no test object to write to, so they share this
// one record. The lists only grow; a test that expects an exact size has to start from a cleared
// log.
struct EventsLog {
    std::vector<DispatchedEvent> events;
    std::vector<uint32_t> cues;
    std::vector<uint32_t> restart_players;
    std::vector<uint32_t> restart_spots;
    uint32_t next_random = 0;
    int draws = 0;
    uint32_t ui_manager = 0;
};
EventsLog& Events() {
    static EventsLog log;
    return log;
}
void EventsDispatch(Guest&, uint32_t, uint32_t name, uint32_t resimulating, int32_t a, int32_t b) {
    Events().events.push_back({name, resimulating, a, b});
}
void EventsGroupedCue(Guest&, uint32_t name) { Events().cues.push_back(name); }
// The ball-event cue needs a sound table this world does not build.
void EventsBallEventCue(Guest&, int32_t) {}
// Hands out the same value on every call and counts the calls, so a test can tell one draw from
// two even when both would give the same result.
uint32_t EventsNextRandom(Guest&, uint32_t) {
    ++Events().draws;
    return Events().next_random;
}
// Both lists grow together, so entry i of one belongs to entry i of the other.
void EventsSendToSpot(Guest&, uint32_t player, uint32_t spot) {
    Events().restart_players.push_back(player);
    Events().restart_spots.push_back(spot);
}
uint32_t EventsUiManager(Guest&) { return Events().ui_manager; }
// The ball's predicted spot: the time asked for, as the spot's x.
std::vector<float>& PredictedTimes() {
    // Kept apart from the events log, so clearing that log does not clear these times; the test
    // that reads them empties the list itself.
    static std::vector<float> times;
    return times;
}
// Writes all three floats at the out address and returns that address. Because x repeats the
// requested time, a wrong time shows up directly in the spot the caller stores.
uint32_t EventsPredict(Guest&, uint32_t out, uint32_t, float time) {
    PredictedTimes().push_back(time);
    StoreF32(out, time);
    StoreF32(out + 4, 0.0f);
    StoreF32(out + 8, 0.0f);
    return out;
}
// A fresh log that keeps the fixture's UI manager.
void ResetEventsLog() {
    // Saved first because the assignment below sets the whole log back to its defaults, and the
    // fixture allocates the manager only once per test.
    const uint32_t ui_manager = Events().ui_manager;
    Events() = {};
    Events().ui_manager = ui_manager;
}

// Builds a small match: two teams, a session that points at the ball, an event sink and a UI
// manager. Calls leading out of the match code are patched to write to the shared log, so tests
// call the real functions and then read the log and the match record.
class MatchEventsTest : public test::GuestFixture {
  protected:
    MatchEventsTest() {
        // The log outlives each test, so it is emptied before anything else; doing this later
        // would also wipe the UI manager address set below.
        Events() = {};
        match->team0 = New<Team>().address();
        match->team1 = New<Team>().address();
        auto session = New<MatchSession>();
        session->ball = ball.address();
        // Slots are counted from 0, so -1 stands for nobody. Tests that need a last player set the
        // slot themselves.
        ball->holder_slot = -1;
        ball->last_slot = -1;
        Store32(kTitleAppMatchSession, session.address());
        // The sink only has to be non-zero for events to be delivered; the missing-sink test
        // stores 0 here.
        Store32(kMatchEventSinkPointer, Alloc(56));
        Events().ui_manager = Alloc(512);
        Patch(mec::kDispatchMatchEvent, &TranslatedEntry<&EventsDispatch>);
        Patch(mec::kFireGroupedCue, &TranslatedEntry<&EventsGroupedCue>);
        Patch(mec::kChooseAndFireMatchCue, &TranslatedEntry<&EventsBallEventCue>);
        Patch(mec::kNextRandom, &TranslatedEntry<&EventsNextRandom>);
        Patch(mec::kSetPlayerControllerPosition, &TranslatedEntry<&EventsSendToSpot>);
        Patch(mec::kGetUiManager, &TranslatedEntry<&EventsUiManager>);
    }
    void Patch(uint32_t address, PPCFunc* fn) {
        using namespace tern::memory;
        test::PatchFunction(base(), address, fn);
    }
    // Copies the whole record rather than chosen fields, so a before-and-after comparison also
    // catches a write to a field the test does not name.
    std::vector<uint8_t> MatchBytes() {
        const uint8_t* p = base() + match.address();
        return {p, p + kMatchSize};
    }

    // Members are initialised before the constructor body runs, which is why the body can already
    // use the match and the ball.
    GuestPtr<Match> match = New<Match>();
    GuestPtr<Ball> ball = New<Ball>();
};

TEST_F(MatchEventsTest, CodesOutsideTheViolationRangeAreRefusedAndChangeNothing) {
    const float spot[3] = {1, 2, 3};
    // 32 and 43 are the direct neighbours of the accepted codes 33 to 42; -1 and 0x7fffffff cover
    // values far off on both sides.
    for (int32_t code : {32, 43, -1, 0x7fffffff}) {
        const auto before = MatchBytes();
        EXPECT_EQ(PostViolation(guest(), match, code, 2.0f, spot), 0u) << code;
        EXPECT_EQ(MatchBytes(), before) << code;
    }
    EXPECT_TRUE(Events().events.empty());
    EXPECT_TRUE(Events().cues.empty());
}

TEST_F(MatchEventsTest, CodeFortyStoresTheRestartWithoutStoppingPlay) {
    const float spot[3] = {4.5f, -2.25f, 0.5f};
    // Code 40 lies inside the range and returns 1, yet posts no event and no cue. That is why the
    // table of names in the next test has no row for it.
    EXPECT_EQ(PostViolation(guest(), match, 40, 1.5f, spot), 1u);
    EXPECT_FLOAT_EQ(match->reaction_timer, 1.5f);
    EXPECT_EQ(match->reaction_pending, 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(float(match->reaction_spot[i]), spot[i]);
    EXPECT_EQ(match->play_stopped, 0);
    EXPECT_TRUE(Events().events.empty());
    EXPECT_TRUE(Events().cues.empty());
}

TEST_F(MatchEventsTest, ViolationNamesFollowTheSignOfTheAttackDirection) {
    struct Row {
        int32_t code;
        uint32_t cue, below, otherwise;
    };
    // A cue of 0 means that no cue is fired, as for codes 33 and 34. The last two columns are the
    // event name for a direction below the rest value and for any other direction.
    const Row rows[] = {
        {33, 0, 0x82000dac, 0x82000d84},          {34, 0, 0x82000d5c, 0x82000d34},
        {35, 0x82000d24, 0x82000d0c, 0x82000cf4}, {36, 0x82000ce4, 0x82000ccc, 0x82000cb0},
        {37, 0x82000c9c, 0x82000c80, 0x82000c64}, {38, 0x82000c50, 0x82000c34, 0x82000c14},
        {39, 0x82000c00, 0x82000be4, 0x82000bc8}, {41, 0x82000bb4, 0x82000b98, 0x82000b78},
        {42, 0x82000b64, 0x82000b44, 0x82000b24},
    };
    const float rest = LoadF32(match_data::kTimerRest);
    const float spot[3] = {0, 0, 0};
    for (const Row& row : rows) {
        // The middle value checks that the comparison is strict. For code 35, rest - 1 gives
        // 0x82000d0c, while rest and rest + 1 both give 0x82000cf4.
        for (float direction : {rest - 1.0f, rest, rest + 1.0f}) {
            ResetEventsLog();
            match->attack_direction = direction;
            // The pass before left this at 1, so without clearing it the last check of the loop
            // could pass on an old value.
            match->play_stopped = 0;
            ASSERT_EQ(PostViolation(guest(), match, row.code, 1.0f, spot), 1u);
            ASSERT_EQ(Events().events.size(), 1u) << row.code;
            EXPECT_EQ(Events().events[0].name, direction < rest ? row.below : row.otherwise)
                << row.code << " at " << direction;
            EXPECT_EQ(Events().events[0].a, 0);  // no holder
            EXPECT_EQ(Events().events[0].b, -1);
            EXPECT_EQ(Events().cues, row.cue ? std::vector<uint32_t>{row.cue} : std::vector<uint32_t>{});
            EXPECT_EQ(match->play_stopped, 1);
        }
    }
}

TEST_F(MatchEventsTest, ASpotPassedThroughTheFunctionTableArrivesExact) {
    // Values that careless conversion would change: 1.1 has no exact binary form, -0.0 differs
    // from 0.0 only in its sign bit, and the last is the smallest denormal. The checks compare
    // bits because -0.0 == 0.0 holds for floats.
    const float spot[3] = {1.1f, -0.0f, std::bit_cast<float>(0x00000001u)};
    // Two floats share one 64-bit argument, the first in the upper half. Here xy is
    // 0x3f8ccccd80000000.
    const uint64_t xy = (uint64_t(std::bit_cast<uint32_t>(spot[0])) << 32) | std::bit_cast<uint32_t>(spot[1]);
    // The third float also sits in the upper half. The lower half holds junk that must not reach
    // the stored spot.
    const uint64_t height = uint64_t(std::bit_cast<uint32_t>(spot[2])) << 32 | 0xdeadbeefu;
    EXPECT_EQ(CallGuest<uint32_t>(guest(), 0x82090830, match, int32_t(40), 0.75f, xy, height), 1u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>(float(match->reaction_spot[i])), std::bit_cast<uint32_t>(spot[i]))
            << i;
    EXPECT_FLOAT_EQ(match->reaction_timer, 0.75f);
}

// A step run again after a rollback sees another frame clock than the live
// step did: the spot the ball is put back on must not depend on it.
TEST_F(MatchEventsTest, TheBallSpotAfterALateShotIsTheSameWhateverTheFrameClock) {
    Patch(mec::kPredictBallPosition, &TranslatedEntry<&EventsPredict>);
    PredictedTimes().clear();
    // The prediction must be asked for 0.75 whatever the clock says. Were the clock added, the
    // second pass would store 13.25 instead.
    for (float clock : {0.0f, 12.5f, 3600.0f}) {
        match->elapsed_time = clock;
        PostHolderMatchEvents(guest(), match, 1, 0.75f, 2);
        EXPECT_EQ(float(match->ball_spot_after_score[0]), 0.75f) << "frame clock " << clock;
        EXPECT_EQ(match->score_pending, 1);
        EXPECT_EQ(match->late_shot_pending, 1);
    }
    EXPECT_EQ(PredictedTimes(), (std::vector<float>{0.75f, 0.75f, 0.75f}));
}

TEST_F(MatchEventsTest, LateShotPicksNameAndDelayWithOneDraw) {
    struct Row {
        uint8_t scored;
        uint32_t draw;
        uint32_t below, otherwise, delay;
    };
    // Each pair of draws straddles a limit: 74 and 75 for a scored shot, 24 and 25 for a missed
    // one. Draw 174 must act like 74, the remainder after dividing by 100.
    const Row rows[] = {
        {1, 74, 0x82000b04, 0x82000abc, 0x82000b00},  {1, 75, 0x82000ae0, 0x82000a9c, 0x82000adc},
        {1, 174, 0x82000b04, 0x82000abc, 0x82000b00}, {0, 24, 0x82000a80, 0x82000a60, 0x82000a5c},
        {0, 25, 0x82000a38, 0x82000a14, 0x82000a10},  {0, 99, 0x82000a38, 0x82000a14, 0x82000a10},
    };
    const float rest = LoadF32(match_data::kTimerRest);
    float value = 1.0f;
    // Gives the four delays the distinct values 2, 3, 4 and 5, so a timer loaded from the wrong
    // address cannot match by chance.
    for (uint32_t delay : {0x82000b00u, 0x82000adcu, 0x82000a5cu, 0x82000a10u})
        StoreF32(delay, value += 1.0f);
    for (const Row& row : rows) {
        for (float direction : {rest - 1.0f, rest}) {
            ResetEventsLog();
            Events().next_random = row.draw;
            // Both flags are set on every pass, since resolving the shot clears the pending one.
            match->score_pending = row.scored;
            match->late_shot_pending = 1;
            match->attack_direction = direction;
            ResolveLateShot(guest(), match);
            EXPECT_EQ(Events().draws, 1);
            ASSERT_EQ(Events().events.size(), 1u);
            EXPECT_EQ(Events().events[0].name, direction < rest ? row.below : row.otherwise) << row.draw;
            EXPECT_EQ(float(match->score_delay_timer), LoadF32(row.delay)) << row.draw;
            EXPECT_EQ(match->late_shot_pending, 0);
            EXPECT_EQ(match->late_shot_resolved, 1);
        }
    }
}

TEST_F(MatchEventsTest, FinishingAStopBeforeTheDelayRanOutRunsTheRestartNow) {
    const float rest = LoadF32(match_data::kTimerRest);
    const uint32_t player = Alloc(192);
    auto slot = New<PlayerSlot>();
    slot->player = player;
    // The restart finds its player in steps: the ball's last slot 3 picks the fourth pointer in
    // the table, which leads to the slot and then to the player.
    Store32(kTitleAppSlotPointers + 4 * 3, slot.address());
    ball->last_slot = 3;

    match->reaction_pending = 1;
    // A timer above the rest value means the delay is still running, so finishing the stop has to
    // run the restart itself.
    match->reaction_timer = rest + 0.5f;
    FinishViolationStop(guest(), match);
    EXPECT_EQ(Events().restart_players, std::vector<uint32_t>{player});
    // The spot is passed as an address inside the match record, 156 bytes from its start.
    EXPECT_EQ(Events().restart_spots, std::vector<uint32_t>{match.address() + 156});
    EXPECT_EQ(match->reaction_pending, 0);
    EXPECT_EQ(float(match->reaction_timer), rest);

    // The delay already ran out: the restart ran then, not again.
    match->reaction_pending = 1;
    FinishViolationStop(guest(), match);
    EXPECT_EQ(Events().restart_players.size(), 1u);
}

TEST_F(MatchEventsTest, RestartWithoutALastPlayerReportsAndSendsNobody) {
    ball->last_slot = -1;
    match->reaction_timer = 1.0f;
    RunViolationRestart(guest(), match);
    EXPECT_TRUE(Events().restart_players.empty());
    EXPECT_EQ(ReportCount(), 1u);
    // The timer goes back to rest even when nobody is sent, so the same restart does not stay due.
    EXPECT_EQ(float(match->reaction_timer), LoadF32(match_data::kTimerRest));
}

TEST_F(MatchEventsTest, SideStopNeedsPadsAndTheSidesUiWordUnlessTheOptionAllows) {
    auto player = New<Player>();
    const GuestPtr<Team> team(match->team1);
    player->team = team.address();
    // Differs from the side, so a stop that stored the slot index in place of the side would be
    // noticed.
    player->slot_index = 7;
    team->side = 1;
    struct Row {
        int32_t pads;
        int32_t option;
        int32_t ui_word;
        bool stops;
    };
    // Without a positive pad count nothing else helps, as the first two rows show. With pads,
    // either the option or the UI word is enough, so {1, 0, 0} is the only such row refused.
    const Row rows[] = {
        {0, 1, 1, false}, {-1, 1, 1, false}, {1, 0, 0, false}, {1, 0, 1, true}, {2, 1, 0, true}};
    for (const Row& row : rows) {
        match->stop_reason = 0;
        // No stop stores -7, so finding it afterwards proves that a refused request left the field
        // alone.
        match->stop_side = -7;
        match->stop_value = -7;
        team->pad_count = row.pads;
        Store32(kOptionWord, uint32_t(row.option));
        // The words for the sides start at 356 and take four bytes each; adding 4 selects side 1,
        // the side of this player's team.
        Store32(Events().ui_manager + 356 + 4, uint32_t(row.ui_word));
        RequestSideStop(guest(), match, player);
        EXPECT_EQ(int32_t(match->stop_reason), row.stops ? 1 : 0) << row.pads << row.option << row.ui_word;
        EXPECT_EQ(int32_t(match->stop_side), row.stops ? 1 : -7);
        EXPECT_EQ(int32_t(match->stop_value), row.stops ? 2 : -7);
    }
}

TEST_F(MatchEventsTest, AMissingSinkIsReportedAndPlayStillStops) {
    Store32(kMatchEventSinkPointer, 0);
    match->resimulating = 1;
    PostMatchEvent(guest(), match, 0x82000d84, 9, 1, 2);
    EXPECT_TRUE(Events().events.empty());
    // Only the delivery is lost: the code is still recorded and play still stops.
    EXPECT_EQ(match->last_event_code, 9);
    EXPECT_EQ(match->play_stopped, 1);
    // Has to end the test on failure, because back() on an empty list is undefined.
    ASSERT_GE(ReportCount(), 1u);
    EXPECT_NE(reports().back().text.find("no event sink"), std::string::npos) << reports().back().text;
    // Emptied so that the count below covers the query alone.
    ClearReports();
    EXPECT_EQ(QueryMatchEventSink(guest()), 0u);
    EXPECT_EQ(ReportCount(), 1u);
}

TEST_F(MatchEventsTest, EventsCarryTheResimulationFlagAndStopPlayUnlessTheReasonIsTwo) {
    match->resimulating = 1;
    PostMatchEvent(guest(), match, 0x82000d84, 3, 5, 6);
    ASSERT_EQ(Events().events.size(), 1u);
    EXPECT_EQ(Events().events[0].resimulating, 1u);
    EXPECT_EQ(Events().events[0].a, 5);
    EXPECT_EQ(Events().events[0].b, 6);
    EXPECT_EQ(IsPlayStopped(guest(), match), 1u);
    // The event above already stopped play, so the 0 below comes from the reason alone.
    match->stop_reason = 2;
    EXPECT_EQ(IsPlayStopped(guest(), match), 0u);
}

}  // namespace
