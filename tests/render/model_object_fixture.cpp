/*
 * Replaces the resource, light, upload and draw functions with recorders, and builds small models
 * in guest memory for tests of render objects. The constructor empties the shared record and
 * installs the patches; a test then registers names, makes a model and runs the code under test.
 * Lookups are answered from the name maps in Fakes(), while paths, texture names, uploads and
 * draws are logged there for the test to read. The remaining helpers read back parts, materials,
 * weights and uploaded constants.
 */
#include "tests/render/model_object_fixture.h"

#include <cstring>

#include "generated/default/gfx/draw_description_library.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/models/render_description.h"
#include "generated/default/models/skeleton_definition.h"
#include "generated/default/render/objects/object_model_calls.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/function_patch.h"

namespace test {

using namespace title;
namespace calls = title::object_model_calls;

ModelFakes& Fakes() {
    static ModelFakes fakes;
    return fakes;
}

namespace {

// A null text and an unknown name both give 0, the answer for a resource that is not there. find
// is used so that a miss does not add an entry to the map.
uint32_t Named(const std::map<std::string, uint32_t>& names, uint32_t text) {
    if (text == 0) return 0;
    auto it = names.find(tern::memory::ReadGuestString(text));
    return it == names.end() ? 0 : it->second;
}

// Every path gets the same model, so only the recorded paths show what was asked for. Until a test
// sets modelResource the answer is 0.
uint32_t ModelFakeFindModel(Guest&, GuestPtr<char> path) {
    Fakes().modelPaths.push_back(tern::memory::ReadGuestString(path.address()));
    return Fakes().modelResource;
}
TITLE_FUNCTION_SYNTHETIC(ModelFakeFindModel);

uint32_t ModelFakeFindTexture(Guest&, GuestPtr<char> name) {
    // The name is logged before the lookup, so requests that find nothing show up too.
    Fakes().textureNames.push_back(tern::memory::ReadGuestString(name.address()));
    return Named(Fakes().textures, name.address());
}
TITLE_FUNCTION_SYNTHETIC(ModelFakeFindTexture);

uint32_t ModelFakeFindDescription(Guest&, uint32_t, GuestPtr<char> name, uint32_t) {
    return Named(Fakes().descriptions, name.address());
}
TITLE_FUNCTION_SYNTHETIC(ModelFakeFindDescription);

// The name arrives as a string object, not as plain characters, so the key is read through its
// chars field.
uint32_t ModelFakeFindLight(Guest&, uint32_t, GuestPtr<GameString> name) {
    return Named(Fakes().lights, name->chars.address());
}
TITLE_FUNCTION_SYNTHETIC(ModelFakeFindLight);

uint32_t ModelFakeUpload(Guest&, uint32_t light, uint32_t set, uint32_t to_vertex, uint32_t to_pixel) {
    Fakes().uploads.push_back({light, set, to_vertex, to_pixel});
    // The result differs from the set passed in, so a caller that goes on with the returned value
    // can be told from one that keeps its own: 3 comes back as 8.
    return set + 5;
}
TITLE_FUNCTION_SYNTHETIC(ModelFakeUpload);

void ModelFakeDraw(Guest&, uint32_t instance) {
    // Flags and root are copied at the time of the draw, since both can change before the test
    // reads them. Without an instance or a pose the root stays all zeros, which is not the
    // identity.
    ModelDraw draw{instance, uint32_t(TheGraphicsDevice()->renderFlags), {}};
    ModelInstancePtr model(instance);
    if (model && model->pose != 0u) draw.root = *SkeletonPosePtr(model->pose).At(&SkeletonPose::root).get();
    Fakes().draws.push_back(draw);
}
TITLE_FUNCTION_SYNTHETIC(ModelFakeDraw);

}  // namespace

ModelObjectFixture::ModelObjectFixture() {
    // The record is shared by all tests in the process, so leftovers of the previous one are
    // dropped first.
    Fakes() = ModelFakes{};
    PatchFunction(base(), GuestAddressOf<&FindResourceKind7>(), &TranslatedEntry<&ModelFakeFindModel>);
    PatchFunction(base(), GuestAddressOf<&FindResourceKind1>(), &TranslatedEntry<&ModelFakeFindTexture>);
    PatchFunction(base(), GuestAddressOf<&FindDrawDescription>(),
                  &TranslatedEntry<&ModelFakeFindDescription>);
    PatchFunction(base(), calls::kFindSceneLightEntry, &TranslatedEntry<&ModelFakeFindLight>);
    PatchFunction(base(), calls::kUploadModelShaderConstantsEntry, &TranslatedEntry<&ModelFakeUpload>);
    PatchFunction(base(), calls::kDrawModelInstanceEntry, &TranslatedEntry<&ModelFakeDraw>);
    // MatrixInit takes a guest address, so the member's place is worked out from the device's
    // address and its offset.
    MatrixInit(guest(), MatrixPtr(device_.address() + offsetof(GraphicsDevice, view)), MatrixModeIdentity);
    MatrixInit(guest(), MatrixPtr(device_.address() + offsetof(GraphicsDevice, projection)),
               MatrixModeIdentity);
}

// Allocates the records and links them from the inside out: parts and materials into the group,
// then the skeleton into both group and resource. The result is not registered with the fakes; a
// test that wants it found by path must store it in Fakes().modelResource.
uint32_t ModelObjectFixture::MakeModel(const std::vector<std::string>& parts,
                                       const std::vector<FakeMaterial>& materials, uint32_t bones) {
    auto resource = New<ModelResource>();
    // Clearing each record makes the fields that are not set below read as zero or null.
    std::memset(resource.get(), 0, sizeof(ModelResource));
    auto group = New<ModelMeshGroup>();
    std::memset(group.get(), 0, sizeof(ModelMeshGroup));
    // With no parts the pointer and the count both stay zero, and the same holds for materials
    // further down.
    if (!parts.empty()) {
        GuestPtr<RenderDescription> descriptions(Alloc(uint32_t(parts.size() * sizeof(RenderDescription))));
        std::memset(descriptions.get(), 0, parts.size() * sizeof(RenderDescription));
        for (size_t i = 0; i < parts.size(); ++i) descriptions[i].name = GuestText(parts[i]);
        group->parts = descriptions.address();
        group->partCount = uint32_t(parts.size());
    }
    if (!materials.empty()) {
        MaterialPtr bound(Alloc(uint32_t(materials.size() * sizeof(Material))));
        std::memset(static_cast<void*>(bound.get()), 0, materials.size() * sizeof(Material));
        for (size_t i = 0; i < materials.size(); ++i) {
            bound[i].name.chars = GuestText(materials[i].name);
            // The length leaves out the terminator and has to agree with the characters stored
            // above.
            bound[i].name.length = uint32_t(materials[i].name.size());
            // An empty name leaves the first texture slot null, not pointing at an empty string.
            if (!materials[i].firstTexture.empty())
                bound[i].textureNames[0] = GuestText(materials[i].firstTexture);
        }
        group->boundMaterials = bound.address();
        group->boundMaterialCount = int32_t(materials.size());
    }
    auto skeleton = New<SkeletonDefinition>();
    std::memset(skeleton.get(), 0, sizeof(SkeletonDefinition));
    skeleton->boneCount = bones;
    if (bones > 0) {
        // Root bones at rest on the identity, so that a pose starts and stays at the identity.
        BoneDefinitionPtr records(Alloc(bones * sizeof(BoneDefinition)));
        // All bones share this one matrix, so writing to it would move the rest position of each
        // of them.
        GuestPtr<Matrix44> rest(Alloc(sizeof(Matrix44)));
        MatrixInit(guest(), rest, MatrixModeIdentity);
        for (uint32_t i = 0; i < bones; ++i) {
            records[i].name = 0u;
            // A parent of -1 makes every bone a root, so no bone takes over another's transform.
            records[i].parent = -1;
            records[i].rest = rest.address();
            records[i].matrixKind = kFullMatrixKind;
            records[i].inverseBind = 0u;
        }
        skeleton->bones = records.address();
    }
    group->boundSkeleton = skeleton.address();
    resource->meshGroups = group.address();
    resource->meshGroupCount = 1;
    // The resource and its mesh group point at the same skeleton, so the two cannot disagree on
    // the bone count.
    resource->skeletons = skeleton.address();
    // Repeats the group's bound material count; the two must stay equal.
    resource->materialCount = int32_t(materials.size());
    return resource.address();
}

// The 16 bytes only provide a distinct address and are not filled in. Registering a name again
// replaces its address, so one fetched earlier no longer matches the lookup.
uint32_t ModelObjectFixture::Texture(const std::string& name) { return Fakes().textures[name] = Alloc(16); }
uint32_t ModelObjectFixture::Description(const std::string& name) {
    return Fakes().descriptions[name] = Alloc(16);
}
uint32_t ModelObjectFixture::Light(const std::string& name) { return Fakes().lights[name] = Alloc(16); }
std::string ModelObjectFixture::Text(uint32_t address) { return tern::memory::ReadGuestString(address); }

// The index is not checked against the part count, so the caller must stay within the model's
// parts.
const Matrix44* ModelObjectFixture::PartOverride(uint32_t instance, int32_t index) {
    InstancePartPtr part = InstancePartPtr(ModelInstancePtr(instance)->parts) + index;
    return part->overrideMatrix == 0u ? nullptr : GuestPtr<Matrix44>(part->overrideMatrix).get();
}

// Returns the instance's own material entry, not the bound one in the mesh group that MakeModel
// filled.
MaterialPtr ModelObjectFixture::OwnMaterial(uint32_t instance, int32_t index) {
    return MaterialPtr(ModelInstancePtr(instance)->materials) + index;
}

float ModelObjectFixture::Weight(uint32_t instance, int32_t index) {
    WeightTablePtr table(ModelInstancePtr(instance)->weightTable);
    return GuestPtr<WeightTableEntry>(table->entries)[index].weight;
}

// Goes through the whole log and lets later uploads overwrite earlier ones, so the last one
// starting at register 77 remains. The result is empty if there was none.
std::vector<float> ModelObjectFixture::ObjectMatrixUpload() {
    std::vector<float> floats;
    for (auto& c : pgl::TheRecorder().Commands())
        if (c.op == pgl::Op::kSetVertexShaderConstants && !c.args.empty() && c.args[0] == 77)
            floats = c.floats;
    return floats;
}

Matrix44 Translation(float x, float y, float z) {
    Matrix44 m{};
    // Indices 0, 5, 10 and 15 are the multiples of five, which form the diagonal. The translation
    // then goes into elements 12 to 14, and element 15 stays 1.
    for (int i = 0; i < 16; ++i) m.m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

}  // namespace test
