#pragma once
// The animation calls the presentation controllers share: stepping a player
// through its class table, evaluating it onto its pose, and the slot-table
// lock around every record written.

#include <cstdint>

#include "generated/default/render/render_slot_table.h"
#include "generated/default/title_function.h"

namespace title::presentation_animation {

// Adds `step` to the player's time (its second class operation).
void StepPlayer(Guest& g, uint32_t player, float step);
// How far the bound clip has played (time over clip length) after `step` more.
float AdvancePlayer(Guest& g, uint32_t player, float step);
// Applies the bound clip with weight 1.0 (third class operation) and
// recomputes the pose's world matrices.
void EvaluatePlayer(Guest& g, uint32_t player, uint32_t pose);
void BindClip(Guest& g, uint32_t player, uint32_t clip);
void ResetPlayer(Guest& g, uint32_t player);
uint32_t BoundClip(uint32_t player);
// Entry `index` of the clip table whose record the word `table_word` holds; 0
// without a table.
uint32_t ClipAt(Guest& g, uint32_t table_word, int32_t index);
// Copies the pose's world matrices into `out`, never more than `capacity`
// (and none for a negative count); a pose of 0 copies nothing.
void CopyPoseMatrices(uint32_t pose, uint32_t out, int32_t capacity);

// What a weighted model animation is built from: the model's skeleton, a pose
// on it, a weight table over the model's materials and a player over both.
struct WeightedAnimation {
    uint32_t skeleton = 0;
    int32_t materialCount = 0;
    uint32_t pose = 0;
    uint32_t weights = 0;
    uint32_t player = 0;
};
// Builds them for `model` (a ModelResource). A material whose second word is
// set drives its weight entry with its first. More materials or bones than the
// limits are reported; an allocation that fails leaves its part 0.
WeightedAnimation BuildWeightedAnimation(Guest& g, uint32_t model, int32_t material_limit, int32_t bone_limit,
                                         uint8_t no_wrap);

}  // namespace title::presentation_animation
