#pragma once
// The line a crash leaves: on a fatal signal (a bad access, an illegal
// instruction, an arithmetic fault, an abort) the signal, the guest function the
// thread last entered and the host stack go to standard error and to the log
// file, then the signal takes its default course (the exit status stays the
// signal's).

#include <cstdint>
#include <filesystem>

namespace tern::system {

// A guest function's name by its address, or null. Called inside the signal
// handler: it must neither allocate nor lock.
using GuestFunctionNamer = const char* (*)(uint32_t guest_address);

// Installs the report for the whole process; the log file is appended to (it
// may be empty: standard error only). A second call replaces the file.
void InstallFatalSignalReport(const std::filesystem::path& log_file);
void SetGuestFunctionNamer(GuestFunctionNamer namer);

// Gives the calling thread a stack of its own for the report, so that a thread
// whose stack overflowed still reports. Kept until the thread ends.
void PrepareThreadForFatalSignal();

}  // namespace tern::system
