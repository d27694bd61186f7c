/*
 * Lets a test wait for a condition, and look at what threads and processes do through their /proc
 * files. WaitUntil is the one loop that sleeps between checks; the /proc readers take a single
 * sample and return. BlockingPoint joins the two: the watched thread records its clock and id in
 * Reach, and WaitBlocked polls that thread's state and processor time from another thread.
 */
#include "tests/support/wait_until.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace test {

bool WaitUntil(const std::function<bool()>& holds, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    auto poll = std::chrono::milliseconds(1);
    while (!holds()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= end) return holds();
        // The sleep is cut to the time left. With a limit of 5 ms the polls fall at about 0, 1 and
        // 3 ms; the next pause would be 4 ms but is cut to 2, and the last check comes at the
        // deadline.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(poll, end - now));
        poll = std::min(poll * 2, std::chrono::milliseconds(50));
    }
    return true;
}

namespace {

std::chrono::nanoseconds Since(const timespec& from, const timespec& to) {
    // The nanosecond part may be negative and still adds up: from 1.9 s to 2.1 s is 1 s minus 800
    // ms, so 200 ms.
    return std::chrono::seconds(to.tv_sec - from.tv_sec) +
           std::chrono::nanoseconds(to.tv_nsec - from.tv_nsec);
}

// The scheduler's state of a thread or a process ('R' running or ready, 'S'
// or 'D' asleep in the kernel) from its stat file; 0 once it is gone.
char StateIn(const std::string& stat_file) {
    std::ifstream stat(stat_file);
    std::string text;
    if (!std::getline(stat, text)) return 0;
    // The name in parentheses may hold spaces; the state follows it.
    const size_t close = text.rfind(')');
    // The search runs from the end because the name may itself hold a ')'. In "12 (a) b) S 1" the
    // last one is found, and the state lies two characters on, after the space.
    return close == std::string::npos || close + 2 >= text.size() ? 0 : text[close + 2];
}

char ThreadState(pid_t tid) { return StateIn("/proc/self/task/" + std::to_string(tid) + "/stat"); }

}  // namespace

std::vector<pid_t> ChildProcesses() {
    std::vector<pid_t> children;
    for (pid_t tid : ThreadsOfThisProcess()) {
        // The kernel lists a child under the thread that started it, so the lists of all threads
        // have to be joined.
        std::ifstream list("/proc/self/task/" + std::to_string(tid) + "/children");
        for (pid_t pid = 0; list >> pid;) children.push_back(pid);
    }
    return children;
}

bool ProcessAsleep(pid_t pid) {
    const char state = StateIn("/proc/" + std::to_string(pid) + "/stat");
    return state == 'S' || state == 'D';
}

std::vector<pid_t> ThreadsOfThisProcess() {
    std::vector<pid_t> threads;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task", error))
        threads.push_back(pid_t(std::atoi(entry.path().filename().c_str())));
    return threads;
}

bool ThreadAsleep(pid_t tid) {
    const char state = ThreadState(tid);
    return state == 'S' || state == 'D';
}

namespace {

std::string TaskFolder(pid_t process) {
    return "/proc/" + (process == 0 ? std::string("self") : std::to_string(process)) + "/task/";
}

}  // namespace

pid_t ThreadNamed(const std::string& prefix, pid_t process) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(TaskFolder(process), error)) {
        const pid_t tid = pid_t(std::atoi(entry.path().filename().c_str()));
        std::ifstream comm(entry.path() / "comm");
        std::string name;
        // The kernel keeps at most 15 characters of a thread's name, so a longer prefix finds
        // nothing. An empty prefix takes the first thread whose name can be read.
        if (std::getline(comm, name) && name.compare(0, prefix.size(), prefix) == 0) return tid;
    }
    return 0;
}

size_t ThreadSleeps(pid_t tid, pid_t process) {
    std::ifstream status(TaskFolder(process) + std::to_string(tid) + "/status");
    const std::string key = "voluntary_ctxt_switches:";
    for (std::string line; std::getline(status, line);) {
        // Comparing from the start of the line keeps the "nonvoluntary_ctxt_switches:" line from
        // matching. A thread that is gone gives 0, the same as one that has never slept.
        if (line.compare(0, key.size(), key) == 0)
            return size_t(std::strtoull(line.c_str() + key.size(), nullptr, 10));
    }
    return 0;
}

void BlockingPoint::Reach() {
    pthread_getcpuclockid(pthread_self(), &clock_);
    clock_gettime(clock_, &reached_at_);
    // Stored last: a waiter that loads a nonzero id also sees the clock and the start time written
    // above it.
    tid_.store(gettid());
}

bool BlockingPoint::WaitBlocked(std::chrono::milliseconds limit, std::chrono::milliseconds spin) const {
    return WaitUntil(
        [&] {
            const pid_t tid = tid_.load();
            if (tid == 0) return false;
            const char state = ThreadState(tid);
            // An ended thread (no stat file, or 'Z') counts as well, so the wait does not run to
            // its limit for a thread that went past the point; the caller's own check then shows
            // that it did.
            if (state == 0 || state == 'S' || state == 'D' || state == 'Z') return true;
            timespec now{};
            // The clock of a thread that ended cannot be read: it went past.
            if (clock_gettime(clock_, &now) != 0) return true;
            // This is the thread's processor time, not elapsed time, so a thread that is ready but
            // not scheduled gains nothing. One that arrived at 3 ms of its own time passes the
            // default spin at 23 ms.
            return Since(reached_at_, now) >= spin;
        },
        limit);
}

}  // namespace test
