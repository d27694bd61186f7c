#pragma once
// The names the demo roster is made of, shared by the roster and the
// pictures that go with its teams and players.

#include <array>

namespace demo_game {

inline constexpr int kRosterTeamCount = 32;

// The front end's team codes, in team order.
inline constexpr std::array<const char*, kRosterTeamCount> kTeamCodes = {
    "ARC", "BAY", "CAP", "DUN", "ELK", "FOX", "GUL", "HAW", "IRO", "JAY", "KIT",
    "LYN", "MAV", "NOR", "OWL", "PIK", "QUA", "RAM", "SUN", "TID", "UNI", "VIP",
    "WOL", "XEN", "YAK", "ZEP", "ACE", "BOL", "COB", "DRA", "EAG", "FAL",
};
// First and last names, combined by the player's number.
inline constexpr std::array<const char*, 16> kFirstNames = {"Alex", "Ben",  "Carl",  "Dan", "Eli",  "Finn",
                                                            "Gus",  "Hank", "Ivan",  "Jon", "Kurt", "Leo",
                                                            "Max",  "Nate", "Oscar", "Pete"};
inline constexpr std::array<const char*, 20> kLastNames = {
    "Adams", "Baker", "Clark", "Dixon", "Evans", "Foster", "Grant", "Hayes", "Irwin", "Jones",
    "Kemp",  "Lloyd", "Moore", "Nolan", "Owens", "Price",  "Quinn", "Reed",  "Stone", "Tate",
};

}  // namespace demo_game
