/*
 * Neither call keeps any state, so repeated or unpaired calls change nothing.
 */
#include "hostapi/com.h"

namespace hostapi {

int32_t CoInitializeEx(void*, uint32_t) { return 0; }

void CoUninitialize() {}

}  // namespace hostapi
