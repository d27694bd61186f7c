#pragma once
// The title clock: one monotonic clock in seconds over the console's
// performance counter, readable from any thread.

namespace title {

double ReadTimerSeconds();

}  // namespace title
