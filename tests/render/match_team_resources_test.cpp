// The match's team resources: which texture paths the two teams register,
// and how the teams' description files fill the match text block.

#include "generated/default/render/match_team_resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "generated/default/app/app_data.h"
#include "generated/default/app/shared_record_block.h"
#include "generated/default/users/resource_registry.h"
#include "runtime/memory/guest_text.h"
#include "tests/core/zip_fixture.h"
#include "tests/support/function_patch.h"

namespace {

using namespace title;
using namespace title::team_render_data;

std::vector<std::string>& Registered() {
    static std::vector<std::string> paths;
    return paths;
}

void TeamFakeAddTexture(Guest&, GuestPtr<char> path, uint32_t, uint32_t, uint32_t) {
    Registered().push_back(tern::memory::ReadGuestString(path.address()));
}
TITLE_FUNCTION_SYNTHETIC(TeamFakeAddTexture);

std::string Read(uint32_t address) { return tern::memory::ReadGuestString(address); }

template <class... A>
std::string Format(uint32_t format, A... args) {
    char buffer[256];
    std::snprintf(buffer, sizeof(buffer), Read(format).c_str(), args...);
    return buffer;
}

class MatchTeamResources : public test::GameFolderFixture {
  protected:
    MatchTeamResources() {
        Registered().clear();
        test::PatchFunction(base(), GuestAddressOf<&AddResourceKind1>(),
                            &TranslatedEntry<&TeamFakeAddTexture>);
        block_ = New<SharedRecordBlock>();
        Store32(app_data::kSharedRecordBlockPointer, block_.address());
    }
    void Teams(int32_t code0, int32_t code1, uint8_t style0 = 0, uint8_t style1 = 0) {
        block_->team_words[0] = code0;
        block_->team_words[1] = code1;
        block_->team_bytes[0] = style0;
        block_->team_bytes[1] = style1;
    }
    std::string Label(int32_t code) { return Read(GetIndexLabel(guest(), code)); }
    std::string Variant(uint32_t i) { return Read(kVariantTexts + i * kTeamTextSize); }
    std::string Attribute(uint32_t i) { return Read(kDescriptionAttributes + i * kTeamTextSize); }
    std::string Selector(uint32_t first, uint32_t i) { return Read(first + i * kTeamTextSize); }
    // The description file of a team label, as the build looks for it.
    void WriteDescription(const std::string& label, const std::string& attributes) {
        WriteFile(Format(TeamPathFormat(10), label.c_str(), label.c_str()), "<team " + attributes + "/>");
    }
    std::string Pair(uint32_t attribute, const std::string& value) {
        return Attribute(attribute) + "=\"" + value + "\" ";
    }
    std::vector<int32_t> Record(int32_t side, int32_t a, int32_t b, int32_t c) {
        MatchTextRecordPtr r = MatchTextRecordAt(side, a, b, c);
        return {r->value[0], r->value[1], r->value[2], r->value[3]};
    }

    GuestPtr<SharedRecordBlock> block_;
};

TEST_F(MatchTeamResources, TwoTeamsRegisterTheirPathsInOrder) {
    Teams(5, 6);
    BuildMatchTextBlock(guest());
    std::vector<std::string> expected;
    for (int32_t side = 0; side < 2; ++side) {
        const std::string label = Label(5 + side), variant = Variant(uint32_t(side));
        expected.push_back(Format(TeamPathFormat(1), label.c_str(), variant.c_str()));
        expected.push_back(Format(TeamPathFormat(3), label.c_str(), label.c_str(), variant.c_str()));
        expected.push_back(Format(TeamPathFormat(4), label.c_str()));
        expected.push_back(Format(TeamPathFormat(5), label.c_str()));
        for (int n = 0; n < 10; ++n)
            expected.push_back(Format(TeamPathFormat(7), label.c_str(), label.c_str(), variant.c_str(), n));
    }
    expected.push_back(Format(TeamPathFormat(8), Label(5).c_str()));
    expected.push_back(Format(TeamPathFormat(9), Label(5).c_str()));
    EXPECT_EQ(Registered(), expected);
    EXPECT_EQ(Registered().size(), 30u);
}

TEST_F(MatchTeamResources, RegistrationCountsAndNamesBySideCodes) {
    struct Case {
        int32_t code0, code1;
        uint8_t style0, style1;
        size_t count;
        std::string firstSide0, firstSide1;  // P1 of each side
    };
    const std::string special = Read(kSpecialTeamLabel);
    auto p1 = [&](const std::string& label, uint32_t variant) {
        return Format(TeamPathFormat(1), label.c_str(), Variant(variant).c_str());
    };
    const Case cases[] = {
        // One code on both sides: the code's two paths only once.
        {5, 5, 0, 0, 28, p1(Label(5), 0), p1(Label(5), 1)},
        // Number style 1 with one code: the kit and digit paths of side 1 are
        // side 0's again and are not registered twice.
        {5, 5, 1, 1, 17, p1(Label(5), 0), p1(Label(5), 1)},
        // Code 30 takes the second variant on side 0, code 31 the first on side 1.
        {30, 31, 0, 0, 30, p1(special, 1), p1(special, 0)},
        {31, 30, 0, 0, 30, p1(special, 0), p1(special, 1)},
    };
    for (const Case& c : cases) {
        Registered().clear();
        ClearReports();
        Teams(c.code0, c.code1, c.style0, c.style1);
        BuildMatchTextBlock(guest());
        EXPECT_EQ(Registered().size(), c.count) << c.code0 << "/" << c.code1 << " style " << int(c.style0);
        ASSERT_GE(Registered().size(), 15u);
        EXPECT_EQ(Registered()[0], c.firstSide0);
        const size_t side1 =
            std::find(Registered().begin(), Registered().end(), c.firstSide1) - Registered().begin();
        EXPECT_LT(side1, Registered().size()) << c.firstSide1;
        for (size_t i = 0; i < Registered().size(); ++i)
            for (size_t j = i + 1; j < Registered().size(); ++j) EXPECT_NE(Registered()[i], Registered()[j]);
    }
    // The special codes' own code labels name their logo paths, never the special label.
    EXPECT_NE(
        std::find(Registered().begin(), Registered().end(), Format(TeamPathFormat(4), Label(31).c_str())),
        Registered().end());
}

TEST_F(MatchTeamResources, DescriptionsFillRecordsAtTheirSelectors) {
    Teams(5, 6);
    // Side 0: a value before any selector, then selectors and values; side 1
    // sets no selector and writes where side 0 left them.
    WriteDescription(Label(5), Pair(3, "7") + Pair(0, Selector(kSelectorAValues, 2)) +
                                   Pair(1, Selector(kSelectorBValues, 1)) +
                                   Pair(2, Selector(kSelectorCValues, 1)) + Pair(3, "10") + Pair(4, "-20") +
                                   Pair(5, "30") + Pair(6, "40"));
    WriteDescription(Label(6), Pair(4, "99"));
    BuildMatchTextBlock(guest());
    EXPECT_EQ(Record(0, 0, 0, 0), (std::vector<int32_t>{7, 0, 0, 0}));
    EXPECT_EQ(Record(0, 2, 1, 1), (std::vector<int32_t>{10, -20, 30, 40}));
    EXPECT_EQ(Record(1, 2, 1, 1), (std::vector<int32_t>{0, 99, 0, 0}));
    EXPECT_EQ(ReportCount(), 0u);
}

TEST_F(MatchTeamResources, UnknownNamesAndValuesAndMissingFilesAreReportedAndChangeNothing) {
    Teams(5, 6);
    WriteDescription(Label(5), Pair(0, Selector(kSelectorAValues, 1)) + Pair(0, "nonsense") +
                                   "colour=\"red\" " + Pair(3, "5"));
    // Leftovers of an earlier match are cleared by the build.
    MatchTextRecordAt(1, 0, 0, 0)->value[0] = 123;
    BuildMatchTextBlock(guest());
    EXPECT_EQ(Record(0, 1, 0, 0), (std::vector<int32_t>{5, 0, 0, 0}));
    EXPECT_EQ(Record(1, 0, 0, 0), (std::vector<int32_t>{0, 0, 0, 0}));
    // The bad selector value, the unknown attribute, the missing side-1 file.
    EXPECT_GE(ReportCount(), 3u);
}

}  // namespace
