#include "tests/host/settings_fixture.h"

#include "src/host_settings_state.h"

namespace test {

void CommandLine(std::vector<const char*> args) {
    args.insert(args.begin(), "keltalvane");
    tern::cvar::Init(static_cast<int>(args.size()), args.data());
}

ScopedFlags::~ScopedFlags() {
    // Runs before the deques are destroyed, so no entry made here stays registered over freed
    // storage.
    for (auto it = names_.rbegin(); it != names_.rend(); ++it) tern::cvar::UnregisterFlag(*it);
}

void ScopedFlags::Register(tern::cvar::FlagEntry entry) {
    // The name is copied first because the entry is moved from in the next statement; only a
    // successful registration is remembered for removal.
    std::string name = entry.name;
    if (tern::cvar::RegisterFlag(std::move(entry))) names_.push_back(name);
}

void ScopedFlags::Bool(const std::string& name, bool value) {
    if (tern::cvar::GetFlagInfo(name)) return;
    // The entry keeps a pointer to the new element. A deque's emplace_back leaves earlier elements
    // where they are, which a growing vector would not.
    Register(tern::cvar::MakeBoolFlag(name, &bools_.emplace_back(value), "Test", ""));
}

void ScopedFlags::Int(const std::string& name, int32_t value) {
    if (tern::cvar::GetFlagInfo(name)) return;
    Register(tern::cvar::MakeInt32Flag(name, &ints_.emplace_back(value), "Test", ""));
}

void ScopedFlags::Text(const std::string& name, const std::string& value) {
    if (tern::cvar::GetFlagInfo(name)) return;
    Register(tern::cvar::MakeStringFlag(name, &texts_.emplace_back(value), "Test", ""));
}

RegistrySnapshot::RegistrySnapshot() : entries_(tern::cvar::GetRegistry()) {
    // values_[i] is the text of entries_[i]; the destructor relies on the two staying parallel.
    for (auto& e : entries_) values_.push_back(e.format());
}

RegistrySnapshot::~RegistrySnapshot() {
    for (size_t i = 0; i < entries_.size(); ++i) {
        const tern::cvar::FlagEntry& e = entries_[i];
        std::optional<tern::cvar::FlagEntry> now = tern::cvar::GetFlagInfo(e.name);
        // A flag unregistered since the snapshot is skipped, not brought back.
        if (!now) continue;
        if (now->format() != values_[i]) tern::cvar::SetFlagByName(e.name, values_[i]);
        if (now->origin != e.origin && e.origin == tern::cvar::kOriginDefault) {
            // Registering the entry again is the one way back to "no source has set it".
            tern::cvar::FlagEntry again = *tern::cvar::GetFlagInfo(e.name);
            tern::cvar::UnregisterFlag(e.name);
            tern::cvar::RegisterFlag(std::move(again));
        }
    }
}

SettingsTest::SettingsTest()
    : local_app_data_("LOCALAPPDATA", temp_.path().c_str()), mode_("HARBORLAUNCHER_MODE", nullptr) {
    // Members are already built here, so the reset happens with the test's environment in place.
    kel_settings::detail::ResetState();
}

SettingsTest::~SettingsTest() { kel_settings::detail::ResetState(); }

std::filesystem::path SettingsTest::IniPath() const { return temp_ / "KELTalvane/settings.ini"; }

void SettingsTest::WriteIni(const std::string& content) const {
    temp_.Write("KELTalvane/settings.ini", content);
}

std::string SettingsTest::ReadIni() const { return TempDir::Read(IniPath()); }

void SettingsTest::RegisterVideoFlags() {
    // A name registered earlier keeps its current value, so these defaults hold only for flags
    // added here.
    flags_.Bool("vsync", true);
    flags_.Int("video_mode_refresh_rate", 60);
    flags_.Int("resolution_scale", 1);
    flags_.Bool("native_2x_msaa", true);
    flags_.Text("swap_post_effect", "none");
    flags_.Text("present_effect", "");
    flags_.Int("anisotropic_override", 3);
    flags_.Bool("present_letterbox", true);
    flags_.Bool("draw_resolution_scaled_texture_offsets", false);
    flags_.Bool("resolve_resolution_scale_fill_half_pixel_offset", false);
    flags_.Bool("gamma_render_target_as_unorm16", false);
    flags_.Bool("use_fuzzy_alpha_epsilon", false);
    flags_.Bool("fullscreen", false);
    flags_.Bool("fullscreen_exclusive", false);
    flags_.Bool("mnk_mode", false);
    flags_.Bool("headless", false);
    flags_.Int("kel_frame_limit", 60);
    flags_.Bool("kel_disable_live_menu", false);
    // The key binding flags belong to the runtime; start each test from a known value.
    tern::cvar::SetFlagByName("keybind_a", "Space");
}

std::vector<std::string> SettingsTest::SettingsLines() const {
    std::vector<std::string> out;
    for (const std::string& t : log_.Texts("core")) {
        // rfind from position 0 can match only at the start, making this a prefix test.
        if (t.rfind("settings: ", 0) == 0) out.push_back(t);
    }
    return out;
}

std::vector<CapturedLine> SettingsTest::SettingsLinesAt(spdlog::level::level_enum level) const {
    std::vector<CapturedLine> out;
    for (const CapturedLine& l : log_.lines()) {
        // The level must be equal: asking for warn leaves out errors.
        if (l.logger == "core" && l.level == level && l.text.rfind("settings: ", 0) == 0) out.push_back(l);
    }
    return out;
}

}  // namespace test
