#include "generated/default/sdk/xapi/xapi_launch.h"

#include <string_view>

#include "generated/default/sdk/xapi/xapi_kernel.h"
#include "generated/default/title_data.h"
#include "runtime/kernel/kernel_exports.h"
#include "runtime/kernel/kernel_log.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/xthread.h"

namespace title::xapi {

namespace {

using data_origin::C;

constexpr std::string_view kSystemKeyword = "system";

constexpr TitleDatum kLaunchData[] = {
    DatumText("xapi: launch system keyword", kLaunchSystemKeyword, kSystemKeyword, C),
};
TITLE_DATA_TABLE(kLaunchData);

// The host runs one image only, so any launch ends the running title the way
// the host ends it: every guest thread is woken to end, and the caller ends
// here. A caller that is not a guest thread (a test) gets control back.
void XamLoaderLaunchTitle(Guest&, GuestPtr<char> path, uint32_t flags) {
    if (path)
        KERNEL_LOG(warn, "launch of image '{}' (flags {:X}): the host ends the title instead", path.get(),
                   flags);
    if (auto* kernel = tern::system::KernelState::shared()) kernel->TerminateTitle();
    if (tern::system::XThread::GetCurrentThread()) tern::system::XThread::ExitCurrent(0);
}
KERNEL_EXPORT(XamLoaderLaunchTitle, &title::TranslatedEntry<&XamLoaderLaunchTitle>);

}  // namespace

void LaunchNewImage(Guest& g, GuestPtr<char> image, uint32_t flags) {
    uint32_t path = image.address();
    if (image && std::string_view(image.get()) == kSystemKeyword) {
        path = 0;
        flags |= kLaunchSystemFlag;
    }
    // Bound afresh on each call: the launch happens once, and whoever serves the
    // export at that moment gets it.
    tern::kernel::ImportThunk launch{"__imp__XamLoaderLaunchTitle"};
    CallKernel(g, launch, path, flags);
}

}  // namespace title::xapi
