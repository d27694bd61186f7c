#pragma once
// The roster database: 320 player records and 32 team records, each team with
// its own copies of ten players, read once from the player list file and the
// club file; and the operations that allocate, copy and free a team's players.

#include <cstddef>
#include <cstdint>

#include "generated/default/app/text_cursor.h"
#include "generated/default/title_function.h"

namespace title {

inline constexpr uint32_t kRosterPlayerCount = 320;
inline constexpr uint32_t kRosterTeamCount = 32;
inline constexpr uint32_t kTeamPlayerCount = 10;

// The application's two pointer tables.
inline constexpr uint32_t kMemberRecordTable = 0x822c4a20;  // 320 RosterPlayer pointers
inline constexpr uint32_t kGroupRecordTable = 0x822c4f20;   // 32 RosterTeam pointers

struct RosterPlayer {
    be<int16_t> id;  // the number the club file picks the player by
    be<int16_t> value;
    be<uint16_t> first_name[25];  // wide, 24 characters at most
    be<uint16_t> last_name[25];
    be<uint16_t> height[8];  // wide: column 5, the separator and column 6
    be<int32_t> weight;
    be<int32_t> choice_a;  // 0..9, 255 unmatched
    be<int32_t> jersey;
    be<int32_t> choice_b;   // 0..4, 255 unmatched
    be<int16_t> values[6];  // +136..+146
    uint8_t flag;           // +148
    uint8_t padding149[3];
    be<int32_t> choice_c;  // 0..5, 255 unmatched
    be<int32_t> choice_d;  // 0..2, 255 unmatched
    be<int32_t> choice_e;  // the column's number minus 1
    uint8_t ratings[15];   // +164..+178
    uint8_t byte179;
    uint8_t parsed_clear;  // +180: cleared by every parse
    uint8_t unused181[3];
};
static_assert(sizeof(RosterPlayer) == 184);
static_assert(offsetof(RosterPlayer, first_name) == 4 && offsetof(RosterPlayer, last_name) == 54 &&
              offsetof(RosterPlayer, height) == 104 && offsetof(RosterPlayer, weight) == 120 &&
              offsetof(RosterPlayer, choice_a) == 124 && offsetof(RosterPlayer, jersey) == 128 &&
              offsetof(RosterPlayer, choice_b) == 132 && offsetof(RosterPlayer, values) == 136 &&
              offsetof(RosterPlayer, flag) == 148 && offsetof(RosterPlayer, choice_c) == 152 &&
              offsetof(RosterPlayer, choice_d) == 156 && offsetof(RosterPlayer, choice_e) == 160 &&
              offsetof(RosterPlayer, ratings) == 164 && offsetof(RosterPlayer, parsed_clear) == 180);

struct RosterTeam {
    be<int32_t> id;              // 0..31; selects the group flag
    be<uint16_t> short_name[4];  // +4: wide, at most 3 characters and a terminator
    be<uint16_t> name[26];       // +12: wide, at most 25 characters
    be<uint32_t> group_flag;     // +64
    be<int32_t> values[2];       // +68, +72
    be<uint32_t> players[10];    // +76: the team's own player records, or 0
};
static_assert(sizeof(RosterTeam) == 116);
static_assert(offsetof(RosterTeam, name) == 12 && offsetof(RosterTeam, group_flag) == 64 &&
              offsetof(RosterTeam, values) == 68 && offsetof(RosterTeam, players) == 76);

// A new player record, zero-filled, or 0 when the allocation failed.
uint32_t AllocateRosterPlayer(Guest& g);
// Fills the team's ten slots with new zero-filled records (0 where the
// allocation failed); returns the team.
GuestPtr<RosterTeam> AllocateRosterTeamPlayers(Guest& g, GuestPtr<RosterTeam> team);
// Gives the destination the source's fields and ten new copies of its player
// records. The destination's old records are not freed (free them first).
void CloneRosterTeam(Guest& g, GuestPtr<RosterTeam> destination, GuestPtr<RosterTeam> source);
// Frees the team's ten player records in slot order and clears every slot; the
// caller frees the team.
void FreeRecordList10(Guest& g, GuestPtr<RosterTeam> team);
// Stores the group flag of team id `id` in teams[index]; an id above 31 or an
// index outside the table touches nothing.
void SetRosterTeamGroupFlag(Guest& g, uint32_t teams, uint32_t id, uint32_t index);

// Keyword columns: the value of the first equal keyword, else one report and 255.
uint8_t ParseRosterChoiceA(Guest& g, GuestPtr<char> token);
uint8_t ParseRosterChoiceB(Guest& g, GuestPtr<char> token);
uint8_t ParseRosterChoiceC(Guest& g, GuestPtr<char> token);
uint8_t ParseRosterChoiceD(Guest& g, GuestPtr<char> token);

// One line of each file, from the cursor to its line end (not consumed).
void ParseRosterPlayerLine(Guest& g, TextCursor cursor, uint32_t end, uint32_t players, uint32_t index);
void ParseRosterTeamLine(Guest& g, TextCursor cursor, uint32_t end, uint32_t teams, uint32_t index,
                         uint32_t players);

// Read the two files into the records the tables point at. A missing file
// changes nothing; a short one fills the records it has lines for and is
// reported once.
void LoadRosterPlayers(Guest& g, uint32_t players);
void LoadRosterTeams(Guest& g, uint32_t teams, uint32_t players);

}  // namespace title
