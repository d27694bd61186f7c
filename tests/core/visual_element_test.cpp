/*
 * Sets a group text and a cue text on a visual element and checks that the matching sound cue
 * starts, unless the element's answer to a query message silences it. The fixture loads a small
 * cue file, registers a UI class, and creates one object of it, whose handle the setters take.
 * Each test compares the resolved indices, the table's list of cue instances and the query count.
 * The callbacks reach the fixture's element and answer word through globals, so these must be set
 * before the object is created.
 */
#include "generated/default/core/visual_element.h"

#include <gtest/gtest.h>

#include "generated/default/sdk/crt/crt_startup.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sound/sound_engine.h"
#include "generated/default/users/named_table.h"
#include "generated/default/users/sound_cue.h"
#include "runtime/kernel/kernel_state.h"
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

// The element stands in a framework class of its own whose procedure answers
// message 2038 with the fixture's answer word.
uint32_t g_element = 0;
uint32_t g_answer = 0;
int g_queries = 0;

// Hands the framework the element the fixture has already constructed instead of allocating one.
// The handle goes into the element at offset 4, so g_element must hold its address before
// UiCreateObject runs.
uint32_t CreateTestVisual(Guest&, uint32_t handle, uint32_t out) {
    Store32(g_element + 4, handle);
    Store32(out, g_element);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(CreateTestVisual);

// The answer travels back through the message's data pointer, not the return value. Other messages
// leave g_queries alone, so it counts silence queries and nothing else.
uint32_t TestVisualProc(Guest&, uint32_t, uint32_t message, uint32_t) {
    GuestPtr<xui::UiMessage> m(message);
    if (m->id != kSilenceQueryMessage) return 0;
    ++g_queries;
    Store32(m->data, g_answer);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(TestVisualProc);

class VisualElement : public test::GameFolderFixture {
  protected:
    // The pool's audio thread needs the kernel.
    tern::system::KernelState kernel_{&memory()};
    // The order matters: cues.txt must exist before LoadSoundCues reads it. The finished table
    // goes into kSoundEngineCueTable because the setters are not given one.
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
        g_element = element_.address();
        g_answer = 0;
        g_queries = 0;
        uint32_t params = Alloc(12);
        Store32(params, 12);
        xui::UiFrameworkInit(guest(), params);
        auto record = New<xui::UiClassRecord>();
        record->class_name = GuestWideText(u"TestVisual");
        record->base_name = GuestWideText(u"Element");
        record->procedure = GuestAddressOf<&TestVisualProc>();
        record->create = GuestAddressOf<&CreateTestVisual>();
        EXPECT_EQ(xui::UiRegisterClass(record.address(), 0), 0u);
        uint32_t out = Alloc(4);
        EXPECT_EQ(xui::UiCreateObject(guest(), GuestWideText(u"TestVisual"), out), 0u);
        handle_ = Load32(out);
        // Reports raised during setup are dropped, so that ReportCount() in a test starts from
        // zero.
        ClearReports();
    }
    // The framework goes down while the element its object stands for still exists, and the pool
    // stops before the table is destructed. As a member, kernel_ outlives this whole body.
    ~VisualElement() override {
        xui::UiFrameworkShutdown(guest());
        DeleteTitleVisualElement(guest(), element_, 0);
        ShutdownAudioVoicePool(guest());
        DestructNamedTable(guest(), table_);
    }
    // Builds an eight-byte property value, the type word followed by the address of the wide text.
    // Another type, such as 3, gives a value the group setter refuses.
    uint32_t Value(std::u16string_view text, uint32_t type = xui::kPropertyString) {
        uint32_t v = Alloc(8);
        Store32(v, type);
        Store32(v + 4, GuestWideText(text));
        return v;
    }
    // Walks the table's linked list of instances, which ends at a zero address; an empty list
    // gives 0.
    int Instances() {
        int n = 0;
        for (uint32_t i = table_->instances; i != 0; i = GuestPtr<CueInstance>(i)->next) ++n;
        return n;
    }

    NamedTablePtr table_;
    GuestPtr<TitleVisualElement> element_;
    uint32_t handle_ = 0;
};

TEST_F(VisualElement, GroupThenCueFiresOnceUnlessTheAnswerSilencesIt) {
    EXPECT_EQ(SetVisualElementGroup(guest(), 0, handle_, Value(u"game")), 0u);
    EXPECT_EQ(Instances(), 0) << "no cue text yet";
    EXPECT_EQ(SetVisualElementCue(guest(), 0, handle_, Value(u"anthem")), 0u);
    // The only group has index 0, and "anthem" is its second cue, hence 1.
    EXPECT_EQ(int32_t(element_->group_index), 0);
    EXPECT_EQ(int32_t(element_->cue_index), 1);
    EXPECT_EQ(Instances(), 1);
    EXPECT_EQ(SetVisualElementCue(guest(), 0, handle_, Value(u"anthem")), 0u);
    EXPECT_EQ(Instances(), 1) << "the same text again fires nothing";
    // The repeated text did not even ask the element again.
    EXPECT_EQ(g_queries, 1);

    g_answer = 1;
    EXPECT_EQ(SetVisualElementCue(guest(), 0, handle_, Value(u"buzzer")), 0u);
    // The text is still resolved when the cue is silenced: "buzzer" is the first cue, so the index
    // moves from 1 to 0.
    EXPECT_EQ(int32_t(element_->cue_index), 0);
    EXPECT_EQ(Instances(), 1) << "answer bit 0 set: silent";

    EXPECT_EQ(SetVisualElementCue(guest(), 0, handle_, Value(u"")), 0u);
    EXPECT_EQ(uint32_t(element_->cue_text), 0u) << "an empty cue text clears the field";
    EXPECT_EQ(int32_t(element_->cue_index), 0) << "the indices stay";

    g_answer = 0;
    EXPECT_EQ(SetVisualElementCue(guest(), 0, handle_, Value(u"nothing")), 0u);
    // An unknown name replaces the old index 0 with -1, so no stale cue stays selected.
    EXPECT_EQ(int32_t(element_->cue_index), -1);
    EXPECT_EQ(Instances(), 1);
    EXPECT_EQ(ReportCount(), 1u) << "a missing cue is reported";
}

TEST_F(VisualElement, BadArgumentsChangeNothing) {
    EXPECT_EQ(SetVisualElementCue(guest(), 0, 0, Value(u"anthem")), kInvalidArgument);
    EXPECT_EQ(SetVisualElementGroup(guest(), 0, handle_, Value(u"game", 3)), kInvalidArgument);
    EXPECT_EQ(SetVisualElementExtra(guest(), 0, 0, Value(u"x")), kInvalidArgument);
    EXPECT_EQ(uint32_t(element_->group_text), 0u);
    EXPECT_EQ(uint32_t(element_->cue_text), 0u);
    EXPECT_EQ(SetVisualElementExtra(guest(), 0, handle_, Value(u"")), 0u);
    EXPECT_NE(uint32_t(element_->extra_text), 0u) << "an empty extra text is stored as an empty string";
    // The field points at a lone 16-bit terminator, unlike the cue text, which becomes null when
    // set empty.
    EXPECT_EQ(Load16(element_->extra_text), 0);
    EXPECT_EQ(OnVisualElementMessage(guest(), element_, 20), 0u);
    EXPECT_EQ(OnVisualElementMessage(guest(), element_, 7), 0u);
    EXPECT_EQ(g_queries, 1) << "messages 20 and 15 ask, others do not";
}

}  // namespace

namespace {

TEST_F(VisualElement, DefaultsJoinTheExitListOnFirstUseOnly) {
    const uint32_t before = crt::ExitListSize();
    uint32_t a = GetVisualElementPropDefaultA(guest());
    EXPECT_EQ(crt::ExitListSize(), before + 1);
    EXPECT_EQ(Load32(a), xui::kPropertyString);
    EXPECT_EQ(Load32(a + 4), 0u);
    // Overwrites the type word so that the next call has to restore it.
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
