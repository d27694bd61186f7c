#pragma once
// The title's C run-time start-up and exit: the static-initialiser table walk
// and the atexit list.

#include <cstdint>
#include <vector>

#include "generated/default/title_function.h"

namespace title::crt {

// Calls each guest function of the initialiser table [begin, end) (32-bit
// big-endian words) in table order; slots holding 0 or -1 are skipped.
void RunInitializerTable(Guest& g, uint32_t begin, uint32_t end);

// Adds a guest function (no arguments, no result) to the exit list: 0 when it
// was added, -1 when the list cannot grow (kMaxExitFunctions) or the pointer is null.
constexpr uint32_t kMaxExitFunctions = 1024;
int32_t Atexit(uint32_t function);
// Calls the exit list, the last registered first, until it is empty (a function
// registered while the list runs runs next). Called once when the title ends.
void RunExitList(Guest& g);
// How many functions wait on the exit list.
uint32_t ExitListSize();
// The functions waiting on the exit list, in the order they will run.
std::vector<uint32_t> PendingExitFunctions();

}  // namespace title::crt
