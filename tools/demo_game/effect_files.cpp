// The effect definitions the title reads at start-up: timed objects and
// particles. The demo folder defines the two the ball controller looks up
// when it is built (its trail and its glow), as objects of no tracks: they
// end as soon as they start and show nothing. No particles are defined.

#include "tools/demo_game/demo_game.h"

namespace demo_game {

void WriteEffectFiles(DemoGameWriter& out) {
    out.Put("fx/timedobjects.xml", "<objects>\n"
            "  <object name=\"balltrail\"/>\n"
            "  <object name=\"ballglow\"/>\n"
            "</objects>\n",
            "the timed-object definitions at start-up");
    out.Put("fx/particles.xml", "<particles>\n</particles>\n", "the particle definitions at start-up");
}

}  // namespace demo_game
