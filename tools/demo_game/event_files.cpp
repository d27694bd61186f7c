// The match event table: the events the match announces (period starts and
// ends, points, stoppages) with how long each holds play. Every event has one
// action, the events' camera on its clip: a pass of an event draws from its
// camera's view, even one that holds nothing. The folder carries no event figures.

#include <array>
#include <string>

#include "tools/demo_game/demo_game.h"
#include "tools/demo_game/demo_models.h"

namespace demo_game {

namespace {

struct DemoEvent {
    const char* name;
    const char* hold;  // seconds of match time
};

// Every event the match names has an entry: a name the table lacks is a
// damaged table to the title. The clock's tick and the restart come often and
// hold nothing.
constexpr std::array<DemoEvent, 39> kEvents = {{
    {"PERIOD_START", "1.0"},
    {"PERIOD_START_ONLINE", "1.0"},
    {"TICK_UP", "0.0"},
    {"TICK_DOWN", "0.0"},
    {"SCORE_SIDE0_UP", "0.5"},
    {"SCORE_SIDE0_DOWN", "0.5"},
    {"SCORE_SIDE1_UP", "0.5"},
    {"SCORE_SIDE1_DOWN", "0.5"},
    {"STOPPAGE_UP", "0.5"},
    {"STOPPAGE_DOWN", "0.5"},
    {"RESET_UP", "0.5"},
    {"RESET_DOWN", "0.5"},
    {"PERIOD_END_UP", "1.0"},
    {"PERIOD_END_DOWN", "1.0"},
    {"STOP6_UP", "0.5"},
    {"STOP6_DOWN", "0.5"},
    {"STOP7_UP", "0.5"},
    {"STOP7_DOWN", "0.5"},
    {"STOP8_UP", "0.5"},
    {"STOP8_DOWN", "0.5"},
    {"STOP9_UP", "0.5"},
    {"STOP9_DOWN", "0.5"},
    {"STOP10_UP", "0.5"},
    {"STOP10_DOWN", "0.5"},
    {"STOP11_UP", "0.5"},
    {"STOP11_DOWN", "0.5"},
    {"STOP12_UP", "0.5"},
    {"STOP12_DOWN", "0.5"},
    {"STOP13_UP", "0.5"},
    {"STOP13_DOWN", "0.5"},
    {"match_restart", "0.0"},
    {"opening_side0", "1.0"},
    {"opening_side1", "1.0"},
    {"lineupChangeA", "0.5"},
    {"lineupChangeB", "0.5"},
    // The ball out during awarded attempts: the stop holds play while the
    // attempt formation is set again.
    {"award_out", "0.5"},
    {"award_out_rev", "0.5"},
    {"advance_out", "0.5"},
    {"advance_out_rev", "0.5"},
}};

}  // namespace

void WriteEventFiles(DemoGameWriter& out) {
    std::string s = "<events count=\"" + std::to_string(kEvents.size()) + "\">\n";
    for (const DemoEvent& e : kEvents) {
        s += std::string("  <composite club=\"") + e.name + "\" hold=\"" + e.hold +
             "\" count=\"1\">\n    <action kind=\"camera\" clip=\"" + kEventCameraClip +
             "\"/>\n  </composite>\n";
    }
    out.Put("events.xml", s + "</events>\n", "the match event table, at the match load");
}

}  // namespace demo_game
