#pragma once
// Achievement awards: gameplay awards an achievement to the players of one
// side of the court, each of whom gets it queued with the online task worker.

#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

// With an online session: each session member of the two UI players whose
// side word equals `side`, when the member plays on this console. Without one:
// the controller of each UI player on that side.
void AwardSideAchievement(Guest& g, int32_t side, int32_t achievement);
// Hands the achievement to the online task worker; a negative user gets nothing.
void QueueUserAchievement(Guest& g, int32_t user, int32_t achievement);

}  // namespace title
