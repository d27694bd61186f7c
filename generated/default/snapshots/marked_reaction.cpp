// The reaction to the marked opponent. Its draws come from the match
// generator in a fixed order, so a re-run step repeats them.

#include "generated/default/snapshots/marked_reaction.h"

#include "generated/default/core/float_convert.h"
#include "generated/default/match/match_accessors.h"
#include "generated/default/sim/direction_sector.h"
#include "generated/default/sim/marking_queries.h"
#include "generated/default/sim/player_reaction.h"
#include "generated/default/sim/player_accessors.h"
#include "generated/default/sim/player_tests.h"
#include "generated/default/sim/team.h"
#include "generated/default/snapshots/play_routine_access.h"
#include "generated/default/snapshots/random_generator.h"

namespace title {

using namespace play_routines;
namespace prd = play_routine_data;

namespace {

constexpr int32_t kContactChance = 40;
// The reaction style that skips the range, movement and chance tests below and reacts on each step
// in which the marked player holds the ball.
constexpr int32_t kReactionStyleAlways = 4;

// Yields 0 to 99, so `Roll(g) < c` succeeds for c of the 100 values: never for 0 or less, always
// for 100. Each call advances the match generator, so adding, dropping or moving one shifts the
// draws that follow.
int32_t Roll(Guest& g) {
    return int32_t(CallGuest<uint32_t>(g, GuestAddressOf<&NextRandom>(), kMatchRandomState) % 100);
}

bool Ask(Guest& g, uint32_t entry, GuestPtr<Player> player) {
    return CallGuest<uint32_t>(g, entry, player.address()) != 0;
}

void Reposition(Guest& g, GuestPtr<Player> owner, uint32_t flag) {
    CallGuest(g, GuestAddressOf<&UpdatePlayerPositioning>(), owner.address(), flag);
}

void React(Guest& g, GuestPtr<Player> owner) {
    CallGuest(g, GuestAddressOf<&TryPlayerReaction>(), owner.address());
}

// The reaction chance in percent, built up in its fixed order.
int32_t ReactionChance(Guest& g, GuestPtr<Player> owner, GuestPtr<Player> marked, int32_t sector_diff,
                       bool busy) {
    const GuestPtr<Team> team = TeamOf(owner);
    const bool team_counts = IsCountPositive(g, team) != 0;
    // Later rules replace the value instead of adding to it. With both counts positive, a
    // difference of 4 and a busy opponent, it goes 2, 20, 10, and scheme 3 then doubles it to 20.
    int32_t chance = 0;
    if (team_counts && IsCountPositive(g, TeamOf(marked)) != 0) chance = 2;
    // Sectors form a ring of eight, so 4 means the marked player faces straight back at the owner,
    // and 3 and 5 are the sectors on either side of that.
    if (sector_diff == 4) chance = 20;
    if (sector_diff == 3 || sector_diff == 5) chance = 5;
    if (busy) chance = 10;
    if (TeamScheme(g, team) == 3) chance = chance * 2;
    if (!team_counts) {
        const float weighted = LoadF32(prd::kReactionOptionWeight) * GetOptionFloat(g);
        // The subtraction may take the chance to zero or below, which no roll can pass.
        chance = SaturateToInt32(double(float(chance) - weighted));
    }
    // Comes last so that it overrides everything above, including the subtraction.
    if (IsPlayStatePhase3(g, marked) != 0 &&
        CallGuest<float>(g, GuestAddressOf<&GetPlayerMeasure>(), marked.address()) >
            LoadF32(prd::kReactionMeasureThreshold)) {
        chance = 100;
    }
    return chance;
}

}  // namespace

void ReactToMarkedOpponent(Guest& g, GuestPtr<PlayerActionState> state, GuestPtr<Player> marked) {
    const GuestPtr<Player> owner = OwnerOf(state);
    const GuestPtr<be<float>> op = PositionOf(owner);
    const GuestPtr<be<float>> rp = PositionOf(marked);
    const float dx = float(rp[0]) - float(op[0]);
    const float dy = float(rp[1]) - float(op[1]);
    const float q = dx * dx + dy * dy;
    // Distance and busy state are read once, before repositioning, and the later tests reuse these
    // values.
    const bool busy =
        Ask(g, GuestAddressOf<&IsControllerInTimedState>(), marked) || IsControllerState11(g, marked) != 0;

    if (busy && q < LoadF32(prd::kContactRangeSq)) {
        // The roll is made only for a busy opponent in contact range; otherwise the generator is
        // left untouched.
        if (Roll(g) < kContactChance) Reposition(g, owner, 0);
    }
    if (Ask(g, GuestAddressOf<&IsControllerHeldInMotion>(), marked)) Reposition(g, owner, 1);

    // Repositioning above applies with or without the ball; everything from here on needs the
    // opponent to hold it.
    if (marked->holds_ball == 0) {
        owner->reaction_count = 0;
        return;
    }
    if (owner->reaction_style == kReactionStyleAlways) {
        React(g, owner);
        return;
    }

    // A busy opponent is judged by a different range. A distance exactly equal to the range is
    // already too far.
    const float range = LoadF32(busy ? prd::kDepthMargin : prd::kProbe);
    if (range * range <= q) return;
    if (IsControllerMoving(g, marked) != 0) return;

    StackBuffer buffer(g, 8);
    const GuestPtr<be<float>> offset = buffer.As<be<float>>();
    offset[0] = dx;
    offset[1] = dy;
    const int32_t toward = GetDirectionSector(g, offset);
    int32_t diff = GetPlayerFacingSector(g, marked) - toward;
    // Brings the difference back into the ring: facing 1 and toward 6 gives -5, which becomes 3.
    if (diff < 0) diff += 8;

    const int32_t chance = ReactionChance(g, owner, marked, diff, busy);
    // The roll is made even when the chance is 0 or 100, so the number of draws does not depend on
    // the chance.
    if (Roll(g) < chance) React(g, owner);
}

}  // namespace title
