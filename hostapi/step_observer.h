#pragma once

namespace hostapi {

// Long file-system work (an import) passes named points between its steps: a member
// extracted, a file put in place, a folder renamed. An observer sees each point as it
// is passed; tests use one to stop the program at a chosen point. None is set in the
// programs themselves.
using StepObserver = void (*)(const char* step);

void SetStepObserver(StepObserver observer);
void PassStep(const char* step);

}  // namespace hostapi
