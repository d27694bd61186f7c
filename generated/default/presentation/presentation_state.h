#pragma once
// The two match-wide controllers: the presentation state, which derives a
// display mode and two cycle counters from a level and publishes per-side
// values once, and the status controller, which publishes a flag, a value and
// whether the UI and an online session are both there.

#include <cstddef>
#include <cstdint>

#include "generated/default/presentation/controller_base.h"

namespace title {

struct PresentationState {
    PresentationController base;
    be<int32_t> sideValues[2];  // -1 after every publish
    be<int32_t> count;          // n + 1; -1 after every publish
    be<int32_t> mode;           // 0 to 3
    be<int32_t> cycleA;
    be<int32_t> cycleB;
    be<float> timer;  // seconds since the last cycle step
    be<float> stat;
    be<float> level;
    be<float> secondLevel;
    uint8_t blink;
    uint8_t pad53[3];
};
static_assert(offsetof(PresentationState, sideValues) == 12);
static_assert(offsetof(PresentationState, timer) == 36);
static_assert(offsetof(PresentationState, blink) == 52);
static_assert(sizeof(PresentationState) == 56);

struct StatusController {
    PresentationController base;
    uint8_t flag;
    uint8_t pad13[3];
    be<int32_t> value;
};
static_assert(sizeof(StatusController) == 20);

using PresentationStatePtr = GuestPtr<PresentationState>;
using StatusControllerPtr = GuestPtr<StatusController>;

PresentationStatePtr ConstructPresentationState(Guest& g, PresentationStatePtr c);
// A side outside 0 and 1 is reported and changes nothing.
void SetStateSideValue(Guest& g, PresentationStatePtr state, int32_t side, int32_t value);
void SetStateCount(Guest& g, PresentationStatePtr state, int32_t n);
void SetStateStat(Guest& g, PresentationStatePtr state, float value);
void SetStateLevels(Guest& g, PresentationStatePtr state, float level, float second_level);
void UpdatePresentationState(Guest& g, PresentationStatePtr state, float phase, float dt);

StatusControllerPtr ConstructStatusController(Guest& g, StatusControllerPtr c);
void SetStatusValue(Guest& g, StatusControllerPtr status, uint8_t flag, int32_t value);
void UpdateStatusController(Guest& g, StatusControllerPtr status, float phase, float dt);

}  // namespace title
