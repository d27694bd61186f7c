/*
 * Builds, drives and takes down one title run. The constructor makes guest memory and the kernel
 * on top of it; Setup checks the image record, installs the function table and takes over the
 * devices; LoadXexImage maps the entry image; PrepareModuleLaunch makes its main thread and needs
 * that image. Whether Setup has succeeded decides which address limits the loader gets. The
 * destructor ends the title first, then sound and graphics, then the kernel and guest memory.
 */
#include "runtime/runtime.h"

#include <algorithm>
#include <cctype>

#include "hostapi/folders.h"
#include "hostapi/text_compare.h"
#include "runtime/cpu/function_table.h"
#include "runtime/cvar/runtime_flags.h"
#include "runtime/input/input_system.h"
#include "runtime/kernel/kernel.h"
#include "runtime/kernel/kernel_log.h"
#include "runtime/memory/guest_layout.h"

namespace tern {

namespace {
std::atomic<Runtime*> g_instance{nullptr};

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && hostapi::EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}
}  // namespace

// memory_ must stay declared before kernel_state_ in the class: members are initialised in
// declaration order, and the kernel is handed memory_.get().
Runtime::Runtime(std::filesystem::path game_root, std::filesystem::path user_root,
                 std::filesystem::path update_root, std::filesystem::path cache_root,
                 std::filesystem::path metadata_root)
    : game_root_(std::move(game_root)),
      user_root_(std::move(user_root)),
      update_root_(std::move(update_root)),
      cache_root_(std::move(cache_root)),
      metadata_root_(std::move(metadata_root)),
      memory_(std::make_unique<memory::Memory>()),
      kernel_state_(std::make_unique<system::KernelState>(memory_.get())) {
    // Published last, when memory and kernel exist, so instance() does not hand out a half-built
    // runtime.
    g_instance.store(this);
}

Runtime* Runtime::instance() { return g_instance.load(); }

Runtime::~Runtime() {
    Runtime* self = this;
    // Clears the global only if it still names this runtime; a newer one stays registered.
    g_instance.compare_exchange_strong(self, nullptr);
    kernel_state_->TerminateTitle();
    bool threads_ended = kernel_state_->WaitForThreadsToEnd(std::chrono::milliseconds(2000));
    // The title has shut its sound down by now (or been stopped): the output goes next.
    CloseAudioSystem();
    graphics_system_.reset();
    if (!threads_ended) {
        // A guest thread that does not stop still uses guest memory and the
        // kernel: keep both rather than pull them from under it.
        KERNEL_LOG(warn, "runtime: guest threads still running; guest memory is kept until the process ends");
        (void)kernel_state_.release();
        (void)memory_.release();
        return;
    }
    kernel_state_.reset();
    // Works on guest memory, so it has to run before memory_ is reset.
    kernel::crt::ShutdownHeap(memory_.get());
    memory_.reset();
}

Status Runtime::Setup(const PPCImageInfo& image_info, RuntimeConfig config) {
    if (set_up_) {
        KERNEL_LOG(err, "runtime: set up twice");
        return kStatusUnsuccessful;
    }
    // Summed in 64 bits, so that an image near the top of the 32-bit space gives an end above the
    // limit instead of wrapping to a small one.
    uint64_t lookup_end =
        uint64_t(image_info.image_base) + image_info.image_size + runtime::LookupTableSize(image_info);
    if (!image_info.func_mappings || image_info.image_size == 0 || lookup_end > memory::kHighShiftStart) {
        KERNEL_LOG(err, "runtime: the image record describes no usable image");
        return kStatusUnsuccessful;
    }
    if (!runtime::InstallFunctionTable(image_info, *memory_)) {
        KERNEL_LOG(err, "runtime: the function table is not in ascending guest address order");
        return kStatusUnsuccessful;
    }
    image_info_ = image_info;

    graphics_system_ = std::move(config.graphics_system);
    gpu_plugin_ = std::move(config.gpu_plugin);
    audio_factory_ = std::move(config.audio_factory);
    input_factory_ = std::move(config.input_factory);
    config_flags_ = config.flags;

    if (input_factory_) {
        auto input = std::make_unique<input::InputSystem>();
        input->AddDriver(input_factory_(FLAGS_mnk_mode_storage_().load()));
        owned_input_system_ = std::move(input);
        // Without a factory this is skipped, and a system given through set_input_system stays in
        // place.
        input_system_ = owned_input_system_.get();
    }

    CreateAudioSystem();

    // Called once the devices are in place, so the callback can reach them through the runtime;
    // set_up_ is still false while it runs.
    if (config.kernel_startup) config.kernel_startup(this, kernel_state_.get());
    set_up_ = true;
    return kStatusSuccess;
}

void Runtime::CreateAudioSystem() {
    if (!audio_factory_) return;
    // The output never calls into guest code (the title's engine pushes its
    // mix), so it is given no dispatcher.
    std::unique_ptr<system::IAudioSystem> audio = audio_factory_(nullptr);
    if (!audio) {
        // The factory has said why in its one warning line; the title plays into nothing.
        KERNEL_LOG(debug, "runtime: no audio system; the title runs without sound");
        return;
    }
    owned_audio_system_ = std::move(audio);
    audio_system_.store(owned_audio_system_.get());
}

void Runtime::CloseAudioSystem() {
    if (!owned_audio_system_) return;
    // An output that someone else put in through set_audio_system is left alone; the runtime's own
    // is withdrawn before it shuts down.
    if (audio_system_.load() == owned_audio_system_.get()) audio_system_.store(nullptr);
    owned_audio_system_->Shutdown();
    owned_audio_system_.reset();
}

// Walks the path part by part, so "GAME:\a\\b" gives a, then b, under the root, in the spelling
// found on the host. A ".." part is refused even in "game:\a\..\b", which would stay inside; the
// prefix alone gives the root itself.
std::filesystem::path Runtime::ResolveGamePath(std::string_view guest_path) const {
    std::string_view relative;
    if (StartsWithNoCase(guest_path, "game:\\")) {
        relative = guest_path.substr(6);
    } else if (StartsWithNoCase(guest_path, "d:\\")) {
        relative = guest_path.substr(3);
    } else {
        return {};
    }
    // The console's file system ignores case, so an owner's folder whose names
    // differ in case from the title's paths must still be found. Once a part
    // is missing, the rest keeps the case it was given.
    std::filesystem::path result = game_root_;
    bool matching = true;
    size_t start = 0;
    // start may equal the size, after a trailing separator or for a bare prefix; substr allows
    // that and the empty part is skipped.
    while (start <= relative.size()) {
        size_t end = relative.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = relative.size();
        std::string part(relative.substr(start, end - start));
        start = end + 1;
        if (part == "..") return {};  // never leave the game root
        if (part.empty() || part == ".") continue;
        if (matching) {
            std::optional<std::string> found = hostapi::FindNameNoCase(result.string(), part);
            matching = found.has_value();
            if (found) part = *found;
        }
        result /= part;
    }
    return result;
}

Status Runtime::LoadXexImage(std::string_view guest_path) {
    std::filesystem::path host = ResolveGamePath(guest_path);
    if (host.empty()) {
        KERNEL_LOG(err, "XEX loader: {} is not a path on the game device", guest_path);
        return xex::kStatusNoSuchFile;
    }
    xex::LoadLimits limits;
    // After Setup the limits come from the image record: the window is the image's own range, and
    // the reserved part is the lookup table directly behind it. Before Setup there is no record,
    // so the fixed table constants are used and the window keeps its default.
    if (set_up_) {
        limits.window_base = image_info_.image_base;
        limits.window_end = uint64_t(image_info_.image_base) + image_info_.image_size;
        limits.reserved_base = image_info_.image_base + image_info_.image_size;
        limits.reserved_size = runtime::LookupTableSize(image_info_);
    } else {
        limits.reserved_base = memory::kLookupTableBase;
        limits.reserved_size = memory::kLookupTableSize;
    }
    xex::LoadedImage image;
    Status status = xex::LoadImageFile(host, guest_path, *memory_, limits, image);
    if (StatusFailed(status)) return status;
    // Reached only on success, so a failed load leaves an earlier image, and its entry point, in
    // force.
    loaded_image_ = image;
    kernel_state_->set_title_id(image.title_id);
    return kStatusSuccess;
}

system::object_ref<system::XThread> Runtime::PrepareModuleLaunch() {
    if (!loaded_image_) {
        KERNEL_LOG(err, "runtime: no image is loaded, so there is no module to launch");
        return {};
    }
    system::XThread::CreateParams params;
    params.start_address = loaded_image_->entry_point;
    params.suspended = true;
    params.name = "Main XThread";
    return system::XThread::Create(kernel_state_.get(), params);
}

}  // namespace tern
