/*
 * Covers two steps in playing cues: PartitionCues lays out a group's cues in an array with the
 * flagged ones last, and ChooseVariation picks the next variation by mode. ChooseVariation reads
 * the old index from the same cell it writes the new one to, so repeated calls step through the
 * variations. It also sets a flag whose meaning depends on the mode. The report count separates
 * normal choices from those that could not be made.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/sdk/crt/crt_random.h"
#include "generated/default/users/definition_node.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class CueSelection : public test::GuestFixture {
  protected:
    CueSelection() {
        mode_node_ = GuestPtr<VariationModeNode>(Alloc(sizeof(VariationModeNode)));
        index_ = GuestPtr<be<int32_t>>(Alloc(4));
        flag_ = GuestPtr<uint8_t>(Alloc(4));
    }
    // One choice from `old`: the new index and flag.
    std::pair<int32_t, int> Choose(int32_t mode, int32_t count, int32_t old) {
        mode_node_->selection_mode = mode;
        *index_ = old;
        *flag_ = 7;  // untouched marker
        ChooseVariation(guest(), mode_node_.address(), count, index_, flag_);
        return {int32_t(*index_), int(*flag_)};
    }
    uint32_t NewCue(uint32_t group, uint8_t sorted_last) {
        const uint32_t cue = CreateDefinitionNode(guest(), group, GuestPtr<char>(GuestText("Cue")));
        GuestPtr<CueNode>(cue)->sorted_last = sorted_last;
        return cue;
    }

    GuestPtr<VariationModeNode> mode_node_;
    GuestPtr<be<int32_t>> index_;
    GuestPtr<uint8_t> flag_;
};

TEST_F(CueSelection, PartitionPutsFlaggedCuesLastKeepingFileOrder) {
    const uint32_t root = NewDefinitionRoot(guest());
    const uint32_t group = CreateDefinitionNode(guest(), root, GuestPtr<char>(GuestText("CueGroup")));
    const uint32_t a = NewCue(group, 0), b = NewCue(group, 1), c = NewCue(group, 0), d = NewCue(group, 1);
    // The children carry 0, 1, 0, 1, so a and c come first and b and d follow, each pair in its
    // order of creation.
    const uint32_t array = PartitionCues(guest(), group);
    ASSERT_NE(array, 0u);
    EXPECT_EQ(
        (std::vector<uint32_t>{Load32(array), Load32(array + 4), Load32(array + 8), Load32(array + 12)}),
        (std::vector<uint32_t>{a, c, b, d}));
    // The returned array belongs to the caller and is freed apart from the tree, which goes with
    // the root on the next line.
    FreeTracked(guest(), array);
    CallVirtual<uint32_t>(guest(), root, 0, 1u);
}

TEST_F(CueSelection, ModeZeroCountsUpAndStopsAtTheLast) {
    // count 3 from -1: 0, 1, 2 with flags 1, 1, 0.
    EXPECT_EQ(Choose(0, 3, -1), std::make_pair(0, 1));
    EXPECT_EQ(Choose(0, 3, 0), std::make_pair(1, 1));
    EXPECT_EQ(Choose(0, 3, 1), std::make_pair(2, 0));
    // From -1 the index moves to 0, which is already the last of one, so the flag is 0 at once.
    EXPECT_EQ(Choose(0, 1, -1), std::make_pair(0, 0)) << "a single variation plays once";
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(CueSelection, MissingModeNodeCountsUpLikeModeZeroWithoutAReport) {
    *index_ = -1;
    *flag_ = 7;
    ChooseVariation(guest(), 0, 2, index_, flag_);
    EXPECT_EQ(std::make_pair(int32_t(*index_), int(*flag_)), std::make_pair(0, 1));
    // The second call continues from the index the first one left: with count 2 it goes from 0 to
    // 1, the last, and clears the flag.
    ChooseVariation(guest(), 0, 2, index_, flag_);
    EXPECT_EQ(std::make_pair(int32_t(*index_), int(*flag_)), std::make_pair(1, 0));
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(CueSelection, RandomModesStayInRangeAndSetTheirFlags) {
    // A fixed seed makes the draws the same on each run, so a failure can be repeated.
    crt::Srand(12345);
    struct Case {
        int32_t mode;
        int32_t count;
        int32_t old;
        int flag;
        bool differs;  // the new index must differ from the old
    };
    // Modes 3 and 4 must avoid the old index, so with count 2 just one answer is left: mode 3 from
    // 0 gives 1, and mode 4 from 1 gives 0. Mode 2 may repeat the old one.
    const std::vector<Case> cases = {
        {1, 5, -1, 1, false}, {2, 5, 3, 0, false}, {2, 1, 0, 0, false}, {3, 4, 2, 0, true},
        {3, 2, 0, 0, true},   {4, 4, 1, 1, true},  {4, 2, 1, 1, true},
    };
    // One draw could land on a permitted index by chance, so each case is drawn 50 times.
    for (int round = 0; round < 50; ++round) {
        for (const Case& c : cases) {
            auto [index, flag] = Choose(c.mode, c.count, c.old);
            EXPECT_GE(index, 0) << "mode " << c.mode;
            EXPECT_LT(index, c.count) << "mode " << c.mode;
            EXPECT_EQ(flag, c.flag) << "mode " << c.mode;
            if (c.differs) {
                EXPECT_NE(index, c.old) << "mode " << c.mode;
            }
        }
    }
    // Mode 1 counts up from its first draw.
    auto [first, flag] = Choose(1, 10, -1);
    EXPECT_EQ(Choose(1, 10, first), std::make_pair(first + 1, 1));
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(CueSelection, ChoicesThatCannotBeMadeEndWithAReport) {
    struct Case {
        const char* what;
        int32_t mode;
        int32_t count;
        int32_t old;
        int32_t index;
        int flag;
    };
    // The old index stays in each of these cases. An unknown mode also leaves the flag at the
    // marker 7, while the known modes have already written theirs when the choice fails.
    const std::vector<Case> cases = {
        {"mode 3 with one variation", 3, 1, 0, 0, 0},
        {"mode 4 with one variation", 4, 1, 0, 0, 1},
        {"mode 3 with none", 3, 0, -1, -1, 0},
        {"mode 2 with none (random range 0)", 2, 0, -1, -1, 0},
        {"mode 1 first draw with none", 1, 0, -1, -1, 0},
        {"an unknown mode", 9, 3, -1, -1, 7},
    };
    for (const Case& c : cases) {
        ClearReports();
        EXPECT_EQ(Choose(c.mode, c.count, c.old), std::make_pair(c.index, c.flag)) << c.what;
        EXPECT_EQ(ReportCount(), 1u) << c.what;
    }
}

}  // namespace
