/*
 * Builds a small match in guest memory and swaps routines that the rules call for replacements,
 * most of which log what they were asked. The constructor resets the log, patches the routines,
 * then links match, teams, play state, ball and players through their fields and the title's
 * global pointers. A test sets possession, positions and scripted answers, runs a rule and reads
 * the calls back in order with Logged. A few replacements also change possession, the ball's slots
 * or the score, so those effects can be checked as well.
 */
#include "tests/match/rules_world.h"

#include <cstdio>

#include "generated/default/match/match_calls.h"
#include "generated/default/match/match_event_calls.h"
#include "generated/default/match/possession_calls.h"
#include "generated/default/scenes/match_session.h"
#include "tests/support/function_patch.h"

namespace test {

using namespace title;
namespace pc = title::possession_calls;
namespace mec = title::match_event_calls;

namespace {

// Text beyond 159 characters is cut but still terminated. The arguments pass through C varargs, so
// callers first convert guest fields to plain int or float; a big-endian wrapper object cannot be
// given to snprintf.
std::string RulesFormat(const char* format, auto... args) {
    char text[160];
    std::snprintf(text, sizeof(text), format, args...);
    return text;
}
void RulesNote(std::string call) { Rules().calls.push_back(std::move(call)); }

int32_t RulesSideOf(uint32_t team) { return GuestPtr<Team>(team)->side; }
// A slot out of range, including the -1 that marks no player, gives address 0. Without the check,
// -1 would read the word before the pointer table.
uint32_t RulesSlotPlayer(int32_t slot) {
    if (slot < 0 || slot >= kPlayerSlotCount) return 0;
    return GuestPtr<PlayerSlot>(Load32(kTitleAppSlotPointers + 4 * uint32_t(slot)))->player;
}

uint32_t RulesGetByte24(Guest&, GuestPtr<Team> team) { return team->has_possession; }
// Logs before testing the flag, so a call on a team without the ball is recorded although it
// changes nothing. A transfer clears this team's flag and sets the opponent's, leaving exactly one
// set.
void RulesGivePossessionToOpponent(Guest&, GuestPtr<Team> team) {
    RulesNote(RulesFormat("GivePossessionToOpponent(%d)", int(team->side)));
    if (!team->has_possession) return;
    team->has_possession = 0;
    const GuestPtr<Team> other(team->opponent);
    if (!other->has_possession) other->has_possession = 1;
}
// The reverse of the transfer above: the named team gains the ball and the opponent loses it. A
// team that already has it is logged and left as it is.
void RulesGiveTeamPossession(Guest&, GuestPtr<Team> team) {
    RulesNote(RulesFormat("GiveTeamPossession(%d)", int(team->side)));
    if (team->has_possession) return;
    team->has_possession = 1;
    GuestPtr<Team>(team->opponent)->has_possession = 0;
}
void RulesSetTeamWord16To8(Guest&, GuestPtr<Team> team) {
    RulesNote(RulesFormat("SetTeamWord16To8(%d)", int(team->side)));
    team->handled_phase = 8;
}
// Writes the holder and the last slot together, so a later lookup through RulesGetPlayerAt12 finds
// the same player.
void RulesGiveBallToPlayer(Guest&, GuestPtr<Ball> ball, GuestPtr<Player> player) {
    RulesNote(RulesFormat("GiveBallToPlayer(%d)", int(player->slot_index)));
    ball->holder_slot = int32_t(player->slot_index);
    ball->last_slot = int32_t(player->slot_index);
}
// Goes by the last slot and not the holder, so it still answers for a ball that nobody holds; a
// last slot of -1 gives 0.
uint32_t RulesGetPlayerAt12(Guest&, GuestPtr<Ball> ball) { return RulesSlotPlayer(ball->last_slot); }
uint32_t RulesGetPlayerTeam(Guest&, GuestPtr<Player> player) { return player->team; }
uint32_t RulesShootingTimer(Guest&, uint32_t) { return Rules().shooting_timer ? 1 : 0; }
uint32_t RulesShootingState(Guest&, uint32_t) { return Rules().shooting_state ? 1 : 0; }
uint32_t RulesFoulPenalty(Guest&, uint32_t) { return Rules().foul_penalty ? 1 : 0; }
uint32_t RulesMoving(Guest&, uint32_t) { return Rules().moving ? 1 : 0; }
// A fixed answer, which is why tests expect sector 5 in StartPlayerTurn wherever they position the
// player.
int32_t RulesFacingSector(Guest&, uint32_t) { return 5; }
void RulesStartPlayerTurn(Guest&, GuestPtr<Player> player, int32_t sector, uint32_t flag) {
    RulesNote(RulesFormat("StartPlayerTurn(%d,%d,%u)", int(player->slot_index), int(sector), flag));
}
void RulesAddPlayerFoul(Guest&, GuestPtr<Player> player) {
    RulesNote(RulesFormat("AddPlayerFoul(%d)", int(player->slot_index)));
}
void RulesReleaseShot(Guest&, GuestPtr<Player> player) {
    RulesNote(RulesFormat("ReleaseShotFixedTiming(%d)", int(player->slot_index)));
}
void RulesDrawRandoms(Guest&, uint32_t team) {
    RulesNote(RulesFormat("DrawTeamPlayerRandoms(%d)", RulesSideOf(team)));
}
// Records the spot without moving the ball; a test that needs the ball elsewhere calls
// SetBallPosition.
void RulesPlaceBallAt(Guest&, uint32_t, GuestPtr<be<float>> spot) {
    RulesNote(RulesFormat("PlaceBallAt(%g,%g,%g)", float(spot[0]), float(spot[1]), float(spot[2])));
}
void RulesFireShotCue(Guest&, uint32_t) { RulesNote("FireShotCue"); }
void RulesReleaseBall(Guest&, uint32_t) { RulesNote("ReleaseBall"); }
void RulesResetTeamPlayers(Guest&, uint32_t team) {
    RulesNote(RulesFormat("ResetTeamPlayers(%d)", RulesSideOf(team)));
}
// Neither logs nor moves anyone, so the positions a test has set survive and expected lists need
// no entry for it.
void RulesComputeTeamPositions(Guest&, uint32_t, int32_t, uint32_t, uint32_t) {}
// Leaves the phase as it was. A fixture that needs the phase to change patches in its own version.
void RulesAdvancePlayState(Guest&, uint32_t, int32_t code) {
    RulesNote(RulesFormat("AdvancePlayState(%d)", int(code)));
}
// Really adds the points, so a test can read the new score. The side is used as an index without a
// check and has to be 0 or 1.
void RulesAddSideScore(Guest&, GuestPtr<PlayState> play_state, int32_t side, int32_t points) {
    RulesNote(RulesFormat("AddSideScore(%d,%d)", int(side), int(points)));
    play_state->points[uint32_t(side)] = int32_t(play_state->points[uint32_t(side)]) + points;
}
void RulesFireMatchCue07(Guest&) { RulesNote("FireMatchCue07"); }
void RulesFireLiveCue4(Guest&) { RulesNote("FireLiveCue4"); }
void RulesFireFoulCue(Guest&) { RulesNote("FireFoulCue"); }
void RulesFireMatchCueDelegated(Guest&) { RulesNote("FireMatchCueDelegated"); }
void RulesFireCueByChance(Guest&, int32_t percent, float value) {
    RulesNote(RulesFormat("FireCueByChance(%d,%g)", int(percent), value));
}
// Only the low byte of the register belongs to the flag, so the upper bits are dropped before the
// value is logged.
void RulesShowClock(Guest&, uint32_t shown, float seconds) {
    RulesNote(RulesFormat("UpdatePresentationFromMatch(%u,%g)", uint32_t(uint8_t(shown)), seconds));
}
void RulesShowPlayerValue(Guest&, float value) {
    RulesNote(RulesFormat("UpdatePresentationFromPlayer(%g)", value));
}
void RulesSetTeamStat(Guest&, float value) { RulesNote(RulesFormat("SetPresentationTeamStat(%g)", value)); }
void RulesFireLevelChangeCue(Guest&, int32_t a, int32_t b, int32_t c) {
    RulesNote(RulesFormat("FireLevelChangeCue(%d,%d,%d)", int(a), int(b), int(c)));
}
void RulesFireLevelCue(Guest&) { RulesNote("FireLevelCue"); }
// A nonzero handle to pass along. Nothing is set up at this address, and the HUD replacement
// ignores it.
uint32_t RulesUiManager(Guest&) { return 0x100; }
void RulesHudOnMatchEvent(Guest&, uint32_t, int32_t flag) {
    RulesNote(RulesFormat("HudOnMatchEvent(%d)", int(flag)));
}
void RulesSetTeamFlag276(Guest&, uint32_t team) {
    RulesNote(RulesFormat("SetTeamFlag276(%d)", RulesSideOf(team)));
}
void RulesQueueSideAchievement(Guest&, int32_t side, int32_t id) {
    RulesNote(RulesFormat("QueueSideAchievement(%d,%d)", int(side), int(id)));
}
void RulesDispatchMatchEvent(Guest&, uint32_t, GuestPtr<char> name, uint32_t, int32_t, int32_t) {
    RulesNote("Event(" + std::string(name.get()) + ")");
}
// Start of a block of 20 records of 28 bytes each, so index 3 lies at offset 84. The lookup does
// not check its index, which has to stay within 0 to 19.
uint32_t g_rules_roster_records = 0;
uint32_t RulesRosterRecord(Guest&, int32_t index) { return g_rules_roster_records + 28 * uint32_t(index); }

}  // namespace

// A function-local static is built on first use, so it does not depend on initialisation order
// between source files, and callers in different files share one object.
RulesLog& Rules() {
    static RulesLog log;
    return log;
}

RulesWorld::RulesWorld() {
    // The log outlives each fixture; without this reset, calls and scripted answers from one test
    // would reach the next.
    Rules() = {};
    Patch(pc::kGetByte24, &TranslatedEntry<&RulesGetByte24>);
    Patch(pc::kGivePossessionToOpponent, &TranslatedEntry<&RulesGivePossessionToOpponent>);
    Patch(match_calls::kGiveTeamPossession, &TranslatedEntry<&RulesGiveTeamPossession>);
    Patch(pc::kSetTeamWord16To8, &TranslatedEntry<&RulesSetTeamWord16To8>);
    Patch(pc::kGiveBallToPlayer, &TranslatedEntry<&RulesGiveBallToPlayer>);
    Patch(mec::kGetPlayerAt12, &TranslatedEntry<&RulesGetPlayerAt12>);
    Patch(pc::kGetPlayerTeam, &TranslatedEntry<&RulesGetPlayerTeam>);
    Patch(pc::kIsPlayerStateTimerPositive, &TranslatedEntry<&RulesShootingTimer>);
    Patch(pc::kIsControllerState11, &TranslatedEntry<&RulesShootingState>);
    Patch(pc::kIsTeamInFoulPenalty, &TranslatedEntry<&RulesFoulPenalty>);
    Patch(pc::kIsControllerMoving, &TranslatedEntry<&RulesMoving>);
    Patch(pc::kGetPlayerFacingSector, &TranslatedEntry<&RulesFacingSector>);
    Patch(pc::kStartPlayerTurn, &TranslatedEntry<&RulesStartPlayerTurn>);
    Patch(pc::kAddPlayerFoul, &TranslatedEntry<&RulesAddPlayerFoul>);
    Patch(pc::kReleaseShotFixedTiming, &TranslatedEntry<&RulesReleaseShot>);
    Patch(pc::kDrawTeamPlayerRandoms, &TranslatedEntry<&RulesDrawRandoms>);
    Patch(pc::kPlaceBallAt, &TranslatedEntry<&RulesPlaceBallAt>);
    Patch(pc::kFireShotCue, &TranslatedEntry<&RulesFireShotCue>);
    Patch(mec::kReleaseBall, &TranslatedEntry<&RulesReleaseBall>);
    Patch(mec::kResetTeamPlayers, &TranslatedEntry<&RulesResetTeamPlayers>);
    Patch(match_calls::kComputeTeamPositions, &TranslatedEntry<&RulesComputeTeamPositions>);
    Patch(pc::kAdvancePlayState, &TranslatedEntry<&RulesAdvancePlayState>);
    Patch(pc::kAddSideScore, &TranslatedEntry<&RulesAddSideScore>);
    Patch(pc::kFireMatchCue07, &TranslatedEntry<&RulesFireMatchCue07>);
    Patch(pc::kFireLiveCue4, &TranslatedEntry<&RulesFireLiveCue4>);
    Patch(pc::kFireFoulCue, &TranslatedEntry<&RulesFireFoulCue>);
    Patch(pc::kFireMatchCueDelegated, &TranslatedEntry<&RulesFireMatchCueDelegated>);
    Patch(pc::kFireCueByChance, &TranslatedEntry<&RulesFireCueByChance>);
    Patch(pc::kUpdatePresentationFromMatch, &TranslatedEntry<&RulesShowClock>);
    Patch(pc::kUpdatePresentationFromPlayer, &TranslatedEntry<&RulesShowPlayerValue>);
    Patch(pc::kSetPresentationTeamStat, &TranslatedEntry<&RulesSetTeamStat>);
    Patch(mec::kFireLevelChangeCue, &TranslatedEntry<&RulesFireLevelChangeCue>);
    Patch(mec::kFireLevelCue, &TranslatedEntry<&RulesFireLevelCue>);
    Patch(mec::kGetUiManager, &TranslatedEntry<&RulesUiManager>);
    Patch(mec::kHudOnMatchEvent, &TranslatedEntry<&RulesHudOnMatchEvent>);
    Patch(mec::kSetTeamFlag276, &TranslatedEntry<&RulesSetTeamFlag276>);
    Patch(pc::kQueueSideAchievement, &TranslatedEntry<&RulesQueueSideAchievement>);
    Patch(mec::kDispatchMatchEvent, &TranslatedEntry<&RulesDispatchMatchEvent>);
    Patch(match_calls::kGetSharedRecord28, &TranslatedEntry<&RulesRosterRecord>);
    // Allocated for each fixture, since the global would otherwise keep an address from an earlier
    // test.
    g_rules_roster_records = Alloc(28 * 20);

    match->team0 = team0.address();
    match->team1 = team1.address();
    match->play_state = play_state.address();
    match->attack_direction = 1.0f;
    match->defend_direction = -1.0f;
    team0->side = 0;
    team1->side = 1;
    team0->opponent = team1.address();
    team1->opponent = team0.address();
    team0->match = match.address();
    team1->match = match.address();
    // Phase 3 in the first period with 600 seconds left stays clear of the late-game limits and
    // leaves time for a full possession clock.
    play_state->phase = 3;
    play_state->period = 0;
    play_state->clock = 600.0f;

    // One record serves as the ball's position, its motion and the session's ball state, so a
    // single SetBallPosition is seen whichever pointer a rule follows.
    ball_state = Alloc(kMatchSessionRecordSize);
    ball->position_record = ball_state;
    ball->motion_record = ball_state;
    // Slot 0 is a real player, so the slots need -1 to say that there is none.
    ball->holder_slot = -1;
    ball->last_slot = -1;
    ball->passer_slot = -1;
    ball->value = 2;
    const GuestPtr<MatchSession> session = New<MatchSession>();
    session->ball = ball.address();
    session->ball_state = ball_state;
    // Code that starts from the title's global pointers instead of an argument reaches this same
    // session and match.
    Store32(kTitleAppMatchSession, session.address());
    Store32(kTitleAppMatch, match.address());
    Store32(kMatchEventSinkPointer, Alloc(56));

    // The first five slots go to team 0 and the others to team 1; slot 7, for example, becomes
    // position 2 on side 1.
    for (int i = 0; i < kPlayerSlotCount; ++i) {
        const GuestPtr<PlayerSlot> slot = New<PlayerSlot>();
        const GuestPtr<PlayerSlotState> pose = New<PlayerSlotState>();
        const GuestPtr<Player> player = New<Player>();
        const GuestPtr<Team> team = i < 5 ? team0 : team1;
        slot->slot_index = i;
        // The slot and its player share one pose record, so SetPlayerPosition moves the player for
        // code that comes through either.
        slot->state = pose.address();
        slot->player = player.address();
        player->position = pose.address();
        player->slot_index = i;
        player->team_position = i % 5;
        player->side = uint8_t(i < 5 ? 0 : 1);
        player->team = team.address();
        player->presentation_id = 100 + i;
        team->players[i % 5] = player.address();
        players[i] = player;
        Store32(kTitleAppSlotPointers + 4 * uint32_t(i), slot.address());
    }
    SetPossession(0);
}

void RulesWorld::Patch(uint32_t address, PPCFunc* fn) { test::PatchFunction(base(), address, fn); }

// Keeps call order and matches by prefix, so a short one can catch several routines: FireMatchCue
// finds both FireMatchCue07 and FireMatchCueDelegated.
std::vector<std::string> RulesWorld::Logged(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& call : Rules().calls)
        if (call.rfind(prefix, 0) == 0) out.push_back(call);
    return out;
}

// Clears only the calls; scripted answers such as foul_penalty keep their values.
void RulesWorld::ClearCalls() { Rules().calls.clear(); }

// A side other than 0 or 1 leaves both teams without the ball. The attack directions are not
// touched, so a test that depends on them sets them itself.
void RulesWorld::SetPossession(int side) {
    team0->has_possession = side == 0 ? 1 : 0;
    team1->has_possession = side == 1 ? 1 : 0;
}

void RulesWorld::SetBallPosition(float x, float y, float height) {
    const GuestPtr<be<float>> position(ball_state);
    position[0] = x;
    position[1] = y;
    position[2] = height;
}

// The slot is not checked and has to name an existing player. Only x and y are written; a third
// component keeps its value.
void RulesWorld::SetPlayerPosition(int slot, float x, float y) {
    const GuestPtr<be<float>> position(players[slot]->position);
    position[0] = x;
    position[1] = y;
}

// Copies the guest values into host floats, so a result already taken does not change when a rule
// later moves the spot.
std::vector<float> RulesWorld::RestartSpot() const {
    return {match->restart_spot[0], match->restart_spot[1], match->restart_spot[2]};
}

std::vector<float> RulesWorld::CandidateSpot() const {
    return {match->restart_spot_candidate[0], match->restart_spot_candidate[1],
            match->restart_spot_candidate[2]};
}

}  // namespace test
