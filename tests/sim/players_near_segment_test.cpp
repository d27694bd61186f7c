// The players of a team within a radius of a segment.

#include <gtest/gtest.h>

#include <vector>

#include "generated/default/sim/team.h"
#include "tests/support/sim_match_world.h"

namespace {

using namespace title;

// Each test poses side 1 with Place and then asks Collect, whose segments lie at height 0.
class PlayersNearSegmentTest : public test::SimMatchWorld {
  protected:
    // Side 1's five players at the given points (height ignored).
    void Place(const std::vector<std::pair<float, float>>& points) {
        // Five entries are read whatever the vector's size, so points must hold at least five;
        // points[0] goes to slot 5 and points[4] to slot 9.
        for (int i = 0; i < 5; ++i) {
            Pose(5 + i)->position[0] = points[i].first;
            Pose(5 + i)->position[1] = points[i].second;
            // Seven units above the segment is more than any radius used here, so a distance that
            // included height would find nobody.
            Pose(5 + i)->position[2] = 7.0f;
        }
    }
    // The count, checked the same with a list and without.
    int32_t Collect(float ax, float ay, float bx, float by, float radius, std::vector<uint32_t>* listed) {
        const uint32_t list = Alloc(4 * 6);
        // The sixth word is a guard just past the room for five players; it must survive the call
        // that fills the list.
        Store32(list + 20, 0xdeadbeef);
        const auto a = Point(ax, ay, 0);
        const auto b = Point(bx, by, 0);
        const int32_t with = CollectPlayersNearSegment(guest(), team(1), list, a, b, radius);
        const int32_t without = CollectPlayersNearSegment(guest(), team(1), 0, a, b, radius);
        EXPECT_EQ(with, without);
        EXPECT_EQ(Load32(list + 20), 0xdeadbeefu);
        listed->clear();
        for (int32_t i = 0; i < with; ++i) listed->push_back(Load32(list + 4 * uint32_t(i)));
        return with;
    }
};

// Slot 9 lies 0.56 from B yet is left out, because it projects past that end; slot 8 is exactly 1
// from the line and is out too.
TEST_F(PlayersNearSegmentTest, EndsCountBeyondTheEndsAndExactlyAtTheRadiusNot) {
    // Segment from A (4, 0) to B (0, 0), radius 1.
    Place({{4, 0}, {0, 0}, {5, 0.5f}, {2, 1}, {-0.5f, 0.25f}});
    std::vector<uint32_t> listed;
    EXPECT_EQ(Collect(4, 0, 0, 0, 1.0f, &listed), 2);
    EXPECT_EQ(listed, (std::vector<uint32_t>{SlotPlayer(5).address(), SlotPlayer(6).address()}));

    // Slot 8, 2 away, is skipped and the list stays packed.
    Place({{2, 0.99f}, {2, -0.5f}, {3.9f, 0}, {1, 2}, {2, 0}});
    EXPECT_EQ(Collect(4, 0, 0, 0, 1.0f, &listed), 4);
    EXPECT_EQ(listed, (std::vector<uint32_t>{SlotPlayer(5).address(), SlotPlayer(6).address(),
                                             SlotPlayer(7).address(), SlotPlayer(9).address()}));
    EXPECT_EQ(Collect(4, 0, 0, 0, 0.0f, &listed), 0);  // radius 0: even on the line nobody
}

TEST_F(PlayersNearSegmentTest, EqualPointsCountThePlayersWithinTheRadiusOfThePoint) {
    // (1, 2) is exactly 1 away and stays out; (1, 0.2) is 0.8 away and counts.
    Place({{1, 1}, {1.5f, 1}, {3, 1}, {1, 2}, {1, 0.2f}});
    std::vector<uint32_t> listed;
    EXPECT_EQ(Collect(1, 1, 1, 1, 1.0f, &listed), 3);
    EXPECT_EQ(listed, (std::vector<uint32_t>{SlotPlayer(5).address(), SlotPlayer(6).address(),
                                             SlotPlayer(9).address()}));
}

}  // namespace
