#pragma once
// The matchup caption scene, which writes the two teams' short names into
// four captions when it opens, and the empty scene, which handles nothing.

#include <cstdint>

#include "generated/default/scenes/scene_object.h"
#include "generated/default/scenes/scene_texts.h"

namespace title {

struct MenuScene22Object {
    SceneObject head;
    be<uint32_t> side0_first;
    be<uint32_t> side1_first;
    be<uint32_t> side0_second;
    be<uint32_t> side1_second;
};
static_assert(sizeof(MenuScene22Object) == 24);

struct MenuScene22 {
    KEL_SCENE_CLASS_MEMBERS(24);
    static uint32_t OnInit(Guest& g, uint32_t object);
};

struct MenuScene23 {
    KEL_SCENE_CLASS_MEMBERS(8);
};

// The caption text of one team: its short name through a title format, into
// a 255-character buffer, set on `element`. A missing team leaves the element
// as it is.
void SetTeamNameText(Guest& g, uint32_t element, uint32_t team, SceneText format, bool control_text = false);

}  // namespace title
