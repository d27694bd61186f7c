/*
 * Puts recording fakes in place of the title functions that the front end calls, and gives it
 * scene files and a UI manager to work on. The constructor overrides the functions at their guest
 * addresses, writes the files and only then fetches the manager; the destructor puts the old
 * entries back and destroys the manager. The fakes are plain functions with no fixture to reach,
 * so the log, the init records and the online manager's address are static and are emptied at the
 * start of each test.
 */
#include "tests/ui/front_end_world.h"

#include <cstring>

#include "generated/default/app/title_audio.h"
#include "generated/default/app/app_system_events.h"
#include "generated/default/app/match_entry.h"
#include "generated/default/app/run_frame.h"
#include "generated/default/online/online_manager.h"
#include "generated/default/online/online_ui_hooks.h"
#include "generated/default/scenes/hud_scene.h"
#include "generated/default/sdk/xui/xui_inspect.h"
#include "generated/default/ui/loading_screen_worker.h"
#include "generated/default/ui/overlay_scenes.h"
#include "generated/default/ui/ui_modes.h"
#include "generated/default/ui/ui_modes_data.h"
#include "generated/default/ui/ui_scene_files.h"
#include "generated/default/ui/ui_system.h"
#include "generated/default/users/game_pad.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/cpu/function_table.h"
#include "runtime/memory/guest_text.h"
#include "runtime/text/utf.h"

namespace test {

namespace {

using namespace title;

// The size of the init record each scene is opened with: no more is read.
uint32_t WorldInitBytes(const std::string& file) {
    if (file == "notice.scn") return sizeof(NoticeSceneInit);
    if (file == "match_side.scn") return sizeof(MatchSceneInit);
    if (file == "overlay_side.scn") return sizeof(OverlaySceneInit);
    return 4;  // the mode scene's and the user scene's
}

void WorldNote(std::string line) { FrontEndWorld::Log().push_back(std::move(line)); }
// Gives "(1,2)" for two values and "()" for none: the comma is added only once something follows
// the bracket. The values are 64 bits wide, so an unsigned word of 0xFFFFFFFF prints as 4294967295
// and not as -1.
std::string WorldNumbers(std::initializer_list<int64_t> values) {
    std::string out = "(";
    for (int64_t v : values) out += (out.size() > 1 ? "," : "") + std::to_string(v);
    return out + ")";
}
std::string WorldFile(uint32_t name) {
    return tern::text::Utf16ToUtf8(tern::memory::ReadGuestWide(name, 63));
}

void WorldResetLayer(Guest& g, uint32_t i) {
    WorldNote("ResetUiLayer" + WorldNumbers({i}));
    // The direct C++ call runs the real function. Only the entry at its guest address was
    // replaced, so the fake is not entered again.
    ResetUiLayer(g, i);
}
void WorldNotifyLayer(Guest& g, uint32_t element, uint32_t value, uint32_t i) {
    WorldNote("NotifyUiLayer" + WorldNumbers({element, value, i}));
    NotifyUiLayer(g, element, value, i);
}
uint32_t WorldShow(Guest& g, uint32_t scene, uint32_t i, uint32_t user) {
    // Noted before the real call, so the line stands ahead of whatever that call logs. A scene
    // with the identifier "side", shown in layer 1 for user 2, gives "Show side(1,2)".
    WorldNote("Show " + xui::GetElementState(scene).identifier + WorldNumbers({i, user}));
    return ShowSceneInLayer(g, scene, i, user);
}
uint32_t WorldOpen(Guest& g, uint32_t name, uint32_t out, uint32_t init) {
    const std::string file = WorldFile(name);
    WorldNote("Open " + file);
    std::vector<uint8_t> bytes;
    // An init address of 0 leaves the bytes empty, which is how a test tells an open without a
    // record from one with a record of zeros.
    if (init) {
        bytes.resize(WorldInitBytes(file));
        std::memcpy(bytes.data(), GuestToHost(init), bytes.size());
    }
    // Kept by file name, so a second open of the same file replaces the bytes of the first, while
    // the log keeps a line for both.
    FrontEndWorld::OpenedWith()[file] = bytes;
    return BuildResourcePathAndOpen(g, name, out, init);
}
// From here on the fakes log without calling the real function: no worker thread is started, and
// WorldWaitWorker returns at once because there is nothing to wait for.
void WorldCreateWorker(Guest&, GuestPtr<char>) { WorldNote("CreateUiWorkerQueue"); }
void WorldStartWorker(Guest&, uint32_t) { WorldNote("StartUiWorkerThread"); }
void WorldPreload(Guest&, uint32_t, GuestPtr<char>) { WorldNote("PreloadResourceList"); }
void WorldWaitWorker(Guest&, uint32_t) { WorldNote("WaitUiWorker"); }
void WorldDestroyWorker(Guest&) { WorldNote("DestroyUiWorker"); }
void WorldUnbindSounds(Guest&, uint32_t all) { WorldNote("UnbindSoundGroups" + WorldNumbers({all})); }
void WorldBindSounds(Guest&, uint32_t all) { WorldNote("BindSoundGroups" + WorldNumbers({all})); }
void WorldPurge(Guest&, uint32_t all) { WorldNote("PurgeResourceRegistry" + WorldNumbers({all})); }
// Only the mode word: the presence refresh is the application's own.
void WorldRefreshSlots(Guest&, uint32_t, uint32_t mode) {
    WorldNote("RefreshUserSlotsFromUi" + WorldNumbers({mode}));
    // The word is stored as well as logged, so a test can read back the last mode that was asked
    // for.
    Store32(kTitleAppModeWord, mode);
}
void WorldResetFrontEnd(Guest&, uint32_t) { WorldNote("ResetAppFrontEnd"); }
void WorldModeHook(Guest&, uint32_t) { WorldNote("OnlineManagerUiModeHook"); }
void WorldMaskHook(Guest&, uint32_t, uint32_t user, uint32_t mask) {
    WorldNote("OnlineManagerUserMaskHook" + WorldNumbers({user, mask}));
}
// The one fake that leaves no log line. It reads the static word at each call, so a test can add
// or remove the manager midway without another override.
uint32_t WorldOnlineManager(Guest&) { return FrontEndWorld::OnlineManager(); }
void WorldPadByte(Guest&, uint32_t pad, uint8_t value) {
    // The byte is widened to a number on its way into the list, so it prints as digits and not as
    // a character.
    WorldNote("SetObjectByte64" + WorldNumbers({pad, value}));
}

}  // namespace

std::vector<std::string>& FrontEndWorld::Log() {
    static std::vector<std::string> log;
    return log;
}
std::map<std::string, std::vector<uint8_t>>& FrontEndWorld::OpenedWith() {
    static std::map<std::string, std::vector<uint8_t>> opened;
    return opened;
}
uint32_t& FrontEndWorld::OnlineManager() {
    static uint32_t online = 0;
    return online;
}

FrontEndWorld::FrontEndWorld() {
    Log().clear();
    OpenedWith().clear();
    OnlineManager() = 0;
    // Each pair is a title function's guest address and the fake to run there, wrapped as a
    // PPCFunc. A fake is called with the guest arguments meant for the function it replaces, so
    // their parameters have to line up.
    const std::pair<uint32_t, PPCFunc*> fakes[] = {
        {GuestAddressOf<&ResetUiLayer>(), &TranslatedEntry<&WorldResetLayer>},
        {GuestAddressOf<&NotifyUiLayer>(), &TranslatedEntry<&WorldNotifyLayer>},
        {GuestAddressOf<&ShowSceneInLayer>(), &TranslatedEntry<&WorldShow>},
        {GuestAddressOf<&BuildResourcePathAndOpen>(), &TranslatedEntry<&WorldOpen>},
        {GuestAddressOf<&CreateUiWorkerQueue>(), &TranslatedEntry<&WorldCreateWorker>},
        {GuestAddressOf<&StartUiWorkerThread>(), &TranslatedEntry<&WorldStartWorker>},
        {GuestAddressOf<&PreloadResourceList>(), &TranslatedEntry<&WorldPreload>},
        {GuestAddressOf<&WaitUiWorker>(), &TranslatedEntry<&WorldWaitWorker>},
        {GuestAddressOf<&DestroyUiWorker>(), &TranslatedEntry<&WorldDestroyWorker>},
        {GuestAddressOf<&UnbindSoundGroups>(), &TranslatedEntry<&WorldUnbindSounds>},
        {GuestAddressOf<&BindSoundGroups>(), &TranslatedEntry<&WorldBindSounds>},
        {GuestAddressOf<&PurgeResourceRegistry>(), &TranslatedEntry<&WorldPurge>},
        {GuestAddressOf<&RefreshUserSlotsFromUi>(), &TranslatedEntry<&WorldRefreshSlots>},
        {GuestAddressOf<&ResetAppFrontEnd>(), &TranslatedEntry<&WorldResetFrontEnd>},
        {GuestAddressOf<&OnlineManagerUiModeHook>(), &TranslatedEntry<&WorldModeHook>},
        {GuestAddressOf<&OnlineManagerUserMaskHook>(), &TranslatedEntry<&WorldMaskHook>},
        {GuestAddressOf<&GetOnlineManager>(), &TranslatedEntry<&WorldOnlineManager>},
        {GuestAddressOf<&SetObjectByte64>(), &TranslatedEntry<&WorldPadByte>},
    };
    for (auto [address, fake] : fakes)
        replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fake));

    // The first word of a scene line is the class and the second the identifier, which IdOf and
    // the "Show" log lines give back.
    WriteScene(SceneText::kBaseSceneFile, "TestScene root\n");
    for (auto [file, id] : {std::pair{ui_data::kModeSceneFile, "mode"},
                            {ui_data::kFrontEndSceneFile, "frontend"},
                            {ui_data::kNoticeSceneFile, "notice"},
                            {ui_data::kSideSceneFile, "side"},
                            {ui_data::kOverlaySideSceneFile, "overlayside"},
                            {ui_data::kUserSceneFile, "user"}}) {
        WriteScene(WorldFile(file), "TestScene " + std::string(id) + "\n");
    }
    WriteScene("overlay.scn", "TestScene overlay\n");
    // Fetched once the overrides and the scene files are in place. Log() is not cleared after
    // this, so a call made through an override while the manager is fetched would stay in it.
    manager_ = GetUiManager(guest());
    // The title's own words in guest memory get a known start: no overlay, no mode request, mode
    // 0.
    Store32(scenes_data::kOverlaySceneHandle, 0);
    Store8(kTitleAppUiModeRequest, 0);
    Store32(kTitleAppModeWord, 0);
    xui::ClearLogs();
    ClearReports();
}

FrontEndWorld::~FrontEndWorld() {
    Store32(scenes_data::kOverlaySceneHandle, 0);
    // Undone in reverse, so an address that was overridden twice ends with its first entry: the
    // second record holds the first fake, and the first record holds the original.
    for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
        tern::runtime::OverrideFunction(it->first, it->second);
    // Comes after the overrides are undone, so the tear-down runs the title's functions and not
    // the fakes. The base class is still whole at this point, as its destructor runs after this
    // body.
    DestroyUiManager(guest());
}

void FrontEndWorld::SetOnlineManager(bool present, uint32_t state, int32_t user) {
    if (!present) {
        // Only the published address is cleared. The record stays allocated and is used again the
        // next time a manager is wanted.
        OnlineManager() = 0;
        return;
    }
    if (!online_) online_ = Alloc(sizeof(title::OnlineManager));
    GuestPtr<title::OnlineManager> m(online_);
    // Both words are written on each call, so leaving out an argument sets that word back to 0 and
    // does not keep the earlier value.
    m->state = state;
    m->user_index = user;
    OnlineManager() = online_;
}

std::vector<std::string> FrontEndWorld::Logged(const std::vector<std::string>& prefixes) const {
    std::vector<std::string> out;
    for (const std::string& line : Log()) {
        for (const std::string& p : prefixes) {
            // Matches at the start of the line only. The break keeps a line that fits two
            // prefixes, such as "Open" and "Open mode", from being listed twice.
            if (line.rfind(p, 0) == 0) {
                out.push_back(line);
                break;
            }
        }
    }
    return out;
}

uint32_t FrontEndWorld::Slot(uint32_t slot) const { return manager_->scene_handles[slot]; }

std::string FrontEndWorld::IdOf(uint32_t element) {
    const auto state = xui::GetElementState(element);
    return state.exists ? state.identifier : "?";
}

uint32_t FrontEndWorld::OpenOverlay() {
    const uint32_t overlay = Open("overlay.scn");
    Show(overlay, 0);
    // This scene's class is the plain test class, which does not publish a handle, so the word is
    // set by hand.
    Store32(scenes_data::kOverlaySceneHandle, overlay);
    // Both logs are emptied after the set-up, so a test sees only what it causes itself.
    Log().clear();
    xui::ClearLogs();
    return overlay;
}

}  // namespace test
