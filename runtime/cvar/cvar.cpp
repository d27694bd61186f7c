/*
 * Keeps the program's flags in one registry and sets them from the flag file, environment, command
 * line or code. Each flag's entry carries functions that parse text into its storage and format it
 * back, plus the source of its current value. A stronger source is not overridden by a weaker one,
 * and values for names not yet registered are kept until RegisterFlag applies them. One lock
 * guards the registry, but change callbacks are gathered under it and run after its release, so
 * they can set flags themselves.
 */
#include "runtime/cvar/cvar.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <utility>

#include "runtime/logging/logging.h"

extern char** environ;

namespace tern::cvar {

namespace {

// Strength of a source: a source never replaces a value that a stronger one set.
int Rank(uint32_t origin) {
    // The numbers matter only in comparison: a command-line value (4) survives a later environment
    // value (2), whatever order the sources are read in.
    switch (origin) {
        case kOriginDefault:
            return 0;
        case kOriginConfigFile:
            return 1;
        case kOriginEnvironment:
            return 2;
        case kOriginCode:
            return 3;
        case kOriginCommandLine:
            return 4;
        default:
            return 3;  // an unknown source counts as code
    }
}

const char* SourceName(uint32_t origin) {
    switch (origin) {
        case kOriginConfigFile:
            return "flag file";
        case kOriginEnvironment:
            return "environment";
        case kOriginCommandLine:
            return "command line";
        default:
            return "code";
    }
}

// A value that arrived before its flag was registered, with its source so that the ranking still
// holds later.
struct KeptValue {
    std::string value;
    uint32_t origin;
};

struct CallbackRecord {
    CallbackId id;
    std::string name;
    // Shared so that a notice already gathered can still call it after it has been unregistered.
    std::shared_ptr<ChangeCallback> callback;
};

struct Registry {
    // Recursive because entry functions and the function given to apply_ run under the lock and
    // may call back into the registry on the same thread.
    std::recursive_mutex mutex;
    std::vector<FlagEntry> entries;  // registration order
    // The transparent comparison allows lookups by string_view without building a string.
    std::map<std::string, KeptValue, std::less<>> kept;
    std::vector<CallbackRecord> callbacks;
    CallbackId next_callback = 1;

    // The pointer is good only while the lock is held and no entry is added or removed, since
    // either can move the vector's elements.
    FlagEntry* Find(std::string_view name) {
        for (auto& e : entries) {
            if (e.name == name) return &e;
        }
        return nullptr;
    }
};

Registry& registry() {
    // Never destroyed, so it outlasts every static registrar whatever the destruction order.
    static Registry* r = new Registry;  // flags unregister from static destructors
    return *r;
}

// Work to do once the registry's lock is released: the entry's own change
// callback and the callbacks registered for its name.
struct ChangeNotice {
    std::string name;
    std::string value;
    std::function<void(const std::string&)> on_change;
    std::vector<std::shared_ptr<ChangeCallback>> callbacks;

    // Call this without the registry's lock. It uses copies, so the flag may change or disappear
    // meanwhile.
    void Run() const {
        if (on_change) on_change(value);
        for (auto& cb : callbacks) (*cb)(name, value);
    }
};

// Stores the value into a registered entry; the lock is held.
std::optional<ChangeNotice> StoreLocked(Registry& r, FlagEntry& e, std::string_view value, uint32_t origin) {
    // A refused text leaves both the origin and the callbacks alone.
    if (!e.parse(value)) return std::nullopt;
    e.origin = origin;
    // Callbacks get the stored value's own text, not the input: setting a boolean to "yes" reports
    // "true".
    ChangeNotice n{e.name, e.format(), e.on_change, {}};
    for (auto& c : r.callbacks) {
        if (c.name == e.name) n.callbacks.push_back(c.callback);
    }
    return n;
}

}  // namespace

// The match is exact and case-sensitive. Other text, including "on" and "TRUE", counts as false
// and is not an error.
bool ParseBool(std::string_view text) { return text == "1" || text == "yes" || text == "true"; }

std::string FormatBool(bool value) { return value ? "true" : "false"; }

// Reads an optional minus and then digits up to the first other character, so "60Hz" gives 60.
// Text without a digit at that place, such as "" or "+5", gives nothing.
std::optional<int32_t> ParseInt32(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    int64_t value = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
        // Allows 2147483648 through, because with a minus it is INT32_MIN; the range check below
        // refuses it without one. Stopping here also keeps a long run of digits from overflowing
        // the 64-bit value.
        if (value > int64_t(INT32_MAX) + 1) return std::nullopt;
    }
    if (digits == 0) return std::nullopt;
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return int32_t(value);
}

namespace {
FlagEntry BaseEntry(std::string name, FlagType type, std::string category, std::string help) {
    FlagEntry e;
    e.name = std::move(name);
    e.type = type;
    e.category = std::move(category);
    e.help = std::move(help);
    return e;
}
}  // namespace

FlagEntry MakeBoolFlag(std::string name, std::atomic<bool>* storage, std::string category, std::string help) {
    FlagEntry e = BaseEntry(std::move(name), FlagType::kBool, std::move(category), std::move(help));
    // The entry holds only a pointer, so the storage must outlive every copy of the entry.
    e.parse = [storage](std::string_view v) {
        storage->store(ParseBool(v));
        return true;
    };
    e.format = [storage] { return FormatBool(storage->load()); };
    // Taken from the storage as it is now, so the storage must already hold its default when the
    // entry is made.
    e.default_value = FormatBool(storage->load());
    return e;
}

FlagEntry MakeInt32Flag(std::string name, std::atomic<int32_t>* storage, std::string category,
                        std::string help) {
    FlagEntry e = BaseEntry(std::move(name), FlagType::kInt32, std::move(category), std::move(help));
    e.parse = [storage](std::string_view v) {
        auto parsed = ParseInt32(v);
        if (!parsed) return false;
        storage->store(*parsed);
        return true;
    };
    e.format = [storage] { return std::to_string(storage->load()); };
    e.default_value = std::to_string(storage->load());
    return e;
}

FlagEntry MakeStringFlag(std::string name, std::string* storage, std::string category, std::string help) {
    FlagEntry e = BaseEntry(std::move(name), FlagType::kString, std::move(category), std::move(help));
    e.parse = [storage](std::string_view v) {
        storage->assign(v);
        return true;
    };
    e.format = [storage] { return *storage; };
    e.default_value = *storage;
    return e;
}

// Adds a flag and applies a value kept for it. An entry without a name, parser or formatter, or
// with a name already taken, gives nothing and the first registration stands. The returned index
// holds only until a flag before it is unregistered.
std::optional<size_t> RegisterFlag(FlagEntry entry) {
    if (entry.name.empty() || !entry.parse || !entry.format) return std::nullopt;
    Registry& r = registry();
    std::optional<ChangeNotice> notice;
    size_t index;
    {
        std::lock_guard lock(r.mutex);
        if (r.Find(entry.name)) return std::nullopt;
        entry.reserved = 0;
        entry.origin = kOriginDefault;
        r.entries.push_back(std::move(entry));
        index = r.entries.size() - 1;
        FlagEntry& e = r.entries.back();
        if (auto it = r.kept.find(e.name); it != r.kept.end()) {
            // Moved out before the erase, which destroys the map's copy. A kept value that the
            // parser then refuses is dropped, and the flag stays at its default.
            KeptValue kept = std::move(it->second);
            r.kept.erase(it);
            notice = StoreLocked(r, e, kept.value, kept.origin);
            if (!notice) {
                TERN_LOG_WARN("core", "flag {}: value '{}' from the {} refused", e.name, kept.value,
                              SourceName(kept.origin));
            }
        }
    }
    if (notice) notice->Run();
    return index;
}

// The flag's value goes with it. Callbacks registered for the name stay and apply again if the
// flag is registered anew.
void UnregisterFlag(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.entries, [&](const FlagEntry& e) { return e.name == name; });
}

std::optional<FlagEntry> GetFlagInfo(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (FlagEntry* e = r.Find(name)) return *e;
    return std::nullopt;
}

std::vector<FlagEntry> GetRegistry() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.entries;
}

// An unknown name and a string flag set to empty both give an empty string; GetFlagInfo tells them
// apart.
std::string GetFlagByName(std::string_view name) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    if (FlagEntry* e = r.Find(name)) return e->format();
    return {};
}

bool SetFlagByName(std::string_view name, std::string_view value) {
    return SetFlagFromSource(name, value, kOriginCode);
}

// Returns true only when a registered flag took the value. A value kept for later also returns
// false, so false does not always mean it was lost.
bool SetFlagFromSource(std::string_view name, std::string_view value, FlagOrigin origin) {
    Registry& r = registry();
    std::optional<ChangeNotice> notice;
    {
        std::lock_guard lock(r.mutex);
        FlagEntry* e = r.Find(name);
        if (!e) {
            // Code gets a plain failure for an unknown name; values from the other sources wait
            // for the flag.
            if (origin == kOriginCode || name.empty()) return false;
            auto it = r.kept.find(name);
            if (it == r.kept.end()) {
                // When a name comes twice before registration, the higher rank wins, and between
                // equal ranks the later value.
                r.kept.emplace(std::string(name), KeptValue{std::string(value), origin});
            } else if (Rank(origin) >= Rank(it->second.origin)) {
                it->second = KeptValue{std::string(value), origin};
            }
            return false;
        }
        // Code is exempt from the ranking and can replace even a command-line value. The flag then
        // has code's rank, so a later flag-file value is refused while a new command-line one is
        // accepted.
        if (origin != kOriginCode && Rank(origin) < Rank(e->origin)) return false;
        notice = StoreLocked(r, *e, value, origin);
        if (!notice && origin != kOriginCode) {
            TERN_LOG_WARN("core", "flag {}: value '{}' from the {} refused", name, value, SourceName(origin));
        }
    }
    if (!notice) return false;
    notice->Run();
    return true;
}

// Applies arguments of the form --name=value and returns the others in order. The first '='
// splits, so "--a=b=c" sets a to "b=c".
std::vector<std::string> Init(int count, const char* const* texts) {
    std::vector<std::string> positional;
    for (int i = 0; i < count; ++i) {
        std::string_view arg = texts && texts[i] ? texts[i] : "";
        size_t eq = arg.find('=');
        // An '=' beyond index 2 guarantees a name of at least one character. "--=x" and "--vsync"
        // without a value are therefore positional.
        if (arg.size() > 2 && arg.starts_with("--") && eq != std::string_view::npos && eq > 2) {
            SetFlagFromSource(arg.substr(2, eq - 2), arg.substr(eq + 1), kOriginCommandLine);
        } else {
            positional.emplace_back(arg);
        }
    }
    return positional;
}

void ApplyEnvironment() {
    // Collect first: setting a flag may run callbacks that touch the environment.
    std::vector<std::pair<std::string, std::string>> found;
    for (char** env = environ; env && *env; ++env) {
        std::string_view var = *env;
        size_t eq = var.find('=');
        if (eq == std::string_view::npos || !var.starts_with(kEnvironmentPrefix)) continue;
        std::string_view upper = var.substr(kEnvironmentPrefix.size(), eq - kEnvironmentPrefix.size());
        if (upper.empty()) continue;
        std::string name(upper);
        // Flag names are matched exactly, so only flags with lower-case names can be set from the
        // environment.
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        found.emplace_back(std::move(name), std::string(var.substr(eq + 1)));
    }
    for (auto& [name, value] : found) SetFlagFromSource(name, value, kOriginEnvironment);
}

// The name need not belong to a registered flag yet. Callbacks match by name at each change, and a
// value kept for the flag triggers them on registration.
CallbackId RegisterChangeCallback(std::string_view name, ChangeCallback callback) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    CallbackId id = r.next_callback++;
    r.callbacks.push_back({id, std::string(name), std::make_shared<ChangeCallback>(std::move(callback))});
    return id;
}

void UnregisterChangeCallback(CallbackId id) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.callbacks, [&](const CallbackRecord& c) { return c.id == id; });
}

FlagRegistrar::FlagRegistrar(FlagEntry entry) {
    std::string name = entry.name;
    // The name is copied first because the entry is moved away. It is stored only on success, so
    // the destructor of a refused duplicate does not unregister the flag that holds the name.
    if (RegisterFlag(std::move(entry))) name_ = std::move(name);
}

FlagRegistrar::FlagRegistrar(FlagEntry entry, Lifecycle lifecycle) : FlagRegistrar(std::move(entry)) {
    // Runs after registration is complete, so callbacks for a kept value have already run when the
    // lifecycle is set.
    apply_([lifecycle](FlagEntry& e) { e.lifecycle = lifecycle; });
}

FlagRegistrar::~FlagRegistrar() {
    if (!name_.empty()) UnregisterFlag(name_);
}

void FlagRegistrar::apply_(const std::function<void(FlagEntry&)>& fn) {
    if (name_.empty()) return;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // The function runs under the lock on the live entry and must not add or remove flags, which
    // could leave its reference dangling.
    if (FlagEntry* e = r.Find(name_)) fn(*e);
}

}  // namespace tern::cvar
