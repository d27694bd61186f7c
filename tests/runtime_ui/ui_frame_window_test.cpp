// The front end's frames in a real window drawn by the GPU plugin: scenes
// opened and drawn by the title's own UI path (the render hook draws roots 0,
// 2 and 3, the frame ends with Present), seen in a screenshot.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "generated/default/core/system_services.h"
#include "generated/default/gfx/frame.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/platform_device.h"
#include "generated/default/render/objects/ui_frame_hook_object.h"
#include "generated/default/sdk/gfx/pgl_present.h"
#include "generated/default/sdk/gfx/pgl_recorder.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/kernel/video_mode.h"
#include "runtime/ui/presenter.h"
#include "runtime/ui/sdl_windowed_app_context.h"
#include "runtime/ui/window.h"
#include "tests/support/plugin_window.h"
#include "tests/support/scene_kit.h"
#include "tests/support/screen_pixel.h"

namespace {

using namespace title;

// A scene coordinate is halved to find its window pixel: a scene's x of 640 lands in column 320.
constexpr int kWindowWidth = 640, kWindowHeight = 360;  // half the display in each direction
// Read from the host when the text test runs; that test stops at its first assertion if the font
// is not installed.
constexpr char kTypefaceFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// An uncompressed 32-bit DDS file of one colour (A8R8G8B8).
std::string SolidDds(uint32_t width, uint32_t height, uint32_t argb) {
    // Four bytes of magic and a 124-byte header. Fields not set below stay zero, and the offsets
    // count from the start of the file, magic included.
    std::string file(128, '\0');
    // Writes the low byte first whatever the host's byte order, as the format requires.
    auto put = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = char((v >> (8 * i)) & 0xFF);
    };
    file.replace(0, 4, "DDS ");
    put(4, 124);
    put(8, 0x100F);
    put(12, height);
    put(16, width);
    // Bytes in one row: 32 for a width of 8.
    put(20, width * 4);
    put(28, 1);
    put(76, 32);
    put(80, 0x41);  // RGB with alpha
    put(88, 32);
    // Masks for red, green, blue and alpha. They must agree with the byte order of the pixel loop
    // below.
    put(92, 0x00FF0000), put(96, 0x0000FF00), put(100, 0x000000FF), put(104, 0xFF000000);
    put(108, 0x1000);
    for (uint32_t i = 0; i < width * height; ++i) {
        // Low byte first, so 0xFF30C060 is stored as 60 C0 30 FF: blue, green, red, alpha.
        for (int b = 0; b < 4; ++b) file.push_back(char((argb >> (8 * b)) & 0xFF));
    }
    return file;
}

// Runs the title's UI path into a plugin window: RenderFrame hands a frame to the presenter, and
// Screenshot then waits for it to be painted and reads it back from the screen.
class UiFrameWindow : public test::SceneKit {
  protected:
    // The order matters: the services are filled before the platform device is made from them, the
    // device comes before its state and the registry, and the window opens before anything is
    // pointed at its presenter.
    void SetUp() override {
        ASSERT_TRUE(context_.Initialize());
        pgl::ResetLibrary();
        tern::kernel::SetVideoMode({});
        // The display the front end scales its layers to: 1280 x 720, as the device was made for.
        services_ = Alloc(sizeof(SystemServices));
        QueryVideoMode(guest(), services_);
        Store32(system_services_data::kSystemServices, services_);
        // A failed assertion ends SetUp and skips the test body, but TearDown still runs, which is
        // why it checks for the window and the device.
        ASSERT_EQ(CreatePlatformDevice(guest(), services_), 1);
        GfxCreateDevice(guest(), 0);
        InitGraphicsDeviceState(guest(), 1280, 720, 1);
        InitResourceRegistry(guest(), 1u << 20);

        ASSERT_TRUE(test::OpenPluginWindow(context_, "keltalvane [ui frame test]", kWindowWidth,
                                           kWindowHeight, shown_));
        // The presenter is fed from two sides, the graphics library's frames and the front end's
        // lists, and both must reach the same one.
        pgl::SendFramesTo(shown_.presenter());
        xui::SetUiPresenter(shown_.presenter());
    }
    void TearDown() override {
        // The global pointers to the presenter are cleared first, while the window that owns it
        // still exists; the window itself goes later with the fixture's members.
        xui::SetUiPresenter(nullptr);
        pgl::SetFrameSink(nullptr);
        if (shown_.window) shown_.window->SetPresenter(nullptr);
        // The registry is emptied while the graphics device is still there.
        PurgeResourceRegistry(guest(), 1);
        if (TheGraphicsDevice()) DestroyGraphicsDevice(guest());
        Store32(system_services_data::kSystemServices, 0);
    }

    // One frame as the render thread makes it: the UI hook draws roots 0, 2
    // and 3, and the frame ends with Present.
    void RenderFrame() {
        // The roots must be drawn between begin and end, since the end of the frame hands it over
        // together with their lists.
        GfxBeginFrame(guest());
        DrawUiFrameRoots(guest(), UiFrameHookObjectPtr(), 0);
        GfxEndFrame(guest(), 0);
    }

    // Shows the latest frame on top and reads the window's pixels until `ready` agrees.
    std::vector<test::Pixel> Screenshot(const std::function<bool(const std::vector<test::Pixel>&)>& ready) {
        // Waits for at least three more paints: from a count of 10 it goes on until 13, so the
        // picture read is not one left from before the call.
        const uint64_t painted = shown_.presenter()->painted_frame_count();
        EXPECT_TRUE(test::PumpUntil(context_,
                                    [&] { return shown_.presenter()->painted_frame_count() > painted + 2; }));
        // The pixels come from the screen, not from the window's own buffer, so the window must be
        // on top and its position known.
        SDL_RaiseWindow(shown_.window->native_handle());
        SDL_GetWindowPosition(shown_.window->native_handle(), &x_, &y_);
        std::vector<test::Pixel> pixels;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Reads at least once. At the deadline the last picture is returned, so the caller's
        // checks report the wrong colour; an empty result means only that the capture failed.
        do {
            context_.PumpOnce(5);
            pixels.clear();
            if (!test::ScreenArea(x_, y_, kWindowWidth, kWindowHeight, pixels)) return {};
        } while (!ready(pixels) && std::chrono::steady_clock::now() < deadline);
        return pixels;
    }
    // Rows follow one another from the top, so (480, 90) is entry 90 * 640 + 480 = 58080. There is
    // no range check: callers first make sure the picture is not empty.
    static const test::Pixel& At(const std::vector<test::Pixel>& pixels, int x, int y) {
        return pixels[size_t(y) * kWindowWidth + size_t(x)];
    }
    // Each channel is compared by itself: with the default tolerance 0x30C060 accepts red from 42
    // to 54.
    static bool Near(const test::Pixel& p, uint32_t rgb, int tolerance = 6) {
        return std::abs(p.r - int((rgb >> 16) & 0xFF)) <= tolerance &&
               std::abs(p.g - int((rgb >> 8) & 0xFF)) <= tolerance &&
               std::abs(p.b - int(rgb & 0xFF)) <= tolerance;
    }

    // Declared before the window so that it is destroyed after it.
    tern::ui::SDLWindowedAppContext context_;
    test::PluginWindow shown_;
    uint32_t services_ = 0;
    int x_ = 0, y_ = 0;
};

TEST_F(UiFrameWindow, TheBaseSceneShowsItsFillItsImageAndItsText) {
    std::ifstream face(kTypefaceFile, std::ios::binary);
    ASSERT_TRUE(face) << kTypefaceFile;
    WriteGameFile("ui/body.ttf", std::string(std::istreambuf_iterator<char>(face), {}));
    RegisterUiTypeface(guest(), GuestWideText(u"Body"), GuestWideText(u"file://game:/ui/body.ttf"));
    // The scene below asks for picture.png while the file is written as picture.dds, so the
    // texture check also covers finding the one by the other's name.
    WriteGameFile("picture.dds", SolidDds(8, 8, 0xFF30C060));
    WriteScene("base.scn",
               "Scene base rect=0,0,1280,720 fill=#FF102040\n"
               "  Image picture rect=640,0,640,360 image=\"picture.png\"\n"
               "  Text title rect=40,440,560,200 text=\"MMMMMMMM\"\n");
    const uint32_t base = Open("base.scn");
    ASSERT_NE(base, 0u);
    Show(base, 0);
    ASSERT_NE(State(Element(base, "picture")).texture, 0u) << "the image became a texture";

    RenderFrame();
    // Only root 0 has a scene here, yet the two empty roots hand over a list too.
    ASSERT_EQ(shown_.presenter()->guest_frame().ui_lists.size(), 3u) << "one list a root";
    // The image covers window columns 320 to 639 and rows 0 to 179, so this waits for a pixel near
    // its middle.
    const auto pixels = Screenshot([&](const auto& p) { return Near(At(p, 480, 90), 0x30C060); });
    ASSERT_FALSE(pixels.empty()) << "ImageMagick import failed";
    EXPECT_TRUE(Near(At(pixels, 100, 100), 0x102040)) << "the full-screen fill";
    EXPECT_TRUE(Near(At(pixels, 600, 300), 0x102040));
    EXPECT_TRUE(Near(At(pixels, 480, 90), 0x30C060)) << "the image, from its texture's pixels";
    EXPECT_TRUE(Near(At(pixels, 330, 10), 0x30C060));
    // The text's box starts at window pixel (20, 220). Of the 1,200 pixels sampled there, those
    // more than 40 off the fill in some channel count as glyph.
    int differing = 0;
    for (int y = 220; y < 232; ++y) {
        for (int x = 20; x < 120; ++x) differing += Near(At(pixels, x, y), 0x102040, 40) ? 0 : 1;
    }
    EXPECT_GT(differing, 20) << "the text's glyphs over the fill";
}

TEST_F(UiFrameWindow, ThreeRootsOfOneFrameAllShowAndTheNextFrameReplacesThem) {
    struct Root {
        uint32_t layer;
        const char* file;
        const char* scene;
        int x;  // window column inside its fill
        uint32_t rgb;
    };
    // Halved, the fills cover columns 0 to 199, 220 to 419 and 440 to 639, which leaves a gap at
    // 200 to 219 for the backdrop check at 210.
    const Root roots[] = {{0, "root0.scn", "Scene a rect=0,0,400,720 fill=#FFC00000\n", 100, 0xC00000},
                          {2, "root2.scn", "Scene b rect=440,0,400,720 fill=#FF00C000\n", 320, 0x00C000},
                          {3, "root3.scn", "Scene c rect=880,0,400,720 fill=#FF0000C0\n", 540, 0x0000C0}};
    uint32_t scenes[3] = {};
    for (int i = 0; i < 3; ++i) {
        WriteScene(roots[i].file, roots[i].scene);
        scenes[i] = Open(roots[i].file);
        ASSERT_NE(scenes[i], 0u);
        Show(scenes[i], roots[i].layer);
    }
    RenderFrame();
    auto pixels = Screenshot([&](const auto& p) { return Near(At(p, 540, 180), 0x0000C0); });
    ASSERT_FALSE(pixels.empty()) << "ImageMagick import failed";
    for (const Root& root : roots)
        EXPECT_TRUE(Near(At(pixels, root.x, 180), root.rgb)) << "root " << root.layer << " shows";
    EXPECT_TRUE(Near(At(pixels, 210, 180), 0x202040)) << "between the scenes: the backdrop";

    // The next frame without root 2's scene: its fill is gone, the others stay.
    xui::UiSendShowMessage(guest(), scenes[1], 0);
    RenderFrame();
    // This pixel was root 2's green in the previous picture, so the wait cannot be met by the old
    // frame.
    pixels = Screenshot([&](const auto& p) { return Near(At(p, 320, 180), 0x202040); });
    ASSERT_FALSE(pixels.empty());
    EXPECT_TRUE(Near(At(pixels, 320, 180), 0x202040)) << "the previous frame's list is not kept";
    EXPECT_TRUE(Near(At(pixels, 100, 180), 0xC00000));
    EXPECT_TRUE(Near(At(pixels, 540, 180), 0x0000C0));
}

}  // namespace
