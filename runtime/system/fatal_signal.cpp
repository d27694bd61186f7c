/*
 * Writes a crash report from inside a signal handler, using fixed buffers and plain writes.
 * InstallFatalSignalReport stores the log path, warms up backtrace, gives its own thread an
 * alternate stack and then hooks the signals. When one arrives, OnFatalSignal lets the first
 * thread call Report and then puts the default action back. Code reached from the handler must not
 * allocate or lock, and other threads need their own PrepareThreadForFatalSignal call to report a
 * stack overflow.
 */
#include "runtime/system/fatal_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define TERN_HAS_BACKTRACE 1
#endif

#include "runtime/kernel/guest_thread_state.h"

namespace tern::system {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr size_t kAltStackBytes = 64 * 1024;
constexpr int kMaxHostFrames = 64;

// Written at start-up, read by the handler: no locks, no allocation there.
char g_log_file[4096];
std::atomic<GuestFunctionNamer> g_namer{nullptr};
// Set by the first reporter and not cleared again, so a process writes one report.
std::atomic<bool> g_reporting{false};

const char* SignalName(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV (bad memory access)";
        case SIGBUS:
            return "SIGBUS (bad memory access)";
        case SIGILL:
            return "SIGILL (illegal instruction)";
        case SIGFPE:
            return "SIGFPE (arithmetic fault)";
        case SIGABRT:
            return "SIGABRT (aborted)";
        case SIGTRAP:
            return "SIGTRAP (trap)";
        default:
            return "signal";
    }
}

// A line built in a fixed buffer with async-signal-safe pieces only.
class Line {
  public:
    Line& Text(const char* text) {
        while (*text && used_ < sizeof(buffer_) - 1) buffer_[used_++] = *text++;
        return *this;
    }
    // Digits come out lowest first and are copied back in reverse; 24 places hold the 20 digits of
    // the largest 64-bit value, and do-while makes 0 print as "0".
    Line& Decimal(uint64_t value) {
        char digits[24];
        int n = 0;
        do digits[n++] = char('0' + value % 10);
        while ((value /= 10) != 0);
        while (n > 0 && used_ < sizeof(buffer_) - 1) buffer_[used_++] = digits[--n];
        return *this;
    }
    // Fixed width with leading zeros, highest digit first: Hex(0x1F, 4) shifts by 12, 8, 4 and 0
    // and gives 001F. Digits above the width are dropped.
    Line& Hex(uint64_t value, int width) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        for (int shift = (width - 1) * 4; shift >= 0 && used_ < sizeof(buffer_) - 1; shift -= 4)
            buffer_[used_++] = kDigits[(value >> shift) & 0xF];
        return *this;
    }
    // write may take only part, so the loop goes on from done; a negative fd writes nothing, which
    // lets Report pass an unopened log through.
    void WriteTo(int fd) const {
        for (size_t done = 0; fd >= 0 && done < used_;) {
            const ssize_t n = ::write(fd, buffer_ + done, used_ - done);
            if (n <= 0) break;
            done += size_t(n);
        }
    }

  private:
    char buffer_[1024];
    size_t used_ = 0;
};

void Report(int signal, const siginfo_t* info, int log_fd) {
    const int fds[] = {STDERR_FILENO, log_fd};
    Line head;
    head.Text("[critical] [core] fatal signal ")
        .Text(SignalName(signal))
        .Text(" (")
        .Decimal(uint64_t(signal));
    head.Text(")");
    // The faulting address exists only for a fault the processor raised.
    if (info && info->si_code > 0 &&
        (signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE))
        head.Text(" at address 0x").Hex(reinterpret_cast<uintptr_t>(info->si_addr), 16);
    else if (info && info->si_code == SI_USER)
        head.Text(" sent by process ").Decimal(uint64_t(info->si_pid));
    head.Text(" on host thread ").Decimal(uint64_t(::gettid()));

    const kernel::GuestThreadState* guest = kernel::GuestThreadState::Current();
    if (guest == nullptr) {
        head.Text("; not a guest thread\n");
    } else {
        // Guest calls set the count register to their target on their way in.
        const uint32_t function = uint32_t(const_cast<kernel::GuestThreadState*>(guest)->context().ctr.u64);
        head.Text("; running guest function ").Hex(function, 8);
        // Acquire pairs with the release in SetGuestFunctionNamer; with no namer the bare address
        // stands.
        const GuestFunctionNamer namer = g_namer.load(std::memory_order_acquire);
        if (const char* name = namer ? namer(function) : nullptr) head.Text(" ").Text(name);
        head.Text(" (the last entered through a guest call)\n");
    }
    // Written before the stack walk, so this line is out even if the walk itself fails.
    for (int fd : fds) head.WriteTo(fd);

#ifdef TERN_HAS_BACKTRACE
    void* frames[kMaxHostFrames];
    const int count = ::backtrace(frames, kMaxHostFrames);
    Line title;
    title.Text("[critical] [core] host stack (").Decimal(uint64_t(count)).Text(" frames):\n");
    for (int fd : fds) {
        if (fd < 0) continue;
        title.WriteTo(fd);
        ::backtrace_symbols_fd(frames, count, fd);
    }
#endif
}

void OnFatalSignal(int signal, siginfo_t* info, void*) {
    const int saved_errno = errno;
    if (g_reporting.exchange(true)) {
        // Another thread is reporting: let it finish; its signal ends the process.
        const timespec wait{2, 0};
        ::nanosleep(&wait, nullptr);
    } else {
        // There is no O_CREAT: a log file that is gone gives -1, and the report goes to standard
        // error alone.
        const int log_fd = g_log_file[0] ? ::open(g_log_file, O_WRONLY | O_APPEND | O_CLOEXEC) : -1;
        Report(signal, info, log_fd);
        if (log_fd >= 0) ::close(log_fd);
    }
    errno = saved_errno;
    // The default course: a fault returns to the faulting instruction and ends
    // the process there; a raised signal is raised again.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    ::sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    // A code of zero or less means a process sent the signal, as abort does, so returning would
    // not bring it back. The signal is blocked while its handler runs, so the raised one arrives
    // after the return.
    if (info == nullptr || info->si_code <= 0) ::raise(signal);
}

struct AltStack {
    void* memory = nullptr;
    ~AltStack() {
        if (!memory) return;
        // Detached before the free, or the kernel would keep a pointer to freed memory. The
        // setting is per thread, and thread_local runs this on the owning thread.
        stack_t off = {};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        std::free(memory);
    }
};

}  // namespace

void InstallFatalSignalReport(const std::filesystem::path& log_file) {
    const std::string path = log_file.string();
    const size_t n = std::min(path.size(), sizeof(g_log_file) - 1);
    std::memcpy(g_log_file, path.data(), n);
    g_log_file[n] = 0;
#ifdef TERN_HAS_BACKTRACE
    // The first backtrace loads its unwinder, which allocates: never in the handler.
    void* frame[1];
    ::backtrace(frame, 1);
#endif
    PrepareThreadForFatalSignal();
    struct sigaction action = {};
    action.sa_sigaction = &OnFatalSignal;
    // SA_ONSTACK moves the handler to the alternate stack; without it an overflowed stack leaves
    // no room to run it.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    ::sigemptyset(&action.sa_mask);
    for (int signal : kFatalSignals) ::sigaction(signal, &action, nullptr);
}

void SetGuestFunctionNamer(GuestFunctionNamer namer) { g_namer.store(namer, std::memory_order_release); }

void PrepareThreadForFatalSignal() {
    thread_local AltStack stack;
    // A repeat call returns early; after a failure memory stays null, so a later call tries again.
    if (stack.memory) return;
    stack.memory = std::malloc(kAltStackBytes);
    if (!stack.memory) return;
    stack_t on = {};
    on.ss_sp = stack.memory;
    on.ss_size = kAltStackBytes;
    if (::sigaltstack(&on, nullptr) != 0) {
        std::free(stack.memory);
        stack.memory = nullptr;
    }
}

}  // namespace tern::system
