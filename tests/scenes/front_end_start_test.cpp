/*
 * Runs the front end's start-up in guest memory with the calls it makes into rendering, the UI
 * system and scene loading replaced by fakes. The fakes take arguments and hand back results
 * through the PowerPC registers, and those that stand for a step add a line to one shared log. The
 * fixture clears that log and the fakes' settings before it installs them, and puts the former
 * functions back afterwards. The tests choose a setting, start the front end, then compare the log
 * for order and read guest objects for the handles and slots left behind.
 */
#include "generated/default/scenes/front_end_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/core/region_language.h"
#include "generated/default/presentation/controller_classes.h"
#include "generated/default/presentation/presentation_objects.h"
#include "generated/default/render/objects/render_object_factory.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_object.h"
#include "generated/default/scenes/scene_class_registry.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/ui/ui_manager.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/ui/ui_system.h"
#include "runtime/cpu/function_table.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using namespace title;

// Plain globals, because the fakes are installed as bare function pointers and cannot carry a
// fixture. The fixture's constructor resets them, so a test sets its own values only after that.
std::vector<std::string> g_log;
uint32_t g_language = 0;
bool g_base_file_missing = false;
// A recognisable value with one source, the fake render object. Finding it in the controller
// proves that start-up copied it across.
constexpr uint32_t kRenderSlot = 0x4242;

// Reads at most 64 characters and cuts each to one byte, which keeps plain ASCII names and paths
// intact but nothing beyond them.
std::string Wide(uint32_t text) {
    std::string s;
    for (char16_t c : tern::memory::ReadGuestWide(text, 64)) s += char(c);
    return s;
}

void FakeRenderManager(PPCContext& ctx, uint8_t*) { ctx.r3.u64 = 0x10; }
void FakeCreateRenderObject(PPCContext& ctx, uint8_t*) {
    const uint32_t object = crt::Malloc(sizeof(RenderObject));
    RenderObjectPtr(object)->slot = kRenderSlot;
    g_log.push_back("render object " + std::string(tern::memory::ReadGuestString(ctx.r4.u32, 32)));
    ctx.r3.u64 = object;
}
void FakeAttach(PPCContext& ctx, uint8_t*) { g_log.push_back("attach layer " + std::to_string(ctx.r5.s32)); }
void FakeInitUiSystem(PPCContext& ctx, uint8_t*) {
    g_log.push_back("init ui");
    ctx.r3.u64 = 0;
}
void FakeRegisterClass(PPCContext& ctx, uint8_t*) {
    g_log.push_back("register");
    ctx.r3.u64 = 0;
}
void FakeLanguage(PPCContext& ctx, uint8_t*) { ctx.r3.u64 = g_language; }
void FakeTypeface(PPCContext& ctx, uint8_t*) {
    g_log.push_back("typeface " + Wide(ctx.r3.u32) + " " + Wide(ctx.r4.u32));
}
void FakeLoadSkin(PPCContext& ctx, uint8_t*) {
    g_log.push_back("resource");
    ctx.r3.u64 = 0;
}
// Handles are handed out in rising order, so the first scene opened gets 0x501 and the second
// 0x502; the log shows them in decimal as 1281 and 1282.
uint32_t g_next_scene = 0x501;
// The attempt is logged before the failure is decided, so a missing file still appears in the log.
// The failing path returns a code with its top bit set, writes no handle through r4 and uses up no
// handle number.
void FakeOpen(PPCContext& ctx, uint8_t*) {
    const std::string file = Wide(ctx.r3.u32);
    g_log.push_back("open " + file);
    if (g_base_file_missing && file == "base.scn") {
        ctx.r3.u64 = 0x80070002;
        return;
    }
    Store32(ctx.r4.u32, g_next_scene++);
    ctx.r3.u64 = 0;
}
void FakeShow(PPCContext& ctx, uint8_t*) {
    g_log.push_back("show " + std::to_string(ctx.r3.u32) + " layer " + std::to_string(ctx.r4.u32) + " user " +
                    std::to_string(ctx.r5.u32));
    ctx.r3.u64 = 0;
}
void FakeResetLayer(PPCContext& ctx, uint8_t*) { g_log.push_back("fonts " + std::to_string(ctx.r3.u32)); }
// Sets no field of the controller, so the slot that the first test reads has to come from the code
// under test.
void FakeController(PPCContext& ctx, uint8_t*) {
    g_log.push_back("controller");
    ctx.r3.u64 = crt::Malloc(sizeof(PresentationController));
}

class FrontEndStart : public test::GuestFixture {
  protected:
    FrontEndStart() {
        g_log.clear();
        g_language = 0;
        g_base_file_missing = false;
        g_next_scene = 0x501;
        Override(GuestAddressOf<&GetRenderManager>(), &FakeRenderManager);
        Override(GuestAddressOf<&CreateRenderObjectByName>(), &FakeCreateRenderObject);
        Override(GuestAddressOf<&AttachToLayer>(), &FakeAttach);
        Override(GuestAddressOf<&InitUiSystem>(), &FakeInitUiSystem);
        Override(GuestAddressOf<&UiRegisterClassEntry>(), &FakeRegisterClass);
        Override(GuestAddressOf<&GetTitleLanguage>(), &FakeLanguage);
        Override(GuestAddressOf<&RegisterUiTypeface>(), &FakeTypeface);
        Override(GuestAddressOf<&LoadUiSkin>(), &FakeLoadSkin);
        Override(GuestAddressOf<&BuildResourcePathAndOpen>(), &FakeOpen);
        Override(GuestAddressOf<&ShowSceneInLayer>(), &FakeShow);
        Override(GuestAddressOf<&ResetUiLayer>(), &FakeResetLayer);
        Override(GuestAddressOf<&CreatePresentationControllerByName>(), &FakeController);
    }
    // Restores in reverse order, so that an address overridden twice would end with the function
    // it had first.
    ~FrontEndStart() override {
        for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
            tern::runtime::OverrideFunction(it->first, it->second);
    }
    // Installing a function returns the one it displaces; the pair is kept for the destructor.
    void Override(uint32_t address, PPCFunc* fn) {
        replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fn));
    }
    // The log with the 38 registrations folded into one line.
    static std::vector<std::string> Folded() {
        // The first registration leaves a placeholder at its position and later ones only raise
        // the count, so 38 lines become "38 registrations" where the first stood.
        std::vector<std::string> out;
        int registrations = 0;
        for (const std::string& line : g_log) {
            if (line == "register") {
                if (registrations++ == 0) out.push_back("registrations");
                continue;
            }
            out.push_back(line);
        }
        // Without a registration there is no placeholder, and the search would return the end
        // iterator, which must not be written through.
        if (registrations)
            out[std::distance(out.begin(), std::find(out.begin(), out.end(), "registrations"))] =
                std::to_string(registrations) + " registrations";
        return out;
    }

  private:
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
};

TEST_F(FrontEndStart, RunsItsStepsInOrderAndPairsTheControllerWithTheRenderSlot) {
    const uint32_t object = Alloc(sizeof(PresentationPair));
    // Through the entry the application's start-up calls.
    EXPECT_EQ(CallGuest<uint32_t>(guest(), 0x820cb528u, object), object);
    // The loading scene is opened and shown on layer 2 before the base scene is opened, and layer
    // 0 is reset between opening the base scene and showing it there.
    const std::vector<std::string> expected = {
        "render object uihook",
        "attach layer 7",
        "init ui",
        "38 registrations",
        "typeface Body file://game:/ui/body.ttf",
        "typeface Heading file://game:/ui/heading.ttf",
        "resource",
        "open loading.scn",
        "show 1281 layer 2 user 255",
        "open base.scn",
        "fonts 0",
        "show 1282 layer 0 user 255",
        "controller",
    };
    EXPECT_EQ(Folded(), expected);
    GuestPtr<PresentationPair> pair(object);
    // Stops the test here on a null controller, since the next check reads through that address.
    ASSERT_NE(uint32_t(pair->controller), 0u);
    EXPECT_EQ(uint32_t(PresentationControllerPtr(pair->controller)->slot), kRenderSlot);
    EXPECT_NE(uint32_t(pair->render_object), 0u);
    GuestPtr<UiManager> ui = GetUiManager(guest());
    EXPECT_EQ(uint32_t(ui->scene_handles[kLoadingSceneSlot]), 0x501u);
    EXPECT_EQ(uint32_t(ui->scene_handles[kBaseSceneSlot]), 0x502u);
}

TEST_F(FrontEndStart, LanguageOneServesBothTypefacesFromOneFontFile) {
    g_language = 1;
    StartFrontEnd(guest(), Alloc(sizeof(PresentationPair)));
    std::vector<std::string> typefaces;
    for (const std::string& line : g_log)
        if (line.rfind("typeface", 0) == 0) typefaces.push_back(line);
    EXPECT_EQ(typefaces, (std::vector<std::string>{"typeface Body file://game:/ui/fonts_ja.ttf",
                                                   "typeface Heading file://game:/ui/fonts_ja.ttf"}));
}

TEST_F(FrontEndStart, AMissingSceneFileLeavesItsHandleZeroIsLoggedAndStartUpGoesOn) {
    // Only base.scn fails; the loading scene still opens, so the zero handle below belongs to the
    // failed file alone.
    g_base_file_missing = true;
    test::LogCapture log;
    StartFrontEnd(guest(), Alloc(sizeof(PresentationPair)));
    EXPECT_EQ(uint32_t(GetUiManager(guest())->scene_handles[kBaseSceneSlot]), 0u);
    // Creating the controller is the last step of a normal start, so finding it last shows that
    // the failure cut nothing short.
    EXPECT_EQ(g_log.back(), "controller");
    bool named = false;
    for (const std::string& line : log.Texts("scenes"))
        named |= line.find("base scene open") != std::string::npos;
    EXPECT_TRUE(named);
}

}  // namespace
