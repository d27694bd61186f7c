#pragma once
// Starting this program again: the new process gets a descriptor of this one,
// which tells it when this process has ended, and no other of our descriptors.

#include <string>
#include <vector>

namespace hostapi {

// A process descriptor of this process that programs it starts inherit; it
// becomes readable once this process has ended. Every other descriptor of this
// process but the standard streams is made close-on-exec, so a started program
// inherits this one alone. -1 when there is none (the error is in errno).
int OpenInheritableSelfDescriptor();

// Starts this process's own executable with the argument vector (argv[0]
// included; no shell), the caller's environment and current folder, and does
// not wait for it. 0, or the error number of the failed start.
int SpawnOwnExecutable(const std::vector<std::string>& argv);

}  // namespace hostapi
