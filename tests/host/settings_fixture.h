#pragma once
// A clean settings world for one test: the settings code's state as in a fresh process, LOCALAPPDATA in
// a temporary folder, the flags a test needs registered (the GPU plugin's among them, as stand-ins over
// storage of the test) and every flag of the registry put back as it was afterwards.

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/cvar/cvar.h"
#include "tests/support/log_capture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace test {

// Gives the flags as the command line does ("--name=value" each), after the program name.
void CommandLine(std::vector<const char*> args);

// Flags registered for the length of a test, over storage it owns. A name that is registered already is
// left as it is.
class ScopedFlags {
  public:
    ScopedFlags() = default;
    ~ScopedFlags();
    ScopedFlags(const ScopedFlags&) = delete;
    ScopedFlags& operator=(const ScopedFlags&) = delete;

    void Bool(const std::string& name, bool value);
    void Int(const std::string& name, int32_t value);
    void Text(const std::string& name, const std::string& value);

  private:
    void Register(tern::cvar::FlagEntry entry);
    std::deque<std::atomic<bool>> bools_;
    std::deque<std::atomic<int32_t>> ints_;
    std::deque<std::string> texts_;
    std::vector<std::string> names_;
};

// Value and origin of every registered flag, put back when it goes.
class RegistrySnapshot {
  public:
    RegistrySnapshot();
    ~RegistrySnapshot();

  private:
    std::vector<tern::cvar::FlagEntry> entries_;
    std::vector<std::string> values_;
};

class SettingsTest : public ::testing::Test {
  protected:
    SettingsTest();
    ~SettingsTest() override;

    // The settings folder's settings.ini.
    std::filesystem::path IniPath() const;
    void WriteIni(const std::string& content) const;
    std::string ReadIni() const;
    // The video flags of the GPU plugin and the in-game services' flags the settings code sets.
    void RegisterVideoFlags();
    // Texts of the "core" lines that start with "settings: ", in order.
    std::vector<std::string> SettingsLines() const;
    std::vector<CapturedLine> SettingsLinesAt(spdlog::level::level_enum level) const;

    TempDir temp_;
    ScopedEnv local_app_data_;
    ScopedEnv mode_;
    RegistrySnapshot snapshot_;
    ScopedFlags flags_;
    LogCapture log_;
};

}  // namespace test
