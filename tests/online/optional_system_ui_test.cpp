/*
 * Exercises binding a table of six entry points from a loadable module, and the wrappers that call
 * through that table. A fake loader takes the module's place: binding asks it for guest addresses
 * by ordinal, so a wrapper call ends in a fake entry that writes its arguments to a shared list.
 * That list and the installed loader are global, so the fixture clears the first before a test and
 * removes the second after it. The cases run from full binding to a missing ordinal, no module at
 * all, and unbinding a table that was never bound.
 */
#include "generated/default/online/optional_system_ui.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "generated/default/sdk/xapi/xapi_module.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

// Holds one inner vector per call, with the arguments in the order received. The entries are free
// functions reached by guest address and have no fixture object to write to.
std::vector<std::vector<uint32_t>> g_entry_calls;

// The three entries return different values, so a test can tell which one a wrapper reached and
// that the result came back unchanged.
uint32_t EntryA(Guest&, uint32_t a, uint32_t b) {
    g_entry_calls.push_back({a, b});
    return 0xA0;
}
TITLE_FUNCTION_SYNTHETIC(EntryA);
uint32_t EntryB(Guest&, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    g_entry_calls.push_back({a, b, c, d});
    return 0xB0;
}
TITLE_FUNCTION_SYNTHETIC(EntryB);
uint32_t EntryC(Guest&, uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f, uint32_t g_,
                uint32_t h) {
    g_entry_calls.push_back({a, b, c, d, e, f, g_, h});
    return 0xC0;
}
TITLE_FUNCTION_SYNTHETIC(EntryC);
// Gives the remaining ordinals a nonzero address, because an export of 0 counts as missing and
// would undo the whole binding.
uint32_t Unused(Guest&) { return 0; }
TITLE_FUNCTION_SYNTHETIC(Unused);

// A module that exports all six ordinals, or all but one.
class FakeModule : public xapi::ModuleLoader {
  public:
    explicit FakeModule(uint32_t missing_ordinal) : missing_(missing_ordinal) {}
    uint32_t Load(const std::string& name) override {
        names.push_back(name);
        return 0x5000;
    }
    uint32_t Export(uint32_t module, uint32_t ordinal) override {
        // A wrong module handle also gets 0, so binding succeeds only if it passes on the handle
        // that Load returned.
        if (module != 0x5000 || ordinal == missing_) return 0;
        switch (ordinal) {
            case 2815:
                return GuestAddressOf<&EntryA>();
            case 2816:
                return GuestAddressOf<&EntryB>();
            case 779:
                return GuestAddressOf<&EntryC>();
            default:
                return GuestAddressOf<&Unused>();
        }
    }
    void Unload(uint32_t module) override { unloaded.push_back(module); }

    std::vector<std::string> names;
    std::vector<uint32_t> unloaded;

  private:
    uint32_t missing_;
};

class OptionalSystemUi : public test::GuestFixture {
  protected:
    OptionalSystemUi() { g_entry_calls.clear(); }
    ~OptionalSystemUi() override { xapi::SetModuleLoader(nullptr); }
    GuestPtr<OptionalSystemUiTable> Table() {
        return GuestPtr<OptionalSystemUiTable>(kOptionalSystemUiTable);
    }
    // The test shares ownership with the loader registry so that it can read the recorded names
    // and unloads afterwards.
    std::shared_ptr<FakeModule> Install(uint32_t missing) {
        auto module = std::make_shared<FakeModule>(missing);
        xapi::SetModuleLoader(module);
        return module;
    }
    void ExpectEmpty() {
        for (const auto& entry : Table()->entries) EXPECT_EQ(entry, 0u);
        EXPECT_EQ(Table()->module, 0u);
    }
};

TEST_F(OptionalSystemUi, FullModuleBindsAllSixAndWrappersCallThrough) {
    auto module = Install(0);
    BindOptionalSystemUi(guest(), Table());
    EXPECT_EQ(module->names, std::vector<std::string>{"sysui.xex"});
    EXPECT_EQ(Table()->module, 0x5000u);
    for (const auto& entry : Table()->entries) EXPECT_NE(entry, 0u);

    EXPECT_EQ(CallOptionalSystemUiEntryA(guest(), 0x1234), 0xA0u);
    EXPECT_EQ(CallOptionalSystemUiEntryB(guest(), 2, 0x99), 0xB0u);
    EXPECT_EQ(CallOptionalSystemUiEntryC(guest(), 1, 2, 3, 4, 5, 6, 7, 8), 0xC0u);
    // The wrappers for A and B add arguments of their own: 0x1234 arrives as {1, 0x1234}, and (2,
    // 0x99) as {1, 2, 0, 0x99}. The eight arguments of C pass through unchanged.
    EXPECT_EQ(g_entry_calls,
              (std::vector<std::vector<uint32_t>>{{1, 0x1234}, {1, 2, 0, 0x99}, {1, 2, 3, 4, 5, 6, 7, 8}}));

    UnbindOptionalSystemUi(guest(), Table());
    ExpectEmpty();
    EXPECT_EQ(module->unloaded, std::vector<uint32_t>{0x5000});
}

TEST_F(OptionalSystemUi, ModuleMissingAnyOrdinalIsUnloadedAndLeavesTableEmpty) {
    // Each round installs a fresh module, so its unload list must hold exactly one handle
    // whichever ordinal is absent.
    for (uint32_t missing : kOptionalSystemUiOrdinals) {
        auto module = Install(missing);
        BindOptionalSystemUi(guest(), Table());
        ExpectEmpty();
        EXPECT_EQ(module->unloaded, std::vector<uint32_t>{0x5000}) << missing;
    }
}

TEST_F(OptionalSystemUi, WithoutModuleWrappersAnswerFixedResults) {
    BindOptionalSystemUi(guest(), Table());
    ExpectEmpty();
    // With an empty table, A answers with a different constant from B and C, and none of the three
    // calls is reported.
    EXPECT_EQ(CallOptionalSystemUiEntryA(guest(), 1), kNotImplemented);
    EXPECT_EQ(CallOptionalSystemUiEntryB(guest(), 0, 0), kCallNotImplemented);
    EXPECT_EQ(CallOptionalSystemUiEntryC(guest(), 0, 0, 0, 0, 0, 0, 0, 0), kCallNotImplemented);
    EXPECT_TRUE(g_entry_calls.empty());
    EXPECT_EQ(ReportCount(), 0u);
}

// A loader is installed here so that a stray unload would be recorded.
TEST_F(OptionalSystemUi, UnbindingEmptyTableUnloadsNothing) {
    auto module = Install(0);
    UnbindOptionalSystemUi(guest(), Table());
    ExpectEmpty();
    EXPECT_TRUE(module->unloaded.empty());
}

}  // namespace
