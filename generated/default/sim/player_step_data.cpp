// The image values of the player step's constants that no other table writes.
// Every value here is ours (metres and seconds, as the court's): the title's
// own come with its image.

#include "generated/default/sim/player_step_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using data_origin::C;
namespace psd = player_step_data;

constexpr TitleDatum kPlayerStepData[] = {
    DatumF32("player step: contest reach height above the feet", psd::kBallContestHeightOffset, 2.5f, C),
    DatumF32("player step: contest squared reach", psd::kBallContestReachSq, 1.0f, C),
    DatumF32("player step: contest least clearance", psd::kBallContestMinClearance, -0.5f, C),
    DatumF32("player step: contest largest clearance", psd::kBallContestMaxClearance, 1.0f, C),
    DatumF32("player step: sprint refill level", psd::kSprintRefillLevel, 0.9f, C),
    DatumF32("player step: pickup height band on the floor", psd::kGroundPickupReach, 1.2f, C),
    DatumF32("player step: pickup height band in the air", psd::kAirPickupReach, 2.0f, C),
};
TITLE_DATA_TABLE(kPlayerStepData);

}  // namespace
}  // namespace title
