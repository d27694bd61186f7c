// The match event table: the events the match announces (period starts and
// ends, points, stoppages) with how long each holds play. No event has
// actions: the demo folder carries no event figures.

#include <array>
#include <string>

#include "tools/demo_game/demo_game.h"

namespace demo_game {

namespace {

struct DemoEvent {
    const char* name;
    const char* hold;  // seconds of match time
};

constexpr std::array<DemoEvent, 9> kEvents = {{
    {"PERIOD_START", "1.0"},
    {"PERIOD_START_ONLINE", "1.0"},
    {"PERIOD_END_UP", "1.0"},
    {"PERIOD_END_DOWN", "1.0"},
    {"SCORE_SIDE0_UP", "0.5"},
    {"SCORE_SIDE0_DOWN", "0.5"},
    {"SCORE_SIDE1_UP", "0.5"},
    {"SCORE_SIDE1_DOWN", "0.5"},
    {"STOPPAGE_UP", "0.5"},
}};

}  // namespace

void WriteEventFiles(DemoGameWriter& out) {
    std::string s = "<events count=\"" + std::to_string(kEvents.size()) + "\">\n";
    for (const DemoEvent& e : kEvents)
        s += std::string("  <composite club=\"") + e.name + "\" hold=\"" + e.hold + "\"/>\n";
    out.Put("events.xml", s + "</events>\n", "the match event table, at the match load");
}

}  // namespace demo_game
