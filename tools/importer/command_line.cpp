#include "tools/importer/command_line.h"

#include "tools/importer/import.h"
#include "tools/importer/leftovers.h"
#include "tools/importer/progress.h"

namespace importer {

int RunCommandLine(const std::vector<std::string>& args, const ExpectedBuild& build,
                   const PatchScript& script) {
    // Without the executable's reference digest no source can pass validation: say so before any
    // work, rather than reporting every player's files as missing or as the wrong build.
    if (args.size() >= 2 && !build.executable_digest) {
        PrintLine("%s\n", kNoDigestsLine);
        return kExitWrongBuild;
    }
    if (args.size() == 3 && args[0] == "--launcher-prepare") {
        return PrepareGameFolder(args[1], args[2], true, build, script);
    }
    if (args.size() == 3 && args[0] == "--prepare") {
        return PrepareGameFolder(args[1], args[2], false, build, script);
    }
    if (args.size() >= 2) {
        SetRunMode(RunMode::kDirect);
        RemoveLeftovers(args[1]);
        return ImportGameSource(args[0], args[1], build);
    }
    PrintLine("%s\n", kUsageLine);
    return kExitNothingToDo;
}

}  // namespace importer
