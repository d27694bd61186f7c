/*
 * Checks nested timing sections and the name-ordered registry that lists them, against a clock the
 * test moves by hand. The fixture installs a performance clock of 1000 ticks per second that reads
 * ticks_, then initialises the title clock. Section makes and registers a guest section, and At
 * sets the time before a begin or end. The tests then read the times in the sections and the depth
 * and registry of the shared Profiler().
 */
#include "generated/default/core/profiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generated/default/gfx/title_clock.h"
#include "generated/default/sdk/xapi/xapi_time.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title;

class Profiling : public test::GuestFixture {
  protected:
    Profiling() {
        xapi::SetPerformanceClock([this] { return ticks_; }, 1000);
        InitTitleClock(guest(), 0.0);
    }
    // The installed clock holds a pointer to this fixture, so it has to be taken out before the
    // fixture goes.
    ~Profiling() override { xapi::SetPerformanceClock(nullptr, 0); }

    GuestPtr<ProfileSection> Section(const std::string& name) {
        auto s = New<ProfileSection>();
        RegisterProfileSection(guest(), s, GuestPtr<char>(GuestText(name)));
        return s;
    }
    // The cast cuts fractions of a tick; the times used here are whole ticks, as 0.25 s is 250.
    void At(double seconds) { ticks_ = uint64_t(seconds * 1000); }
    std::vector<std::string> Listed() {
        std::vector<std::string> names;
        for (int32_t i = 0; i < Profiler()->registry_count; ++i)
            names.push_back(Profiler()->registry[i]->name);
        return names;
    }

    uint64_t ticks_ = 0;
};

TEST_F(Profiling, SectionsAccumulateTheirOwnTime) {
    auto a = Section("A");
    auto b = Section("B");
    At(1.0);
    BeginProfileSection(guest(), a);
    At(1.5);
    BeginProfileSection(guest(), b);
    At(2.0);
    EndProfileSection(guest(), b);
    At(3.0);
    EndProfileSection(guest(), a);
    // A is innermost from 1.0 to 1.5 and again from 2.0 to 3.0, which gives 0.5 + 1.0 = 1.5
    // seconds in two intervals. The half second between them belongs to B alone.
    EXPECT_FLOAT_EQ(a->self_time, 1.5f);
    EXPECT_EQ(int32_t(a->intervals), 2);
    EXPECT_FLOAT_EQ(b->self_time, 0.5f);
    EXPECT_EQ(int32_t(b->intervals), 1);
    EXPECT_EQ(int32_t(Profiler()->depth), 0);
}

TEST_F(Profiling, RegistryListsNamesWithoutRegardToCase) {
    auto beta = Section("Beta");
    Section("alpha");
    Section("ALPHA");
    // "alpha" and "ALPHA" compare as equal and stay in the order they were registered.
    EXPECT_EQ(Listed(), (std::vector<std::string>{"alpha", "ALPHA", "Beta"}));
    // Taking out a section that was never registered must leave the list as it is.
    UnregisterProfileSection(guest(), New<ProfileSection>());
    EXPECT_EQ(Listed().size(), 3u);
    // Registering the same section again adds a second entry, and one unregister takes out just
    // one of them.
    RegisterProfileSection(guest(), beta, GuestPtr<char>(GuestText("Beta")));
    EXPECT_EQ(Listed(), (std::vector<std::string>{"alpha", "ALPHA", "Beta", "Beta"}));
    UnregisterProfileSection(guest(), beta);
    EXPECT_EQ(Listed(), (std::vector<std::string>{"alpha", "ALPHA", "Beta"}));
}

TEST_F(Profiling, LongNamesAreCutAndAFullRegistryIsReported) {
    auto s = Section(std::string(70, 'n'));
    EXPECT_EQ(std::string(s->name), std::string(63, 'n'));
    EXPECT_EQ(uint32_t(s->name_length), 63u);
    EXPECT_EQ(ReportCount(), 1u);
    // Starts at 1 because the long-named section already holds a place; the loop fills the
    // registry exactly, so the next section is the first one refused.
    for (uint32_t i = 1; i < kProfileRegistrySize; ++i) Section("s" + std::to_string(i));
    EXPECT_EQ(ReportCount(), 1u);
    Section("one too many");
    EXPECT_EQ(ReportCount(), 2u);
    EXPECT_EQ(int32_t(Profiler()->registry_count), int32_t(kProfileRegistrySize));
}

TEST_F(Profiling, TheThirtyThirdBeginIsRejectedAndOutOfOrderEndsAreIgnored) {
    std::vector<GuestPtr<ProfileSection>> sections;
    for (int i = 0; i < 33; ++i) sections.push_back(Section("n" + std::to_string(i)));
    for (auto& s : sections) BeginProfileSection(guest(), s);
    EXPECT_EQ(int32_t(Profiler()->depth), 32);
    EXPECT_EQ(ReportCount(), 1u);
    // The rejected section is not open, so ending it changes nothing. The first section is open
    // but outermost, and its end is ignored too. Only section 31, the innermost, can end.
    EndProfileSection(guest(), sections[32]);
    EXPECT_EQ(int32_t(Profiler()->depth), 32);
    EndProfileSection(guest(), sections[0]);
    EXPECT_EQ(int32_t(Profiler()->depth), 32) << "not the innermost section";
    At(0.25);
    EndProfileSection(guest(), sections[31]);
    EXPECT_EQ(int32_t(Profiler()->depth), 31);
    EXPECT_FLOAT_EQ(sections[31]->self_time, 0.25f);
}

}  // namespace
