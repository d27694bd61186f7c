// The field tables of the player, team and ball records at their image addresses, the
// ball's label, the team's texts and bound, and our own reports. Every value
// here is ours: the title's own come with its image.
//
// A table has a row for every field the simulation writes, so no gap exceeds
// alignment. Rows that are left unregistered: the player's (below); the ball's two state-record
// addresses (set once when the ball is made) and the team's three cue-chooser
// counters, which change only on live steps and so would differ after a re-run.

#include "generated/default/sim/record_data.h"

#include "generated/default/snapshots/field_table_data.h"
#include "generated/default/title_data.h"

namespace title::record_data {
namespace {

using data_origin::C;

// The player's pointers set once at set-up (position record, controller) and
// its action object, which is rebuilt from the code +44 after a restore (a
// restored pointer could name a state freed since the checkpoint).
constexpr FieldTableRow kPlayerFieldRows[] = {
    {"sprintPressed", 0, 1, true},  {"positionRecord", 4, 4, false},
    {"controller", 8, 4, false},    {"side", 12, 1, true},
    {"pad", 16, 4, true},           {"slotIndex", 20, 4, true},
    {"member", 24, 4, true},        {"ballFlags", 28, 3, true},
    {"stepCount", 32, 4, true},     {"team", 36, 4, true},
    {"action", 40, 4, false},       {"actionCode", 44, 4, true},
    {"word48", 48, 4, true},        {"bytes52", 52, 12, true},
    {"timers", 64, 16, true},       {"bytes80", 80, 8, true},
    {"roster64", 88, 4, true},      {"roster28", 92, 4, true},
    {"rosterIndex", 96, 4, true},   {"stepCount2", 100, 4, true},
    {"carryOffset", 104, 12, true}, {"jumpSteps", 116, 4, true},
    {"release", 120, 1, true},      {"word124", 124, 4, true},
    {"sprintFlags", 128, 3, true},  {"fields132", 132, 32, true},
    {"markedSlot", 164, 4, true},   {"bytes168", 168, 2, true},
    {"holdTimers", 172, 12, true},  {"word184", 184, 4, true},
    {"passLatch", 188, 1, true},
};

constexpr FieldTableRow kTeamFieldRows[] = {
    {"padCount", 0, 4, true},         {"padSlots", 4, 8, true},         {"side", 12, 4, true},
    {"handledPhase", 16, 4, true},    {"opponent", 20, 4, true},        {"possession", 24, 1, true},
    {"spots", 28, 60, true},          {"players", 88, 20, true},        {"designated", 108, 4, true},
    {"match", 112, 4, true},          {"chosenMember", 116, 4, true},   {"periodFouls", 120, 4, true},
    {"penaltyFouls", 124, 4, true},   {"foulExempt", 128, 1, true},     {"records64", 132, 40, true},
    {"records28", 172, 40, true},     {"lineup", 212, 20, true},        {"rosterChanged", 232, 1, true},
    {"counter236", 236, 4, true},     {"setupStarted", 240, 1, true},   {"setupVariant", 241, 1, true},
    {"setupTimer", 244, 4, true},     {"teamPlay", 248, 4, true},       {"setupToggle", 252, 1, true},
    {"playBucket", 256, 4, true},     {"defence", 260, 4, true},        {"cueCounter264", 264, 4, false},
    {"cueCounter268", 268, 4, false}, {"cueCounter272", 272, 4, false}, {"flag276", 276, 1, true},
};

constexpr FieldTableRow kBallFieldRows[] = {
    {"stateRecords", 0, 8, false},  {"holder", 8, 4, true},         {"lastHolder", 12, 4, true},
    {"carriedSteps", 16, 4, true},  {"velocity", 20, 12, true},     {"receiver", 32, 4, true},
    {"catchFollowUp", 36, 1, true}, {"shotInFlight", 37, 1, true},  {"points", 40, 4, true},
    {"launchParam", 44, 4, true},   {"deadBallSteps", 48, 4, true}, {"thrown", 52, 1, true},
    {"rollSuccess", 53, 1, true},   {"rollChance", 56, 4, true},    {"catchDelay", 60, 4, true},
    {"byte64", 64, 1, true},        {"passer", 68, 4, true},        {"sinceCatch", 72, 4, true},
    {"flightTime", 76, 4, true},
};

constexpr auto kPlayerFieldTableData = FieldTableData(kPlayerFieldTable, kPlayerFieldNames, kFieldNameStride,
                                                      kPlayerFieldCount, kPlayerFieldRows);
constexpr auto kTeamFieldTableData =
    FieldTableData(kTeamFieldTable, kTeamFieldNames, kFieldNameStride, kTeamFieldCount, kTeamFieldRows);
constexpr auto kBallFieldTableData =
    FieldTableData(kBallFieldTable, kBallFieldNames, kFieldNameStride, kBallFieldCount, kBallFieldRows);

constexpr TitleDatum kRecordTexts[] = {
    DatumText("ball: snapshot label", kBallLabel, "ball", C),
    DatumF32("team: far squared distance", kFarDistanceSquared, 1.0e12f, C),
    DatumText("team: slot player actions", kSlotPlayerActionsFormat, "team: slot actions\n", C),
    DatumText("team: actions 12 and 13", kActions12And13Format, "team: 12 and 13\n", C),
    DatumText("team: roster entry out of range", kTeamEntryMessage, "entry %d not 0..9", C),
    DatumText("team: player slot out of range", kTeamSlotMessage, "team: player slot %d out of range", C),
    DatumText("player: no stats record", kNoStatsRecordMessage, "player %d: no stats record", C),
    DatumText("team: no player takes pad", kNoPadTakerMessage, "team: no player takes pad %d", C),
    DatumText("team: player index out of range", kTeamIndexMessage, "team: player index %d out of range", C),
};

TITLE_DATA_TABLE(kPlayerFieldTableData);
TITLE_DATA_TABLE(kTeamFieldTableData);
TITLE_DATA_TABLE(kBallFieldTableData);
TITLE_DATA_TABLE(kRecordTexts);

}  // namespace
}  // namespace title::record_data
