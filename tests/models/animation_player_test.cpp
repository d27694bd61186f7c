// Animation players: key search from the cursor, per-channel wrapping, the
// played phase, and blending samples into bone nodes and weight tables.

#include "generated/default/models/animation_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/core/alloc.h"
#include "tests/models/pose_fixture.h"

namespace {

using namespace title;

// Guest addresses of two floats the player reads. The fixture fills them with a scale of 2 and a
// threshold of 30, so every player time in these tests doubles on its way to key units: 25 becomes
// 50, 2.5 becomes 5.
constexpr uint32_t kTimeToKeyUnits = 0x820154d4;
constexpr uint32_t kWrapThreshold = 0x82003818;

struct Key {
    int32_t time;
    std::vector<float> values;
};

// One channel as a test writes it down. Each track pairs a pointer to the AnimationChannel member
// it fills with its keys, so Clip needs no code per track kind, and tracks left out stay as New or
// Alloc made them.
struct ChannelSpec {
    int32_t kind;
    std::string name;
    float length;
    std::vector<std::pair<AnimationTrackKeys AnimationChannel::*, std::vector<Key>>> tracks;
};

class AnimationPlayers : public test::PoseFixture {
  protected:
    AnimationPlayers() {
        StoreF32(kTimeToKeyUnits, 2.0f);
        StoreF32(kWrapThreshold, 30.0f);
    }
    // Lays the keys out as the player reads them: an integer time, then the values, all in 4-byte
    // words. The stride comes from the first key, so the list must not be empty and all its keys
    // need the same number of values. With three values a key takes 16 bytes: the second key's
    // time is at a + 16 and its values start at a + 20.
    uint32_t Keys(const std::vector<Key>& keys) {
        const uint32_t stride = uint32_t(keys.front().values.size()) + 1;
        const uint32_t a = Alloc(4 * stride * uint32_t(keys.size()));
        for (size_t i = 0; i < keys.size(); ++i) {
            Store32(a + 4 * stride * uint32_t(i), uint32_t(keys[i].time));
            for (size_t j = 0; j < keys[i].values.size(); ++j)
                StoreF32(a + 4 * stride * uint32_t(i) + 4 + 4 * uint32_t(j), keys[i].values[j]);
        }
        return a;
    }
    AnimationClipPtr Clip(const std::vector<ChannelSpec>& specs) {
        auto clip = New<AnimationClip>();
        clip->channelCount = uint32_t(specs.size());
        // A clip without channels gets no channel array at all; the phase test uses one as its
        // clip without a length.
        if (specs.empty()) return clip;
        AnimationChannelPtr channels(Alloc(uint32_t(specs.size() * sizeof(AnimationChannel))));
        for (size_t i = 0; i < specs.size(); ++i) {
            AnimationChannel& c = *(channels + int32_t(i)).get();
            c.kind = specs[i].kind;
            c.name = GuestText(specs[i].name);
            c.length = specs[i].length;
            // Minus one cannot be mistaken for a bone index, so a fresh channel starts with no
            // bone remembered.
            c.cachedBone = -1;
            for (const auto& [field, keys] : specs[i].tracks) {
                (c.*field).count = int32_t(keys.size());
                (c.*field).keys = Keys(keys);
            }
        }
        clip->channels = channels.address();
        return clip;
    }
    // A pose of root bones named `names`.
    SkeletonPosePtr NamedPose(const std::vector<std::string>& names) {
        auto def = FlatSkeleton(uint32_t(names.size()));
        for (size_t i = 0; i < names.size(); ++i)
            BoneDefinitionPtr(def->bones)[uint32_t(i)].name = GuestText(names[i]);
        return Pose(def);
    }
    AnimationPlayerPtr Player(SkeletonPosePtr pose, uint32_t weights = 0, uint8_t no_wrap = 0) {
        // Tracked memory, because the player's own deleting destructor frees it in the rebinding
        // test.
        AnimationPlayerPtr player(AllocTracked(guest(), sizeof(AnimationPlayer)));
        return ConstructAnimationPlayer(guest(), player, pose, weights, no_wrap);
    }
    // A weight table with entries named `names`, every weight `start`.
    WeightTablePtr Weights(const std::vector<std::string>& names, float start) {
        auto table = New<WeightTable>();
        ConstructWeightTable(guest(), table, int32_t(names.size()));
        for (size_t i = 0; i < names.size(); ++i) {
            SetWeightTableValue(guest(), table, int32_t(i), GuestText(names[i]));
            SetWeightTableWeight(guest(), table, int32_t(i), start);
        }
        return table;
    }
    static float WeightOf(WeightTablePtr table, int32_t i) {
        return GuestPtr<WeightTableEntry>(table->entries)[uint32_t(i)].weight;
    }
    // The pose holds an array of 4-byte node addresses, one per bone. A bone without a node has 0
    // there, which gives a null pointer here.
    static BoneNodePtr Node(SkeletonPosePtr pose, int32_t bone) {
        return BoneNodePtr(Load32(pose->boneNodes + 4 * uint32_t(bone)));
    }
};

TEST_F(AnimationPlayers, KeySearchStartsFromTheCursorAndRestartsBehindIt) {
    const uint32_t keys = Keys({{0, {0}}, {10, {1}}, {20, {2}}});
    struct Case {
        int32_t count, hint;
        float time;
        int32_t lower, upper;
        float fraction;
    };
    // The fraction is the way from the lower key to the upper one: time 12 lies between 10 and 20,
    // so (12 - 10) / 10 = 0.2. A hint past the time (2 for time 5) or a negative one must not
    // spoil the result. At or before the first key, and at or after the last, both indices name
    // that end key and the fraction is 0.
    const Case cases[] = {
        {3, 0, 15.0f, 1, 2, 0.5f},  {3, 2, 5.0f, 0, 1, 0.5f},  {3, 1, 12.0f, 1, 2, 0.2f},
        {3, -7, 15.0f, 1, 2, 0.5f}, {3, 1, -3.0f, 0, 0, 0.0f}, {3, 1, 0.0f, 0, 0, 0.0f},
        {3, 0, 20.0f, 2, 2, 0.0f},  {3, 0, 25.0f, 2, 2, 0.0f}, {1, 0, 50.0f, 0, 0, 0.0f},
    };
    // The cursor word goes both ways: it carries the hint in and the lower index out, so it is set
    // again for each case.
    const GuestPtr<be<int32_t>> cursor(Alloc(8)), upper(cursor.address() + 4);
    const FloatPtr fraction(Alloc(4));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " keys, hint " << c.hint << ", time " << c.time);
        cursor[0] = c.hint;
        // The 2 is the key stride in words, one time and one value. The time passed here is
        // already in key units and is not doubled.
        FindKeyInterval(guest(), keys, 2, c.count, cursor, upper, fraction, c.time);
        EXPECT_EQ(int32_t(cursor[0]), c.lower);
        EXPECT_EQ(int32_t(upper[0]), c.upper);
        EXPECT_EQ(float(fraction[0]), c.fraction);
    }
}

TEST_F(AnimationPlayers, EachChannelWrapsByItsOwnLengthWhenAboveTheThreshold) {
    // Scaled time 50: the channel of length 40 samples at 10; the one of length
    // 20 (below the threshold of 30) is past its last key.
    auto table = Weights({"long", "short"}, 0.0f);
    auto player = Player(NamedPose({}), table.address());
    SetAnimationClip(
        guest(), player,
        Clip({{kChannelWeight, "long", 40.0f, {{&AnimationChannel::weight, {{0, {0}}, {40, {4}}}}}},
              {kChannelWeight, "short", 20.0f, {{&AnimationChannel::weight, {{0, {0}}, {20, {2}}}}}}})
            .address());
    AddAnimationTime(guest(), player, 25.0f);
    EvaluateAnimation(guest(), player, 1.0f);
    // 50 wraps to 10, a quarter of the way from 0 to 4.
    EXPECT_EQ(WeightOf(table, 0), 1.0f);
    // Unwrapped, 50 holds the last key's value, 2. Had this channel wrapped as well, it would
    // sample at 10 and give 1, so the two outcomes cannot be confused.
    EXPECT_EQ(WeightOf(table, 1), 2.0f);
}

TEST_F(AnimationPlayers, ThePhaseWrapsUnlessToldNotToAndIsZeroWithoutALength) {
    const auto clip = Clip({{kChannelWeight, "w", 40.0f, {}}}).address();
    const auto empty = Clip({}).address();
    struct Case {
        uint8_t no_wrap;
        uint32_t clip;
        float phase;
    };
    // Time 25 is 50 key units over a length of 40: 1.25, or 0.25 once wrapped. No clip and a clip
    // without channels both have no length to divide by, and must give 0 with either setting.
    const Case cases[] = {
        {1, clip, 1.25f}, {0, clip, 0.25f}, {0, 0, 0.0f}, {0, empty, 0.0f}, {1, empty, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "no-wrap " << int(c.no_wrap) << " clip " << c.clip);
        auto player = Player(NamedPose({}), 0, c.no_wrap);
        SetAnimationClip(guest(), player, c.clip);
        AddAnimationTime(guest(), player, 25.0f);
        EXPECT_EQ(GetAnimationPhase(guest(), player), c.phase);
    }
}

TEST_F(AnimationPlayers, WeightChannelsWithoutATargetLeaveTheWeightsAlone) {
    const auto clip = Clip({{kChannelWeight, "absent", 10.0f, {{&AnimationChannel::weight, {{0, {0.5f}}}}}}});
    auto table = Weights({"present"}, 0.75f);
    // First a table that lacks the channel's name, then no table at all. The sample of 0.5 differs
    // from the stored 0.75, so a stray write to the entry would show.
    for (uint32_t weights : {table.address(), 0u}) {
        auto player = Player(NamedPose({"present"}), weights);
        SetAnimationClip(guest(), player, clip.address());
        EvaluateAnimation(guest(), player, 1.0f);
        EXPECT_EQ(WeightOf(table, 0), 0.75f);
    }
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(AnimationPlayers, WeightOneReplacesScaleAndTranslationWithTheSample) {
    auto pose = NamedPose({"root", "hip"});
    auto player = Player(pose);
    const std::vector<Key> keys = {{0, {2, 3, 4}}, {10, {4, 5, 6}}};
    SetAnimationClip(guest(), player,
                     Clip({{kChannelTransform,
                            "hip",
                            10.0f,
                            {{&AnimationChannel::scale, keys}, {&AnimationChannel::translation, keys}}}})
                         .address());
    auto node = Node(pose, 1);
    ASSERT_TRUE(node) << "binding makes the node";
    for (int i = 0; i < 3; ++i) {
        // A starting value that no sample produces: if weight one kept part of the old value, the
        // result would miss 3, 4 and 5.
        node->scale[i] = 7.0f;
        node->translation[i] = 7.0f;
    }
    // 2.5 is 5 key units, halfway between the keys, so (2, 3, 4) and (4, 5, 6) give (3, 4, 5).
    AddAnimationTime(guest(), player, 2.5f);
    EvaluateAnimation(guest(), player, 1.0f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(float(node->scale[i]), 3.0f + float(i));
        EXPECT_EQ(float(node->translation[i]), 3.0f + float(i));
    }
    EXPECT_FALSE(Node(pose, 0)) << "only the animated bone has a node";
}

TEST_F(AnimationPlayers, AMatrixTrackAtHalfWeightIsReportedAndStillReplaces) {
    auto pose = NamedPose({"hip"});
    auto player = Player(pose);
    std::vector<float> a(16, 0.0f), b(16, 2.0f);
    SetAnimationClip(
        guest(), player,
        Clip({{kChannelTransform, "hip", 10.0f, {{&AnimationChannel::matrix, {{0, a}, {10, b}}}}}})
            .address());
    AddAnimationTime(guest(), player, 2.5f);
    // Drops whatever building the pose and binding the clip may have reported, so the count below
    // belongs to the evaluation alone.
    ClearReports();
    EvaluateAnimation(guest(), player, 0.5f);
    EXPECT_EQ(ReportCount(), 1u);
    const auto local = LoadMatrix(Node(pose, 0).At(&BoneNode::local));
    // Halfway from 0 to 2 is 1 in every element. A real blend at weight 0.5 would mix in the
    // node's previous matrix; ones throughout show the sample was taken whole.
    for (float v : local) EXPECT_EQ(v, 1.0f);
}

TEST_F(AnimationPlayers, AWeightSampleBlendsWithFusedMultiplyAdds) {
    // Values for which both stages round differently when not fused.
    const float a = 0.1f, b = 0.9f, old = 0.9f, w = 0.7f;
    auto table = Weights({"w"}, old);
    auto player = Player(NamedPose({}), table.address());
    SetAnimationClip(
        guest(), player,
        Clip({{kChannelWeight, "w", 3.0f, {{&AnimationChannel::weight, {{0, {a}}, {3, {b}}}}}}}).address());
    AddAnimationTime(guest(), player, 0.5f);  // one key unit of three
    EvaluateAnimation(guest(), player, w);
    // Repeats the expected arithmetic step by step: the sample is one fused operation, the kept
    // share of the old weight is an ordinary rounded product, and the final sum is fused again.
    // The comparison is exact, so changing the order or the rounding of a step can break it.
    const float f = 1.0f / 3.0f;
    const float v = std::fmaf(b - a, f, a);
    const float kept = old * (1.0f - w);
    const float fused = std::fmaf(v, w, kept);
    EXPECT_EQ(WeightOf(table, 0), fused);
    // Volatile makes each intermediate round to a float and keeps the compiler from fusing the
    // product and sum itself, which would make this control value equal to the fused one.
    const volatile float step = (b - a) * f;
    const volatile float unfused_v = step + a;
    const volatile float product = unfused_v * w;
    EXPECT_NE(fused, kept + product) << "the values must tell fused from unfused";
}

TEST_F(AnimationPlayers, AStaleBoneIndexIsLookedUpAgainAndABoneWithoutANodeIsSkipped) {
    auto pose = NamedPose({"root", "hip"});
    const auto clip =
        Clip({{kChannelTransform, "hip", 10.0f, {{&AnimationChannel::scale, {{0, {5, 5, 5}}}}}}});
    auto player = Player(pose);
    SetAnimationClip(guest(), player, clip.address());
    // The pose has only bones 0 and 1, so 9 is out of range. The evaluation must find "hip" by
    // name again and store its index, 1, instead of reading past the node array.
    AnimationChannelPtr(clip->channels)->cachedBone = 9;  // left by a pose of another layout
    EvaluateAnimation(guest(), player, 1.0f);
    EXPECT_EQ(int32_t(AnimationChannelPtr(clip->channels)->cachedBone), 1);
    EXPECT_EQ(float(Node(pose, 1)->scale[0]), 5.0f);

    // Clears the entry of bone 1. The cached index is still right, so this reaches the case of a
    // known bone with no node, which must be passed over without a report.
    Store32(pose->boneNodes + 4, 0);  // as when its allocation failed
    EvaluateAnimation(guest(), player, 1.0f);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(AnimationPlayers, RebindingKeepsALargeEnoughCursorArrayAndResetReleasesIt) {
    auto pose = NamedPose({});
    const auto five = Clip(std::vector<ChannelSpec>(5, {kChannelWeight, "w", 1.0f, {}}));
    const auto three = Clip(std::vector<ChannelSpec>(3, {kChannelWeight, "w", 1.0f, {}}));
    // Taken after the pose and both clips exist, so only the player and its cursors can account
    // for a difference at the end.
    const size_t baseline = heap().bytes_in_use();
    auto player = Player(pose);
    SetAnimationClip(guest(), player, five.address());
    const uint32_t cursors = player->cursors;
    ASSERT_NE(cursors, 0u);
    // Five channels with three cursors each make 15 words. Marking them all with 9 shows which
    // ones the next binding clears.
    for (uint32_t i = 0; i < 15; ++i) Store32(cursors + 4 * i, 9);
    // Gives the player a time other than zero, so that the reset of the time on rebinding can be
    // seen.
    AddAnimationTime(guest(), player, 3.0f);
    SetAnimationClip(guest(), player, three.address());
    EXPECT_EQ(uint32_t(player->cursors), cursors);
    EXPECT_EQ(int32_t(player->capacity), 5);
    EXPECT_EQ(float(player->time), 0.0f);
    // Three channels use 3 * 3 = 9 words, which must be zero again; the other six keep their mark,
    // since the array is reused as it is and its capacity stays 5.
    for (uint32_t i = 0; i < 15; ++i) EXPECT_EQ(Load32(cursors + 4 * i), i < 9 ? 0u : 9u) << i;

    ResetAnimationPlayer(guest(), player);
    EXPECT_EQ(uint32_t(player->clip), 0u);
    EXPECT_EQ(uint32_t(player->cursors), 0u);
    EXPECT_EQ(int32_t(player->capacity), 0);
    // Binds once more so that the destructor has a cursor array to release; the reset above left
    // none.
    SetAnimationClip(guest(), player, three.address());
    // The table's slot 0 frees the cursors and the player, not the pose.
    CallVirtual<uint32_t>(guest(), player.address(), 0, 1u);
    EXPECT_EQ(heap().bytes_in_use(), baseline);
}

}  // namespace
