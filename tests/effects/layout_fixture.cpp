/*
 * Lets layout tests run the real loader against fake resource, language, quit and scene calls. The
 * constructor clears a shared record and puts the fakes in place of the real functions; the fakes
 * write to that record, and tests read it or steer it through the fixture's accessors. Layout
 * files are written to a temporary folder that serves as the game's data root. The destructor puts
 * the former functions back.
 */
#include "tests/effects/layout_fixture.h"

#include <cstring>
#include <map>
#include <utility>

#include "generated/default/core/region_language.h"
#include "generated/default/core/system_services.h"
#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "generated/default/ui/front_end_lock.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/cpu/function_table.h"
#include "runtime/memory/guest_text.h"

namespace test {

using namespace title;

namespace {

// What the fakes have seen and how they should answer. A negative quit_after means that quitting
// is never requested, and a scene_handle of 0 makes opening a scene fail.
struct LayoutWorld {
    std::vector<FakeRegistration> registered;
    std::map<std::pair<int32_t, std::string>, uint32_t> objects;
    std::vector<uint32_t> released;
    std::vector<FakeSceneCall> scenes;
    int32_t quit_after = -1;
    uint32_t language = 0;
    uint32_t scene_handle = 0x5c00;
};

// The fakes are plain functions with no fixture at hand, so they share this one object. Two
// fixtures alive at once would mix their records.
LayoutWorld& World() {
    static LayoutWorld world;
    return world;
}

// The object number is 0x7000 plus the count so far, so the first is 0x7001 and none is 0, which
// stands for not found. Registering the same kind and path again adds an entry to the list and
// replaces the number in the map.
void Register(int32_t kind, GuestPtr<char> path, uint32_t keep) {
    LayoutWorld& w = World();
    w.registered.push_back({kind, path.get(), keep});
    w.objects[{kind, path.get()}] = 0x7000 + uint32_t(w.registered.size());
}

uint32_t FakeObject(int32_t kind, const std::string& path) {
    const auto& objects = World().objects;
    const auto it = objects.find({kind, path});
    return it == objects.end() ? 0 : it->second;
}

// Gives 0xff when there is no marker byte, to keep that apart from a marker that is clear (0) or
// set (1).
uint32_t Marker(Guest& g) {
    const uint32_t marker = FrameworkLoadMarkerByte(g);
    return marker ? Load8(marker) : 0xff;
}

void LayoutFakeAddKind1(Guest&, GuestPtr<char> path, uint32_t keep, uint32_t, uint32_t) {
    Register(1, path, keep);
}
TITLE_FUNCTION_SYNTHETIC(LayoutFakeAddKind1);
uint32_t LayoutFakeAddKind2(Guest&, GuestPtr<char> path, uint32_t keep, uint32_t, uint32_t) {
    Register(2, path, keep);
    return 1;
}
TITLE_FUNCTION_SYNTHETIC(LayoutFakeAddKind2);
void LayoutFakeAddKind4(Guest&, GuestPtr<char> path, uint32_t keep, uint32_t alternative, uint32_t,
                        uint32_t) {
    // Only the low byte of the flag decides: 0x100 still gives kind 4.
    Register(uint8_t(alternative) ? 5 : 4, path, keep);
}
TITLE_FUNCTION_SYNTHETIC(LayoutFakeAddKind4);
void LayoutFakeAddKind7(Guest&, GuestPtr<char> path, uint32_t keep, uint32_t, uint32_t) {
    Register(7, path, keep);
}
TITLE_FUNCTION_SYNTHETIC(LayoutFakeAddKind7);
uint32_t LayoutFakeFindKind1(Guest&, GuestPtr<char> path) { return FakeObject(1, path.get()); }
TITLE_FUNCTION_SYNTHETIC(LayoutFakeFindKind1);
uint32_t LayoutFakeFindKind2(Guest&, GuestPtr<char> path) { return FakeObject(2, path.get()); }
TITLE_FUNCTION_SYNTHETIC(LayoutFakeFindKind2);
// Only notes the release. The object can still be found by its path afterwards.
void LayoutFakeRelease(Guest&, uint32_t object) { World().released.push_back(object); }
TITLE_FUNCTION_SYNTHETIC(LayoutFakeRelease);
uint8_t LayoutFakeQuit(Guest&) {
    const LayoutWorld& w = World();
    // Asks to quit once enough resources are registered: with quit_after at 2 the answer turns to
    // 1 after the second one, and with 0 it is 1 from the start.
    return w.quit_after >= 0 && int32_t(w.registered.size()) >= w.quit_after ? 1 : 0;
}
TITLE_FUNCTION_SYNTHETIC(LayoutFakeQuit);
uint32_t LayoutFakeLanguage(Guest&) { return World().language; }
TITLE_FUNCTION_SYNTHETIC(LayoutFakeLanguage);
// Starts a record with the name and the marker; showing the scene fills in the rest. The call is
// recorded even when it fails, which it does when the handle is 0.
uint32_t LayoutFakeOpenScene(Guest& g, uint32_t name, uint32_t out, uint32_t) {
    FakeSceneCall call{};
    call.name = tern::memory::ReadGuestWide(name);
    call.open_marker = Marker(g);
    World().scenes.push_back(call);
    Store32(out, World().scene_handle);
    return World().scene_handle ? 0 : 0x80004005;
}
TITLE_FUNCTION_SYNTHETIC(LayoutFakeOpenScene);
// Completes the record of the last opened scene, so a scene that is opened and shown makes one
// entry. Without an earlier record, the call gets an entry of its own with an empty name.
uint32_t LayoutFakeShowScene(Guest& g, uint32_t scene, uint32_t layer, uint32_t user) {
    FakeSceneCall call{};
    if (!World().scenes.empty()) call = World().scenes.back();
    call.handle = scene;
    call.layer = layer;
    call.user = user;
    call.show_marker = Marker(g);
    if (World().scenes.empty()) {
        World().scenes.push_back(call);
    } else {
        World().scenes.back() = call;
    }
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(LayoutFakeShowScene);

}  // namespace

LayoutFixture::LayoutFixture() {
    // The record outlives each fixture, so what the previous test left in it has to go first.
    World() = LayoutWorld{};
    xapi::SetDataRoot("game", dir_.path());
    const std::pair<uint32_t, PPCFunc*> fakes[] = {
        {GuestAddressOf<&AddResourceKind1>(), &TranslatedEntry<&LayoutFakeAddKind1>},
        {GuestAddressOf<&AddResourceKind2>(), &TranslatedEntry<&LayoutFakeAddKind2>},
        {GuestAddressOf<&AddResourceKind4>(), &TranslatedEntry<&LayoutFakeAddKind4>},
        {GuestAddressOf<&AddResourceKind7>(), &TranslatedEntry<&LayoutFakeAddKind7>},
        {GuestAddressOf<&FindResourceKind1>(), &TranslatedEntry<&LayoutFakeFindKind1>},
        {GuestAddressOf<&FindResourceKind2>(), &TranslatedEntry<&LayoutFakeFindKind2>},
        {GuestAddressOf<&ReleaseResourceObject>(), &TranslatedEntry<&LayoutFakeRelease>},
        {GuestAddressOf<&IsQuitRequested>(), &TranslatedEntry<&LayoutFakeQuit>},
        {GuestAddressOf<&GetTitleLanguage>(), &TranslatedEntry<&LayoutFakeLanguage>},
        {GuestAddressOf<&BuildResourcePathAndOpen>(), &TranslatedEntry<&LayoutFakeOpenScene>},
        {GuestAddressOf<&ShowSceneInLayer>(), &TranslatedEntry<&LayoutFakeShowScene>},
    };
    // Overrides reach every caller, the synthetic entries of the UI calls among them.
    for (const auto& [address, fn] : fakes)
        replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fn));
}

LayoutFixture::~LayoutFixture() {
    for (const auto& [address, previous] : replaced_) tern::runtime::OverrideFunction(address, previous);
    // Members are destroyed after this body, so the files are closed while dir_ still exists.
    crt::CloseAllFiles();
    xapi::ClearDataRoots();
}

// The file is written under the name as given, while the guest gets the path with backslashes:
// ui/a.xml becomes ui\a.xml.
uint32_t LayoutFixture::WriteFile(const std::string& body, const std::string& name) {
    dir_.Write(name, body);
    std::string path = name;
    for (char& c : path) c = c == '/' ? '\\' : c;
    return GuestText(path);
}

LayoutPtr LayoutFixture::Load(const std::string& body) {
    const LayoutPtr layout(Alloc(sizeof(Layout)));
    // The pattern makes a field that the load forgets to set show up as garbage rather than as a
    // harmless zero.
    std::memset(static_cast<void*>(layout.get()), 0x5a, sizeof(Layout));
    return LoadLayoutFile(guest(), layout, GuestPtr<char>(WriteFile(body)));
}

uint32_t LayoutFixture::ObjectOf(int32_t kind, const std::string& path) { return FakeObject(kind, path); }

int LayoutFixture::CountReports(ReportKind kind, const std::string& part) {
    int n = 0;
    // An empty part is found at position 0 of any text, so it counts all reports of the kind.
    for (const Report& r : reports()) n += r.kind == kind && r.text.find(part) != std::string::npos ? 1 : 0;
    return n;
}

// A null address gives a marker text, so that it differs from an empty string.
std::string LayoutFixture::Text(uint32_t address) const {
    return address ? tern::memory::ReadGuestString(address) : std::string("(null)");
}

// These accessors return the live lists, so a reference kept by a test also shows later calls.
std::vector<FakeRegistration>& LayoutFixture::Registered() { return World().registered; }
std::vector<uint32_t>& LayoutFixture::Released() { return World().released; }
std::vector<FakeSceneCall>& LayoutFixture::SceneCalls() { return World().scenes; }
void LayoutFixture::QuitAfter(int32_t registrations) { World().quit_after = registrations; }
void LayoutFixture::SetLanguage(uint32_t language) { World().language = language; }
void LayoutFixture::SetSceneHandle(uint32_t handle) { World().scene_handle = handle; }

}  // namespace test
