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
    be<int32_t> wait_steps;   // +32: steps without stick handling or routine; set with a target
    be<uint32_t> team;        // +36: Team
    be<uint32_t> action;      // +40: current PlayerActionState (host-rebuilt, never registered)
    be<int32_t> action_code;  // +44: 1 to 20
    be<int32_t> word48;
    uint8_t unset52[5];
    uint8_t byte57;
    uint8_t unset58[6];
    be<float> float64[3];        // +64 player timer, +68 lane timer, +72 back-court timer
    be<float> float76;           // facing-away timer
    be<int32_t> reaction_count;  // +80: cleared while the marked opponent is without the ball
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
    be<int32_t> shot_countdown;  // +124: steps to a planned shot, 0 none
    uint8_t byte128;
    uint8_t byte129;
    uint8_t byte130;
    uint8_t pad131;
    be<float> pass_timer;     // +132: a negative value stops the pass search
    be<float> routine_timer;  // +136
    uint8_t byte140;
    uint8_t pad141[3];
    be<int32_t> word144;
    be<float> hold_timer;  // +148: the computer ball handler's
    be<float> float152[2];
    uint8_t byte160;
    uint8_t pad161[3];
    be<int32_t> word164;
    uint8_t byte168;
    uint8_t byte169;
    uint8_t pad170[2];
    be<float> float172[3];
    be<int32_t> reaction_style;  // +184: 4 reacts on every step the marked opponent holds the ball
    uint8_t byte188;
    uint8_t pad189[3];
};
static_assert(sizeof(Player) == 192);
static_assert(offsetof(Player, pad) == 16);
static_assert(offsetof(Player, team) == 36);
static_assert(offsetof(Player, byte57) == 57);
static_assert(offsetof(Player, float64) == 64);
static_assert(offsetof(Player, float76) == 76);
static_assert(offsetof(Player, byte84) == 84);
static_assert(offsetof(Player, foul_record) == 92);
static_assert(offsetof(Player, float104) == 104);
static_assert(offsetof(Player, shot_countdown) == 124);
static_assert(offsetof(Player, pass_timer) == 132);
static_assert(offsetof(Player, hold_timer) == 148);
static_assert(offsetof(Player, byte128) == 128);
static_assert(offsetof(Player, word144) == 144);
static_assert(offsetof(Player, word164) == 164);
static_assert(offsetof(Player, float172) == 172);
static_assert(offsetof(Player, byte188) == 188);
static_assert(offsetof(Player, reaction_count) == 80);
static_assert(offsetof(Player, reaction_style) == 184);

// The per-player state of the court movement: target, timed state word and
// its countdowns, facing, move, carry and target sequence. Its pose goes to
// the presentation through the slot's 60-byte state record (+0 read, +4 write).
struct PlayerController {
    be<uint32_t> state_record;   // +0: the slot's PlayerSlotState (current pose)
    be<uint32_t> next_record;    // +4: where the next pose is written (the same record)
    be<float> target[3];         // +8: x, y, height
    be<float> air_countdown;     // +20: jump (states 2, 5, 6)
    be<float> state8_countdown;  // +24
    be<float> hold_countdown;    // +28: state 3
    be<float> state4_countdown;  // +32
    be<float> target_countdown;  // +36: state 13
    be<float> turn_countdown;    // +40: state 12
    be<int32_t> turn_variant;    // +44: 0..3, -1 none
    be<float> vertical_speed;    // +48
    uint8_t action_flag;         // +52: a timed action holds the player
    uint8_t landing_flag;        // +53
    uint8_t first_landing;       // +54
    uint8_t pad55;
    be<float> countdown56;             // +56
    be<float> turn_cue_pause;          // +60
    be<float> stand_countdown;         // +64
    be<int32_t> stand_animation;       // +68
    be<int32_t> slot_index;            // +72: the owning player's slot
    be<int32_t> pad;                   // +76: kept equal to the player's pad; copied into every pose
    be<float> facing_angle;            // +80
    be<float> facing[3];               // +84: sine, cosine, third component
    be<uint32_t> player;               // +96: owning Player, 0 until looked up
    be<uint32_t> unused100[6];         // +100
    be<int32_t> facing_sector_change;  // +124
    be<int32_t> arrival_count;         // +128
    be<int32_t> animation;             // +132: -1 none
    be<float> velocity[3];             // +136: of the last step
    be<float> move_speed;              // +148
    be<int32_t> target_kind;           // +152: 1 after a flagged target
    be<int32_t> roster_class;          // +156
    be<uint32_t> roster_word;          // +160
    uint8_t holds_ball;                // +164
    uint8_t pad165[3];
    be<float> flight_velocity[3];    // +168
    be<float> move_countdown;        // +180
    be<float> move_countdown_start;  // +184
    be<int32_t> move_phase;          // +188
    be<int32_t> move_index;          // +192: entry of the move table, -1 none
    uint8_t match_call_pending;      // +196
    uint8_t pad197[3];
    be<float> match_call_countdown;  // +200
    be<int32_t> facing_sector;       // +204
    be<int32_t> opponent_sector;     // +208
    uint8_t opponent_holds_ball;     // +212
    uint8_t moves_freely;            // +213
    uint8_t turned_away;             // +214
    uint8_t pad215;
    be<float> drift[2];         // +216
    be<uint32_t> unused224;     // +224
    uint8_t air_facing_chosen;  // +228
    uint8_t pad229[3];
    be<float> air_facing;             // +232
    be<float> facing_hold_countdown;  // +236
    be<float> held_facing;            // +240
    uint8_t held_facing_from_body;    // +244
    uint8_t pad245[3];
    be<float> carry_countdown;        // +248
    be<float> carry_heading;          // +252
    be<float> carry_velocity[3];      // +256
    be<float> carry_side;             // +268
    be<float> after_carry_countdown;  // +272
    uint8_t carry_turned_away;        // +276
    uint8_t pad277[3];
    be<float> carry_start[3];       // +280
    be<int32_t> state_word;         // +292
    be<float> jump_wait_countdown;  // +296: state 11
    uint8_t wait_enters_hold;       // +300
    uint8_t random_move;            // +301
    uint8_t opponent_marked;        // +302
    uint8_t pad303;
    be<int32_t> marked_slot;  // +304: -1 none
    uint8_t sequence_active;  // +308
    uint8_t pad309[3];
    be<float> approach_min[3];  // +312
    be<float> approach_max[3];  // +324
    be<float> zone_min[3];      // +336
    be<float> zone_max[3];      // +348
    be<int32_t> exit_sector;    // +360
    uint8_t exit_move;          // +364
    uint8_t inside_zone;        // +365
    uint8_t opponent_ahead;     // +366
    uint8_t pad367;
    be<float> landing_recovery;        // +368
    uint8_t flagged_animation_chosen;  // +372
    uint8_t pad373[3];
    be<float> flagged_animation_time;  // +376
    be<float> move_first_phase_time;   // +380
    be<int32_t> state11_mode;          // +384
};
static_assert(sizeof(PlayerController) == 388);
static_assert(offsetof(PlayerController, turn_variant) == 44);
static_assert(offsetof(PlayerController, countdown56) == 56);
static_assert(offsetof(PlayerController, pad) == 76);
static_assert(offsetof(PlayerController, player) == 96);
static_assert(offsetof(PlayerController, facing_sector_change) == 124);
static_assert(offsetof(PlayerController, holds_ball) == 164);
static_assert(offsetof(PlayerController, move_countdown) == 180);
static_assert(offsetof(PlayerController, match_call_pending) == 196);
static_assert(offsetof(PlayerController, opponent_holds_ball) == 212);
static_assert(offsetof(PlayerController, drift) == 216);
static_assert(offsetof(PlayerController, air_facing_chosen) == 228);
static_assert(offsetof(PlayerController, held_facing_from_body) == 244);
static_assert(offsetof(PlayerController, carry_turned_away) == 276);
static_assert(offsetof(PlayerController, state_word) == 292);
static_assert(offsetof(PlayerController, marked_slot) == 304);
static_assert(offsetof(PlayerController, sequence_active) == 308);
static_assert(offsetof(PlayerController, exit_sector) == 360);
static_assert(offsetof(PlayerController, landing_recovery) == 368);
static_assert(offsetof(PlayerController, state11_mode) == 384);

}  // namespace title
