// The scene test kit over the title's own scene opener, frame step, string
// table and scene classes.

#include "tests/support/scene_kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "generated/default/scenes/scene_object.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "generated/default/ui/ui_manager.h"
#include "runtime/memory/guest_text.h"

namespace {

using namespace title;

class SceneKitTest : public test::SceneKit {};

TEST_F(SceneKitTest, AFixtureSceneNamedByASceneTextOpensWithTheTitlesClass) {
    // The first line gives the scene's class and id, and the indented lines its children. Storing
    // it under the title's own scene text lets the title find it by that name.
    WriteScene(SceneText::kBaseSceneFile,
               "MenuScene06 base\n"
               "  Button play rect=0,0,100,40\n");
    // Starts non-zero, so the 0 below must have been written by Open.
    uint32_t status = 1;
    const uint32_t scene = Open(SceneText::kBaseSceneFile, 0, 0, &status);
    EXPECT_EQ(status, 0u);
    ASSERT_NE(scene, 0u);
    EXPECT_EQ(State(scene).class_name, "MenuScene06");
    const uint32_t object = ObjectOf(scene);
    ASSERT_NE(object, 0u);
    // The link is checked both ways: the scene leads to the object, and the object holds the
    // scene's handle.
    EXPECT_EQ(uint32_t(GuestPtr<SceneObject>(object)->element), scene);
    EXPECT_EQ(Tree(scene), "MenuScene06 base\n  Button play\n");
    EXPECT_NE(Element(scene, "play"), 0u);

    // A file the title has no scene for gives no handle and the framework's status.
    EXPECT_EQ(Open("absent.scn", 0, 0, &status), 0u);
    EXPECT_LT(int32_t(status), 0);
}

TEST_F(SceneKitTest, FramesDrawLayersZeroTwoAndThreeAndReadOneKeyEach) {
    WriteScene("keys.scn",
               "TestScene keys\n"
               "  TestButton target rect=0,0,100,40\n");
    uint32_t scenes[4] = {};
    // One file opened four times gives four separate handles, so render messages can be told apart
    // by layer.
    for (uint32_t layer = 0; layer < 4; ++layer) {
        scenes[layer] = Open("keys.scn");
        Show(scenes[layer], layer);
    }
    const uint32_t target = Element(scenes[0], "target");
    ASSERT_EQ(xui::UiSetFocus(guest(), target, 0), 0u);
    // Drops the messages from opening, showing and focusing, which would otherwise count as this
    // frame's.
    Seen().clear();

    PumpFrames();
    for (uint32_t layer = 0; layer < 4; ++layer) {
        SCOPED_TRACE(layer);
        const auto ids = IdsOf(scenes[layer]);
        const bool drawn = std::count(ids.begin(), ids.end(), xui::kMsgRender) > 0;
        EXPECT_EQ(drawn, layer != 1);
    }

    constexpr uint16_t kPadA = 0x5800;
    constexpr uint16_t kPadB = 0x5801;
    // Two presses are queued. One frame reads one and leaves one waiting, and PumpKeys then drains
    // the rest.
    PressKey(0, kPadA);
    PressKey(0, kPadB);
    Seen().clear();
    PumpFrames();
    EXPECT_EQ(KeysWaiting(), 1u);
    PumpKeys();
    EXPECT_EQ(KeysWaiting(), 0u);
    std::vector<uint32_t> keys;
    for (const auto& m : Seen()) {
        if (m.element == target && m.id == xui::kMsgKeyDown) keys.push_back(m.words[0]);
    }
    // Both keys reach the focused element, in the order they were pressed.
    EXPECT_EQ(keys, (std::vector<uint32_t>{kPadA, kPadB}));
}

TEST_F(SceneKitTest, TheStringTableReachesAManagerMadeBeforeOrAfterIt) {
    const uint32_t key = GuestWideText(u"greeting");
    for (bool manager_first : {true, false}) {
        SCOPED_TRACE(manager_first);
        // Each pass starts without a manager. In the second one it is first made by the lookup,
        // after the table was written.
        DestroyUiManager(guest());
        if (manager_first) GetUiManager(guest());
        // The text differs between passes, so a string left from the first would fail the second.
        // The quote and the backslash test escaping.
        WriteStringTable({{"greeting", manager_first ? "Hello \"you\"" : "Back\\slash"}, {"other", "x"}});
        const uint32_t text = LookupLocalizedString(guest(), GetUiManager(guest()), key);
        ASSERT_NE(text, 0u);
        EXPECT_EQ(tern::memory::ReadGuestWide(text, 64), manager_first ? u"Hello \"you\"" : u"Back\\slash");
    }
}

}  // namespace
