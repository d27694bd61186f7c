// The roster database: both file loaders over real files in a game folder,
// the keyword columns, the team copies and hostile files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "generated/default/app/front_end_data.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/core/alloc.h"
#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "runtime/logging/damaged_file.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/file_damage.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"
#include "tools/demo_game/demo_game.h"

namespace {

using namespace title;

// A name's place here is its column number. There are 35 names, 0 to 34, while the player lines
// built below carry one more column that has no name.
const char* const kPlayerHeader[] = {
    "id",      "value",     "jersey",    "first",    "last",     "feet",       "inches",
    "weight",  "position",  "role",      "speed",    "jump",     "defense",    "shooting",
    "rebound", "passing",   "starter",   "style",    "stamina",  "shot",       "inside",
    "outside", "freeThrow", "dribbling", "blocking", "stealing", "offRebound", "vision",
    "hustle",  "endurance", "strength",  "vertical", "dunking",  "layup",      "defRebound",
};
// The last ten names stand for the team's player slots. The club lines in these tests may stop
// before p10.
const char* const kClubHeader[] = {"name", "tag", "id", "kit", "court", "p1", "p2", "p3",
                                   "p4",   "p5",  "p6", "p7",  "p8",    "p9", "p10"};

// Puts each token in quotes with commas between and no line end, so callers add "\r\n" themselves
// or leave it out on purpose. A quote inside a token is not escaped, and an empty list gives an
// empty line.
std::string Quoted(const std::vector<std::string>& tokens) {
    std::string line;
    for (size_t i = 0; i < tokens.size(); ++i) line += (i ? ",\"" : "\"") + tokens[i] + "\"";
    return line;
}
// N is taken from the array, so a name added to a header needs no count changed here.
template <size_t N>
std::string HeaderLine(const char* const (&names)[N]) {
    return Quoted(std::vector<std::string>(names, names + N));
}

// The 36 columns of one player line; column c of the rating block holds 20 + c.
std::vector<std::string> PlayerColumns(int id, const std::string& role) {
    // The values are picked to expose slips: negative numbers show whether the sign survives,
    // 70000 does not fit in 16 bits, and neighbouring columns differ so that a shifted column is
    // noticed.
    std::vector<std::string> c = {std::to_string(id),
                                  "-2",
                                  "23",
                                  "Ada",
                                  "Brook",
                                  "6",
                                  "7",
                                  "210",
                                  "SF",
                                  role,
                                  "81",
                                  "-82",
                                  "83",
                                  "84",
                                  "85",
                                  "70000",
                                  "Y",
                                  "fiery",
                                  "avg",
                                  "1"};
    // Twenty columns stand already, so each value equals its own column number: column 27 holds
    // "27". The rating checks rely on this to name the source column of every byte.
    for (int i = 20; i <= 34; ++i) c.push_back(std::to_string(i));
    c.push_back("999");  // column 35
    return c;
}

// Gives each test an empty temporary folder as the game's data root, plus tables of guest
// addresses in the shape the loaders take. A test writes its CSV files, builds the tables, runs a
// loader and then reads the records back through Player, Team and Wide.
class RosterTest : public test::GuestFixture {
  protected:
    RosterTest() { xapi::SetDataRoot("game", folder_.path()); }
    // The body runs before folder_ is destroyed, so files still open are closed and the root is
    // dropped while the folder object exists.
    ~RosterTest() override {
        crt::CloseAllFiles();
        xapi::ClearDataRoots();
    }

    void WriteFile(const std::string& name, const std::string& text) { folder_.Write(name, text); }
    void WriteDemoRoster() {
        // Writes into the same folder that serves as the data root, so the loaders find these
        // files just as they find hand-written ones.
        demo_game::DemoGameWriter out(folder_.path());
        demo_game::WriteRosterFiles(out);
    }
    void RemoveFile(const std::string& name) { std::filesystem::remove(folder_ / name); }
    std::filesystem::path PathOf(const std::string& name) const { return folder_ / name; }

    // A table of `count` new records.
    uint32_t PlayerTable() {
        // The table holds one 4-byte guest address per record, 4 * 320 = 1280 bytes, and every
        // record is an allocation of its own.
        const uint32_t table = Alloc(4 * kRosterPlayerCount);
        for (uint32_t i = 0; i < kRosterPlayerCount; ++i)
            Store32(table + 4 * i, AllocateRosterPlayer(guest()));
        return table;
    }
    uint32_t TeamTable() {
        const uint32_t table = Alloc(4 * kRosterTeamCount);
        for (uint32_t i = 0; i < kRosterTeamCount; ++i) {
            GuestPtr<RosterTeam> team(AllocTracked(guest(), sizeof(RosterTeam)));
            // Must come before AllocateRosterTeamPlayers, which stores the ten player addresses in
            // the team; clearing afterwards would wipe them.
            std::memset(team.get(), 0, sizeof(RosterTeam));
            AllocateRosterTeamPlayers(guest(), team);
            Store32(table + 4 * i, team.address());
        }
        return table;
    }
    // Reads the record's address from the table at each call, without checking the index, which
    // must be below kRosterPlayerCount.
    static GuestPtr<RosterPlayer> Player(uint32_t table, uint32_t i) {
        return GuestPtr<RosterPlayer>(Load32(table + 4 * i));
    }
    static GuestPtr<RosterTeam> Team(uint32_t table, uint32_t i) {
        return GuestPtr<RosterTeam>(Load32(table + 4 * i));
    }
    // The limit is the field's room in 16-bit units with the terminator counted: 25 for a name of
    // at most 24 characters.
    static std::u16string Wide(uint32_t field, size_t max) { return tern::memory::ReadGuestWide(field, max); }

    // Counts reports, not occurrences, and matches any part of the text, so "unknown" also counts
    // an "unknown role keyword" report.
    size_t ReportsContaining(const std::string& text) const {
        size_t n = 0;
        for (const Report& r : reports())
            if (r.text.find(text) != std::string::npos) ++n;
        return n;
    }

  private:
    test::TempDir folder_;
};

TEST_F(RosterTest, PlayerLinesFillEveryFieldByItsColumn) {
    std::string file = HeaderLine(kPlayerHeader) + "\r\n";
    file += Quoted(PlayerColumns(0, "powerForward")) + "\r\n";
    file += Quoted(PlayerColumns(1, "captain")) + "\r\n";  // no such role keyword
    file += Quoted(PlayerColumns(2, "forward")) + "\r\n";
    WriteFile("players.csv", file);
    const uint32_t players = PlayerTable();
    // A mark in the byte read back below as parsed_clear, to prove that loading a line writes 0
    // there and does not merely leave a zero.
    Store8(Player(players, 0).address() + 180, 0x77);
    LoadRosterPlayers(guest(), players);

    const GuestPtr<RosterPlayer> p = Player(players, 0);
    EXPECT_EQ(p->id, 0);
    EXPECT_EQ(p->value, -2);
    EXPECT_EQ(p->jersey, 23);
    EXPECT_EQ(Wide(p.At(&RosterPlayer::first_name).address(), 25), u"Ada");
    EXPECT_EQ(Wide(p.At(&RosterPlayer::last_name).address(), 25), u"Brook");
    // Columns 5 and 6, "6" and "7", are joined into one text field with a dash between them.
    EXPECT_EQ(Wide(p.At(&RosterPlayer::height).address(), 8), u"6-7") << "column 6 follows the separator";
    EXPECT_EQ(p->weight, 210);
    EXPECT_EQ(p->choice_a, 2);
    EXPECT_EQ(p->choice_b, 0);
    // 70000 is 65536 + 4464, so 4464 is what remains of the last value.
    const int16_t values[6] = {81, -82, 83, 84, 85, int16_t(70000)};  // low 16 bits kept
    for (int i = 0; i < 6; ++i) EXPECT_EQ(p->values[i], values[i]) << i;
    EXPECT_EQ(p->flag, 1);
    EXPECT_EQ(p->choice_c, 2);
    EXPECT_EQ(p->choice_d, 2) << "the alias keyword";
    EXPECT_EQ(p->choice_e, 0) << "column 19 holds 1";
    // Columns 20..26 at +164, 27..30 at +175, 31..34 at +171.
    const uint8_t ratings[15] = {20, 21, 22, 23, 24, 25, 26, 31, 32, 33, 34, 27, 28, 29, 30};
    // Byte 164 + 7 = 171 takes column 31, and byte 164 + 11 = 175 goes back to column 27. A loader
    // that copied the block straight through would fail from i = 7 on.
    for (int i = 0; i < 15; ++i) EXPECT_EQ(p->ratings[i], ratings[i]) << "byte " << 164 + i;
    EXPECT_EQ(p->byte179, 0) << "column 35 is ignored";
    EXPECT_EQ(p->parsed_clear, 0);

    // A keyword without a match stores 255 and the load goes on, as the next record shows.
    EXPECT_EQ(Player(players, 1)->choice_b, 255);
    EXPECT_EQ(Player(players, 2)->choice_b, 4);
    EXPECT_EQ(ReportsContaining("unknown role keyword"), 1u);
    // The wider search also finds the role report above, so a total of 1 means that no other
    // column raised an unknown name or keyword.
    EXPECT_EQ(ReportsContaining("unknown"), 1u) << "the header and the other keywords matched";
    EXPECT_EQ(ReportsContaining("ends after 3 of 320 lines"), 1u);
    EXPECT_EQ(Player(players, 3)->id, 0) << "records without a line stay as they were";
}

TEST_F(RosterTest, FlagAndKeywordColumnsTakeOnlyTheirTexts) {
    struct Case {
        const char* flag;
        uint8_t expected;
    } cases[] = {{"Y", 1}, {"y", 0}, {"YES", 0}, {"", 0}};
    for (const Case& c : cases) {
        // The line carries id 5 but is read back from record 0: records are filled in the order of
        // the lines, not by id.
        auto columns = PlayerColumns(5, "center");
        columns[16] = c.flag;
        WriteFile("players.csv", HeaderLine(kPlayerHeader) + "\r\n" + Quoted(columns) + "\r\n");
        // A new table for each case, so that the 1 from "Y" cannot linger and pass for the result
        // of a later text.
        const uint32_t players = PlayerTable();
        LoadRosterPlayers(guest(), players);
        EXPECT_EQ(Player(players, 0)->flag, c.expected) << c.flag;
    }
    // Calls the keyword parsers directly, without a file. The match is exact, so "pg" fails where
    // "PG" gives 0, and two texts may share a value, as "mid" and "avg" do.
    struct Keyword {
        uint8_t (*parse)(Guest&, GuestPtr<char>);
        const char* text;
        uint8_t value;
    } keywords[] = {
        {ParseRosterChoiceA, "PG", 0},   {ParseRosterChoiceA, "G", 7},
        {ParseRosterChoiceA, "pg", 255}, {ParseRosterChoiceB, "shootGuard", 3},
        {ParseRosterChoiceC, "wild", 5}, {ParseRosterChoiceD, "mid", 2},
        {ParseRosterChoiceD, "avg", 2},  {ParseRosterChoiceD, "low", 1},
        {ParseRosterChoiceD, "", 255},
    };
    // The short files loaded above have left reports of their own, which would spoil the count
    // below.
    ClearReports();
    for (const Keyword& k : keywords)
        EXPECT_EQ(k.parse(guest(), GuestPtr<char>(GuestText(k.text))), k.value) << k.text;
    // The two are "pg" and the empty text, both of which give 255.
    EXPECT_EQ(ReportCount(), 2u) << "one per unmatched keyword";
}

TEST_F(RosterTest, ClubLinesCopyOnlyPlayersWhoseIdMatchesTheirNumber) {
    const uint32_t players = PlayerTable();
    // A club line names players by their index in this table, and the copy is made only when the
    // record there holds the same number as its id. Players therefore have to be in place before
    // the teams are loaded.
    Player(players, 7)->id = 7;
    Player(players, 7)->jersey = 77;
    Player(players, 8)->id = 99;  // number 8 does not carry id 8
    Player(players, 8)->jersey = 88;
    std::string file = HeaderLine(kClubHeader) + "\r\n";
    // The player numbers are 7, 8 and 7 again. Slots 0 and 2 get copies of player 7, while slot 1
    // names record 8, whose id is 99, and so keeps its empty record.
    file += Quoted({"Harbour Gulls", "HGU", "5", "3", "4", "7", "8", "7"}) + "\r\n";
    WriteFile("clubs.csv", file);
    const uint32_t teams = TeamTable();
    LoadRosterTeams(guest(), teams, players);

    const GuestPtr<RosterTeam> team = Team(teams, 0);
    EXPECT_EQ(team->id, 5);
    EXPECT_EQ(Wide(team.At(&RosterTeam::name).address(), 26), u"Harbour Gulls");
    EXPECT_EQ(Wide(team.At(&RosterTeam::short_name).address(), 4), u"HGU");
    EXPECT_EQ(team->values[0], 3);
    EXPECT_EQ(team->values[1], 4);
    EXPECT_EQ(team->group_flag, 1u) << "team id 5 is in group 1";
    EXPECT_EQ(GuestPtr<RosterPlayer>(team->players[0])->jersey, 77);
    EXPECT_EQ(GuestPtr<RosterPlayer>(team->players[1])->jersey, 0) << "slot left unchanged";
    // A number may appear twice in a line; each slot is filled on its own.
    EXPECT_EQ(GuestPtr<RosterPlayer>(team->players[2])->jersey, 77);
    // The address differs from the one in the player table, so a later change to the team's record
    // does not reach the table.
    EXPECT_NE(team->players[0], Load32(players + 4 * 7)) << "the team holds its own copy";
}

TEST_F(RosterTest, ClonedTeamsOwnTenEqualIndependentRecords) {
    GuestPtr<RosterTeam> source(AllocTracked(guest(), sizeof(RosterTeam)));
    std::memset(source.get(), 0, sizeof(RosterTeam));
    AllocateRosterTeamPlayers(guest(), source);
    source->id = 9;
    tern::memory::WriteGuestWide(source.At(&RosterTeam::name).address(), u"Cliffside", 26);
    tern::memory::WriteGuestWide(source.At(&RosterTeam::short_name).address(), u"CLF", 4);
    source->group_flag = 1;
    source->values[0] = 6;
    source->values[1] = 8;
    for (uint32_t i = 0; i < kTeamPlayerCount; ++i) {
        auto* bytes = reinterpret_cast<uint8_t*>(GuestPtr<RosterPlayer>(source->players[i]).get());
        // Each record starts its byte run at another value: record 3 begins at 93, and record 9 at
        // 279, cut to 23. A record copied from the wrong slot, or only in part, fails the
        // comparison below.
        for (uint32_t b = 0; b < sizeof(RosterPlayer); ++b) bytes[b] = uint8_t(i * 31 + b);
    }
    GuestPtr<RosterTeam> copy(AllocTracked(guest(), sizeof(RosterTeam)));
    // The target is full of non-zero bytes on purpose. The clone has to write every field itself
    // and give the slots new records, not take 0xEEEEEEEE for an address already there.
    std::memset(copy.get(), 0xEE, sizeof(RosterTeam));
    CloneRosterTeam(guest(), copy, source);

    EXPECT_EQ(copy->id, 9);
    EXPECT_EQ(Wide(copy.At(&RosterTeam::name).address(), 26), u"Cliffside");
    EXPECT_EQ(Wide(copy.At(&RosterTeam::short_name).address(), 4), u"CLF");
    EXPECT_EQ(copy->group_flag, 1u);
    EXPECT_EQ(copy->values[1], 8);
    for (uint32_t i = 0; i < kTeamPlayerCount; ++i) {
        ASSERT_NE(copy->players[i], 0u);
        EXPECT_NE(copy->players[i], source->players[i]);
        EXPECT_EQ(
            std::memcmp(GuestToHost(copy->players[i]), GuestToHost(source->players[i]), sizeof(RosterPlayer)),
            0)
            << i;
    }
    // A write to the copy must not show in the source, which equal bytes alone would not prove.
    GuestPtr<RosterPlayer>(copy->players[3])->jersey = 1234;
    EXPECT_NE(GuestPtr<RosterPlayer>(source->players[3])->jersey, 1234);

    // Freeing also sets the ten slots to 0, which leaves the team in a state that can be freed
    // again.
    FreeRecordList10(guest(), copy);
    for (uint32_t i = 0; i < kTeamPlayerCount; ++i) EXPECT_EQ(copy->players[i], 0u);
    copy->players[4] = AllocateRosterPlayer(guest());  // one record among null slots
    // Nine slots are null here and slot 4 is not, so the free must step over nulls on both sides
    // of a record and not stop at the first one.
    FreeRecordList10(guest(), copy);
    for (uint32_t i = 0; i < kTeamPlayerCount; ++i) EXPECT_EQ(copy->players[i], 0u);
}

TEST_F(RosterTest, NewRecordsAreZeroFilled) {
    // Leave garbage where the next allocation will land.
    const uint32_t used = AllocTracked(guest(), sizeof(RosterPlayer));
    std::memset(GuestToHost(used), 0xA5, sizeof(RosterPlayer));
    FreeTracked(guest(), used);
    const uint32_t record = AllocateRosterPlayer(guest());
    ASSERT_NE(record, 0u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(GuestToHost(record));
    // ASSERT ends the test at the first stray byte, so a record full of garbage gives one message
    // and not one per byte.
    for (uint32_t b = 0; b < sizeof(RosterPlayer); ++b) ASSERT_EQ(bytes[b], 0) << b;
}

// Files the title's data never holds: loading ends, writes stay inside their
// fields and tables, and reads stay inside the loaded text.
TEST_F(RosterTest, HostileFilesEndTheLoadWithinTheirFieldsAndTables) {
    const std::string header = HeaderLine(kPlayerHeader) + "\r\n";
    const std::string long_token(300, 'x');
    // Builds a valid line with id 4 and one column replaced, so that a failure can be traced to
    // that column.
    auto with = [](int column, const std::string& value) {
        auto c = PlayerColumns(4, "pointGuard");
        c[size_t(column)] = value;
        return Quoted(c);
    };
    std::string five;
    // The ids run from 4 to 8, so that record 0 holds id 4 in every case that parses a line, as
    // the shared check below expects.
    for (int i = 0; i < 5; ++i) five += Quoted(PlayerColumns(4 + i, "pointGuard")) + "\r\n";
    // One bad file and its expected outcome. A wrong header is reported, yet the line after it
    // still loads; a missing or empty file fills no record and gives no "ends after" report.
    struct Case {
        const char* name;
        const char* file;  // null: no file
        std::string text;
        int parsed;      // lines that reached records
        size_t reports;  // reports containing `report`
        const char* report;
    } cases[] = {
        {"header mismatch", "players.csv",
         Quoted({"id", "worth"}) + "\r\n" + Quoted(PlayerColumns(4, "pointGuard")), 1, 1,
         "unexpected column name"},
        {"300-character token", "players.csv", header + with(3, long_token) + "\r\n" + with(5, long_token), 2,
         1, "ends after 2"},
        {"five lines", "players.csv", header + five, 5, 1, "ends after 5 of 320"},
        {"no final line end", "players.csv", header + "4,-2,23,Ada", 1, 1, "ends after 1"},
        {"stray characters", "players.csv", header + "\"4\",!!,\t\"x\"\r\n", 1, 1, "ends after 1"},
        {"no file", nullptr, "", 0, 0, "ends after"},
        {"empty file", "players.csv", "", 0, 0, "ends after"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearReports();
        // The previous case's file would otherwise still be there for the "no file" case. Removing
        // a file that does not exist is not an error.
        RemoveFile("players.csv");
        if (c.file) WriteFile(c.file, c.text);
        // Leave token characters where the loaded text ends, so a scan past
        // its end would lengthen the last token.
        const uint32_t spill = AllocTracked(guest(), 4096);
        std::memset(GuestToHost(spill), 'Z', 4096);
        FreeTracked(guest(), spill);

        const uint32_t players = PlayerTable();
        // The loader writes 0 to this byte in each record it fills, so the records that no longer
        // hold 0x55 are the lines that were parsed. Five lines give a count of 5.
        for (uint32_t i = 0; i < kRosterPlayerCount; ++i) Player(players, i)->parsed_clear = 0x55;
        LoadRosterPlayers(guest(), players);
        int parsed = 0;
        for (uint32_t i = 0; i < kRosterPlayerCount; ++i) parsed += Player(players, i)->parsed_clear == 0;
        EXPECT_EQ(parsed, c.parsed);
        EXPECT_EQ(ReportsContaining(c.report), c.reports);
        // With no line parsed, record 0 has nothing to check.
        if (c.parsed == 0) continue;
        const GuestPtr<RosterPlayer> p = Player(players, 0);
        EXPECT_EQ(p->id, 4);
        const std::u16string first = Wide(p.At(&RosterPlayer::first_name).address(), 25);
        EXPECT_LE(first.size(), 24u);
        // Offset 48 is unit 24, the last of the field's 25, which has to stay 0 even when the text
        // fills all the units before it.
        EXPECT_EQ(Load16(p.At(&RosterPlayer::first_name).address() + 48), 0) << "the field ends terminated";
        if (std::string(c.name) == "300-character token") {
            // Of 300 characters, 24 are kept and the last unit is left for the terminator.
            EXPECT_EQ(first, std::u16string(24, u'x'));
            EXPECT_EQ(Wide(p.At(&RosterPlayer::last_name).address(), 25), u"Brook")
                << "the next field is intact";
            const GuestPtr<RosterPlayer> q = Player(players, 1);
            // The long first part fills all 7 places, so neither the dash nor column 6 gets in,
            // and the join must not run over into the weight.
            EXPECT_EQ(Wide(q.At(&RosterPlayer::height).address(), 8), u"xxxxxxx") << "cut to 7 characters";
            EXPECT_EQ(q->weight, 210) << "the field after the join is intact";
        }
        if (std::string(c.name) == "no final line end") {
            // The text stops right after Ada, without a closing line end. A scan that ran on into
            // the bytes left by the spill block could add Z characters to the name.
            EXPECT_EQ(first, u"Ada") << "read no further than the text";
        }
        if (std::string(c.name) == "stray characters") {
            // The id from column 0 is still read, and the stray characters do not turn into a
            // jersey number.
            EXPECT_EQ(p->jersey, 0);
        }
    }
}

TEST_F(RosterTest, HostileClubFilesTouchNoTableOutsideItsRange) {
    const uint32_t players = PlayerTable();
    // New records have id 0, so without this number 1 would not match its record and slot 2 would
    // have nothing to show.
    Player(players, 1)->id = 1;
    const uint32_t teams = TeamTable();
    // The flag is set after every column, by the id the team holds by then.
    Team(teams, 1)->id = 40;
    // A mark that differs from both 0 and 1, so that any write of the flag is noticed.
    Team(teams, 1)->group_flag = 0xABCD;
    std::string file = HeaderLine(kClubHeader) + "\r\n";
    // Of the four player numbers only 1 is in the range 0 to 319: 400 and -1 lie outside, and 320
    // is the first index past the end. Team id 31 is the highest of the 32 ids.
    file += Quoted({"Far", "FAR", "31", "0", "0", "400", "-1", "1", "320"}) + "\r\n";
    // This line also stops after its first player number, so the remaining slots are given no
    // value.
    file += Quoted({"Bad", "BAD", "40", "0", "0", "1"});  // no final line end
    WriteFile("clubs.csv", file);
    LoadRosterTeams(guest(), teams, players);
    EXPECT_EQ(Team(teams, 0)->group_flag, 1u);
    // The slot still holds the zero-filled record from AllocateRosterTeamPlayers.
    EXPECT_EQ(GuestPtr<RosterPlayer>(Team(teams, 0)->players[0])->id, 0) << "number 400 copies nothing";
    EXPECT_EQ(GuestPtr<RosterPlayer>(Team(teams, 0)->players[2])->id, 1);
    EXPECT_EQ(Team(teams, 1)->id, 40);
    EXPECT_EQ(Team(teams, 1)->group_flag, 0xABCDu) << "team id 40 selects no group flag";
    EXPECT_EQ(ReportsContaining("clubs.csv ends after 2 of 32 lines"), 1u);
}

// The demo game folder's roster, read by the title's own loaders: every
// player and every team filled, every keyword known, the selection's
// default codes among the teams.
TEST_F(RosterTest, TheDemoFoldersRosterFillsEveryRecord) {
    WriteDemoRoster();
    const uint32_t players = PlayerTable(), teams = TeamTable();
    LoadRosterPlayers(guest(), players);
    LoadRosterTeams(guest(), teams, players);
    // The message reads front() only when the check fails, and then there is a report to read, so
    // the empty list is never accessed. No reports also means that both files have all their
    // lines.
    EXPECT_TRUE(reports().empty()) << reports().front().text;
    for (uint32_t i = 0; i < kRosterPlayerCount; ++i) {
        const GuestPtr<RosterPlayer> p = Player(players, i);
        // Ids equal to the record index are what lets the club lines copy these players.
        ASSERT_EQ(p->id, int16_t(i));
        EXPECT_NE(p->choice_a, 255);
        EXPECT_NE(p->choice_b, 255);
        EXPECT_NE(p->choice_c, 255);
        EXPECT_NE(p->choice_d, 255);
        EXPECT_FALSE(Wide(p.At(&RosterPlayer::last_name).address(), 25).empty());
    }
    std::vector<std::u16string> codes;
    for (uint32_t t = 0; t < kRosterTeamCount; ++t) {
        const GuestPtr<RosterTeam> team = Team(teams, t);
        EXPECT_EQ(team->id, int32_t(t));
        codes.push_back(Wide(team.At(&RosterTeam::short_name).address(), 4));
        EXPECT_FALSE(Wide(team.At(&RosterTeam::name).address(), 26).empty());
        // Team t owns players 10t to 10t + 9: team 3 holds 30 to 39, and slot 9 of team 31 holds
        // 319, the last record.
        for (uint32_t slot = 0; slot < 10; ++slot)
            EXPECT_EQ(GuestPtr<RosterPlayer>(uint32_t(team->players[slot]))->id, int16_t(10 * t + slot));
    }
    EXPECT_NE(std::find(codes.begin(), codes.end(), u"HAW"), codes.end());
    EXPECT_NE(std::find(codes.begin(), codes.end(), u"BAY"), codes.end());
}

TEST_F(RosterTest, AMissingFileIsLoggedAndLeavesTheRecordsAlone) {
    test::LogCapture log;
    // No file is written in this test, so both loaders fail to open theirs.
    const uint32_t players = PlayerTable(), teams = TeamTable();
    LoadRosterPlayers(guest(), players);
    LoadRosterTeams(guest(), teams, players);
    const std::vector<std::string> lines = log.Texts("app");
    // Exactly one line per loader, in the order of the calls; the indexes below depend on it.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("players.csv: cannot open the roster file"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("clubs.csv: cannot open the roster file"), std::string::npos) << lines[1];
    EXPECT_EQ(Team(teams, 0)->id, 0) << "zero-filled, untouched";
}

// The demo's player roster damaged as a player's copy may be: the records keep
// what could be read, and one warning names the file, however often it is read.
TEST_F(RosterTest, ADamagedDemoRosterIsNamedOnceByItsPath) {
    WriteDemoRoster();
    // Each kind of damage is applied to this undamaged text, so the damages do not pile up from
    // one pass to the next.
    const std::string original = test::TempDir::Read(PathOf("players.csv"));
    ASSERT_FALSE(original.empty());
    // Inside the first player's line; its id made larger than any id.
    const test::DamageSpec spec{original.find('\n') + 4, [](std::string csv) {
                                    // Inserted right after the header's line end, in front of the
                                    // first id. Twenty nines are about 10 to the 20th, more than
                                    // 64 bits can hold.
                                    return csv.insert(csv.find('\n') + 1, "99999999999999999999");
                                }};
    const uint32_t players = PlayerTable();
    for (const test::FileDamage damage : test::DamagesFor(spec)) {
        SCOPED_TRACE(test::FileDamageName(damage));
        // Files already named are remembered across loads. Without this reset the second kind of
        // damage would find players.csv named before and give no warning.
        tern::ForgetNamedDamagedFilesForTesting();
        test::PutDamagedFile(PathOf("players.csv"), original, damage, spec);
        test::LogCapture log;
        // The second load meets the same damage and must stay silent, which is why one line is
        // expected and not two.
        for (int use = 0; use < 2; ++use) LoadRosterPlayers(guest(), players);
        bool below_warning = false;
        const auto naming = test::LinesNaming(log, "players.csv", &below_warning);
        // Prints one table row per damage with the number of lines and the first of them; the
        // checks do not depend on it.
        std::printf("| roster (CSV) | %s | %zu | %s |\n", test::FileDamageName(damage), naming.size(),
                    naming.empty() ? "" : naming.front().c_str());
        EXPECT_EQ(naming.size(), 1u);
        // Set when a line naming the file was logged at a lower level than a warning.
        EXPECT_FALSE(below_warning);
    }
}

}  // namespace
