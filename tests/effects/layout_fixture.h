#pragma once
// A guest world for the loading-screen layout and the resource lists: the game
// folder in a temporary directory and fakes, patched into the function table,
// for the resource registry, the quit request, the title language and the UI
// framework calls of scene elements, each recording what it was asked.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/effects/layout.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/temp_dir.h"

namespace test {

struct FakeRegistration {
    int32_t kind;  // 1, 2, 4, 5 or 7
    std::string path;
    uint32_t keep;
    bool operator==(const FakeRegistration&) const = default;
};

struct FakeSceneCall {
    std::u16string name;  // the scene opened
    uint32_t handle;      // the handle shown
    uint32_t layer;
    uint32_t user;
    uint32_t open_marker;  // FrameworkLoadMarker during the open
    uint32_t show_marker;  // and during the show
};

class LayoutFixture : public GuestFixture {
  protected:
    LayoutFixture();
    ~LayoutFixture() override;

    // Writes `body` as a file below the game folder and gives its title path.
    uint32_t WriteFile(const std::string& body, const std::string& name = "ui/loading.xml");
    // A layout filled with stray bytes, then loaded from `body`.
    title::LayoutPtr Load(const std::string& body);

    // The registry object of a registered kind and path, or 0.
    static uint32_t ObjectOf(int32_t kind, const std::string& path);
    int CountReports(title::ReportKind kind, const std::string& part = "");
    std::string Text(uint32_t address) const;

    static std::vector<FakeRegistration>& Registered();
    static std::vector<uint32_t>& Released();
    static std::vector<FakeSceneCall>& SceneCalls();
    // Registrations that go through before the title reports a quit request (-1: never).
    static void QuitAfter(int32_t registrations);
    static void SetLanguage(uint32_t language);
    // The handle the scene open hands back (0: the open fails).
    static void SetSceneHandle(uint32_t handle);

    TempDir dir_;

  private:
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
};

}  // namespace test
