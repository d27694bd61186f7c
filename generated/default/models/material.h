#pragma once
// A model's material: name, colours, scalar settings, texture names and, for
// newer files, a list of named shader parameters. Texture names and text
// parameters point into the loaded file and are not owned.

#include <cstddef>
#include <cstdint>

#include "generated/default/models/material_params.h"
#include "generated/default/models/model_file_extent.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/render/game_string.h"
#include "generated/default/title_function.h"

namespace title {

struct Material {
    GameString name;
    be<uint32_t> effect;             // 0: batches with this material are not drawn
    be<uint32_t> replacementEffect;  // used instead of effect when not 0
    be<uint32_t> parameters;         // owned MaterialParameterList, or 0
    be<float> colourA[4];            // element 0 is the one the record gives last
    be<float> settings[5];
    be<float> colourB[4];
    be<float> colourC[4];
    be<uint32_t> reserved92[4];
    be<uint32_t> reserved108[2];
    be<uint32_t> textureNames[8];
    be<uint32_t> samplerTextures[8];
};
static_assert(sizeof(Material) == 180);
static_assert(offsetof(Material, colourA) == 24);
static_assert(offsetof(Material, settings) == 40);
static_assert(offsetof(Material, colourB) == 60);
static_assert(offsetof(Material, colourC) == 76);
static_assert(offsetof(Material, textureNames) == 116);
static_assert(offsetof(Material, samplerTextures) == 148);

using MaterialPtr = GuestPtr<Material>;

MaterialPtr ConstructMaterial(Guest& g, MaterialPtr material);
// The registered entry reads inside the extent of the model load in progress
// and fails that load when the record runs past it.
void LoadMaterial(Guest& g, MaterialPtr material, ModelResourcePtr model, uint32_t record);
// Reads a material record that must lie inside `file`; false (after filling
// what it read) when it does not.
bool LoadMaterialRecord(Guest& g, MaterialPtr material, ModelResourcePtr model, uint32_t record,
                        const ModelFileExtent& file);
void CopyMaterial(Guest& g, MaterialPtr destination, MaterialPtr source);
// Deletes the parameter list and releases the name; tuning records bound to
// the material are unbound.
MaterialPtr DestroyNamedEntry(Guest& g, MaterialPtr material);

}  // namespace title
