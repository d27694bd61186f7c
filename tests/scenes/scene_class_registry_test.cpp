/*
 * Registers the scene classes and checks what arrives, either through a recorder swapped into the
 * guest function table, which copies each class record, or through the XUI framework behind the
 * fixture, which keeps a log. Later tests call the create, destroy, dispatch and property
 * functions directly, some with the allocator patched to note sizes or to fail. The replacements
 * are plain functions that cannot capture a test's state, so they write to file-level globals. The
 * fixture's constructor clears the ones that the registration and allocation tests compare, and
 * its destructor puts the real registration function back.
 */
#include "generated/default/scenes/scene_class_registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/presentation/presentation_utilities.h"
#include "generated/default/scenes/scene_classes.h"
#include "generated/default/scenes/scene_object.h"
#include "generated/default/scenes/visual_element_class.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/xui/xui_inspect.h"
#include "generated/default/sdk/xui/xui_types.h"
#include "runtime/cpu/function_table.h"
#include "runtime/memory/guest_memory.h"
#include "tests/support/function_patch.h"
#include "tests/support/log_capture.h"
#include "tests/support/xui_fixture.h"

namespace {

using namespace title;

// One registration as it looked at the time of the call. Words and strings are host copies, so the
// checks do not depend on the guest record staying unchanged afterwards.
struct SeenRecord {
    std::u16string name;
    std::u16string base;
    std::vector<uint32_t> words;  // the nine record words
};

std::vector<SeenRecord> g_records;
uint32_t g_fail_call = 0;  // 1-based call that fails, 0 for none
// The top bit is set, so the value counts as a failure when it is read as a signed status.
constexpr uint32_t kInjectedFailure = 0x80004005;

// Replaces UiRegisterClassEntry: the record address arrives in r3 and the status goes back in r3.
// Nothing is passed on to the framework, so no class is really registered while this is installed.
void RecordingRegisterClass(PPCContext& ctx, uint8_t*) {
    const uint32_t record = ctx.r3.u32;
    SeenRecord seen;
    for (uint32_t i = 0; i < 9; ++i) seen.words.push_back(Load32(record + 4 * i));
    // Words 1 and 2 are guest addresses of the class name and the base class name.
    seen.name = tern::memory::ReadGuestWide(seen.words[1], 64);
    seen.base = tern::memory::ReadGuestWide(seen.words[2], 64);
    g_records.push_back(seen);
    // The record is already pushed, so the size is the 1-based number of this call. It is at least
    // 1 here, which is why a g_fail_call of 0 never matches.
    ctx.r3.u64 = g_records.size() == g_fail_call ? kInjectedFailure : 0;
}

std::vector<uint32_t> g_alloc_sizes;
bool g_alloc_fails = false;
uint32_t g_alloc_count = 0;

class SceneRegistry : public test::XuiFixture {
  protected:
    SceneRegistry() {
        // Each test gets a new fixture object but shares these globals, so what the previous test
        // left must go first.
        g_records.clear();
        g_fail_call = 0;
        g_alloc_sizes.clear();
        g_alloc_fails = false;
    }
    ~SceneRegistry() override {
        // replaced_ is null when the test never called RecordRegistrations, and then there is
        // nothing to put back. Otherwise the recorder would stay in the function table for later
        // tests.
        if (replaced_) tern::runtime::OverrideFunction(GuestAddressOf<&UiRegisterClassEntry>(), replaced_);
    }
    void RecordRegistrations() {
        PPCFunc* previous =
            tern::runtime::OverrideFunction(GuestAddressOf<&UiRegisterClassEntry>(), &RecordingRegisterClass);
        // Keeps only the first result. On a second call the previous function is the recorder
        // itself, and storing that would make the destructor reinstall the recorder instead of the
        // real function.
        if (!replaced_) replaced_ = previous;
    }

  private:
    PPCFunc* replaced_ = nullptr;
};

TEST_F(SceneRegistry, RegistersTheThirtyEightRecordsInTheirOrderWithTheElementClassLast) {
    RecordRegistrations();
    EXPECT_EQ(RegisterAllSceneClasses(guest()), 0u);
    // Stops the test here on a wrong count, because the fixed indexes below would read past a
    // shorter vector.
    ASSERT_EQ(g_records.size(), 38u);
    EXPECT_EQ(g_records.front().name, u"MenuScene03");
    EXPECT_EQ(g_records[27].name, u"HudScene");
    EXPECT_EQ(g_records.back().name, u"TitleVisualElement");
    for (size_t i = 0; i < g_records.size(); ++i) {
        const SeenRecord& r = g_records[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(r.words[0], 0u);
        EXPECT_EQ(r.words[3], 0u);
        // All the classes share one message procedure; it finds the class through the object's own
        // table, as the dispatch tests below show.
        EXPECT_EQ(r.words[4], GuestAddressOf<&DispatchToSceneObject>());
        EXPECT_NE(r.words[5], 0u);
        EXPECT_NE(r.words[6], 0u);
        // Words 7 and 8 are the property table and its count. Only the last record, the element
        // class, has them, so indexes 0 to 36 must hold zeros.
        if (i + 1 < g_records.size()) {
            EXPECT_EQ(r.words[7], 0u);
            EXPECT_EQ(r.words[8], 0u);
        }
        // Comparing each name with all earlier ones covers every pair, so a duplicate anywhere
        // fails.
        for (size_t j = 0; j < i; ++j) EXPECT_NE(g_records[j].name, r.name);
    }
}

TEST_F(SceneRegistry, TheFourNamesOfOneClassShareItsProcedureCreateAndDestroy) {
    RecordRegistrations();
    RegisterAllSceneClasses(guest());
    ASSERT_EQ(g_records.size(), 38u);
    // Zero-based positions in the registration order. Their names share the first eleven
    // characters and differ only after them.
    const size_t four[] = {23, 26, 34, 35};
    for (size_t i : four) {
        EXPECT_EQ(g_records[i].name.substr(0, 11), u"MenuScene21");
        EXPECT_EQ(g_records[i].base, g_records[four[0]].base);
        // Words 4 to 6 are the procedure, create and destroy addresses.
        for (uint32_t w = 4; w <= 6; ++w) EXPECT_EQ(g_records[i].words[w], g_records[four[0]].words[w]);
    }
    // A different class has its own create function.
    EXPECT_NE(g_records[0].words[5], g_records[23].words[5]);
}

TEST_F(SceneRegistry, TheElementClassCarriesItsThreeStringProperties) {
    RecordRegistrations();
    RegisterAllSceneClasses(guest());
    ASSERT_EQ(g_records.size(), 38u);
    const SeenRecord& r = g_records.back();
    ASSERT_EQ(r.words[8], 3u);
    ASSERT_NE(r.words[7], 0u);
    const uint32_t flags[] = {0, 16, 16};
    const uint32_t offsets[] = {8, 12, 16};
    std::vector<std::u16string> names;
    for (uint32_t i = 0; i < 3; ++i) {
        // Definitions lie 48 bytes apart, so the third one starts 96 bytes into the table.
        GuestPtr<xui::UiPropertyDef> p(r.words[7] + 48 * i);
        SCOPED_TRACE(i);
        EXPECT_EQ(uint32_t(p->flags), flags[i]);
        EXPECT_EQ(uint32_t(p->id), i);
        EXPECT_EQ(uint32_t(p->offset), offsets[i]);
        EXPECT_EQ(uint32_t(p->extra), 0u);
        EXPECT_EQ(uint32_t(p->type), xui::kPropertyString);
        EXPECT_NE(uint32_t(p->default_value), 0u);
        EXPECT_NE(uint32_t(p->set_handler), 0u);
        // The OR is zero only if all four words are zero, so one check covers them.
        EXPECT_EQ(uint32_t(p->reserved7) | uint32_t(p->reserved8) | uint32_t(p->reserved10) |
                      uint32_t(p->reserved11),
                  0u);
        names.push_back(tern::memory::ReadGuestWide(p->name, 64));
        EXPECT_FALSE(names.back().empty());
    }
    EXPECT_NE(names[0], names[1]);
    EXPECT_NE(names[1], names[2]);
}

TEST_F(SceneRegistry, AFailedRegistrationIsLoggedAndTheRestStillRun) {
    struct Case {
        uint32_t fail_call;
        uint32_t result;
    };
    // The result is that of the last registration: a failure at call 5 is logged but still gives
    // 0, while one at call 38 is returned.
    for (Case c : {Case{5, 0u}, Case{38, kInjectedFailure}}) {
        SCOPED_TRACE(c.fail_call);
        // The recorder numbers calls by the size of this vector. Without the clear, the second
        // pass would start at 39 and call 38 would never fail.
        g_records.clear();
        g_fail_call = c.fail_call;
        RecordRegistrations();
        // Made anew in each pass, so that the single expected line belongs to this pass's failure.
        test::LogCapture log;
        EXPECT_EQ(RegisterAllSceneClasses(guest()), c.result);
        EXPECT_EQ(g_records.size(), 38u);
        const auto lines = log.Texts("scenes");
        ASSERT_EQ(lines.size(), 1u);
        const std::string name = c.fail_call == 5 ? "MenuScene14" : "TitleVisualElement";
        EXPECT_NE(lines[0].find(name), std::string::npos) << lines[0];
    }
}

TEST_F(SceneRegistry, TheFrameworkTakesEveryRecordAndForgetsThemAgain) {
    EXPECT_EQ(RegisterAllSceneClasses(guest()), 0u);
    const auto log = xui::RegistrationLog();
    ASSERT_EQ(log.size(), 38u);
    EXPECT_EQ(log.front(), "register MenuScene03 : Scene");
    EXPECT_EQ(log.back(), "register TitleVisualElement : Visual");
    // Drops the registrations, so the 38 entries counted next come from unregistering alone.
    xui::ClearLogs();
    UnregisterSceneClasses(guest());
    EXPECT_EQ(xui::RegistrationLog().size(), 38u);
    // With the names gone, a second registration succeeds again.
    EXPECT_EQ(RegisterAllSceneClasses(guest()), 0u);
}

// Notes the requested size, then either fails with a null address or takes real memory straight
// from the CRT heap, so that the create function has a block it can fill. It does not call
// AllocTracked, whose entry it replaces.
void RecordingAlloc(PPCContext& ctx, uint8_t*) {
    g_alloc_sizes.push_back(ctx.r3.u32);
    ++g_alloc_count;
    if (g_alloc_fails) {
        ctx.r3.u64 = 0;
        return;
    }
    ctx.r3.u64 = title::crt::Malloc(ctx.r3.u32);
}

using CreateFn = uint32_t (*)(Guest&, uint32_t, uint32_t);

TEST_F(SceneRegistry, CreateInstanceAllocatesTheRegistrySizeAndStoresTheElement) {
    test::PatchFunction(base(), GuestAddressOf<&AllocTracked>(), &RecordingAlloc);
    struct Case {
        const char* name;
        CreateFn create;
        uint32_t size;
    };
    const Case cases[] = {
        {"HudScene", &HudScene::CreateInstance, 976},
        {"MenuScene06", &MenuScene06::CreateInstance, 316},
        {"MenuScene23", &MenuScene23::CreateInstance, 8},
        {"TitleVisualElement", &TitleVisualElementCreateInstance, 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so the comparison below also proves that a create makes exactly
        // one allocation.
        g_alloc_sizes.clear();
        const uint32_t out = Alloc(4);
        // A non-zero filler shows that the create function really writes the out word.
        Store32(out, 0xDEAD);
        EXPECT_EQ(c.create(guest(), 0x1234, out), 0u);
        ASSERT_EQ(g_alloc_sizes, std::vector<uint32_t>{c.size});
        const uint32_t object = Load32(out);
        ASSERT_NE(object, 0u);
        EXPECT_NE(Load32(object), 0u);  // its table
        // The element handle is stored right after the table address.
        EXPECT_EQ(Load32(object + 4), 0x1234u);
    }
}

TEST_F(SceneRegistry, CreateInstanceWithoutMemoryGivesOutOfMemoryAndANullObject) {
    test::PatchFunction(base(), GuestAddressOf<&AllocTracked>(), &RecordingAlloc);
    g_alloc_fails = true;
    for (CreateFn create : {CreateFn(&HudScene::CreateInstance), CreateFn(&MenuScene03::CreateInstance),
                            CreateFn(&TitleVisualElementCreateInstance)}) {
        const uint32_t out = Alloc(4);
        Store32(out, 0xDEAD);
        EXPECT_EQ(create(guest(), 0x1234, out), 0x8007000Eu);
        // On failure the out word must be overwritten too, or the caller would take the old 0xDEAD
        // for an object.
        EXPECT_EQ(Load32(out), 0u);
    }
}

TEST_F(SceneRegistry, DestroyInstanceOfNullDoesNothingAndOfAnObjectFreesIt) {
    EXPECT_EQ(MenuScene03::DestroyInstance(guest(), 0), 0u);
    EXPECT_EQ(TitleVisualElementDestroyInstance(guest(), 0), 0u);
    const uint32_t out = Alloc(4);
    ASSERT_EQ(TitleVisualElementCreateInstance(guest(), 7, out), 0u);
    // Writes to the same out word, so from here on it holds the MenuScene06 object and no longer
    // the element object.
    ASSERT_EQ(MenuScene06::CreateInstance(guest(), 8, out + 0), 0u);
    const uint32_t scene = Load32(out);
    // Installed after both creates, and it only notes the address without freeing. The size list
    // is still empty because this test does not patch the allocator, so it can hold the freed
    // address instead.
    test::PatchFunction(base(), GuestAddressOf<&FreeTracked>(), [](PPCContext& ctx, uint8_t*) {
        g_alloc_sizes.push_back(ctx.r3.u32);  // the freed block
    });
    EXPECT_EQ(MenuScene06::DestroyInstance(guest(), scene), 0u);
    EXPECT_EQ(g_alloc_sizes, std::vector<uint32_t>{scene});
}

// A class table whose message map records the object it was called with.
std::vector<std::pair<uint32_t, uint32_t>> g_dispatched;  // object, message id
// Returns an unusual value so that the test can see the dispatch hand the map's result back
// unchanged. The message id is the word at byte 4.
uint32_t RecordingMap(Guest&, uint32_t object, uint32_t message) {
    g_dispatched.emplace_back(object, Load32(message + 4));
    return 0x77;
}
// Makes the map callable from the guest side, so that its address can be stored in a class table.
TITLE_FUNCTION_SYNTHETIC(RecordingMap);

TEST_F(SceneRegistry, AMessageReachesTheMapOfTheObjectsOwnClassWhateverTheElement) {
    g_dispatched.clear();
    const uint32_t table = Alloc(4);
    // The map is the first table entry, and the first word of an object points to its table. These
    // two loads are the path the dispatch follows.
    Store32(table, GuestAddressOf<&RecordingMap>());
    const uint32_t object = Alloc(8);
    Store32(object, table);
    const uint32_t message = Alloc(sizeof(xui::UiMessage));
    Store32(message + 4, 19);
    // Object and message stay the same while the element changes, even to 0 and all ones, so the
    // element cannot be what selects the map.
    for (uint32_t element : {0u, 0x1234u, 0xFFFFFFFFu}) {
        EXPECT_EQ(DispatchToSceneObject(guest(), element, message, object), 0x77u);
    }
    ASSERT_EQ(g_dispatched.size(), 3u);
    for (auto [o, id] : g_dispatched) {
        EXPECT_EQ(o, object);
        EXPECT_EQ(id, 19u);
    }
    // A real class's map reached through the same dispatch: nothing handled, the handled word stays.
    const uint32_t out = Alloc(4);
    ASSERT_EQ(MenuScene12::CreateInstance(guest(), 5, out), 0u);
    Store32(message + 8, 0);
    EXPECT_EQ(DispatchToSceneObject(guest(), 99, message, Load32(out)), 0u);
    EXPECT_EQ(Load32(message + 8), 0u);
}

TEST_F(SceneRegistry, TheElementClassAnswersItsMessagesThroughOperationZero) {
    const uint32_t out = Alloc(4);
    ASSERT_EQ(TitleVisualElementCreateInstance(guest(), 0, out), 0u);
    const uint32_t message = Alloc(sizeof(xui::UiMessage));
    Store32(message + 4, 19);  // not one it acts on
    EXPECT_EQ(DispatchToSceneObject(guest(), 0, message, Load32(out)), 0u);
    // The object survives the message: its table and fields are untouched.
    EXPECT_EQ(Load32(Load32(out) + 20), 0xFFFFFFFFu);
}

TEST_F(SceneRegistry, ASecondPropertyQueryReturnsTheSameTableWithoutRebuildingIt) {
    const uint32_t count = Alloc(4);
    const uint32_t table = TitleVisualElementGetPropertyDefs(guest(), count);
    EXPECT_EQ(Load32(count), 3u);
    Store32(table + 4, 0xABCD);  // would be rewritten by a rebuild
    // Cleared to show that the second query still reports the count although it leaves the table
    // alone.
    Store32(count, 0);
    EXPECT_EQ(TitleVisualElementGetPropertyDefs(guest(), count), table);
    EXPECT_EQ(Load32(count), 3u);
    EXPECT_EQ(Load32(table + 4), 0xABCDu);
}

}  // namespace
