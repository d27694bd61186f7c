#include <gtest/gtest.h>

#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/ui_tree_walks.h"
#include "tests/support/scene_kit.h"

namespace {

using namespace title;

class UiTreeWalks : public test::SceneKit {};

TEST_F(UiTreeWalks, TheQueryFindsAFocusOnlyUnderTheLayers) {
    WriteScene("plain.scn", "TestScene plain\n  Element panel rect=0,0,100,100\n");
    WriteScene("walk.scn",
               "TestScene walk\n  Element panel rect=0,0,100,100\n    TestButton deep rect=0,0,10,10\n");
    Show(Open("plain.scn"), 0);
    EXPECT_EQ(WalkUiTreeA(guest(), 0xFF), 0u) << "nothing there takes a focus";

    // A scene that is not shown: its focus is not the front end's.
    const uint32_t aside = Open("walk.scn");
    ASSERT_EQ(xui::UiSetFocus(guest(), xui::FindElement(aside, "deep"), 2), 0u);
    EXPECT_EQ(WalkUiTreeA(guest(), 2), 0u);

    const uint32_t scene = Open("walk.scn");
    Show(scene, 2);
    ASSERT_EQ(xui::UiSetFocus(guest(), xui::FindElement(scene, "deep"), 1), 0u);
    EXPECT_EQ(WalkUiTreeA(guest(), 1), 1u) << "two levels below the scene";
}

// The query is asked per user: only the user whose focus lies in the tree
// answers, and 0xFF answers for whichever of the four does.
TEST_F(UiTreeWalks, TheQueryAnswersForTheUserItIsAskedAbout) {
    WriteScene("walk.scn",
               "TestScene walk\n  Element panel rect=0,0,100,100\n    TestButton deep rect=0,0,10,10\n");
    const uint32_t aside = Open("walk.scn");
    const uint32_t scene = Open("walk.scn");
    Show(scene, 0);
    const uint32_t off_tree = xui::FindElement(aside, "deep");
    ASSERT_EQ(xui::UiSetFocus(guest(), off_tree, 0xFF), 0u);
    ASSERT_EQ(xui::UiSetFocus(guest(), xui::FindElement(scene, "deep"), 2), 0u);

    const struct {
        uint8_t user;
        uint32_t answer;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 0}, {0xFF, 1}, {4, 0}, {0xFE, 0}};
    for (const auto& c : cases) EXPECT_EQ(WalkUiTreeA(guest(), c.user), c.answer) << int(c.user);

    ASSERT_EQ(xui::UiSetFocus(guest(), off_tree, 2), 0u);
    EXPECT_EQ(WalkUiTreeA(guest(), 0xFF), 0u) << "no user is left in the tree";
}

}  // namespace
