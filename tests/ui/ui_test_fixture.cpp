#include "tests/ui/ui_test_fixture.h"

#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "generated/default/core/alloc.h"
#include "generated/default/core/path_alias.h"
#include "generated/default/core/system_services.h"
#include "generated/default/gfx/gfx_data.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/render_target.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/ui/ui_system_data.h"
#include "generated/default/users/resource_registry.h"
#include "generated/default/users/title_lock.h"
#include "runtime/cpu/function_table.h"
#include "runtime/memory/guest_text.h"

namespace test {

namespace {

using namespace title;

// There are two levels of locking: this mutex is held briefly for the bookkeeping, while each
// title lock has its own mutex, held from FakeLock() to FakeUnlock().
struct FakeLockState {
    std::mutex mutex;  // guards the maps and the log
    std::map<uint32_t, std::unique_ptr<std::mutex>> locks;
    // An entry exists only while the lock is held, so a missing entry means that nobody owns it.
    std::map<uint32_t, std::thread::id> owners;
    std::vector<LockEvent> events;
    bool taken_twice = false;
};
FakeLockState& Fake() {
    static FakeLockState state;
    return state;
}

// A lock that its owner may not take again: a second take is noted, not waited for.
uint32_t FakeLock(Guest&, uint32_t lock, uint32_t) {
    // A zero lock is refused with 0 and leaves nothing in the log.
    if (lock == 0) return 0;
    std::mutex* m;
    {
        // The bookkeeping mutex is released at the end of this block, before the wait below.
        // Holding it while waiting would keep the owner out of FakeUnlock(), and neither thread
        // could go on.
        std::lock_guard hold(Fake().mutex);
        auto owner = Fake().owners.find(lock);
        // Locking a std::mutex again from its owner is undefined, so this case returns before
        // reaching it. No event is logged for it.
        if (owner != Fake().owners.end() && owner->second == std::this_thread::get_id()) {
            Fake().taken_twice = true;
            return 1;
        }
        auto& slot = Fake().locks[lock];
        if (!slot) slot = std::make_unique<std::mutex>();
        m = slot.get();
    }
    m->lock();
    // The take is logged only once the lock is held, so a thread still waiting does not show up in
    // the log.
    std::lock_guard hold(Fake().mutex);
    Fake().owners[lock] = std::this_thread::get_id();
    Fake().events.push_back({std::this_thread::get_id(), true});
    return 1;
}

void FakeUnlock(Guest&, uint32_t lock) {
    if (lock == 0) return;
    std::lock_guard hold(Fake().mutex);
    // The owner is erased and the give-back logged before the unlock, all under the bookkeeping
    // mutex. A woken thread needs that mutex to log its take, so its event always comes after this
    // one.
    Fake().owners.erase(lock);
    Fake().events.push_back({std::this_thread::get_id(), false});
    Fake().locks[lock]->unlock();
}

// The entries that were in force before the fakes, kept for the destructor.
PPCFunc* g_replaced_lock = nullptr;
PPCFunc* g_replaced_unlock = nullptr;
PPCFunc* g_replaced_create = nullptr;

uint32_t FakeCreateImage(Guest& g, GuestPtr<ResourceEntry> entry, GuestPtr<char> path, uint32_t kind,
                         uint32_t keep, uint32_t, uint32_t) {
    const std::string text = tern::memory::ReadGuestString(path.address());
    // A path containing "missing" plays the absent file: the result is 0 and the entry is left
    // untouched.
    if (text.find("missing") != std::string::npos) return 0;
    entry->keep = uint8_t(keep);
    entry->kind = kind;
    NormalizePath(g, GuestPtr<char>(entry.address() + offsetof(ResourceEntry, path)), path);
    // The length is taken from the normalised path just written to the entry, which may differ
    // from the path passed in.
    entry->path_length = uint32_t(std::strlen(entry->path));
    GuestPtr<RenderTarget> image(AllocTracked(g, sizeof(RenderTarget)));
    tern::memory::WriteGuestString(
        image.address() + offsetof(RenderTarget, name),
        tern::memory::ReadGuestString(entry.address() + offsetof(ResourceEntry, path)), kResourcePathSize);
    image->width = 64;
    image->height = 32;
    const size_t at = text.find("_t");
    // The character after the first "_t" gives the type: "sky_t3" yields '3' - '0' = 3. Without
    // "_t", or with nothing after it, the type is 2.
    image->image_type = at != std::string::npos && at + 2 < text.size() ? uint32_t(text[at + 2] - '0') : 2u;
    // The hook runs when the entry and image are filled in but no texture exists yet, and before
    // this function takes the graphics lock.
    if (auto& before = UiSystemFixture::BeforeUpload()) before();
    // The upload needs the graphics lock; a load under the front-end guard
    // already holds it.
    const bool take_lock = !GraphicsLockHeld();
    // The answer is stored once and used for both calls. Asking again after the upload would find
    // the lock held in either case and release one that belongs to the caller.
    if (take_lock) GfxAcquireDevice(g);
    image->texture = pgl::CreateTexture(g, 4, 4, 1, 1, 0, pgl::kFormatA8R8G8B8, 0, 0);
    if (take_lock) GfxReleaseDevice(g);
    entry->object = image.address();
    return 1;
}

}  // namespace

// Returns a copy made under the mutex, so a test can walk it while other threads go on logging.
std::vector<LockEvent> UiSystemFixture::LockEvents() {
    std::lock_guard hold(Fake().mutex);
    return Fake().events;
}

bool UiSystemFixture::LockTakenTwice() {
    std::lock_guard hold(Fake().mutex);
    return Fake().taken_twice;
}

// Returning a reference lets a test assign the hook; an empty one is skipped.
std::function<void()>& UiSystemFixture::BeforeUpload() {
    static std::function<void()> before;
    return before;
}

UiSystemFixture::UiSystemFixture() {
    BeforeUpload() = nullptr;
    {
        std::lock_guard hold(Fake().mutex);
        Fake().owners.clear();
        Fake().events.clear();
        Fake().taken_twice = false;
    }
    // The fakes go in before the registry and the device are set up, so locking done through the
    // replaced entries from here on is logged.
    g_replaced_lock = tern::runtime::OverrideFunction(GuestAddressOf<&Lock>(), &TranslatedEntry<&FakeLock>);
    g_replaced_unlock =
        tern::runtime::OverrideFunction(GuestAddressOf<&Unlock>(), &TranslatedEntry<&FakeUnlock>);
    g_replaced_create =
        tern::runtime::OverrideFunction(kCreateResourceObjectEntry, &TranslatedEntry<&FakeCreateImage>);
    InitResourceRegistry(guest(), 0x10000);
    // A device record with its graphics lock, as the graphics layer leaves it.
    auto device = New<GraphicsDevice>();
    device->lock = CreateLock(guest());
    device_ = device.address();
    Store32(gfx_data::kGraphicsDevicePointer, device_);
    // This writes through device_, and SetDisplaySize() through services_, so each has to follow
    // the assignment of its address.
    SetWidescreen(true);
    services_ = Alloc(sizeof(SystemServices));
    Store32(system_services_data::kSystemServices, services_);
    SetDisplaySize(1280, 720);
    ClearReports();
}

UiSystemFixture::~UiSystemFixture() {
    BeforeUpload() = nullptr;
    // The title's global pointers are cleared first. The device record is then still reached
    // through device_ to destroy its lock, and the replaced functions come back last, in reverse
    // order.
    Store32(system_services_data::kSystemServices, 0);
    Store32(gfx_data::kGraphicsDevicePointer, 0);
    DestroyLock(guest(), uint32_t(GuestPtr<GraphicsDevice>(device_)->lock));
    tern::runtime::OverrideFunction(kCreateResourceObjectEntry, g_replaced_create);
    tern::runtime::OverrideFunction(GuestAddressOf<&Unlock>(), g_replaced_unlock);
    tern::runtime::OverrideFunction(GuestAddressOf<&Lock>(), g_replaced_lock);
}

void UiSystemFixture::SetWidescreen(bool wide) {
    GuestPtr<GraphicsDevice>(device_)->wideScreen = wide ? 1 : 0;
}

void UiSystemFixture::SetDisplaySize(uint32_t width, uint32_t height) {
    // The first two words of the services record are the display's width and height.
    Store32(services_, width);
    Store32(services_ + 4, height);
}

void UiSystemFixture::RegisterClass(const std::u16string& name, const std::u16string& base,
                                    uint32_t procedure, uint32_t create) {
    auto record = New<xui::UiClassRecord>();
    record->class_name = GuestWideText(name);
    record->base_name = GuestWideText(base);
    record->procedure = procedure;
    record->create = create;
    // A failed assertion returns from this helper only; the test is marked as failed but its body
    // goes on.
    ASSERT_EQ(xui::UiRegisterClass(record.address(), Alloc(4)), 0u);
}

void UiSystemFixture::SetLayerClassName(const std::u16string& name) {
    // The added 1 makes room for the terminating zero, so a short name leaves no tail of a longer
    // one behind it.
    tern::memory::WriteGuestWide(ui_data::kLayerClassName, name, name.size() + 1);
}

}  // namespace test
