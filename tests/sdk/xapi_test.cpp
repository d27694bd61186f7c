/*
 * Checks the system calls a title makes outside content, sessions and launching: profile settings,
 * console configuration, sign-in, critical sections, the performance counter and debug output.
 * Calls get guest addresses from the fixture, and results are read back from guest memory. Sign-in
 * state, profile data, the clock, flags and the debug observer are shared by the process. The
 * fixture resets the configuration and profile store around each test, and tests that change
 * anything else put it back themselves. Profile calls need a signed-in user first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_debug.h"
#include "generated/default/sdk/xapi/xapi_module.h"
#include "generated/default/sdk/xapi/xapi_net.h"
#include "generated/default/sdk/xapi/xapi_profile.h"
#include "generated/default/sdk/xapi/xapi_sync.h"
#include "generated/default/sdk/xapi/xapi_time.h"
#include "generated/default/sdk/xapi/xapi_users.h"
#include "runtime/cvar/cvar.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"
#include "tests/support/scoped_env.h"
#include "tests/support/wait_until.h"

namespace {

using namespace title::xapi;

constexpr uint32_t kGainsSetting = 0x63E83FFF;

class SystemApi : public test::GuestFixture {
  protected:
    SystemApi() {
        ResetConsoleConfig();
        ResetProfileStore();
    }
    ~SystemApi() override {
        ResetConsoleConfig();
        ResetProfileStore();
    }

    // Writes three big-endian floats as one byte-block setting.
    uint32_t WriteGains(uint32_t user, float a, float b, float c) {
        uint32_t data = Alloc(12);
        StoreF32(data, a), StoreF32(data + 4, b), StoreF32(data + 8, c);
        auto setting = New<ProfileSetting>();
        setting->setting_id = kGainsSetting;
        setting->type = kProfileDataBinary;
        setting->length = 12;
        setting->data = data;
        return WriteProfileSettings(0, user, 1, setting.address(), 0);
    }
};

TEST_F(SystemApi, ProfileReadAsksForItsSizeThenReturnsTheData) {
    SetSigninState(1, kSignedInLocally);
    ASSERT_EQ(WriteGains(1, 0.5f, 0.25f, 2.0f), kErrorSuccess);

    uint32_t ids = Alloc(4);
    Store32(ids, kGainsSetting);
    uint32_t size = Alloc(4);
    // A zero buffer asks only for the size, which comes back together with the insufficient-buffer
    // error.
    EXPECT_EQ(ReadProfileSettings(0, 1, 1, ids, size, 0, 0), kErrorInsufficientBuffer);
    uint32_t needed = Load32(size);
    // One results header, one setting entry and the 12 bytes of the three floats, all packed into
    // a single buffer.
    EXPECT_EQ(needed, sizeof(ProfileSettingResults) + sizeof(ProfileSetting) + 12);

    // Exactly the size asked for, with nothing to spare, so that the bounds check on the data
    // pointer below means something.
    uint32_t buffer = title::crt::Malloc(needed);
    ASSERT_EQ(ReadProfileSettings(0, 1, 1, ids, size, buffer, 0), kErrorSuccess);
    GuestPtr<ProfileSettingResults> results(buffer);
    ASSERT_EQ(uint32_t(results->count), 1u);
    const ProfileSetting& s = results->settings[0];
    EXPECT_EQ(uint32_t(s.setting_id), kGainsSetting);
    EXPECT_EQ(uint32_t(s.type), kProfileDataBinary);
    ASSERT_EQ(uint32_t(s.length), 12u);
    EXPECT_EQ(LoadF32(s.data.address()), 0.5f);
    EXPECT_EQ(LoadF32(s.data.address() + 8), 2.0f);
    EXPECT_LE(s.data.address() + 12, buffer + needed) << "the data lies inside the caller's buffer";
    title::crt::Free(buffer);

    // A setting never written comes back with no data.
    SetSigninState(2, kSignedInLocally);
    // User 2 has stored nothing, yet the read still sizes and returns one entry. Its zero length
    // and null data are how a caller learns there is no value.
    EXPECT_EQ(ReadProfileSettings(0, 2, 1, ids, size, 0, 0), kErrorInsufficientBuffer);
    buffer = title::crt::Malloc(Load32(size));
    ASSERT_EQ(ReadProfileSettings(0, 2, 1, ids, size, buffer, 0), kErrorSuccess);
    EXPECT_EQ(uint32_t(GuestPtr<ProfileSettingResults>(buffer)->settings[0].length), 0u);
    EXPECT_FALSE(GuestPtr<ProfileSettingResults>(buffer)->settings[0].data);
}

TEST_F(SystemApi, ProfileRequestsCheckTheUserAndTheirArguments) {
    uint32_t ids = Alloc(4);
    Store32(ids, kGainsSetting);
    uint32_t size = Alloc(4);
    EXPECT_EQ(ReadProfileSettings(0, 0, 1, ids, size, 0, 0), kErrorNoSuchUser) << "nobody is signed in";
    EXPECT_EQ(WriteGains(0, 1, 1, 1), kErrorNoSuchUser);
    // An impossible user number is a bad argument, not a user who is absent.
    EXPECT_EQ(WriteGains(0xFFFFFFFF, 1, 1, 1), kErrorInvalidParameter);
    // User 0 is not signed in at this point, so getting the argument error for a count of 0 shows
    // that arguments are checked before the user.
    EXPECT_EQ(ReadProfileSettings(0, 0, 0, ids, size, 0, 0), kErrorInvalidParameter);

    SetSigninState(0, kSignedInOnline);
    // Stays in force until it is cleared with 0, so leaving it set would spoil the write further
    // down.
    SetProfileWriteFailure(kErrorNotEnoughMemory);
    EXPECT_EQ(WriteGains(0, 1, 1, 1), kErrorNotEnoughMemory);
    SetProfileWriteFailure(0);
    // An oversized value is refused whole.
    auto setting = New<ProfileSetting>();
    setting->setting_id = kGainsSetting;
    // One byte over the limit. The buffer really is that long, so the refusal comes from the
    // length alone and not from unreadable memory.
    setting->length = kMaxProfileSettingBytes + 1;
    setting->data = Alloc(kMaxProfileSettingBytes + 1);
    EXPECT_EQ(WriteProfileSettings(0, 0, 1, setting.address(), 0), kErrorInvalidParameter);
}

TEST_F(SystemApi, ConsoleConfigurationIsSettable) {
    EXPECT_EQ(GetGameRegion(), kDefaultGameRegion);
    EXPECT_EQ(GetLanguage(), kDefaultLanguage);
    SetGameRegion(0x201);
    SetLocale(13);
    SetLanguage(11);
    EXPECT_EQ(GetGameRegion(), 0x201u);
    EXPECT_EQ(GetLocale(), 13u);
    EXPECT_EQ(GetLanguage(), 11u);
    // Goes one past the four controllers: user 4 must read as not signed in, not fail.
    for (uint32_t user = 0; user < 5; ++user) EXPECT_EQ(GetSigninState(user), kNotSignedIn);
    SetSigninState(3, kSignedInOnline);
    // There is no user 7, so this has no effect and must not disturb user 3.
    SetSigninState(7, kSignedInOnline);
    EXPECT_EQ(GetSigninState(3), kSignedInOnline);
    EXPECT_EQ(GetSigninState(7), kNotSignedIn);

    uint32_t word = Alloc(4);
    // A marker value, to show that a failed load clears the module handle and does not leave what
    // was there.
    Store32(word, 0xDEAD);
    EXPECT_NE(XexLoadImage(GuestText("game:\\optional.xex"), 9, 0, word), kStatusSuccess);
    EXPECT_EQ(Load32(word), 0u);
    EXPECT_NE(XexGetProcedureAddress(0, 2815, word), kStatusSuccess);
    EXPECT_EQ(SocketStartup(0x0202, Alloc(64)), 0u);
    EXPECT_EQ(NetworkStartup(0), 0u);
    EXPECT_EQ(SocketCleanup(), 0u);
}

// The console starts with a local profile on controller 0: the flag's
// name, else the system user's.
TEST_F(SystemApi, TheLocalPlayerIsSignedInOnTheFirstControllerByName) {
    // A flag with text wins over the USER variable, and an empty one falls back to it.
    struct Case {
        const char* flag;
        const char* user;
        const char* name;
    } const cases[] = {{"Ann", "bob", "Ann"}, {"", "bob", "bob"}};
    for (const Case& c : cases) {
        // Each pass starts with nobody signed in and no names kept, or the second would still see
        // "Ann".
        ResetConsoleConfig();
        ResetUserSlots();
        test::ScopedEnv user("USER", c.user);
        tern::cvar::SetFlagByName("kel_local_player", c.flag);
        SignInLocalPlayer();
        EXPECT_EQ(GetSigninState(0), kSignedInLocally);
        EXPECT_EQ(GetSigninState(1), kNotSignedIn);
        const uint32_t name = Alloc(16);
        ASSERT_EQ(UserGetName(0, name, 16), kErrorSuccess);
        EXPECT_EQ(tern::memory::ReadGuestString(name, 16), c.name);
    }
    // The flag is global to the process, so it is emptied again for later tests.
    tern::cvar::SetFlagByName("kel_local_player", "");
    ResetUserSlots();
}

TEST_F(SystemApi, CriticalSectionsAreRecursiveAndExclusive) {
    uint32_t section = Alloc(28);
    InitializeCriticalSection(section);
    EnterCriticalSection(section);
    // The section is now held twice by this thread and needs two leaves before another thread can
    // have it.
    EXPECT_EQ(TryEnterCriticalSection(section), 1u) << "the owner may enter again";

    std::atomic<int> stage{0};
    std::atomic<bool> left_once{false};
    // Lets this thread wait until the other is really blocked in EnterCriticalSection, which a
    // plain flag set before the call could not show.
    test::BlockingPoint entering;
    std::thread other([&] {
        EXPECT_EQ(TryEnterCriticalSection(section), 0u);
        LeaveCriticalSection(section);  // not the owner: changes nothing
        // Set after the stray leave, so that the main thread does its own first leave only once
        // that has happened.
        stage = 1;
        EXPECT_TRUE(test::WaitUntil([&] { return left_once.load(); }, std::chrono::seconds(20)));
        entering.Reach();
        EnterCriticalSection(section);
        stage = 2;
        LeaveCriticalSection(section);
    });
    EXPECT_TRUE(test::WaitUntil([&] { return stage.load() >= 1; }, std::chrono::seconds(20)));
    // Brings the count from 2 to 1. Had the other thread's leave counted, this one would free the
    // section, and stage would reach 2 too early.
    LeaveCriticalSection(section);
    left_once = true;
    EXPECT_TRUE(entering.WaitBlocked());
    EXPECT_EQ(stage.load(), 1) << "still held once";
    // The second leave frees the section and lets the blocked thread through; joining before it
    // would never return.
    LeaveCriticalSection(section);
    other.join();
    EXPECT_EQ(stage.load(), 2);
    DeleteCriticalSection(section);
    EXPECT_EQ(TryEnterCriticalSection(section), 1u) << "a deleted section can be used again";
    LeaveCriticalSection(section);
}

TEST_F(SystemApi, PerformanceCounterAndFrequency) {
    uint32_t out = Alloc(8);
    EXPECT_EQ(QueryPerformanceFrequency(out), 1u);
    EXPECT_EQ(Load64(out), kDefaultPerformanceFrequency);
    uint64_t first = PerformanceCounter();
    // Waits for the counter to move, as two reads in a row may fall on the same tick.
    EXPECT_TRUE(test::WaitUntil([&] { return PerformanceCounter() > first; }, std::chrono::seconds(5)));

    // Replaces both the clock and its frequency, giving an exact value to compare. A null clock
    // with frequency 0 brings the defaults back.
    SetPerformanceClock([] { return uint64_t(123456789); }, 1000);
    EXPECT_EQ(QueryPerformanceCounter(out), 1u);
    EXPECT_EQ(Load64(out), 123456789u);
    EXPECT_EQ(PerformanceFrequency(), 1000u);
    SetPerformanceClock(nullptr, 0);
    EXPECT_EQ(PerformanceFrequency(), kDefaultPerformanceFrequency);
    // A null output address is reported as a failure with 0 and is not written to.
    EXPECT_EQ(QueryPerformanceCounter(0), 0u);
}

TEST_F(SystemApi, DebugOutputIsCaptured) {
    std::vector<std::string> seen;
    // The observer refers to the local vector, so the previous one must be put back before that
    // goes out of scope.
    auto previous = SetDebugOutputObserver([&](const std::string& t) { seen.push_back(t); });
    OutputDebugString(GuestText("narrow"));
    OutputDebugString(0);
    OutputDebugStringWide(GuestWideText(u"wide"));
    SetDebugOutputObserver(std::move(previous));
    // Three calls give two entries: the null string is dropped, and the wide one arrives as narrow
    // text.
    EXPECT_EQ(seen, (std::vector<std::string>{"narrow", "wide"}));
}

}  // namespace
