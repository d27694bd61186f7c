#pragma once
// The loading-screen worker: while the main thread loads, a thread of its own
// shows the screens of a loading-screen layout one after another, each fading
// in, holding and fading out, until the main thread asks it to stop and waits
// for it. One worker at a time, reached through a fixed global word.

#include <cstdint>

#include "generated/default/effects/layout.h"
#include "generated/default/title_function.h"

namespace title {

struct LoadingScreenWorker {
    uint8_t stopRequested;  // written by the main thread, read by the worker: atomic
    uint8_t reserved[3];
    be<uint32_t> thread;  // 0 when none
    LayoutPtr layout;     // owned; 0 when it could not be allocated
    LayoutNodePtr currentScreen;
    be<uint32_t> phase;   // LoadingScreenPhase
    be<uint32_t> frames;  // frames counted in the current phase
};
static_assert(sizeof(LoadingScreenWorker) == 24);
using LoadingScreenWorkerPtr = GuestPtr<LoadingScreenWorker>;

enum LoadingScreenPhase : uint32_t { kLoadingFadeIn = 0, kLoadingHold = 1, kLoadingFadeOut = 2 };

// The global worker word.
constexpr uint32_t kUiWorkerPointer = 0x82435c20;

LoadingScreenWorkerPtr TheUiWorker();

void CreateUiWorkerQueue(Guest& g, GuestPtr<char> path);
void StartUiWorkerThread(Guest& g, LoadingScreenWorkerPtr worker);
// Registers the resources a resource-list file names; the worker is not used.
void PreloadResourceList(Guest& g, LoadingScreenWorkerPtr worker, GuestPtr<char> path);
void WaitUiWorker(Guest& g, LoadingScreenWorkerPtr worker);
void DestroyUiWorker(Guest& g);
uint32_t UiWorkerThread(Guest& g, uint32_t parameter);
void ShowLoadingScreen(Guest& g, LoadingScreenWorkerPtr worker, LayoutNodePtr screen);
// 1 while the screen goes on, 0 when it is over; the visibility goes to *v.
uint32_t AdvanceLoadingScreen(Guest& g, LoadingScreenWorkerPtr worker, GuestPtr<be<float>> v);

// The stop byte, as the other thread sees it.
uint8_t LoadStopRequested(LoadingScreenWorkerPtr worker);

}  // namespace title
