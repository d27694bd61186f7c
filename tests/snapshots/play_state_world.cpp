/*
 * Builds a small match in guest memory and puts fakes in place of the functions the play state
 * calls out to. Answers and the call log live in one static PlayStateWorldAnswers: tests write the
 * answers, most fakes return one of them or append a line to the log, and Logged reads the lines
 * back. The constructor resets that object, installs the fakes, then builds the records and links
 * them to each other and to the title's global slots. The destructor frees the shared records and
 * puts the overridden functions back.
 */
#include "tests/snapshots/play_state_world.h"

#include <cstdio>

#include "generated/default/app/achievements.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/app/title_app.h"
#include "generated/default/match/match_accessors.h"
#include "generated/default/match/match_events.h"
#include "generated/default/match/match_restart.h"
#include "generated/default/match/play_stops.h"
#include "generated/default/match/possession.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/presentation/cue_choosers.h"
#include "generated/default/presentation/cue_triggers.h"
#include "generated/default/presentation/feed_setters.h"
#include "generated/default/presentation/presentation_objects.h"
#include "generated/default/presentation/presentation_overlays.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/sim/ball.h"
#include "generated/default/sim/ball_throws.h"
#include "generated/default/sim/player_accessors.h"
#include "generated/default/sim/player_action.h"
#include "generated/default/sim/team_player_count.h"
#include "generated/default/snapshots/play_state_summary.h"
#include "generated/default/ui/hud_entry_points.h"
#include "runtime/cpu/function_table.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/function_patch.h"

namespace test {

using namespace title;

namespace {

PlayStateWorldAnswers& A() { return PlayStateAnswers(); }
void Note(const std::string& s) { A().log.push_back(s); }
// Builds the argument part of a log line, such as (1,43) from {1, 43}; the length test keeps a
// comma from the first value. Tests compare these texts exactly, so a change of format breaks
// them. long long takes signed and unsigned 32-bit values without narrowing.
std::string Args(std::initializer_list<long long> values) {
    std::string s = "(";
    for (long long v : values) s += (s.size() > 1 ? "," : "") + std::to_string(v);
    return s + ")";
}
// 0 becomes "none", the match's team0 becomes "team0", and any other address is given as "team1".
std::string TeamName(uint32_t match, uint32_t team) {
    if (team == 0) return "none";
    return team == uint32_t(GuestPtr<Match>(match)->team0) ? "team0" : "team1";
}

// Besides logging, this leaves one attempt of kind 3 in the match. The play state looks at these
// fields after the call, so they steer it to the restart sequence.
void PsResetHolderRecord(Guest&, uint32_t match) {
    GuestPtr<Match>(match)->attempt_kind = 3;
    GuestPtr<Match>(match)->attempts_left = 1;
    Note("ResetHolderRecord");
}
// Leaves two attempts of kind 4, which likewise sends the change code on to the restart sequence.
void PsSetRestartFromShot(Guest&, uint32_t match) {
    GuestPtr<Match>(match)->attempt_kind = 4;
    GuestPtr<Match>(match)->attempts_left = 2;
    Note("SetRestartFromShot");
}
void PsRebuild(Guest&, uint32_t match, uint32_t team) {
    Note("RebuildSlotAssignments(" + TeamName(match, team) + ")");
}
void PsStartPeriod(Guest&, uint32_t, int32_t period) { Note("StartPeriod" + Args({period})); }
void PsPrepareLeadIn(Guest&, uint32_t) { Note("PrepareLeadIn"); }
void PsPositionEvent(Guest&, uint32_t) { Note("PostPlayerPositionEvent"); }
// Reads at most 64 characters of the text. The last two arguments are not logged, so tests cannot
// check them.
void PsPostMatchEvent(Guest&, uint32_t, uint32_t text, uint32_t code, int32_t, int32_t) {
    Note("PostMatchEvent(" + tern::memory::ReadGuestString(text, 64) + "," + std::to_string(code) + ")");
}
void PsCourtSide(Guest&, uint32_t) { Note("OnCourtSideChanged"); }
int32_t PsPeriodLength(Guest&) { return A().period_length; }
uint32_t PsIsLive(Guest&, uint32_t) { return A().live; }
uint32_t PsIsStopped(Guest&, uint32_t) { return A().stopped; }
// Shares its answer with PsLastHolder below, so in this world the current holder and the last one
// are the same player.
uint32_t PsHolder(Guest&, uint32_t) { return A().holder; }
uint32_t PsCallback(Guest&, uint32_t) { return A().holder_callback; }
uint32_t PsLooseLow(Guest&, uint32_t) { return A().loose_low; }
uint32_t PsMoving(Guest&, uint32_t) { return A().holder_moving; }
uint32_t PsBallFlag(Guest&, uint32_t) { return A().ball_flag; }
float PsAttackDirection(Guest&, uint32_t) { return A().attack_direction; }
uint32_t PsOnline(Guest&) { return A().online_manager; }
uint32_t PsUiManager(Guest&) { return A().ui_manager; }
void PsSideEvent(Guest&, uint32_t, int32_t v) { Note("HudShowSideEvent" + Args({v})); }
void PsActionUpdate(Guest&, uint32_t) { Note("HudOnActionUpdate"); }
void PsStoppagesLeft(Guest&, uint32_t, int32_t v) { Note("HudShowStoppagesLeft" + Args({v})); }
void PsActionEvent(Guest&, uint32_t, int32_t side, int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    Note("HudOnActionEvent" + Args({side, a, b, c, d, e}));
}
void PsFourValues(Guest&, uint32_t, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    Note("SetHudFourValues" + Args({a, b, c, d}));
}
void PsMatchResult(Guest&, uint32_t, int32_t p0, int32_t p1, int32_t period, int32_t a, int32_t b) {
    Note("HudShowMatchResult" + Args({p0, p1, period, a, b}));
}
void PsHudRefresh(Guest&, uint32_t) { Note("UpdateHudFromGameObject"); }
void PsAward(Guest&, int32_t side, int32_t code) { Note("RequestSideAward" + Args({side, code})); }
void PsFixedCue(Guest&) { Note("FireFixedMatchCue"); }
void PsClipFigure(Guest&, uint32_t, uint8_t active) { Note("SetClipFigureActive" + Args({active})); }
void PsLevelCue(Guest&) { Note("FireLevelStateCue"); }
void PsLevelCueIfLive(Guest&) { Note("FireLevelStateCueIfLive"); }
void PsPeriodEndCue(Guest&) { Note("FireCueAndSpawnOverlay"); }
void PsCue09(Guest&) { Note("FireMatchCue09"); }
// Leaves no trace in the log, so tests cannot see this call.
void PsTeamStat(Guest&, float) {}
void PsTeamValue(Guest&, int32_t side, int32_t v) { Note("SetPresentationTeamValue" + Args({side, v})); }
void PsCounter(Guest&, int32_t n) { Note("SetPresentationCounter" + Args({n})); }
void PsCueFromTable(Guest&, int32_t code) { Note("FireMatchCueFromTable" + Args({code})); }
// Counted instead of logged, so summary updates do not show up among the lines Logged returns.
void PsSummary(Guest&, uint32_t) { ++A().summaries; }
// Receives only the team, so the match needed to name it comes from the global slot. The answer of
// 0 means no player matches.
int32_t PsCountPlayers(Guest&, uint32_t team) {
    Note("CountTeamPlayersMatching(" + TeamName(Load32(kTitleAppMatch), team) + ")");
    return 0;
}
uint32_t PsLastHolder(Guest&, uint32_t) { return A().holder; }

}  // namespace

// One object for the whole test program, created on first use. The fakes are plain functions
// without access to the fixture, so this is where they and the tests meet.
PlayStateWorldAnswers& PlayStateAnswers() {
    static PlayStateWorldAnswers answers;
    return answers;
}

PlayStateWorld::PlayStateWorld() {
    // The static object outlives each test, so answers and log lines of the previous one are
    // dropped first.
    A() = PlayStateWorldAnswers{};
    // Entries in the image go through the lookup table; synthetic ones through
    // the resolver, whose overrides are put back when the world ends.
    const auto patch = [this](uint32_t address, PPCFunc* fn) {
        // OverrideFunction returns the function it replaced, which is kept with its address for
        // the destructor. Only this branch is recorded in overridden_.
        if (address >= tern::memory::kSyntheticCodeBase)
            overridden_.push_back({address, tern::runtime::OverrideFunction(address, fn)});
        else
            PatchFunction(base(), address, fn);
    };
    // A fake may log another name than that of the function it replaces: ResetPlayersForRestart
    // appears as PrepareLeadIn, HudSetOverlayValue as HudShowSideEvent and HudShowPendingSidePanel
    // as HudShowStoppagesLeft. Search the log by the fake's text.
    patch(GuestAddressOf<&AwardSingleAttempt>(), &TranslatedEntry<&PsResetHolderRecord>);
    patch(GuestAddressOf<&AwardAttemptsByShotValue>(), &TranslatedEntry<&PsSetRestartFromShot>);
    patch(GuestAddressOf<&ChooseResumeRestart>(), &TranslatedEntry<&PsRebuild>);
    patch(GuestAddressOf<&StartPeriod>(), &TranslatedEntry<&PsStartPeriod>);
    patch(GuestAddressOf<&ResetPlayersForRestart>(), &TranslatedEntry<&PsPrepareLeadIn>);
    patch(GuestAddressOf<&StartOpeningPossession>(), &TranslatedEntry<&PsPositionEvent>);
    patch(GuestAddressOf<&PostMatchEvent>(), &TranslatedEntry<&PsPostMatchEvent>);
    patch(GuestAddressOf<&OnCourtSideChanged>(), &TranslatedEntry<&PsCourtSide>);
    patch(GuestAddressOf<&GetPeriodLengthSeconds>(), &TranslatedEntry<&PsPeriodLength>);
    patch(GuestAddressOf<&IsLiveStep>(), &TranslatedEntry<&PsIsLive>);
    patch(GuestAddressOf<&IsPlayStopped>(), &TranslatedEntry<&PsIsStopped>);
    patch(GuestAddressOf<&GetBallHolder>(), &TranslatedEntry<&PsHolder>);
    patch(GuestAddressOf<&GetPlayerAt12>(), &TranslatedEntry<&PsLastHolder>);
    patch(GuestAddressOf<&DispatchRecordCallback>(), &TranslatedEntry<&PsCallback>);
    patch(GuestAddressOf<&IsLooseBallLow>(), &TranslatedEntry<&PsLooseLow>);
    patch(GuestAddressOf<&IsControllerMoving>(), &TranslatedEntry<&PsMoving>);
    patch(GuestAddressOf<&GetByte52>(), &TranslatedEntry<&PsBallFlag>);
    patch(GuestAddressOf<&GetFloat52>(), &TranslatedEntry<&PsAttackDirection>);
    patch(GuestAddressOf<&GetOnlineManager>(), &TranslatedEntry<&PsOnline>);
    patch(GuestAddressOf<&HudSetOverlayValue>(), &TranslatedEntry<&PsSideEvent>);
    patch(GuestAddressOf<&HudOnActionUpdate>(), &TranslatedEntry<&PsActionUpdate>);
    patch(GuestAddressOf<&HudShowPendingSidePanel>(), &TranslatedEntry<&PsStoppagesLeft>);
    patch(GuestAddressOf<&HudOnActionEvent>(), &TranslatedEntry<&PsActionEvent>);
    patch(GuestAddressOf<&SetHudFourValues>(), &TranslatedEntry<&PsFourValues>);
    patch(GuestAddressOf<&HudShowMatchResult>(), &TranslatedEntry<&PsMatchResult>);
    patch(GuestAddressOf<&UpdateHudFromGameObject>(), &TranslatedEntry<&PsHudRefresh>);
    patch(GuestAddressOf<&AwardSideAchievement>(), &TranslatedEntry<&PsAward>);
    patch(GuestAddressOf<&FireFixedMatchCue>(), &TranslatedEntry<&PsFixedCue>);
    patch(GuestAddressOf<&SetClipFigureActive>(), &TranslatedEntry<&PsClipFigure>);
    patch(GuestAddressOf<&FireLevelStateCue>(), &TranslatedEntry<&PsLevelCue>);
    patch(GuestAddressOf<&FireLevelStateCueIfLive>(), &TranslatedEntry<&PsLevelCueIfLive>);
    patch(GuestAddressOf<&FireCueAndSpawnOverlay>(), &TranslatedEntry<&PsPeriodEndCue>);
    patch(GuestAddressOf<&FireMatchCue09>(), &TranslatedEntry<&PsCue09>);
    patch(GuestAddressOf<&SetPresentationTeamStat>(), &TranslatedEntry<&PsTeamStat>);
    patch(GuestAddressOf<&SetPresentationTeamValue>(), &TranslatedEntry<&PsTeamValue>);
    patch(GuestAddressOf<&SetPresentationCounter>(), &TranslatedEntry<&PsCounter>);
    patch(GuestAddressOf<&FireMatchCueFromTable>(), &TranslatedEntry<&PsCueFromTable>);
    patch(GuestAddressOf<&UpdatePlayStateSummary>(), &TranslatedEntry<&PsSummary>);
    patch(GuestAddressOf<&CountTeamPlayersMatching>(), &TranslatedEntry<&PsCountPlayers>);

    ui = New<UiManager>();
    // 0 is a real value here, the one a team0 stoppage leaves, so -1 marks that nothing has been
    // set.
    ui->pending_side_value = -1;
    A().ui_manager = ui.address();
    patch(GuestAddressOf<&GetUiManager>(), &TranslatedEntry<&PsUiManager>);

    match = New<Match>();
    team0 = New<Team>();
    team1 = New<Team>();
    team1->side = 1;
    play_state = New<PlayState>();
    match->team0 = team0.address();
    match->team1 = team1.address();
    match->play_state = play_state.address();
    match->attack_direction = 1.0f;
    // Functions that are not handed the match find it through this slot; PsCountPlayers above is
    // one.
    Store32(kTitleAppMatch, match.address());

    const GuestPtr<MatchSession> session = New<MatchSession>();
    ball = New<Ball>();
    // Slots count from 0, so -1 is needed to say that no player holds or last held the ball.
    ball->holder_slot = -1;
    ball->last_slot = -1;
    session->ball = ball.address();
    Store32(kTitleAppMatchSession, session.address());

    // Ten players in one block, five for each side. Player 7 gets side 7 / 5 = 1, slot 7, team1
    // and presentation_id 1 * 10 + 7 % 5 = 12.
    players = GuestPtr<Player>(Alloc(sizeof(Player) * 10));
    for (int32_t i = 0; i < 10; ++i) {
        const int32_t side = i / 5;
        players[i].side = uint8_t(side);
        players[i].slot_index = i;
        players[i].team = side == 0 ? team0.address() : team1.address();
        players[i].presentation_id = side * 10 + i % 5;
    }
    // SetStats writes into this block, so it has to exist before a test body runs. The destructor
    // releases it.
    CreateSharedRecordBlock(guest());
    SetQuiet(false);
}

PlayStateWorld::~PlayStateWorld() {
    DestroySharedRecordBlock(guest());
    // Goes backwards so that, if one address was overridden twice, the function that was there
    // first is the one left in place.
    for (auto it = overridden_.rbegin(); it != overridden_.rend(); ++it)
        tern::runtime::OverrideFunction(it->first, it->second);
}

// Returns the matching lines in call order. The test is on the start of the line, so a name
// without arguments finds calls with any arguments, but "FireLevelStateCue" also finds
// "FireLevelStateCueIfLive".
std::vector<std::string> PlayStateWorld::Logged(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& s : PlayStateAnswers().log)
        if (s.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
}

// i is the record index, for which a test uses the player's presentation_id. Mind the order of the
// arguments: assists come before rebounds.
void PlayStateWorld::SetStats(int32_t i, int32_t points, int32_t assists, int32_t rebounds) {
    const SharedRecord28Ptr stats(GetSharedRecord28(guest(), i));
    stats->points = points;
    stats->assists = assists;
    stats->rebounds = rebounds;
}

// Quiet is the title's match_from_file flag, a single byte written straight to its place in the
// global TitleApp record.
void PlayStateWorld::SetQuiet(bool quiet) {
    Store8(kTitleAppAddress + uint32_t(offsetof(TitleApp, match_from_file)), quiet ? 1 : 0);
}

}  // namespace test
