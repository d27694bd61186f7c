/*
 * Exercises the loading screen worker by replacing the functions it calls with fakes that write to
 * one shared record, then comparing that record with the frames, texts and calls a layout should
 * give. The fixture clears the record, installs the fakes and publishes a zeroed worker with an
 * empty layout; a test then appends screens and elements to that layout. Most tests draw on the
 * calling thread through Show or a direct draw call, so the record is complete when the call
 * returns. The thread tests start the real worker thread, which is why the fakes that append to
 * the record take its mutex.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <mutex>
#include <vector>

#include "generated/default/core/image_resource.h"
#include "generated/default/core/region_language.h"
#include "generated/default/core/system_services.h"
#include "generated/default/gfx/draws.h"
#include "generated/default/gfx/frame.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/gfx/shader_constants.h"
#include "generated/default/gfx/text_drawing.h"
#include "generated/default/gfx/textures.h"
#include "generated/default/gfx/view_projection.h"
#include "generated/default/presentation/presentation_utilities.h"
#include "generated/default/ui/loading_screen_elements.h"
#include "generated/default/ui/loading_screen_worker.h"
#include "generated/default/ui/ui_frame.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/users/title_threads.h"
#include "runtime/cpu/function_table.h"
#include "runtime/kernel/kernel_state.h"
#include "tests/gfx/gfx_device_fixture.h"

namespace {

using namespace title;

// What the fakes saw, in order; the worker thread writes it too.
struct Seen {
    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<float> fades;  // visibility per drawn frame
    std::vector<uint32_t> sleeps;
    std::vector<std::vector<float>> images;  // x of the four vertices, then their y
    std::vector<std::string> texts;
    std::vector<float> clears;
    bool quit = false;
    bool ui_up = true;
    uint32_t region = 0;
    uint32_t language = 0;
    uint32_t image_width = 0, image_height = 0;
    int stop_after_frames = -1;  // sets the worker's stop byte when that many frames were drawn
};
// A function-local static, because the fakes are plain functions with no fixture to reach. It
// outlives each test, so the fixture's constructor has to reset it.
Seen& S() {
    static Seen s;
    return s;
}
void Log(const std::string& call) {
    std::lock_guard lock(S().mutex);
    S().calls.push_back(call);
}

// Keeps just the first component of the colour, as raw float bits instead of a packed colour.
// FakeFan turns the same bits back into a float, so the fade value gets through without being
// rounded to a byte.
uint32_t FakePack(Guest&, GuestPtr<be<float>> c) { return std::bit_cast<uint32_t>(float(c[0])); }
TITLE_FUNCTION_SYNTHETIC(FakePack);
void FakeFan(Guest&, uint32_t vertices, uint32_t) {
    // The colour word lies 12 bytes into the first vertex and holds the bits FakePack made. It
    // tells how strongly the fade covers the picture, so visibility is its complement: a stored
    // 0.25 is recorded as 0.75.
    const float fade = std::bit_cast<float>(Load32(vertices + 12));
    std::lock_guard lock(S().mutex);
    S().fades.push_back(1.0f - fade);
    S().calls.push_back("fade");
    // The count is compared after this frame was added, so a value of 40 sets the stop byte, the
    // worker's first byte, while frame 40 is being drawn. With -1 the worker is never stopped from
    // here.
    if (S().stop_after_frames >= 0 && int(S().fades.size()) == S().stop_after_frames)
        Store8(TheUiWorker().address(), 1);
}
TITLE_FUNCTION_SYNTHETIC(FakeFan);
void FakeTexturedFan(Guest&, uint32_t vertices, uint32_t) {
    std::vector<float> xy;
    // The coordinate is the outer loop, which puts four x values before four y values. Vertices
    // are 24 bytes apart with x at offset 0 and y at offset 4, so the y of vertex 2 is read at 24
    // * 2 + 4 = 52.
    for (uint32_t c = 0; c < 2; ++c)
        for (uint32_t i = 0; i < 4; ++i) xy.push_back(LoadF32(vertices + 24 * i + 4 * c));
    std::lock_guard lock(S().mutex);
    S().images.push_back(xy);
    S().calls.push_back("image");
}
TITLE_FUNCTION_SYNTHETIC(FakeTexturedFan);
void FakeSetTexture(Guest&, uint32_t texture, uint32_t stage) {
    // Keeps the device's own stage entry up to date, so that code comparing against it finds the
    // texture bound on the next draw. The image test relies on this when it expects one bind for
    // three draws.
    TheGraphicsDevice()->stageTextures[stage] = texture;
    Log("texture");
}
TITLE_FUNCTION_SYNTHETIC(FakeSetTexture);
void FakeImageInfo(Guest&, uint32_t, GuestPtr<be<uint32_t>> type, GuestPtr<be<uint32_t>> w,
                   GuestPtr<be<uint32_t>> h) {
    *type = 0;
    *w = S().image_width;
    *h = S().image_height;
}
TITLE_FUNCTION_SYNTHETIC(FakeImageInfo);
void FakeText(Guest&, uint32_t, GuestPtr<char> text, uint32_t, uint32_t, float, uint32_t, float, float, float,
              uint8_t, uint8_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    std::lock_guard lock(S().mutex);
    // The guest string is copied into a std::string here, so the record does not depend on guest
    // memory staying as it is.
    S().texts.push_back(text.get());
    S().calls.push_back("text");
}
TITLE_FUNCTION_SYNTHETIC(FakeText);
void FakeClearColour(Guest&, float a, float r, float g, float b) {
    std::lock_guard lock(S().mutex);
    S().clears = {a, r, g, b};
}
TITLE_FUNCTION_SYNTHETIC(FakeClearColour);
// Records the requested time without waiting for it, so tests that sleep still finish at once. The
// inner block releases the mutex before the yield; otherwise the threads given a turn could block
// on the record.
void FakeSleep(Guest&, uint32_t ms) {
    {
        std::lock_guard lock(S().mutex);
        S().sleeps.push_back(ms);
    }
    std::this_thread::yield();  // a sleep lets the other threads run
}
TITLE_FUNCTION_SYNTHETIC(FakeSleep);
// Read without the mutex: a test sets the flag before it shows a screen or starts the thread, and
// leaves it alone afterwards.
uint8_t FakeQuit(Guest&) { return S().quit ? 1 : 0; }
TITLE_FUNCTION_SYNTHETIC(FakeQuit);
uint32_t FakeUiUp(Guest&) { return S().ui_up ? 1 : 0; }
TITLE_FUNCTION_SYNTHETIC(FakeUiUp);
// The argument becomes part of the logged text, so one comparison of the call list checks both the
// order and the mode, as in "update 1".
void FakeUpdateUi(Guest&, uint32_t mode) { Log("update " + std::to_string(mode)); }
TITLE_FUNCTION_SYNTHETIC(FakeUpdateUi);
void FakeRenderUi(Guest&, uint32_t layer) { Log("render " + std::to_string(layer)); }
TITLE_FUNCTION_SYNTHETIC(FakeRenderUi);
uint32_t FakeRegion(Guest&) { return S().region; }
TITLE_FUNCTION_SYNTHETIC(FakeRegion);
uint32_t FakeLanguage(Guest&) { return S().language; }
TITLE_FUNCTION_SYNTHETIC(FakeLanguage);
// Reads no argument, so it can stand in for several functions at once. Calls that end here leave
// no trace in the call list, which keeps the expected sequences short.
void FakeNothing(Guest&) {}
TITLE_FUNCTION_SYNTHETIC(FakeNothing);
void FakeBegin(Guest&) { Log("begin"); }
TITLE_FUNCTION_SYNTHETIC(FakeBegin);
void FakeEnd(Guest&, uint8_t) { Log("end"); }
TITLE_FUNCTION_SYNTHETIC(FakeEnd);

// Gives each test a worker with an empty layout and the fakes in place, and undoes both in the
// destructor. Screens are shown in the order Screen appended them, and Add appends elements to a
// screen in drawing order.
class LoadingScreenTest : public test::GfxDeviceFixture {
  protected:
    LoadingScreenTest() {
        {
            std::lock_guard lock(S().mutex);
            S().calls.clear();
            S().fades.clear();
            S().sleeps.clear();
            S().images.clear();
            S().texts.clear();
            S().clears.clear();
        }
        S().quit = false;
        S().ui_up = true;
        S().region = 0;
        S().language = 0;
        S().stop_after_frames = -1;
        // Pairs the guest address of a replaced function with the translated entry of its fake. An
        // address should appear once: a second row would save the first fake as the previous
        // function, and the destructor would then leave that fake installed.
        const std::pair<uint32_t, PPCFunc*> fakes[] = {
            {GuestAddressOf<&PackColorFloat4>(), &TranslatedEntry<&FakePack>},
            {GuestAddressOf<&GfxDrawColoredTriangleFanUP>(), &TranslatedEntry<&FakeFan>},
            {GuestAddressOf<&GfxDrawTexturedTriangleFanUP>(), &TranslatedEntry<&FakeTexturedFan>},
            {GuestAddressOf<&GfxSetTexture>(), &TranslatedEntry<&FakeSetTexture>},
            {GuestAddressOf<&GetImageInfo>(), &TranslatedEntry<&FakeImageInfo>},
            {GuestAddressOf<&DrawNarrowText>(), &TranslatedEntry<&FakeText>},
            {GuestAddressOf<&GfxSetClearColor>(), &TranslatedEntry<&FakeClearColour>},
            {GuestAddressOf<&SleepMs>(), &TranslatedEntry<&FakeSleep>},
            {GuestAddressOf<&IsQuitRequested>(), &TranslatedEntry<&FakeQuit>},
            {GuestAddressOf<&PollSystemServices>(), &TranslatedEntry<&FakeNothing>},
            {GuestAddressOf<&IsUiSystemInitialised>(), &TranslatedEntry<&FakeUiUp>},
            {GuestAddressOf<&UpdateUiFrame>(), &TranslatedEntry<&FakeUpdateUi>},
            {GuestAddressOf<&RenderUiFrame>(), &TranslatedEntry<&FakeRenderUi>},
            {GuestAddressOf<&QueryGameRegion>(), &TranslatedEntry<&FakeRegion>},
            {GuestAddressOf<&GetTitleLanguage>(), &TranslatedEntry<&FakeLanguage>},
            {GuestAddressOf<&GfxBeginFrame>(), &TranslatedEntry<&FakeBegin>},
            {GuestAddressOf<&GfxEndFrame>(), &TranslatedEntry<&FakeEnd>},
            {GuestAddressOf<&BeginRenderPass>(), &TranslatedEntry<&FakeNothing>},
            {GuestAddressOf<&EndRenderPass>(), &TranslatedEntry<&FakeNothing>},
            {GuestAddressOf<&GfxClearRenderTargets>(), &TranslatedEntry<&FakeNothing>},
            {GuestAddressOf<&GfxSetFrustumProjection>(), &TranslatedEntry<&FakeNothing>},
            {GuestAddressOf<&GfxSetDefaultView>(), &TranslatedEntry<&FakeNothing>},
            {GuestAddressOf<&GfxSetRenderFlag>(), &TranslatedEntry<&FakeNothing>},
            {GuestAddressOf<&GfxSetTransformConstants>(), &TranslatedEntry<&FakeNothing>},
        };
        // OverrideFunction returns the entry it displaced. Keeping it beside the address lets the
        // destructor put the real functions back for later tests.
        for (const auto& [address, fn] : fakes)
            replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fn));
        worker_ = New<LoadingScreenWorker>();
        // Zeroing leaves the stop byte clear and the thread handle 0; the same on the layout makes
        // its screen count 0, which Screen uses as the first free index.
        std::memset(static_cast<void*>(worker_.get()), 0, sizeof(LoadingScreenWorker));
        layout_ = New<Layout>();
        std::memset(static_cast<void*>(layout_.get()), 0, sizeof(Layout));
        worker_->layout = layout_;
        // Publishes the worker as the current one, which is where FakeFan finds the stop byte. The
        // destructor clears the pointer again, so no later test sees a worker that belonged to
        // this one.
        Store32(kUiWorkerPointer, worker_.address());
    }
    ~LoadingScreenTest() override {
        Store32(kUiWorkerPointer, 0);
        for (const auto& [address, previous] : replaced_) tern::runtime::OverrideFunction(address, previous);
    }

    // Appends a screen with the given phase times and returns it for adding elements. Times that
    // are multiples of 1/64 give whole frame counts in these tests: 0.125 makes 8 frames and
    // 0.0625 makes 4.
    LayoutNodePtr Screen(float fade_in, float hold, float fade_out, bool until_stop = false) {
        auto s = New<LayoutNode>();
        std::memset(static_cast<void*>(s.get()), 0, sizeof(LayoutNode));
        s->fadeInTime = fade_in;
        s->holdTime = hold;
        s->fadeOutTime = fade_out;
        s->holdUntilStop = until_stop ? 1 : 0;
        // The old count is the index of the new entry, so the entry is stored before the count is
        // raised.
        layout_->screens[layout_->screenCount] = s;
        layout_->screenCount = layout_->screenCount + 1;
        return s;
    }
    // Allocates the full size of T but fills in kind and mask through a LayoutElement view of the
    // same address, so T has to begin with the LayoutElement fields. The default mask 1 is the bit
    // of region 0, the region the fixture sets.
    template <class T>
    GuestPtr<T> Add(LayoutNodePtr screen, int32_t kind, uint32_t mask = 1) {
        auto e = New<T>();
        std::memset(static_cast<void*>(e.get()), 0, sizeof(T));
        auto base = GuestPtr<LayoutElement>(e.address());
        base->kind = kind;
        base->regionMask = mask;
        screen->elements[screen->elementCount] = base;
        screen->elementCount = screen->elementCount + 1;
        return e;
    }
    // Runs the whole screen on the calling thread. A screen that holds until the stop therefore
    // needs stop_after_frames, or this call does not return.
    void Show(LayoutNodePtr screen) { ShowLoadingScreen(guest(), worker_, screen); }
    std::vector<std::string> Calls(const std::string& prefix) {
        std::vector<std::string> out;
        for (auto& c : S().calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
    // The visibility a fade over `frames` frames shows.
    static std::vector<float> Ramp(int frames, bool up) {
        std::vector<float> out;
        // Counting from 1 makes the first frame show one step already and the last one reach the
        // end value exactly. Four frames give 0.25, 0.5, 0.75, 1 going up and 0.75, 0.5, 0.25, 0
        // going down.
        for (int i = 1; i <= frames; ++i) {
            const float f = float(i) / float(frames);
            out.push_back(up ? f : 1.0f - f);
        }
        return out;
    }

    LoadingScreenWorkerPtr worker_;
    LayoutPtr layout_;
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
};

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want) {
    // Ends this helper on a length mismatch, so the loop never reads past the shorter list. The
    // calling test itself carries on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-5f) << "frame " << i;
}

// Each change of phase costs one extra frame at full visibility, so the list has 8 + 1 + 4 + 1 + 4
// = 18 entries.
TEST_F(LoadingScreenTest, AScreenFadesInHoldsAndFadesOutFrameByFrame) {
    Show(Screen(0.125f, 0.0625f, 0.0625f));
    std::vector<float> want = Ramp(8, true);
    for (float v : std::vector<float>(1 + 4, 1.0f)) want.push_back(v);  // the turn to hold, 4 hold frames
    want.push_back(1.0f);                                               // the turn to fade out
    for (float v : Ramp(4, false)) want.push_back(v);
    ExpectNear(S().fades, want);
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(LoadingScreenTest, NoFadeInHoldsFromTheFirstAdvance) {
    Show(Screen(0.0f, 0.0f, 0.0f));
    // The hold and the fade out are each entered at full visibility, then the screen is over.
    ExpectNear(S().fades, {1.0f, 1.0f});
}

// The hold time is 0, yet the screen stays up until the stop byte is set at frame 40. One more
// full frame follows for the turn to the fade out, then its four steps, which makes 45 frames with
// indices 0 to 40 at full visibility.
TEST_F(LoadingScreenTest, HoldUntilStopWaitsForTheStopThenFadesOut) {
    S().stop_after_frames = 40;
    Show(Screen(0.0f, 0.0f, 0.0625f, true));
    ASSERT_EQ(S().fades.size(), 40u + 1 + 4);
    for (size_t i = 0; i < 41; ++i) EXPECT_EQ(S().fades[i], 1.0f);
    ExpectNear({S().fades.begin() + 41, S().fades.end()}, Ramp(4, false));
}

TEST_F(LoadingScreenTest, WithoutHoldUntilStopTheScreenEndsWithoutAStop) {
    Show(Screen(0.0f, 0.0625f, 0.0f));
    // One frame for the turn to hold, four for the hold and one for the turn to the fade out. A
    // fade out of length 0 adds no frame of its own.
    EXPECT_EQ(S().fades.size(), 1u + 4 + 1);
    EXPECT_EQ(LoadStopRequested(worker_), 0);
}

TEST_F(LoadingScreenTest, EachFrameClearsDrawsTheElementsOfTheRegionThenTheFade) {
    auto s = Screen(0.0f, 0.0f, 0.0f);
    s->clearColour[0] = 1.0f;
    s->clearColour[1] = 0.25f;
    s->clearColour[2] = 0.5f;
    s->clearColour[3] = 0.75f;
    // Set by hand because Add does not maintain this flag when it appends a scene element.
    s->hasSceneElement = 1;
    // Region 2 selects elements whose mask has bit 2, value 4. The text with mask 1 << 3, value 8,
    // must therefore be missing from the result.
    S().region = 2;
    Add<LayoutElement>(s, kLayoutElementScene, 1u << 2);
    auto text = Add<LayoutText>(s, kLayoutElementText, 1u << 2);
    text->font = 0x1234;
    text->texts[0] = GuestPtr<char>(GuestText("first"));
    Add<LayoutText>(s, kLayoutElementText, 1u << 3)->texts[0] = GuestPtr<char>(GuestText("other region"));
    Show(s);
    EXPECT_EQ(S().clears, (std::vector<float>{1.0f, 0.25f, 0.5f, 0.75f}));
    // All phase times are 0, so the screen lasts two frames and its text is drawn twice. The clear
    // colour is checked apart, as its fake does not write to the call list. The list ends with a
    // third update that has no frame after it.
    EXPECT_EQ(S().texts, (std::vector<std::string>{"first", "first"}));
    // Two frames, each inside begin and end; the scene layer renders and updates in mode 1.
    EXPECT_EQ(S().calls,
              (std::vector<std::string>{"update 1", "begin", "render 1", "text", "fade", "end", "update 1",
                                        "begin", "render 1", "text", "fade", "end", "update 1"}));
}

// The scene flag is set just as in the test before, so the missing updates come from the UI system
// being down.
TEST_F(LoadingScreenTest, WithoutTheUiSystemTheSceneIsNotUpdated) {
    S().ui_up = false;
    auto s = Screen(0.0f, 0.0f, 0.0f);
    s->hasSceneElement = 1;
    Show(s);
    EXPECT_TRUE(Calls("update").empty());
}

TEST_F(LoadingScreenTest, ATextWithoutTheTitleLanguageDrawsItsFirstText) {
    // The language is an index into the texts. Entry 3 is still empty at the first draw, which
    // falls back to entry 0; entry 1 is filled to show that the fallback is the first text and not
    // another one present. Once entry 3 exists it is drawn.
    S().language = 3;
    auto s = Screen(0.0f, 0.0f, 0.0f);
    auto text = Add<LayoutText>(s, kLayoutElementText);
    text->font = 0x1234;
    text->texts[0] = GuestPtr<char>(GuestText("english"));
    text->texts[1] = GuestPtr<char>(GuestText("other"));
    DrawLayoutText(guest(), worker_, text);
    text->texts[3] = GuestPtr<char>(GuestText("third"));
    DrawLayoutText(guest(), worker_, text);
    EXPECT_EQ(S().texts, (std::vector<std::string>{"english", "third"}));
}

// The two elements each lack one of the two requirements, so either one missing is shown to be
// enough to skip the draw.
TEST_F(LoadingScreenTest, ATextWithoutFontOrTextDrawsNothing) {
    auto s = Screen(0.0f, 0.0f, 0.0f);
    auto no_font = Add<LayoutText>(s, kLayoutElementText);
    no_font->texts[0] = GuestPtr<char>(GuestText("text"));
    DrawLayoutText(guest(), worker_, no_font);
    auto no_text = Add<LayoutText>(s, kLayoutElementText);
    no_text->font = 0x1234;
    DrawLayoutText(guest(), worker_, no_text);
    EXPECT_TRUE(S().texts.empty());
}

TEST_F(LoadingScreenTest, AnImageIsCentredAtItsPixelSizeAndBindsItsTextureOnce) {
    // The four x values come first, then the four y values. For 64 x 32 at (100, 200) the halves
    // are 32 and 16, giving corners (68, 184), (132, 184), (132, 216) and (68, 216). A 1 x 1 image
    // has halves of 0 and collapses to its centre.
    struct Case {
        uint32_t w, h;
        std::vector<float> xy;
    } cases[] = {
        {64, 32, {68, 132, 132, 68, 184, 184, 216, 216}},
        // Odd sizes lose a pixel: the half sizes are truncated.
        {65, 33, {68, 132, 132, 68, 184, 184, 216, 216}},
        {1, 1, {100, 100, 100, 100, 200, 200, 200, 200}},
    };
    auto s = Screen(0.0f, 0.0f, 0.0f);
    auto image = Add<LayoutImage>(s, kLayoutElementImage);
    image->x = 100.0f;
    image->y = 200.0f;
    // Any non-zero address marks the image as registered here; its size comes from FakeImageInfo
    // and not from these bytes.
    image->image = Alloc(64);
    for (const Case& c : cases) {
        S().images.clear();
        S().image_width = c.w;
        S().image_height = c.h;
        DrawLayoutImage(guest(), worker_, image);
        ASSERT_EQ(S().images.size(), 1u);
        EXPECT_EQ(S().images[0], c.xy) << c.w << " x " << c.h;
    }
    // The call list is not cleared between the cases, so this counts all three draws: the first
    // binds the texture and the other two find it in place.
    EXPECT_EQ(Calls("texture").size(), 1u);
}

TEST_F(LoadingScreenTest, AnImageThatWasNeverRegisteredDrawsNothing) {
    auto image = Add<LayoutImage>(Screen(0.0f, 0.0f, 0.0f), kLayoutElementImage);
    DrawLayoutImage(guest(), worker_, image);
    EXPECT_TRUE(S().calls.empty());
}

// The fixture has already published a worker, so creating another one must leave the pointer alone
// and file one report.
TEST_F(LoadingScreenTest, ASecondWorkerIsRefusedAndTheFirstIsKept) {
    CreateUiWorkerQueue(guest(), GuestPtr<char>(GuestText("ui/none.xml")));
    EXPECT_EQ(TheUiWorker().address(), worker_.address());
    EXPECT_EQ(ReportCount(), 1u);
}

// Adds the kernel state that starting and joining a guest thread needs, and runs the worker on its
// own thread instead of through Show.
class LoadingScreenThreadTest : public LoadingScreenTest {
  protected:
    // Starts the worker and then has WaitUiWorker request the stop, join the thread and clear its
    // handle. Nothing else here sets the stop byte, so finding it at 1 shows that the wait did.
    void RunUntilStopped() {
        StartUiWorkerThread(guest(), worker_);
        ASSERT_NE(uint32_t(worker_->thread), 0u);
        WaitUiWorker(guest(), worker_);
        EXPECT_EQ(uint32_t(worker_->thread), 0u);
        EXPECT_EQ(LoadStopRequested(worker_), 1);
    }

    // Built after the base fixture, whose memory it takes, and destroyed before the base
    // destructor runs.
    tern::system::KernelState kernel_{&memory()};
};

TEST_F(LoadingScreenThreadTest, WithoutScreensTheWorkerPollsUntilTheStop) {
    RunUntilStopped();
    EXPECT_TRUE(S().fades.empty());
    // How often the worker polls before the stop arrives depends on scheduling and may be zero, so
    // the length of each sleep is checked and not their number.
    for (uint32_t ms : S().sleeps) EXPECT_EQ(ms, 1u);
}

// Replaces the empty layout with a null one, a case the worker must survive without drawing while
// it waits for the stop.
TEST_F(LoadingScreenThreadTest, WithoutALayoutTheWorkerWaitsForTheStop) {
    worker_->layout = LayoutPtr();
    RunUntilStopped();
    EXPECT_TRUE(S().fades.empty());
}

TEST_F(LoadingScreenThreadTest, AQuitEndsEveryRemainingScreenAfterOnePause) {
    S().quit = true;
    // This screen would hold until a stop that nobody requests before the join, so the thread can
    // end by itself only if the quit overrides the hold.
    Screen(1.0f, 1.0f, 1.0f, true);
    Screen(1.0f, 1.0f, 1.0f);
    Screen(1.0f, 1.0f, 1.0f);
    StartUiWorkerThread(guest(), worker_);
    // The thread ends by itself; the join only collects it.
    const uint32_t thread = worker_->thread;
    WaitForThread(guest(), thread);
    // One pause of 15 for each of the three screens, and no frame drawn for any of them.
    EXPECT_EQ(S().sleeps, (std::vector<uint32_t>{15, 15, 15}));
    EXPECT_TRUE(S().fades.empty());
    // The thread has already ended; this still runs the worker's normal shutdown, which also
    // clears its handle.
    WaitUiWorker(guest(), worker_);
}

}  // namespace
