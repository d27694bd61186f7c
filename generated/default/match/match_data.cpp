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
    {"liveStep", 380, 1, false},
    {"waitingForPeer", 381, 1, false},
    {"cleared384", 384, 12, true},
    {"peerReleaseEnabled", 396, 1, false},
    {"allowanceRaiseTimer", 400, 4, false},
    {"predictionAllowance", 404, 4, false},
    {"allowanceLowerTimer", 408, 4, false},
    {"padButtonFlags", 412, 2, false},
    {"backHalfTimer", 416, 4, true},
};

// The two rows cover bytes 0 to 59 without a gap: position fills 0 to 11, and state the 48 bytes
// from 12. Both are registered, so registration clears them and a restore rewinds them; a value
// meant to survive either cannot live in this range. Sizes are plain numbers here, so if the state
// part grows by a word, 48 has to become 52, or the new bytes stay out of the snapshots.
constexpr FieldTableRow kSlotStateRows[] = {
    {"position", 0, 12, true},
    {"state", 12, 48, true},
};

// This has the same shape as the slot state rows but is four bytes longer: 12 + 52 = 64. The two
// tables therefore cannot stand in for each other, even though both begin with a 12-byte position.
// Both rows are registered here too, so anything written to these 64 bytes before registration is
// lost.
constexpr FieldTableRow kSessionRows[] = {
    {"position", 0, 12, true},
    {"motion", 12, 52, true},
};

// Joins the rows to the three places they need in guest memory: the table itself, the block of row
// names, and the word with the row count. The count matters at run time, because
// match_calls::RegisterRecordFields loads it from that word and takes no count from its caller; a
// count that is too low would drop the last rows from registration. Names are spaced 32 bytes
// apart in row order, so stepIndex, row 6 counting from 0, has its name at kRowNameBase + 0xC0. A
// name longer than 31 characters would run into the next one.
constexpr auto kMatchTable =
    FieldTableData(kMatchFieldTable, kRowNameBase, kRowNameStride, kMatchFieldCount, kMatchRows);
// The slot state names start 0x1000 past the Match names, so "position" sits at 0x847A1000 and
// "state" at 0x847A1020. The session names begin 0x100 further on, which leaves room for eight
// names of 32 bytes here. A ninth row would put its name on top of the first session name, so the
// session offset has to move before this table grows that far.
constexpr auto kSlotStateTable = FieldTableData(kSlotStateFieldTable, kRowNameBase + 0x1000, kRowNameStride,
                                                kSlotStateFieldCount, kSlotStateRows);
// The session table has a "position" row like the slot state table, yet each has its own copy of
// the text, because names are placed by block and row and not shared. This block starts at
// 0x847A1100 and can grow up to the messages at kRegionBase + 0x4000.
constexpr auto kSessionTable = FieldTableData(kSessionFieldTable, kRowNameBase + 0x1100, kRowNameStride,
                                              kSessionFieldCount, kSessionRows);
// Stops the build if the Match names would reach the slot state names at +0x1000. The 80 rows take
// 80 * 32 = 2560 bytes of the 4096, and the limit is 128 rows. Unregistered rows count as well,
// since they also have names.
static_assert(std::size(kMatchRows) * kRowNameStride <= 0x1000);

constexpr TitleDatum kMatchData[] = {
    DatumF32("match: timer rest value", kTimerRest, 0.0f, C),
    DatumF32("match: step length", kStepLength, 1.0f / 60.0f, C),
    // One float of the image with several readers: the shot roll scales a
    // chance (0 to 1) by it into the percentage it draws against, so it is 100;
    // the allowance raise timer starts from it, past any raise window.
    DatumF32("match: allowance raise start, chance to percent", kAllowanceRaiseStart, 100.0f, C),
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
    DatumText("match: option handlers missing message", kOptionHandlersMissingMessage,
              "Match options not read: no memory for the option reader's handlers", C),
};

// Keywords of the match options text and the flag-name table.
constexpr TitleDatum kMatchOptionData[] = {
    DatumText("match options: section: pad 0", kPad0SectionName, "pad0", C),
    DatumText("match options: section: pad 1", kPad1SectionName, "pad1", C),
    DatumText("match options: section: team", kTeamSectionName, "team", C),
    DatumText("match options: section: player", kPlayerSectionName, "player", C),
    DatumText("match options: section: match", kMatchSectionName, "match", C),
    DatumText("match options: key: period length", kPeriodLengthKey, "periodMinutes", C),
    DatumText("match options: key: option word", kOptionWordKey, "subs", C),
    DatumText("match options: key: option float", kOptionFloatKey, "stealScale", C),
    DatumText("match options: key: option byte", kOptionByteKey, "noFouls", C),
    DatumText("match options: key: option byte B", kOptionByteBKey, "noCap", C),
    DatumText("match options: key: pad side", kPadSideKey, "side", C),
    DatumText("match options: value: pad side 0", kPadSide0Value, "home", C),
    DatumText("match options: value: pad side 1", kPadSide1Value, "away", C),
    DatumText("match options: key: select", kSelectKey, "id", C),
    DatumText("match options: value: team 0", kTeam0Value, "home", C),
    DatumText("match options: value: team 1", kTeam1Value, "away", C),
    DatumText("match options: key: team word", kTeamWordKey, "kit", C),
    DatumText("match options: key: team flag", kTeamFlagKey, "homeCourt", C),
    DatumText("match options: value: roster position 0", kRosterPositionValues[0], "p1", C),
    DatumText("match options: value: roster position 1", kRosterPositionValues[1], "p2", C),
    DatumText("match options: value: roster position 2", kRosterPositionValues[2], "p3", C),
    DatumText("match options: value: roster position 3", kRosterPositionValues[3], "p4", C),
    DatumText("match options: value: roster position 4", kRosterPositionValues[4], "p5", C),
    DatumText("match options: value: roster position 5", kRosterPositionValues[5], "p6", C),
    DatumText("match options: value: roster position 6", kRosterPositionValues[6], "p7", C),
    DatumText("match options: value: roster position 7", kRosterPositionValues[7], "p8", C),
    DatumText("match options: value: roster position 8", kRosterPositionValues[8], "p9", C),
    DatumText("match options: value: roster position 9", kRosterPositionValues[9], "p10", C),
    DatumText("match options: key: player name", kPlayerNameKey, "name", C),
    DatumText("match options: key: numbered +40", kNumbered40Key, "speed", C),
    DatumText("match options: key: numbered +44", kNumbered44Key, "shooting", C),
    DatumText("match options: key: numbered +56", kNumbered56Key, "defense", C),
    DatumText("match options: key: numbered +52", kNumbered52Key, "passing", C),
    DatumText("match options: key: numbered +48", kNumbered48Key, "rebound", C),
    DatumText("match options: key: boolean", kBoolKey, "starter", C),
    DatumText("match options: key: group 1", kGroup1Key, "position", C),
    DatumText("match options: value: group 1 choice 0", kGroup1Values[0].text, "pointGuard", C),
    DatumText("match options: value: group 1 choice 3", kGroup1Values[1].text, "powerForward", C),
    DatumText("match options: value: group 1 choice 2", kGroup1Values[2].text, "forward", C),
    DatumText("match options: value: group 1 choice 4", kGroup1Values[3].text, "center", C),
    DatumText("match options: value: group 1 choice 1", kGroup1Values[4].text, "shootGuard", C),
    DatumText("match options: key: group 2", kGroup2Key, "style", C),
    DatumText("match options: value: group 2 choice 1", kGroup2Values[0].text, "calm", C),
    DatumText("match options: value: group 2 choice 2", kGroup2Values[1].text, "fiery", C),
    DatumText("match options: value: group 2 choice 3", kGroup2Values[2].text, "showman", C),
    DatumText("match options: value: group 2 choice 4", kGroup2Values[3].text, "quiet", C),
    DatumText("match options: value: group 2 choice 0", kGroup2Values[4].text, "plain", C),
    DatumText("match options: value: group 2 choice 5", kGroup2Values[5].text, "wild", C),
    DatumText("match options: key: group 3", kGroup3Key, "shot", C),
    DatumText("match options: value: group 3 choice 0", kGroup3Values[0].text, "setShot", C),
    DatumText("match options: value: group 3 choice 1", kGroup3Values[1].text, "jumpShot", C),
    DatumText("match options: value: group 3 choice 2", kGroup3Values[2].text, "fadeaway", C),
    DatumText("match options: value: group 3 choice 3", kGroup3Values[3].text, "hookShot", C),
    DatumText("match options: value: group 3 choice 4", kGroup3Values[4].text, "runner", C),
    DatumText("match options: key: group 4", kGroup4Key, "stamina", C),
    DatumText("match options: value: group 4 choice 0", kGroup4Values[0].text, "low", C),
    DatumText("match options: value: group 4 choice 1", kGroup4Values[1].text, "mid", C),
    DatumText("match options: value: group 4 choice 2", kGroup4Values[2].text, "high", C),
    DatumText("match options: key: integer", kIntegerKey, "jersey", C),
    DatumText("match options: value: flag", kFlagValue, "yes", C),
    DatumText("match options: flag name 0", kFlagNameTextBase + 0x20 * 0, "dunker", C),
    DatumU32("match options: flag name pointer 0", kFlagNameTable + 4 * 0, kFlagNameTextBase + 0x20 * 0, C),
    DatumText("match options: flag name 1", kFlagNameTextBase + 0x20 * 1, "shooter", C),
    DatumU32("match options: flag name pointer 1", kFlagNameTable + 4 * 1, kFlagNameTextBase + 0x20 * 1, C),
    DatumText("match options: flag name 2", kFlagNameTextBase + 0x20 * 2, "passer", C),
    DatumU32("match options: flag name pointer 2", kFlagNameTable + 4 * 2, kFlagNameTextBase + 0x20 * 2, C),
    DatumText("match options: flag name 3", kFlagNameTextBase + 0x20 * 3, "defender", C),
    DatumU32("match options: flag name pointer 3", kFlagNameTable + 4 * 3, kFlagNameTextBase + 0x20 * 3, C),
    DatumText("match options: flag name 4", kFlagNameTextBase + 0x20 * 4, "rebounder", C),
    DatumU32("match options: flag name pointer 4", kFlagNameTable + 4 * 4, kFlagNameTextBase + 0x20 * 4, C),
    DatumText("match options: flag name 5", kFlagNameTextBase + 0x20 * 5, "leader", C),
    DatumU32("match options: flag name pointer 5", kFlagNameTable + 4 * 5, kFlagNameTextBase + 0x20 * 5, C),
    DatumText("match options: flag name 6", kFlagNameTextBase + 0x20 * 6, "sixthMan", C),
    DatumU32("match options: flag name pointer 6", kFlagNameTable + 4 * 6, kFlagNameTextBase + 0x20 * 6, C),
    DatumText("match options: flag name 7", kFlagNameTextBase + 0x20 * 7, "veteran", C),
    DatumU32("match options: flag name pointer 7", kFlagNameTable + 4 * 7, kFlagNameTextBase + 0x20 * 7, C),
    DatumText("match options: flag name 8", kFlagNameTextBase + 0x20 * 8, "rookie", C),
    DatumU32("match options: flag name pointer 8", kFlagNameTable + 4 * 8, kFlagNameTextBase + 0x20 * 8, C),
    DatumText("match options: flag name 9", kFlagNameTextBase + 0x20 * 9, "captain", C),
    DatumU32("match options: flag name pointer 9", kFlagNameTable + 4 * 9, kFlagNameTextBase + 0x20 * 9, C),
    DatumText("match options: flag name 10", kFlagNameTextBase + 0x20 * 10, "clutch", C),
    DatumU32("match options: flag name pointer 10", kFlagNameTable + 4 * 10, kFlagNameTextBase + 0x20 * 10,
             C),
    DatumText("match options: flag name 11", kFlagNameTextBase + 0x20 * 11, "enforcer", C),
    DatumU32("match options: flag name pointer 11", kFlagNameTable + 4 * 11, kFlagNameTextBase + 0x20 * 11,
             C),
    DatumText("match options: flag name 12", kFlagNameTextBase + 0x20 * 12, "sprinter", C),
    DatumU32("match options: flag name pointer 12", kFlagNameTable + 4 * 12, kFlagNameTextBase + 0x20 * 12,
             C),
    DatumText("match options: flag name 13", kFlagNameTextBase + 0x20 * 13, "blocker", C),
    DatumU32("match options: flag name pointer 13", kFlagNameTable + 4 * 13, kFlagNameTextBase + 0x20 * 13,
             C),
    DatumText("match options: flag name 14", kFlagNameTextBase + 0x20 * 14, "stealer", C),
    DatumU32("match options: flag name pointer 14", kFlagNameTable + 4 * 14, kFlagNameTextBase + 0x20 * 14,
             C),
};

// Court lengths in metres, the centre at 0. The quantiser splits a turn into
// eight headings: its scale times its step is 1, so a quantised heading stays
// an angle.
constexpr TitleDatum kCourtData[] = {
    DatumF32("court: end line x, positive side", kEndLinePositive, 14.0f, C),
    DatumF32("court: end line x, negative side", kEndLineNegative, -14.0f, C),
    DatumF32("court: sideline y, positive side", kSidelinePositive, 7.5f, C),
    DatumF32("court: sideline y, negative side", kSidelineNegative, -7.5f, C),
    DatumF32("court: side sign, not below the centre", kSideSignNotBelow, 1.0f, C),
    DatumF32("court: side sign, below the centre", kSideSignBelow, -1.0f, C),
    DatumF32("court: end-line spot clearance, positive side", kEndLineClearPositive, 1.8f, C),
    DatumF32("court: end-line spot clearance, negative side", kEndLineClearNegative, -1.8f, C),
    DatumF32("court: sideline spot half limit", kSidelineHalfLimit, 8.325f, C),
    DatumF32("court: arc centre distance", kArcCentreDistance, 12.425f, C),
    DatumF32("court: corner segment half-width", kCornerHalfWidth, 6.6f, C),
    DatumF32("court: corner segment start, positive side", kCornerStartPositive, 11.0f, C),
    DatumF32("court: corner segment start, negative side", kCornerStartNegative, -11.0f, C),
    DatumF32("court: arc radius squared", kArcRadiusSquared, 45.5625f, C),
    DatumF32("court: quantize offset", kQuantizeOffset, 0.39269908f, C),
    DatumF32("court: quantize scale", kQuantizeScale, 1.27323954f, C),
    DatumF32("court: quantize step", kQuantizeStep, 0.78539816f, C),
};

// The tables are in an unnamed namespace and nothing else in this file uses them, so without these
// lines their values would be unreachable from outside. A new table needs its own line.
TITLE_DATA_TABLE(kMatchData);
// Many keywords sit close together in the image, so a longer text can spill into its neighbour:
// "yes" with its terminator fills exactly the four bytes from 0x82000e6c up to the integer key at
// 0x82000e70. The value groups are listed in address-table order, not by choice, so entry 1 of
// group 1 stores choice 3. Each flag needs both a text and a pointer: flag 3 has its pointer at
// kFlagNameTable + 12, aimed at kFlagNameTextBase + 0x60, "defender". The fifteen pointers end at
// 0x822901CC, and a seventeenth would land on the sideline half limit at 0x822901D0.
TITLE_DATA_TABLE(kMatchOptionData);
// Several court values depend on each other and have to change together. The arc radius is stored
// squared, 6.75 * 6.75 = 45.5625, so it compares with a squared distance. At the corner half-width
// of 6.6 the arc is sqrt(45.5625 - 43.56), about 1.415, short of its centre, so it meets the
// corner line at 12.425 - 1.415, about 11.01, close to the corner start of 11. Positive and
// negative sides are separate constants, so a change to one needs the same change to the other.
// The quantiser's offset is half its step.
TITLE_DATA_TABLE(kCourtData);
// Offsets in the Match rows are literals, while the accessors use the struct's members or
// offsetof. Moving a field in the Match therefore corrects the accessors on recompiling but not
// this table, which would then save and restore the wrong bytes. Gaps are harmless: padButtonFlags
// ends at 413 and backHalfTimer starts at 416.
TITLE_DATA_TABLE(kMatchTable);
// Row offsets count from the start of a record and the record's address is given at registration,
// so one table can serve every slot. The label made from "slot%d" tells the slots apart, for
// example "slot0" and "slot7".
TITLE_DATA_TABLE(kSlotStateTable);
// The session record is registered under the fixed label "session". That label is separate from
// kSessionName, "match session", which is wording for the set-up messages, so rewording a message
// leaves the snapshot label as it was.
TITLE_DATA_TABLE(kSessionTable);

}  // namespace
}  // namespace title
