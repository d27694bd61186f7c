/*
 * Checks the commit that brings the platform's state up to date before a draw. A test makes a
 * description current, may set a pending lighting record, commits, and then reads the device's
 * counters and the commands the recorder saw. The repeated theme is that unchanged shaders and
 * lighting cost no platform calls, while a real change is counted once. The tests also cover
 * detaching descriptions, registering them by key and binding effects.
 */
#include "generated/default/gfx/draw_state.h"

#include <gtest/gtest.h>

#include "generated/default/models/scene_light.h"
#include "tests/gfx/gfx_draw_fixture.h"

namespace {

using namespace title;
using pgl::Op;

class DrawStateCommit : public test::GfxDrawFixture {
  protected:
    // Gives a record in its reset state with at most one light, in slot 0. Two calls with the same
    // light give equal contents at different addresses, which the comparison tests depend on.
    GuestPtr<DrawStateRecord> Record(uint32_t light = 0) {
        auto r = New<DrawStateRecord>();
        ResetLightingState(guest(), r);
        r->lights[0] = light;
        return r;
    }
    // The red value goes to index 1 of colourA.
    GuestPtr<SceneLight> Light(int32_t kind, float red) {
        auto l = New<SceneLight>();
        l->kind = kind;
        l->colourA[1] = red;
        return l;
    }
    uint32_t Changes() { return device_->drawStateChanges; }
};

TEST_F(DrawStateCommit, WithoutADescriptionOrWithSelectorZeroNothingIsDrawn) {
    // No description has been made current yet, so this first commit has nothing to work with and
    // returns 0.
    EXPECT_EQ(GfxCommitDrawState(guest()), 0u);
    auto d = Description(1, 1);
    d->passSelector = 0;
    MakeCurrent(d);
    // Making a description current may issue commands of its own. Clearing the log leaves just
    // those of the commit.
    recorder().ClearLog();
    EXPECT_EQ(GfxCommitDrawState(guest()), 0u);
    EXPECT_TRUE(recorder().Commands().empty());
}

TEST_F(DrawStateCommit, AnEqualRecordIsNotAppliedAgain) {
    auto d = Description(1, 1);
    MakeCurrent(d);
    auto light = Light(1, 0.5f);
    auto first = Record(light.address());
    device_->pendingDrawState = first.address();
    EXPECT_EQ(GfxCommitDrawState(guest()), 1u);
    EXPECT_EQ(Changes(), 1u);
    EXPECT_EQ(uint32_t(device_->appliedDrawStateSource), first.address());

    // Another record with the same contents, and one differing only in its
    // trailing floats: neither is applied.
    auto same = Record(light.address());
    auto trailing = Record(light.address());
    for (auto& v : trailing->slot_values) v = 9.0f;
    for (auto record : {same, trailing}) {
        recorder().ClearLog();
        device_->pendingDrawState = record.address();
        EXPECT_EQ(GfxCommitDrawState(guest()), 1u);
        EXPECT_EQ(Changes(), 1u);
        EXPECT_TRUE(recorder().Commands().empty()) << "no platform call for an unchanged state";
    }

    // A light that differs in what its kind uses is a change.
    auto brighter = Record(Light(1, 0.75f).address());
    device_->pendingDrawState = brighter.address();
    GfxCommitDrawState(guest());
    EXPECT_EQ(Changes(), 2u);
}

TEST_F(DrawStateCommit, NoPendingRecordAfterOneCountsOneChangeAndZeroPasses) {
    MakeCurrent(Description(1, 1));
    device_->pendingDrawState = Record(Light(2, 1.0f).address()).address();
    GfxCommitDrawState(guest());
    ASSERT_EQ(Changes(), 1u);
    // A nonzero pass count is planted so that its reset to 0 by the commit can be seen.
    device_->passCount = 3u;
    device_->pendingDrawState = 0u;
    recorder().ClearLog();
    GfxCommitDrawState(guest());
    EXPECT_EQ(Changes(), 2u);
    EXPECT_EQ(uint32_t(device_->passCount), 0u);
    EXPECT_EQ(Uploads().size(), 4u) << "the default lighting registers, pixel and vertex";
    // Going from a record to none counted as one change. Staying without one is no further change,
    // so the count remains 2.
    GfxCommitDrawState(guest());
    GfxCommitDrawState(guest());
    EXPECT_EQ(Changes(), 2u);
}

TEST_F(DrawStateCommit, WithoutOptionBytesTheRecordIsNotLookedAt) {
    // Both option bytes are 0, so the pending record is ignored and no change is counted, but the
    // shaders are still set.
    MakeCurrent(Description(0, 0));
    device_->pendingDrawState = Record().address();
    GfxCommitDrawState(guest());
    EXPECT_EQ(Changes(), 0u);
    EXPECT_EQ(Count(Op::kSetVertexShader), 1u);
    EXPECT_EQ(Count(Op::kSetPixelShader), 1u);
}

TEST_F(DrawStateCommit, ShadersChangeOnlyWhenTheRecordsDo) {
    auto a = Description();
    MakeCurrent(a);
    GfxCommitDrawState(guest());
    GfxCommitDrawState(guest());
    // The first commit counts the vertex and the pixel shader separately, giving 2, and the second
    // commit adds nothing.
    EXPECT_EQ(uint32_t(device_->shaderChanges), 2u);
    auto b = Description(a->vertexShader, Shader(0).address(), 0, 0);
    MakeCurrent(b);
    GfxCommitDrawState(guest());
    EXPECT_EQ(uint32_t(device_->shaderChanges), 3u) << "only the pixel shader differs";
    EXPECT_EQ(Count(Op::kSetVertexShader), 1u);
    EXPECT_EQ(Count(Op::kSetPixelShader), 2u);
}

TEST_F(DrawStateCommit, AShaderThatFailedToLoadMeansNoShader) {
    // A shader address of 0 is what a failed load leaves in the description. The commit still
    // succeeds and binds no vertex shader, without a report.
    auto d = Description(0, Shader(0).address(), 0, 0);
    MakeCurrent(d);
    EXPECT_EQ(GfxCommitDrawState(guest()), 1u);
    EXPECT_EQ(recorder().Device(ThePlatformDevice())->vertex_shader, 0u);
    EXPECT_EQ(ReportCount(), 0u);
    // A record of the wrong kind is reported and binds no shader either.
    auto wrong = Description(Shader(0).address(), d->pixelShader, 0, 0);
    MakeCurrent(wrong);
    EXPECT_EQ(GfxCommitDrawState(guest()), 1u);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_EQ(recorder().Device(ThePlatformDevice())->vertex_shader, 0u);
}

TEST_F(DrawStateCommit, ANegativeSelectorIsRefused) {
    auto d = Description();
    // Refusal comes with one report and before a platform command is issued.
    d->passSelector = -1;
    MakeCurrent(d);
    recorder().ClearLog();
    EXPECT_EQ(GfxCommitDrawState(guest()), 0u);
    EXPECT_EQ(ReportCount(), 1u);
    EXPECT_TRUE(recorder().Commands().empty());
}

TEST_F(DrawStateCommit, ADescriptionDrawnWithThisFrameCannotBeDetached) {
    auto d = Description();
    MakeCurrent(d);
    GfxCommitDrawState(guest());
    // The commit stamps the description with the current frame. While the two stamps are equal the
    // detach returns 0 and changes nothing; once the frame stamp moves on by one it succeeds and
    // clears the current description.
    EXPECT_EQ(uint32_t(d->stamp), uint32_t(device_->frameStamp));
    EXPECT_EQ(GfxDetachDrawDescription(guest(), d), 0u);
    EXPECT_EQ(uint32_t(device_->currentDrawDesc), d.address());
    device_->frameStamp = uint32_t(device_->frameStamp) + 1;
    EXPECT_EQ(GfxDetachDrawDescription(guest(), d), 1u);
    EXPECT_EQ(uint32_t(device_->currentDrawDesc), 0u);
}

TEST_F(DrawStateCommit, TheFirstRegistrationOfAKeyWins) {
    auto first = Description();
    auto second = Description();
    GfxRegisterDrawDescription(guest(), 5, first);
    GfxRegisterDrawDescription(guest(), 5, second);
    EXPECT_EQ(GfxFindDrawDescription(guest(), 5).address(), first.address());
    EXPECT_FALSE(GfxFindDrawDescription(guest(), 6));
    // Keys 100 to 130 are 31 keys, which with key 5 fill the 32 places. The repeated registration
    // of key 5 took no place of its own, or the last of these would already be reported.
    for (int32_t key = 100; key < 131; ++key) GfxRegisterDrawDescription(guest(), key, second);
    EXPECT_EQ(ReportCount(), 0u);
    GfxRegisterDrawDescription(guest(), 200, second);
    EXPECT_EQ(ReportCount(), 1u) << "the 33rd key does not fit";
    EXPECT_FALSE(GfxFindDrawDescription(guest(), 200));
}

TEST_F(DrawStateCommit, EveryBindAppliesTheEffect) {
    auto effect = Effect();
    device_->frameStamp = 70u;
    GfxBindRenderEffect(guest(), GuestPtr<RenderEffect>(effect.address()));
    // Binding the effect that is already bound is not skipped: it is applied again and counted
    // again.
    GfxBindRenderEffect(guest(), GuestPtr<RenderEffect>(effect.address()));
    EXPECT_EQ(uint32_t(effect->applies), 2u);
    EXPECT_EQ(uint32_t(effect->lastBoundFrame), 70u);
    EXPECT_EQ(uint32_t(device_->effectBinds), 2u);
    GfxBindRenderEffect(guest(), GuestPtr<RenderEffect>());
    EXPECT_EQ(uint32_t(device_->currentEffect), 0u);
}

}  // namespace
