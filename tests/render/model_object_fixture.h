#pragma once
// The render-object fixture with a small model the fake resource lookup hands
// out (named parts, named materials with first texture names, a bone count),
// fake texture, draw-description and scene-light lookups by name, and a record
// of every model draw with the render flags in force and the pose's root.

#include <map>
#include <string>
#include <vector>

#include "generated/default/core/math_matrix.h"
#include "generated/default/models/material.h"
#include "generated/default/models/model_instance.h"
#include "generated/default/models/model_resource.h"
#include "tests/render/render_object_fixture.h"

namespace test {

struct FakeMaterial {
    std::string name;
    std::string firstTexture;  // empty: none
};

struct ModelDraw {
    uint32_t instance;
    uint32_t renderFlags;
    title::Matrix44 root;
};

// What the fakes hand out and what they saw.
struct ModelFakes {
    uint32_t modelResource = 0;                    // for every model path
    std::map<std::string, uint32_t> textures;      // by name; others 0
    std::map<std::string, uint32_t> descriptions;  // by name; others 0
    std::map<std::string, uint32_t> lights;        // by name; others 0
    std::vector<std::string> modelPaths;
    std::vector<std::string> textureNames;
    std::vector<ModelDraw> draws;
    std::vector<std::vector<uint32_t>> uploads;  // light, set, to-vertex, to-pixel
};
ModelFakes& Fakes();

class ModelObjectFixture : public RenderObjectFixture {
  protected:
    ModelObjectFixture();

    // A model resource over one mesh group with these parts, bound materials
    // and a skeleton of `bones` bones.
    uint32_t MakeModel(const std::vector<std::string>& parts, const std::vector<FakeMaterial>& materials,
                       uint32_t bones);
    // An address that stands for a texture or a description of that name.
    uint32_t Texture(const std::string& name);
    uint32_t Description(const std::string& name);
    uint32_t Light(const std::string& name);
    std::string Text(uint32_t address);

    // The part entry's override matrix (nullptr for none).
    const title::Matrix44* PartOverride(uint32_t instance, int32_t index);
    title::MaterialPtr OwnMaterial(uint32_t instance, int32_t index);
    float Weight(uint32_t instance, int32_t index);
    // Floats last uploaded to vertex registers c77..c80.
    std::vector<float> ObjectMatrixUpload();
};

// The matrix with the given translation (identity otherwise).
title::Matrix44 Translation(float x, float y, float z);

}  // namespace test
