// Scene files, skins, typefaces and string tables: the framework's resources.

#include <algorithm>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/gfx/pgl_device.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/sdk/xui/xui_scene_file.h"
#include "generated/default/sdk/xui/xui_state.h"
#include "runtime/logging/damaged_file.h"
#include "runtime/logging/logging.h"

namespace title::xui {

using namespace detail;

namespace {

// Image locators begin with this 13-character prefix; the image's path follows.
constexpr char16_t kLocatorPrefix[] = u"file://media/";
// Half the byte size is the count of 16-bit units, terminator included: 28 / 2 - 1 = 13.
static_assert(sizeof(kLocatorPrefix) / 2 - 1 == 13);

constexpr uint32_t kChunk = 4096;

// Typeface locators name a file: this prefix, then the file's path.
constexpr char16_t kTypefaceLocatorPrefix[] = u"file://";
constexpr size_t kMaxTypefaceBytes = 32u << 20;

// A file is named once however often it is opened again, by its path in the
// game folder; `what` follows the path (": ..." or ":<line>: ...").
void NameUiFile(const std::string& path, const std::string& what) {
    if (tern::ClaimDamagedFile(path)) TERN_LOG_WARN("xui", "{}{}", tern::GameFolderPath(path), what);
}

// Reads a whole file through the C run time (so only the data roots are
// reachable); false when it cannot be opened or is too large.
bool ReadGuestFile(Guest& g, const std::string& path, std::string& bytes, uint32_t& status,
                   size_t max_bytes = kMaxFileBytes) {
    // Passes path and mode to the C run time as guest strings and collects the bytes chunk by
    // chunk. On failure `status` tells the cases apart: a missing file is left for the caller to
    // name, because only it knows what the file was for, while one that is too large is already
    // named here. On success `status` is not touched.
    StackBuffer name(g, uint32_t(path.size() + 1));
    tern::memory::WriteGuestString(name.address(), path, path.size() + 1);
    StackBuffer mode(g, 4);
    tern::memory::WriteGuestString(mode.address(), "rb", 3);
    uint32_t stream;
    {
        // The API lock is given up while the file opens, so other calls may change elements,
        // typefaces or tables. Callers must not keep using pointers or references into that state
        // across this function.
        Unlocked unlocked;
        stream = crt::Fopen(name.address(), mode.address());
    }
    if (!stream) {
        status = kUiFileNotFound;
        return false;
    }
    StackBuffer chunk(g, kChunk);
    bytes.clear();
    while (true) {
        uint32_t n = crt::Fread(chunk.address(), 1, kChunk, stream);
        bytes.append(reinterpret_cast<const char*>(GuestToHost(chunk.address())), n);
        // Checked after each chunk, so at most one chunk beyond the limit is held; a file of
        // exactly `max_bytes` passes.
        if (bytes.size() > max_bytes) {
            crt::Fclose(stream);
            status = kUiBadFile;
            NameUiFile(path, ": larger than " + std::to_string(max_bytes) + " bytes");
            return false;
        }
        // A short read ends the loop. A file of 8192 bytes takes three reads, the last of them
        // giving 0.
        if (n < kChunk) break;
    }
    crt::Fclose(stream);
    return true;
}

void LogFileError(const std::string& path, const FileError& error) {
    NameUiFile(path, ":" + std::to_string(error.line) + ": " + error.message);
}

// Separates the framework's own keys from properties of title classes. A key added here also needs
// a branch in ApplyFrameworkKey, or its value is dropped, and one in CheckFrameworkKey unless it
// is quoted text.
bool IsFrameworkKey(std::string_view key) {
    static constexpr std::string_view kKeys[] = {
        "rect",     "shown",  "disabled",   "fill",   "focusfill",  "text",
        "image",    "range",  "focusable",  "press",  "back",       "items",
        "timeline", "frames", "showframes", "folder", "textsource", "textquery"};
    return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

// Checks one framework key's value; the message says what is wrong.
bool CheckFrameworkKey(std::string_view key, const std::string& raw, std::string& message) {
    std::vector<int32_t> ints;
    std::vector<std::string> items;
    std::vector<std::pair<std::string, int32_t>> frames;
    std::string text;
    uint32_t color;
    bool flag;
    bool ok;
    if (key == "rect") {
        ok = ParseIntList(raw, ints, 4, 4) && ints[2] >= 0 && ints[3] >= 0;
    } else if (key == "shown" || key == "disabled" || key == "focusable") {
        ok = ParseBool(raw, flag);
    } else if (key == "fill" || key == "focusfill") {
        ok = ParseColor(raw, color);
    } else if (key == "range") {
        // Minimum, maximum, then an optional start value and step. The numbers 0, 10, 5 and 0 fail
        // because a step must be positive; a start outside the range is let through, since
        // ApplyFrameworkKey clamps it.
        ok = ParseIntList(raw, ints, 2, 4) && ints[0] <= ints[1] && (ints.size() < 4 || ints[3] > 0);
    } else if (key == "showframes") {
        ok = ParseIntList(raw, ints, 2, 2) && ints[0] >= 0 && ints[0] <= ints[1];
    } else if (key == "items") {
        ok = ParseQuotedList(raw, items, kMaxListItems);
    } else if (key == "timeline") {
        ok = ParseIntList(raw, ints, 1, 1) && ints[0] >= 0;
    } else if (key == "textsource") {
        ok = ParseIntList(raw, ints, 1, 1) && ints[0] >= 0 && ints[0] <= kMaxTextSource;
    } else if (key == "textquery") {
        ok = ParseIntList(raw, ints, 1, 1) &&
             (ints[0] == int32_t(kMsgItemText) || ints[0] == int32_t(kMsgItemText2));
    } else if (key == "frames") {
        ok = ParseNamedFrames(raw, frames);
    } else {
        ok = Unquote(raw, text);
    }
    // The message is written only on failure; UiLoadVisuals relies on that and tests the message
    // instead of the result.
    if (!ok) message = "bad value for " + std::string(key);
    return ok;
}

std::u16string Wide(const std::string& raw) {
    std::string text;
    std::u16string wide;
    Unquote(raw, text);
    Utf8ToUtf16(text, wide);
    return wide;
}

// Writes one key's value into the element. Number lists are indexed without a look at the parse
// result, so the value must have passed CheckFrameworkKey first. When a key is applied twice the
// later value wins, which is how a scene file overrides the skin.
void ApplyFrameworkKey(Element& e, std::string_view key, const std::string& raw) {
    std::vector<int32_t> ints;
    if (key == "rect") {
        ParseIntList(raw, ints, 4, 4);
        e.x = float(ints[0]);
        e.y = float(ints[1]);
        e.width = float(ints[2]);
        e.height = float(ints[3]);
    } else if (key == "shown") {
        ParseBool(raw, e.shown);
    } else if (key == "disabled") {
        ParseBool(raw, e.disabled);
    } else if (key == "focusable") {
        ParseBool(raw, e.focusable);
    } else if (key == "fill") {
        e.has_fill = ParseColor(raw, e.fill);
    } else if (key == "focusfill") {
        e.has_focus_fill = ParseColor(raw, e.focus_fill);
    } else if (key == "text") {
        e.text = Wide(raw);
    } else if (key == "image") {
        e.image = Wide(raw);
    } else if (key == "folder") {
        e.picture_folder = Wide(raw);
    } else if (key == "range") {
        ParseIntList(raw, ints, 2, 4);
        e.range_min = ints[0];
        e.range_max = ints[1];
        // A missing start becomes the minimum, and a start of 25 in the range 0 to 10 becomes 10.
        // std::clamp needs a minimum that does not exceed the maximum, which the earlier check has
        // made certain.
        e.value = std::clamp(ints.size() > 2 ? ints[2] : ints[0], ints[0], ints[1]);
        e.range_step = ints.size() > 3 ? ints[3] : 1;
    } else if (key == "press") {
        e.press_target = Wide(raw);
    } else if (key == "back") {
        e.back_target = Wide(raw);
    } else if (key == "items") {
        std::vector<std::string> items;
        ParseQuotedList(raw, items, kMaxListItems);
        // Cleared first, so a list from the scene file replaces the skin's instead of adding to
        // it. An empty list gets selection -1, as it has no entry 0.
        e.items.clear();
        for (const std::string& item : items) {
            std::u16string wide;
            Utf8ToUtf16(item, wide);
            e.items.push_back(std::move(wide));
        }
        e.selection = e.items.empty() ? -1 : 0;
        e.first_visible = 0;
    } else if (key == "timeline") {
        ParseIntList(raw, ints, 1, 1);
        e.frame_count = ints[0];
    } else if (key == "textsource") {
        ParseIntList(raw, ints, 1, 1);
        e.text_source = ints[0];
    } else if (key == "textquery") {
        ParseIntList(raw, ints, 1, 1);
        e.text_query = uint32_t(ints[0]);
    } else if (key == "showframes") {
        ParseIntList(raw, ints, 2, 2);
        e.show_first = ints[0];
        e.show_last = ints[1];
    } else if (key == "frames") {
        std::vector<std::pair<std::string, int32_t>> frames;
        ParseNamedFrames(raw, frames);
        e.named_frames.clear();
        for (auto& [name, index] : frames) {
            std::u16string wide;
            Utf8ToUtf16(name, wide);
            e.named_frames.emplace_back(std::move(wide), index);
        }
    }
}

bool HasProperty(const ClassInfo& c, std::u16string_view name) {
    for (uint32_t i = 0; i < c.property_count; ++i) {
        GuestPtr<UiPropertyDef> def(c.properties + i * sizeof(UiPropertyDef));
        if (ReadWide(def->name) == name) return true;
    }
    return false;
}

// Index of the first definition with this name, from which SetTitleProperty computes the
// definition's address; UINT32_MAX stands for none, as 0 is a valid index.
uint32_t PropertyIndex(const ClassInfo& c, std::u16string_view name) {
    for (uint32_t i = 0; i < c.property_count; ++i) {
        GuestPtr<UiPropertyDef> def(c.properties + i * sizeof(UiPropertyDef));
        if (ReadWide(def->name) == name) return i;
    }
    return UINT32_MAX;
}

// Sets a title property through its class's set handler, with the text as a
// string value on the guest stack.
void SetTitleProperty(Guest& g, uint32_t handle, std::u16string_view name, const std::u16string& text) {
    Element* e = Find(handle);
    if (!e) return;
    uint32_t index = PropertyIndex(e->cls, name);
    if (index == UINT32_MAX) return;
    uint32_t handler =
        GuestPtr<UiPropertyDef>(e->cls.properties + index * sizeof(UiPropertyDef))->set_handler;
    if (!handler) return;
    // One block holds the 8-byte record and, right behind it, the terminated UTF-16 text: "OK"
    // takes 8 + 2 * 3 = 14 bytes. It lasts only for this call, so a handler that keeps the text
    // has to copy it.
    StackBuffer value(g, uint32_t(sizeof(UiPropertyValue) + 2 * (text.size() + 1)));
    GuestPtr<UiPropertyValue> v(value.address());
    v->type = kPropertyString;
    v->string = value.address() + sizeof(UiPropertyValue);
    tern::memory::WriteGuestWide(v->string, text, text.size() + 1);
    // Read before the lock is released: the handler may close the element, after which `e` would
    // dangle.
    uint32_t object = e->object;
    Unlocked unlocked;
    CallGuest<uint32_t>(g, handler, object, handle, value.address());
}

}  // namespace

namespace detail {

// Hands the image's locator to the title's texture hook, which finds or makes
// the texture and fills a description we start zero-filled. The element lets
// go of the texture it had; without an image, or when the hook fails, it
// shows none.
void LoadImage(Guest& g, uint32_t handle) {
    Element* e = Find(handle);
    const uint32_t hook = S().texture_hook;
    // Without an image the function carries on, to release the old texture. An image without a
    // hook changes nothing.
    if (!e || (!e->image.empty() && !hook)) return;
    uint32_t loaded = 0;
    if (!e->image.empty()) {
        std::u16string locator = std::u16string(kLocatorPrefix) + e->image;
        StackBuffer text(g, uint32_t(2 * (locator.size() + 1)));
        tern::memory::WriteGuestWide(text.address(), locator, locator.size() + 1);
        StackBuffer description(g, 7 * 4);
        StackBuffer texture(g, 4);
        uint32_t status;
        {
            Unlocked unlocked;
            status =
                CallGuest<uint32_t>(g, hook, 0u, text.address(), description.address(), texture.address());
        }
        if (int32_t(status) >= 0) loaded = Load32(texture.address());
    }
    // The hook ran unlocked and may have closed elements, so the pointer from before it can no
    // longer be used.
    e = Find(handle);
    if (!e) return;
    // The element gets its new texture before the old one is released, since the release runs
    // unlocked and others could otherwise see a texture that is gone.
    const uint32_t previous = std::exchange(e->texture, loaded);
    if (previous) {
        Unlocked unlocked;
        pgl::Release(g, previous);
    }
}

bool LooksLikeTrueType(std::string_view bytes) {
    // The font directory: a known version, a table count, then 16-byte table
    // records whose tables lie inside the file.
    auto word = [&](size_t at) {
        return uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
               uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3]));
    };
    if (bytes.size() < 12) return false;
    const uint32_t version = word(0);
    if (version != 0x00010000u && version != 0x74727565u /* true */ && version != 0x4F54544Fu /* OTTO */)
        return false;
    const size_t tables = uint32_t(uint8_t(bytes[4])) << 8 | uint8_t(bytes[5]);
    // With this bound the records read below lie inside the data: one table needs 12 + 16 = 28
    // bytes.
    if (tables == 0 || 12 + 16 * tables > bytes.size()) return false;
    for (size_t t = 0; t < tables; ++t) {
        // The 64-bit sum cannot wrap: in 32 bits, offset 0xFFFFFFF0 plus length 0x20 would give
        // 0x10 and pass.
        const uint64_t offset = word(12 + 16 * t + 8), length = word(12 + 16 * t + 12);
        if (offset + length > bytes.size()) return false;
    }
    return true;
}

// Gives the face of the first typeface registered as default, or else of the first one in the
// list, reading its file on first use. The result is null when nothing is registered or the file
// cannot be used.
std::shared_ptr<const tern::ui::UiTypeface> DefaultTypeface(Guest& g) {
    auto& faces = S().typefaces;
    if (faces.empty()) return nullptr;
    auto chosen = std::find_if(faces.begin(), faces.end(), [](const Typeface& f) { return f.is_default; });
    const size_t index = size_t(chosen == faces.end() ? 0 : chosen - faces.begin());
    if (faces[index].read) return faces[index].face;
    // Set before reading, so a file that failed is not tried again at each call; later calls get
    // the stored face, null after a failure.
    faces[index].read = true;
    // Copies, because the read below releases the lock and a registration meanwhile can move the
    // vector.
    const std::u16string locator = faces[index].locator;
    const std::string name = Narrow(faces[index].name);
    const std::u16string_view prefix(kTypefaceLocatorPrefix);
    if (locator.compare(0, prefix.size(), prefix) != 0) {
        TERN_LOG_WARN("xui", "typeface {}: {} does not name a file", name, Narrow(locator));
        return nullptr;
    }
    const std::string path = Narrow(locator.substr(prefix.size()));
    std::string bytes;
    uint32_t status = kUiOk;
    // Reading leaves the lock: the list of typefaces may change meanwhile.
    if (!ReadGuestFile(g, path, bytes, status, kMaxTypefaceBytes)) {
        if (status == kUiFileNotFound) NameUiFile(path, ": cannot open the file of typeface " + name);
        return nullptr;
    }
    if (!LooksLikeTrueType(bytes)) {
        NameUiFile(path, ": the file of typeface " + name + " is not a TrueType file");
        return nullptr;
    }
    auto face = std::make_shared<const tern::ui::UiTypeface>(tern::ui::UiTypeface{name, std::move(bytes)});
    // Found again by locator and name instead of by index, as the list may have changed; each
    // entry with the same pair gets the face.
    for (Typeface& f : S().typefaces) {
        if (f.locator == locator && Narrow(f.name) == name) f.face = face;
    }
    return face;
}

void SendInit(Guest& g, uint32_t handle, uint32_t init) {
    Element* e = Find(handle);
    if (!e) return;
    // Children hear before their parent, and with 0 for init data; only the element this was first
    // called for gets `init`. The loop runs over a copy because a procedure may change the list of
    // children, and the element is looked up again afterwards because it may be gone.
    for (uint32_t child : std::vector<uint32_t>(e->children)) SendInit(g, child, 0);
    e = Find(handle);
    if (!e || !e->cls.procedure) return;
    std::vector<uint32_t> words{init};
    SendWords(g, handle, kMsgInit, words);
}

// Builds a scene in two passes: the first checks each node's class and keys, the second makes the
// elements in file order. A mistake in the file is thus found before any create call runs. `out`
// stays 0 unless the whole scene was made.
uint32_t CreateSceneFromFile(Guest& g, const std::u16string& base, const std::u16string& file,
                             uint32_t& out) {
    out = 0;
    const std::string path = Narrow(base + file);
    std::string bytes;
    uint32_t status = kUiOk;
    if (!ReadGuestFile(g, path, bytes, status)) {
        if (status == kUiFileNotFound) NameUiFile(path, ": cannot open the scene file");
        return status;
    }
    // Every line ends with its "\n": a file that stops inside one was cut
    // short, and what its lost lines held is missing without an error.
    if (!bytes.empty() && bytes.back() != '\n')
        NameUiFile(path, ":" + std::to_string(size_t(std::count(bytes.begin(), bytes.end(), '\n')) + 1) +
                             ": the file ends inside this line (cut short at byte " +
                             std::to_string(bytes.size()) + "?); what it holds is read as it stands");
    FileError error;
    SceneFileDesc desc = ParseSceneFile(bytes, error);
    auto fail = [&](size_t line, std::string message) {
        LogFileError(path, {line, std::move(message)});
        return kUiBadFile;
    };
    if (desc.nodes.empty()) return fail(error.line, error.message);
    // Every class and key is checked before anything is made.
    // Copies: a create call may register classes and move the registry.
    std::vector<ClassInfo> classes;
    for (const SceneNodeDesc& node : desc.nodes) {
        std::u16string name;
        Utf8ToUtf16(node.class_name, name);
        const ClassInfo* cls = FindClass(name);
        if (!cls) return fail(node.line, "unknown class " + node.class_name);
        if (node.parent < 0 && cls->kind != Kind::kScene)
            return fail(node.line, "the root element is not a scene");
        for (const auto& [key, raw] : node.keys) {
            std::string message;
            if (IsFrameworkKey(key)) {
                if (!CheckFrameworkKey(key, raw, message)) return fail(node.line, message);
            } else {
                std::u16string wide;
                Utf8ToUtf16(key, wide);
                std::string text;
                // Title properties can only be quoted text here, as SetTitleProperty hands over
                // strings and nothing else.
                if (!HasProperty(*cls, wide)) return fail(node.line, "unknown key " + key);
                if (!Unquote(raw, text)) return fail(node.line, "bad value for " + key);
            }
        }
        classes.push_back(*cls);
    }

    std::vector<uint32_t> handles(desc.nodes.size(), 0);
    auto abandon = [&](uint32_t code) {
        // Closing starts at the root, under which each later element is linked before its create
        // call runs; with no root made yet there is nothing to close.
        if (handles[0]) Close(g, handles[0]);
        return code;
    };
    for (size_t i = 0; i < desc.nodes.size(); ++i) {
        const SceneNodeDesc& node = desc.nodes[i];
        // Skin defaults of the class first, then what the file says.
        const ClassInfo& cls = classes[i];
        Element* e = NewElement(cls);
        if (!e) return abandon(kUiOutOfMemory);
        uint32_t handle = e->handle;
        handles[i] = handle;
        Utf8ToUtf16(node.identifier, e->identifier);
        e->base_path = base;
        if (node.parent >= 0) {
            // A parent has to come before its children in the list, or its handle is still 0 here;
            // an earlier create call may also have closed it.
            Element* parent = Find(handles[size_t(node.parent)]);
            if (!parent) return abandon(kUiFail);
            e->parent = parent->handle;
            parent->children.push_back(handle);
        }
        if (auto skin = S().skin.find(cls.name); skin != S().skin.end()) {
            for (const auto& [key, raw] : skin->second) ApplyFrameworkKey(*e, key, raw);
        }
        // Done before the create call, so the class's create code finds the element's rectangle,
        // text and flags in place.
        for (const auto& [key, raw] : node.keys) {
            if (IsFrameworkKey(key)) ApplyFrameworkKey(*e, key, raw);
        }
        uint32_t created = CallCreate(g, handle);
        if (int32_t(created) < 0) {
            // With its destroy handler cleared, the element can be closed without title code
            // tearing down an object whose creation failed.
            if (Element* again = Find(handle)) again->cls.destroy = 0;
            return abandon(created);
        }
        // Title properties come after a successful create call, since their set handlers are
        // called with the element's object.
        for (const auto& [key, raw] : node.keys) {
            if (IsFrameworkKey(key)) continue;
            std::u16string name;
            Utf8ToUtf16(key, name);
            SetTitleProperty(g, handle, name, Wide(raw));
        }
        LoadImage(g, handle);
    }
    // Create calls and set handlers may have closed the scene itself.
    if (!Find(handles[0])) return kUiFail;
    out = handles[0];
    return kUiOk;
}

}  // namespace detail

uint32_t UiCreateSceneFromFile(Guest& g, uint32_t base_path, uint32_t file, uint32_t init,
                               uint32_t out_handle) {
    ApiLock lock;
    if (!file || !out_handle) return kUiInvalidArgument;
    Store32(out_handle, 0);
    uint32_t scene = 0;
    uint32_t status = CreateSceneFromFile(g, ReadWide(base_path), ReadWide(file), scene);
    if (int32_t(status) < 0) return status;
    // The caller's word holds the scene before the scene hears of its init data.
    Store32(out_handle, scene);
    if (const Element* e = Find(scene))
        TERN_LOG_DEBUG("xui", "{}: scene opened, root {} {}", Narrow(ReadWide(base_path) + ReadWide(file)),
                       Narrow(e->cls.name), Narrow(e->identifier));
    SendInit(g, scene, init);
    return kUiOk;
}

uint32_t UiLoadVisuals(Guest& g, uint32_t locator, uint32_t) {
    ApiLock lock;
    if (!locator) return kUiInvalidArgument;
    const std::string path = Narrow(ReadWide(locator));
    std::string bytes;
    uint32_t status = kUiOk;
    if (!ReadGuestFile(g, path, bytes, status)) {
        if (status == kUiFileNotFound) NameUiFile(path, ": cannot open the skin file");
        return status;
    }
    if (bytes.empty()) NameUiFile(path, ": empty; the skin styles nothing");
    FileError error;
    SceneFileDesc desc = ParseSkinFile(bytes, error);
    if (!error.message.empty()) {
        LogFileError(path, error);
        return kUiBadFile;
    }
    // Collected apart and merged only when each key has passed, so a bad file leaves the present
    // skin as it was.
    std::map<std::u16string, std::vector<std::pair<std::string, std::string>>> skin;
    for (const SceneNodeDesc& node : desc.nodes) {
        std::u16string name;
        Utf8ToUtf16(node.class_name, name);
        for (const auto& [key, raw] : node.keys) {
            std::string message;
            if (!IsFrameworkKey(key)) {
                message = "unknown key " + key;
            } else {
                CheckFrameworkKey(key, raw, message);
            }
            if (!message.empty()) {
                LogFileError(path, {node.line, message});
                return kUiBadFile;
            }
            skin[name].emplace_back(key, raw);
        }
    }
    for (auto& [name, keys] : skin) {
        // Appended behind the keys from earlier files. CreateSceneFromFile applies them in order,
        // so when two files set `fill` for a class, the one loaded last wins.
        auto& into = S().skin[name];
        into.insert(into.end(), keys.begin(), keys.end());
    }
    return kUiOk;
}

// Stores a typeface's name and locator from a descriptor of two guest pointers, at +0 and +4. The
// file is not touched here, so a bad locator is noticed only when DefaultTypeface reads it.
uint32_t UiRegisterTypeface(uint32_t descriptor, uint32_t make_default) {
    ApiLock lock;
    if (!descriptor) return kUiInvalidArgument;
    Typeface face;
    face.name = ReadWide(Load32(descriptor));
    face.locator = ReadWide(Load32(descriptor + 4));
    face.is_default = make_default != 0;
    if (face.name.empty()) return kUiInvalidArgument;
    S().typefaces.push_back(std::move(face));
    return kUiOk;
}

uint32_t UiLoadStringTable(Guest& g, uint32_t name, uint32_t out_table) {
    ApiLock lock;
    if (!out_table) return 0;
    Store32(out_table, 0);
    if (!name) return 0;
    const std::string path = Narrow(ReadWide(name));
    std::string bytes;
    uint32_t status = kUiOk;
    if (!ReadGuestFile(g, path, bytes, status)) {
        if (status == kUiFileNotFound) NameUiFile(path, ": cannot open the string table");
        return 0;
    }
    // An empty table would leave every text of the screens that use it blank.
    if (bytes.empty()) NameUiFile(path, ": empty; the string table holds no texts");
    FileError error;
    auto entries = ParseStringTable(bytes, error);
    if (!error.message.empty()) {
        LogFileError(path, error);
        return 0;
    }
    StringTable table;
    for (auto& [key, text] : entries) {
        std::u16string wide_key;
        Utf8ToUtf16(key, wide_key);
        // The texts are copied into guest memory because UiFindString hands out their addresses.
        // The table owns the copies, and a table that cannot be finished frees those already made.
        uint32_t copy = GuestWideCopy(text);
        if (!copy) {
            for (auto& entry : table.entries) crt::Free(entry.second);
            return 0;
        }
        table.entries.emplace_back(std::move(wide_key), copy);
    }
    State& s = S();
    // The fixed top byte keeps a handle from being 0, the failure answer: with the counter at 5 it
    // is 0x57000005.
    uint32_t handle = 0x57000000u | (s.next_table++ & 0xFFFFFF);
    s.tables[handle] = std::move(table);
    Store32(out_table, handle);
    return handle;
}

uint32_t UiReleaseStringTable(uint32_t table) {
    ApiLock lock;
    auto it = S().tables.find(table);
    if (it == S().tables.end()) return kUiInvalidArgument;
    // The texts go with the table, so addresses got from UiFindString are invalid from here on.
    for (auto& entry : it->second.entries) crt::Free(entry.second);
    S().tables.erase(it);
    return kUiOk;
}

// Compares keys exactly and in table order, so the first of two equal keys answers. The address
// still belongs to the table and must not be freed by the caller; 0 means no such table or key.
uint32_t UiFindString(uint32_t table, uint32_t key) {
    ApiLock lock;
    auto it = S().tables.find(table);
    if (it == S().tables.end() || !key) return 0;
    std::u16string wanted = ReadWide(key);
    for (const auto& [k, text] : it->second.entries) {
        if (k == wanted) return text;
    }
    return 0;
}

}  // namespace title::xui
