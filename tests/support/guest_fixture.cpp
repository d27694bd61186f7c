/*
 * Sets up the guest world in the constructor and undoes its global effects in the destructor. The
 * members build on one another in declaration order: memory, then heap and thread, then the Guest
 * that refers to both the thread's context and the memory base. The heap and report observer are
 * installed process-wide, so the destructor takes them out again.
 */
#include "tests/support/guest_fixture.h"

#include <cstring>

#include "generated/default/image_info.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/gfx/pgl_present.h"
#include "generated/default/title_data.h"
#include "runtime/cpu/function_table.h"
#include "runtime/logging/damaged_file.h"
#include "runtime/memory/guest_text.h"

namespace test {

namespace {
// The fixture's thread state must exist before Guest can refer to its context.
std::unique_ptr<tern::kernel::GuestThreadState> MakeThread(tern::memory::Memory& memory) {
    auto t = std::make_unique<tern::kernel::GuestThreadState>(memory);
    t->MakeCurrent();
    return t;
}
}  // namespace

GuestFixture::GuestFixture()
    : memory_(std::make_unique<tern::memory::Memory>()),
      heap_(std::make_unique<tern::memory::GuestHeap>(*memory_, tern::memory::kHeapBase, 0x04000000)),
      thread_(MakeThread(*memory_)),
      guest_{thread_->context(), memory_->base()},
      reports_(std::make_shared<std::vector<title::Report>>()) {
    using namespace tern::memory;
    // The image range must be committed before the title data is written into it.
    memory_->Commit(kImageBase, kImageSize);
    PPCImageInfo info = title::MakeImageInfo();
    tern::runtime::InstallFunctionTable(info, *memory_);
    title::WriteTitleData(*memory_);
    title::crt::InstallHeap(heap_.get());
    title::pgl::ResetLibrary();
    // Each test is a run of its own: the files it damages are named afresh.
    tern::ForgetNamedDamagedFilesForTesting();
    // The observer holds its own share of the vector instead of `this`, so the vector lives as
    // long as the observer does.
    auto reports = reports_;
    previous_observer_ =
        title::SetReportObserver([reports](const title::Report& r) { reports->push_back(r); });
}

GuestFixture::~GuestFixture() {
    title::SetReportObserver(std::move(previous_observer_));
    // A test may have installed another heap meanwhile; that one is left in place.
    if (title::crt::InstalledHeap() == heap_.get()) title::crt::InstallHeap(nullptr);
}

uint32_t GuestFixture::GuestText(std::string_view text) {
    uint32_t a = heap_->Alloc(uint32_t(text.size() + 1));
    tern::memory::WriteGuestString(a, text, text.size() + 1);
    return a;
}

// Sizes count the terminator and two bytes per unit: a three-unit text takes 8 bytes.
uint32_t GuestFixture::GuestWideText(std::u16string_view text) {
    uint32_t a = heap_->Alloc(uint32_t(2 * (text.size() + 1)));
    tern::memory::WriteGuestWide(a, text, text.size() + 1);
    return a;
}

}  // namespace test
