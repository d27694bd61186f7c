/*
 * Builds small game folders and content packages on disk, runs the importer or an outside tool
 * over them, and reads back what they left. The fixture build comes first: its names and sizes
 * shape the game folder, that folder can be packed into a package, and writing the package as
 * accepted adds its digest to the same fixture. A build copied out before that last step lacks the
 * digest. Importer output and log targets are process-wide, so a capture redirects them for its
 * lifetime, while the forked run redirects them only inside the child.
 */
#include "tests/importer/importer_test_util.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "hostapi/sha256.h"
#include "tools/importer/command_line.h"
#include "tools/importer/import_log.h"
#include "tools/importer/progress.h"

extern char** environ;

namespace fs = std::filesystem;

namespace importer_test {

void WriteFile(const std::string& path, const std::string& contents) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

std::string ReadFile(const std::string& path) { return test::ReadFileText(path); }

// A link whose target is gone still counts as existing, and any lstat failure reads as absent.
bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A final newline adds no empty last line, but blank lines inside are kept: "a\n\nb\n" gives
    // "a", "", "b".
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::vector<std::pair<std::string, std::string>> TreeContents(const std::string& folder) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Folders themselves leave no entry, so two trees that differ only in empty folders
        // compare equal.
        if (entry.is_regular_file()) {
            files.emplace_back(fs::relative(entry.path(), folder).string(), ReadFile(entry.path().string()));
        }
    }
    // Iteration order is unspecified; sorting lets callers compare trees with ==, and matches the
    // order of a std::map keyed by name.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> NamesIn(const std::string& folder) {
    std::vector<std::string> names = NamesContaining(folder, "");
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> NamesContaining(const std::string& folder, const std::string& part) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.find(part) != std::string::npos) names.push_back(name);
    }
    return names;
}

FixtureBuild MakeFixtureBuild() {
    FixtureBuild fixture;
    fixture.executable = "XEX2";
    // After the four leading bytes, i runs from 0 to 4091 and each byte is i * 7 cut to eight
    // bits, so the contents are the same on every run.
    for (int i = 0; fixture.executable.size() < 4096; ++i)
        fixture.executable.push_back(static_cast<char>(i * 7));
    fixture.build.files = {
        {"default.xex", fixture.executable.size()},
        {"data.zip", 1000},
        {"data.idx", 300},
        {"ArcadeInfo.xml", 42},
        {"game_icon.png", 11},
        {"achievement01.png", 9},
        {"AUDIO/CROWD_LOOP1_V1.OGG", 77},
    };
    TempDir dir;
    // Sha256File takes a path, so the executable goes through a temporary file to get its digest.
    WriteFile(dir / "x", fixture.executable);
    hostapi::Sha256Digest digest;
    if (!hostapi::Sha256File(dir / "x", digest)) throw std::runtime_error("digest failed");
    fixture.build.executable_digest = digest;
    return fixture;
}

void MakeGameFolder(const std::string& folder, const FixtureBuild& fixture, int total_files) {
    int written = 0;
    for (const auto& file : fixture.build.files) {
        if (file.name == "default.xex") {
            WriteFile(folder + "/default.xex", fixture.executable);
        } else {
            // The fill letter follows the position in the list: default.xex is 0, so data.zip is
            // 1000 times 'b' and data.idx 300 times 'c'.
            WriteFile(folder + "/" + file.name, std::string(file.size, static_cast<char>('a' + written)));
        }
        ++written;
    }
    // Expected files count towards the total: 260 with seven expected files gives 253 fillers, and
    // filler 9 lands in media/set2/file9.bin. A total below the expected count adds none and drops
    // none.
    for (int i = 0; written < total_files; ++i, ++written) {
        WriteFile(folder + "/media/set" + std::to_string(i % 7) + "/file" + std::to_string(i) + ".bin",
                  "filler " + std::to_string(i));
    }
}

namespace {

// Adds entries depth first, each naming its parent by index in package.entries, so a folder always
// precedes its contents.
void AddFolder(stfs_test::Package& package, const fs::path& folder, uint16_t parent) {
    std::vector<fs::directory_entry> entries{fs::directory_iterator(folder), fs::directory_iterator()};
    // Sorted so that the same folder gives the same entry order, whatever order the file system
    // lists it in.
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory()) {
            package.entries.push_back(stfs_test::Folder(name, parent));
            // The folder's index must be taken right after its push, before the recursion adds
            // more entries; it has to fit in 16 bits.
            AddFolder(package, entry.path(), static_cast<uint16_t>(package.entries.size() - 1));
        } else {
            package.entries.push_back(stfs_test::File(name, ReadFile(entry.path().string()), parent));
        }
    }
}

}  // namespace

stfs_test::Package PackageOfFolder(const std::string& folder, const std::string& root_folder) {
    stfs_test::Package package;
    uint16_t parent = stfs_test::kRoot;
    if (!root_folder.empty()) {
        package.entries.push_back(stfs_test::Folder(root_folder));
        // The folder just pushed is entry 0, and everything below hangs from it.
        parent = 0;
    }
    AddFolder(package, folder, parent);
    return package;
}

void WriteAcceptedPackage(const std::string& path, const stfs_test::Package& package, FixtureBuild& fixture) {
    stfs_test::Write(path, package);
    hostapi::Sha256Digest digest;
    // The digest is taken from the file as written, so a package changed and written again needs
    // another call. Earlier digests stay accepted.
    if (!hostapi::Sha256File(path, digest)) throw std::runtime_error("digest failed");
    fixture.build.package_digests.push_back(digest);
}

std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) == 0) out.push_back(line);
    }
    return out;
}

// open_memstream keeps the addresses of the buffer and size members and updates them on flush or
// close.
OutputCapture::OutputCapture() {
    stream_ = open_memstream(&buffer_, &size_);
    importer::SetOutput(stream_);
    log_stream_ = open_memstream(&log_buffer_, &log_size_);
    importer::SetLogOutput(log_stream_);
}

OutputCapture::~OutputCapture() {
    // Detach the importer before closing, so it never holds a closed stream. The run mode is also
    // process-wide and is reset so that it does not carry over.
    importer::SetOutput(nullptr);
    importer::SetLogOutput(nullptr);
    importer::SetRunMode(importer::RunMode::kDirect);
    std::fclose(stream_);
    // The buffer belongs to the caller, and may be freed only after fclose, which can still update
    // it.
    std::free(buffer_);
    std::fclose(log_stream_);
    std::free(log_buffer_);
}

std::string OutputCapture::Log() {
    // Buffer and size are valid only after a flush. The result is a copy of everything since
    // construction, and capturing goes on.
    std::fflush(log_stream_);
    return std::string(log_buffer_, log_size_);
}

std::string OutputCapture::Text() {
    std::fflush(stream_);
    return std::string(buffer_, size_);
}

// The first argument is the tool's name and must be present. Besides the tool's own codes, 126
// means the folder could not be entered, 127 that the tool could not be started, and -1 that a
// signal ended it.
int RunTool(const std::string& folder, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int null_fd = open("/dev/null", O_WRONLY);
        dup2(null_fd, 1);
        // Only the child changes folder; the test process keeps its own.
        if (chdir(folder.c_str()) != 0) _exit(126);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ProgramRun RunKelImport(const std::vector<std::string>& args) {
    const std::string program = std::string(KEL_BUILD_DIR) + "/kel_import";
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    TempDir dir;
    const std::string out_path = dir / "out", err_path = dir / "err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Output goes to files rather than pipes, so the program can write any amount while the parent
    // just waits.
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    ProgramRun run;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        // A failed spawn keeps the default exit code of -1, the same value as a program ended by a
        // signal.
        return run;
    }
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadFile(out_path);
    run.err = ReadFile(err_path);
    return run;
}

ChildRun RunImportInChild(const std::vector<std::string>& args, const importer::ExpectedBuild& build,
                          const std::function<void()>& before) {
    TempDir dir;
    const std::string out_path = dir / "out", log_path = dir / "log";
    std::fflush(nullptr);  // nothing buffered here is written twice by the child
    ChildRun run;
    run.pid = fork();
    if (run.pid < 0) return run;
    if (run.pid == 0) {
        std::FILE* out = std::fopen(out_path.c_str(), "w");
        std::FILE* log = std::fopen(log_path.c_str(), "w");
        // 125 reports that the child could not open its output files, before any import began.
        if (!out || !log) _exit(125);
        importer::SetOutput(out);
        importer::SetLogOutput(log);
        // Runs after the redirection and before the import. Globals it sets change only in the
        // child, so each run starts from the parent's values.
        if (before) before();
        const int code = importer::RunCommandLine(args, build);
        // _exit does not flush stdio, so without these two calls buffered lines would be lost, as
        // they are when a signal kills the child.
        std::fflush(out);
        std::fflush(log);
        _exit(code);
    }
    int status = 0;
    // A signal arriving in the parent can interrupt the wait; retry until the child has really
    // ended.
    while (waitpid(run.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // One of the two results is set: a child killed by SIGKILL gives signal 9 and leaves exit_code
    // at -1.
    if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
    // The child may have died before creating its files.
    run.out = Exists(out_path) ? ReadFile(out_path) : "";
    run.log = Exists(log_path) ? ReadFile(log_path) : "";
    return run;
}

}  // namespace importer_test
