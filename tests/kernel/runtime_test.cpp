#include "runtime/runtime.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "generated/default/image_info.h"
#include "generated/default/standin_entry.h"
#include "generated/default/title_data.h"
#include "generated/default/title_function.h"
#include "runtime/audio/sdl_audio_system.h"
#include "runtime/kernel/kernel.h"
#include "runtime/logging/logging_spdlog.h"
#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_text.h"
#include "tests/kernel/runtime_fixture.h"
#include "tests/support/log_capture.h"
#include "tools/demo_game/xex_writer.h"

namespace {

namespace fs = std::filesystem;
using tern::system::kStatusTimeout;
using tern::system::kStatusWait0;

// The stand-in title's entry: reads a word of its image and reports it.
std::atomic<uint32_t> g_entry_saw{0};
// Atomic because the guest thread writes it while the test thread reads it.
std::atomic<int> g_entry_runs{0};
// Adds r3 to the image word so that one number checks both: with 0x100 in the image and r3 = 0 the
// test sees 0x100, and a stray argument would change the sum. The return value becomes the
// thread's exit code.
uint32_t TitleEntry(Guest&, uint32_t r3) {
    g_entry_saw = Load32(0x82000010) + r3;
    ++g_entry_runs;
    return 0x600D;
}
// The same address is used for the registered function, for the image's entry point and for the
// table slot checked after set-up, so the three have to agree.
constexpr uint32_t kEntry = 0x8228FF50;
TITLE_FUNCTION(kEntry, TitleEntry);

// The least that satisfies the interface: set-up succeeds, and there is no presenter or drawer.
// The test that uses it only checks that the runtime holds on to a graphics system.
class FakeGraphics : public tern::system::IGraphicsSystem {
  public:
    tern::Status Setup(tern::ui::WindowedAppContext*) override { return tern::kStatusSuccess; }
    tern::ui::Presenter* presenter() override { return nullptr; }
    ImmediateDrawerFactory immediate_drawer_factory() override { return {}; }
    bool SetupShaderStorage(const fs::path&, uint32_t, bool) override { return true; }
};

class RuntimeTest : public test::RuntimeFixture {
  protected:
    RuntimeTest() {
        // The counters are globals and outlive a test, so they are cleared before each one.
        g_entry_runs = 0;
        g_entry_saw = 0;
    }
};

TEST_F(RuntimeTest, StandInImageLoadsAndItsMainThreadRunsTheEntryWhenResumed) {
    ASSERT_EQ(SetupDefault(), tern::kStatusSuccess);
    EXPECT_EQ(tern::system::KernelState::shared(), runtime_->kernel_state());  // the exports' kernel
    demo_game::XexImageSpec spec;
    spec.image_size = tern::memory::kImageSize;
    spec.entry_point = kEntry;
    spec.title_data = true;
    // The second word is the one TitleEntry reads on the guest thread; the first is read back
    // directly after loading.
    spec.Word(0x82000000, 0x58455832).Word(0x82000010, 0x100);
    demo_game::WriteXexFile(root_ / "game" / "default.xex", spec);
    ASSERT_EQ(runtime_->LoadXexImage("game:\\default.xex"), tern::kStatusSuccess);
    EXPECT_EQ(Load32(0x82000000), 0x58455832u);
    EXPECT_EQ(runtime_->kernel_state()->title_id(), spec.title_id);
    // The title's constants are where title code reads them.
    for (const title::TitleDatum* d : title::AllTitleData()) {
        // Only 32-bit words within the image's range are compared here; table entries at other
        // addresses are not part of what was loaded.
        if (d->kind != title::DataKind::U32 || d->address < 0x82000000 || d->address >= 0x82540000) continue;
        EXPECT_EQ(Load32(d->address), d->u32) << d->role;
    }

    auto thread = runtime_->PrepareModuleLaunch();
    ASSERT_TRUE(thread);
    // A negative timeout is relative and counts units of 100 ns, so this is 50 ms. The null
    // timeout further down waits without limit.
    int64_t short_wait = -50 * 10'000;
    // Timing out shows that the thread exists but is still suspended; the entry may not run before
    // Resume.
    EXPECT_EQ(thread->Wait(0, 0, false, &short_wait), kStatusTimeout);
    EXPECT_EQ(g_entry_runs, 0);

    thread->Resume();
    EXPECT_EQ(thread->Wait(0, 0, false, nullptr), kStatusWait0);
    EXPECT_EQ(g_entry_runs, 1);
    EXPECT_EQ(g_entry_saw, 0x100u);  // the image word, with r3 = 0
    EXPECT_EQ(thread->exit_code(), 0x600Du);
    thread.reset();
}

// Three constants the image itself holds, at addresses of their own: a float,
// a text and a virtual-table word.
std::vector<const title::TitleDatum*> ImageConstants() {
    // A function that returns a value cannot use ASSERT, so an unknown role is reported by EXPECT
    // and skipped, and the remaining ones are still collected.
    std::vector<const title::TitleDatum*> found;
    for (const char* role :
         {"float one", "cue definitions: keyword definitions", "UserManager vtable: delete"}) {
        const title::TitleDatum* d = title::FindTitleDatum(role);
        EXPECT_NE(d, nullptr) << role;
        if (!d) continue;
        EXPECT_GE(d->address, tern::memory::kImageBase) << role;
        EXPECT_LT(d->address, tern::memory::kImageBase + tern::memory::kImageSize) << role;
        found.push_back(d);
    }
    return found;
}

// Compares guest memory with the table by the entry's kind, floats exactly. Text is read with a
// limit one above its own length, 4 for a text of 3. A kind without a case gives false, so callers
// have to pick out the kinds handled here first.
bool HoldsTableValue(const title::TitleDatum& d) {
    switch (d.kind) {
        case title::DataKind::F32:
            return LoadF32(d.address) == d.f32;
        case title::DataKind::U32:
            return Load32(d.address) == d.u32;
        case title::DataKind::Text:
            return tern::memory::ReadGuestString(d.address, d.text.size() + 1) == d.text;
        case title::DataKind::WideText:
            return tern::memory::ReadGuestWide(d.address, d.wide.size() + 1) == d.wide;
        default:
            return false;
    }
}

// Calls the image record's start-up callback directly, without starting a title thread. It returns
// void because ASSERT needs that; a failed ASSERT here ends only this helper, not the calling
// test.
void RunLaunchWriter(tern::Runtime& runtime) {
    PPCImageInfo info = title::MakeImageInfo();
    ASSERT_NE(info.startup_callback, nullptr);
    info.startup_callback(runtime.kernel_state());
}

TEST_F(RuntimeTest, StandInImageHoldsTheTableValuesAtTheImagesOwnAddresses) {
    ASSERT_EQ(SetupDefault(), tern::kStatusSuccess);
    demo_game::XexImageSpec spec;
    spec.image_size = tern::memory::kImageSize;
    spec.entry_point = title::kStandInEntryReturn;
    // This asks for the table's values in the image. The next test leaves it out and supplies
    // bytes of its own instead.
    spec.title_data = true;
    demo_game::WriteXexFile(root_ / "game" / "default.xex", spec);
    ASSERT_EQ(runtime_->LoadXexImage("game:\\default.xex"), tern::kStatusSuccess);
    RunLaunchWriter(*runtime_);
    for (const title::TitleDatum* d : ImageConstants()) EXPECT_TRUE(HoldsTableValue(*d)) << d->role;
}

TEST_F(RuntimeTest, LaunchWriterFillsOurRegionAndLeavesTheLoadedImageAsItIs) {
    ASSERT_EQ(SetupDefault(), tern::kStatusSuccess);
    // A real image holds its own values: here bytes that differ from the table's.
    demo_game::XexImageSpec spec;
    spec.image_size = tern::memory::kImageSize;
    spec.entry_point = title::kStandInEntryReturn;
    std::vector<const title::TitleDatum*> constants = ImageConstants();
    // Fills the whole length of each constant, so a 4-byte value reads as 0x5A5A5A5A. Without the
    // full length the byte loop below would check places nobody had set.
    for (const title::TitleDatum* d : constants)
        spec.bytes.push_back({d->address, std::vector<uint8_t>(title::TitleDatumSize(*d), 0x5A)});
    demo_game::WriteXexFile(root_ / "game" / "default.xex", spec);
    ASSERT_EQ(runtime_->LoadXexImage("game:\\default.xex"), tern::kStatusSuccess);

    RunLaunchWriter(*runtime_);
    for (const title::TitleDatum* d : constants) {
        // A match here would mean the launch writer had put the table's value over the image's.
        // The byte loop then also catches a partial overwrite.
        EXPECT_FALSE(HoldsTableValue(*d)) << d->role;
        for (uint32_t i = 0; i < title::TitleDatumSize(*d); ++i)
            ASSERT_EQ(Load8(d->address + i), 0x5A) << d->role << " byte " << i;
    }
    // Every constant of our own region holds its table value.
    size_t own = 0;
    for (const title::TitleDatum* d : title::AllTitleData()) {
        // The lower bound is tested first so that the subtraction cannot wrap below zero. The
        // region's end is exclusive.
        if (d->address < tern::memory::kTitleDataBase ||
            d->address - tern::memory::kTitleDataBase >= tern::memory::kTitleDataSize)
            continue;
        // Counts constants of all kinds in the region, including those whose value is not compared
        // below.
        ++own;
        // A text longer than its place would lose its end to the next value.
        if (d->kind == title::DataKind::F32 || d->kind == title::DataKind::U32 ||
            d->kind == title::DataKind::Text || d->kind == title::DataKind::WideText) {
            EXPECT_TRUE(HoldsTableValue(*d)) << d->role;
        }
    }
    // Guards against a loop that passes only because no table entry fell inside the region.
    EXPECT_GT(own, 0u);
}

TEST_F(RuntimeTest, NoImageMeansNoModuleToLaunch) {
    ASSERT_EQ(SetupDefault(), tern::kStatusSuccess);
    // Without a loaded image the result is an empty reference, which a caller has to test before
    // resuming anything.
    EXPECT_FALSE(runtime_->PrepareModuleLaunch());
}

// An audio output that notes when it is closed and destroyed, and how many
// guest threads still ran when it was closed.
class NotedAudio : public tern::system::IAudioSystem {
  public:
    // Both pointers are borrowed. The notes must outlive this object, since the destructor still
    // writes to them.
    NotedAudio(std::vector<std::string>* notes, tern::Runtime* runtime) : notes_(notes), runtime_(runtime) {}
    ~NotedAudio() override { notes_->push_back("destroyed"); }
    void Shutdown() override {
        // Reads the kernel state, so the runtime has to shut the output down while that state
        // still exists. The count shows whether guest threads had ended by then.
        notes_->push_back("closed with " + std::to_string(runtime_->kernel_state()->live_thread_count()) +
                          " guest threads");
    }

  private:
    std::vector<std::string>* notes_;
    tern::Runtime* runtime_;
};

TEST_F(RuntimeTest, SetupMakesTheAudioSystemFromTheFactoryAndClosesItAfterTheTitlesThreads) {
    std::vector<std::string> notes;
    tern::RuntimeConfig config;
    config.kernel_startup = &tern::kernel::InitializeKernel;
    // The lambda captures locals by reference, which is fine because the runtime calls it during
    // Setup, as the check straight after confirms.
    config.audio_factory = [&](tern::runtime::FunctionDispatcher*) {
        notes.push_back("made");
        return std::make_unique<NotedAudio>(&notes, runtime_.get());
    };
    ASSERT_EQ(runtime_->Setup(title::MakeImageInfo(), std::move(config)), tern::kStatusSuccess);
    EXPECT_EQ(notes, std::vector<std::string>{"made"}) << "made once, during set-up";
    ASSERT_NE(runtime_->audio_system(), nullptr);
    EXPECT_EQ(runtime_->owned_audio_system().get(), runtime_->audio_system());

    // A title thread that runs until the title is terminated.
    demo_game::XexImageSpec spec;
    spec.image_size = tern::memory::kImageSize;
    spec.entry_point = title::kStandInEntryIdle;
    spec.title_data = true;
    demo_game::WriteXexFile(root_ / "game" / "default.xex", spec);
    ASSERT_EQ(runtime_->LoadXexImage("game:\\default.xex"), tern::kStatusSuccess);
    auto thread = runtime_->PrepareModuleLaunch();
    ASSERT_TRUE(thread);
    thread->Resume();
    // Lets go of the test's own reference to the thread, which goes on running until the runtime
    // is torn down.
    thread.reset();

    // Whatever still feeds the output when the runtime goes finds it closed, not destroyed.
    std::shared_ptr<tern::system::IAudioSystem> feeder = runtime_->owned_audio_system();
    // Torn down here rather than in the fixture's destructor, so that the notes can be checked
    // afterwards; the destructor then resets an empty pointer.
    runtime_.reset();
    EXPECT_EQ(notes, (std::vector<std::string>{"made", "closed with 0 guest threads"}));
    // The feeder holds the last reference, so only this release runs the destructor and adds the
    // final note.
    feeder.reset();
    EXPECT_EQ(notes.back(), "destroyed");
}

TEST_F(RuntimeTest, WithoutAnAudioDeviceSetupSucceedsWithOneWarningAndNoOutput) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // Copied because setenv may invalidate the text getenv returned. After that, driver serves
    // only to tell whether the variable existed.
    const std::string previous = driver ? driver : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    test::LogCapture log;
    tern::RuntimeConfig config;
    config.audio_factory = [](tern::runtime::FunctionDispatcher* dispatcher) {
        return tern::audio::sdl::SDLAudioSystem::Create(dispatcher);
    };
    // The status is kept and checked later, so that the environment is restored before any check
    // can end the test.
    const tern::Status status = runtime_->Setup(title::MakeImageInfo(), std::move(config));
    // A variable that was set gets its old value back, even an empty one; one that was absent is
    // removed again.
    if (driver) {
        setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    EXPECT_EQ(status, tern::kStatusSuccess);
    EXPECT_EQ(runtime_->audio_system(), nullptr);
    EXPECT_EQ(runtime_->owned_audio_system(), nullptr);
    std::vector<std::string> warnings;
    for (const test::CapturedLine& line : log.lines()) {
        // Counts errors as well as warnings, so a missing device may produce exactly one line at
        // warn level or above.
        if (line.level >= spdlog::level::warn) warnings.push_back(line.text);
    }
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("Audio: no sound output ("), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("the game runs without sound"), std::string::npos) << warnings[0];
}

TEST_F(RuntimeTest, SetupCallsTheKernelEntryAndKeepsTheConfiguration) {
    tern::Runtime* seen_runtime = nullptr;
    tern::system::KernelState* seen_kernel = nullptr;
    tern::RuntimeConfig config;
    config.graphics_system = std::make_unique<FakeGraphics>();
    config.gpu_plugin = "terngpu-xenos";
    // Yields no input system; the test only checks that the factory itself is kept.
    config.input_factory = [](bool) { return std::unique_ptr<tern::system::IInputSystem>(); };
    config.kernel_startup = [&](tern::Runtime* r, tern::system::KernelState* k) {
        seen_runtime = r;
        seen_kernel = k;
    };
    ASSERT_EQ(runtime_->Setup(title::MakeImageInfo(), std::move(config)), tern::kStatusSuccess);
    EXPECT_EQ(seen_runtime, runtime_.get());
    EXPECT_EQ(seen_kernel, runtime_->kernel_state());
    EXPECT_NE(runtime_->graphics_system(), nullptr);
    EXPECT_EQ(runtime_->gpu_plugin(), "terngpu-xenos");
    EXPECT_TRUE(runtime_->input_factory());
    EXPECT_FALSE(runtime_->audio_factory());
    // The lookup table after the image now answers for the entry.
    PPCFunc* entry = nullptr;
    // The table has two bytes for each byte of guest code, an 8-byte host pointer per 4-byte
    // instruction. For kEntry the distance is 0x1FFF50, doubled 0x3FFEA0, so the slot lies at
    // 0x8293FEA0.
    std::memcpy(&entry, runtime_->memory()->Translate(0x82540000 + 2 * (kEntry - 0x82090000)), sizeof(entry));
    EXPECT_NE(entry, nullptr);
    // A second set-up is refused.
    EXPECT_TRUE(tern::StatusFailed(runtime_->Setup(title::MakeImageInfo(), {})));
}

TEST_F(RuntimeTest, UnsortedFunctionTableIsRefused) {
    // The second address is lower than the first, which is what makes the table unsorted; the zero
    // entry ends it.
    PPCFuncMapping table[] = {{0x82090010, nullptr}, {0x82090000, nullptr}, {0, nullptr}};
    PPCImageInfo info = title::MakeImageInfo();
    info.func_mappings = table;
    EXPECT_TRUE(tern::StatusFailed(runtime_->Setup(info, {})));
    EXPECT_EQ(SetupDefault(), tern::kStatusSuccess);  // nothing of the refused table stayed
}

// The size is given in MiB, as the upper bound of 16u << 20 for a heap of 16 shows. Sizes 0 and
// 1024 and a null memory are refused, and the valid call after them still succeeds.
TEST(CrtHeap, InitHeapChecksItsSize) {
    tern::memory::Memory memory;
    EXPECT_FALSE(tern::kernel::crt::InitHeap(0, &memory));
    EXPECT_FALSE(tern::kernel::crt::InitHeap(1024, &memory));
    EXPECT_FALSE(tern::kernel::crt::InitHeap(16, nullptr));
    ASSERT_TRUE(tern::kernel::crt::InitHeap(16, &memory));
    uint32_t block = tern::kernel::crt::Heap()->Alloc(64);
    EXPECT_GE(block, tern::memory::kHeapBase);
    EXPECT_LT(block, tern::memory::kHeapBase + (16u << 20));
    // The heap is reached through a global, so it is shut down while its memory still exists and
    // is not left behind for other tests.
    tern::kernel::crt::ShutdownHeap(&memory);
    EXPECT_EQ(tern::kernel::crt::Heap(), nullptr);
}

}  // namespace
