#pragma once
// A guest world for the on-court figure and its streak: a controller built by
// name over a figure record, clip set 1 of 172 clips, three bones placed where
// a test puts them, the application slot 0 holding a player of a team, and
// fakes for the player queries, the stats record, the colour packer and the
// side model hand-off.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "generated/default/app/figure_record.h"
#include "generated/default/presentation/figure_controller.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/team_record.h"
#include "tests/presentation/controller_world.h"

namespace test {

// Clip lengths by index; the step and phase scales of the title data are 1.0.
inline constexpr int32_t kFigureClipCount = 172;
inline float FigureClipLength(int32_t i) { return 4.0f * float(1 + i % 4); }

struct HandOff {
    int32_t side;
    float x, y, z, w;
    uint32_t spare;
    float fade;
    uint32_t trigger;
    float reference;
};

// What the fakes answer and what they saw.
struct FigureFakes {
    uint32_t moving = 0;
    uint32_t boost = 0;
    float actionTime = 0.0f;
    uint32_t stats = 0;  // 20 stats records
    std::vector<HandOff> handOffs;
    std::vector<std::array<float, 4>> packed;     // colours handed to the packer
    std::array<std::array<float, 3>, 3> bones{};  // where each bone's world matrix puts it
};
FigureFakes& Fakes();

class FigureWorld : public ControllerWorld {
  protected:
    FigureWorld();
    ~FigureWorld() override;
    title::FigureControllerPtr Make(uint32_t owner);
    void Frame(float t, float dt) {
        title::CallVirtual(guest(), c.address(), title::kControllerUpdateSlot, t, dt);
    }

    std::vector<uint32_t> set1;
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
    GuestPtr<title::Team> team;
    GuestPtr<title::Player> player;
    GuestPtr<title::FigureRecord> rec;
    title::FigureControllerPtr c;
};

}  // namespace test
