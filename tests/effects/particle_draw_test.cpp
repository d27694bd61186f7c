/*
 * Follows particles from the pool to the recorded draw commands: draw order, batching, quad
 * contents and model transforms. A test gives definitions a texture or a model, makes particles
 * live, and then either calls Draw, which publishes the pool and draws the published copy, or
 * hands single particles to the queueing, batch or model functions. Quads collect in one queue
 * filled from both ends, the first batch from slot 2047 down and the second from slot 0 up.
 * Results are read from that queue, the recorder's log and the two lists kept by the fake model
 * draw.
 */
#include "generated/default/effects/particle_draw.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <tuple>
#include <vector>

#include "generated/default/core/math_matrix.h"
#include "generated/default/effects/effects_data.h"
#include "generated/default/effects/particle_draw_data.h"
#include "generated/default/effects/particle_model_draw.h"
#include "generated/default/effects/particle_publish.h"
#include "generated/default/effects/particle_quads.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/models/model_draw.h"
#include "generated/default/models/model_instance.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/presentation/presentation_utilities.h"
#include "runtime/cpu/function_table.h"
#include "tests/gfx/gfx_draw_fixture.h"

namespace {

using namespace title;
using namespace title::effects_data;
using test::GfxDrawFixture;

std::vector<uint32_t> g_models_drawn;
// Runs parallel to g_models_drawn: entry i is the root the pose held when model i was drawn.
std::vector<std::array<float, 16>> g_roots_drawn;

void FakeDrawModelInstance(Guest&, ModelInstancePtr instance) {
    g_models_drawn.push_back(instance.address());
    // The matrix has to be copied now: particles of one definition share a model instance, and the
    // next of them overwrites its root.
    g_roots_drawn.push_back(LoadMatrix(MatrixPtr(uint32_t(instance->pose) + offsetof(SkeletonPose, root))));
}
TITLE_FUNCTION_SYNTHETIC(FakeDrawModelInstance);
// Does nothing, because the poses made by GiveModel are bare blocks with no skeleton behind them;
// only the root matters here.
void FakeUpdateSkeletonPose(Guest&, SkeletonPosePtr, uint8_t) {}
TITLE_FUNCTION_SYNTHETIC(FakeUpdateSkeletonPose);

class ParticleDrawTest : public GfxDrawFixture {
  protected:
    ParticleDrawTest() {
        // Brings each pool slot to its constructed state, so that only particles passed to Live
        // can be drawn.
        for (int32_t i = 0; i < kMaxParticles; ++i) ConstructParticle(guest(), GetParticle(guest(), i));
        for (uint32_t i = 0; i < uint32_t(kMaxParticleDefinitions); ++i) {
            // Both tables hold one 4-byte guest pointer per definition, and 0 means the definition
            // has none. Clearing them makes each definition undrawable until a test fills it in.
            Store32(kParticleDefinitionModels + 4 * i, 0);
            Store32(kParticleDefinitionResources + 4 * i, 0);
        }
        tinted_ = Description();
        plain_ = Description();
        // The order matters: entry 0 serves particles with hasTint set and entry 1 those without.
        Store32(kParticleTextures + 0, tinted_.address());
        Store32(kParticleTextures + 4, plain_.address());
        AllocateParticleQuadQueue(guest());
        // The replaced entries are kept, since the destructor has to put them back into the
        // function table.
        real_draw_ = tern::runtime::OverrideFunction(GuestAddressOf<&DrawModelInstance>(),
                                                     &TranslatedEntry<&FakeDrawModelInstance>);
        real_update_ = tern::runtime::OverrideFunction(GuestAddressOf<&UpdateSkeletonPose>(),
                                                       &TranslatedEntry<&FakeUpdateSkeletonPose>);
        g_models_drawn.clear();
        g_roots_drawn.clear();
    }
    ~ParticleDrawTest() override {
        tern::runtime::OverrideFunction(GuestAddressOf<&DrawModelInstance>(), real_draw_);
        tern::runtime::OverrideFunction(GuestAddressOf<&UpdateSkeletonPose>(), real_update_);
        // Pairs with AllocateParticleQuadQueue in the constructor.
        FreeParticleQuadQueue(guest());
    }

    // The quad code derives its aspect from these two numbers.
    GuestPtr<TextureResource> Texture(uint32_t width, uint32_t height) {
        auto t = New<TextureResource>();
        t->width = width;
        t->height = height;
        return t;
    }
    void GiveTexture(int32_t definition, GuestPtr<TextureResource> t) {
        // A null pointer stores 0 and so takes the texture away again.
        Store32(kParticleDefinitionResources + 4 * uint32_t(definition), t.address());
    }
    ModelInstancePtr GiveModel(int32_t definition) {
        auto model = New<ModelInstance>();
        // The pose needs a block of its own, because the draw writes the root there and the fake
        // reads it back.
        model->pose = New<SkeletonPose>().address();
        Store32(kParticleDefinitionModels + 4 * uint32_t(definition), model.address());
        return model;
    }
    // Sets what a particle needs to be drawn: active, aliveMark and updatedOnce. Scale, spawn
    // value, fade and tint are all 1, so a test sees only the factor it changes.
    ParticlePtr Live(int32_t index, int32_t definition) {
        ParticlePtr p = GetParticle(guest(), index);
        p->active = 1;
        p->aliveMark = 1;
        p->updatedOnce = 1;
        p->definitionIndex = definition;
        p->scale = 1.0f;
        p->spawnValue = 1.0f;
        p->fade = 1.0f;
        for (auto& t : p->tint) t = 1.0f;
        p->position[3] = 1.0f;
        return p;
    }
    void Draw() {
        // DrawParticles reads the published copy, so without this step it would miss the particles
        // just made live. The log is cleared afterwards to hold only the draw's own commands.
        PublishParticlePool();
        recorder().ClearLog();
        DrawParticles(guest());
    }
    std::vector<int32_t> Order() {
        const ParticleDrawTables& t = TheParticleDrawTables();
        // Only the first `drawable` entries belong to this frame.
        return {t.order.begin(), t.order.begin() + t.drawable};
    }
    // Each quad run is one kDrawPrimitiveUP command, with the vertex count in args[1] and the
    // address of the vertices in args[2].
    std::vector<pgl::Command> Draws() {
        std::vector<pgl::Command> out;
        for (auto& c : recorder().Commands())
            if (c.op == pgl::Op::kDrawPrimitiveUP) out.push_back(c);
        return out;
    }
    GuestPtr<ParticleQuadVertex> Slot(int32_t slot) { return ParticleQuadSlot(slot); }

    GuestPtr<DrawDescription> tinted_, plain_;
    PPCFunc* real_draw_ = nullptr;
    PPCFunc* real_update_ = nullptr;
};

// The draw order ------------------------------------------------------------------------

TEST_F(ParticleDrawTest, ModelParticlesComeFirstThenQuadsEachByDefinitionThenIndex) {
    const auto tex = Texture(64, 64);
    GiveTexture(2, tex);
    GiveTexture(5, tex);
    const ModelInstancePtr model = GiveModel(7);
    GiveTexture(7, tex);  // a model and a texture: drawn as a model only
    Live(0, 5);
    Live(1, 7);
    Live(2, 2);
    Live(3, 5);
    Live(4, 7);
    Live(5, 9)->active = 1;  // definition 9 has neither: not drawable
    Live(6, 2)->updatedOnce = 0;
    Live(7, 2)->aliveMark = 0;
    // A negative index names no definition; the particle must be skipped before the index reaches
    // the tables.
    Live(8, -1);
    Draw();
    // Definition 7 has a model, so particles 1 and 4 lead. The quads follow by definition:
    // particle 2 of definition 2, then 0 and 3 of definition 5.
    EXPECT_EQ(Order(), (std::vector<int32_t>{1, 4, 2, 0, 3}));
    EXPECT_EQ(g_models_drawn, (std::vector<uint32_t>{model.address(), model.address()}));
    const ParticleQuadQueue& q = TheParticleQuadQueue();
    // None of the particles asks for the second batch, so the three quads are all at the high end.
    EXPECT_EQ(q.countHigh, 3);
    EXPECT_EQ(q.countLow, 0);
}

TEST_F(ParticleDrawTest, WithNoLiveParticleOnlyTheCommonStateIsSet) {
    // Switched on beforehand, so that finding it off below proves the draw cleared it.
    device_->renderFlags = uint32_t(device_->renderFlags) | kRenderFlagDepthWrite;
    Draw();
    EXPECT_TRUE(Order().empty());
    EXPECT_TRUE(Draws().empty());
    EXPECT_EQ(TheParticleQuadQueue().countHigh, 0);
    EXPECT_EQ(TheParticleQuadQueue().countLow, 0);
    const uint32_t flags = device_->renderFlags;
    EXPECT_NE(flags & kRenderFlagAlphaBlend, 0u);
    EXPECT_NE(flags & kRenderFlagNoCull, 0u);
    EXPECT_EQ(flags & kRenderFlagDepthWrite, 0u);
    EXPECT_EQ(uint32_t(device_->pendingDrawState), 0u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(float(device_->modulateColor[i]), 1.0f);
}

TEST_F(ParticleDrawTest, ReadsThePublishedCopyNotTheLivePool) {
    GiveTexture(1, Texture(64, 64));
    Live(0, 1);
    // Published by hand, because Draw would publish again and pick up the second particle as well.
    PublishParticlePool();
    Live(1, 1);  // spawned after the publish: not in this frame
    recorder().ClearLog();
    DrawParticles(guest());
    EXPECT_EQ(Order(), (std::vector<int32_t>{0}));
}

// Batches -------------------------------------------------------------------------------

struct BatchCase {
    const char* name;
    std::vector<int> textures;  // per queued particle, first batch, in queueing order
    // One entry per draw, in drawing order, at 6 vertices a particle.
    std::vector<uint32_t> vertex_counts;
    size_t binds;
};

class ParticleBatchTest : public ParticleDrawTest, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(ParticleBatchTest, OneDrawPerRunOfEqualTexture) {
    const BatchCase& c = GetParam();
    // Equal in size but separate objects, so a run can only be split by which texture it is.
    const GuestPtr<TextureResource> textures[2] = {Texture(64, 64), Texture(64, 64)};
    GiveTexture(0, textures[0]);
    GiveTexture(1, textures[1]);
    for (size_t i = 0; i < c.textures.size(); ++i)
        QueueParticleQuadOf(guest(), *Live(int32_t(i), c.textures[i]));
    recorder().ClearLog();
    DrawParticleQuadBatches(guest());
    std::vector<uint32_t> counts;
    // Draw order is the reverse of queueing order: AAB fills slots 2047, 2046 and 2045, and
    // drawing goes upward from 2045, which gives 6 vertices for B and then 12 for the two A.
    for (auto& d : Draws()) counts.push_back(d.args[1]);
    EXPECT_EQ(counts, c.vertex_counts);
    EXPECT_EQ(Count(pgl::Op::kSetTexture), c.binds);
}

// ABA needs three draws because only neighbouring slots are merged. Queueing sorted by definition,
// as DrawParticles does it, is what brings equal textures together.
INSTANTIATE_TEST_SUITE_P(
    Runs, ParticleBatchTest,
    ::testing::Values(BatchCase{"AAB", {0, 0, 1}, {6, 12}, 2},  // slot 2045 (B) draws first
                      BatchCase{"ABA", {0, 1, 0}, {6, 6, 6}, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ParticleDrawTest, ATextureAlreadyBoundIsNotBoundAgainAndAFullHighBatchCoversTheQueue) {
    const auto tex = Texture(64, 64);
    GiveTexture(0, tex);
    for (int32_t i = 0; i < kMaxParticles; ++i) QueueParticleQuadOf(guest(), *Live(i, 0));
    EXPECT_EQ(TheParticleQuadQueue().countHigh, 2048);
    // Bound before the log is cleared, so any kSetTexture counted below would be a needless second
    // bind.
    GfxSetTexture(guest(), tex, 0);
    recorder().ClearLog();
    DrawParticleQuadBatches(guest());
    const auto draws = Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].args[1], 2048u * 6);
    // The high end has grown all the way down, so the single run starts at slot 0 and has 2048 x 6
    // = 12288 vertices.
    EXPECT_EQ(draws[0].args[2], Slot(0).address());
    EXPECT_EQ(Count(pgl::Op::kSetTexture), 0u);
}

TEST_F(ParticleDrawTest, SecondBatchFillsFromSlotZeroAndARunUsesItsFirstSlotsObject) {
    GiveTexture(0, Texture(64, 64));
    ParticlePtr a = Live(0, 0);
    a->secondBatch = 1;
    // The two particles share a texture but differ in hasTint, so their slots hold different draw
    // objects.
    a->hasTint = 0;
    ParticlePtr b = Live(1, 0);
    b->secondBatch = 1;
    b->hasTint = 1;
    QueueParticleQuadOf(guest(), *a);
    QueueParticleQuadOf(guest(), *b);
    const ParticleQuadQueue& q = TheParticleQuadQueue();
    EXPECT_EQ(q.countLow, 2);
    EXPECT_EQ(q.secondTextures[0], plain_.address());
    EXPECT_EQ(q.secondTextures[1], tinted_.address());
    recorder().ClearLog();
    DrawParticleQuadBatches(guest());
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_EQ(Draws()[0].args[1], 12u);
    // Runs are split by texture alone, so both quads form one draw of 12 vertices and use the
    // object of slot 0, plain_, although slot 1 holds tinted_.
    EXPECT_EQ(uint32_t(device_->currentDrawDesc), plain_.address());
    EXPECT_NE(uint32_t(device_->renderFlags) & kRenderFlagBlendAdditive, 0u);
}

// Quad contents -------------------------------------------------------------------------

TEST_F(ParticleDrawTest, AspectIsTheIntegerRatioOfTheTexture) {
    // The division drops the fraction: 100 / 64 gives 1, and 64 / 128 gives 0, which leaves the
    // quad without width. A height of 0 or a missing texture counts as 1.
    struct Case {
        uint32_t width, height;
        bool texture;
        float aspect;
    } cases[] = {
        {256, 64, true, 4}, {100, 64, true, 1}, {64, 128, true, 0}, {64, 0, true, 1}, {0, 0, false, 1}};
    const float lo = LoadF32(kParticleQuadLow), hi = LoadF32(kParticleQuadHigh);
    int32_t index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        GiveTexture(0, c.texture ? Texture(c.width, c.height) : GuestPtr<TextureResource>());
        ParticlePtr p = Live(index++, 0);
        // With this set the corners are stored as offsets; a world quad would have 0 in offsetU.
        p->fixedOrientation = 1;
        // Rewinding the count makes each case write slot 2047 again.
        TheParticleQuadQueue().countHigh = 0;
        QueueParticleQuadOf(guest(), *p);
        EXPECT_FLOAT_EQ(Slot(2047)[0].offsetU, c.aspect * lo);
        EXPECT_FLOAT_EQ(Slot(2047)[1].offsetU, c.aspect * hi);
    }
}

TEST_F(ParticleDrawTest, ScreenFacingQuadCarriesRotatedCornerOffsetsAtThePosition) {
    GiveTexture(0, Texture(128, 64));  // aspect 2
    const float lo = LoadF32(kParticleQuadLow), hi = LoadF32(kParticleQuadHigh);
    ParticlePtr p = Live(0, 0);
    p->fixedOrientation = 1;
    p->scale = 2.0f;
    p->spawnValue = 1.5f;  // size 3
    p->position[0] = 1.0f;
    p->position[1] = 2.0f;
    p->position[2] = 3.0f;
    struct Case {
        // The values of a and b match size x (cos + sin) and size x (cos - sin): 3 and 3 at angle
        // 0, 3 and -3 at a quarter turn.
        float angle, a, b;
    } cases[] = {{0.0f, 3.0f, 3.0f}, {1.5707964f, 3.0f, -3.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.angle);
        p->rotation[2] = c.angle;
        TheParticleQuadQueue().countHigh = 0;
        QueueParticleQuadOf(guest(), *p);
        const GuestPtr<ParticleQuadVertex> v = Slot(2047);
        // The factor 2 is the aspect. It stays on the U offset at both angles, so it is applied
        // after the rotation.
        const float expected[6][2] = {{2 * lo * c.a, lo * c.b}, {2 * hi * c.b, lo * c.a},
                                      {2 * hi * c.a, hi * c.b}, {2 * lo * c.a, lo * c.b},
                                      {2 * hi * c.a, hi * c.b}, {2 * lo * c.b, hi * c.a}};
        // Two triangles share a diagonal: vertices 3 and 4 repeat 0 and 2.
        const float tex[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
        for (int k = 0; k < 6; ++k) {
            EXPECT_NEAR(v[k].offsetU, expected[k][0], 1e-5f) << k;
            EXPECT_NEAR(v[k].offsetV, expected[k][1], 1e-5f) << k;
            // All six vertices carry the particle's own position; its size is only in the offsets.
            EXPECT_EQ(float(v[k].x), 1.0f);
            EXPECT_EQ(float(v[k].y), 2.0f);
            EXPECT_EQ(float(v[k].z), 3.0f);
            EXPECT_EQ(float(v[k].texU), tex[k][0]);
            EXPECT_EQ(float(v[k].texV), tex[k][1]);
        }
    }
}

TEST_F(ParticleDrawTest, WorldQuadCornersGoThroughScaleRotationAndPosition) {
    GiveTexture(0, Texture(64, 64));
    const float lo = LoadF32(kParticleQuadLow), hi = LoadF32(kParticleQuadHigh);
    ParticlePtr p = Live(0, 0);
    p->scale = 2.0f;
    p->rotation[0] = 0.3f;
    p->rotation[1] = -0.4f;
    p->rotation[2] = 0.5f;
    p->position[0] = 5.0f;
    p->position[1] = 6.0f;
    p->position[2] = 7.0f;
    QueueParticleQuadOf(guest(), *p);

    // Vectors take 16 bytes of guest memory and matrices 64, since the functions called below work
    // on guest addresses.
    const FloatPtr s(Alloc(16)), a(Alloc(16)), t(Alloc(16)), corner(Alloc(16)), out(Alloc(16));
    const MatrixPtr m(Alloc(64));
    for (int i = 0; i < 4; ++i) {
        s[i] = i < 3 ? 2.0f : 1.0f;
        a[i] = float(p->rotation[i]);
        t[i] = float(p->position[i]);
    }
    // With a null middle matrix this is scale, then rotation, then translation.
    ComposeScaleRotateTranslate(guest(), m, s, a, t, MatrixPtr());
    const float xy[6][2] = {{lo, lo}, {hi, lo}, {hi, hi}, {lo, lo}, {hi, hi}, {lo, hi}};
    const GuestPtr<ParticleQuadVertex> v = Slot(2047);
    for (int k = 0; k < 6; ++k) {
        corner[0] = xy[k][0];
        corner[1] = xy[k][1];
        corner[2] = 0.0f;
        corner[3] = 1.0f;
        Vec3TransformPoint(guest(), out, m, corner);
        // Compared exactly, so the draw must do its arithmetic in the same order as this
        // reference.
        EXPECT_EQ(float(v[k].x), float(out[0])) << k;
        EXPECT_EQ(float(v[k].y), float(out[1])) << k;
        EXPECT_EQ(float(v[k].z), float(out[2])) << k;
        // The corners are already in the position, so any offset left here would move them a
        // second time.
        EXPECT_EQ(float(v[k].offsetU), 0.0f);
        EXPECT_EQ(float(v[k].offsetV), 0.0f);
    }
    // The corners are not simply translated: the rotation moved them.
    EXPECT_NE(float(v[0].z), 7.0f);
}

TEST_F(ParticleDrawTest, ColourAndSecondObjectFollowBatchAndTint) {
    GiveTexture(0, Texture(64, 64));
    struct Case {
        uint8_t second, hasTint;
        // Alpha is fade x tint[0], 0.5 x 0.5 = 0.25. A second-batch particle without a tint uses
        // the fade alone, 0.5, with white; a first-batch one applies its tint whatever hasTint
        // says.
        float alpha, red;
        uint32_t object_index;
    } cases[] = {
        {0, 0, 0.25f, 0.5f, 1}, {0, 1, 0.25f, 0.5f, 0}, {1, 0, 0.5f, 1.0f, 1}, {1, 1, 0.25f, 0.5f, 0}};
    int32_t index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.second) << int(c.hasTint));
        ParticlePtr p = Live(index++, 0);
        p->secondBatch = c.second;
        p->hasTint = c.hasTint;
        p->fade = 0.5f;
        p->tint[0] = 0.5f;
        p->tint[1] = 0.5f;  // a lit tint, ignored by an untinted second-batch particle
        ParticleQuadQueue& q = TheParticleQuadQueue();
        // Both ends are rewound, so the quad lands in slot 0 for the second batch and in 2047 for
        // the first.
        q.countHigh = q.countLow = 0;
        QueueParticleQuadOf(guest(), *p);
        const int32_t slot = c.second ? 0 : 2047;
        const FloatPtr colour(Alloc(16));
        colour[0] = c.alpha;
        colour[1] = c.red;
        colour[2] = c.second && !c.hasTint ? 1.0f : float(p->tint[2]);
        colour[3] = c.second && !c.hasTint ? 1.0f : float(p->tint[3]);
        // Packed by the guest function itself, which keeps the expectation independent of the
        // packed layout.
        const uint32_t packed = PackColorFloat4(guest(), colour);
        for (int k = 0; k < 6; ++k) EXPECT_EQ(uint32_t(Slot(slot)[k].colour), packed);
        EXPECT_EQ(q.secondTextures[size_t(slot)], Load32(kParticleTextures + 4 * c.object_index));
    }
}

// Models --------------------------------------------------------------------------------

class ParticleModelTest : public ParticleDrawTest {
  protected:
    // The product of MatrixSetTransform matrices, left to right.
    std::array<float, 16> Chain(std::initializer_list<std::tuple<int32_t, float, float, float>> steps) {
        const MatrixPtr acc(Alloc(64)), m(Alloc(64)), tmp(Alloc(64));
        MatrixInit(guest(), acc, MatrixModeIdentity);
        for (auto [mode, x, y, z] : steps) {
            MatrixSetTransform(guest(), m, mode, x, y, z);
            // Each step multiplies on the right, and the product goes to tmp so that acc is not
            // overwritten while it is being read.
            MatrixMultiply(guest(), tmp, acc, m);
            *acc = *tmp;
        }
        return LoadMatrix(acc);
    }
    // The chain is associated differently from the draw, so the last bits may differ.
    static void ExpectNear(const std::array<float, 16>& a, const std::array<float, 16>& b) {
        for (int i = 0; i < 16; ++i) EXPECT_NEAR(a[size_t(i)], b[size_t(i)], 1e-5f) << i;
    }
    std::array<float, 16> DrawnRoot(ParticlePtr p) {
        g_roots_drawn.clear();
        DrawParticleModelOf(guest(), *p);
        EXPECT_EQ(g_roots_drawn.size(), 1u);
        // The check above does not stop the test, so an empty list must not be indexed here.
        return g_roots_drawn.empty() ? std::array<float, 16>{} : g_roots_drawn[0];
    }
};

TEST_F(ParticleModelTest, RootTransformForEachOrientation) {
    GiveModel(3);
    ParticlePtr p = Live(0, 3);
    p->scale = 2.0f;
    p->position[0] = 1.0f;
    p->position[1] = 2.0f;
    p->position[2] = 3.0f;
    const float off = LoadF32(kParticleModelFacingOffset);
    // Half the upper limit lies inside the band; its negative, used below, tests the lower side.
    const float inside = LoadF32(kParticleModelBandHigh) * 0.5f;

    // Angles outside the band: each rotation multiplied on the left.
    p->rotation[0] = 0.3f;
    p->rotation[1] = 0.4f;
    p->rotation[2] = 0.5f;
    // Starting from scale x translate, X, Y and Z are put on the left in turn, so Z ends up first
    // in the chain.
    ExpectNear(DrawnRoot(p), Chain({{MatrixModeRotateZ, 0.5f, 0, 0},
                                    {MatrixModeRotateY, 0.4f, 0, 0},
                                    {MatrixModeRotateX, 0.3f, 0, 0},
                                    {MatrixModeScale, 2, 2, 2},
                                    {MatrixModeTranslate, 1, 2, 3}}));
    // Inside the band: scale and translation only.
    p->rotation[0] = inside;
    p->rotation[1] = -inside;
    p->rotation[2] = 0.0f;
    ExpectNear(DrawnRoot(p), Chain({{MatrixModeScale, 2, 2, 2}, {MatrixModeTranslate, 1, 2, 3}}));
    // Fixed orientation: no rotation whatever the angles.
    p->rotation[0] = 0.3f;
    p->fixedOrientation = 1;
    ExpectNear(DrawnRoot(p), Chain({{MatrixModeScale, 2, 2, 2}, {MatrixModeTranslate, 1, 2, 3}}));
    // Facing the velocity: Y, then Z plus the offset, also at angle 0.
    p->faceVelocity = 1;
    // fixedOrientation is still 1 here, so facing the velocity takes precedence over it. Angle 0
    // shows that the offset is added even where the band would have skipped the rotation.
    for (float z : {0.0f, 0.7f}) {
        p->rotation[2] = z;
        // Here the rotations come after the scale, and rotation[0], still 0.3, plays no part.
        ExpectNear(DrawnRoot(p), Chain({{MatrixModeScale, 2, 2, 2},
                                        {MatrixModeRotateY, float(p->rotation[1]), 0, 0},
                                        {MatrixModeRotateZ, z + off, 0, 0},
                                        {MatrixModeTranslate, 1, 2, 3}}));
    }
}

TEST_F(ParticleModelTest, SetsTheFadeColourAndTheModelRenderFlags) {
    GiveModel(3);
    ParticlePtr p = Live(0, 3);
    p->fade = 0.25f;
    p->scale = 0.0f;  // degenerate, still submitted
    // Both flags are set first, so that their absence below shows the model draw clears them.
    device_->renderFlags = uint32_t(device_->renderFlags) | kRenderFlagNoCull | kRenderFlagDepthAlways;
    DrawParticleModelOf(guest(), *p);
    EXPECT_EQ(g_models_drawn.size(), 1u);
    // The fade goes into component 0 only; the other colour components stay at 1.
    EXPECT_EQ(float(device_->modulateColor[0]), 0.25f);
    EXPECT_EQ(float(device_->modulateColor[1]), 1.0f);
    const uint32_t flags = device_->renderFlags;
    EXPECT_EQ(flags & (kRenderFlagNoCull | kRenderFlagDepthAlways), 0u);
    // Models write depth, whereas the common particle state switches depth writes off.
    EXPECT_NE(flags & kRenderFlagDepthWrite, 0u);
}

TEST_F(ParticleModelTest, ComposeWithANullMiddleIsScaleRotateTranslate) {
    const FloatPtr s(Alloc(16)), a(Alloc(16)), t(Alloc(16));
    const float sv[4] = {2, 3, 4, 1}, av[4] = {0.1f, 0.2f, 0.3f, 0}, tv[4] = {5, 6, 7, 1};
    for (int i = 0; i < 4; ++i) {
        s[i] = sv[i];
        a[i] = av[i];
        t[i] = tv[i];
    }
    const MatrixPtr out(Alloc(64));
    EXPECT_EQ(ComposeScaleRotateTranslate(guest(), out, s, a, t, MatrixPtr()).address(), out.address());
    // Exact equality works because both sides multiply from left to right, unlike the root
    // transforms compared with ExpectNear.
    EXPECT_EQ(LoadMatrix(out), Chain({{MatrixModeScale, 2, 3, 4},
                                      {MatrixModeRotateXYZ, 0.1f, 0.2f, 0.3f},
                                      {MatrixModeTranslate, 5, 6, 7}}));
    // A middle matrix sits between the rotation and the translation.
    const MatrixPtr middle(Alloc(64));
    // A scale shows which side of the translation the middle matrix is on: after it, the offset 5,
    // 6, 7 would become 10, 12, 14.
    MatrixSetTransform(guest(), middle, MatrixModeScale, 2, 2, 2);
    ComposeScaleRotateTranslate(guest(), out, s, a, t, middle);
    EXPECT_EQ(LoadMatrix(out), Chain({{MatrixModeScale, 2, 3, 4},
                                      {MatrixModeRotateXYZ, 0.1f, 0.2f, 0.3f},
                                      {MatrixModeScale, 2, 2, 2},
                                      {MatrixModeTranslate, 5, 6, 7}}));
}

}  // namespace
