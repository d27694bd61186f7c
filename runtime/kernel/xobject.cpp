/*
 * Blocks threads on kernel objects and hands those objects out, using one process-wide mutex and
 * one condition variable. A change to an object's state runs under the mutex and then wakes the
 * waiters, and each of them loops: it checks for termination, tests its objects, then takes what
 * satisfies it or sleeps again. Testing and taking happen without letting go of the mutex, so two
 * threads cannot both take one auto-reset event.
 */
#include "runtime/kernel/xobject.h"

#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <optional>
#include <vector>

#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/xthread.h"

namespace tern::system {

namespace {

std::mutex& DispatcherMutex() {
    static std::mutex* m = new std::mutex;  // guest threads may still wait while statics unwind
    return *m;
}
std::condition_variable& DispatcherCondition() {
    static std::condition_variable* c = new std::condition_variable;
    return *c;
}

// Starts at 1 because 0 means no id yet in t_thread_id and no owner in a mutant.
std::atomic<uint32_t> g_next_thread_id{1};
thread_local uint32_t t_thread_id = 0;

using Clock = std::chrono::steady_clock;
using Ticks = std::chrono::duration<int64_t, std::ratio<1, 10'000'000>>;  // the guest's 100 ns units

// Beyond this a wait is as good as endless, and the arithmetic below stays in range.
constexpr int64_t kForeverTicks = int64_t(100) * 365 * 24 * 3600 * 10'000'000;
// 100 ns units between 1601-01-01 and 1970-01-01.
constexpr int64_t kUnixEpochTicks = 116'444'736'000'000'000;

// Turns a guest timeout into a steady-clock deadline, so later changes to the system clock don't
// move it; nullopt means waiting without end. For example, -10'000'000 gives a deadline one second
// from now, and 0 gives one that has already been reached.
std::optional<Clock::time_point> Deadline(const int64_t* timeout) {
    if (!timeout) return std::nullopt;
    int64_t t = *timeout;
    Clock::time_point now = Clock::now();
    int64_t ticks;
    if (t <= 0) {
        ticks = t == std::numeric_limits<int64_t>::min() ? kForeverTicks : -t;
    } else {
        auto since_unix = std::chrono::system_clock::now().time_since_epoch();
        int64_t now_ticks = std::chrono::duration_cast<Ticks>(since_unix).count() + kUnixEpochTicks;
        ticks = t > now_ticks ? t - now_ticks : 0;
    }
    if (ticks >= kForeverTicks) return std::nullopt;
    return now + std::chrono::duration_cast<Clock::duration>(Ticks(ticks));
}

}  // namespace

uint32_t CurrentThreadId() {
    if (t_thread_id == 0) t_thread_id = detail::NewThreadId();
    return t_thread_id;
}

namespace detail {
uint32_t NewThreadId() { return g_next_thread_id.fetch_add(1); }
void SetCurrentThreadId(uint32_t id) { t_thread_id = id; }
}  // namespace detail

// Taking and dropping the mutex lets a waiter that has just tested its condition get to sleep
// before the notify; without it, that wake could be lost.
void WakeAllWaiters() {
    { std::lock_guard lock(DispatcherMutex()); }
    DispatcherCondition().notify_all();
}

// `ready` must not take the dispatcher lock itself, through ReadState for instance: the mutex
// isn't recursive.
void WaitForCondition(const std::function<bool()>& ready) {
    XThread* thread = XThread::GetCurrentThread();
    std::unique_lock lock(DispatcherMutex());
    for (;;) {
        if (thread && thread->kernel_state()->is_terminating()) {
            lock.unlock();
            XThread::ExitCurrent(0);
        }
        if (ready()) return;
        DispatcherCondition().wait(lock);
    }
}

void XObject::LockDispatcher() { DispatcherMutex().lock(); }
void XObject::UnlockDispatcher(bool wake) {
    DispatcherMutex().unlock();
    if (wake) DispatcherCondition().notify_all();
}

Status XObject::WaitObjects(std::span<XObject* const> objects, bool wait_all, const int64_t* timeout) {
    uint32_t me = CurrentThreadId();
    XThread* thread = XThread::GetCurrentThread();
    std::optional<Clock::time_point> deadline = Deadline(timeout);
    std::unique_lock lock(DispatcherMutex());
    for (;;) {
        if (thread && thread->kernel_state()->is_terminating()) {
            lock.unlock();
            XThread::ExitCurrent(0);
        }
        if (!objects.empty()) {
            if (wait_all) {
                // Nothing is taken until all objects are found signalled in the same pass, so a
                // failed pass leaves none of them acquired.
                bool all = true;
                for (XObject* o : objects) all = all && o->IsSignaled(me);
                if (all) {
                    for (XObject* o : objects) o->Satisfy(me);
                    return kStatusWait0;
                }
            } else {
                for (size_t i = 0; i < objects.size(); ++i) {
                    if (objects[i]->IsSignaled(me)) {
                        objects[i]->Satisfy(me);
                        return kStatusWait0 + Status(i);
                    }
                }
            }
        }
        // The clock is read after the objects, so a timeout of 0 still tests them once and a
        // signal seen on the last pass beats the timeout.
        if (deadline) {
            if (Clock::now() >= *deadline) return kStatusTimeout;
            DispatcherCondition().wait_until(lock, *deadline);
        } else {
            DispatcherCondition().wait(lock);
        }
    }
}

void XObject::Release() {
    if (ref_count_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

Status XObject::Wait(uint32_t, uint32_t, bool, const int64_t* timeout) {
    XObject* self = this;
    return WaitObjects({&self, 1}, false, timeout);
}

Status XObject::WaitMultiple(std::span<XObject* const> objects, bool wait_all, uint32_t, uint32_t, bool,
                             const int64_t* timeout) {
    // WaitObjects treats an empty list as a pure delay, so it is refused here.
    if (objects.empty()) return kStatusInvalidParameter;
    return WaitObjects(objects, wait_all, timeout);
}

Status XObject::Delay(const int64_t* timeout) { return WaitObjects({}, false, timeout); }

int32_t XEvent::Set() {
    return ChangeState([&] { return int32_t(std::exchange(signaled_, true)); });
}

int32_t XEvent::Reset() {
    return ChangeState([&] { return int32_t(std::exchange(signaled_, false)); });
}

Status XSemaphore::ReleaseCount(int32_t count, int32_t* previous_count) {
    return ChangeState([&]() -> Status {
        // Widening to 64 bits keeps the sum from overflowing. With count_ 2 and maximum_ 3,
        // releasing 2 fails and leaves `previous_count` unwritten.
        if (count < 1 || int64_t(count_) + count > maximum_) return kStatusSemaphoreLimitExceeded;
        if (previous_count) *previous_count = count_;
        count_ += count;
        return kStatusSuccess;
    });
}

XMutant::XMutant(bool initial_owner) : XObject(Type::Mutant) {
    if (initial_owner) {
        owner_ = CurrentThreadId();
        count_ = 1;
    }
}

Status XMutant::ReleaseMutant(int32_t* previous) {
    uint32_t me = CurrentThreadId();
    return ChangeState([&]() -> Status {
        if (owner_ != me || count_ == 0) return kStatusMutantNotOwned;
        if (previous) *previous = count_;
        // Taken twice, the mutant has count_ 2: the first release reports 2 and keeps the owner,
        // the second reports 1 and frees it for others.
        if (--count_ == 0) owner_ = 0;
        return kStatusSuccess;
    });
}

uint32_t XMutant::owner() const {
    return ReadState([&] { return owner_; });
}

}  // namespace tern::system
