// The game executable's entry.

#include <cstdio>

#include "src/command_line_flags.h"
#include "src/host_restart.h"
#include "src/host_settings.h"
#include "ternglue/share/ternglue/tern_app.h"

int main(int argc, char** argv) {
    // A restart starts the game again with the same arguments.
    kel_restart::SaveCommandLine(argc, argv);
    if (kel_flags::WantsHelp(kel_restart::SavedCommandLine())) {
        kel_settings::LoadGpuPluginEarly();  // its video flags belong in the list
        kel_flags::PrintFlagHelp(stdout);
        return 0;
    }
    return tern::RunWindowedApp(argc, argv, GetAppCreator());
}
