// The arena model: glyph digits of its values and clock, the index glyph, the
// blink cycle, the selector parts, the team asset names, its materials and
// parts per pass, and what it does without its model or textures.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "generated/default/app/app_data.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/core/alloc.h"
#include "generated/default/gfx/render_target.h"
#include "generated/default/render/objects/arena_model_object.h"
#include "generated/default/render/objects/object_model_calls.h"
#include "generated/default/render/objects/objects_data.h"
#include "generated/default/render/render_utils.h"
#include "runtime/memory/guest_text.h"
#include "tests/render/model_object_fixture.h"

namespace {

using namespace title;
using namespace title::objects_data;
using test::Fakes;

// Each test starts with an object that is already set up, so its inputs are stored first: the
// shared block, the skipped cycle, the two textures and the model. Set-up dresses the materials
// with the textures registered at that moment, so one added later has no effect until set-up runs
// again.
class ArenaModel : public test::ModelObjectFixture {
  protected:
    ArenaModel() {
        block = New<SharedRecordBlock>();
        std::memset(block.get(), 0, sizeof(SharedRecordBlock));
        // Side 0 plays as team 3 and side 1 as team 5; the asset name tests look up the labels of
        // these same numbers.
        block->team_words[0] = 3;
        block->team_words[1] = 5;
        Store32(app_data::kSharedRecordBlockPointer, block.address());
        // The blink test's expected list depends on this value: its cycles go from 3 straight to
        // 5.
        Store32(kArenaSkippedCycle, 4);
        // The selector test divides by this height of 64, so the two must change together.
        selector = TextureOfSize(Text(kArenaSelectorTexture), 16, 64);
        strip = TextureOfSize(Text(kArenaStripTexture), 128, 64);
        // The order of the pushes fixes the part indexes. Named parts start at 0, table parts
        // follow at kArenaNamedPartCount, and the spare part comes last and belongs to neither
        // list. The bounds 28 and 73 in the scaled view test rest on this order.
        for (uint32_t i = 0; i < kArenaNamedPartCount; ++i) parts.push_back(Text(kArenaPartNames + 32 * i));
        for (uint32_t i = 0; i < kArenaTablePartCount; ++i)
            parts.push_back(Text(Load32(kArenaPartNameTable + 4 * i)));
        parts.push_back("spare");
        // Material 0 has the team name, material 1 the second 32-byte entry of the side names, and
        // material 2 a name that gets no dressing.
        Fakes().modelResource = MakeModel(
            parts, {{Text(kArenaTeamMaterials), ""}, {Text(kArenaSideMaterials + 32), ""}, {"unnamed", ""}},
            1);
        object = Make();
    }
    ~ArenaModel() override {
        // The object is deleted while the block pointer still stands; the pointer is cleared only
        // afterwards.
        if (object) DeleteArenaModelObject(guest(), object, 1);
        Store32(app_data::kSharedRecordBlockPointer, 0);
    }
    // Set-up is a separate virtual call after construction and takes the model the fakes hold at
    // that time. A test that wants an object without a model must therefore remove the model
    // before calling this.
    ArenaModelObjectPtr Make() {
        ArenaModelObjectPtr o(AllocTracked(guest(), sizeof(ArenaModelObject)));
        ConstructArenaModelObject(guest(), o);
        CallVirtual(guest(), o.address(), kRenderObjectSetUpSlot);
        return o;
    }
    uint32_t TextureOfSize(const std::string& name, uint32_t width, uint32_t height) {
        auto t = New<TextureResource>();
        std::memset(t.get(), 0, sizeof(TextureResource));
        t->width = width;
        t->height = height;
        return Fakes().textures[name] = t.address();
    }
    // Puts one record into the object's slot and renders from it. The fill runs after the reset,
    // so a test names just the fields it needs and the others are zero, apart from the count.
    template <class Fill>
    void Frame(Fill fill, uint32_t pass = 0) {
        WriteRecord<ArenaModelFrame>(object->base.base.slot, [&](GuestPtr<ArenaModelFrame> r) {
            std::memset(r.get(), 0, sizeof(ArenaModelFrame));
            // A negative count means no index, so a frame that leaves it alone does not move the
            // index glyph.
            r->count = -1;
            fill(r);
        });
        RenderArenaModel(guest(), object, pass);
    }
    uint32_t Instance() { return object->base.modelInstance; }
    // The arena dresses the materials its instance draws with: the model's own.
    MaterialPtr Dressed(int32_t i) {
        return MaterialPtr(object_model_calls::NodeRange(guest(), Instance()).array) + i;
    }
    // Null means that nothing has placed the part yet, which is different from a part placed at
    // offset zero.
    const Matrix44* Part(uint32_t named) { return PartOverride(Instance(), object->namedParts[named]); }
    float Glyph(int32_t glyph) { return DigitCellOffset(guest(), glyph); }
    std::string Formatted(int32_t side) {
        const uint32_t out = Alloc(kTeamAssetNameSize);
        FormatTeamAssetName(guest(), side, out);
        return Text(out);
    }

    GuestPtr<SharedRecordBlock> block;
    std::vector<std::string> parts;
    uint32_t selector = 0, strip = 0;
    ArenaModelObjectPtr object;
};

// A part shows a glyph by its horizontal offset, m[12]. The value 7 gives 7, 0, 0, so units sit on
// the first part and empty places show zero. The clock runs the other way in the second frame:
// 130.7 loses its fraction, 130 is 2 x 60 + 10, and the first four parts show 0, 2, 1, 0.
TEST_F(ArenaModel, ValuesClockAndIndexShowTheirGlyphs) {
    ASSERT_EQ(int32_t(object->namedParts[kArenaValueA]), 0);
    Frame([](GuestPtr<ArenaModelFrame> r) {
        r->sideValues[0] = 7;
        r->stat = 125.4f;
        r->count = 5;
    });
    struct Expect {
        uint32_t part;
        int32_t glyph;
    };
    const Expect shown[] = {{kArenaValueA, 7},    {kArenaValueA + 1, 0}, {kArenaValueA + 2, 0},
                            {kArenaClock, 10},    {kArenaClock + 1, 0},  {kArenaClock + 2, 11},
                            {kArenaClock + 4, 5}, {kArenaIndexGlyph, 12}};
    for (const Expect& e : shown) {
        ASSERT_NE(Part(e.part), nullptr) << e.part;
        EXPECT_FLOAT_EQ(float(Part(e.part)->m[12]), Glyph(e.glyph)) << e.part;
    }
    EXPECT_EQ(Part(kArenaValueB), nullptr) << "a value of 0 leaves its parts";

    // Below the threshold: clock x the frame period (whole minutes), then the
    // seconds. A value of 0 and a negative index keep theirs.
    StoreF32(kArenaClockThreshold, 1000.0f);
    Frame([](GuestPtr<ArenaModelFrame> r) { r->stat = 130.7f; });
    const Expect below[] = {{kArenaValueA, 7},     {kArenaClock, 0},     {kArenaClock + 1, 2},
                            {kArenaClock + 2, 1},  {kArenaClock + 3, 0}, {kArenaClock + 4, 10},
                            {kArenaIndexGlyph, 12}};
    for (const Expect& e : below) EXPECT_FLOAT_EQ(float(Part(e.part)->m[12]), Glyph(e.glyph)) << e.part;
}

TEST_F(ArenaModel, TheBlinkCycleStepsEveryFourthFrameAndSkipsTheGlobalWord) {
    std::vector<int32_t> cycles;
    // Twenty-one frames reach one frame past the jump: 0 to 3 show cycle 0, 12 to 15 show cycle 3,
    // 16 to 19 show cycle 5, and frame 20 shows that stepping goes on to 6.
    for (int frame = 0; frame < 21; ++frame) {
        Frame([](GuestPtr<ArenaModelFrame> r) { r->secondLevel = 1.0f; });
        cycles.push_back(object->blinkCycle);
    }
    const std::vector<int32_t> expected = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 5, 5, 5, 5, 6};
    EXPECT_EQ(cycles, expected);
    EXPECT_EQ(object->blinking, 1);
    Frame([](GuestPtr<ArenaModelFrame> r) { r->secondLevel = 0.0f; });
    EXPECT_EQ(object->blinking, 0);
    EXPECT_EQ(int32_t(object->blinkCounter), -1);
}

TEST_F(ArenaModel, SelectorPartsFollowTheIndexByMode) {
    const float h = 64.0f;
    const float on = LoadF32(kArenaSelectorOn) / h;
    const float off = LoadF32(kArenaSelectorOff) / h;
    const float step = LoadF32(kArenaSelectorRowStep) / h;
    struct Case {
        uint8_t mode;
        int32_t index;
        float offsets[5];
    };
    // In mode 0 the index picks one part, 7 turns all five on, and 11 turns none on, so the index
    // does not wrap there. In mode 1 all parts share one offset, which matches the remainder by 8
    // with its sign kept: 13 gives 5 steps and -3 gives -3.
    const Case cases[] = {
        {0, 7, {on, on, on, on, on}},
        {0, 2, {off, off, on, off, off}},
        {0, 11, {off, off, off, off, off}},
        {1, -3, {-3 * step, -3 * step, -3 * step, -3 * step, -3 * step}},
        {1, 13, {5 * step, 5 * step, 5 * step, 5 * step, 5 * step}},
    };
    auto frame = New<ArenaModelFrame>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.mode) << " " << c.index);
        object->blinking = c.mode;
        frame->cycleA = c.index;
        // Calling the step directly keeps the mode set above, since a whole render would set
        // blinking from the record.
        SetArenaSelectorParts(guest(), object, frame);
        for (uint32_t i = 0; i < kArenaSelectorPartCount; ++i) {
            ASSERT_NE(Part(kArenaSelector + i), nullptr);
            EXPECT_FLOAT_EQ(float(Part(kArenaSelector + i)->m[13]), c.offsets[i]) << i;
        }
    }
}

// For teams 30 and 31 the replacement stands in both the folder and the file name, and the ending
// goes with the team instead of the side: 30 gives away on side 0, 31 gives home on side 1.
TEST_F(ArenaModel, TeamAssetNamesUseTheLabelOrTheReplacementForTeams30And31) {
    const std::string five = Text(GetIndexLabel(guest(), 5));
    EXPECT_EQ(Formatted(1), "teams/" + five + "/" + five + "_kit_away.dds");
    block->team_words[0] = 30;
    EXPECT_EQ(Formatted(0), "teams/allstar/allstar_kit_away.dds") << "team 30 takes the side-1 text on side 0";
    block->team_words[1] = 31;
    EXPECT_EQ(Formatted(1), "teams/allstar/allstar_kit_home.dds");
    // The side's byte drops the home or away ending altogether, while the team number stays 31.
    block->team_bytes[1] = 1;
    EXPECT_EQ(Formatted(1), "teams/allstar/allstar_kit.dds");
}

TEST_F(ArenaModel, TheBinderDressesTheMaterialsItFindsAndSkipsTheRest) {
    const std::string three = Text(GetIndexLabel(guest(), 3));
    const uint32_t court = Texture("teams/" + three + "_court.dds");
    const uint32_t banner = Texture(Formatted(1));
    const uint32_t lit = Description(Text(kArenaDescription11));
    // The constructor's set-up ran before these textures and the description existed, so the
    // binder has to run again to find them.
    CallVirtual(guest(), object.address(), kRenderObjectSetUpSlot);
    EXPECT_EQ(uint32_t(Dressed(0)->samplerTextures[0]), court);
    EXPECT_EQ(uint32_t(Dressed(1)->samplerTextures[0]), banner);
    EXPECT_EQ(uint32_t(Dressed(1)->effect), lit);
    EXPECT_EQ(uint32_t(Dressed(2)->effect), 0u);
    for (uint32_t i = 0; i < kArenaTablePartCount; ++i)
        EXPECT_EQ(int32_t(object->tableParts[i]), int32_t(kArenaNamedPartCount + i));
}

TEST_F(ArenaModel, TheScaledViewPassShowsOnlyTheTablePartsWithTheClassDescription) {
    object->classDescription = 0x5150u;
    // The class description goes to the materials as their replacement effect for this pass; the
    // number matters only as something to recognise.
    Frame([](GuestPtr<ArenaModelFrame>) {}, kScaledViewPass);
    ModelInstancePtr instance(Instance());
    InstancePartPtr entries(instance->parts);
    for (int32_t i = 0; i < int32_t(instance->partCount); ++i)
        EXPECT_EQ(entries[i].visible, (i >= 28 && i < 73) ? 1 : 0) << i;
    EXPECT_EQ(uint32_t(Dressed(0)->replacementEffect), 0x5150u);

    // The same instance is drawn again to prove that the main pass undoes the hiding and the
    // replacement effect. The blink gauge stays hidden, as the zeroed record does not blink.
    Frame([](GuestPtr<ArenaModelFrame>) {}, kMainPass);
    for (int32_t i = 0; i < int32_t(instance->partCount); ++i)
        EXPECT_EQ(entries[i].visible, i == int32_t(kArenaBlinkGauge) ? 0 : 1) << i;
    EXPECT_EQ(uint32_t(Dressed(0)->replacementEffect), 0u);
    EXPECT_EQ(Fakes().draws.size(), 2u);
}

TEST_F(ArenaModel, DestroyingReleasesTheSlotAndAMissingModelOrTextureSkipsTheWork) {
    // The slot number is copied out because the object is gone when the slot's state is checked.
    const uint32_t slot = object->base.base.slot;
    DeleteArenaModelObject(guest(), object, 1);
    object = ArenaModelObjectPtr();
    EXPECT_EQ(SlotState(slot), 0u);

    Fakes().textures.erase(Text(kArenaSelectorTexture));
    Fakes().textures.erase(Text(kArenaStripTexture));
    object = Make();
    // Reports made during set-up are dropped here, so the two counted below come from the frame
    // itself.
    ClearReports();
    Frame([](GuestPtr<ArenaModelFrame> r) { r->cycleA = 7; });
    EXPECT_EQ(Part(kArenaSelector), nullptr);
    EXPECT_EQ(Part(kArenaStrip), nullptr);
    EXPECT_EQ(ReportCount(), 2u) << "each missing texture is reported";
    DeleteArenaModelObject(guest(), object, 1);

    // Without a model the object still constructs and renders, but its instance stays 0 and no
    // draw is issued.
    Fakes().modelResource = 0;
    Fakes().draws.clear();
    object = Make();
    EXPECT_EQ(uint32_t(object->base.modelInstance), 0u);
    Frame([](GuestPtr<ArenaModelFrame> r) { r->sideValues[0] = 3; });
    EXPECT_TRUE(Fakes().draws.empty());
}

}  // namespace
