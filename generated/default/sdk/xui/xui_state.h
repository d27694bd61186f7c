#pragma once
// The UI framework's inner state, shared by its source files only.

#include <array>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/sdk/xui/xui_types.h"
#include "runtime/ui/ui_draw_list.h"

namespace tern::ui {
class Presenter;
}

namespace title::xui::detail {

enum class Kind {
    kElement,
    kVisual,
    kScene,
    kLayer,
    kText,
    kImage,
    kButton,
    kList,
    kListRow,
    kGridItem,
    kTabStrip,
    kRangeControl
};

struct ClassInfo {
    std::u16string name;
    std::u16string base;
    Kind kind = Kind::kElement;
    bool title = false;  // registered by the title (has callbacks)
    uint32_t procedure = 0;
    uint32_t create = 0;
    uint32_t destroy = 0;
    uint32_t properties = 0;
    uint32_t property_count = 0;
};

// A press target that goes back to the scene the pressed element's scene came from.
inline constexpr std::u16string_view kPressBack = u"back";

struct Element {
    uint32_t handle = 0;
    ClassInfo cls;  // a copy: unregistering a class leaves live elements working
    std::u16string identifier;
    uint32_t identifier_text = 0;  // guest copy, made on first request
    uint32_t parent = 0;
    std::vector<uint32_t> children;
    uint32_t object = 0;
    bool closing = false;
    // Left by going back: out of its layer's stack, hidden and without focus,
    // it is closed once its exit transition has run on the UI timers.
    bool exiting = false;
    float exit_left = 0;     // seconds of the exit transition still to run
    uint32_t exit_runs = 0;  // timer runs since the exit began

    float x = 0, y = 0, width = 0, height = 0;
    bool shown = true;
    bool disabled = false;
    bool focusable = false;
    bool flag = false;
    bool has_fill = false, has_focus_fill = false;
    uint32_t fill = 0, focus_fill = 0;
    std::u16string text;
    // A presenter of a title control's text: the text it shows is the one its
    // nearest ancestor of a title class answers to message 2015 for this kind
    // (its word 1); -1: the element's own text.
    int32_t text_source = -1;
    std::u16string image;
    uint32_t texture = 0;
    // An image with a picture folder shows the picture its text names in
    // that folder; a new text loads its picture on the next timer run.
    std::u16string picture_folder;
    bool picture_pending = false;
    int32_t value = 0, range_min = 0, range_max = 100;
    int32_t range_step = 1;       // what Left and Right move the value by
    std::u16string press_target;  // scene file opened by an unhandled press, or kPressBack
    std::u16string back_target;   // identifier of the scene message 27 answers
    std::u16string base_path;     // of the scene file the element came from
    std::vector<std::u16string> items;
    // The one query a title list answers its items' texts to (2015 or 2017);
    // 0: 2015, then 2017 when that goes unanswered.
    uint32_t text_query = 0;
    int32_t selection = -1;
    int32_t first_visible = 0;

    int32_t frame_count = 0;
    std::vector<std::pair<std::u16string, int32_t>> named_frames;
    uint32_t frames_table = 0;  // guest table, made on first request
    bool playing = false;
    bool loop = false;
    int32_t start = 0, stop = 0;
    float frame = 0;
    // Drawn only while the nearest timeline (its own or an ancestor's) stands
    // within these frames; -1: always. The platform's scenes key visibility
    // per frame; this is that key for the one range an element needs.
    int32_t show_first = -1, show_last = -1;

    std::vector<uint32_t> stack;  // a layer's scenes, bottom first
    uint32_t layer_value = 0;
    std::array<uint32_t, 4> saved_focus{};  // a scene's focus when another went over it
};

// A typeface as registered; its file is read when a text first needs it.
struct Typeface {
    std::u16string name;
    std::u16string locator;
    bool is_default = false;
    bool read = false;
    std::shared_ptr<const tern::ui::UiTypeface> face;  // null when it could not be read
};

struct StringTable {
    std::vector<std::pair<std::u16string, uint32_t>> entries;  // key, guest text
};

struct State {
    bool initialised = false;
    std::vector<std::unique_ptr<Element>> slots;
    std::vector<uint16_t> generations;
    std::vector<ClassInfo> classes;
    std::map<std::u16string, std::vector<std::pair<std::string, std::string>>> skin;
    std::map<uint32_t, StringTable> tables;
    uint32_t next_table = 1;
    std::array<uint32_t, 4> focus{};
    // The user whose key was routed last: the one using the menus, whose
    // focus is drawn. The other users keep their focus without showing it.
    uint32_t active_user = 0;
    std::u16string locale;
    std::vector<Typeface> typefaces;
    uint32_t texture_hook = 0;
    uint32_t draw_context = 0;
    uint32_t next_context = 1;
    std::array<float, 16> view{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    tern::ui::UiDrawList drawing;
    tern::ui::UiDrawList presented;
    // The face texts of the list being recorded are drawn with.
    std::shared_ptr<const tern::ui::UiTypeface> drawing_face;
    std::vector<std::string> registration_log, navigation_log, timeline_log;
};

// The one framework and its lock. Every entry point takes the lock with an
// ApiLock; code that calls the title leaves it for the call with Unlocked.
State& S();
std::mutex& Mutex();
std::atomic<tern::ui::Presenter*>& ListPresenter();

// Whether the bytes have the directory of a TrueType or OpenType file whose
// tables all lie inside them.
bool LooksLikeTrueType(std::string_view bytes);
// The face texts are drawn with: the first typeface registered as default,
// else the first registered; its file is read on the first call (which
// leaves the lock for the read). Null when there is none or it cannot be read.
std::shared_ptr<const tern::ui::UiTypeface> DefaultTypeface(Guest& g);

class ApiLock {
  public:
    ApiLock();
    ~ApiLock();
    ApiLock(const ApiLock&) = delete;
    ApiLock& operator=(const ApiLock&) = delete;

  private:
    std::unique_lock<std::mutex> lock_;
    std::unique_lock<std::mutex>* previous_;
};

class Unlocked {
  public:
    Unlocked();
    ~Unlocked();
    Unlocked(const Unlocked&) = delete;
    Unlocked& operator=(const Unlocked&) = delete;

  private:
    std::unique_lock<std::mutex>* lock_;
};

// Elements by handle; null for 0, stale or unknown handles.
Element* Find(uint32_t handle);
Element* NewElement(const ClassInfo& cls);
const ClassInfo* FindClass(std::u16string_view name);
bool IsKind(const Element& e, Kind kind);
bool ValidUser(uint32_t user);
uint32_t SceneOf(uint32_t handle);
uint32_t LayerOf(uint32_t handle);
uint32_t BackTargetOf(uint32_t handle);

// Calls into the title, without the lock. Each returns the title's status.
uint32_t CallCreate(Guest& g, uint32_t handle);
// Delivers a message (clears handled, title procedure first, then the
// built-in behaviour unless the title handled it).
uint32_t Deliver(Guest& g, uint32_t handle, uint32_t message);
// Sends a message with a block of words built on the guest stack; `words`
// receives the block as the receivers left it.
uint32_t SendWords(Guest& g, uint32_t handle, uint32_t id, std::vector<uint32_t>& words,
                   bool* handled = nullptr);
// Sends to the element, then to each ancestor while nobody handled it.
bool Bubble(Guest& g, uint32_t handle, uint32_t id, std::vector<uint32_t> words);
void Close(Guest& g, uint32_t handle);
// Starts a scene's exit transition after a navigation back; UiRunTimers
// closes it when the transition has run.
void BeginExit(Guest& g, uint32_t scene);
void SetFocusOf(Guest& g, uint32_t user, uint32_t element);
uint32_t InitialFocus(Guest& g, uint32_t element);
uint32_t NavigateForward(Guest& g, uint32_t from, uint32_t stay, uint32_t to, uint32_t user);
// Builds a scene from a file; nothing is left behind on failure. Message 19
// goes out separately (SendInit), once the caller has stored the handle.
uint32_t CreateSceneFromFile(Guest& g, const std::u16string& base, const std::u16string& file, uint32_t& out);
// Loads the element's image through the title's texture hook, in place of the
// picture it showed. Called with the API lock held; it lets go of it meanwhile.
void LoadImage(Guest& g, uint32_t handle);
// Message 19 to every element of a title class, children first; the root's
// carries the init word as it was given.
void SendInit(Guest& g, uint32_t root, uint32_t init);

// Guest copies of host texts, freed with the C run time's free.
uint32_t GuestWideCopy(std::u16string_view text);
std::u16string ReadWide(uint32_t address);  // bounded read; empty for 0

// Drawing of a layer's shown scenes into the frame's list.
void RecordLayer(Guest& g, uint32_t layer, uint32_t message);

std::string Narrow(std::u16string_view text);

}  // namespace title::xui::detail
