/*
 * Scene files are opened by name and drawn through the UI framework, with the results read back
 * from the log, the framework's state and two recording callbacks. The callbacks are registered as
 * scene classes: one runs when its scene is created, the other when its scene gets a message. They
 * write to globals, which the fixture empties before it registers the classes and starts the UI
 * system. A test therefore writes a scene file, opens it, and then looks at what was recorded.
 */
#include "generated/default/ui/ui_scene_files.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <vector>

#include "generated/default/core/math_matrix.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_inspect.h"
#include "generated/default/ui/front_end_lock.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/ui/ui_system_data.h"
#include "runtime/logging/damaged_file.h"
#include "tests/support/log_capture.h"
#include "tests/ui/ui_test_fixture.h"

namespace {

using namespace title;

// One entry is added for each MarkerScene created, so the length also tells how many creations
// took place.
std::vector<uint32_t> g_markers_seen;
// Holds the payload of the latest render message only, as it is emptied at each one.
std::vector<uint32_t> g_render_words;
std::array<float, 16> g_view_during_render{};

// The marker byte has to be sampled here, from inside the framework's call, because it is back to
// 0 by the time Open() returns. Storing 0 through out gives the scene no object of its own.
uint32_t CreateRecordingMarker(Guest& g, uint32_t, uint32_t out) {
    g_markers_seen.push_back(Load8(FrameworkLoadMarkerByte(g)));
    Store32(out, 0);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(CreateRecordingMarker);

// Messages with any id but 0 pass through unhandled. For id 0 the payload is copied word by word,
// data_size / 4 of them.
uint32_t RecordRender(Guest& g, uint32_t, uint32_t message, uint32_t) {
    GuestPtr<xui::UiMessage> m(message);
    if (m->id != 0) return 0;
    g_render_words.clear();
    for (uint32_t k = 0; k < m->data_size / 4; ++k) g_render_words.push_back(Load32(m->data + 4 * k));
    // The 64 bytes take a matrix of 16 floats. It is read during the message because the frame
    // puts the earlier view back before it returns.
    StackBuffer view(g, 64);
    xui::UiGetViewTransform(UiDrawContextHandle(), view.address());
    for (int k = 0; k < 16; ++k) g_view_during_render[size_t(k)] = LoadF32(view.address() + 4 * uint32_t(k));
    m->handled = 1;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(RecordRender);

class SceneFiles : public test::UiSystemFixture {
  protected:
    SceneFiles() {
        g_markers_seen.clear();
        g_render_words.clear();
        RegisterClass(u"MarkerScene", u"Scene", 0, GuestAddressOf<&CreateRecordingMarker>());
        RegisterClass(u"RenderScene", u"Scene", GuestAddressOf<&RecordRender>(), 0);
        EXPECT_EQ(InitUiSystem(guest()), 0u);
    }
    // Returns the scene handle, which the failing opens below expect to be 0; the framework's
    // result goes to status when the caller asks for it.
    uint32_t Open(const std::u16string& name, uint32_t* status = nullptr) {
        const uint32_t out = Alloc(4);
        const uint32_t result = BuildResourcePathAndOpen(guest(), GuestWideText(name), out, 0);
        if (status) *status = result;
        return Load32(out);
    }
};

TEST_F(SceneFiles, TheFileNameDependsOnTheDisplayAndTheLastDot) {
    const std::string long_name(1030, 'a');
    const std::string long_cut(1023, 'a');
    const struct {
        bool wide;
        std::string name;
        std::string expected;  // the path the framework was asked to open
    } cases[] = {
        {false, "menu.main.scn", "game:\\ui\\menu.main_4x3.scn"},
        {true, "menu.main.scn", "game:\\ui\\menu.main.scn"},
        {false, "menu", "game:\\ui\\menu"},
        {true, "menu", "game:\\ui\\menu"},
        {true, long_name, "game:\\ui\\" + long_cut},
        {false, long_name + ".scn", "game:\\ui\\" + long_cut},
        {false, long_cut.substr(0, 1000) + ".x", "game:\\ui\\" + long_cut.substr(0, 1000) + "_4x3.scn"},
    };
    for (const auto& c : cases) {
        SetWidescreen(c.wide);
        // Two cases may open one path: each asks which it was, so each is a run of its own.
        tern::ForgetNamedDamagedFilesForTesting();
        // The capture must be in place before Open(). None of these files exist, so the single
        // error line is where the path can be read.
        test::LogCapture log;
        uint32_t status = 0;
        EXPECT_EQ(Open(std::u16string(c.name.begin(), c.name.end()), &status), 0u);
        EXPECT_EQ(status, xui::kUiFileNotFound);
        const auto lines = log.Texts("xui");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], tern::GameFolderPath(c.expected) + ": cannot open the scene file")
            << c.wide << " " << c.name.size();
    }
}

TEST_F(SceneFiles, TheMarkerIsSetOnlyDuringTheFrameworkCall) {
    // The two files carry different identifiers, so the scene that opens tells which file was
    // chosen.
    WriteGameFile("ui/probe.scn", "MarkerScene probe rect=0,0,10,10\n");
    WriteGameFile("ui/probe_4x3.scn", "MarkerScene narrow rect=0,0,10,10\n");
    for (bool wide : {true, false}) {
        SetWidescreen(wide);
        const uint32_t scene = Open(u"probe.scn");
        ASSERT_NE(scene, 0u);
        EXPECT_EQ(xui::GetElementState(scene).identifier, wide ? "probe" : "narrow");
        EXPECT_EQ(Load8(FrameworkLoadMarkerByte(guest())), 0u);
        EXPECT_EQ(Load8(FrontEndLockHeldByte(guest())), 0u);
    }
    EXPECT_EQ(g_markers_seen, (std::vector<uint32_t>{1, 1}));
}

TEST_F(SceneFiles, RenderScalesTheLayerToTheDisplayAndRestoresTheView) {
    // A size other than the fixture's 1280 by 720 shows that the scale is taken from the display.
    SetDisplaySize(640, 360);
    WriteGameFile("ui/render.scn", "RenderScene r rect=0,0,100,100 fill=#FF00FF00\n");
    const uint32_t scene = Open(u"render.scn");
    ASSERT_NE(scene, 0u);
    ASSERT_EQ(ShowSceneInLayer(guest(), scene, 0, 0), 0u);
    const uint32_t context = UiDrawContextHandle();
    const uint32_t before = Alloc(64);
    StackBuffer scratch(guest(), 64);
    // A view that moves by 7 and 8 is put in force first, so that replacing it and restoring it
    // can both be seen.
    MatrixSetTransform(guest(), MatrixPtr(before), MatrixModeTranslate, 7.0f, 8.0f, 0.0f);
    ASSERT_EQ(xui::UiSetViewTransform(context, before), 0u);

    for (bool wide : {true, false}) {
        SetWidescreen(wide);
        // A count of 5 is planted for the frame to report; finding it in the text and 0 in the
        // device shows that it was reported before the reset.
        TheGraphicsDevice()->drawCalls = 5u;
        ClearReports();
        RenderUiFrame(guest(), 0);
        EXPECT_EQ(uint32_t(TheGraphicsDevice()->drawCalls), 0u)
            << "the frame's counters were reported and reset";
        ASSERT_FALSE(reports().empty());
        EXPECT_NE(reports()[0].text.find(" 5 draws"), std::string::npos) << reports()[0].text;
        EXPECT_EQ(g_render_words, (std::vector<uint32_t>{context, 0xFFFFFFFF, 1, 0, 0}));
        const float kx = LoadF32(wide ? ui_data::kUiScaleXWide : ui_data::kUiScaleXNarrow);
        const float ky = LoadF32(ui_data::kUiScaleY);
        // Elements 0 and 5 are the x and y scales. The product is formed in double and rounded to
        // float once, which the exact comparison relies on. Element 12, the x shift, must be 0:
        // the layer's view replaces the earlier one and is not combined with it.
        EXPECT_EQ(g_view_during_render[0], float(640.0 * kx));
        EXPECT_EQ(g_view_during_render[5], float(360.0 * ky));
        EXPECT_EQ(g_view_during_render[10], 1.0f);
        EXPECT_EQ(g_view_during_render[12], 0.0f);
        const auto presented = xui::LastPresentedList();
        EXPECT_EQ(presented.background_argb, kUiBackgroundColour);
        ASSERT_FALSE(presented.items.empty());
        EXPECT_FLOAT_EQ(presented.items[0].x1, 100.0f * float(640.0 * kx));
        xui::UiGetViewTransform(context, scratch.address());
        // Byte 48 is element 12 and byte 52 is element 13, where the translation stored above has
        // its x and y.
        EXPECT_EQ(LoadF32(scratch.address() + 48), 7.0f) << "the earlier view is in force again";
        EXPECT_EQ(LoadF32(scratch.address() + 52), 8.0f);
    }
}

TEST_F(SceneFiles, AnEmptyLayerStillBeginsEndsAndPresents) {
    // Entries are four bytes each, so offset 12 empties layer 3, the one rendered below.
    Store32(ui_data::kUiLayerTable + 12, 0);
    const uint32_t context = UiDrawContextHandle();
    // A frame with another background is presented first, so the colour checked later can only
    // come from RenderUiFrame().
    ASSERT_EQ(xui::UiRenderBegin(context, 0xFF000000), 0u);
    ASSERT_EQ(xui::UiRenderPresent(context, 0, 0, 0), 0u);
    RenderUiFrame(guest(), 3);
    EXPECT_EQ(xui::LastPresentedList().background_argb, kUiBackgroundColour);
    EXPECT_TRUE(g_render_words.empty());
    EXPECT_EQ(Load8(FrontEndLockHeldByte(guest())), 0u);
}

TEST_F(SceneFiles, CurrentSceneHandle) {
    EXPECT_EQ(GetCurrentSceneHandle(guest()), 0u);
    // No scene with handle 0x1234 was opened; the value is kept as a plain number.
    SetCurrentSceneHandle(guest(), 0x1234);
    EXPECT_EQ(GetCurrentSceneHandle(guest()), 0x1234u);
}

}  // namespace
