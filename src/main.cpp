// The game executable's entry.

#include "src/host_restart.h"
#include "ternglue/share/ternglue/tern_app.h"

int main(int argc, char** argv) {
    // A restart starts the game again with the same arguments.
    kel_restart::SaveCommandLine(argc, argv);
    return tern::RunWindowedApp(argc, argv, GetAppCreator());
}
