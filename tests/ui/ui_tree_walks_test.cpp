#include <gtest/gtest.h>

#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/ui_tree_walks_standin.h"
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

}  // namespace
