#include "generated/default/ui/ui_tree_walks.h"

#include <gtest/gtest.h>

#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_inspect.h"
#include "generated/default/ui/ui_system.h"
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

// Closing what a user holds in the tree: the focus a scene keeps for that user
// to give back on a return is forgotten, so the return starts that user from
// the scene's initial focus; the other users get theirs back, and the live
// focus stays where it is.
TEST_F(UiTreeWalks, ClosingAUsersPartForgetsTheFocusScenesKeepForIt) {
    WriteScene("menu.scn",
               "TestScene menu\n  TestButton first rect=0,0,10,10\n  TestButton second rect=0,20,10,10\n");
    WriteScene("over.scn", "TestScene over\n  TestButton only rect=0,0,10,10\n");
    struct Case {
        uint8_t closed;
        const char* user0_back_on;
        const char* user1_back_on;
    };
    const Case cases[] = {
        {1, "second", "first"},
        {0xFF, "first", "first"},
        {3, "second", "second"},
        {7, "second", "second"},  // no such user: nothing closes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.closed));
        const uint32_t menu = Open("menu.scn");
        Show(menu, 0);
        const uint32_t second = xui::FindElement(menu, "second");
        ASSERT_EQ(xui::UiSetFocus(guest(), second, 0), 0u);
        ASSERT_EQ(xui::UiSetFocus(guest(), second, 1), 0u);
        const uint32_t over = Open("over.scn");
        ASSERT_EQ(xui::UiNavigateForward(guest(), menu, 0, over, 0xFF), 0u);
        ASSERT_EQ(xui::UiSetFocus(guest(), xui::FindElement(over, "only"), 0xFF), 0u);

        WalkUiTreeC(guest(), c.closed);
        EXPECT_EQ(xui::FocusOf(0), xui::FindElement(over, "only")) << "the live focus stays";

        ASSERT_EQ(xui::UiNavigateToScene(guest(), over, menu, 0xFF), 0u);
        EXPECT_EQ(xui::FocusOf(0), xui::FindElement(menu, c.user0_back_on));
        EXPECT_EQ(xui::FocusOf(1), xui::FindElement(menu, c.user1_back_on));
        ResetUiLayer(guest(), 0);
    }
}

}  // namespace
