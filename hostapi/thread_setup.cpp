#include "hostapi/thread_setup.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace hostapi {

bool NameCurrentThread(std::string_view description) {
    const std::string name(description.substr(0, kThreadNameLimit));
    return pthread_setname_np(pthread_self(), name.c_str()) == 0;
}

bool LowerCurrentThreadPriority() {
    // On Linux the nice value belongs to the thread named by its id.
    const id_t thread = id_t(gettid());
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (current == -1 && errno != 0) return false;
    return setpriority(PRIO_PROCESS, thread, current + 1) == 0;
}

}  // namespace hostapi
