// The shortest clear way out of the lane: a walk along each of the eight
// sector directions until it leaves the lane area.

#include "generated/default/sim/direction_sector.h"
#include "generated/default/sim/player_step.h"
#include "generated/default/sim/player_step_data.h"
#include "generated/default/sim/position_geometry.h"
#include "generated/default/sim/team.h"
#include "generated/default/sim/team_record.h"

namespace title {
namespace {

namespace psd = player_step_data;

constexpr int32_t kBlocked = -1;
constexpr int32_t kTeamMembers = 5;
// A step of zero length (a zero table entry or step factor) would never leave
// the lane; a walk this long is given up. Far more steps than the lane is
// long for any step the court's scale allows.
constexpr int32_t kLaneExitStepBound = 1024;

struct ExitPoint {
    float v[3];
};

ExitPoint ReadPoint(GuestPtr<be<float>> p) { return {{p[0], p[1], p[2]}}; }
void WritePoint(GuestPtr<be<float>> out, const ExitPoint& p) {
    for (int i = 0; i < 3; ++i) out[i] = p.v[i];
}

}  // namespace

uint32_t FindLaneExitPoint(Guest& g, GuestPtr<be<float>> out, GuestPtr<Player> player) {
    const GuestPtr<be<float>> position(player->position);
    const ExitPoint own = ReadPoint(position);
    if (IsPointInLaneArea(g, player.address(), position) == 0) {
        WritePoint(out, own);
        return out.address();
    }

    // Guest scratch: the walked point, the sector direction and the offset to
    // an opponent, as the lane and sector tests read them.
    StackBuffer buffer(g, 36);
    const GuestPtr<be<float>> c = buffer.As<be<float>>();
    const GuestPtr<be<float>> s(buffer.address() + 12);
    const GuestPtr<be<float>> to_opponent(buffer.address() + 24);
    const GuestPtr<Team> opponents(GuestPtr<Team>(player->team)->opponent);
    const float origin = LoadF32(psd::kFloatOrigin);

    int32_t count[controller_data::kSectorCount] = {};
    ExitPoint candidate[controller_data::kSectorCount];
    for (int32_t k = 0; k < controller_data::kSectorCount; ++k) {
        candidate[k] = {{origin, origin, origin}};
        SelectControllerEntry(g, s, k);
        WritePoint(c, own);
        for (int32_t walked = 0;; ++walked) {
            if (IsPointInLaneArea(g, player.address(), c) == 0) {
                candidate[k] = ReadPoint(c);
                break;
            }
            if (count[k] == kBlocked) break;
            if (walked == kLaneExitStepBound) {
                count[k] = kBlocked;
                break;
            }
            for (int32_t i = 0; i < kTeamMembers; ++i) {
                const GuestPtr<Player> opponent(GetTeamPlayer(g, opponents, i));
                if (!opponent) continue;
                const GuestPtr<be<float>> there(opponent->position);
                for (int j = 0; j < 3; ++j) to_opponent[j] = float(there[j]) - float(c[j]);
                if (GetDirectionSector(g, to_opponent) == k) {
                    count[k] = kBlocked;
                    break;
                }
            }
            const float step = LoadF32(psd::kConst15C0);
            for (int j = 0; j < 3; ++j) c[j] = float(c[j]) + step * float(s[j]);
            if (count[k] != kBlocked) ++count[k];
        }
        const float x = c[0];
        if (x > LoadF32(psd::kCourtXMax) || x < LoadF32(psd::kCourtXMin)) count[k] = kBlocked;
    }

    int32_t best = -1;
    for (int32_t k = 0; k < controller_data::kSectorCount; ++k)
        if (count[k] != kBlocked && (best < 0 || count[k] < count[best])) best = k;
    WritePoint(out, best < 0 ? own : candidate[best]);
    return out.address();
}
TITLE_FUNCTION(0x82097bd8, FindLaneExitPoint);

}  // namespace title
