#pragma once
// The on-court player and its computer controller, as the match set-up, the
// player simulation and the rules read them.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct Player {
    uint8_t byte0;
    uint8_t pad1[3];
    be<uint32_t> position;    // +4: the slot's PlayerSlotState, read as its court position
    be<uint32_t> controller;  // +8: PlayerController
    uint8_t side;             // +12: 0 for team 0, 1 for team 1
    uint8_t pad13[3];
    be<int32_t> pad;            // +16: controller pad driving the player, -1 for the computer
    be<int32_t> slot_index;     // +20
    be<int32_t> team_position;  // +24: slot index mod 5
    uint8_t holds_ball;         // +28
    uint8_t byte29;
    uint8_t byte30;
    uint8_t pad31;
    be<int32_t> word32;
    be<uint32_t> team;        // +36: Team
    be<uint32_t> action;      // +40: current PlayerActionState (host-rebuilt, never registered)
    be<int32_t> action_code;  // +44: 1 to 20
    be<int32_t> word48;
    uint8_t unset52[5];
    uint8_t byte57;
    uint8_t unset58[6];
    be<float> float64[3];
    uint8_t unset76[8];
    uint8_t byte84;
    uint8_t pad85[3];
    be<int32_t> word88;
    be<uint32_t> foul_record;     // +92
    be<int32_t> presentation_id;  // +96
    be<int32_t> word100;
    be<float> float104[3];
    be<int32_t> word116;
    uint8_t byte120;
    uint8_t pad121[3];
    be<int32_t> word124;
    uint8_t byte128;
    uint8_t byte129;
    uint8_t byte130;
    uint8_t pad131;
    be<float> float132;
    be<float> float136;
    uint8_t byte140;
    uint8_t pad141[3];
    be<int32_t> word144;
    be<float> float148[3];
    uint8_t byte160;
    uint8_t pad161[3];
    be<int32_t> word164;
    uint8_t byte168;
    uint8_t byte169;
    uint8_t pad170[2];
    be<float> float172[3];
    be<int32_t> word184;
    uint8_t byte188;
    uint8_t pad189[3];
};
static_assert(sizeof(Player) == 192);
static_assert(offsetof(Player, pad) == 16);
static_assert(offsetof(Player, team) == 36);
static_assert(offsetof(Player, byte57) == 57);
static_assert(offsetof(Player, float64) == 64);
static_assert(offsetof(Player, byte84) == 84);
static_assert(offsetof(Player, foul_record) == 92);
static_assert(offsetof(Player, float104) == 104);
static_assert(offsetof(Player, byte128) == 128);
static_assert(offsetof(Player, word144) == 144);
static_assert(offsetof(Player, word164) == 164);
static_assert(offsetof(Player, float172) == 172);
static_assert(offsetof(Player, byte188) == 188);

struct PlayerController {
    be<uint32_t> state_record;     // +0: the slot's PlayerSlotState
    be<uint32_t> previous_record;  // +4: the same record
    uint8_t fields8[64];
    be<int32_t> slot_index;  // +72: the owning player's slot
    be<int32_t> pad;         // +76: kept equal to the player's pad
    uint8_t fields80[100];
    be<float> movement;  // +180
    uint8_t fields184[108];
    be<int32_t> state_word;  // +292
    uint8_t fields296[92];
};
static_assert(sizeof(PlayerController) == 388);
static_assert(offsetof(PlayerController, pad) == 76);
static_assert(offsetof(PlayerController, movement) == 180);
static_assert(offsetof(PlayerController, state_word) == 292);

}  // namespace title
