#pragma once
// The substitution scene of one side of the match: the side's team in ten
// player rows (five on court, five on the bench). The user picks an on-court
// row, then a bench row, and the two players change places in the scene's
// own copy of the team; message 10 hands a changed lineup to gameplay.

#include <cstddef>
#include <cstdint>

#include "generated/default/scenes/scene_object.h"

namespace title {

constexpr uint32_t kSubstitutionRows = 10;
constexpr uint32_t kSubstitutionOnCourt = 5;

struct MenuScene12Object {
    SceneObject head;
    be<uint32_t> header_a;
    be<uint32_t> header_b;
    be<uint32_t> header_c;
    be<uint32_t> rows[kSubstitutionRows];
    uint8_t choosing_starter;
    uint8_t preselected;
    uint8_t padding62[2];
    be<int32_t> chosen_starter;
    be<int32_t> chosen_bench;
    be<uint32_t> team;  // owned deep copy of the side's team record
    be<uint32_t> side;
    uint8_t user;
    uint8_t padding81[7];
};
static_assert(sizeof(MenuScene12Object) == 88);
static_assert(offsetof(MenuScene12Object, rows) == 20 &&
              offsetof(MenuScene12Object, choosing_starter) == 60 &&
              offsetof(MenuScene12Object, chosen_starter) == 64 && offsetof(MenuScene12Object, team) == 72 &&
              offsetof(MenuScene12Object, side) == 76 && offsetof(MenuScene12Object, user) == 80);

// The init record: whether an on-court row comes preselected, that row, the
// side and the user who opens the scene.
struct SubstitutionInit {
    uint8_t preselected;
    uint8_t padding1[3];
    be<int32_t> row;
    be<uint32_t> side;
    uint8_t user;
    uint8_t padding13[3];
};
static_assert(sizeof(SubstitutionInit) == 16);

struct MenuScene12 {
    KEL_SCENE_CLASS_MEMBERS(88);
    static uint32_t OnInit(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static uint32_t OnPress(Guest& g, uint32_t object, uint32_t source, uint32_t handled);
    static uint32_t OnNotify(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static uint32_t StoreLineup(Guest& g, uint32_t object);
    static void SyncLineup(Guest& g, uint32_t object, uint32_t side_flag);
    static void SwapPlayers(Guest& g, uint32_t object);
};

}  // namespace title
