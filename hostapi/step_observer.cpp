/*
 * Keeps one process-wide callback in an atomic pointer, so setting it and passing steps may happen
 * on different threads.
 */
#include "hostapi/step_observer.h"

#include <atomic>

namespace hostapi {
namespace {

std::atomic<StepObserver> g_observer{nullptr};

}  // namespace

void SetStepObserver(StepObserver observer) { g_observer.store(observer); }

void PassStep(const char* step) {
    if (StepObserver observer = g_observer.load()) observer(step);
}

}  // namespace hostapi
