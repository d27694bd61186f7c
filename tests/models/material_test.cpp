/*
 * Exercises the life of a material in guest memory: construction with defaults, loading from a
 * record, copying and destruction. A record is a list of 32-bit words in which text is given as an
 * index into the model's string table, so the fixture builds that table first and each load
 * resolves against it. Records are laid out as big-endian bytes in front of uncommitted memory,
 * which turns an overread into a fault. The float tuning records are state shared by the
 * materials: constructing one points most of them into it, so the order of construction and
 * destruction matters to the tests that read them.
 */
#include "generated/default/models/material.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/models/float_parameters.h"
#include "generated/default/models/material_data.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/render_description_writer.h"

namespace {

using namespace title;

// The model's string table.
enum MaterialTestString : int32_t {
    // The values are indices into the fixture's text list, so the order here must match the order
    // there. A record stores these numbers, and String(i) gives the guest address that index i
    // resolves to.
    kSteel,
    kSurface,
    kTint,
    kSecondSlotName,
    kNormalMap,
    kLook,
    kChrome,
    kDiffuseMap,
    kMaterialStringCount
};

// Gives the raw bits of a float so it can sit in a word list beside integers; 1.0f becomes
// 0x3F800000.
uint32_t MaterialFloatWord(float f) { return std::bit_cast<uint32_t>(f); }

// A material record: name steel, colour A 0.1..0.4, setting 0.7, colour B
// 2..4, colour C 5..7, texture name diffuse.dds, then the parameter words.
std::vector<uint32_t> MaterialRecord(std::vector<uint32_t> parameters = {}) {
    // These 13 words make 52 bytes, so a parameter count passed in the argument lands at +52.
    // Without the argument the record stops before the count, which suits just the older format
    // version.
    std::vector<uint32_t> words = {kSteel,
                                   MaterialFloatWord(0.1f),
                                   MaterialFloatWord(0.2f),
                                   MaterialFloatWord(0.3f),
                                   MaterialFloatWord(0.4f),
                                   MaterialFloatWord(0.7f),
                                   MaterialFloatWord(2),
                                   MaterialFloatWord(3),
                                   MaterialFloatWord(4),
                                   MaterialFloatWord(5),
                                   MaterialFloatWord(6),
                                   MaterialFloatWord(7),
                                   kDiffuseMap};
    words.insert(words.end(), parameters.begin(), parameters.end());
    return words;
}

class MaterialTest : public test::GuestFixture {
  protected:
    // Sets up a model with just what a load needs here: a string table, its size and a format
    // version. Tests that want the older layout overwrite the version before loading.
    MaterialTest() {
        model_ = ModelResourcePtr(Alloc(sizeof(ModelResource)));
        // One text per enum value, in the same order. The fourth is read from the material code's
        // own slot name table, so a parameter with that name matches texture slot 1 whatever the
        // slot is called.
        const std::vector<std::string> texts = {"steel",  "surface", "tint",   SlotName(1),
                                                "normal", "look",    "chrome", "diffuse"};
        strings_ = Alloc(4 * kMaterialStringCount);
        // The table is an array of 4-byte guest addresses, so entry i sits at strings_ + 4 * i;
        // entry 3 is at +12.
        for (int32_t i = 0; i < kMaterialStringCount; ++i)
            Store32(strings_ + 4u * uint32_t(i), GuestText(texts[size_t(i)]));
        model_->stringCount = kMaterialStringCount;
        model_->strings = strings_;
        // With this version a load goes on to read a parameter count after the fixed part of the
        // record.
        model_->formatVersion = material_data::kParameterVersion;
    }
    static std::string SlotName(int i) { return GuestPtr<char>(material_data::kTextureSlotNames[i]).get(); }
    // Returns the address held in the table, not the text. Comparing a field with it shows whether
    // the field shares the model's string or holds a copy.
    uint32_t String(int32_t i) const { return Load32(strings_ + 4u * uint32_t(i)); }

    MaterialPtr NewMaterial() { return ConstructMaterial(guest(), MaterialPtr(Alloc(sizeof(Material)))); }
    // Loads the record from a file that ends right after it: a read past it faults.
    bool Load(MaterialPtr m, const std::vector<uint32_t>& words) {
        const std::vector<uint8_t> bytes = test::BigEndianWords(words);
        const uint32_t file = test::PlaceAgainstUncommitted(memory(), bytes);
        // The scope gives the loader the bounds of the file as a begin and end address, and
        // collects the failure that is read back below. It has to be alive during LoadMaterial.
        ScopedModelLoad load({file, file + uint32_t(bytes.size())});
        LoadMaterial(guest(), m, model_, file);
        return !load.failed();
    }
    // Tears down in two steps: the first call ends the material's contents and the second gives
    // back its own block. The address stays usable as a number afterwards, but the fields must not
    // be read.
    void Destroy(MaterialPtr m) {
        DestroyNamedEntry(guest(), m);
        FreeTracked(guest(), m.address());
    }
    static MaterialParameterListPtr ListOf(MaterialPtr m) { return MaterialParameterListPtr(m->parameters); }
    // Reads the i-th guest pointer from the list's slot array. There is no bounds check, so the
    // material must have a list and i must be below its count.
    static MaterialParameterPtr EntryOf(MaterialPtr m, int32_t i) {
        return MaterialParameterPtr(Load32(ListOf(m)->slots + 4u * uint32_t(i)));
    }
    // Takes a snapshot of the bindings in index order, so a whole set can be compared in one
    // expectation.
    static std::vector<uint32_t> Bindings() {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < kFloatParameterCount; ++i) out.push_back(FloatParameter(i)->binding);
        return out;
    }

    ModelResourcePtr model_;
    uint32_t strings_ = 0;
};

TEST_F(MaterialTest, ConstructionSetsTheDefaultsAndBindsTheTuningRecords) {
    // Records 4 and 5 get marker values before construction. Finding the markers in the expected
    // list below shows that the constructor leaves these two alone.
    FloatParameter(4)->binding = 0x1234u;
    FloatParameter(5)->binding = 0x5678u;
    const MaterialPtr m = NewMaterial();
    EXPECT_EQ(uint32_t(m->name.length), 0u);
    EXPECT_EQ(uint32_t(m->effect), 0u);
    EXPECT_EQ(uint32_t(m->replacementEffect), 0u);
    EXPECT_EQ(uint32_t(m->parameters), 0u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(float(m->colourA[i]), 1.0f);
    const uint32_t settings[] = {material_data::kMaterialSetting0, material_data::kMaterialSetting1,
                                 material_data::kMaterialSetting2, material_data::kMaterialSetting3,
                                 material_data::kMaterialSetting4};
    // The defaults are read from guest data rather than written out here, so the test checks that
    // each setting comes from its own source address.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(float(m->settings[i]), LoadF32(settings[i])) << "setting " << i;
    EXPECT_EQ(float(m->colourC[0]), 1.0f);
    for (int i = 1; i < 4; ++i) EXPECT_EQ(float(m->colourC[i]), 0.0f);
    // Two words ORed together give zero just when both are zero, so one expectation covers the
    // pair.
    EXPECT_EQ(uint32_t(m->reserved108[0]) | uint32_t(m->reserved108[1]), 0u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(uint32_t(m->textureNames[i]) | uint32_t(m->samplerTextures[i]), 0u);

    const uint32_t a = m.address();
    // Each binding is an address inside the new material, apart from the two markers. Record 0 is
    // bound to +40, for example, and the last one to +24, so a change to the material's layout has
    // to be matched here.
    EXPECT_EQ(Bindings(), (std::vector<uint32_t>{a + 40, a + 44, a + 48, a + 52, 0x1234, 0x5678, a + 56,
                                                 a + 76, a + 24}));
    Destroy(m);
}

TEST_F(MaterialTest, RecordFieldsLandInTheirPlaces) {
    model_->formatVersion = 100;
    const MaterialPtr m = NewMaterial();
    // The file ends at +52: a version-100 load that read the count would fault.
    ASSERT_TRUE(Load(m, MaterialRecord()));
    EXPECT_STREQ(m->name.chars.get(), "steel");
    EXPECT_NE(m->name.chars.address(), String(kSteel)) << "the name is copied";
    // The file order is 0.1, 0.2, 0.3, 0.4, and the last word goes to component 0 while the others
    // move up one place.
    const float a[] = {0.4f, 0.1f, 0.2f, 0.3f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(float(m->colourA[i]), a[i]) << "colour A " << i;
    EXPECT_EQ(float(m->settings[0]), 0.7f);
    // Colours B and C have three words each in the record. They fill components 1 to 3, and
    // component 0 is 1: words 5, 6, 7 become 1, 5, 6, 7.
    const float b[] = {1, 2, 3, 4}, c[] = {1, 5, 6, 7};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(float(m->colourB[i]), b[i]) << "colour B " << i;
        EXPECT_EQ(float(m->colourC[i]), c[i]) << "colour C " << i;
    }
    EXPECT_EQ(uint32_t(m->textureNames[0]), String(kDiffuseMap)) << "not copied";
    EXPECT_EQ(uint32_t(m->parameters), 0u);
    Destroy(m);
}

TEST_F(MaterialTest, AVersion110RecordWithoutParametersHasNoList) {
    // The fixture's default version applies here, so the count at +52 is read and the file is 56
    // bytes long.
    const MaterialPtr m = NewMaterial();
    // The file ends after the count: n = 0 reads no list name.
    ASSERT_TRUE(Load(m, MaterialRecord({0})));
    EXPECT_EQ(uint32_t(m->parameters), 0u);
    Destroy(m);
}

TEST_F(MaterialTest, ParametersFillTheListOrATextureSlot) {
    const MaterialPtr m = NewMaterial();
    // Four parameters follow the list name. The unknown kind 7 takes up two words, its kind and
    // its name; if the loader skipped more or fewer, the text entry after it would be read from
    // the wrong place.
    ASSERT_TRUE(Load(
        m, MaterialRecord({4, kSurface,                                                       // n, list name
                           256, kTint, 2, MaterialFloatWord(0.5f), MaterialFloatWord(0.25f),  // float array
                           512, uint32_t(kSecondSlotName), kNormalMap,  // texture slot 1
                           7, kLook,                                    // unknown kind
                           512, kLook, kChrome})));                     // text
    const MaterialParameterListPtr list = ListOf(m);
    ASSERT_TRUE(list);
    EXPECT_EQ(uint32_t(list->name), String(kSurface));
    // The capacity comes from the count in the record, while the number of entries grows with what
    // is really added: four announced, two stored.
    EXPECT_EQ(int32_t(list->capacity), 4);
    EXPECT_EQ(int32_t(list->count), 2) << "the slot name and the unknown kind add nothing";
    EXPECT_EQ(uint32_t(m->textureNames[1]), String(kNormalMap));
    EXPECT_EQ(uint32_t(m->textureNames[0]), String(kDiffuseMap));

    EXPECT_EQ(int32_t(EntryOf(m, 0)->kind), 256);
    EXPECT_STREQ(EntryOf(m, 0)->name.chars.get(), "tint");
    // An entry's kind tells which larger type starts at the same address. Kind 256 is read as a
    // float array and kind 512 as a text parameter, so the kind is checked before the cast.
    const FloatArrayParameterPtr floats(EntryOf(m, 0).address());
    EXPECT_EQ(int32_t(floats->count), 2);
    // Values are packed 4 bytes apart, so +4 is the second float, 0.25.
    EXPECT_EQ(LoadF32(floats->values + 4), 0.25f);
    EXPECT_EQ(int32_t(EntryOf(m, 1)->kind), 512);
    EXPECT_STREQ(EntryOf(m, 1)->name.chars.get(), "look");
    EXPECT_EQ(uint32_t(GuestPtr<TextParameter>(EntryOf(m, 1).address())->value), String(kChrome));
    Destroy(m);
}

// Cuts the record at one point after another and expects a reported failure instead of a fault.
// Each file ends exactly where its words end.
TEST_F(MaterialTest, ARecordRunningPastTheFileFailsTheLoad) {
    struct Case {
        const char* what;
        std::vector<uint32_t> words;
    };
    const std::vector<uint32_t> header = MaterialRecord();
    // The two extreme counts test the size arithmetic as well as the bounds. 0x80000000 is
    // negative as a signed count, and 0x7FFFFFFF times 4 does not fit in 32 bits: it wraps to
    // 0xFFFFFFFC.
    const std::vector<Case> cases = {
        {"a record cut short", {header.begin(), header.end() - 1}},
        {"no parameter count", header},
        {"no list name", MaterialRecord({1})},
        {"fewer entries than counted", MaterialRecord({2, kSurface, 512, kLook, kChrome})},
        {"an entry cut after its kind", MaterialRecord({1, kSurface, 256})},
        {"no float count", MaterialRecord({1, kSurface, 256, kTint})},
        {"fewer floats than counted",
         MaterialRecord({1, kSurface, 256, kTint, 3, MaterialFloatWord(1), MaterialFloatWord(2)})},
        {"a negative float count", MaterialRecord({1, kSurface, 256, kTint, 0x80000000u})},
        {"a huge float count", MaterialRecord({1, kSurface, 256, kTint, 0x7FFFFFFFu})},
        {"no text value", MaterialRecord({1, kSurface, 512, kLook})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MaterialPtr m = NewMaterial();
        EXPECT_FALSE(Load(m, c.words));
        // A failed load can stop at any of these points, so destruction has to cope with a
        // material that is partly filled.
        Destroy(m);
    }
}

TEST_F(MaterialTest, TuningRecordsFollowTheNewestMaterialAndLeaveADestroyedOne) {
    const MaterialPtr first = NewMaterial();
    // The markers are written between the two constructions, so they show that building the second
    // material does not touch records 4 and 5 either.
    FloatParameter(4)->binding = 0x1234u;
    FloatParameter(5)->binding = 0x5678u;
    const MaterialPtr second = NewMaterial();
    const uint32_t s = second.address();
    EXPECT_EQ(Bindings(), (std::vector<uint32_t>{s + 40, s + 44, s + 48, s + 52, 0x1234, 0x5678, s + 56,
                                                 s + 76, s + 24}));
    // The bindings already point into the second material, so destroying the first must not clear
    // them.
    Destroy(first);
    EXPECT_EQ(uint32_t(FloatParameter(0)->binding), s + 40) << "destroying another material leaves them";
    Destroy(second);
    // After the owner is gone no binding may lie in its address range, from s up to but not
    // including s + sizeof(Material). The test leaves open what the bindings are set to instead.
    for (uint32_t binding : Bindings()) EXPECT_FALSE(binding >= s && binding < s + sizeof(Material));
    EXPECT_EQ(uint32_t(FloatParameter(4)->binding), 0x1234u);
}

TEST_F(MaterialTest, CopyClonesTheListAndSharesTextures) {
    const MaterialPtr source = NewMaterial();
    ASSERT_TRUE(Load(source, MaterialRecord({1, kSurface, 256, kTint, 1, MaterialFloatWord(0.5f)})));
    source->effect = 11u;
    source->replacementEffect = 12u;
    // Marker values in fields that the record does not fill, so the copy cannot pass by matching
    // defaults.
    source->reserved92[2] = 0xABCDu;
    source->samplerTextures[7] = 0x4444u;
    const MaterialPtr destination = NewMaterial();

    CopyMaterial(guest(), destination, source);
    EXPECT_STREQ(destination->name.chars.get(), "steel");
    EXPECT_EQ(uint32_t(destination->effect), 11u);
    EXPECT_EQ(uint32_t(destination->replacementEffect), 12u);
    ASSERT_NE(uint32_t(destination->parameters), 0u);
    EXPECT_NE(uint32_t(destination->parameters), uint32_t(source->parameters));
    EXPECT_EQ(int32_t(ListOf(destination)->count), 1);
    // Compares 156 raw bytes from +24 up to +180. The name and the parameter list are checked
    // separately, because the copy owns its own and their addresses differ.
    EXPECT_EQ(0,
              std::memcmp(GuestToHost(destination.address() + 24), GuestToHost(source.address() + 24), 156));

    const uint32_t list = source->parameters;
    // If a self-copy deleted the destination's list first, it would lose the source's list too.
    // The same address and a live heap block show that this does not happen.
    CopyMaterial(guest(), source, source);
    EXPECT_EQ(uint32_t(source->parameters), list) << "a copy onto itself does nothing";
    EXPECT_NE(heap().BlockSize(list), 0u);

    const MaterialPtr plain = NewMaterial();
    const uint32_t cloned = destination->parameters;
    // Copying from a material without a list must leave the destination without one, and must free
    // the clone it held; a block size of 0 means the block is gone.
    CopyMaterial(guest(), destination, plain);
    EXPECT_EQ(uint32_t(destination->parameters), 0u);
    EXPECT_EQ(heap().BlockSize(cloned), 0u) << "the destination's list is deleted";
    for (MaterialPtr m : {source, destination, plain}) Destroy(m);
}

TEST_F(MaterialTest, AListThatCannotBeAllocatedTakesNoEntries) {
    // The material is made before the heap is filled, because its own block has to come from
    // somewhere.
    const MaterialPtr m = NewMaterial();
    std::vector<uint32_t> held;
    // Takes blocks of one size until none is left, then halves the size, from 0x04000000 down to
    // 16. Small gaps left by the large blocks are used up as well.
    for (uint32_t size = 0x04000000; size >= 16; size /= 2) {
        while (uint32_t block = heap().Alloc(size)) held.push_back(block);
    }
    // The tint entry has no list to go into, but its words must still be consumed. Otherwise the
    // slot entry behind it would be misread and texture slot 1 would stay empty.
    const bool loaded = Load(m, MaterialRecord({2, kSurface, 256, kTint, 1, MaterialFloatWord(1),  //
                                                512, uint32_t(kSecondSlotName), kNormalMap}));
    // The blocks are given back before the expectations, so the rest of the test runs with a
    // working heap.
    for (uint32_t block : held) heap().Free(block);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(uint32_t(m->parameters), 0u);
    EXPECT_EQ(uint32_t(m->textureNames[1]), String(kNormalMap)) << "texture slots still fill";
    Destroy(m);
}

}  // namespace
