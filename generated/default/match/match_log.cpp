/*
 * Writes a match's progress to the debug log; a null match is skipped before it is read.
 */
#include "generated/default/match/match_log.h"

#include "runtime/logging/logging.h"

namespace title {

void LogMatchMoment(GuestPtr<Match> match, std::string_view what) {
    if (!match || match->resimulating != 0) return;
    TERN_LOG_DEBUG("match", "step {}: {}", int32_t(match->step_index), what);
}

}  // namespace title
