#pragma once
// The front-end lock: one title lock around every call the title makes into
// the UI framework, taken through a guard that a thread may take again while it
// holds it (only its outermost guard locks and unlocks). Two bytes of the
// calling thread's local-storage block go with it: FrontEndLockHeld (byte 0)
// and FrameworkLoadMarker (byte 1, set while the title has the framework load
// or register something).
//
// Lock order: the graphics lock, then the front-end lock. A scene load under
// the front-end lock may upload textures, which takes the graphics lock, so the
// outermost guard takes the graphics lock before the front-end lock.

#include <cstddef>
#include <cstdint>

#include "generated/default/title_function.h"

namespace title {

struct FrontEndLockGuard {
    be<uint32_t> held_byte;  // the calling thread's FrontEndLockHeld
    uint8_t was_held;
    uint8_t took_graphics_lock;  // 0 when the thread already held it (the render thread)
    uint8_t reserved[2];
    be<uint32_t> lock;  // set only when this guard took the lock
};
static_assert(sizeof(FrontEndLockGuard) == 12);
static_assert(offsetof(FrontEndLockGuard, lock) == 8);

constexpr uint32_t kFrontEndLockHeldOffset = 0;
constexpr uint32_t kFrameworkLoadMarkerOffset = 1;

// Guest addresses of the calling thread's two bytes (0 for a thread without a
// local-storage block).
uint32_t FrontEndLockHeldByte(Guest& g);
uint32_t FrameworkLoadMarkerByte(Guest& g);

// Takes the guard. A thread that already holds the lock through an outer guard
// gets a report and goes on under it. A null lock (never created, or destroyed
// by the shutdown) is reported and nothing is taken: `FrontEndGuardTook` then
// says no and the caller skips its work.
void LockFrontEnd(Guest& g, GuestPtr<FrontEndLockGuard> guard, uint32_t lock, uint32_t held_byte);
void UnlockFrontEnd(Guest& g, GuestPtr<FrontEndLockGuard> guard);
// Whether the guard runs under the lock (taken by it or by an outer guard).
bool FrontEndGuardTook(GuestPtr<FrontEndLockGuard> guard);

// The guard on the guest stack for the length of a scope, over FrontEndLock.
class ScopedFrontEndLock {
  public:
    explicit ScopedFrontEndLock(Guest& g);
    ~ScopedFrontEndLock();
    ScopedFrontEndLock(const ScopedFrontEndLock&) = delete;
    ScopedFrontEndLock& operator=(const ScopedFrontEndLock&) = delete;

    bool held() const { return FrontEndGuardTook(buffer_.As<FrontEndLockGuard>()); }

  private:
    Guest& g_;
    StackBuffer buffer_;
};

// FrameworkLoadMarker set to 1 for the length of a scope, back to 0 after.
class ScopedFrameworkLoadMarker {
  public:
    explicit ScopedFrameworkLoadMarker(Guest& g);
    ~ScopedFrameworkLoadMarker();
    ScopedFrameworkLoadMarker(const ScopedFrameworkLoadMarker&) = delete;
    ScopedFrameworkLoadMarker& operator=(const ScopedFrameworkLoadMarker&) = delete;

  private:
    uint32_t marker_;
};

}  // namespace title
