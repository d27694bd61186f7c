#pragma once
// The flag registry. Every configurable value of the process is a named flag:
// the runtime's own, the GPU plugin's and the host's. A flag's value lives in
// storage owned by the unit that declares it; the registry reaches it through
// the entry's parse and format callbacks and records where the current value
// came from.
//
// Sources, and which of them wins when two set the same flag:
//   command line ("--name=value", Init)            origin kCommandLine
//   code (SetFlagByName: settings file, defaults)  origin kCode
//   environment (TERN_<NAME>=value, ApplyEnvironment) origin kEnvironment
//   flag file (keltalvane.toml, LoadConfig)         origin kConfigFile
//   the registered default                          origin kDefault
// SetFlagByName always stores (the caller decides); the other sources never
// replace a value that a stronger source set. A value given by a source for a
// flag that is not registered yet is kept and applied when the flag registers.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tern::cvar {

enum class FlagType : int32_t {
    kBool = 0,
    kInt32 = 1,
    kString = 6,
};

// When a new value takes effect. kStartup: read once at start-up, a later
// change acts after a restart. kLive: read at every use.
enum class Lifecycle : int32_t {
    kStartup = 0,
    kLive = 1,
};

// Where the flag's current value came from. 0 means no source has set it.
enum FlagOrigin : uint32_t {
    kOriginDefault = 0,
    kOriginCode = 1,
    kOriginConfigFile = 2,
    kOriginCommandLine = 3,
    kOriginEnvironment = 4,
};

struct FlagEntry {
    std::string name;
    FlagType type = FlagType::kString;
    std::string category;
    std::string help;
    // Stores the value given as text; false when the text is refused (value unchanged).
    std::function<bool(std::string_view)> parse;
    // The current value as text.
    std::function<std::string()> format;
    // Called with the new value (as format gives it) after every accepted change.
    std::function<void(const std::string&)> on_change;
    Lifecycle lifecycle = Lifecycle::kLive;
    std::string default_value;
    uint32_t reserved = 0;
    uint32_t origin = kOriginDefault;  // kept by the registry; zero at registration
};

// Registers the entry; none when the name is empty, a callback is missing or
// the name is taken. A value kept for the name (command line, environment,
// flag file) is applied at once.
std::optional<size_t> RegisterFlag(FlagEntry entry);
void UnregisterFlag(std::string_view name);

// Copies of the registered entries (origin included); none when not registered.
std::optional<FlagEntry> GetFlagInfo(std::string_view name);
std::vector<FlagEntry> GetRegistry();

// The current value, or the empty text for a flag that is not registered.
std::string GetFlagByName(std::string_view name);
// Runs the flag's parse callback; false when the flag is not registered or the
// value is refused. An accepted value has origin kOriginCode.
bool SetFlagByName(std::string_view name, std::string_view value);
// As above for a given source; a source weaker than the one that set the
// current value leaves it alone (false). A flag not registered yet keeps the
// value for its registration (false).
bool SetFlagFromSource(std::string_view name, std::string_view value, FlagOrigin origin);

// Sets each "--name=value" argument (empty value allowed) and returns the other
// arguments, in order, the program path first.
std::vector<std::string> Init(int count, const char* const* texts);
// Sets a flag from every environment variable "TERN_" + upper-case flag name
// (TERN_LOG_LEVEL=debug sets log_level).
void ApplyEnvironment();
constexpr std::string_view kEnvironmentPrefix = "TERN_";
// Reads the flag file (TOML): each scalar key at the top level or in a table
// other than [log_categories] sets the flag of that name. A file that cannot
// be read or parsed gets one error line and changes nothing; false then.
bool LoadConfig(const std::filesystem::path& path);

using ChangeCallback = std::function<void(const std::string& name, const std::string& value)>;
using CallbackId = uint64_t;
// Called after every accepted change of the flag, from any source, outside the registry's lock.
CallbackId RegisterChangeCallback(std::string_view name, ChangeCallback callback);
void UnregisterChangeCallback(CallbackId id);

// Flag texts: bool true exactly for "1", "yes", "true"; int32 an optional "-",
// at least one digit, digits read up to the first other character.
bool ParseBool(std::string_view text);
std::string FormatBool(bool value);
std::optional<int32_t> ParseInt32(std::string_view text);

// Entries with the standard conversions over a storage object.
FlagEntry MakeBoolFlag(std::string name, std::atomic<bool>* storage, std::string category, std::string help);
FlagEntry MakeInt32Flag(std::string name, std::atomic<int32_t>* storage, std::string category,
                        std::string help);
// Text storage is written under the registry's lock; threads other than the
// one that sets flags read it through GetFlagByName.
FlagEntry MakeStringFlag(std::string name, std::string* storage, std::string category, std::string help);

// One per declared flag, built at static initialisation; unregisters at exit.
class FlagRegistrar {
  public:
    explicit FlagRegistrar(FlagEntry entry);
    FlagRegistrar(FlagEntry entry, Lifecycle lifecycle);
    ~FlagRegistrar();
    FlagRegistrar(const FlagRegistrar&) = delete;
    FlagRegistrar& operator=(const FlagRegistrar&) = delete;

    bool registered() const { return !name_.empty(); }
    // Runs fn on the registered entry (nothing when registration failed).
    void apply_(const std::function<void(FlagEntry&)>& fn);

  private:
    std::string name_;
};

}  // namespace tern::cvar

// Declares and defines flags with storage FLAGS_<name>_storage_() in the global
// namespace: std::atomic<bool>, std::atomic<int32_t> or std::string.
#define TERN_DECLARE_bool(name) std::atomic<bool>& FLAGS_##name##_storage_()
#define TERN_DECLARE_int32(name) std::atomic<int32_t>& FLAGS_##name##_storage_()
#define TERN_DECLARE_string(name) std::string& FLAGS_##name##_storage_()

#define TERN_DEFINE_FLAG_IMPL_(name, type_, init, maker, default_text, category, help, lifecycle) \
    type_& FLAGS_##name##_storage_() {                                                            \
        static type_* storage = new type_(init);                                                  \
        return *storage;                                                                          \
    }                                                                                             \
    namespace {                                                                                   \
    ::tern::cvar::FlagRegistrar tern_flag_registrar_##name##_(                                    \
        [] {                                                                                      \
            auto entry = ::tern::cvar::maker(#name, &FLAGS_##name##_storage_(), category, help);  \
            entry.default_value = default_text;                                                   \
            return entry;                                                                         \
        }(),                                                                                      \
        lifecycle);                                                                               \
    }

#define TERN_DEFINE_bool_LC(name, def, category, help, lifecycle)                                     \
    TERN_DEFINE_FLAG_IMPL_(name, std::atomic<bool>, def, MakeBoolFlag, ::tern::cvar::FormatBool(def), \
                           category, help, lifecycle)
#define TERN_DEFINE_int32_LC(name, def, category, help, lifecycle)                                        \
    TERN_DEFINE_FLAG_IMPL_(name, std::atomic<int32_t>, def, MakeInt32Flag, std::to_string(def), category, \
                           help, lifecycle)
#define TERN_DEFINE_string_LC(name, def, category, help, lifecycle)                                  \
    TERN_DEFINE_FLAG_IMPL_(name, std::string, def, MakeStringFlag, std::string(def), category, help, \
                           lifecycle)

#define TERN_DEFINE_bool(name, def, category, help) \
    TERN_DEFINE_bool_LC(name, def, category, help, ::tern::cvar::Lifecycle::kLive)
#define TERN_DEFINE_int32(name, def, category, help) \
    TERN_DEFINE_int32_LC(name, def, category, help, ::tern::cvar::Lifecycle::kLive)
#define TERN_DEFINE_string(name, def, category, help) \
    TERN_DEFINE_string_LC(name, def, category, help, ::tern::cvar::Lifecycle::kLive)
