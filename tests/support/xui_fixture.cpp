/*
 * Starts the UI framework on a temporary game folder and registers three classes that share one
 * set of guest callbacks. The framework calls TestCreate, TestDestroy and TestProcedure by guest
 * address with no fixture at hand, so they write to, and take their orders from, the static logs
 * and maps. The constructor empties those first, then sets the data root, starts the framework and
 * registers the classes; the destructor shuts the framework down before it drops the root.
 */
#include "tests/support/xui_fixture.h"

#include <algorithm>

#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/xapi/xapi_paths.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_inspect.h"
#include "generated/default/title_function.h"

namespace test {

namespace {

uint32_t TestCreate(Guest&, uint32_t handle, uint32_t out) {
    // Two words of guest heap: a fixed mark, then the element's handle, which TestDestroy logs.
    uint32_t object = title::crt::Malloc(8);
    Store32(object, 0x7E57);
    Store32(object + 4, handle);
    Store32(out, object);
    XuiFixture::Calls().push_back("create " + std::to_string(handle));
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(TestCreate);

uint32_t TestDestroy(Guest&, uint32_t object) {
    // The handle is read before the object is freed, as it lives inside it.
    XuiFixture::Calls().push_back("destroy " + std::to_string(Load32(object + 4)));
    title::crt::Free(object);
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(TestDestroy);

uint32_t TestProcedure(Guest&, uint32_t element, uint32_t message, uint32_t) {
    GuestPtr<title::xui::UiMessage> m(message);
    // The handled word and the data are copied before anything below changes them, so the log
    // shows the message as it came in.
    SeenMessage seen{element, m->id, {}, m->handled};
    // The size is in bytes and at most six words are kept: 10 bytes give 2 words, 40 bytes give 6,
    // and a message without data gives none.
    for (uint32_t i = 0; m->data && i < std::min<uint32_t>(m->data_size / 4, 6); ++i) {
        seen.words.push_back(Load32(m->data + 4 * i));
    }
    XuiFixture::Seen().push_back(seen);
    XuiFixture::Calls().push_back("message " + std::to_string(uint32_t(m->id)) + " " +
                                  std::to_string(element));
    // An answer overwrites word 0 only when the id has an entry and the message carries data;
    // without an entry the word stays as it was.
    if (auto a = XuiFixture::Answers().find(m->id); a != XuiFixture::Answers().end() && m->data) {
        Store32(m->data, a->second);
    }
    // An id that is not in the map reads as false. The mark is only ever set here, so a message
    // that arrives handled stays handled.
    if (XuiFixture::Handles()[m->id]) m->handled = 1;
    return 0;
}
TITLE_FUNCTION_SYNTHETIC(TestProcedure);

}  // namespace

std::vector<SeenMessage>& XuiFixture::Seen() {
    static std::vector<SeenMessage> seen;
    return seen;
}
std::vector<std::string>& XuiFixture::Calls() {
    static std::vector<std::string> calls;
    return calls;
}
std::map<uint32_t, bool>& XuiFixture::Handles() {
    static std::map<uint32_t, bool> handles;
    return handles;
}
std::map<uint32_t, uint32_t>& XuiFixture::Answers() {
    static std::map<uint32_t, uint32_t> answers;
    return answers;
}

std::vector<uint32_t> XuiFixture::IdsOf(uint32_t element) {
    std::vector<uint32_t> ids;
    for (const SeenMessage& m : Seen()) {
        if (m.element == element) ids.push_back(m.id);
    }
    return ids;
}

XuiFixture::XuiFixture() {
    // These are static and outlive a test, so what the last one left must go before any callback
    // can run.
    Seen().clear();
    Calls().clear();
    Handles().clear();
    Answers().clear();
    title::xapi::ClearDataRoots();
    std::filesystem::create_directories(dir_ / "game");
    title::xapi::SetDataRoot("game", dir_ / "game");
    uint32_t params = Alloc(12);
    Store32(params, 12);
    EXPECT_EQ(title::xui::UiFrameworkInit(guest(), params), 0u);
    // All three classes get the same callbacks, so log entries tell elements apart by handle, not
    // by class.
    for (auto [name, base] : {std::pair{u"TestScene", u"Scene"}, std::pair{u"TestButton", u"Button"},
                              std::pair{u"TestList", u"List"}}) {
        auto record = New<title::xui::UiClassRecord>();
        record->class_name = GuestWideText(name);
        record->base_name = GuestWideText(base);
        record->procedure = title::GuestAddressOf<&TestProcedure>();
        record->create = title::GuestAddressOf<&TestCreate>();
        record->destroy = title::GuestAddressOf<&TestDestroy>();
        EXPECT_EQ(title::xui::UiRegisterClass(record.address(), Alloc(4)), 0u);
    }
    // Done last, so that start-up and registration leave nothing in the framework's logs for a
    // test to trip over.
    title::xui::ClearLogs();
}

XuiFixture::~XuiFixture() {
    title::xui::UiFrameworkShutdown(guest());
    title::xui::ClearLogs();
    title::xapi::ClearDataRoots();
}

std::filesystem::path XuiFixture::WriteGameFile(const std::string& name, const std::string& content) {
    // This is the folder the constructor made the "game" root, so OpenScene finds the file under
    // the same name.
    return dir_.Write("game/" + name, content);
}

uint32_t XuiFixture::OpenScene(const std::string& file, uint32_t init, uint32_t* status) {
    // Widened one character at a time, which is right for ASCII names only.
    std::u16string wide(file.begin(), file.end());
    uint32_t out = Alloc(4);
    uint32_t result =
        title::xui::UiCreateSceneFromFile(guest(), GuestWideText(u"game:\\"), GuestWideText(wide), init, out);
    if (status) *status = result;
    // The word is returned whatever the status was, so a test of a failing open should look at
    // *status.
    return Load32(out);
}

uint32_t XuiFixture::NewLayer() {
    uint32_t out = Alloc(4);
    EXPECT_EQ(title::xui::UiCreateObject(guest(), GuestWideText(u"Layer"), out), 0u);
    return Load32(out);
}

uint32_t XuiFixture::Element(uint32_t root, const std::string& identifier) {
    return title::xui::FindElement(root, identifier);
}

}  // namespace test
