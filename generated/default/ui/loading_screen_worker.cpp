/*
 * Runs the loading screens on their own thread. The main thread calls CreateUiWorkerQueue,
 * StartUiWorkerThread, WaitUiWorker and DestroyUiWorker in that order. The thread takes the
 * layout's screens in turn, and for each one alternates between AdvanceLoadingScreen, which moves
 * the phase and computes the visibility, and DrawLoadingFrame, which draws the result. The two
 * threads meet in the stop byte, which is accessed atomically while the thread runs; phase and
 * frame count are changed by the screen loop alone.
 */
#include "generated/default/ui/loading_screen_worker.h"

#include <atomic>
#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/region_language.h"
#include "generated/default/core/system_services.h"
#include "generated/default/effects/resource_list.h"
#include "generated/default/gfx/draw_state.h"
#include "generated/default/gfx/draws.h"
#include "generated/default/gfx/frame.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/gfx/shader_constants.h"
#include "generated/default/gfx/view_projection.h"
#include "generated/default/presentation/presentation_utilities.h"
#include "generated/default/ui/loading_screen_data.h"
#include "generated/default/ui/loading_screen_elements.h"
#include "generated/default/ui/ui_frame.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/users/title_threads.h"

namespace title {

namespace {

using namespace loading_data;

constexpr int32_t kWorkerThreadPriority = -2;
constexpr int32_t kWorkerThreadCore = 1;
// Fades and holds are counted in frames, not measured by a clock, so changing this pause changes
// how long they last on screen.
constexpr uint32_t kFramePauseMs = 15;
constexpr uint32_t kStopPollMs = 1;
constexpr int32_t kFadeVertexFormat = 5;
// Render features the 2D drawing needs on, switched on only when off.
constexpr uint32_t kLoadingRenderFlags[] = {kRenderFlagDepthAlways, kRenderFlagAlphaBlend,
                                            kRenderFlagBlendAlpha};

struct FadeVertex {
    be<float> x, y, z;
    be<uint32_t> colour;
};
static_assert(sizeof(FadeVertex) == 16);

// Both threads use the stop byte, so loads and stores go through this reference; a plain read in a
// polling loop could be kept in a register and miss the stop.
std::atomic_ref<uint8_t> StopByte(LoadingScreenWorkerPtr worker) {
    return std::atomic_ref<uint8_t>(worker->stopRequested);
}

void DrawScreenElements(Guest& g, LoadingScreenWorkerPtr worker, LayoutNodePtr screen) {
    const int32_t region = int32_t(CallGuest<uint32_t>(g, GuestAddressOf<&QueryGameRegion>()));
    // The count is read again each time: the screen belongs to the layout, not to this loop.
    for (int32_t i = 0; i < screen->elementCount; ++i) {
        LayoutElementPtr element(screen->elements[i]);
        // The mask limits an element to certain regions; empty slots and elements for other
        // regions are skipped without an assertion.
        if (!element || IsMaskBitSet(g, element, region) == 0) continue;
        switch (int32_t(element->kind)) {
            case kLayoutElementScene:
                CallGuest(g, GuestAddressOf<&RenderUiFrame>(), 1u);
                break;
            case kLayoutElementImage:
                DrawLayoutImage(g, worker, LayoutImagePtr(element.address()));
                break;
            case kLayoutElementText:
                DrawLayoutText(g, worker, LayoutTextPtr(element.address()));
                break;
            default:
                // An unknown kind is reported, and the loop then goes on with the remaining
                // elements.
                Assert(g, 0);
                break;
        }
    }
}

void DrawFade(Guest& g, float visibility) {
    const float w = LoadF32(kScreenWidth);
    const float h = LoadF32(kScreenHeight);
    StackBuffer colour(g, 16);
    auto c = colour.As<be<float>>();
    // The first component acts as the opacity of a black quad: visibility 0.25 gives 0.75, which
    // hides most of the picture, and visibility 1 gives 0, which leaves it untouched.
    c[0] = 1.0f - visibility;
    c[1] = 0.0f;
    c[2] = 0.0f;
    c[3] = 0.0f;
    const uint32_t packed = CallGuest<uint32_t>(g, GuestAddressOf<&PackColorFloat4>(), c.address());

    if (GraphicsDevicePtr device = TheGraphicsDevice())
        device->currentDrawDesc = GfxFindDrawDescription(g, kFadeVertexFormat).address();
    StackBuffer buffer(g, 4 * sizeof(FadeVertex));
    const float corners[4][2] = {{0.0f, 0.0f}, {w, 0.0f}, {w, h}, {0.0f, h}};
    for (uint32_t i = 0; i < 4; ++i) {
        GuestPtr<FadeVertex> v(buffer.address() + i * uint32_t(sizeof(FadeVertex)));
        v->x = corners[i][0];
        v->y = corners[i][1];
        v->z = 0.0f;
        v->colour = packed;
    }
    CallGuest(g, GuestAddressOf<&GfxDrawColoredTriangleFanUP>(), buffer.address(), 2u);
}

void DrawLoadingFrame(Guest& g, LoadingScreenWorkerPtr worker, LayoutNodePtr screen, float visibility) {
    CallGuest(g, GuestAddressOf<&GfxBeginFrame>());
    CallGuest(g, GuestAddressOf<&BeginRenderPass>());

    CallGuest(g, GuestAddressOf<&GfxSetClearColor>(), float(screen->clearColour[0]),
              float(screen->clearColour[1]), float(screen->clearColour[2]), float(screen->clearColour[3]));
    CallGuest(g, GuestAddressOf<&GfxClearRenderTargets>());

    CallGuest(g, GuestAddressOf<&GfxSetFrustumProjection>(), LoadF32(kScreenWidth), LoadF32(kScreenHeight),
              LoadF32(kProjectionNear), LoadF32(kProjectionFar));
    CallGuest(g, GuestAddressOf<&GfxSetDefaultView>(), 0, 0);
    GraphicsDevicePtr device = TheGraphicsDevice();
    // The flags are read once, before the loop changes them. Those already on are left alone, and
    // none is switched off again after the frame.
    const uint32_t flags = device ? uint32_t(device->renderFlags) : 0u;
    for (uint32_t flag : kLoadingRenderFlags) {
        if ((flags & flag) == 0) CallGuest(g, GuestAddressOf<&GfxSetRenderFlag>(), flag, uint8_t(1));
    }
    // Null takes the device's own matrices.
    CallGuest(g, GuestAddressOf<&GfxSetTransformConstants>(), 0u);

    // The elements come after the projection, view and transform constants they depend on. The
    // fade must be last, because it darkens what has been drawn before it.
    DrawScreenElements(g, worker, screen);
    DrawFade(g, visibility);

    CallGuest(g, GuestAddressOf<&EndRenderPass>(), 0u);
    CallGuest(g, GuestAddressOf<&GfxEndFrame>(), uint8_t(0));
}

}  // namespace

LoadingScreenWorkerPtr TheUiWorker() { return LoadingScreenWorkerPtr(Load32(kUiWorkerPointer)); }

uint8_t LoadStopRequested(LoadingScreenWorkerPtr worker) { return StopByte(worker).load(); }

void CreateUiWorkerQueue(Guest& g, GuestPtr<char> path) {
    // A second worker would leave the first one's thread and layout behind: keep the first.
    if (TheUiWorker()) {
        Assert(g, 0);
        return;
    }
    LoadingScreenWorkerPtr worker(AllocTracked(g, sizeof(LoadingScreenWorker)));
    // Stored before the null check, so a failed allocation leaves the word at 0. The word is also
    // set before the layout is loaded, so the thread must not be started until this function has
    // returned.
    Store32(kUiWorkerPointer, worker.address());
    if (!worker) return;
    // All zero means no thread, no stop request and the fade-in phase.
    std::memset(static_cast<void*>(worker.get()), 0, sizeof(LoadingScreenWorker));
    LayoutPtr layout(AllocTracked(g, sizeof(Layout)));
    if (layout) LoadLayoutFile(g, layout, path);
    // A layout that couldn't be allocated is stored as null; the thread then shows nothing and
    // waits for the stop.
    worker->layout = layout;
}
TITLE_FUNCTION_SYNTHETIC(CreateUiWorkerQueue);

void StartUiWorkerThread(Guest& g, LoadingScreenWorkerPtr worker) {
    if (!worker) return;
    // Cleared before the thread exists. A request left over from an earlier WaitUiWorker would
    // otherwise keep screens from holding until the new stop.
    StopByte(worker).store(0);
    // The thread gets 0 as its parameter and finds the worker through the global word. The handle
    // is overwritten, so an earlier thread must have been waited for first.
    worker->thread = StartThread(g, GuestAddressOf<&UiWorkerThread>(), 0, GuestPtr<char>(kWorkerThreadName),
                                 false, kWorkerThreadPriority, kWorkerThreadCore);
}
TITLE_FUNCTION_SYNTHETIC(StartUiWorkerThread);

void PreloadResourceList(Guest& g, LoadingScreenWorkerPtr, GuestPtr<char> path) {
    StackBuffer entry(g, sizeof(ResourceListEntry));
    LoadResourceList(g, entry.As<ResourceListEntry>(), path);
}
TITLE_FUNCTION_SYNTHETIC(PreloadResourceList);

void WaitUiWorker(Guest& g, LoadingScreenWorkerPtr worker) {
    if (!worker) return;
    // The stop has to be set before waiting, or a screen that holds until the stop would never
    // end. It doesn't cut the show short: the current screen still finishes its hold time and
    // fade, and the remaining screens still play, so this call can block for all of that.
    StopByte(worker).store(1);
    if (worker->thread != 0u) {
        WaitForThread(g, worker->thread);
        // With the handle cleared, a second call doesn't wait for the same thread again.
        worker->thread = 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(WaitUiWorker);

// Frees the layout's contents, then the layout, then the worker, since each is reached through the
// next. It doesn't stop the thread, which still reads all three, so WaitUiWorker must come first.
void DestroyUiWorker(Guest& g) {
    LoadingScreenWorkerPtr worker = TheUiWorker();
    Assert(g, worker ? 1u : 0u);
    if (worker) {
        if (LayoutPtr layout = worker->layout) {
            DestroyLayoutContents(g, layout);
            FreeTracked(g, layout.address());
        }
        FreeTracked(g, worker.address());
    }
    Store32(kUiWorkerPointer, 0);
}
TITLE_FUNCTION_SYNTHETIC(DestroyUiWorker);

uint32_t UiWorkerThread(Guest& g, uint32_t) {
    LoadingScreenWorkerPtr worker = TheUiWorker();
    // Without a worker or a layout there is nothing to show: wait for the stop like an empty layout.
    const int32_t count = (worker && worker->layout) ? int32_t(LayoutPtr(worker->layout)->screenCount) : 0;
    if (count > 0) {
        for (int32_t k = 0; k < count; ++k) {
            worker = TheUiWorker();
            LayoutPtr layout(worker->layout);
            ShowLoadingScreen(g, worker, LayoutNodePtr(layout->screens[k]));
        }
    } else if (worker) {
        while (StopByte(worker).load() == 0) CallGuest(g, GuestAddressOf<&SleepMs>(), kStopPollMs);
    }
    ExitCurrentThread(g);
    return 0;
}
TITLE_FUNCTION(0x82204e70, UiWorkerThread);

void ShowLoadingScreen(Guest& g, LoadingScreenWorkerPtr worker, LayoutNodePtr screen) {
    worker->currentScreen = screen;
    worker->phase = kLoadingFadeIn;
    worker->frames = 0;
    StackBuffer visibility(g, 4);
    auto v = visibility.As<be<float>>();
    *v = 0.0f;
    // The state advances before each drawing, so the first picture already belongs to frame 1. The
    // step that returns 0 is not drawn.
    while (AdvanceLoadingScreen(g, worker, v) == 1) {
        CallGuest(g, GuestAddressOf<&SleepMs>(), kFramePauseMs);
        CallGuest(g, GuestAddressOf<&PollSystemServices>());
        // Leaves this screen only; UiWorkerThread goes on to the next one, which makes the same
        // test before its first drawing.
        if (CallGuest<uint8_t>(g, GuestAddressOf<&IsQuitRequested>()) != 0) break;
        DrawLoadingFrame(g, worker, screen, *v);
    }
}
TITLE_FUNCTION_SYNTHETIC(ShowLoadingScreen);

uint32_t AdvanceLoadingScreen(Guest& g, LoadingScreenWorkerPtr worker, GuestPtr<be<float>> v) {
    LayoutNodePtr s(worker->currentScreen);
    // Counting first means the phases below see at least 1, which the zero-length fades rely on.
    worker->frames = worker->frames + 1;
    // The interface is advanced only for screens that contain a scene element, and only once its
    // system is up.
    if (CallGuest<uint32_t>(g, GuestAddressOf<&IsUiSystemInitialised>()) != 0 && s->hasSceneElement != 0)
        CallGuest(g, GuestAddressOf<&UpdateUiFrame>(), 1u);

    const float frames = float(uint32_t(worker->frames));
    const float f = LoadF32(kFramesPerSecond);
    const float sec = LoadF32(kSecondsPerFrame);
    switch (uint32_t(worker->phase)) {
        case kLoadingFadeIn: {
            const float time = s->fadeInTime;
            // A fade of 0.5 seconds lasts 0.5 x 64 = 32 frames: frame 8 gives 8 / 64 / 0.5 = 0.25,
            // frame 32 gives 1, and frame 33 starts the hold. With a time of 0 the limit is 0, so
            // frame 1 goes past it and the division by zero is never reached.
            if (frames <= time * f) {
                const float fraction = frames * sec / time;
                Assert(g, (fraction >= 0.0f && fraction <= 1.0f) ? 1u : 0u);
                *v = fraction;
                return 1;
            }
            worker->phase = kLoadingHold;
            worker->frames = 0;
            *v = 1.0f;
            return 1;
        }
        case kLoadingHold:
            if (frames <= float(s->holdTime) * f) {
                *v = 1.0f;
                return 1;
            }
            // The hold time is a minimum that a stop can't shorten. Once it is over, a screen
            // marked to hold until the stop stays at full visibility until the byte is set; other
            // screens fade out straight away.
            if (StopByte(worker).load() == 0 && s->holdUntilStop != 0) {
                *v = 1.0f;
                return 1;
            }
            worker->phase = kLoadingFadeOut;
            worker->frames = 0;
            *v = 1.0f;
            return 1;
        case kLoadingFadeOut: {
            const float time = s->fadeOutTime;
            // Mirrors the fade-in: with 0.5 seconds, frame 8 leaves a visibility of 0.75 and frame
            // 32 leaves 0. Frame 33 ends the screen.
            if (frames <= time * f) {
                const float fraction = frames * sec / time;
                Assert(g, fraction <= 1.0f ? 1u : 0u);
                *v = 1.0f - fraction;
                return 1;
            }
            *v = 0.0f;
            worker->frames = 0;
            return 0;
        }
        default:
            return 0;
    }
}
TITLE_FUNCTION_SYNTHETIC(AdvanceLoadingScreen);

}  // namespace title
