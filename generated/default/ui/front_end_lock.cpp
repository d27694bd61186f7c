#include "generated/default/ui/front_end_lock.h"

#include "generated/default/core/assert.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/ui/ui_system_data.h"
#include "generated/default/users/title_lock.h"

namespace title {

namespace {
uint32_t LocalStorageByte(Guest& g, uint32_t offset) {
    const uint32_t local_storage = Load32(g.ctx.r13.u32);
    return local_storage ? local_storage + offset : 0;
}
}  // namespace

uint32_t FrontEndLockHeldByte(Guest& g) { return LocalStorageByte(g, kFrontEndLockHeldOffset); }
uint32_t FrameworkLoadMarkerByte(Guest& g) { return LocalStorageByte(g, kFrameworkLoadMarkerOffset); }

void LockFrontEnd(Guest& g, GuestPtr<FrontEndLockGuard> guard, uint32_t lock, uint32_t held_byte) {
    guard->held_byte = held_byte;
    guard->was_held = held_byte ? Load8(held_byte) : 0;
    guard->lock = 0;
    guard->took_graphics_lock = 0;
    if (guard->was_held) {
        DebugPrintf(g, ui_data::kGuardReenteredMessage);
        return;
    }
    if (lock == 0 || held_byte == 0) {
        // The lock is gone after the shutdown (or was never made): taking it
        // would touch freed memory, so the guarded call is skipped instead.
        DebugPrintf(g, ui_data::kGuardAfterShutdownMessage);
        return;
    }
    Store8(held_byte, 1);
    guard->lock = lock;
    // The graphics lock comes first; a thread that already holds it (the
    // render thread calls the UI frame hook with it held) keeps its own hold.
    if (!GraphicsLockHeld()) {
        GfxAcquireDevice(g);
        guard->took_graphics_lock = 1;
    }
    // Through the lock's entry, as translated code calls it.
    CallGuest<uint32_t>(g, GuestAddressOf<&Lock>(), lock, 1u);
}
TITLE_FUNCTION_SYNTHETIC(LockFrontEnd);

void UnlockFrontEnd(Guest& g, GuestPtr<FrontEndLockGuard> guard) {
    if (guard->was_held || guard->lock == 0) return;
    CallGuest<uint32_t>(g, GuestAddressOf<&Unlock>(), uint32_t(guard->lock));
    if (guard->took_graphics_lock) GfxReleaseDevice(g);
    Store8(guard->held_byte, 0);
}
TITLE_FUNCTION_SYNTHETIC(UnlockFrontEnd);

bool FrontEndGuardTook(GuestPtr<FrontEndLockGuard> guard) { return guard->was_held || guard->lock != 0; }

ScopedFrontEndLock::ScopedFrontEndLock(Guest& g) : g_(g), buffer_(g, sizeof(FrontEndLockGuard)) {
    LockFrontEnd(g, buffer_.As<FrontEndLockGuard>(), Load32(ui_data::kFrontEndLock), FrontEndLockHeldByte(g));
}

ScopedFrontEndLock::~ScopedFrontEndLock() { UnlockFrontEnd(g_, buffer_.As<FrontEndLockGuard>()); }

ScopedFrameworkLoadMarker::ScopedFrameworkLoadMarker(Guest& g) : marker_(FrameworkLoadMarkerByte(g)) {
    if (marker_) Store8(marker_, 1);
}

ScopedFrameworkLoadMarker::~ScopedFrameworkLoadMarker() {
    if (marker_) Store8(marker_, 0);
}

}  // namespace title
