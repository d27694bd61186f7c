// The per-frame match presentation: the clock wraps once a frame at most, every
// controller gets the phase, and only mode 1 ages the feed's timers, moves the
// status, the match overlay and the mood, keeps the follow effect and spawns or
// releases overlays.

#include "generated/default/presentation/match_presentation_update.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/effects/timed_object.h"
#include "generated/default/match/match_data.h"
#include "generated/default/match/match_record.h"
#include "generated/default/presentation/controller_base.h"
#include "generated/default/presentation/feed_data.h"
#include "generated/default/presentation/figure_data.h"
#include "generated/default/presentation/presentation_objects.h"
#include "generated/default/presentation/presentation_overlays.h"
#include "generated/default/presentation/presentation_state.h"
#include "generated/default/presentation/sound_cues.h"
#include "generated/default/render/camera_data.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/play_state.h"
#include "runtime/cpu/function_table.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;
namespace fd = title::feed_data;
namespace po = title::presentation_objects;

// What the fakes saw during a test. The exception is trailEntry, which is an answer: the guest
// address that the trail fake returns. The lists grow over all frames of a test, so a test that
// checks one frame at a time has to clear them itself.
struct UpdateLog {
    std::vector<std::pair<float, float>> updates;  // (phase, dt) per controller update
    int colourSpawns = 0;
    int releases = 0;
    int delayedCues = 0;
    std::vector<uint32_t> visibility;
    std::vector<std::string> spawned;
    std::vector<std::array<float, 4>> spawnedAt;
    std::vector<uint32_t> unlinked;
    uint32_t trailEntry = 0;
};
// Shared by the free-standing fakes and the fixture, and kept between tests until the fixture's
// constructor assigns a new log.
UpdateLog& Log() {
    static UpdateLog log;
    return log;
}

// Stands in the vtable of the one listed controller, so each frame adds one entry for it, in frame
// order.
void UpdFakeController(Guest&, uint32_t, float phase, float dt) { Log().updates.push_back({phase, dt}); }
TITLE_FUNCTION_SYNTHETIC(UpdFakeController);
void UpdFakeColourSpawn(Guest&) { ++Log().colourSpawns; }
TITLE_FUNCTION_SYNTHETIC(UpdFakeColourSpawn);
void UpdFakeRelease(Guest&) { ++Log().releases; }
TITLE_FUNCTION_SYNTHETIC(UpdFakeRelease);
void UpdFakeDelayedCue(Guest&) { ++Log().delayedCues; }
TITLE_FUNCTION_SYNTHETIC(UpdFakeDelayedCue);
void UpdFakeVisible(Guest&, uint32_t, uint8_t visible) { Log().visibility.push_back(visible); }
TITLE_FUNCTION_SYNTHETIC(UpdFakeVisible);
uint32_t UpdFakeTrail(Guest&, uint32_t) { return Log().trailEntry; }
TITLE_FUNCTION_SYNTHETIC(UpdFakeTrail);
void UpdFakeUnlink(Guest&, uint32_t object) { Log().unlinked.push_back(object); }
TITLE_FUNCTION_SYNTHETIC(UpdFakeUnlink);

// Guest address of the single object that every faked spawn returns. Tests compare it with the
// stored effect object and with the unlinked addresses, so two spawns in one test would share the
// same storage.
uint32_t g_spawn_storage = 0;
// Copies the name and the position out of guest memory at the time of the call, so later changes
// to the trail do not alter the log. The fourth component of the second vector and the scale are
// checked here, on each spawn, because they are not logged.
uint32_t UpdFakeSpawn(Guest&, GuestPtr<char> name, GuestPtr<be<float>> position, GuestPtr<be<float>> second,
                      float, float scale) {
    Log().spawned.push_back(name.get());
    Log().spawnedAt.push_back({position[0], position[1], position[2], position[3]});
    EXPECT_EQ(float(second[3]), 1.0f);
    EXPECT_EQ(scale, 1.0f);
    const TimedObjectPtr object(g_spawn_storage);
    // Set on purpose, so that a later 0 proves the update cleared it.
    object->base.expires = 1;
    return object.address();
}
TITLE_FUNCTION_SYNTHETIC(UpdFakeSpawn);

// A running match with two teams, a session, an overlay object, the two state objects and one
// controller, all reached through the same guest globals the update reads. Functions with effects
// outside the update are replaced by fakes that log. The default is mode 1 with side 0 in
// possession, and each test changes only what it is about before calling Frame.
class MatchPresentationUpdate : public test::GuestFixture {
  protected:
    MatchPresentationUpdate() {
        Log() = UpdateLog{};
        const std::pair<uint32_t, PPCFunc*> fakes[] = {
            {GuestAddressOf<&SpawnColourOverlays>(), &TranslatedEntry<&UpdFakeColourSpawn>},
            {GuestAddressOf<&ReleaseFinishedOverlays>(), &TranslatedEntry<&UpdFakeRelease>},
            {GuestAddressOf<&FireDelayedCue>(), &TranslatedEntry<&UpdFakeDelayedCue>},
            {GuestAddressOf<&SetOverlayVisible>(), &TranslatedEntry<&UpdFakeVisible>},
            {GuestAddressOf<&GetPreviousBallTrailEntry>(), &TranslatedEntry<&UpdFakeTrail>},
            {GuestAddressOf<&UnlinkTimedObject>(), &TranslatedEntry<&UpdFakeUnlink>},
            {GuestAddressOf<&SpawnTimedObject>(), &TranslatedEntry<&UpdFakeSpawn>},
        };
        // The displaced entry is kept beside its address so that the destructor can put it back.
        for (const auto& [address, fake] : fakes)
            replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fake));
        g_spawn_storage = Alloc(sizeof(TimedObject));

        // Clears each 32-bit word from the clock up to and including the second cooldown timer, so
        // it depends on the order of these addresses. A value placed outside that range needs its
        // own line, or it would carry over from the test before.
        for (uint32_t a = fd::kPresentationClock; a <= fd::kSecondCooldownTimer; a += 4) Store32(a, 0);
        Store32(fd::kPresentationMood, 0);
        Store32(fd::kHeldEventTimer, 0);
        Store32(fd::kFollowEffectObject, 0);

        match = New<Match>();
        match->ready = 1;
        match->play_state = New<PlayState>().address();
        team = New<Team>();
        team->side = 0;
        team->has_possession = 1;
        match->team0 = team.address();
        match->team1 = New<Team>().address();
        GuestPtr<Team>(match->team1)->side = 1;
        Store32(kTitleAppMatch, match.address());
        Store32(kTitleAppMatchSession, New<MatchSession>().address());
        Store32(fd::kMatchOverlayObject, New<PresentationObject>().address());
        state = New<PresentationState>();
        Store32(po::kCurrentPresentationState, state.address());
        status = New<StatusController>();
        Store32(po::kCurrentStatusController, status.address());
        trail = Alloc(16);
        // Must follow the log reset at the top of the constructor, which sets this address back to
        // 0.
        Log().trailEntry = trail;
        SetMode(1);

        // One controller in the list.
        CreatePresentationControllerList(guest());
        // Two 4-byte entries; the update function is the second, at offset 4.
        const uint32_t vtable = Alloc(8);
        Store32(vtable + 4, GuestAddressOf<&UpdFakeController>());
        auto controller = New<PresentationController>();
        controller->vtable = vtable;
        auto node = New<ListNode>();
        node->owner = controller.address();
        InsertCountedListNode(guest(), PresentationControllers(), 0, node);
    }
    ~MatchPresentationUpdate() override {
        Store32(kTitleAppMatch, 0);
        for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
            tern::runtime::OverrideFunction(it->first, it->second);
    }

    void SetMode(int32_t mode) { Store32(camera_data::kMatchPresentationGate, uint32_t(mode)); }
    // Only the hold timer decides the test: one above the rest value makes it hold, exactly the
    // rest value makes it fail. The momentum is the same in both cases, so a difference in the
    // outcome comes from the timer alone.
    void SetLevelTest(bool holds) {
        const float rest = LoadF32(match_data::kTimerRest);
        match->momentum_hold_timer = holds ? rest + 1.0f : rest;
        match->momentum = rest - 1.0f;  // side 0 ahead
    }
    void Frame(float dt) { UpdateMatchPresentation(guest(), dt); }
    float Clock() const { return LoadF32(fd::kPresentationClock); }
    // Writes the entry in place, so the address handed out by the trail fake stays valid while the
    // position changes between frames.
    void SetTrail(float x, float y, float z) {
        StoreF32(trail, x);
        StoreF32(trail + 4, y);
        StoreF32(trail + 8, z);
        StoreF32(trail + 12, 1.0f);
    }

    GuestPtr<Match> match;
    GuestPtr<Team> team;
    PresentationStatePtr state;
    StatusControllerPtr status;
    uint32_t trail = 0;
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
};

TEST_F(MatchPresentationUpdate, TheClockAdvancesWhileTheMatchRunsAndWrapsOnceAFrame) {
    struct Case {
        int32_t mode;
        uint8_t running;
        float start, dt, end;
    };
    // A wrap takes off 1.0 once and not the whole part: 0.9 + 2.5 = 3.4 ends at 2.4. Modes 1 and 2
    // advance the clock, mode 0 does not, and neither does a match that is not ready.
    const Case cases[] = {
        {1, 1, 0.9f, 0.3f, 0.2f},   {1, 1, 0.9f, 2.5f, 2.4f},
        {2, 1, 0.5f, 0.25f, 0.75f}, {0, 1, 0.5f, 0.25f, 0.5f},
        {1, 0, 0.5f, 0.25f, 0.5f},  {1, 0, 1.5f, 0.25f, 0.5f},  // a clock left above 1.0 still wraps
    };
    for (const Case& k : cases) {
        SetMode(k.mode);
        match->ready = k.running;
        StoreF32(fd::kPresentationClock, k.start);
        Frame(k.dt);
        EXPECT_NEAR(Clock(), k.end, 1e-6f) << k.mode << " " << k.start << " " << k.dt;
    }
}

TEST_F(MatchPresentationUpdate, EveryControllerGetsThePhaseOfTheClockLessTheStepFraction) {
    // The threshold and all times here are exact binary fractions, so the pairs can be compared
    // for equality below.
    StoreF32(figure_data::kPhaseWrapThreshold, 0.5f);
    match->step_phase = 0.125f;
    StoreF32(fd::kPresentationClock, 0.125f);
    Frame(0.25f);  // clock 0.375: phase 0.25
    StoreF32(fd::kPresentationClock, 0.5f);
    Frame(0.25f);  // clock 0.75: phase 0.625 wraps to -0.375
    SetMode(0);
    Frame(0.25f);  // no match presentation: phase 0
    Store32(kTitleAppMatch, 0);
    SetMode(1);
    Frame(0.25f);  // no match: phase 0
    const std::vector<std::pair<float, float>> expected = {
        {0.25f, 0.25f}, {-0.375f, 0.25f}, {0.0f, 0.25f}, {0.0f, 0.25f}};
    // The time step reaches the controller unchanged even in the frames whose phase is 0.
    EXPECT_EQ(Log().updates, expected);
}

// Each value set here would change within one frame of mode 1: the timers would age, the delayed
// cue would fire and the level test would raise the mood to 2. The controller's single update
// shows that the frame itself did run.
TEST_F(MatchPresentationUpdate, ModeTwoUpdatesControllersButNothingOfTheFeed) {
    SetMode(2);
    SetLevelTest(true);
    StoreF32(fd::kPresentationMoodTimer, 1.0f);
    StoreF32(fd::kHeldEventTimer, 1.0f);
    // Shorter than the frame of 0.1, so a single aged step would be enough to fire the cue.
    StoreF32(fd::kDelayedCueTimer, 0.01f);
    Store32(fd::kFollowEffectKind, 4);
    StoreF32(fd::kFollowEffectTimer, 1.0f);
    Frame(0.1f);
    EXPECT_EQ(Log().updates.size(), 1u);
    EXPECT_EQ(LoadF32(fd::kPresentationMoodTimer), 1.0f);
    EXPECT_EQ(LoadF32(fd::kHeldEventTimer), 1.0f);
    EXPECT_EQ(LoadF32(fd::kFollowEffectTimer), 1.0f);
    EXPECT_EQ(Load32(fd::kPresentationMood), 0u);
    EXPECT_EQ(status->flag, 0);
    EXPECT_EQ(Log().colourSpawns + Log().releases + Log().delayedCues, 0);
    EXPECT_TRUE(Log().visibility.empty());
    EXPECT_TRUE(Log().spawned.empty());
}

// The release of finished overlays does not depend on the time step and still runs once, while the
// colour overlays wait for a step above zero. The second frame, of 0.1, shows that it was the zero
// step that held them back.
TEST_F(MatchPresentationUpdate, ATimeStepOfZeroTriesNoColourOverlayAndMovesNoTimer) {
    StoreF32(fd::kPresentationMoodTimer, 1.0f);
    StoreF32(fd::kHeldEventTimer, 1.0f);
    StoreF32(fd::kCooldownCueTimer, 1.0f);
    StoreF32(fd::kSecondCooldownTimer, 1.0f);
    Store32(fd::kPresentationMood, 1);
    Frame(0.0f);
    EXPECT_EQ(Log().colourSpawns, 0);
    EXPECT_EQ(Log().releases, 1);
    for (uint32_t timer :
         {fd::kPresentationMoodTimer, fd::kHeldEventTimer, fd::kCooldownCueTimer, fd::kSecondCooldownTimer})
        EXPECT_EQ(LoadF32(timer), 1.0f) << std::hex << timer;
    EXPECT_EQ(Load32(fd::kPresentationMood), 1u);
    Frame(0.1f);
    EXPECT_EQ(Log().colourSpawns, 1);
}

// Each timer starts at 0.05 and the step is 0.1, so each one overshoots by 0.05. That separates
// the timers that stop at 0 from the cooldown, which keeps the -0.05.
TEST_F(MatchPresentationUpdate, TimersCountDownAndStopAtZeroAsEachOneDoes) {
    StoreF32(fd::kDelayedCueTimer, 0.05f);
    StoreF32(fd::kHeldEventTimer, 0.05f);
    StoreF32(fd::kCooldownCueTimer, 0.05f);
    StoreF32(fd::kSecondCooldownTimer, 0.05f);
    StoreF32(fd::kPresentationMoodTimer, 0.05f);
    Store32(fd::kPresentationMood, 1);
    Frame(0.1f);
    EXPECT_EQ(Log().delayedCues, 1);
    EXPECT_EQ(LoadF32(fd::kDelayedCueTimer), 0.0f);
    EXPECT_EQ(LoadF32(fd::kHeldEventTimer), 0.0f);
    EXPECT_FLOAT_EQ(LoadF32(fd::kCooldownCueTimer), -0.05f);  // the cooldown is not clamped
    EXPECT_EQ(LoadF32(fd::kSecondCooldownTimer), 0.0f);
    EXPECT_EQ(LoadF32(fd::kPresentationMoodTimer), 0.0f);
    EXPECT_EQ(Load32(fd::kPresentationMood), 0u);
    // A second frame shows that a timer which has run out stays put: the cue does not fire again
    // and the negative cooldown does not sink further.
    Frame(0.1f);
    EXPECT_EQ(Log().delayedCues, 1);
    EXPECT_FLOAT_EQ(LoadF32(fd::kCooldownCueTimer), -0.05f);
}

// The timer of 1.0 is used up by frames of 0.5, 0.4 and 0.1. The first spawns the object, the
// second only moves it, and the third ends the kind and unlinks it.
TEST_F(MatchPresentationUpdate, AFollowEffectSpawnsAtTheTrailFollowsItAndGoesWithItsKind) {
    Store32(fd::kFollowEffectKind, 4);
    StoreF32(fd::kFollowEffectTimer, 1.0f);
    SetTrail(1.0f, 2.0f, 3.0f);
    Frame(0.5f);
    ASSERT_EQ(Log().spawned.size(), 1u);
    EXPECT_EQ(Log().spawned[0], std::string(GuestPtr<char>(figure_data::kFollowEffectName4).get()));
    EXPECT_EQ(Log().spawnedAt[0], (std::array<float, 4>{1.0f, 2.0f, 3.0f, 1.0f}));
    EXPECT_EQ(Load32(fd::kFollowEffectObject), g_spawn_storage);
    const TimedObjectPtr object(g_spawn_storage);
    EXPECT_EQ(object->base.expires, 0);  // it lives until its kind lets it go

    SetTrail(4.0f, 5.0f, 6.0f);
    Frame(0.4f);
    // The stored object address keeps a second frame from spawning again; the position is written
    // into the existing object instead.
    EXPECT_EQ(Log().spawned.size(), 1u);
    EXPECT_EQ(float(object->base.position[0]), 4.0f);
    EXPECT_EQ(float(object->base.position[2]), 6.0f);
    EXPECT_TRUE(Log().unlinked.empty());

    // One second after it was asked for, the kind returns to 0 and the object goes.
    Frame(0.1f);
    EXPECT_EQ(Load32(fd::kFollowEffectKind), 0u);
    // Both matter: the object is unlinked exactly once, and its stored address is cleared so that
    // no later frame moves an object that is gone.
    EXPECT_EQ(Log().unlinked, std::vector<uint32_t>{g_spawn_storage});
    EXPECT_EQ(Load32(fd::kFollowEffectObject), 0u);
}

TEST_F(MatchPresentationUpdate, KindThreeSpawnsItsOwnEffectAndOtherKindsSpawnNone) {
    // Four frames of 0.1 use only 0.4 of the 10, so no kind is dropped because its time ran out.
    StoreF32(fd::kFollowEffectTimer, 10.0f);
    for (int32_t kind : {1, 2, 6}) {
        Store32(fd::kFollowEffectKind, uint32_t(kind));
        Frame(0.1f);
    }
    EXPECT_TRUE(Log().spawned.empty());
    Store32(fd::kFollowEffectKind, 3);
    Frame(0.1f);
    ASSERT_EQ(Log().spawned.size(), 1u);
    EXPECT_EQ(Log().spawned[0], std::string(GuestPtr<char>(figure_data::kFollowEffectName3).get()));
}

// Stopping play hides the overlay but leaves the status flag, the mood of 2 and the copied levels
// as they are.
TEST_F(MatchPresentationUpdate, WhileTheLevelTestHoldsTheStatusIsOnAndTheOverlayFollowsPlay) {
    struct Case {
        uint8_t stopped;
        uint32_t visible;
    };
    SetLevelTest(true);
    for (const Case k : {Case{0, 1}, Case{1, 0}}) {
        // The log keeps growing, so without this the second case would also see the entry of the
        // first.
        Log().visibility.clear();
        match->play_stopped = k.stopped;
        match->stop_reason = 0;
        Frame(0.1f);
        EXPECT_EQ(status->flag, 1);
        EXPECT_EQ(int32_t(status->value), -1);  // the first side level is below the threshold
        EXPECT_EQ(Log().visibility, std::vector<uint32_t>{k.visible});
        EXPECT_EQ(Load32(fd::kPresentationMood), 2u);
        EXPECT_EQ(float(state->level), float(match->momentum));
        EXPECT_EQ(float(state->secondLevel), float(match->momentum_hold_timer));
    }
}

// The timers age before the level test is looked at. In the first part 1.0 - 0.1 leaves time on
// the timer, so mood 2 steps down to 1 and the timer restarts at the full 3.0, with nothing taken
// off in that frame.
TEST_F(MatchPresentationUpdate, WhenTheLevelTestEndsAHeldMoodCalmsDownOnlyWhileItsTimerRuns) {
    StoreF32(figure_data::kMoodCalmDownTime, 3.0f);
    SetLevelTest(false);
    Store32(fd::kPresentationMood, 2);
    StoreF32(fd::kPresentationMoodTimer, 1.0f);
    Frame(0.1f);
    EXPECT_EQ(status->flag, 0);
    EXPECT_EQ(Log().visibility, std::vector<uint32_t>{0});
    EXPECT_EQ(Load32(fd::kPresentationMood), 1u);
    EXPECT_EQ(LoadF32(fd::kPresentationMoodTimer), 3.0f);

    // A mood timer already run out drops mood 2 to 0 first.
    Store32(fd::kPresentationMood, 2);
    // 0.05 is less than the step of 0.1, so the mood is already 0 when the ended level test is
    // handled and no calm-down begins.
    StoreF32(fd::kPresentationMoodTimer, 0.05f);
    Frame(0.1f);
    EXPECT_EQ(Load32(fd::kPresentationMood), 0u);
}

}  // namespace
