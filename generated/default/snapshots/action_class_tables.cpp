// Which method serves which action code. The codes follow who sets them in
// the player simulation: 1 after a pass (both passer and receiver), 2 for a
// team without the ball, 3 and 4 for the restart taker and the spread players
// of a restart, 5 for the one who fetches the restart ball, 6 for the holder
// once a set play runs, 7 for a dead ball, 8 and 9 for the free-throw shooter
// and the others, 10 for the one nearest a thrown ball, 11 for the holder who
// handed his pad to a teammate, 12 and 13 for the lead-in, 14 and 15 for the
// last holder and the pass receiver of the advance, 16 to 20 for the set play
// (17 also ends a waypoint pursuit; 18 to 20 are its finishes).
//
// Constraints the table walk in the tests holds the map to: methods that take
// the pad input sit only in PadStep; truth-value methods only in
// ControllerQuery or IsReady; ForwardToStep never in Step, ForwardToEnter never
// in Enter; methods that share owner fields share a class.

#include "generated/default/snapshots/action_class_tables.h"

#include "generated/default/sim/player_tests.h"
#include "generated/default/sim/record_data.h"
#include "generated/default/snapshots/action_forwarders.h"
#include "generated/default/snapshots/ball_handler_state.h"
#include "generated/default/snapshots/ball_holder_step.h"
#include "generated/default/snapshots/direct_target_methods.h"
#include "generated/default/snapshots/hold_release_methods.h"
#include "generated/default/snapshots/play_phase_methods.h"
#include "generated/default/snapshots/play_routine_step.h"
#include "generated/default/snapshots/timed_action.h"
#include "generated/default/snapshots/wander_follow.h"
#include "generated/default/snapshots/waypoint_pursuit_methods.h"
#include "generated/default/snapshots/waypoint_setup_methods.h"
#include "generated/default/title_data.h"

namespace title {
namespace {
namespace class_table_parts {

using data_origin::C;

#define KEL_ACTION_SLOT(table, name, slot, fn) DatumU32(name, (table) + 4 * (slot), GuestAddressOf<fn>(), C)
#define KEL_ACTION_CLASS(code, enter, step, pad_step, hook, controller_query, is_ready)                      \
    KEL_ACTION_SLOT(record_data::ActionTable(code), "action class " #code ": destroy", 0,                    \
                    &DestroyActionStateBase),                                                                \
        KEL_ACTION_SLOT(record_data::ActionTable(code), "action class " #code ": enter", 1, enter),          \
        KEL_ACTION_SLOT(record_data::ActionTable(code), "action class " #code ": step", 2, step),            \
        KEL_ACTION_SLOT(record_data::ActionTable(code), "action class " #code ": pad step", 3, pad_step),    \
        KEL_ACTION_SLOT(record_data::ActionTable(code), "action class " #code ": play-state hook", 4, hook), \
        KEL_ACTION_SLOT(record_data::ActionTable(code), "action class " #code ": controller query", 5,       \
                        controller_query),                                                                   \
        KEL_ACTION_SLOT(record_data::ActionTable(code), "action class " #code ": is ready", 6, is_ready)

constexpr auto kNothing = &ActionStateDoNothing;

const TitleDatum kActionClassTables[] = {
    // The base class: nothing but its destroy.
    KEL_ACTION_SLOT(record_data::kActionBaseTable, "action base class: destroy", 0, &DestroyActionStateBase),
    KEL_ACTION_SLOT(record_data::kActionBaseTable, "action base class: enter", 1, kNothing),
    KEL_ACTION_SLOT(record_data::kActionBaseTable, "action base class: step", 2, kNothing),
    KEL_ACTION_SLOT(record_data::kActionBaseTable, "action base class: pad step", 3, kNothing),
    KEL_ACTION_SLOT(record_data::kActionBaseTable, "action base class: play-state hook", 4, kNothing),
    KEL_ACTION_SLOT(record_data::kActionBaseTable, "action base class: controller query", 5, kNothing),
    KEL_ACTION_SLOT(record_data::kActionBaseTable, "action base class: is ready", 6, kNothing),

    // 1: wander until the ball comes, then the ball handler's code.
    KEL_ACTION_CLASS(1,
                     &ClearWanderCounters,  // Enter
                     &StepWander,           // Step
                     &PadActionUpdate,      // PadStep
                     kNothing,              // PlayStateHook
                     kNothing,              // ControllerQuery
                     kNothing),             // IsReady
    // 2: the off-ball play routines (marking, zones, lead runs).
    KEL_ACTION_CLASS(2,
                     &ClearRoutineTimer,   // Enter
                     &RunPlayRoutineStep,  // Step
                     &PadActionUpdate,     // PadStep
                     kNothing,             // PlayStateHook
                     kNothing,             // ControllerQuery
                     kNothing),            // IsReady
    // 3: hold and release, carrying the restart ball to the reference point.
    // It and the fetcher (5) answer yes to the controller's query, so they walk
    // past opponents: play is stopped, and an opponent they met head-on would
    // hold them, and so the restart, for good.
    KEL_ACTION_CLASS(3,
                     &TargetMatchReferencePoint,  // Enter
                     &HoldAndReleaseStep,         // Step
                     &HoldPadStep,                // PadStep
                     kNothing,                    // PlayStateHook
                     &ActionStateAnswerYes,       // ControllerQuery
                     kNothing),                   // IsReady
    // 4: the restart's spread players keep to the ball's side.
    KEL_ACTION_CLASS(4,
                     &InitBallSideFollow,       // Enter
                     &StepBallSideFollow,       // Step
                     &PadActionUpdateThenStep,  // PadStep
                     kNothing,                  // PlayStateHook
                     kNothing,                  // ControllerQuery
                     kNothing),                 // IsReady
    // 5: fetch the restart ball and take the restart.
    KEL_ACTION_CLASS(5,
                     &TargetBallPosition,    // Enter
                     &CatchBallStep,         // Step
                     &ForwardToStep,         // PadStep
                     kNothing,               // PlayStateHook
                     &ActionStateAnswerYes,  // ControllerQuery
                     kNothing),              // IsReady
    // 6: the computer ball handler.
    KEL_ACTION_CLASS(6,
                     &EnterBallHandlerState,  // Enter
                     &StepBallHandlerState,   // Step
                     &PadActionUpdate,        // PadStep
                     kNothing,                // PlayStateHook
                     kNothing,                // ControllerQuery
                     kNothing),               // IsReady
    // 7: a dead ball: wander.
    KEL_ACTION_CLASS(7,
                     &ClearWanderCounters,  // Enter
                     &StepWander,           // Step
                     &PadActionUpdate,      // PadStep
                     kNothing,              // PlayStateHook
                     kNothing,              // ControllerQuery
                     kNothing),             // IsReady
    // 8: the timed action (the free-throw shooter, again while attempts are left).
    KEL_ACTION_CLASS(8,
                     &StartActionTimer,        // Enter
                     &StepTimedAction,         // Step
                     &StepTimedActionWithPad,  // PadStep
                     kNothing,                 // PlayStateHook
                     kNothing,                 // ControllerQuery
                     kNothing),                // IsReady
    // 9: stand where the player is until the last attempt is released.
    KEL_ACTION_CLASS(9,
                     &TargetOwnPosition,    // Enter
                     &ResumeOnBallRelease,  // Step
                     &PadActionUpdate,      // PadStep
                     kNothing,              // PlayStateHook
                     kNothing,              // ControllerQuery
                     kNothing),             // IsReady
    // 10: chase a thrown ball.
    KEL_ACTION_CLASS(10,
                     &TargetBallPosition,       // Enter
                     &ChaseBallStep,            // Step
                     &PadActionUpdateThenStep,  // PadStep
                     kNothing,                  // PlayStateHook
                     kNothing,                  // ControllerQuery
                     kNothing),                 // IsReady
    // 11: keep close to the pad player who took over.
    KEL_ACTION_CLASS(11,
                     &TargetSelectedPadPlayer,  // Enter
                     &ForwardToEnter,           // Step
                     &PadActionUpdate,          // PadStep
                     kNothing,                  // PlayStateHook
                     kNothing,                  // ControllerQuery
                     kNothing),                 // IsReady
    // 12: the lead-in's claim and hand-off.
    KEL_ACTION_CLASS(12,
                     &EnterActionControllerState3,  // Enter
                     &PlayPhaseStep,                // Step
                     &PlayPhasePadStep,             // PadStep
                     kNothing,                      // PlayStateHook
                     kNothing,                      // ControllerQuery
                     kNothing),                     // IsReady
    // 13: the others of the lead-in, back to 1 or 2 once play is open.
    KEL_ACTION_CLASS(13,
                     &ClearHoldTargetReached,  // Enter
                     &ResumeOnOpenPlay,        // Step
                     &StepWithPadAsserted,     // PadStep
                     kNothing,                 // PlayStateHook
                     kNothing,                 // ControllerQuery
                     kNothing),                // IsReady
    // 14: the ball holder's drive up the court (the advance re-enters it
    // every step; its Enter only mends an out-of-range move timer).
    KEL_ACTION_CLASS(14,
                     &ResetBallHolderMoveTimer,  // Enter
                     &StepBallHolder,            // Step
                     &PadActionUpdate,           // PadStep
                     kNothing,                   // PlayStateHook
                     kNothing,                   // ControllerQuery
                     kNothing),                  // IsReady
    // 15: the pass receiver heads for open space (the advance re-enters it
    // every step, so its Enter must keep what the step builds up).
    KEL_ACTION_CLASS(15,
                     kNothing,          // Enter
                     &PursueOpenSpot,   // Step
                     &PadActionUpdate,  // PadStep
                     kNothing,          // PlayStateHook
                     kNothing,          // ControllerQuery
                     kNothing),         // IsReady
    // 16: set up a set play at a band waypoint.
    KEL_ACTION_CLASS(16,
                     &SetBandWaypoint,     // Enter
                     &PursueBandWaypoint,  // Step
                     &PadActionUpdate,     // PadStep
                     kNothing,             // PlayStateHook
                     kNothing,             // ControllerQuery
                     &IsWaypointReached),  // IsReady
    // 17: take a formation spot and wait there for the finish.
    KEL_ACTION_CLASS(17,
                     &SetFormationWaypoint,  // Enter
                     &PursueWaypoint,        // Step
                     &PadActionUpdate,       // PadStep
                     kNothing,               // PlayStateHook
                     kNothing,               // ControllerQuery
                     &IsWaypointReached),    // IsReady
    // 18 to 20: the set play's finishes.
    KEL_ACTION_CLASS(18,
                     &SetSidelineWaypoint,     // Enter
                     &PursueSidelineWaypoint,  // Step
                     &PadActionUpdate,         // PadStep
                     kNothing,                 // PlayStateHook
                     kNothing,                 // ControllerQuery
                     &IsWaypointReached),      // IsReady
    KEL_ACTION_CLASS(19,
                     &SetRandomWaypoint,     // Enter
                     &PursueWaypointOrFlag,  // Step
                     &PadActionUpdate,       // PadStep
                     kNothing,               // PlayStateHook
                     kNothing,               // ControllerQuery
                     &IsWaypointReached),    // IsReady
    KEL_ACTION_CLASS(20,
                     &TargetRandomAttackPoint,  // Enter
                     kNothing,                  // Step: the target stays until the finish ends
                     &PadActionUpdate,          // PadStep
                     kNothing,                  // PlayStateHook
                     kNothing,                  // ControllerQuery
                     kNothing),                 // IsReady
};
TITLE_DATA_TABLE(kActionClassTables);

#undef KEL_ACTION_CLASS
#undef KEL_ACTION_SLOT

}  // namespace class_table_parts
}  // namespace
}  // namespace title
