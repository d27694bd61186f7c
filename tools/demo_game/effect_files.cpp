// The effect definitions the title reads at start-up: timed objects and
// particles. The demo folder defines none of either.

#include "tools/demo_game/demo_game.h"

namespace demo_game {

void WriteEffectFiles(DemoGameWriter& out) {
    out.Put("fx/timedobjects.xml", "<objects>\n</objects>\n", "the timed-object definitions at start-up");
    out.Put("fx/particles.xml", "<particles>\n</particles>\n", "the particle definitions at start-up");
}

}  // namespace demo_game
