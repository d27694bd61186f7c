// The image values of the match set-up's and the players' constants, and the
// snapshot field tables of the Match, the slot states and the session record.

#include "generated/default/match/match_data.h"

#include "generated/default/snapshots/field_table_data.h"
#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace match_data;
using data_origin::C;

// Every field the rules and the simulation use is registered; the step
// driver's own bookkeeping (step clock, prediction and self-check state, the
// store and its buffers, the peer wait) is not, so a restore never rewinds it.
// The owned records' pointers (+60, +64, +68) never change during a match and
// are written before registration, which clears every registered field.
constexpr FieldTableRow kMatchRows[] = {
    {"ready", 0, 1, true},
    {"stepBalance", 4, 4, false},
    {"stepPhase", 8, 4, false},
    {"clockResetPending", 12, 1, false},
    {"resimulating", 13, 1, false},
    {"predicting", 14, 1, false},
    {"stepIndex", 16, 4, true},
    {"firstUnconfirmedStep", 20, 4, false},
    {"cleared24", 24, 1, true},
    {"snapshotStore", 28, 4, false},
    {"firstCheckpoint", 32, 1, false},
    {"olderCheckpoint", 36, 4, false},
    {"newerCheckpoint", 40, 4, false},
    {"nextSelfCheckStep", 44, 4, false},
    {"elapsedTime", 48, 4, false},
    {"attackDirection", 52, 4, true},
    {"defendDirection", 56, 4, true},
    {"team0", 60, 4, false},
    {"team1", 64, 4, false},
    {"playState", 68, 4, false},
    {"playStopped", 72, 1, true},
    {"openingSide", 76, 4, true},
    {"restartKind", 80, 4, true},
    {"restartSpot", 84, 12, true},
    {"restartSide", 96, 4, true},
    {"restartSpotCandidate", 100, 12, true},
    {"attemptKind", 112, 4, true},
    {"attemptSlot", 116, 4, true},
    {"attemptsLeft", 120, 4, true},
    {"lineupChangePending", 124, 1, true},
    {"frontCourtReached", 125, 1, true},
    {"scorePending", 126, 1, true},
    {"lateShotPending", 127, 1, true},
    {"lateShotResolved", 128, 1, true},
    {"ballSpotAfterScore", 132, 12, true},
    {"scoreDelayTimer", 144, 4, true},
    {"reactionTimer", 148, 4, true},
    {"reactionPending", 152, 1, true},
    {"reactionSpot", 156, 12, true},
    {"possessionClock", 168, 4, true},
    {"possessionClockRunning", 172, 1, true},
    {"possessionClockShown", 173, 1, true},
    {"rollbackSnapshot", 176, 4, false},
    {"randomSeed", 180, 4, true},
    {"momentum", 184, 4, true},
    {"momentumHoldTimer", 188, 4, true},
    {"selectedSlot", 192, 4, true},
    {"selectedPad", 196, 4, true},
    {"selectionActive", 200, 1, true},
    {"lineup0", 204, 20, true},
    {"lineup1", 224, 20, true},
    {"incoming0", 244, 20, true},
    {"incoming1", 264, 20, true},
    {"outgoing0", 284, 20, true},
    {"outgoing1", 304, 20, true},
    {"lineupChangeCount0", 324, 4, true},
    {"lineupChangeCount1", 328, 4, true},
    {"stopReason", 332, 4, true},
    {"stopSide", 336, 4, true},
    {"stopValue", 340, 4, true},
    {"possessionChangeCued", 344, 1, true},
    {"sincePossessionChange", 348, 4, true},
    {"lastEventCode", 352, 1, true},
    {"stepGate", 353, 1, false},
    {"overlayTimerArmed", 354, 1, true},
    {"overlayTimer", 356, 4, true},
    {"hudTimerArmed", 360, 1, true},
    {"hudTimer", 364, 4, true},
    {"stopTimerResetsPass", 368, 1, true},
    {"stopTimer", 372, 4, true},
    {"lastAttackDirection", 376, 4, true},
    {"liveStep", 380, 1, true},
    {"waitingForPeer", 381, 1, false},
    {"cleared384", 384, 12, true},
    {"peerReleaseEnabled", 396, 1, false},
    {"allowanceRaiseTimer", 400, 4, false},
    {"predictionAllowance", 404, 4, false},
    {"allowanceLowerTimer", 408, 4, false},
    {"padButtonFlags", 412, 2, false},
    {"backHalfTimer", 416, 4, true},
};

constexpr FieldTableRow kSlotStateRows[] = {
    {"position", 0, 12, true},
    {"state", 12, 48, true},
};

constexpr FieldTableRow kSessionRows[] = {
    {"position", 0, 12, true},
    {"motion", 12, 52, true},
};

constexpr auto kMatchTable =
    FieldTableData(kMatchFieldTable, kRowNameBase, kRowNameStride, kMatchFieldCount, kMatchRows);
constexpr auto kSlotStateTable = FieldTableData(kSlotStateFieldTable, kRowNameBase + 0x1000, kRowNameStride,
                                                kSlotStateFieldCount, kSlotStateRows);
constexpr auto kSessionTable = FieldTableData(kSessionFieldTable, kRowNameBase + 0x1100, kRowNameStride,
                                              kSessionFieldCount, kSessionRows);
static_assert(std::size(kMatchRows) * kRowNameStride <= 0x1000);

constexpr TitleDatum kMatchData[] = {
    DatumF32("match: timer rest value", kTimerRest, 0.0f, C),
    DatumF32("match: step length", kStepLength, 1.0f / 60.0f, C),
    DatumF32("match: allowance raise start", kAllowanceRaiseStart, 1.0f / 60.0f, C),
    DatumText("match: zero vector message", kZeroVectorMessage, "Zero flat vector", C),
    DatumText("match: match label", kMatchLabel, "match", C),
    DatumText("match: slot label format", kSlotLabelFormat, "slot%d", C),
    DatumText("match: session label", kSessionLabel, "session", C),
    DatumText("match: incomplete slot message", kIncompleteSlotMessage,
              "Match set-up refused: player slot %d lacks its state, player or controller", C),
    DatumText("match: missing record message", kMissingRecordMessage, "Match set-up refused: no %s", C),
    DatumText("match: allocation failed message", kAllocationFailedMessage,
              "Match set-up failed: no memory for the %s", C),
    DatumText("match: session name", kSessionName, "match session", C),
    DatumText("match: ball name", kBallName, "ball", C),
    DatumText("match: ball state name", kBallStateName, "ball state record", C),
    DatumText("match: event sink name", kEventSinkName, "match event sink", C),
    DatumText("match: roster block name", kRosterBlockName, "roster record block", C),
    DatumText("match: team name", kTeamName, "team", C),
    DatumText("match: play state name", kPlayStateName, "play state", C),
    DatumText("match: store name", kStoreName, "snapshot store", C),
    DatumText("match: snapshot buffers name", kSnapshotBuffersName, "snapshot buffers", C),
};

TITLE_DATA_TABLE(kMatchData);
TITLE_DATA_TABLE(kMatchTable);
TITLE_DATA_TABLE(kSlotStateTable);
TITLE_DATA_TABLE(kSessionTable);

}  // namespace
}  // namespace title
