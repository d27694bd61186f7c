/*
 * Starts a program as a child process with its output sent to a file, collects its exit status,
 * and finds, measures or closes its window through Xlib. The constructor forks, Running polls
 * without blocking, and Wait builds on that poll before it reads the output file. They share
 * status_: once it is set the child has been reaped, and its pid must not be signalled or waited
 * for again. The window functions hold no state between calls; each opens its own display
 * connection, and FindWindowByTitle supplies the id that the others take.
 */
#include "tests/host/keltalvane_process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "runtime/memory/guest_layout.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"
#include "tools/demo_game/demo_game.h"

extern char** environ;

namespace test {

std::filesystem::path KeltalvanePath() { return std::filesystem::path(KEL_BUILD_DIR) / "keltalvane"; }

KeltalvaneProcess::KeltalvaneProcess(std::vector<std::string> args, const std::filesystem::path& output_file,
                                     Env env, std::filesystem::path program_path)
    : output_file_(output_file) {
    std::vector<std::string> env_texts;
    // An inherited variable named in env is dropped here whether it is to be replaced or removed,
    // so no name appears twice. With TERN_LOG_LEVEL mapped to nullopt, this loop skips the
    // inherited entry and the next one adds nothing.
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        std::string name = entry.substr(0, entry.find('='));
        if (!env.count(name)) env_texts.push_back(entry);
    }
    for (auto& [name, value] : env) {
        if (value) env_texts.push_back(name + "=" + *value);
    }
    std::string program = (program_path.empty() ? KeltalvanePath() : program_path).string();
    args.insert(args.begin(), program);
    // These arrays point into the strings of args and env_texts, so neither vector may change from
    // here until execve. Both arrays must end in a null pointer.
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env_texts) envp.push_back(e.data());
    envp.push_back(nullptr);

    // All allocation happens before the fork: in a program with several threads, the child may
    // call only async-signal-safe functions until execve.
    pid_ = fork();
    if (pid_ == 0) {
        int fd = open(output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            // Both streams share one open file and so one offset; their writes follow each other
            // instead of overwriting.
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        execve(program.c_str(), argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and stdio buffers copied
        // from the parent, which exit would run and flush a second time.
        _exit(127);
    }
}

// A child that has not been reaped is killed and waited for, so neither a running process nor a
// zombie outlives the object.
KeltalvaneProcess::~KeltalvaneProcess() {
    if (pid_ > 0 && !status_) {
        kill(pid_, SIGKILL);
        int status;
        waitpid(pid_, &status, 0);
    }
}

bool KeltalvaneProcess::Running() {
    if (status_) return false;
    int status;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // A child can be reaped only once, so its status is kept here for Wait and for later
        // calls.
        status_ = status;
        return false;
    }
    return true;
}

ProcessResult KeltalvaneProcess::Wait(std::chrono::seconds limit) {
    WaitUntil([&] { return !Running(); }, limit);
    if (!status_) {
        // If the child ended just after the last poll, it is still a zombie: the signal changes
        // nothing and waitpid returns its real status.
        kill(pid_, SIGKILL);
        int status;
        waitpid(pid_, &status, 0);
        status_ = status;
    }
    ProcessResult result;
    result.exit_code = WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
    result.output = ReadFileText(output_file_.string());
    return result;
}

void WriteStandInGame(const std::filesystem::path& game_folder, uint32_t entry) {
    demo_game::WriteStandInTitleImage(game_folder / "default.xex", entry);
}

KeltalvaneProcess::Env GameTestEnv(const std::filesystem::path& home) {
    return {{"LOCALAPPDATA", home.string()},
            {"XDG_DATA_HOME", (home / "xdg").string()},
            {"SDL_AUDIODRIVER", "dummy"},
            {"TERN_LOG_LEVEL", std::nullopt}};
}

int RunProgram(const std::vector<std::string>& argv) {
    std::vector<std::string> copy = argv;
    std::vector<char*> args;
    for (auto& a : copy) args.push_back(a.data());
    args.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    // Only stdout is discarded; error messages of the program still reach the test's stderr.
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    // A size below 2 means argv was empty and args holds just the null terminator. posix_spawnp
    // returns an error number instead of setting errno, so any nonzero result counts as not
    // started.
    const int spawned =
        args.size() < 2 ? -1 : posix_spawnp(&pid, args[0], &quiet, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ProcessResult RunKeltalvane(std::vector<std::string> args, const std::filesystem::path& output_file,
                            KeltalvaneProcess::Env env, std::filesystem::path program) {
    KeltalvaneProcess process(std::move(args), output_file, std::move(env), std::move(program));
    return process.Wait();
}

namespace {

// Windows of other processes come and go while the tree is walked; Xlib's
// default handler would end the test program on the first vanished one.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Xlib has one error handler for the whole process, so the previous one is put back at the end.
// Declare this before opening the display, so that errors arriving during XCloseDisplay are still
// ignored.
class QuietXErrors {
  public:
    QuietXErrors() : previous_(XSetErrorHandler(&IgnoreXError)) {}
    ~QuietXErrors() { XSetErrorHandler(previous_); }
    QuietXErrors(const QuietXErrors&) = delete;
    QuietXErrors& operator=(const QuietXErrors&) = delete;

  private:
    XErrorHandler previous_;
};

// Prefers the UTF-8 title and falls back to the older WM_NAME when that is missing or empty. The
// length 1024 counts 32-bit units, so up to 4096 bytes are read.
std::string WindowTitle(Display* display, Window window) {
    Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, net_name, 0, 1024, False, utf8, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
        if (!title.empty()) return title;
    }
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

long WindowPid(Display* display, Window window) {
    Atom pid_atom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data) {
        // Xlib hands over format 32 items as C longs, even where a long has 64 bits, so the value
        // must be read as a long.
        if (count == 1 && format == 32) pid = *reinterpret_cast<long*>(data);
        XFree(data);
    }
    return pid;
}

// Searches depth first, because a window manager may have put the wanted window inside a frame of
// its own. A window that vanishes meanwhile makes XQueryTree fail, which ends only that branch.
Window FindIn(Display* display, Window parent, const std::string& title, int pid) {
    Window root, up, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        if (WindowTitle(display, children[i]) == title &&
            (pid < 0 || WindowPid(display, children[i]) == pid)) {
            found = children[i];
        } else {
            found = FindIn(display, children[i], title, pid);
        }
    }
    if (children) XFree(children);
    return found;
}

}  // namespace

unsigned long FindWindowByTitle(const std::string& title, int pid, std::chrono::seconds limit) {
    QuietXErrors quiet;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 0;
    Window found = 0;
    // Each poll walks the tree again from the root, so a window created during the wait is found.
    WaitUntil([&] { return (found = FindIn(display, DefaultRootWindow(display), title, pid)) != 0; }, limit);
    XCloseDisplay(display);
    return found;
}

bool RequestWindowClose(unsigned long window) {
    QuietXErrors quiet;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the message goes to the client that created the window. A true
    // result means it was sent, not that the window has closed.
    Status sent = XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return sent != 0;
}

bool WindowScreenRect(unsigned long window, int& x, int& y, int& width, int& height) {
    QuietXErrors quiet;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XWindowAttributes attributes{};
    Window child = 0;
    // The position in the attributes is relative to the parent, possibly a frame, so the window's
    // own origin is translated to root coordinates. On failure the outputs are not usable.
    const bool ok =
        XGetWindowAttributes(display, window, &attributes) != 0 &&
        XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child) != 0;
    width = attributes.width;
    height = attributes.height;
    XCloseDisplay(display);
    return ok;
}

}  // namespace test
