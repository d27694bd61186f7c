#pragma once
// Waits of the tests: every one is a deadline on something the test observes,
// never a pause sized for one machine.

#include <sys/types.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace test {

// Polls `holds` until it is true or `limit` passes; whether it held (checked
// once more at the deadline, so a slow last poll is not lost). The polls
// start a millisecond apart and spread out to 50 ms: a quick event is seen
// at once, a long wait does not keep reading a large log.
bool WaitUntil(const std::function<bool()>& holds, std::chrono::milliseconds limit);

// The threads of this process, and whether one sleeps in the kernel now
// (false once it is gone).
std::vector<pid_t> ThreadsOfThisProcess();
bool ThreadAsleep(pid_t tid);
// The processes this one started that still run, and whether one sleeps in
// the kernel now (false once it is gone).
std::vector<pid_t> ChildProcesses();
bool ProcessAsleep(pid_t pid);

// The first thread of a process (0: this one) whose name begins with
// `prefix`; 0 when none.
pid_t ThreadNamed(const std::string& prefix, pid_t process = 0);
// How often a thread of a process (0: this one) went to sleep and woke again
// so far: a device thread that waits once a period counts its periods so.
size_t ThreadSleeps(pid_t tid, pid_t process = 0);

// A point in a thread where it must stop (a lock held elsewhere, a wait on an
// event nobody set). The thread calls Reach() just before the call that must
// block; another thread then waits until it has blocked, instead of sleeping
// for a while and hoping the thread got there: on a busy machine a thread
// may not run at all for longer than any pause.
class BlockingPoint {
  public:
    // From the thread, right before the call that must block.
    void Reach();
    // Whether the thread has reached the point.
    bool reached() const { return tid_.load() != 0; }
    // Waits until the thread reached the point and then slept in the kernel,
    // or ran `spin` of its own processor time there (a lock that spins), or
    // ended; false when `limit` passed first. The caller then checks that
    // what must not happen yet did not.
    bool WaitBlocked(std::chrono::milliseconds limit = std::chrono::seconds(20),
                     std::chrono::milliseconds spin = std::chrono::milliseconds(20)) const;

  private:
    std::atomic<pid_t> tid_{0};
    clockid_t clock_{};
    timespec reached_at_{};
};

}  // namespace test
