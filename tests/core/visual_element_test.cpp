#include "generated/default/core/visual_element.h"

#include <gtest/gtest.h>

#include "generated/default/sdk/crt/crt_startup.h"
#include "generated/default/sdk/xui/xui_elements.h"
#include "generated/default/sound/sound_engine.h"
#include "generated/default/users/named_table.h"
#include "generated/default/users/sound_cue.h"
#include "tests/core/zip_fixture.h"

namespace {

using namespace title;

// One cue group "game" with the cues "buzzer" and "anthem", each on a layer
// whose level has no item.
const char* kCues =
    "SoundGroup\n{\n  name = arena;\n  Sound\n  {\n    name = horn;\n    file = horn.wav;\n  }\n}\n"
    "CueGroup\n{\n  name = game;\n"
    "  Layer\n  {\n    name = shot;\n    Level\n    {\n    }\n  }\n"
    "  Cue\n  {\n    name = buzzer;\n    Variation\n    {\n      layer = 0;\n    }\n  }\n"
    "  Cue\n  {\n    name = anthem;\n    Variation\n    {\n      layer = 0;\n    }\n  }\n"
    "}\n";

constexpr uint32_t kHandle = 0x5001;

class VisualElement : public test::GameFolderFixture {
  protected:
    VisualElement() {
        WriteFile("language.txt", "english");
        WriteFile("cues.txt", kCues);
        table_ = NamedTablePtr(Alloc(sizeof(NamedTable)));
        InitNamedTable(guest(), table_);
        StartAudioVoicePool(guest());
        LoadSoundCues(guest(), table_, GuestPtr<char>(GuestText("cues.txt")));
        Store32(kSoundEngineCueTable, table_.address());
        element_ = GuestPtr<TitleVisualElement>(Alloc(sizeof(TitleVisualElement)));
        ConstructTitleVisualElement(guest(), element_);
        element_->handle = kHandle;
        xui::BindElement(kHandle, element_.address());
        xui::SetMessageAnswer(kHandle, [this](Guest&, GuestPtr<xui::UiMessage> m) {
            ++queries_;
            EXPECT_EQ(uint32_t(m->id), kSilenceQueryMessage);
            Store32(m->data, answer_);
            return 0u;
        });
        ClearReports();
    }
    ~VisualElement() override {
        xui::ClearElements();
        DeleteTitleVisualElement(guest(), element_, 0);
        StopAudioVoicePool(guest());
        DestructNamedTable(guest(), table_);
    }
    uint32_t Value(std::u16string_view text, uint32_t type = xui::kPropertyString) {
        uint32_t v = Alloc(8);
        Store32(v, type);
        Store32(v + 4, GuestWideText(text));
        return v;
    }
    int Instances() {
        int n = 0;
        for (uint32_t i = table_->instances; i != 0; i = GuestPtr<CueInstance>(i)->next) ++n;
        return n;
    }

    NamedTablePtr table_;
    GuestPtr<TitleVisualElement> element_;
    uint32_t answer_ = 0;
    int queries_ = 0;
};

TEST_F(VisualElement, GroupThenCueFiresOnceUnlessTheAnswerSilencesIt) {
    EXPECT_EQ(SetVisualElementGroup(guest(), 0, kHandle, Value(u"game")), 0u);
    EXPECT_EQ(Instances(), 0) << "no cue text yet";
    EXPECT_EQ(SetVisualElementCue(guest(), 0, kHandle, Value(u"anthem")), 0u);
    EXPECT_EQ(int32_t(element_->group_index), 0);
    EXPECT_EQ(int32_t(element_->cue_index), 1);
    EXPECT_EQ(Instances(), 1);
    EXPECT_EQ(SetVisualElementCue(guest(), 0, kHandle, Value(u"anthem")), 0u);
    EXPECT_EQ(Instances(), 1) << "the same text again fires nothing";
    EXPECT_EQ(queries_, 1);

    answer_ = 1;
    EXPECT_EQ(SetVisualElementCue(guest(), 0, kHandle, Value(u"buzzer")), 0u);
    EXPECT_EQ(int32_t(element_->cue_index), 0);
    EXPECT_EQ(Instances(), 1) << "answer bit 0 set: silent";

    EXPECT_EQ(SetVisualElementCue(guest(), 0, kHandle, Value(u"")), 0u);
    EXPECT_EQ(uint32_t(element_->cue_text), 0u) << "an empty cue text clears the field";
    EXPECT_EQ(int32_t(element_->cue_index), 0) << "the indices stay";

    answer_ = 0;
    EXPECT_EQ(SetVisualElementCue(guest(), 0, kHandle, Value(u"nothing")), 0u);
    EXPECT_EQ(int32_t(element_->cue_index), -1);
    EXPECT_EQ(Instances(), 1);
    EXPECT_EQ(ReportCount(), 1u) << "a missing cue is reported";
}

TEST_F(VisualElement, BadArgumentsChangeNothing) {
    EXPECT_EQ(SetVisualElementCue(guest(), 0, 0, Value(u"anthem")), kInvalidArgument);
    EXPECT_EQ(SetVisualElementGroup(guest(), 0, kHandle, Value(u"game", 3)), kInvalidArgument);
    EXPECT_EQ(SetVisualElementExtra(guest(), 0, 0, Value(u"x")), kInvalidArgument);
    EXPECT_EQ(uint32_t(element_->group_text), 0u);
    EXPECT_EQ(uint32_t(element_->cue_text), 0u);
    EXPECT_EQ(SetVisualElementExtra(guest(), 0, kHandle, Value(u"")), 0u);
    EXPECT_NE(uint32_t(element_->extra_text), 0u) << "an empty extra text is stored as an empty string";
    EXPECT_EQ(Load16(element_->extra_text), 0);
    EXPECT_EQ(OnVisualElementMessage(guest(), element_, 20), 0u);
    EXPECT_EQ(OnVisualElementMessage(guest(), element_, 7), 0u);
    EXPECT_EQ(queries_, 1) << "messages 20 and 15 ask, others do not";
}

}  // namespace

namespace {

TEST_F(VisualElement, DefaultsJoinTheExitListOnFirstUseOnly) {
    const uint32_t before = crt::ExitListSize();
    uint32_t a = GetVisualElementPropDefaultA(guest());
    EXPECT_EQ(crt::ExitListSize(), before + 1);
    EXPECT_EQ(Load32(a), xui::kPropertyString);
    EXPECT_EQ(Load32(a + 4), 0u);
    Store32(a, 0);
    EXPECT_EQ(GetVisualElementPropDefaultA(guest()), a);
    EXPECT_EQ(Load32(a), xui::kPropertyString) << "set again on every call";
    EXPECT_EQ(crt::ExitListSize(), before + 1) << "registered once";
    EXPECT_NE(GetVisualElementPropDefaultB(guest()), a);
    EXPECT_EQ(crt::ExitListSize(), before + 2);
    crt::RunExitList(guest());
    EXPECT_EQ(Load32(a), 0u) << "the teardown clears the value";
}

}  // namespace
