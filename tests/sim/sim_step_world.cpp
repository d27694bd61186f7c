/*
 * Sets up a match in guest memory, steps it with input frames and lets tests compare and count the
 * outcome. The constructor patches the world's operations in, a start method then creates the
 * match, and after that Step or DriverStep copies a frame into guest memory and advances the
 * simulation. The patched operations are free functions without the world object, so they find the
 * match through guest globals and report through two static stores, the cue list and the tally.
 * Counting needs a started match, because CountMatchEvents takes the baselines NoteStep compares
 * with.
 */
#include "tests/sim/sim_step_world.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "generated/default/app/entry_call.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/match/driver_calls.h"
#include "generated/default/match/match_calls.h"
#include "generated/default/match/match_data.h"
#include "generated/default/match/match_driver.h"
#include "generated/default/match/match_event_calls.h"
#include "generated/default/match/match_options.h"
#include "generated/default/match/match_option_globals.h"
#include "generated/default/match/match_restart.h"
#include "generated/default/match/possession.h"
#include "generated/default/match/rule_calls.h"
#include "generated/default/match/rule_checks.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/pass_choice.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/sim/player_controller.h"
#include "generated/default/sim/record_data.h"
#include "generated/default/sim/shot_release.h"
#include "generated/default/sim/team_step.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/snapshots/play_state_transitions.h"
#include "generated/default/snapshots/random_generator.h"
#include "generated/default/snapshots/snapshot_replay.h"
#include "generated/default/snapshots/snapshot_store.h"
#include "runtime/memory/guest_layout.h"

namespace title {
void UpdatePlayerAction(Guest& g, GuestPtr<Player> p, uint32_t input, uint32_t buttons_only);
}  // namespace title

namespace test {

using namespace title;
namespace rd = title::record_data;

namespace {

// The world's action operations live past the title's code, where the test
// lookup reaches them and no title function is.
constexpr uint32_t kWorldDestroy = tern::memory::kTestCodeBase + 0xC00;
constexpr uint32_t kWorldEnter = tern::memory::kTestCodeBase + 0xC04;
constexpr uint32_t kWorldDirector = tern::memory::kTestCodeBase + 0xC08;
constexpr uint32_t kWorldPadStep = tern::memory::kTestCodeBase + 0xC0C;
constexpr uint32_t kWorldAnswer0 = tern::memory::kTestCodeBase + 0xC10;
// Words per action table: the constructor writes seven 32-bit guest addresses, at byte offsets 0
// to 24.
constexpr uint32_t kActionSlots = 7;

constexpr int32_t kLivePlay = 3;
// Phase value that NoteStep counts on entry, so a restart lasting many steps adds one.
constexpr int32_t kRestartTaken = 5;
constexpr std::string_view kStopEvent = "match event STOP";
// How long a computer holder keeps the ball before passing or shooting, and
// how far up the court it shoots from (along its attacking direction).
constexpr float kHoldTime = 0.75f;
// Compared with x times the side's direction: a side attacking toward negative x shoots once its x
// is below -3.
constexpr float kShotLine = 3.0f;
// Half extents of the area targets are clamped to, measured from the court's centre.
constexpr float kCourtX = 12.5f;
constexpr float kCourtY = 6.5f;

// Start points by slot. Rows i and i + 5 mark each other in the director and start 2 units apart
// along x, so no two players share a point.
constexpr float kSpots[10][2] = {{-5.0f, 0.0f}, {-5.0f, 4.0f}, {-3.0f, -4.0f}, {0.0f, 5.0f}, {0.0f, -5.0f},
                                 {-3.0f, 0.5f}, {-3.0f, 4.5f}, {-1.0f, -3.5f}, {2.0f, 5.0f}, {2.0f, -5.0f}};

GuestPtr<Match> CurrentMatch() { return GuestPtr<Match>(Load32(kTitleAppMatch)); }
GuestPtr<Ball> CurrentBall() {
    const GuestPtr<MatchSession> session(Load32(kTitleAppMatchSession));
    return GuestPtr<Ball>(session->ball);
}
// A slot outside the range gives a null pointer instead of a read past the slot pointer table;
// callers that pass a ball slot must expect that, since -1 means no slot.
GuestPtr<Player> SlotPlayerOf(int32_t slot) {
    if (slot < 0 || slot >= kPlayerSlotCount) return GuestPtr<Player>(0u);
    return GuestPtr<Player>(GuestPtr<PlayerSlot>(Load32(kTitleAppSlotPointers + 4 * uint32_t(slot)))->player);
}

void WorldDestroy(Guest&, uint32_t, uint32_t) {}
void WorldEnter(Guest&, uint32_t) {}
uint32_t WorldAnswer0(Guest&, uint32_t) { return 0; }

// The word at offset 4 of the action state is the guest address of its player; WorldDirector reads
// the same word. The trailing 0 is the buttons_only argument, so the full update is asked for.
void WorldPadStep(Guest& g, uint32_t state, uint32_t input) {
    CallEntryOf<&UpdatePlayerAction>(g, Load32(state + 4), input, 0u);
}

// Clamps the point to the court before handing it over, so callers can add offsets freely: a
// target x of 14 becomes 12.5. The point is built in guest memory as three big-endian floats
// because the controller function takes a guest address.
void SendTo(Guest& g, GuestPtr<Player> p, float x, float y) {
    StackBuffer point(g, 12);
    const GuestPtr<be<float>> at = point.As<be<float>>();
    at[0] = std::clamp(x, -kCourtX, kCourtX);
    at[1] = std::clamp(y, -kCourtY, kCourtY);
    at[2] = 0.0f;
    CallEntryOf<&SetControllerTarget>(g, uint32_t(p->controller), point.address());
}

// The computer players' director: the holder moves up the court, then passes
// in the back court or shoots past the shot line; a free ball is chased by
// everyone; otherwise the side with the ball spreads ahead of it and the other
// side stands between its mark and the basket that mark attacks. The pass's
// receiver is left to its run to the meeting point.
void WorldDirector(Guest& g, uint32_t state) {
    const GuestPtr<Player> p(Load32(state + 4));
    const GuestPtr<Match> match = CurrentMatch();
    // Outside live play no order is given, so a controller keeps the target it had.
    if (int32_t(GuestPtr<PlayState>(match->play_state)->phase) != kLivePlay) return;
    const GuestPtr<Ball> ball = CurrentBall();
    const int32_t slot = p->slot_index;
    if (int32_t(ball->receiver_slot) == slot) return;
    const float dir = float(match->attack_direction);
    // Side 0 attacks along the match direction and the other side against it. Multiplying an x by
    // side_dir turns it into distance up the court for either side: with direction 1, a side 1
    // player at x = -4 is at 4.
    const float side_dir = p->side == 0 ? dir : -dir;
    const GuestPtr<be<float>> at(p->position);
    const float x = at[0], y = at[1];
    const int32_t member = p->team_position;

    // The player's flag and the ball's holder slot must agree; otherwise the player is handled
    // below as one without the ball.
    if (p->holds_ball != 0 && int32_t(ball->holder_slot) == slot) {
        if (float(ball->since_catch) < kHoldTime) {
            // During the hold the target stays 1.5 units ahead, and shrinking y by a tenth draws
            // the carrier toward the middle of the court.
            SendTo(g, p, x + side_dir * 1.5f, y * 0.9f);
        } else if (x * side_dir > kShotLine) {
            CallEntryOf<&ReleaseShotFixedTiming>(g, p.address());
        } else {
            // The last argument alternates by team position, 0.5 for odd and -0.5 for even, so
            // passes from different members do not all ask for the same line.
            CallEntryOf<&PassBallToward>(g, p.address(), side_dir, (member % 2 ? 0.5f : -0.5f));
        }
        return;
    }
    const GuestPtr<be<float>> ball_at(GuestPtr<Ball>(ball)->position_record);
    // Both slots must be negative. While a pass is under way the receiver slot is set, and the
    // others go on spreading or marking instead of chasing the ball.
    if (int32_t(ball->holder_slot) < 0 && int32_t(ball->receiver_slot) < 0) {
        SendTo(g, p, ball_at[0], ball_at[1]);
        return;
    }
    const GuestPtr<Team> team(p->team);
    if (team->has_possession != 0) {
        // Team position sets both offsets: position 0 goes 1 unit ahead of the ball at y = -6,
        // position 4 goes 5 units ahead at y = 6. SendTo cuts off what falls outside the court.
        SendTo(g, p, float(ball_at[0]) + side_dir * float(1 + member), float(member - 2) * 3.0f);
    } else {
        // Opponents are paired five slots apart, so the pairing is mutual: slot 2 marks 7 and slot
        // 7 marks 2.
        const GuestPtr<Player> mark = SlotPlayerOf((slot + 5) % 10);
        const GuestPtr<be<float>> mark_at(mark->position);
        // The mark attacks against side_dir, so subtracting it lands on the basket side of him:
        // with side_dir 1 and a mark at x = -3, the defender goes to x = -4.
        SendTo(g, p, float(mark_at[0]) - side_dir * 1.0f, mark_at[1]);
    }
}

// Recorded in a static list because a patched entry receives guest arguments and no world object.
void WorldPlayerCue(Guest&, uint32_t code, int32_t roster_index) {
    SimStepWorld::PlayerCues().push_back({code, roster_index});
}

// Fixed answers for the event and timing services patched in by the constructor; they keep no
// state, so they add nothing that could differ between two runs.
void QuietPass(Guest&, uint32_t) {}
uint32_t SinkOver(Guest&, uint32_t) { return 1; }
uint32_t NoWord(Guest&, uint32_t) { return 0; }
float NoDelay(Guest&, uint32_t) { return 0.0f; }

// Counting entries: each counts its call, then runs the operation itself.
void CountRuleChecks(PPCContext& ctx, uint8_t* base) {
    // The match is the first guest argument, in r3. Phase and clock are read before the check
    // runs, so the tally reflects the state the check itself starts from. The call at the end goes
    // to the translated function and not to the patched address, which would enter this counter
    // again.
    MatchTally& t = Tally();
    ++t.rule_check_calls;
    const GuestPtr<Match> match(ctx.r3.u32);
    const GuestPtr<PlayState> ps(match->play_state);
    if (int32_t(ps->phase) == kLivePlay && float(ps->clock) > LoadF32(match_data::kTimerRest))
        ++t.rule_searches;
    TranslatedEntry<&CheckPlayViolations>(ctx, base);
}
void CountFoul(PPCContext& ctx, uint8_t* base) {
    ++Tally().fouls;
    TranslatedEntry<&CallFoul>(ctx, base);
}
// The controller's state has to be read before ReleaseShot runs, since the release may change it.
// A call in state 6 with air_countdown at 0 adds to shot_calls but not to shots.
void CountShot(PPCContext& ctx, uint8_t* base) {
    MatchTally& t = Tally();
    ++t.shot_calls;
    const GuestPtr<PlayerController> c(GuestPtr<Player>(ctx.r3.u32)->controller);
    const int32_t state = c->state_word;
    if ((state == 6 && float(c->air_countdown) > 0.0f) || (state == 8 && float(c->state8_countdown) > 0.0f))
        ++t.shots;
    TranslatedEntry<&ReleaseShot>(ctx, base);
}

// Takes the running hash and returns the new one, so several records chain into a single value.
// The result depends on byte order and on the order of the calls; the unsigned multiplication
// wraps by definition. The bytes are hashed as they lie in guest memory, without conversion.
uint64_t HashBytes(uint64_t h, uint32_t address, uint32_t size) {
    const uint8_t* p = GuestToHost(address);
    for (uint32_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

}  // namespace

// One tally for the whole process, shared by the counting entries and by worlds that follow one
// another; CountMatchEvents resets it.
MatchTally& Tally() {
    static MatchTally tally;
    return tally;
}

// Shared by all worlds. Constructing a world clears the list, so a test must read the cues of one
// world before it builds the next.
std::vector<CatchCue>& SimStepWorld::PlayerCues() {
    static std::vector<CatchCue> cues;
    return cues;
}

SimStepWorld::SimStepWorld(bool authored_classes) {
    PlayerCues().clear();
    // The action tables hold 32-bit guest addresses, so each host function needs a guest address
    // of its own before a table can name it.
    Patch(kWorldDestroy, &TranslatedEntry<&WorldDestroy>);
    Patch(kWorldEnter, &TranslatedEntry<&WorldEnter>);
    Patch(kWorldDirector, &TranslatedEntry<&WorldDirector>);
    Patch(kWorldPadStep, &TranslatedEntry<&WorldPadStep>);
    Patch(kWorldAnswer0, &TranslatedEntry<&WorldAnswer0>);
    // The world's own operations over every action class's table words.
    if (!authored_classes) {
        // The position in this list is the table slot: 0 destroy, 1 enter, 2 the computer player's
        // step, 3 the pad step, 4 to 6 the queries.
        const uint32_t ops[kActionSlots] = {kWorldDestroy, kWorldEnter,   kWorldDirector, kWorldPadStep,
                                            kWorldAnswer0, kWorldAnswer0, kWorldAnswer0};
        for (int32_t code = rd::kFirstActionCode; code <= rd::kLastActionCode; ++code)
            for (uint32_t s = 0; s < kActionSlots; ++s) Store32(rd::ActionTable(code) + 4 * s, ops[s]);
        // The base table gets the same words, so an action still carrying the base class's table
        // also lands in this world's operations.
        for (uint32_t s = 0; s < kActionSlots; ++s) Store32(rd::kActionBaseTable + 4 * s, ops[s]);
    }

    // Patched with either choice of tables, so cues are recorded for the title's own action
    // classes too.
    Patch(0x820da7f0, &TranslatedEntry<&WorldPlayerCue>);
    // The stopped-play services the driver reaches once a basket stops play.
    Store32(kMatchEventSinkPointer, Alloc(64));
    Patch(driver_calls::kIsFloat48BelowDefault, &TranslatedEntry<&SinkOver>);
    Patch(driver_calls::kAdvanceEventSink, &TranslatedEntry<&QuietPass>);
    Patch(match_event_calls::kDispatchMatchEvent, &TranslatedEntry<&QuietPass>);
    Patch(match_event_calls::kGetSinkEventWord, &TranslatedEntry<&NoWord>);
    Patch(rule_calls::kGetLinkedFloatOrDefault, &TranslatedEntry<&NoDelay>);
    // Guest copy of the input frame, reused by every step. The frame builders below write up to
    // byte 13, so 16 bytes hold them; a longer InputBytes would need a larger block here.
    frame_ = Alloc(16);
}

// Builds live play directly instead of letting the match's rules lead up to it. The pad sides are
// set before SetUpMatch, and the match address is stored in the guest global before any player
// acts, because the director and CurrentMatch read it from there. A negative holder skips handing
// out the ball.
void SimStepWorld::StartPlay(bool pads, int32_t holder, int32_t snapshot_mode, bool second_pad) {
    if (pads)
        SetPadSides(0, second_pad ? 1 : -1);
    else
        SetPadSides(-1, -1);
    match = SetUpMatch(snapshot_mode);
    Store32(kTitleAppMatch, match.address());
    match->play_stopped = 0;
    match->live_step = 1;
    const GuestPtr<PlayState> ps = MatchPlayState();
    ps->phase = kLivePlay;
    for (int i = 0; i < kPlayerSlotCount; ++i) {
        PlaceAt(i, kSpots[i][0], kSpots[i][1]);
        SetPlayerAction(guest(), SlotPlayer(i), 1, 1);
    }
    if (holder >= 0) GiveBallToPlayer(guest(), MatchBall(), SlotPlayer(holder));
    // Drops what the setup itself reported, so a test sees reports from play alone.
    ClearReports();
}

// The services and options must be in place before BeginTitleMatch, since setting up the match
// already uses them. Pad 1 gets no side here.
void SimStepWorld::StartTitleMatch(int32_t snapshot_mode, int32_t pad0_side, int32_t period_minutes) {
    UseTitleMatchServices();
    SetPadSides(pad0_side, -1);
    // The options a match text gives: the period length (the play state takes
    // its clock from it when the match is set up) and fouls on ("noFouls" 0).
    Store32(kOptionPeriodMinutes, uint32_t(period_minutes));
    Store8(kOptionByte, 1);
    BeginTitleMatch(snapshot_mode);
}

// Sets no pad sides itself, because the options reader supplies them from the text.
void SimStepWorld::StartMatchFromOptions(const std::string& options_text, int32_t snapshot_mode) {
    UseTitleMatchServices();
    InitMatchOptions(guest(), GuestPtr<char>(GuestText(options_text)));
    BeginTitleMatch(snapshot_mode);
}

// Replaces patches that the driver world installed, so it has to run after construction and before
// SetUpMatch.
void SimStepWorld::UseTitleMatchServices() {
    // The match's own team controllers and period end, not the driver
    // tests' quiet ones.
    Patch(driver_calls::kUpdateTeamControllers, &TranslatedEntry<&UpdateTeamControllers>);
    Patch(driver_calls::kInitPlayStateRecord, &TranslatedEntry<&InitPlayStateRecord>);
    // The application's roster records with their own snapshot rows: the
    // statistics the presentation credits on live steps only stay out.
    Store32(kRosterBlockPointer, 0);
    // The block pointer is zeroed just above, so creation starts with no block recorded. The
    // patches below then route the match's record lookups, resets and registration to this new
    // block.
    CreateSharedRecordBlock(guest());
    Patch(match_calls::kGetSharedRecord64, &TranslatedEntry<&GetSharedRecord64>);
    Patch(match_calls::kGetSharedRecord28, &TranslatedEntry<&GetSharedRecord28>);
    Patch(match_calls::kResetPlayerMatchRecord, &TranslatedEntry<&ResetSharedRecord28>);
    Patch(match_calls::kRegisterRosterRecord, &TranslatedEntry<&RegisterSharedRecordBlock>);
}

void SimStepWorld::BeginTitleMatch(int32_t snapshot_mode) {
    match = SetUpMatch(snapshot_mode);
    Store32(kTitleAppMatch, match.address());
    // Unlike StartPlay, no phase, position or holder is written; the restart puts the match in its
    // opening state. It follows the store of the match address so that code reading the global
    // finds this match.
    RestartMatch(guest(), match);
    ClearReports();
}

void SimStepWorld::CountMatchEvents() {
    Tally() = MatchTally{};
    // No real side equals -1, so the first NoteStep counts a possession.
    possession_side_ = -1;
    // Patching the functions' own guest addresses lets calls made through those addresses pass the
    // counters first.
    Patch(GuestAddressOf<&CheckPlayViolations>(), &CountRuleChecks);
    Patch(GuestAddressOf<&CallFoul>(), &CountFoul);
    Patch(GuestAddressOf<&ReleaseShot>(), &CountShot);
    // Phase and report count start from the present, so a restart already under way and older stop
    // events stay out of the tally.
    phase_ = int32_t(MatchPlayState()->phase);
    reports_seen_ = reports().size();
}

void SimStepWorld::NoteStep() {
    MatchTally& t = Tally();
    // The flag of team0 alone decides: whenever it is clear, the step counts for side 1. Sides 0,
    // 0, 1, 0 over four steps make three possessions.
    const int32_t side = GuestPtr<Team>(match->team0)->has_possession != 0 ? 0 : 1;
    if (side != possession_side_) ++t.possessions;
    possession_side_ = side;
    const GuestPtr<PlayState> ps = MatchPlayState();
    // The period counts from 0, so period 0 gives 1. The maximum keeps the tally from dropping if
    // the period is set back.
    t.periods = std::max<int64_t>(t.periods, int32_t(ps->period) + 1);
    const int32_t phase = ps->phase;
    if (phase == kRestartTaken && phase_ != kRestartTaken) ++t.restarts;
    phase_ = phase;
    // Points are running totals in the play state, so they are copied and not added up.
    t.points[0] = ps->points[0];
    t.points[1] = ps->points[1];
    // A violation's stop posts the event of its code.
    if (reports_seen_ > reports().size()) reports_seen_ = 0;
    // Reads the reports added since the last call. A log shorter than the remembered index was
    // cleared in between, and reading then starts at 0 again.
    for (; reports_seen_ < reports().size(); ++reports_seen_) {
        const std::string& text = reports()[reports_seen_].text;
        const size_t at = text.find(kStopEvent);
        if (at == std::string::npos || at + kStopEvent.size() >= text.size()) continue;
        // The character right after the event name is the code: a text with "match event STOP4"
        // raises violations[4]. The range test below keeps other characters out of the nine-entry
        // array.
        const int code = text[at + kStopEvent.size()] - '0';
        if (code >= 0 && code < 9) ++t.violations[code];
    }
}

// Pose, controller position and controller target all move together. With the old target left in
// place, the player would set off toward it on the next step.
void SimStepWorld::PlaceAt(int slot, float x, float y) {
    const GuestPtr<Player> p = SlotPlayer(slot);
    const GuestPtr<be<float>> at(p->position);
    at[0] = x;
    at[1] = y;
    at[2] = 0.0f;
    const GuestPtr<be<float>> point(Alloc(12));
    point[0] = x;
    point[1] = y;
    point[2] = 0.0f;
    SetControllerPosition(guest(), GuestPtr<PlayerController>(p->controller), point);
    SetControllerTarget(guest(), GuestPtr<PlayerController>(p->controller), point);
}

// Teams go first, then players in slot order, then the ball, which therefore sees this step's
// moves. Changing the order changes the simulated result and with it the hashes.
void SimStepWorld::Step(const InputBytes& frame) {
    Guest& g = guest();
    std::memcpy(GuestToHost(frame_), frame.data(), frame.size());
    driver_calls::UpdateTeamStep(g, match->team0);
    driver_calls::UpdateTeamStep(g, match->team1);
    for (int i = 0; i < kPlayerSlotCount; ++i) {
        const GuestPtr<Player> p = SlotPlayer(i);
        driver_calls::UpdatePlayerStep(g, p.address(), frame_);
        const int32_t pad = p->pad;
        // Bytes 4 and 5 of the frame tell whether pads 0 and 1 sent input. With byte 5 at 0, the
        // player of pad 1 still gets the player step but no controller step.
        if (pad == -1 || (pad >= 0 && pad < 2 && Load8(frame_ + 4 + uint32_t(pad)) != 0))
            CallEntryOf<&UpdatePlayerController>(g, uint32_t(p->controller));
    }
    driver_calls::UpdateBall(g, MatchBall().address());
}

void SimStepWorld::DriverStep(const InputBytes& frame, bool live) {
    std::memcpy(GuestToHost(frame_), frame.data(), frame.size());
    // The last argument is inverted: a live step passes 0, a step that is not live passes 1.
    CallEntryOf<&SimulateMatchStep>(guest(), match.address(), frame_, live ? 0u : 1u);
}

// Found through the match session and not through the match, so the session's global must be set.
GuestPtr<Ball> SimStepWorld::MatchBall() const { return CurrentBall(); }
GuestPtr<BallState> SimStepWorld::MatchBallState() const {
    return GuestPtr<BallState>(MatchBall()->position_record);
}
GuestPtr<PlayState> SimStepWorld::MatchPlayState() const { return GuestPtr<PlayState>(match->play_state); }

// Whole structures are hashed, including the guest addresses they contain, so two runs compare
// equal only with the same memory layout. The order of the records is part of the result.
uint64_t SimStepWorld::RecordHash() {
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < kPlayerSlotCount; ++i) {
        const GuestPtr<Player> p = SlotPlayer(i);
        h = HashBytes(h, p.address(), sizeof(Player));
        h = HashBytes(h, p->controller, sizeof(PlayerController));
        h = HashBytes(h, p->position, sizeof(PlayerSlotState));
    }
    h = HashBytes(h, match->team0, sizeof(Team));
    h = HashBytes(h, match->team1, sizeof(Team));
    h = HashBytes(h, MatchBall().address(), sizeof(Ball));
    h = HashBytes(h, MatchBallState().address(), sizeof(BallState));
    h = HashBytes(h, match->play_state, sizeof(PlayState));
    h = HashBytes(h, match.address(), sizeof(Match));
    return HashBytes(h, kMatchRandomState, 8);
}

uint32_t SimStepWorld::SaveRegistered() {
    const GuestPtr<MatchSnapshotStore> store(match->snapshot_store);
    // The first call passes address 0 and serves to get the size; the second writes the bytes.
    // Each save has its own buffer, so earlier saves stay usable.
    const uint32_t buffer = Alloc(SaveMatchSnapshot(guest(), store, 0));
    SaveMatchSnapshot(guest(), store, buffer);
    return buffer;
}

// The buffer must come from SaveRegistered on this same match.
void SimStepWorld::RestoreRegistered(uint32_t buffer) {
    CallEntryOf<&RestoreRandomAndActions>(guest(), match.address(), buffer);
}

uint64_t SimStepWorld::RegisteredHash() {
    const GuestPtr<MatchSnapshotStore> store(match->snapshot_store);
    const uint32_t size = SaveMatchSnapshot(guest(), store, 0);
    // Allocated once and reused, so hashing after each step does not use up guest memory. This
    // relies on the registered size staying what it was at the first call.
    if (hash_buffer_ == 0) hash_buffer_ = Alloc(size);
    SaveMatchSnapshot(guest(), store, hash_buffer_);
    return HashBytes(1469598103934665603ull, hash_buffer_, size);
}

// The step number fills the first four bytes, high byte first: step 258 gives 0, 0, 1, 2. The
// presence bytes stay 0.
InputBytes AbsentPadsFrame(int32_t step) {
    InputBytes b{};
    b[0] = uint8_t(uint32_t(step) >> 24);
    b[1] = uint8_t(uint32_t(step) >> 16);
    b[2] = uint8_t(uint32_t(step) >> 8);
    b[3] = uint8_t(step);
    return b;
}

// Stick values keep their two's complement bits, so -90 is stored as 166, and buttons go high byte
// first. The step number is left at 0 for the caller to fill in.
InputBytes PadFrame(int8_t x0, int8_t y0, uint16_t buttons0, int8_t x1, int8_t y1, uint16_t buttons1) {
    InputBytes b{};
    b[4] = 1;
    b[5] = 1;
    b[6] = uint8_t(x0);
    b[7] = uint8_t(y0);
    b[8] = uint8_t(buttons0 >> 8);
    b[9] = uint8_t(buttons0);
    b[10] = uint8_t(x1);
    b[11] = uint8_t(y1);
    b[12] = uint8_t(buttons1 >> 8);
    b[13] = uint8_t(buttons1);
    return b;
}

// Sticks that turn a sector every 40 steps (pad 1 the other way), a pass
// press every 97 steps, the shot button held 20 steps of every 211, sprint
// over 300-step stretches, carry and call presses now and then, and pad 1's input
// missing every 13th step.
InputBytes ScriptFrame(int32_t step) {
    // Eight headings 45 degrees apart; 90 on both axes gives the diagonals nearly the length of
    // 127 on one.
    static constexpr int8_t kSticks[8][2] = {{0, 127},  {90, 90},   {127, 0},  {90, -90},
                                             {0, -127}, {-90, -90}, {-127, 0}, {-90, 90}};
    const auto buttons = [step](int32_t offset) {
        uint16_t b = 0;
        // The offset shifts one pad's schedule against the other's. Pad 1 uses 50, so its first
        // pass press comes at step 47, while pad 0 presses at step 0.
        const int32_t s = step + offset;
        if (s % 97 == 0) b |= 0x0001;
        if (s % 211 < 20) b |= 0x0002;
        if ((s / 300) % 2 == 1) b |= 0x0020;
        if (s % 157 == 0) b |= 0x0040;
        if (s % 89 == 0) b |= 0x0080;
        return b;
    };
    const int32_t a = (step / 40) % 8;
    // Runs backward through the same headings. At step 0, a is 0 and c is 4, opposite sticks; at
    // step 40 they are 1 and 3.
    const int32_t c = 7 - (step / 40 + 3) % 8;
    InputBytes b =
        PadFrame(kSticks[a][0], kSticks[a][1], buttons(0), kSticks[c][0], kSticks[c][1], buttons(50));
    if (step % 13 == 0) b[5] = 0;
    // Written after PadFrame, which returns these four bytes as 0.
    b[0] = uint8_t(step >> 24);
    b[1] = uint8_t(step >> 16);
    b[2] = uint8_t(step >> 8);
    b[3] = uint8_t(step);
    return b;
}

}  // namespace test
