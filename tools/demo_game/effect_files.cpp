// The effect definitions the title reads at start-up: timed objects and
// particles. The demo folder defines the two the ball controller looks up
// when it is built (its trail and its glow). The controller keeps the object
// it spawns until it drops it itself, so each lasts an hour (one late cue
// with no text), far longer than a pass: an object that ended first would be
// freed under the controller. They show nothing. No particles are defined.

#include "tools/demo_game/demo_game.h"

namespace demo_game {

void WriteEffectFiles(DemoGameWriter& out) {
    out.Put("fx/timedobjects.xml", "<objects>\n"
            "  <object name=\"balltrail\"><cue start=\"3600\"/></object>\n"
            "  <object name=\"ballglow\"><cue start=\"3600\"/></object>\n"
            "</objects>\n",
            "the timed-object definitions at start-up");
    out.Put("fx/particles.xml", "<particles>\n</particles>\n", "the particle definitions at start-up");
}

}  // namespace demo_game
