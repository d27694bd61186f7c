/*
 * Exercises the services record that InitSystemServices creates and ShutdownSystemServices
 * removes, with its address held in one guest global. Startup fills three gains from a signed-in
 * user's profile; later calls save them back, read them again, poll for notifications and pass
 * those on to registered handlers. The tests stage the platform side first, since sign-in states
 * and profile blocks must be in place before startup reads them. Handler calls are recorded in two
 * host vectors, which the fixture empties before each test.
 */
#include "generated/default/core/system_services.h"

#include <gtest/gtest.h>

#include <vector>

#include "generated/default/core/services_data.h"
#include "generated/default/sdk/xapi/xapi_config.h"
#include "generated/default/sdk/xapi/xapi_notify.h"
#include "generated/default/sdk/xapi/xapi_profile.h"
#include "generated/default/users/users_data.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

// One handler call. The defaulted equality lets whole call lists be compared in a single
// expectation, order included.
struct Call {
    uint32_t showing, context;
    bool operator==(const Call&) const = default;
};
// Global because the handlers are plain functions and have no object to record into.
std::vector<Call> g_calls_a, g_calls_b;

void HandlerA(Guest&, uint32_t showing, uint32_t context) { g_calls_a.push_back({showing, context}); }
TITLE_FUNCTION_SYNTHETIC(HandlerA);
void HandlerB(Guest&, uint32_t showing, uint32_t context) { g_calls_b.push_back({showing, context}); }
TITLE_FUNCTION_SYNTHETIC(HandlerB);

class SystemServicesTest : public test::GuestFixture {
  protected:
    SystemServicesTest() {
        xapi::ResetConsoleConfig();
        xapi::ResetProfileStore();
        xapi::ClearNotifications();
        g_calls_a.clear();
        g_calls_b.clear();
    }
    ~SystemServicesTest() override {
        // The global is 0 when a test never started the services or has already shut them down, so
        // shutdown runs once at most here.
        if (Load32(system_services_data::kSystemServices)) ShutdownSystemServices(guest());
        xapi::ResetConsoleConfig();
        xapi::ResetProfileStore();
        xapi::ClearNotifications();
    }

    // Stores a gains block of `bytes` in user's profile.
    void StoreProfileBlock(uint32_t user, const std::vector<float>& values, uint32_t length) {
        // Room for 16 floats; the longest block stored by these tests has five.
        uint32_t data = Alloc(64);
        for (size_t i = 0; i < values.size(); ++i) StoreF32(data + 4 * uint32_t(i), values[i]);
        auto setting = New<xapi::ProfileSetting>();
        setting->setting_id = kGainsSettingId;
        setting->type = xapi::kProfileDataBinary;
        // The length is given apart from the values and nothing compares the two, so callers must
        // pass 4 bytes per float: 12 for three, 20 for five.
        setting->length = length;
        setting->data = data;
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(xapi::WriteProfileSettings(0, user, 1, setting.address(), 0), 0u);
    }
    // Reads the global afresh on each call, so the result is null before startup and after
    // shutdown. Don't keep it across either.
    GuestPtr<SystemServices> S() {
        return GuestPtr<SystemServices>(Load32(system_services_data::kSystemServices));
    }
    std::vector<float> Gains() { return {S()->gains[0], S()->gains[1], S()->gains[2]}; }
};

TEST_F(SystemServicesTest, NobodySignedInKeepsUnitGainsAndNoProfileUser) {
    InitSystemServices(guest(), 0);
    ASSERT_TRUE(S());
    EXPECT_EQ(Gains(), (std::vector<float>{1.0f, 1.0f, 1.0f}));
    // -1 stands for no user found, and the save below is still attempted with it.
    EXPECT_EQ(int32_t(S()->profile_user), -1);
    EXPECT_EQ(uint32_t(S()->display_width), 1280u);
    EXPECT_EQ(uint32_t(S()->display_height), 720u);
    EXPECT_EQ(ReportCount(), 0u);
    EXPECT_EQ(SaveServicesSettings(guest()), 1u) << "the platform refuses user -1";
    EXPECT_EQ(ReportCount(), 1u) << "the bad user index is reported";
}

TEST_F(SystemServicesTest, FirstSignedInUsersProfileIsRead) {
    xapi::SetSigninState(0, xapi::kSignedInLocally);
    // Two users are signed in with different gains, so the values read show which profile was
    // chosen: the lower index, 0, wins.
    xapi::SetSigninState(2, xapi::kSignedInLocally);
    StoreProfileBlock(0, {0.5f, 0.25f, 0.75f}, 12);
    StoreProfileBlock(2, {0.1f, 0.1f, 0.1f}, 12);
    InitSystemServices(guest(), 0);
    EXPECT_EQ(int32_t(S()->profile_user), 0);
    EXPECT_EQ(Gains(), (std::vector<float>{0.5f, 0.25f, 0.75f}));

    SetServicesFloat(guest(), 1, 0.125f);
    EXPECT_EQ(GetServicesFloat(guest(), 1), 0.125f);
    EXPECT_EQ(SaveServicesSettings(guest()), 0u);
    // Spoils the gain in memory. Without this, the check below would pass even if the read did
    // nothing.
    S()->gains[1] = 1.0f;
    ReadProfileSettingsForUser(guest(), 0);
    EXPECT_EQ(Gains(), (std::vector<float>{0.5f, 0.125f, 0.75f})) << "the saved block reads back";
    // A platform error of 8 is handed back as it is, while 5 comes back as the general failure 1.
    xapi::SetProfileWriteFailure(8);
    EXPECT_EQ(SaveServicesSettings(guest()), 8u);
    xapi::SetProfileWriteFailure(5);
    EXPECT_EQ(SaveServicesSettings(guest()), 1u);
}

TEST_F(SystemServicesTest, StoredBlocksOfOtherLengths) {
    xapi::SetSigninState(1, xapi::kSignedInLocally);
    // Four bytes cover the first gain only, so the other two keep their starting value of 1.0.
    StoreProfileBlock(1, {0.5f}, 4);
    InitSystemServices(guest(), 0);
    EXPECT_EQ(Gains(), (std::vector<float>{0.5f, 1.0f, 1.0f})) << "a short block replaces the leading gains";

    // A longer block is not the title's: the gains and what follows them stay.
    StoreProfileBlock(1, {0.1f, 0.2f, 0.3f, 9.0f, 9.0f}, 20);
    // Puts the gain back to 1.0, so that both a leftover 0.5 and a wrongly copied 0.1 would show.
    S()->gains[0] = 1.0f;
    ReadProfileSettingsForUser(guest(), 1);
    EXPECT_EQ(Gains(), (std::vector<float>{1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(int32_t(S()->profile_user), 1);
    EXPECT_EQ(uint32_t(S()->reserved), 0u);
}

TEST_F(SystemServicesTest, SystemUiNotificationReachesActiveHandlersOnly) {
    InitSystemServices(guest(), 0);
    AddServicesEventHandler(guest(), 0, GuestAddressOf<&HandlerA>(), 7);
    AddServicesEventHandler(guest(), 0, GuestAddressOf<&HandlerB>(), 8);
    // The same handler and context with 1 as the second argument switches off the registration
    // made on the line before.
    AddServicesEventHandler(guest(), 1, GuestAddressOf<&HandlerB>(), 8);

    // Each poll takes one notification, oldest first, so the three posts need three polls. The
    // option byte follows the value of the latest notification with id 9: first 1, then 0.
    xapi::PostNotification(9, 1);
    xapi::PostNotification(9, 0);
    xapi::PostNotification(11, 1);
    PollSystemServices(guest());
    EXPECT_EQ(GetServicesOptionByte(guest()), 1);
    PollSystemServices(guest());
    EXPECT_EQ(GetServicesOptionByte(guest()), 0);
    PollSystemServices(guest());  // another id: nothing
    EXPECT_EQ(g_calls_a, (std::vector<Call>{{1, 7}, {0, 7}}));
    EXPECT_TRUE(g_calls_b.empty()) << "an inactive handler is never called";

    AddServicesEventHandler(guest(), 0, GuestAddressOf<&HandlerB>(), 9);
    xapi::PostNotification(9, 1);
    PollSystemServices(guest());
    EXPECT_EQ(g_calls_b, (std::vector<Call>{{1, 9}})) << "added again, with the new context";
}

TEST_F(SystemServicesTest, LifecycleEdges) {
    AddSystemEventHandler(guest(), 0, GuestAddressOf<&HandlerA>(), 0);
    EXPECT_EQ(ReportCount(), 1u) << "no listener yet: reported, nothing registered";
    // Clears the expected report, so the zero count at the end speaks for everything after
    // startup.
    ClearReports();
    InitSystemServices(guest(), 0);
    uint32_t worker = CreateOnlineTaskWorker(guest());
    EXPECT_NE(worker, 0u);
    // A second request returns the existing worker instead of making another.
    EXPECT_EQ(CreateOnlineTaskWorker(guest()), worker);
    Store8(services_data::kQuitRequestFlag, 1);
    EXPECT_EQ(IsQuitRequested(guest()), 1);
    EXPECT_NE(Load32(users_data::kNameSlotInstance), 0u) << "the save-game manager is a name-slot table";
    ShutdownSystemServices(guest());
    EXPECT_EQ(Load32(users_data::kNameSlotInstance), 0u) << "deleted at shutdown";
    EXPECT_EQ(Load32(system_services_data::kSystemServices), 0u);
    // Without a record the option byte reads as 0, and asking for it makes no report.
    EXPECT_EQ(GetServicesOptionByte(guest()), 0);
    EXPECT_EQ(ReportCount(), 0u);
}

}  // namespace
