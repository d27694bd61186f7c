/*
 * Builds the new game folder under a staging name beside the destination, optionally patches it
 * there, and then renames it into place, so a failed import or patch does not replace an existing
 * game folder. Replacing one takes two renames, old folder out and new folder in; if the second
 * fails, the old folder is moved back. Both temporary names carry the process id, by which
 * RemoveLeftovers later decides whether their owner still runs.
 */
#include "tools/importer/prepare.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "hostapi/folders.h"
#include "hostapi/process.h"
#include "hostapi/step_observer.h"
#include "tools/importer/import.h"
#include "tools/importer/import_log.h"
#include "tools/importer/leftovers.h"
#include "tools/importer/progress.h"

namespace importer {
namespace {

// Leaves room under the limit of 259 that the import sets for its own destination, which here is
// the staging path: 195 characters, ".stage-" and a seven-digit id make 209.
constexpr size_t kMaxPrepareDestinationLength = 195;
constexpr size_t kMaxScriptCommandLength = 640;  // terminator included
constexpr const char* kScriptFolder = "/launcher-support/Apply-TitleMenuPatches.ps1";

// Runs the patch script on the staging folder. 0 when it ran and succeeded, else 7.
int RunPatchScript(const std::string& stage, const PatchScript& script) {
    const std::string executable = hostapi::ExecutablePath();
    const size_t slash = executable.rfind('/');
    if (executable.empty() || slash == std::string::npos) return kExitPatchFailed;
    // Looked up beside the running program, so the working directory has no influence.
    const std::string script_path = executable.substr(0, slash) + kScriptFolder;

    const std::vector<std::string> command = {
        script.interpreter, "-NoProfile", "-NonInteractive",
        "-ExecutionPolicy", "Bypass",     "-File",
        script_path,        "-GameRoot",  stage,
    };
    // The command as one line, with the two paths quoted, must fit the fixed size the
    // launcher contract allows.
    size_t line_length = 0;
    // The extra character is the space after each part; the one after the last part stands for the
    // terminator that the limit includes.
    for (const std::string& part : command) line_length += part.size() + 1;
    line_length += 4;  // the quotes around the two paths
    if (line_length > kMaxScriptCommandLength) return kExitPatchFailed;

    PrintProgress(0.98, kStagePatching);
    std::optional<int> exit_code = hostapi::RunProgram(command);
    // No exit code means there is no number to report, so this case returns without an error line.
    if (!exit_code) return kExitPatchFailed;
    if (*exit_code == 0) return kExitOk;
    PrintLine("ERROR Title-menu patch failed (PowerShell exit code %lu).\n",
              static_cast<unsigned long>(*exit_code));
    return kExitPatchFailed;
}

}  // namespace

int PrepareGameFolder(const std::string& source, const std::string& destination, bool run_script,
                      const ExpectedBuild& build, const PatchScript& script) {
    std::string full = hostapi::FullPath(destination);
    SetRunMode(RunMode::kPrepare);
    while (full.size() > 1 && full.back() == '/') full.pop_back();
    if (full.empty() || full.size() > kMaxPrepareDestinationLength) {
        PrintLine("ERROR The game folder path is not usable.\n");
        return kExitFileSystem;
    }
    const std::string pid = std::to_string(getpid());
    // The suffix needs a path without trailing slashes: "/games/kel" gives the sibling
    // "/games/kel.stage-12", while "/games/kel/" would put the staging folder inside the game
    // folder.
    const std::string stage = full + ".stage-" + pid;
    const std::string previous = full + ".old-" + pid;

    hostapi::CreateFolderTree(hostapi::ParentFolderOf(full));
    PrintProgress(0.02, kStageChecking);
    // Must run before the swap looks at the destination, since it may put a set-aside game folder
    // back there, which then counts as the old one.
    RemoveLeftovers(full);
    DeleteTree(stage);

    // The import sees the staging folder as its destination, so its extraction folders get chained
    // names such as "kel.stage-12.zip-stage-12", which RemoveLeftovers parses part by part.
    int error = ImportGameSource(source, stage, build);
    if (error == kExitOk && run_script) error = RunPatchScript(stage, script);
    if (error != kExitOk) {
        DeleteTree(stage);
        return error;
    }

    if (!hostapi::PathExists(full)) {
        if (!hostapi::MovePath(stage, full)) {
            // Logged before the clean-up, whose system calls could overwrite errno.
            LogLine("Could not rename %s to %s: %s", stage.c_str(), full.c_str(), std::strerror(errno));
            PrintLine("ERROR Could not put the game files in place.\n");
            DeleteTree(stage);
            return kExitFileSystem;
        }
    } else if (!hostapi::IsPlainFolder(full)) {
        PrintLine("ERROR The game folder is not a plain folder.\n");
        DeleteTree(stage);
        return kExitFileSystem;
    } else {
        // The old folder has to move away first, because a rename cannot replace a folder that has
        // content.
        if (!hostapi::MovePath(full, previous)) {
            LogLine("Could not rename %s to %s: %s", full.c_str(), previous.c_str(), std::strerror(errno));
            PrintLine("ERROR Could not replace the old game files.\n");
            DeleteTree(stage);
            return kExitFileSystem;
        }
        // Stopped here, the old folder is whole under its ".old-" name; the next
        // import puts it back.
        hostapi::PassStep("old game folder set aside");
        if (!hostapi::MovePath(stage, full)) {
            LogLine("Could not rename %s to %s: %s", stage.c_str(), full.c_str(), std::strerror(errno));
            PrintLine("ERROR Could not put the game files in place.\n");
            hostapi::MovePath(previous, full);
            DeleteTree(stage);
            return kExitFileSystem;
        }
        hostapi::PassStep("new game folder in place");
        // Until this point the old folder was the fallback for a failed second rename.
        DeleteTree(previous);
    }
    PrintProgress(1.0, kStageReady);
    return kExitOk;
}

}  // namespace importer
