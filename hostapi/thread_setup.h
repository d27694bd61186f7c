#pragma once
// What a host thread says of itself to the system: a description that tools
// show, and a scheduling priority below the process's normal one.

#include <string_view>

namespace hostapi {

// Linux keeps 15 characters of a thread's name; a longer description is cut.
constexpr size_t kThreadNameLimit = 15;

// Names the calling thread; false when the system refused.
bool NameCurrentThread(std::string_view description);
// Runs the calling thread one step below the process's priority; false when
// the system refused (the thread then keeps its priority).
bool LowerCurrentThreadPriority();

}  // namespace hostapi
