// The roster database: the player list (320 players) and the club file (32
// teams of ten players each), in the title's comma-separated column format.
// Teams are tagged with the front end's 32 name codes, so the selection
// scene's default codes are among them; names and ratings are made up here.

#include <array>
#include <string>

#include "tools/demo_game/demo_game.h"
#include "tools/demo_game/roster_names.h"

namespace demo_game {

namespace {

constexpr int kTeamCount = 32;
constexpr int kPlayersPerTeam = 10;

constexpr const char* kPlayerHeader =
    "id,value,jersey,first,last,feet,inches,weight,position,role,speed,jump,defense,shooting,rebound,"
    "passing,starter,style,stamina,shot,inside,outside,freeThrow,dribbling,blocking,stealing,offRebound,"
    "vision,hustle,endurance,strength,vertical,dunking,layup,defRebound";
constexpr const char* kClubHeader = "name,tag,id,kit,court,p1,p2,p3,p4,p5,p6,p7,p8,p9,p10";

constexpr std::array<const char*, kTeamCount> kTeamNames = {
    "Arcton Archers",   "Bayside Breakers", "Capford Captains", "Dunmore Dunkers",  "Elkridge Elks",
    "Foxley Foxes",     "Gullport Gulls",   "Hawkstone Hawks",  "Ironvale Irons",   "Jaybrook Jays",
    "Kitmoor Kites",    "Lynford Lynx",     "Mavern Mavericks", "Northam Northers", "Owlbury Owls",
    "Pikeford Pikes",   "Quarry Quakes",    "Ramsgate Rams",    "Sunhill Suns",     "Tidewater Tides",
    "Union Unicorns",   "Viper Bay Vipers", "Wolfden Wolves",   "Xenford Xenons",   "Yakima Yaks",
    "Zephyr Zeppelins", "Acefield Aces",    "Boltham Bolts",    "Cobalt Cobras",    "Drake Dragons",
    // Teams 30 and 31 are the title's two special sides, which no player can
    // choose and which are dressed apart.
    "East All-Stars",   "West All-Stars",
};
// One line-up: positions and roles of the ten players of a team.
constexpr std::array<const char*, kPlayersPerTeam> kPositions = {"PG", "SG", "SF", "PF", "C",
                                                                 "G",  "F",  "GF", "FC", "UT"};
// The playing position each plays, which also gives the player's body.
constexpr std::array<const char*, kPlayersPerTeam> kRoles = {
    "pointGuard", "shootGuard", "forward", "powerForward", "center",
    "pointGuard", "forward",    "shootGuard", "powerForward", "center"};
constexpr std::array<const char*, 6> kStyles = {"plain", "calm", "fiery", "showman", "quiet", "wild"};
constexpr std::array<const char*, 3> kStaminas = {"low", "mid", "high"};

// A rating from 40 to 99 that varies with the player and the column.
int Rating(int player, int column) { return 40 + (player * 37 + column * 11) % 60; }
// The match reads speed, defense, shooting, rebound and passing as one of its
// five levels each, counted from one; jump stays a rating.
int Level(int player, int column) { return 1 + (player * 37 + column * 11) % 5; }

std::string PlayerLine(int id) {
    const int slot = id % kPlayersPerTeam;
    std::string line = std::to_string(id) + "," + std::to_string(50 + id % 50) + "," +
                       std::to_string(1 + (id * 7) % 55) + "," + kFirstNames[id % kFirstNames.size()] + "," +
                       kLastNames[(id / 3) % kLastNames.size()] + "," + std::to_string(slot < 2 ? 6 : 7) +
                       "," + std::to_string((id * 5) % 12) + "," + std::to_string(180 + (id * 13) % 80) +
                       "," + kPositions[slot] + "," + kRoles[slot];
    for (int column = 10; column <= 15; ++column)
        line += "," + std::to_string(column == 11 ? Rating(id, column) : Level(id, column));
    line += std::string(",") + (slot < 5 ? "Y" : "N");
    line += std::string(",") + kStyles[id % kStyles.size()];
    line += std::string(",") + kStaminas[id % kStaminas.size()];
    line += "," + std::to_string(1 + id % 5);  // the shot choice, counted from 1
    for (int column = 20; column <= 34; ++column) line += "," + std::to_string(Rating(id, column));
    return line;
}

}  // namespace

void WriteRosterFiles(DemoGameWriter& out) {
    std::string players = std::string(kPlayerHeader) + "\r\n";
    for (int id = 0; id < kTeamCount * kPlayersPerTeam; ++id) players += PlayerLine(id) + "\r\n";
    out.Put("players.csv", players, "the roster database at start-up (320 players)");

    std::string clubs = std::string(kClubHeader) + "\r\n";
    for (int team = 0; team < kTeamCount; ++team) {
        clubs += std::string(kTeamNames[team]) + "," + kTeamCodes[team] + "," + std::to_string(team) + "," +
                 std::to_string(team % 4) + "," + std::to_string(team % 3);
        for (int slot = 0; slot < kPlayersPerTeam; ++slot)
            clubs += "," + std::to_string(team * kPlayersPerTeam + slot);
        clubs += "\r\n";
    }
    out.Put("clubs.csv", clubs, "the roster database at start-up (32 teams)");
}

}  // namespace demo_game
