// The side model's clip script (rest, fade, rise, follow), what it publishes,
// the limits of its record, and its registry entry.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/models/material.h"
#include "generated/default/models/model_instance.h"
#include "generated/default/models/model_resource.h"
#include "generated/default/models/animation_player.h"
#include "generated/default/presentation/controller_classes.h"
#include "generated/default/presentation/controller_data.h"
#include "generated/default/presentation/controller_tuning.h"
#include "generated/default/render/model_object_frames.h"
#include "generated/default/users/resource_registry.h"
#include "tests/presentation/controller_world.h"
#include "tests/support/function_patch.h"

namespace {

using namespace title;
namespace cd = title::controller_data;
namespace ct = title::controller_tuning;

uint32_t g_side_model = 0;
// Ignores the key, so both sides load the same model, and a global of 0 makes the load fail.
uint32_t FakeFindSideModel(Guest&, uint32_t) { return g_side_model; }
TITLE_FUNCTION_SYNTHETIC(FakeFindSideModel);

// The values index the clip name table and the controller's namedClips. In FourClipModel they are
// also the positions in the model's clip list.
enum Named { kRest = 0, kFade = 1, kRise = 2, kFollow = 3 };

struct ClipSpec {
    uint32_t name;  // guest text
    float length;
};

class SideModelTest : public test::ControllerWorld {
  protected:
    SideModelTest() {
        // The global outlives each test, so it is cleared to keep a model of an earlier one from
        // being found.
        g_side_model = 0;
        test::PatchFunction(base(), GuestAddressOf<&FindResourceKind7>(),
                            &TranslatedEntry<&FakeFindSideModel>);
    }
    // The names lie in fixed-size fields, one after another, so a clip's name is found by its
    // index: kRise is two field sizes past the start.
    static uint32_t Name(Named clip) { return ct::kSideModelClipNames + ct::kSideModelClipNameSize * clip; }

    // A model of `materials` materials (the second one unnamed), a skeleton of
    // `bones` bones and the clips in list order.
    uint32_t Model(int32_t materials, int32_t bones, const std::vector<ClipSpec>& clips) {
        auto model = New<ModelResource>();
        model->skeletons = Skeleton(bones);
        const uint32_t list = Alloc(sizeof(Material) * uint32_t(materials));
        for (int32_t i = 0; i < materials; ++i) {
            const uint32_t m = list + sizeof(Material) * uint32_t(i);
            Store32(m, GuestText("material" + std::to_string(i)));
            // Every material gets a text at offset 0. What marks the second one as unnamed is the
            // 0 in this word, and its weight entry then stays without a name.
            Store32(m + 4, i == 1 ? 0u : 9u);
        }
        model->materialCount = materials;
        model->materials = list;
        // The clips form one contiguous array in list order, which ClipEntry relies on when it
        // computes an entry's address.
        const uint32_t entries = Alloc(sizeof(AnimationClip) * uint32_t(clips.size()));
        for (size_t i = 0; i < clips.size(); ++i) {
            GuestPtr<AnimationClip> entry(entries + sizeof(AnimationClip) * uint32_t(i));
            // Each clip has a single channel, and that channel alone carries the clip's length.
            auto channel = New<AnimationChannel>();
            channel->length = clips[i].length;
            entry->name = clips[i].name;
            entry->channelCount = 1;
            entry->channels = channel.address();
        }
        model->clipCount = int32_t(clips.size());
        model->clips = entries;
        // From here on the fake lookup returns this model, so a test has to call Model before
        // Make.
        g_side_model = model.address();
        return model.address();
    }
    // The rise is 1.0 long, so the script's frame times add up directly to its phase; the other
    // clips last 10.0, longer than the whole script, and do not end during it.
    uint32_t FourClipModel(int32_t materials = 3, int32_t bones = 2) {
        return Model(
            materials, bones,
            {{Name(kRest), 10.0f}, {Name(kFade), 10.0f}, {Name(kRise), 1.0f}, {Name(kFollow), 10.0f}});
    }
    // The slot is attached before the model is loaded. slot_size can be raised so that a test sees
    // writes past one record.
    SideModelControllerPtr Make(int32_t side, uint32_t slot_size = sizeof(BlendedModelFrame)) {
        SideModelControllerPtr c(
            CreatePresentationControllerByName(guest(), GuestPtr<char>(cd::kSideModelControllerName), 0)
                .address());
        c->base.slot = Slot(slot_size);
        LoadSideModel(guest(), c, side);
        return c;
    }
    uint32_t ClipEntry(Named clip) const {
        // The 12 must match the sizeof(AnimationClip) stride that Model uses. The argument acts as
        // a list position, so it names the right clip only when the model lists its clips in the
        // order of the enum.
        return uint32_t(ModelResourcePtr(g_side_model)->clips) + 12 * clip;
    }
    uint32_t Bound(SideModelControllerPtr c) const { return AnimationPlayerPtr(c->player)->clip; }
    // Passes the position (1, 2, 3, 4) and a spare flag of 0 each time, leaving fade, trigger and
    // reference as the inputs that matter to the script.
    void State(SideModelControllerPtr c, float fade, uint8_t trigger, float reference = 1.0f) {
        SetSideModelState(guest(), c, 1.0f, 2.0f, 3.0f, 4.0f, 0, fade, trigger, reference);
    }
    GuestPtr<BlendedModelFrame> Frame(SideModelControllerPtr c, float dt) {
        CallVirtual(guest(), c.address(), kControllerUpdateSlot, 0.0f, dt);
        return GuestPtr<BlendedModelFrame>(Buffer(c->base.slot));
    }
};

// Raising the trigger binds the rise and sets armed. When the rise ends while armed, the follow
// clip is bound and armed is cleared, so a held trigger does not start the rise again until it has
// been lowered.
TEST_F(SideModelTest, TheClipScriptFollowsTriggerAndFade) {
    FourClipModel();
    auto c = Make(0);
    EXPECT_EQ(Bound(c), ClipEntry(kRest));  // the model's first clip
    // Fade factor 0.5: the fade value is low below half the reference.
    State(c, 1.0f, 0);
    // The threshold is 0.5 * 1.0 = 0.5, and the fade of 1.0 lies above it, so the model stays at
    // rest.
    EXPECT_EQ(int32_t(Frame(c, 0.1f)->clipState), 0);

    // The rows run in order on one controller and each starts from the state the previous one
    // left, so inserting or moving a row changes what the later ones must expect.
    const struct {
        const char* step;
        float fade;
        uint8_t trigger;
        float dt;
        Named bound;
        int32_t state;
        uint8_t armed;
    } script[] = {
        {"trigger raised", 1.0f, 1, 0.1f, kRise, 2, 1},
        {"still rising, not bound again", 1.0f, 1, 0.5f, kRise, 2, 1},
        {"rise ends while armed", 1.0f, 1, 0.49f, kFollow, 3, 0},  // phase 0.99: past the end, not yet wrapped
        {"trigger held after the follow-up", 1.0f, 1, 0.1f, kFollow, 3, 0},
        {"trigger lowered", 1.0f, 0, 0.1f, kRest, 0, 0},
        {"fade below K x reference", 0.2f, 0, 0.1f, kFade, 1, 0},
        {"fade recovered: rest, state kept", 1.0f, 0, 0.1f, kRest, 1, 0},
        {"trigger raised again", 1.0f, 1, 0.1f, kRise, 2, 1},
        {"lowered during the rise", 1.0f, 0, 0.1f, kRest, 0, 1},
    };
    for (const auto& s : script) {
        State(c, s.fade, s.trigger);
        auto frame = Frame(c, s.dt);
        EXPECT_EQ(Bound(c), ClipEntry(s.bound)) << s.step;
        // The state does not simply mirror the bound clip: when the fade recovers from 0.2, the
        // rest clip is bound but the state stays 1 until the trigger changes it.
        EXPECT_EQ(int32_t(c->clipState), s.state) << s.step;
        EXPECT_EQ(int32_t(frame->clipState), s.state) << s.step;
        // Armed outlives a rise that is cut short: lowering the trigger midway returns to rest and
        // state 0 but leaves it at 1.
        EXPECT_EQ(c->armed, s.armed) << s.step;
        // The 0.1 s of the frame that bound the rise is not counted, so the time is 0.5 and not
        // 0.6. Binding the clip again on this frame would have lost that time.
        if (s.bound == kRise && s.dt == 0.5f) {
            EXPECT_EQ(float(AnimationPlayerPtr(c->player)->time), 0.5f) << s.step;
        }
    }
}

TEST_F(SideModelTest, WithTheGateNotOneNothingChanges) {
    FourClipModel();
    auto c = Make(1);
    // A low fade and a raised trigger would each switch the clip on an open gate, so a clip still
    // at rest shows that the script did not run.
    State(c, 0.1f, 1);
    for (int32_t gate : {0, 2}) {
        SetGate(gate);
        Frame(c, 0.1f);
        // In contrast to the side figure, a gate other than 1 stops publishing as well as
        // animating.
        EXPECT_FALSE(Written(c->base.slot));
        EXPECT_EQ(Bound(c), ClipEntry(kRest));
        EXPECT_EQ(float(AnimationPlayerPtr(c->player)->time), 0.0f);
        EXPECT_EQ(int32_t(c->clipState), 0);
    }
}

// Hiding stops less than the gate does: the player's time goes on, but the record and the clip
// script are skipped, so the raised trigger neither binds the rise nor arms it.
TEST_F(SideModelTest, WhileHiddenItAnimatesButNeitherPublishesNorSwitches) {
    FourClipModel();
    auto c = Make(0);
    c->visible = 0;
    State(c, 0.1f, 1);
    Frame(c, 0.1f);
    EXPECT_FALSE(Written(c->base.slot));
    EXPECT_GT(float(AnimationPlayerPtr(c->player)->time), 0.0f);
    EXPECT_EQ(Bound(c), ClipEntry(kRest));
    EXPECT_EQ(c->armed, 0);
}

TEST_F(SideModelTest, ThreeMaterialsWriteThreeWeightsAndTheRecordTheModelAndFade) {
    FourClipModel(3, 2);
    auto c = Make(0);
    // Named materials drive the weight entry of their name; the unnamed one none.
    const GuestPtr<WeightTable> weights(c->weights);
    const uint32_t materials = ModelResourcePtr(g_side_model)->materials;
    // The entries are 8 bytes apart with the name address at offset 4, and entry i belongs to
    // material i. The name address is the first word of the material, as Model wrote it.
    EXPECT_EQ(Load32(uint32_t(weights->entries) + 4), Load32(materials));
    EXPECT_EQ(Load32(uint32_t(weights->entries) + 8 + 4), 0u);
    EXPECT_EQ(Load32(uint32_t(weights->entries) + 16 + 4), Load32(materials + 2 * sizeof(Material)));

    Fill(c->base.slot, 0, sizeof(BlendedModelFrame));
    // The weight after the third is seeded with 7, so the check below shows that only as many
    // weights are written as the model has materials.
    GuestPtr<BlendedModelFrame>(Buffer(c->base.slot))->weights[3] = 7.0f;
    State(c, 0.75f, 0);
    auto frame = Frame(c, 0.1f);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(float(frame->weights[i]), 1.0f) << i;
    EXPECT_EQ(float(frame->weights[3]), 7.0f);
    // The fade value goes into the record unchanged, whether or not it is low enough to switch the
    // clip.
    EXPECT_EQ(float(frame->partParameter), 0.75f);
    // Scale 1.0 then the translation to (1, 2, 3).
    EXPECT_EQ(float(frame->root.m[0]), 1.0f);
    // The translation sits in elements 12 to 14 and comes from the first three position values
    // that State passes.
    EXPECT_EQ(float(frame->root.m[12]), 1.0f);
    EXPECT_EQ(float(frame->root.m[13]), 2.0f);
    EXPECT_EQ(float(frame->root.m[14]), 3.0f);
    // Bone 1 is the last of the two, and its stamp equals the latest evaluation, so the frame
    // publishes the pose it has just computed and not an older one.
    EXPECT_EQ(Stamp(frame.At(&BlendedModelFrame::bones).address(), 1), float(test::g_pose_evaluations));
}

// Six materials and seven bones both exceed the record. The load still succeeds, and the copy is
// cut for each of them separately.
TEST_F(SideModelTest, AModelBeyondTheRecordIsReportedAndCopiedOnlyAsFarAsItHolds) {
    FourClipModel(6, 7);
    // Counted before Make, because both reports are raised while the model is loaded and not when
    // a frame is published.
    const size_t before = ReportCount();
    auto c = Make(0, 2 * sizeof(BlendedModelFrame));
    EXPECT_EQ(ReportCount(), before + 2);  // materials and bones
    Fill(c->base.slot, 0xAB, 2 * sizeof(BlendedModelFrame));
    State(c, 1.0f, 0);
    auto frame = Frame(c, 0.1f);
    EXPECT_EQ(float(frame->weights[3]), 1.0f);
    EXPECT_EQ(Stamp(frame.At(&BlendedModelFrame::bones).address(), 4), float(test::g_pose_evaluations));
    // The second half of the doubled slot must keep its fill, which shows that neither the weights
    // nor the bones run past the record.
    for (uint32_t i = sizeof(BlendedModelFrame); i < 2 * sizeof(BlendedModelFrame); ++i)
        ASSERT_EQ(Load8(frame.address() + i), 0xAB) << i;
}

// Without a model the controller has no pose and no player, yet it is registered for its side and
// publishes its fade. The low fade and raised trigger also send the clip script through the case
// of a missing player.
TEST_F(SideModelTest, AFailedLoadStillPublishesWithoutAnimating) {
    g_side_model = 0;
    auto c = Make(1);
    EXPECT_EQ(uint32_t(c->pose), 0u);
    EXPECT_EQ(uint32_t(c->player), 0u);
    EXPECT_EQ(RegisteredSideModel(1).address(), c.address());
    State(c, 0.1f, 1);
    auto frame = Frame(c, 0.1f);
    EXPECT_TRUE(Written(c->base.slot));
    EXPECT_EQ(float(frame->partParameter), 0.1f);
    EXPECT_EQ(test::g_pose_evaluations, 0);
}

// Clips are found by name and not by position: the follow clip is index 3 by name but stands at
// position 1 in this model. A name that the model lacks leaves a 0 in namedClips.
TEST_F(SideModelTest, AModelWithFewerClipsStillFindsEveryNamedOne) {
    Model(1, 1, {{Name(kRest), 1.0f}, {Name(kFollow), 1.0f}});
    auto c = Make(0);
    EXPECT_EQ(Load32(uint32_t(c->namedClips) + 4 * kRest), ClipEntry(kRest));
    EXPECT_EQ(Load32(uint32_t(c->namedClips) + 4 * kFollow), ClipEntry(static_cast<Named>(1)));
    EXPECT_EQ(Load32(uint32_t(c->namedClips) + 4 * kRise), 0u);
}

TEST_F(SideModelTest, TheRegistryForwardsToEachSideAndForgetsADestroyedModel) {
    FourClipModel();
    // Taken after the model exists and before either controller does. The last check can then
    // require that everything the controllers allocated is freed, except for the two slots with
    // three blocks each.
    const uint32_t baseline = heap().bytes_in_use();
    auto side0 = Make(0);
    auto side1 = Make(1);
    ForwardToSideModel(guest(), 1, 5.0f, 6.0f, 7.0f, 8.0f, 1, 0.25f, 1, 2.0f);
    EXPECT_EQ(float(side1->position[0]), 5.0f);
    EXPECT_EQ(float(side1->position[3]), 8.0f);
    EXPECT_EQ(side1->spareFlag, 1);
    EXPECT_EQ(float(side1->fadeValue), 0.25f);
    EXPECT_EQ(side1->trigger, 1);
    EXPECT_EQ(float(side1->fadeReference), 2.0f);
    // The values sent to side 1 must not reach side 0, which still has its initial fade of 0.
    EXPECT_EQ(float(side0->fadeValue), 0.0f);

    // Destroying a controller has to clear its own registry entry, or later forwards would reach
    // freed memory. The entry of the other side must stay.
    DestroyPresentationController(guest(), PresentationControllerPtr(side1.address()));
    EXPECT_EQ(RegisteredSideModel(1).address(), 0u);
    EXPECT_EQ(RegisteredSideModel(0).address(), side0.address());
    // A side without a model is skipped; one outside 0 and 1 is reported.
    ForwardToSideModel(guest(), 1, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0, 0.0f);
    ClearReports();
    ForwardToSideModel(guest(), 2, 0.0f, 0.0f, 0.0f, 0.0f, 0, 0.0f, 0, 0.0f);
    RegisterSideModel(guest(), -1, side0);
    // One report comes from forwarding to side 2 and one from registering side -1; neither call
    // may touch the two valid entries.
    EXPECT_EQ(ReportCount(), 2u);

    DestroyPresentationController(guest(), PresentationControllerPtr(side0.address()));
    EXPECT_EQ(RegisteredSideModel(0).address(), 0u);
    // The two render slots stay the table's.
    EXPECT_EQ(heap().bytes_in_use(), baseline + 2 * 3 * heap().BlockSize(Buffer(side0->base.slot)));
}

}  // namespace
