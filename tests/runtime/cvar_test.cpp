/*
 * Exercises the flag registry, from parsing value texts to the rules that decide which source may
 * set a flag. Values come from code, the command line, the environment and a config file, and each
 * flag remembers its origin. A value for a flag that is not registered yet is kept by name and
 * applied when a registrar adds the flag, except when it comes from code. The registry is shared
 * by the whole process, so the tests use their own flag names and register flags through objects
 * that remove them again.
 */
#include "runtime/cvar/cvar.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>

#include "runtime/cvar/runtime_flags.h"
#include "runtime/logging/logging_spdlog.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

// Registered during static initialization, before any test runs, and checked by the lifecycle test
// near the end.
TERN_DEFINE_int32(test_macro_limit, 60, "Test", "A flag declared with the macro");

namespace {

using namespace tern::cvar;

// A flag registered for the length of a test.
template <typename T>
struct ScopedFlag {
    T storage{};
    // Declared after the storage, so it is destroyed first: the flag leaves the registry before
    // the memory it points to goes away.
    std::unique_ptr<FlagRegistrar> registrar;
};

// Returned through a pointer because the registry holds the address of the storage; moving the
// struct itself would leave that address stale.
std::unique_ptr<ScopedFlag<std::atomic<bool>>> BoolFlag(const std::string& name) {
    auto f = std::make_unique<ScopedFlag<std::atomic<bool>>>();
    f->registrar = std::make_unique<FlagRegistrar>(MakeBoolFlag(name, &f->storage, "Test", "help"));
    return f;
}
std::unique_ptr<ScopedFlag<std::atomic<int32_t>>> IntFlag(const std::string& name) {
    auto f = std::make_unique<ScopedFlag<std::atomic<int32_t>>>();
    f->registrar = std::make_unique<FlagRegistrar>(MakeInt32Flag(name, &f->storage, "Test", "help"));
    return f;
}
std::unique_ptr<ScopedFlag<std::string>> TextFlag(const std::string& name) {
    auto f = std::make_unique<ScopedFlag<std::string>>();
    f->registrar = std::make_unique<FlagRegistrar>(MakeStringFlag(name, &f->storage, "Test", "help"));
    return f;
}

uint32_t OriginOf(const std::string& name) {
    auto info = GetFlagInfo(name);
    // The fallback is a value no test expects as an origin, so a flag that is not registered fails
    // the comparison instead of passing for a default.
    return info ? info->origin : 0xFFFFFFFF;
}

TEST(FlagTexts, BoolIsTrueOnlyForOneYesTrue) {
    const std::pair<const char*, bool> cases[] = {
        {"1", true},   {"yes", true}, {"true", true}, {"TRUE", false},  {"Yes", false},
        {"on", false}, {"0", false},  {"", false},    {"true ", false}, {"false", false},
    };
    // The match is exact and case-sensitive: "TRUE", "Yes" and "true " with its trailing space all
    // read as false, not as errors.
    for (auto& [text, expected] : cases) EXPECT_EQ(ParseBool(text), expected) << text;
    EXPECT_EQ(FormatBool(true), "true");
    EXPECT_EQ(FormatBool(false), "false");
}

TEST(FlagTexts, Int32ReadsLeadingDigitsAndRefusesOutOfRange) {
    const std::pair<const char*, std::optional<int32_t>> cases[] = {
        {"60", 60},
        {"60fps", 60},
        {"-5", -5},
        {"007", 7},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"fps", std::nullopt},
        {"-", std::nullopt},
        {"", std::nullopt},
        {"+5", std::nullopt},
        {" 5", std::nullopt},
    };
    // Parsing stops at the first character that is not a digit, so "60fps" gives 60, but at least
    // one digit must come first. A plus sign or a leading space is refused. Values just past
    // either limit give no result rather than wrapping or clamping.
    for (auto& [text, expected] : cases) EXPECT_EQ(ParseInt32(text), expected) << text;
}

TEST(FlagRegistry, RefusedValueLeavesValueAndOrigin) {
    auto f = IntFlag("test_refused_int");
    EXPECT_TRUE(SetFlagByName("test_refused_int", "30"));
    // A text with no leading digits fails to parse, and the earlier 30 and its origin must both
    // survive.
    EXPECT_FALSE(SetFlagByName("test_refused_int", "fps"));
    EXPECT_EQ(GetFlagByName("test_refused_int"), "30");
    EXPECT_EQ(f->storage.load(), 30);
    EXPECT_EQ(OriginOf("test_refused_int"), kOriginCode);
    EXPECT_FALSE(SetFlagByName("test_not_registered_anywhere", "1"));
    // An unknown name reads as an empty string, the same as a text flag with an empty value, so a
    // caller that must tell them apart needs GetFlagInfo.
    EXPECT_EQ(GetFlagByName("test_not_registered_anywhere"), "");
}

TEST(FlagRegistry, CommandLineSetsFlagsAndReturnsTheRest) {
    auto early = TextFlag("test_cli_text");
    // Only "--name=value" with a name is taken as a flag. "--no_value" has no equals sign, "--=y"
    // has no name and "-a=b" has a single dash, so these come back as positional arguments,
    // together with the program name and the empty string.
    const char* argv[] = {"t", "--vsync=true", "x", "--test_cli_text=", "--no_value", "--=y", "-a=b", ""};
    auto positional = Init(8, argv);
    EXPECT_EQ(positional, (std::vector<std::string>{"t", "x", "--no_value", "--=y", "-a=b", ""}));
    // The value given was empty, so the storage looks untouched; only the origin shows that the
    // flag was set.
    EXPECT_EQ(OriginOf("test_cli_text"), kOriginCommandLine);
    EXPECT_EQ(early->storage, "");

    // vsync registers after the command line was read (as a plugin's flag does).
    auto vsync = BoolFlag("vsync");
    EXPECT_TRUE(vsync->storage.load());
    EXPECT_EQ(GetFlagByName("vsync"), "true");
    EXPECT_EQ(OriginOf("vsync"), kOriginCommandLine);
    bool found = false;
    // The full listing must agree with the lookup by name, including the origin.
    for (auto& e : GetRegistry()) found |= e.name == "vsync" && e.origin == kOriginCommandLine;
    EXPECT_TRUE(found);
}

// Each step sets the flag from one source; the table gives what stays.
TEST(FlagRegistry, SourcesNeverReplaceAStrongerSource) {
    // The last field is the result expected from SetFlagFromSource, false where a stronger source
    // already holds the flag.
    struct Step {
        FlagOrigin origin;
        const char* value;
        bool stored;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* value;
        uint32_t origin;
    };
    // From weakest to strongest the order is default, config file, environment, code, command
    // line. A source may replace itself, so the second of two config values wins.
    const Case cases[] = {
        {"config over default", {{kOriginConfigFile, "a", true}}, "a", kOriginConfigFile},
        {"config again",
         {{kOriginConfigFile, "a", true}, {kOriginConfigFile, "b", true}},
         "b",
         kOriginConfigFile},
        {"env over config",
         {{kOriginConfigFile, "a", true}, {kOriginEnvironment, "b", true}},
         "b",
         kOriginEnvironment},
        {"config under env",
         {{kOriginEnvironment, "a", true}, {kOriginConfigFile, "b", false}},
         "a",
         kOriginEnvironment},
        {"config under code", {{kOriginCode, "a", true}, {kOriginConfigFile, "b", false}}, "a", kOriginCode},
        {"env under code", {{kOriginCode, "a", true}, {kOriginEnvironment, "b", false}}, "a", kOriginCode},
        {"code over env", {{kOriginEnvironment, "a", true}, {kOriginCode, "b", true}}, "b", kOriginCode},
        {"env under command line",
         {{kOriginCommandLine, "a", true}, {kOriginEnvironment, "b", false}},
         "a",
         kOriginCommandLine},
        {"command line over code",
         {{kOriginCode, "a", true}, {kOriginCommandLine, "b", true}},
         "b",
         kOriginCommandLine},
        // Code always stores; keeping a command-line value is the caller's rule (it reads the origin).
        {"code after command line",
         {{kOriginCommandLine, "a", true}, {kOriginCode, "b", true}},
         "b",
         kOriginCode},
    };
    for (auto& c : cases) {
        // Registered anew for each case and removed at its end, so every case starts from the
        // default origin.
        auto f = TextFlag("test_precedence");
        for (auto& s : c.steps)
            EXPECT_EQ(SetFlagFromSource("test_precedence", s.value, s.origin), s.stored) << c.what;
        EXPECT_EQ(GetFlagByName("test_precedence"), c.value) << c.what;
        EXPECT_EQ(OriginOf("test_precedence"), c.origin) << c.what;
    }
}

// The host's settings code assigns flags by one rule that reads only the
// registry: a command-line value is never replaced, and with respect_user any
// value a user source set stays. This is that rule over the registry's answers.
bool HostAssign(const std::string& name, const std::string& value, bool respect_user) {
    auto info = GetFlagInfo(name);
    // Nothing is stored or kept for an unknown flag; the caller only learns that the assignment
    // did not happen.
    if (!info) return false;
    // With respect_user, any origin but the default blocks the assignment, even one left by an
    // earlier HostAssign. Without it, only the command line does.
    if (info->origin == kOriginCommandLine || (respect_user && info->origin != kOriginDefault)) return false;
    return SetFlagByName(name, value);
}

TEST(FlagRegistry, OriginsAnswerTheHostsAssignmentRule) {
    const char* argv[] = {"t", "--test_rule_cli=true"};
    Init(2, argv);
    // The variable is needed only while ApplyEnvironment runs. The registry then holds the value
    // by itself, so it can be unset before the flag is registered.
    setenv("TERN_TEST_RULE_ENV", "true", 1);
    ApplyEnvironment();
    unsetenv("TERN_TEST_RULE_ENV");
    auto cli = BoolFlag("test_rule_cli");
    auto env = BoolFlag("test_rule_env");
    auto untouched = BoolFlag("test_rule_untouched");

    // Forced defaults (respect_user) reach only the flag no source has set.
    EXPECT_FALSE(HostAssign("test_rule_cli", "false", true));
    EXPECT_FALSE(HostAssign("test_rule_env", "false", true));
    EXPECT_TRUE(HostAssign("test_rule_untouched", "true", true));
    // The settings file replaces everything but the command line...
    EXPECT_FALSE(HostAssign("test_rule_cli", "false", false));
    // This store goes through SetFlagByName, so the origin changes from environment to code.
    EXPECT_TRUE(HostAssign("test_rule_env", "false", false));
    EXPECT_TRUE(HostAssign("test_rule_untouched", "false", false));
    // ...and what it set now counts as set by the user.
    EXPECT_FALSE(HostAssign("test_rule_untouched", "true", true));

    // The command-line flag held through every attempt, while the other two end with the last
    // value that was accepted, false.
    EXPECT_TRUE(cli->storage.load());
    EXPECT_FALSE(env->storage.load());
    EXPECT_FALSE(untouched->storage.load());
    EXPECT_EQ(OriginOf("test_rule_cli"), kOriginCommandLine);
    EXPECT_EQ(OriginOf("test_rule_untouched"), kOriginCode);
}

TEST(FlagRegistry, KeptValuesWaitForRegistrationStrongestFirst) {
    // Command line first, then a weaker source for the same flag: the command line stays.
    EXPECT_FALSE(SetFlagFromSource("test_kept_a", "cli", kOriginCommandLine));
    // All these calls return false because no flag took the value yet. False therefore does not
    // mean that the value was dropped.
    EXPECT_FALSE(SetFlagFromSource("test_kept_a", "env", kOriginEnvironment));
    // Weaker first, stronger later: the stronger replaces it.
    EXPECT_FALSE(SetFlagFromSource("test_kept_b", "file", kOriginConfigFile));
    // The environment outranks the config file, so "env" takes the place of "file" while both
    // still wait.
    EXPECT_FALSE(SetFlagFromSource("test_kept_b", "env", kOriginEnvironment));
    // Code never waits: the host queues its own assignments.
    EXPECT_FALSE(SetFlagByName("test_kept_c", "code"));

    // Registration applies the kept value at once, together with the origin it came from. The
    // third flag had only a value from code, so it starts empty with the default origin.
    auto a = TextFlag("test_kept_a");
    auto b = TextFlag("test_kept_b");
    auto c = TextFlag("test_kept_c");
    EXPECT_EQ(a->storage, "cli");
    EXPECT_EQ(OriginOf("test_kept_a"), kOriginCommandLine);
    EXPECT_EQ(b->storage, "env");
    EXPECT_EQ(OriginOf("test_kept_b"), kOriginEnvironment);
    EXPECT_EQ(c->storage, "");
    EXPECT_EQ(OriginOf("test_kept_c"), kOriginDefault);
}

TEST(FlagRegistry, KeptValueThatTheFlagRefusesIsReported) {
    // The capture has to be in place before the registration, because that is when the kept value
    // is parsed and refused.
    test::LogCapture capture;
    const char* argv[] = {"t", "--test_kept_bad=fps"};
    Init(2, argv);
    // "fps" cannot be checked while the type is unknown. The refusal comes here, names the source
    // in the log and leaves the flag at its default.
    auto f = IntFlag("test_kept_bad");
    EXPECT_EQ(f->storage.load(), 0);
    EXPECT_EQ(OriginOf("test_kept_bad"), kOriginDefault);
    auto lines = capture.Texts("core");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "flag test_kept_bad: value 'fps' from the command line refused");
}

TEST(FlagRegistry, EnvironmentSchemeUsesPrefixAndUpperCaseName) {
    auto f = IntFlag("test_env_limit");
    // The flag name in upper case behind the TERN_ prefix, so TERN_TEST_ENV_LIMIT sets
    // test_env_limit.
    setenv("TERN_TEST_ENV_LIMIT", "45", 1);
    setenv("TERN_TEST_ENV_LATER", "late", 1);
    // The prefix alone leaves an empty name, which must not disturb the other variables.
    setenv("TERN_", "ignored", 1);
    ApplyEnvironment();
    unsetenv("TERN_TEST_ENV_LIMIT");
    unsetenv("TERN_TEST_ENV_LATER");
    unsetenv("TERN_");
    EXPECT_EQ(f->storage.load(), 45);
    EXPECT_EQ(OriginOf("test_env_limit"), kOriginEnvironment);
    // Registered after its variable was unset, so the value can only come from what the registry
    // kept.
    auto later = TextFlag("test_env_later");
    EXPECT_EQ(later->storage, "late");
    EXPECT_EQ(OriginOf("test_env_later"), kOriginEnvironment);
}

TEST(FlagRegistry, ChangeCallbacksSeeFormattedValuesFromEverySource) {
    std::vector<std::pair<std::string, std::string>> seen;
    // A callback can be registered before its flag exists. It captures the local list by
    // reference, so it must be unregistered before the test returns.
    auto id = RegisterChangeCallback("test_cb_flag", [&](const std::string& n, const std::string& v) {
        seen.emplace_back(n, v);
        // Callbacks run outside the registry's lock: reading a flag here must not deadlock.
        EXPECT_EQ(GetFlagByName(n), v);
    });
    SetFlagFromSource("test_cb_flag", "yes", kOriginEnvironment);  // kept until registration
    // Registration applies the kept "yes" and fires the first callback, with the formatted text
    // "true" and not the text that was given.
    auto f = BoolFlag("test_cb_flag");
    EXPECT_TRUE(SetFlagByName("test_cb_flag", "0"));
    UnregisterChangeCallback(id);
    // Set after the callback was removed, so this change must not add a third entry.
    EXPECT_TRUE(SetFlagByName("test_cb_flag", "1"));
    using P = std::pair<std::string, std::string>;
    EXPECT_EQ(seen, (std::vector<P>{P{"test_cb_flag", "true"}, P{"test_cb_flag", "false"}}));
}

TEST(FlagRegistry, RegistrarRefusesDuplicatesAndUnregistersOnlyItsOwn) {
    auto first = IntFlag("test_dup");
    // The name is already taken, so this registrar stays unregistered while its storage remains
    // its own.
    auto second = IntFlag("test_dup");
    EXPECT_TRUE(first->registrar->registered());
    EXPECT_FALSE(second->registrar->registered());
    // Destroying the refused registrar must leave the first flag alone, although both carry the
    // same name.
    second.reset();
    EXPECT_TRUE(GetFlagInfo("test_dup").has_value());
    first.reset();
    EXPECT_FALSE(GetFlagInfo("test_dup").has_value());

    // An entry with a name but no functions to read or set its value is refused at registration.
    FlagEntry no_callbacks;
    no_callbacks.name = "test_no_callbacks";
    EXPECT_FALSE(RegisterFlag(no_callbacks).has_value());
}

TEST(FlagRegistry, RegistrarLifecycleOptionAndMacroDefaults) {
    // Declared before the registrar, so it outlives the registration that points to it.
    std::string storage;
    FlagRegistrar r(MakeStringFlag("test_lifecycle", &storage, "GPU", "help"), Lifecycle::kStartup);
    auto info = GetFlagInfo("test_lifecycle");
    ASSERT_TRUE(info);
    EXPECT_EQ(info->lifecycle, Lifecycle::kStartup);
    EXPECT_EQ(info->type, FlagType::kString);
    EXPECT_EQ(info->category, "GPU");

    auto macro = GetFlagInfo("test_macro_limit");
    ASSERT_TRUE(macro);
    EXPECT_EQ(macro->type, FlagType::kInt32);
    EXPECT_EQ(macro->default_value, "60");
    // Without an explicit option a flag is live; kStartup has to be asked for.
    EXPECT_EQ(macro->lifecycle, Lifecycle::kLive);
    EXPECT_EQ(FLAGS_test_macro_limit_storage_().load(), 60);

    // This flag and game_data_root are not defined by the test; they come from the runtime's own
    // set and must be registered just by linking it.
    auto verbose = GetFlagInfo("log_verbose");
    ASSERT_TRUE(verbose);
    EXPECT_EQ(verbose->default_value, "false");
    EXPECT_EQ(GetFlagInfo("game_data_root")->lifecycle, Lifecycle::kStartup);
}

TEST(FlagFile, SetsFlagsFromTopLevelAndTablesButNotLogCategories) {
    test::TempDir dir;
    // Holds keys at the top level, in an ordinary table and in log_categories. The table name is
    // not part of the flag name: test_file_bool is found although it stands under GPU.
    auto file = dir.Write("keltalvane.toml", R"(
test_file_text = "hello"
test_file_int = 75
[GPU]
test_file_bool = true
test_file_later = 2.5
[log_categories]
test_file_core = "debug"
)");
    auto text = TextFlag("test_file_text");
    auto number = IntFlag("test_file_int");
    auto flag = BoolFlag("test_file_bool");
    // Has the same name as a key under log_categories, so it would change if that table were read
    // as flags.
    auto core = TextFlag("test_file_core");
    EXPECT_TRUE(LoadConfig(file));
    EXPECT_EQ(text->storage, "hello");
    EXPECT_EQ(number->storage.load(), 75);
    EXPECT_TRUE(flag->storage.load());
    EXPECT_EQ(core->storage, "");
    EXPECT_EQ(OriginOf("test_file_int"), kOriginConfigFile);
    // Registered after the load, so the number 2.5 was kept as text and is applied now.
    auto later = TextFlag("test_file_later");
    EXPECT_EQ(later->storage, "2.5");
    // The other reader takes only the log_categories table from the same file, so the two share
    // one file without mixing keys.
    EXPECT_EQ(tern::ParseCategoryLevelsFromConfig(file),
              (std::map<std::string, std::string>{{"test_file_core", "debug"}}));
}

TEST(FlagFile, SyntaxErrorIsOneLineNamingFileAndLineAndOtherSourcesStay) {
    test::TempDir dir;
    auto file = dir.Write("keltalvane.toml", "test_broken_a = \"ok\"\ntest_broken_b = = 3\n");
    // The key of this flag stands on a valid line before the error, yet it must stay empty: a file
    // that fails to parse sets nothing.
    auto a = TextFlag("test_broken_a");
    auto b = TextFlag("test_broken_b");
    const char* argv[] = {"t", "--test_broken_b=cli"};
    Init(2, argv);

    test::LogCapture capture;
    EXPECT_FALSE(LoadConfig(file));
    // Reads the same broken file a second time. The single line expected below shows that only one
    // of the two readers reports the error.
    EXPECT_TRUE(tern::ParseCategoryLevelsFromConfig(file).empty());
    EXPECT_EQ(a->storage, "");
    EXPECT_EQ(b->storage, "cli");
    auto lines = capture.Texts("core");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(file.string()), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("line 2"), std::string::npos) << lines[0];
    EXPECT_EQ(capture.lines()[0].level, spdlog::level::err);
}

TEST(FlagFile, MissingFileAndNonScalarValuesAreReported) {
    test::TempDir dir;
    test::LogCapture capture;
    // A missing file makes the load fail, while an array value below is reported and skipped and
    // the load still succeeds.
    EXPECT_FALSE(LoadConfig(dir / "absent.toml"));
    auto file = dir.Write("k.toml", "test_array_flag = [1, 2]\n");
    auto f = TextFlag("test_array_flag");
    EXPECT_TRUE(LoadConfig(file));
    EXPECT_EQ(f->storage, "");
    auto lines = capture.Texts("core");
    // One line for each problem, in the order they occurred: the missing file first, then the
    // array with its key and line.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("absent.toml"), std::string::npos);
    EXPECT_NE(lines[1].find("'test_array_flag' (line 1) is not a flag value"), std::string::npos) << lines[1];
}

}  // namespace
