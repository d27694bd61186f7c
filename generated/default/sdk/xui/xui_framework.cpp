/*
 * Keeps the UI element tree behind the title's UI calls and carries messages, navigation, focus,
 * timelines and drawing over it. The public calls hold one global lock over shared state whenever
 * they touch it and name elements by handle. A message goes first to the element's title
 * procedure, then to a built-in answer; some messages climb to the parents. Title code runs with
 * the lock released and may destroy elements, so pointers must be looked up again after each such
 * call. Keystrokes become key messages, presses, value or selection changes, or focus moves, while
 * timer runs finish timelines and scene exits.
 */
#include "generated/default/sdk/xui/xui_framework.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sdk/xapi/xapi_system_screens.h"
#include "generated/default/sdk/xui/xui_scene_file.h"
#include "generated/default/sdk/xui/xui_state.h"
#include "runtime/ui/presenter.h"

namespace title::xui {

namespace detail {

namespace {

// Points at the innermost lock this thread holds through an ApiLock, or is null when it holds
// none. Unlocked uses it to release that lock without having it passed down the call chain.
thread_local std::unique_lock<std::mutex>* t_lock = nullptr;

struct BuiltIn {
    const char16_t* name;
    Kind kind;
};
constexpr BuiltIn kBuiltIns[] = {
    {u"Element", Kind::kElement},   {u"Visual", Kind::kVisual},     {u"Scene", Kind::kScene},
    {u"Layer", Kind::kLayer},       {u"Text", Kind::kText},         {u"Image", Kind::kImage},
    {u"Button", Kind::kButton},     {u"List", Kind::kList},         {u"ListRow", Kind::kListRow},
    {u"GridItem", Kind::kGridItem}, {u"TabStrip", Kind::kTabStrip}, {u"RangeControl", Kind::kRangeControl},
};

// A handle keeps its slot number plus one in 16 bits, so the highest usable slot index is 0xFFFE,
// stored as 0xFFFF. A higher limit would let slot numbers spill into the generation bits.
constexpr size_t kMaxElementsAlive = 0xFFFF;
// Limit passed to each guest string read, so that a string without a terminator cannot make the
// read run on without end.
constexpr size_t kMaxWideRead = 4096;
constexpr float kFramesPerSecond = 60.0f;
// How long a scene left by going back stays alive for its exit transition.
// The scene's teardown (message 10) comes only after it: a title may rely on
// what it set in motion before the scene goes having happened by then.
constexpr float kExitTransitionSeconds = 0.25f;

}  // namespace

// Built on first use, which C++ makes safe between threads. What it holds is guarded by Mutex(),
// so code reaching it must run under an ApiLock.
State& S() {
    static State state;
    return state;
}

std::mutex& Mutex() {
    static std::mutex mutex;
    return mutex;
}

std::atomic<tern::ui::Presenter*>& ListPresenter() {
    static std::atomic<tern::ui::Presenter*> presenter{nullptr};
    return presenter;
}

// The mutex is a plain std::mutex and cannot be taken twice by one thread, so code that already
// holds an ApiLock must call the unlocked helpers and not the public functions. A nested ApiLock
// is possible inside an Unlocked scope, for instance when a title callback calls back in;
// previous_ then restores the outer lock pointer.
ApiLock::ApiLock() : lock_(Mutex()), previous_(t_lock) { t_lock = &lock_; }
ApiLock::~ApiLock() { t_lock = previous_; }

// Opens a gap in this thread's lock for the length of a scope, so that title code can call the
// public functions. Other threads can also change the tree in that gap, so an Element pointer from
// before the scope must not be used after it.
Unlocked::Unlocked() : lock_(t_lock) {
    if (lock_) lock_->unlock();
}
Unlocked::~Unlocked() {
    if (lock_) lock_->lock();
}

std::string Narrow(std::u16string_view text) { return Utf16ToUtf8(text); }

// Turns a handle into its element, or null for zero, an index out of range, an empty slot or a
// handle from an earlier use of the slot. Callers rely on zero giving null when they walk up
// through parents and when a user has no focus.
Element* Find(uint32_t handle) {
    State& s = S();
    uint32_t index = handle & 0xFFFF;
    if (index == 0 || index > s.slots.size()) return nullptr;
    Element* e = s.slots[index - 1].get();
    if (!e || e->handle != handle) return nullptr;
    return e;
}

// Takes the first empty slot and gives it a new generation. The first element ever in slot 0 gets
// handle 0x00010001; once it is gone, the next one there gets 0x00020001, so the old handle no
// longer matches. Returns null when no slot is left.
Element* NewElement(const ClassInfo& cls) {
    State& s = S();
    size_t index = 0;
    while (index < s.slots.size() && s.slots[index]) ++index;
    if (index >= kMaxElementsAlive) return nullptr;
    if (index == s.slots.size()) {
        s.slots.emplace_back();
        s.generations.push_back(0);
    }
    uint16_t& generation = s.generations[index];
    generation = uint16_t(generation + 1);
    // Generation 0 is skipped when the 16-bit count wraps, so a slot in use has a nonzero upper
    // half in its handle.
    if (generation == 0) generation = 1;
    auto e = std::make_unique<Element>();
    e->handle = (uint32_t(generation) << 16) | uint32_t(index + 1);
    // The element keeps its own copy of the class. Unregistering the class later leaves live
    // elements working, and changing the copy touches no other element.
    e->cls = cls;
    if (cls.kind == Kind::kButton || cls.kind == Kind::kList || cls.kind == Kind::kTabStrip ||
        cls.kind == Kind::kGridItem || cls.kind == Kind::kRangeControl) {
        e->focusable = true;
    }
    s.slots[index] = std::move(e);
    return s.slots[index].get();
}

// Looks through the title's classes first, then the built-in ones. A pointer to a title's class
// points into a vector, so it must not be kept across a register or unregister.
const ClassInfo* FindClass(std::u16string_view name) {
    static const std::vector<ClassInfo> built_ins = [] {
        std::vector<ClassInfo> out;
        for (const BuiltIn& b : kBuiltIns) {
            ClassInfo c;
            c.name = b.name;
            c.kind = b.kind;
            out.push_back(c);
        }
        return out;
    }();
    for (const ClassInfo& c : S().classes) {
        if (c.name == name) return &c;
    }
    for (const ClassInfo& c : built_ins) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

bool IsKind(const Element& e, Kind kind) { return e.cls.kind == kind; }

// Accepts the four player numbers 0 to 3 and the special values from kUserFocusHolderAlt to
// kUserAny. Only the first four may index the focus arrays; UsersOf turns the special values into
// player numbers.
bool ValidUser(uint32_t user) { return user <= 3 || (user >= kUserFocusHolderAlt && user <= kUserAny); }

// Walks up from the element, itself included, to the nearest scene. With nested scenes that is the
// inner one; 0 means that there is none or that the handle is stale.
uint32_t SceneOf(uint32_t handle) {
    for (Element* e = Find(handle); e; e = Find(e->parent)) {
        if (IsKind(*e, Kind::kScene)) return e->handle;
    }
    return 0;
}

uint32_t LayerOf(uint32_t handle) {
    for (Element* e = Find(handle); e; e = Find(e->parent)) {
        if (IsKind(*e, Kind::kLayer)) return e->handle;
    }
    return 0;
}

// The scene an element goes back to: the scene its back target names among the layer's
// scenes, else the scene it was opened from.
uint32_t BackTargetOf(uint32_t handle) {
    Element* e = Find(handle);
    Element* layer = Find(LayerOf(handle));
    if (!e || !layer) return 0;
    const auto& stack = layer->stack;
    // When several scenes on the stack carry the named identifier, the topmost wins, as later
    // matches overwrite earlier ones. A name that matches none gives 0 and does not fall back to
    // the scene below.
    if (!e->back_target.empty()) {
        uint32_t answer = 0;
        for (uint32_t h : stack) {
            Element* s = Find(h);
            if (s && s->identifier == e->back_target) answer = h;
        }
        return answer;
    }
    auto at = std::find(stack.begin(), stack.end(), handle);
    // In a stack {A, B, C}, C goes back to B. The bottom scene A, or an element that is not itself
    // on the stack, has nothing to go back to and gives 0.
    return at != stack.end() && at != stack.begin() ? *(at - 1) : 0;
}

// Allocates two bytes per character plus a terminator, so a two-letter text takes 6 bytes. The
// caller owns the block and releases it with crt::Free; 0 means that the allocation failed.
uint32_t GuestWideCopy(std::u16string_view text) {
    uint32_t a = crt::Malloc(uint32_t(2 * (text.size() + 1)));
    if (a) tern::memory::WriteGuestWide(a, text, text.size() + 1);
    return a;
}

std::u16string ReadWide(uint32_t address) {
    if (!address) return {};
    return tern::memory::ReadGuestWide(address, kMaxWideRead);
}

// Runs the class's create function and keeps the object it writes to the out word. A class without
// one succeeds with no object. As elsewhere here, a status that is negative as a signed number is
// a failure.
uint32_t CallCreate(Guest& g, uint32_t handle) {
    Element* e = Find(handle);
    if (!e || !e->cls.create) return kUiOk;
    uint32_t create = e->cls.create;
    StackBuffer out(g, 4);
    uint32_t status;
    {
        Unlocked unlocked;
        status = CallGuest<uint32_t>(g, create, handle, out.address());
    }
    if (int32_t(status) >= 0) {
        // The create function ran unlocked and may have destroyed its own element, so the element
        // is looked up again before the object is stored.
        if (Element* again = Find(handle)) again->object = Load32(out.address());
    }
    return status;
}

namespace {

// Reads one 32-bit word of a message's data block. A word beyond data_size reads as 0, so a short
// message is taken as having zeros there; word 2, for example, needs a block of at least 12 bytes.
uint32_t Word(uint32_t message, uint32_t index) {
    GuestPtr<UiMessage> m(message);
    if (!m->data || (index + 1) * 4 > m->data_size) return 0;
    return Load32(m->data + 4 * index);
}

// Writes one answer word, dropping the write when the sender's block is too small to hold it.
void SetWord(uint32_t message, uint32_t index, uint32_t value) {
    GuestPtr<UiMessage> m(message);
    if (!m->data || (index + 1) * 4 > m->data_size) return;
    Store32(m->data + 4 * index, value);
}

int32_t ItemCount(const Element& e) { return int32_t(e.items.size()); }

// Rows a list shows at once: its row children, or every item when it has none.
int32_t VisibleRows(const Element& e) {
    // The result is at least 1, even for a list with neither rows nor items, so the scrolling sums
    // have a window to work with.
    int32_t rows = 0;
    for (uint32_t c : e.children) {
        if (Element* child = Find(c); child && IsKind(*child, Kind::kListRow)) ++rows;
    }
    return rows ? rows : std::max<int32_t>(ItemCount(e), 1);
}

// Scrolls as little as needed to bring the item into the window. With 4 rows and first_visible 2,
// item 7 moves the window to 4, showing 4 to 7, while item 1 moves it to 1 and item 3 leaves it
// alone.
void ScrollTo(Element& e, int32_t index) {
    int32_t rows = VisibleRows(e);
    if (index < e.first_visible) e.first_visible = index;
    if (index >= e.first_visible + rows) e.first_visible = index - rows + 1;
    e.first_visible = std::max(0, e.first_visible);
}

struct Centre {
    float x, y;
};
// Adds the offsets of the parents up to, but not including, the layer, which makes centres of
// elements in different containers comparable.
Centre AbsoluteCentre(const Element& e) {
    float x = e.x + e.width / 2, y = e.y + e.height / 2;
    for (Element* p = Find(e.parent); p && !IsKind(*p, Kind::kLayer); p = Find(p->parent)) {
        x += p->x;
        y += p->y;
    }
    return {x, y};
}

// Gathers candidates in tree order. A hidden element cuts off its whole subtree, but a disabled
// one or the skipped one is left out alone and its children are still searched.
void CollectFocusable(uint32_t handle, uint32_t skip, std::vector<uint32_t>& out) {
    Element* e = Find(handle);
    if (!e || !e->shown) return;
    if (handle != skip && e->focusable && !e->disabled) out.push_back(handle);
    for (uint32_t c : std::vector<uint32_t>(e->children)) CollectFocusable(c, skip, out);
}

// The nearest focusable element of the same scene in the direction (0 up,
// 1 down, 2 left, 3 right), by the centres of their rectangles.
uint32_t GeometricNeighbour(uint32_t from, uint32_t direction) {
    // Scores each candidate by its distance along the direction plus twice its distance to the
    // side, and the lowest score wins. Going down from (100, 100), a centre at (100, 200) scores
    // 100 and one at (140, 150) scores 50 + 80 = 130, so the first is taken although the second is
    // nearer.
    Element* e = Find(from);
    uint32_t scene = SceneOf(from);
    if (!e || !scene) return 0;
    std::vector<uint32_t> candidates;
    CollectFocusable(scene, from, candidates);
    Centre c = AbsoluteCentre(*e);
    uint32_t best = 0;
    float best_distance = 0;
    for (uint32_t h : candidates) {
        Centre o = AbsoluteCentre(*Find(h));
        float dx = o.x - c.x, dy = o.y - c.y;
        float along = direction == 0 ? -dy : direction == 1 ? dy : direction == 2 ? -dx : dx;
        float across = direction <= 1 ? std::fabs(dx) : std::fabs(dy);
        // Candidates level with the starting point or behind it are no answer for this direction.
        if (along <= 0) continue;
        float distance = along + 2 * across;
        // A handle is never 0, so a zero best means that nothing has been found yet. On equal
        // scores the earlier element in tree order stays.
        if (!best || distance < best_distance) {
            best = h;
            best_distance = distance;
        }
    }
    return best;
}

// The framework's own answer to a message nobody in the title handled.
uint32_t BuiltInBehaviour(Guest& g, uint32_t handle, uint32_t message) {
    // A case that ends in break marks the message handled. A case that returns early, because the
    // element is of the wrong kind or an argument is out of range, leaves handled at 0, so a
    // bubbling message goes on to the parent.
    Element* e = Find(handle);
    if (!e) return kUiOk;
    GuestPtr<UiMessage> m(message);
    const uint32_t id = m->id;
    bool answered = true;
    const bool list_like = IsKind(*e, Kind::kList) || IsKind(*e, Kind::kTabStrip);
    switch (id) {
        case kMsgCanTakeFocus:
            SetWord(message, 0, e->focusable && e->shown && !e->disabled ? 1 : 0);
            break;
        case kMsgShow:
            e->shown = Word(message, 0) != 0;
            break;
        case kMsgEnable:
            e->disabled = Word(message, 0) == 0;
            break;
        case kMsgDisable:
            e->disabled = Word(message, 0) != 0;
            break;
        case kMsgBackTarget:
            SetWord(message, 0, BackTargetOf(handle));
            break;
        case kMsgLayerValue:
            if (!IsKind(*e, Kind::kLayer)) return kUiOk;
            e->layer_value = Word(message, 0);
            break;
        case kMsgRender:
            if (!IsKind(*e, Kind::kLayer)) return kUiOk;
            RecordLayer(g, handle, message);
            break;
        case kMsgListQuery17:
            if (!IsKind(*e, Kind::kList)) return kUiOk;
            SetWord(message, 0, e->shown ? 1 : 0);
            break;
        case kMsgSelectedItem:
            if (!list_like) return kUiOk;
            SetWord(message, 0, uint32_t(e->selection));
            SetWord(message, 1, uint32_t(ItemCount(*e)));
            break;
        case kMsgSelectRow: {
            if (!list_like) return kUiOk;
            int32_t row = int32_t(Word(message, 0));
            if (row < 0 || row >= ItemCount(*e)) return kUiInvalidArgument;
            e->selection = row;
            ScrollTo(*e, row);
            break;
        }
        case kMsgRowElement: {
            if (!IsKind(*e, Kind::kList)) return kUiOk;
            // Counts the list's row children from the first visible item: with first_visible 3,
            // item 5 becomes 2 and picks the third row child. The counter passes zero at most
            // once, so at most one row matches; an item above the window starts negative and gives
            // 0.
            int32_t row = int32_t(Word(message, 0)) - e->first_visible;
            uint32_t answer = 0;
            for (uint32_t c : e->children) {
                Element* child = Find(c);
                if (child && IsKind(*child, Kind::kListRow) && row-- == 0) answer = c;
            }
            SetWord(message, 1, answer);
            break;
        }
        case kMsgFirstVisible:
            if (!IsKind(*e, Kind::kList)) return kUiOk;
            SetWord(message, 0, uint32_t(e->first_visible));
            break;
        case kMsgScrollTo: {
            if (!IsKind(*e, Kind::kList)) return kUiOk;
            int32_t row = int32_t(Word(message, 0));
            if (row < 0 || row >= ItemCount(*e)) return kUiInvalidArgument;
            ScrollTo(*e, row);
            break;
        }
        case kMsgItemCount:
            if (!list_like) return kUiOk;
            SetWord(message, 1, uint32_t(ItemCount(*e)));
            break;
        case kMsgInsertItems:
        case kMsgRemoveItems: {
            if (!IsKind(*e, Kind::kList)) return kUiOk;
            int32_t first = int32_t(Word(message, 0)), count = int32_t(Word(message, 1));
            if (id == kMsgInsertItems) {
                // An insertion point equal to the item count appends. The count is compared with
                // the room left under the limit, after negative counts are ruled out, so its
                // conversion to an unsigned size is exact.
                if (first < 0 || first > ItemCount(*e) || count < 0 ||
                    size_t(count) > kMaxListItems * 16 - e->items.size()) {
                    return kUiInvalidArgument;
                }
                e->items.insert(e->items.begin() + first, size_t(count), std::u16string());
                // A list that had no selection gets its first row selected once it has items.
                if (e->selection < 0 && !e->items.empty()) e->selection = 0;
            } else {
                // The count is compared with what remains after first, since first + count could
                // overflow. With 10 items and first 8, a count of 2 passes and 3 is refused.
                if (first < 0 || count < 0 || first > ItemCount(*e) || count > ItemCount(*e) - first) {
                    return kUiInvalidArgument;
                }
                e->items.erase(e->items.begin() + first, e->items.begin() + first + count);
                // Keeps the selection on an existing item after a removal. Emptying the list gives
                // -1, the value that the insert case above takes as no selection.
                if (e->selection >= ItemCount(*e)) e->selection = ItemCount(*e) - 1;
            }
            break;
        }
        case kMsgSetText: {
            // Word 3 is the address of the text. Word 2 equal to 1 aims the text at the list item
            // numbered in word 0; any other value sets the element's own text.
            std::u16string text = ReadWide(Word(message, 3));
            if (Word(message, 2) == 1) {
                int32_t item = int32_t(Word(message, 0));
                if (!IsKind(*e, Kind::kList) || item < 0 || item >= ItemCount(*e)) return kUiInvalidArgument;
                e->items[size_t(item)] = text;
            } else {
                e->text = text;
            }
            break;
        }
        case kMsgNeighbour:
            // Word 0 is the direction, word 1 the element to start from and word 2 the answer. An
            // answer that the title's procedure already wrote there without marking the message
            // handled is kept.
            if (Word(message, 2) == 0)
                SetWord(message, 2, GeometricNeighbour(Word(message, 1), Word(message, 0)));
            break;
        default:
            answered = false;
            break;
    }
    if (answered) m->handled = 1;
    return kUiOk;
}

}  // namespace

// Sends a message to one element without climbing to its parents. The title's procedure goes
// first, and the built-in answer runs only when the procedure neither failed nor set handled. In
// that case the built-in status is returned in place of the procedure's.
uint32_t Deliver(Guest& g, uint32_t handle, uint32_t message) {
    Element* e = Find(handle);
    if (!e || !message) return kUiInvalidArgument;
    GuestPtr<UiMessage> m(message);
    // Messages can be sent again by the title, so a mark left from an earlier delivery must be
    // cleared or the built-in answer would be skipped.
    m->handled = 0;
    // A title element whose object was never made (its create failed or has
    // not run yet) has nothing for the procedure to reach.
    if (e->cls.procedure && (e->object || !e->cls.create)) {
        // Both values are copied out while the lock is held, because the element may be gone as
        // soon as the lock is released.
        uint32_t procedure = e->cls.procedure, object = e->object;
        uint32_t status;
        {
            Unlocked unlocked;
            status = CallGuest<uint32_t>(g, procedure, handle, message, object);
        }
        if (int32_t(status) < 0 || m->handled != 0u) return status;
    }
    return BuiltInBehaviour(g, handle, message);
}

// Builds a message in guest stack memory, the header followed directly by its words, and delivers
// it. The words are copied back afterwards, so the same vector carries arguments in and answers
// out. An empty vector gives a message with no data block.
uint32_t SendWords(Guest& g, uint32_t handle, uint32_t id, std::vector<uint32_t>& words, bool* handled) {
    const uint32_t size = uint32_t(4 * words.size());
    StackBuffer buffer(g, sizeof(UiMessage) + size);
    GuestPtr<UiMessage> m(buffer.address());
    m->size = sizeof(UiMessage);
    m->id = id;
    m->data_size = size;
    m->data = size ? buffer.address() + sizeof(UiMessage) : 0;
    for (size_t i = 0; i < words.size(); ++i) Store32(buffer.address() + sizeof(UiMessage) + 4 * i, words[i]);
    uint32_t status = Deliver(g, handle, buffer.address());
    for (size_t i = 0; i < words.size(); ++i) words[i] = Load32(buffer.address() + sizeof(UiMessage) + 4 * i);
    if (handled) *handled = m->handled != 0u;
    return status;
}

// Offers a message to the element and then to each parent until one handles it. Failure statuses
// are ignored here; only the handled mark stops the climb. True also covers a receiver that was
// destroyed while answering, which tells the caller to stop there.
bool Bubble(Guest& g, uint32_t handle, uint32_t id, std::vector<uint32_t> words) {
    uint32_t current = handle;
    while (Find(current)) {
        // Each receiver gets a fresh copy of the words, so what one writes into its block does not
        // reach the next.
        std::vector<uint32_t> block = words;
        bool handled = false;
        SendWords(g, current, id, block, &handled);
        if (handled) return true;
        Element* e = Find(current);
        if (!e) return true;  // the receiver went away: nothing is left to ask
        current = e->parent;
    }
    return false;
}

// Destroys an element and its subtree, children first, so a parent's teardown runs after its
// children are gone. The title gets kMsgDestroy and then its destroy function, and after that the
// links, focus and guest memory are dropped. A stale handle does nothing.
void Close(Guest& g, uint32_t handle) {
    Element* e = Find(handle);
    if (!e || e->closing) return;
    // Set before any title code runs, so a teardown handler that closes the same element again
    // returns at once instead of recursing.
    e->closing = true;
    // Works on a copy of the list, since each child removes itself from this element's children as
    // it closes.
    for (uint32_t child : std::vector<uint32_t>(e->children)) Close(g, child);
    std::vector<uint32_t> none;
    SendWords(g, handle, kMsgDestroy, none);
    e = Find(handle);
    if (!e) return;
    if (e->cls.destroy && e->object) {
        uint32_t destroy = e->cls.destroy, object = e->object;
        Unlocked unlocked;
        CallGuest<uint32_t>(g, destroy, object);
    }
    // The destroy function ran without the lock, so the element is looked up again before its
    // fields are used.
    e = Find(handle);
    if (!e) return;
    State& s = S();
    // An element can be on its parent's stack as well as among its children; both lists must
    // forget the handle.
    if (Element* parent = Find(e->parent)) {
        std::erase(parent->children, handle);
        std::erase(parent->stack, handle);
    }
    for (uint32_t& f : s.focus) {
        if (f == handle) f = 0;
    }
    // The identifier and frame table texts given out to the title belong to the element, so the
    // addresses the title holds for them end here.
    crt::Free(e->identifier_text);
    crt::Free(e->frames_table);
    // The slot number is stored plus one. Emptying the slot makes the handle stale at once, and
    // the next element there gets another generation.
    s.slots[(handle & 0xFFFF) - 1].reset();
}

namespace {
// Message 14 up from the element to its scene, with the acting user's record;
// true when someone handled it.
bool Notify(Guest& g, uint32_t element, uint32_t code, uint32_t user_word) {
    // The words are the code, the element it concerns, 0 and the address of a one-word record.
    // Unlike Bubble, the climb stops after the scene, and a receiver that vanishes counts as
    // unhandled.
    StackBuffer record(g, 4);
    uint32_t current = element;
    const uint32_t scene = SceneOf(element);
    while (Find(current)) {
        // The record is written anew for each receiver, so a change made by one is not seen by the
        // next.
        Store32(record.address(), user_word);
        std::vector<uint32_t> words{code, element, 0, record.address()};
        bool handled = false;
        SendWords(g, current, kMsgNotify, words, &handled);
        if (handled) return true;
        Element* e = Find(current);
        if (current == scene || !e) return false;
        current = e->parent;
    }
    return false;
}

}  // namespace

// The user must be 0 to 3, as it indexes the focus array directly; an element of 0 takes the focus
// away. The title may run code in here, so callers must look up again any elements they go on
// using.
void SetFocusOf(Guest& g, uint32_t user, uint32_t element) {
    State& s = S();
    const uint32_t old = s.focus[user];
    uint32_t old_scene = SceneOf(old);
    // A scene the focus leaves remembers where it was, to give it back when
    // the user returns (the scene element itself is no place to return to).
    if (old_scene && old != old_scene && old_scene != SceneOf(element)) {
        if (Element* left = Find(old_scene)) left->saved_focus[user] = old;
    }
    // Stored before any message goes out, so that a handler asking for the focus sees the new
    // place.
    s.focus[user] = element;
    uint32_t scene = SceneOf(element);
    // Moves within one scene do not send this message. The user number sits in the top byte of its
    // word, so user 2 is sent as 0x02000000.
    if (scene && scene != old_scene) {
        std::vector<uint32_t> words{element, user << 24};
        SendWords(g, scene, kMsgFocusReturned, words);
    }
    // A list that takes a user's focus gives it to the row under its
    // selection, and hears of that as of a focus move within it.
    Element* e = Find(element);
    if (e && element != old && IsKind(*e, Kind::kList)) Notify(g, element, kNotifyFocusMoved, user << 24);
}

// Asks by message, so the title's procedure can decide in place of the built-in test. The answer
// word starts at 0, and a failure or any value other than 1 means no.
uint32_t CanTakeFocus(Guest& g, uint32_t element) {
    std::vector<uint32_t> words{0};
    uint32_t status = SendWords(g, element, kMsgCanTakeFocus, words);
    return int32_t(status) >= 0 && words[0] == 1 ? 1 : 0;
}

// The element itself when it takes focus, else the first of its descendants
// that does, depth first in child order.
uint32_t InitialFocus(Guest& g, uint32_t element) {
    // The search puts a question to title code at each step, so elements are looked up again after
    // it and the children are walked on a copy.
    if (!Find(element)) return 0;
    if (CanTakeFocus(g, element)) return element;
    Element* e = Find(element);
    if (!e) return 0;
    for (uint32_t child : std::vector<uint32_t>(e->children)) {
        if (uint32_t found = InitialFocus(g, child)) return found;
    }
    return 0;
}

namespace {

// Turns a user argument into player numbers. 0 to 3 gives just that player and kUserAny gives all
// four. The other special values give the players whose focus is in the element's scene, or all
// four when there are none.
std::vector<uint32_t> UsersOf(uint32_t user, uint32_t element) {
    if (user <= 3) return {user};
    std::vector<uint32_t> users;
    if (user != kUserAny) {
        uint32_t scene = SceneOf(element);
        for (uint32_t u = 0; u < 4; ++u) {
            if (scene && SceneOf(S().focus[u]) == scene) users.push_back(u);
        }
    }
    if (users.empty()) users = {0, 1, 2, 3};
    return users;
}

void Transition(Guest& g, uint32_t scene, uint32_t id, uint32_t code) {
    std::vector<uint32_t> words{code};
    SendWords(g, scene, id, words);
}

// Used for the navigation log, where a stale handle is written as a question mark.
std::string Id(uint32_t handle) {
    Element* e = Find(handle);
    return e ? Narrow(e->identifier) : std::string("?");
}

}  // namespace

// Starts the way out of a scene: it leaves the stack, is hidden and loses the users' focus at
// once, but stays among its layer's children. UiRunTimers later sends the end of the transition
// and closes it. A scene already exiting or closing is left alone.
void BeginExit(Guest& g, uint32_t scene) {
    Element* e = Find(scene);
    if (!e || e->exiting || e->closing) return;
    e->exiting = true;
    e->exit_left = kExitTransitionSeconds;
    e->exit_runs = 0;
    e->shown = false;
    if (Element* layer = Find(e->parent)) std::erase(layer->stack, scene);
    // Focus is cleared directly and not through SetFocusOf, so nothing is remembered for a return
    // to this scene.
    for (uint32_t& f : S().focus) {
        if (f && SceneOf(f) == scene) f = 0;
    }
    Transition(g, scene, kMsgTransitionStart, kTransitionBackOut);
}

// Whether the element and every element above it are shown.
bool ShownInTree(uint32_t handle) {
    // A stale or zero handle counts as not shown. NavigateForward relies on that to treat a player
    // without focus like one whose focus is hidden.
    Element* e = Find(handle);
    if (!e) return false;
    for (; e; e = Find(e->parent)) {
        if (!e->shown) return false;
    }
    return true;
}

// Puts a scene on top of the stack of the layer that holds from, or of from itself when it is a
// layer. The caller must hold the lock. It returns kUiInvalidArgument before changing anything
// when an argument does not fit.
uint32_t NavigateForward(Guest& g, uint32_t from, uint32_t stay, uint32_t to, uint32_t user) {
    Element* a = Find(from);
    Element* b = Find(to);
    if (!a || !b || from == to || !ValidUser(user)) return kUiInvalidArgument;
    uint32_t layer = IsKind(*a, Kind::kLayer) ? from : LayerOf(from);
    Element* l = Find(layer);
    if (!l) return kUiInvalidArgument;
    S().navigation_log.push_back("forward " + Id(from) + " " + Id(to) + " user " + std::to_string(user));
    std::vector<uint32_t> unfocused;
    // Collected before the tree changes, because hiding the old scene below would make its users
    // look as if they had no shown focus.
    for (uint32_t u : UsersOf(user, to)) {
        if (!ShownInTree(S().focus[u])) unfocused.push_back(u);
    }
    // Remember where each user's focus was, to give it back when we return. A
    // user whose focus is elsewhere (a scene opened from this one while
    // another held the focus) keeps what was remembered for them.
    for (uint32_t u = 0; u < 4; ++u) {
        if (SceneOf(S().focus[u]) == from) a->saved_focus[u] = S().focus[u];
    }
    // Detaching first also covers a scene already in this layer: it is taken out and added again
    // at the top, so it is listed once.
    if (Element* old_parent = Find(b->parent)) {
        std::erase(old_parent->children, to);
        std::erase(old_parent->stack, to);
    }
    b->parent = layer;
    l->children.push_back(to);
    l->stack.push_back(to);
    b->shown = true;
    // From here on title code may have destroyed either scene, so only handles are used and the
    // pointers above are finished with.
    Transition(g, from, kMsgTransitionStart, kTransitionLeave);
    Transition(g, to, kMsgTransitionStart, kTransitionEnter);
    // The old scene is hidden between the start and the end messages, so it receives its end
    // message already hidden. A nonzero stay leaves it shown under the new one.
    if (!stay) {
        if (Element* again = Find(from)) again->shown = false;
    }
    Transition(g, from, kMsgTransitionEnd, kTransitionLeave);
    Transition(g, to, kMsgTransitionEnd, kTransitionEnter);
    // A user whose focus was on nothing shown follows to the new scene, so
    // that its buttons answer; a focus on a live scene is its opener's to move.
    if (Find(to)) {
        // The initial focus is searched again for each user, as setting one user's focus runs
        // title code that can change the answer.
        for (uint32_t u : unfocused) {
            if (uint32_t f = InitialFocus(g, to)) SetFocusOf(g, u, f);
        }
    }
    return kUiOk;
}

}  // namespace detail

using namespace detail;

// ---- start and end ------------------------------------------------------------------------------

uint32_t UiFrameworkInit(Guest&, uint32_t params) {
    ApiLock lock;
    if (!params || Load32(params) != 12) return kUiInvalidArgument;
    S().initialised = true;
    return kUiOk;
}

uint32_t UiSetLocale(uint32_t name, uint32_t) {
    ApiLock lock;
    if (!name) return kUiInvalidArgument;
    S().locale = ReadWide(name);
    return kUiOk;
}

uint32_t UiRenderInit(uint32_t, uint32_t texture_hook, uint32_t) {
    ApiLock lock;
    S().texture_hook = texture_hook;
    return kUiOk;
}

uint32_t UiCreateDrawContext(uint32_t out_context) {
    ApiLock lock;
    if (!out_context) return kUiInvalidArgument;
    State& s = S();
    // The context is a token and not an address: the fifth value of the counter, say 5, gives
    // 0xDC000005. The fixed top byte keeps it nonzero when the 24-bit counter wraps. One context
    // is current at a time, so creating another makes the earlier token invalid.
    s.draw_context = 0xDC000000u | (s.next_context++ & 0xFFFFFF);
    Store32(out_context, s.draw_context);
    return kUiOk;
}

uint32_t UiDestroyDrawContext(uint32_t context) {
    ApiLock lock;
    if (!context || context != S().draw_context) return kUiInvalidArgument;
    S().draw_context = 0;
    return kUiOk;
}

uint32_t UiRenderShutdown() {
    ApiLock lock;
    S().texture_hook = 0;
    return kUiOk;
}

uint32_t UiCreateObject(Guest& g, uint32_t class_name, uint32_t out_handle) {
    ApiLock lock;
    if (!out_handle) return kUiInvalidArgument;
    // Cleared first, so a caller that ignores the status finds 0 and not an old value after a
    // failure.
    Store32(out_handle, 0);
    const ClassInfo* cls = class_name ? FindClass(ReadWide(class_name)) : nullptr;
    if (!cls) return kUiInvalidArgument;
    Element* e = NewElement(*cls);
    if (!e) return kUiOutOfMemory;
    uint32_t handle = e->handle;
    uint32_t status = CallCreate(g, handle);
    if (int32_t(status) < 0) {
        // The create function failed, so destroy must not run for this element. Just the element's
        // own copy of the class is changed; Close still sends kMsgDestroy and frees the slot.
        if (Element* again = Find(handle)) again->cls.destroy = 0;
        Close(g, handle);
        return status;
    }
    Store32(out_handle, handle);
    return kUiOk;
}

uint32_t UiDestroyObject(Guest& g, uint32_t handle) {
    ApiLock lock;
    if (!Find(handle)) return kUiInvalidArgument;
    Close(g, handle);
    return kUiOk;
}

// Closes the elements while the classes, tables and focus still exist, as title teardown code may
// use them, and resets the rest afterwards. The slots and generations are kept, so handles from
// before stay stale after a new start.
uint32_t UiFrameworkShutdown(Guest& g) {
    ApiLock lock;
    State& s = S();
    // Roots first: closing a root closes its whole tree, children first.
    for (size_t i = 0; i < s.slots.size(); ++i) {
        if (s.slots[i] && !Find(s.slots[i]->parent)) Close(g, s.slots[i]->handle);
    }
    // Picks up elements that are still alive, such as ones that teardown code created in slots the
    // first pass had already gone by. Both passes go by index, since new elements can make the
    // vector move.
    for (size_t i = 0; i < s.slots.size(); ++i) {
        if (s.slots[i]) Close(g, s.slots[i]->handle);
    }
    // The tables own their entries' guest memory, so it is freed before the records of it are
    // cleared.
    for (auto& [handle, table] : s.tables) {
        for (auto& entry : table.entries) crt::Free(entry.second);
    }
    s.tables.clear();
    s.classes.clear();
    s.skin.clear();
    s.typefaces.clear();
    s.focus = {};
    s.active_user = 0;
    s.texture_hook = 0;
    s.draw_context = 0;
    s.view = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    s.drawing = {};
    s.presented = {};
    s.drawing_face.reset();
    s.locale.clear();
    s.initialised = false;
    return kUiOk;
}

// ---- classes ------------------------------------------------------------------------------------

uint32_t UiRegisterClass(uint32_t record, uint32_t out_class) {
    ApiLock lock;
    if (!record) return kUiInvalidArgument;
    GuestPtr<UiClassRecord> r(record);
    ClassInfo c;
    c.name = ReadWide(r->class_name);
    c.base = ReadWide(r->base_name);
    if (c.name.empty() || c.name.size() > kMaxNameBytes) return kUiInvalidArgument;
    if (FindClass(c.name)) return kUiAlreadyExists;
    const ClassInfo* base = FindClass(c.base);
    if (!base) return kUiInvalidArgument;
    // Only the kind comes from the base; procedure, create and destroy are those of the record. A
    // class based on a title class based on Button is thus a button to the framework. The base
    // pointer must be used before the push_back below, which can move the classes.
    c.kind = base->kind;
    c.title = true;
    c.procedure = r->procedure;
    c.create = r->create;
    c.destroy = r->destroy;
    c.properties = r->properties;
    // Without a table the count is forced to 0, so property lookups do not read through a null
    // address.
    c.property_count = c.properties ? uint32_t(r->property_count) : 0;
    if (c.property_count > 256) return kUiInvalidArgument;
    State& s = S();
    s.registration_log.push_back("register " + Narrow(c.name) + " : " + Narrow(c.base));
    s.classes.push_back(std::move(c));
    // The value carries the number of classes after the addition, so the first class registered
    // gets 0xC1000001.
    if (out_class) Store32(out_class, uint32_t(0xC1000000u | s.classes.size()));
    return kUiOk;
}

// Searches the title's classes alone, so a built-in name is refused. Elements already made from
// the class keep their own copy of it.
uint32_t UiUnregisterClass(uint32_t class_name) {
    ApiLock lock;
    if (!class_name) return kUiInvalidArgument;
    std::u16string name = ReadWide(class_name);
    auto& classes = S().classes;
    auto it =
        std::find_if(classes.begin(), classes.end(), [&](const ClassInfo& c) { return c.name == name; });
    if (it == classes.end()) return kUiInvalidArgument;
    classes.erase(it);
    S().registration_log.push_back("unregister " + Narrow(name));
    return kUiOk;
}

// ---- scenes -------------------------------------------------------------------------------------

uint32_t UiNavigateFirst(Guest& g, uint32_t parent, uint32_t scene, uint32_t user) {
    ApiLock lock;
    Element* l = Find(parent);
    Element* b = Find(scene);
    if (!l || !b || !IsKind(*l, Kind::kLayer) || !ValidUser(user)) return kUiInvalidArgument;
    S().navigation_log.push_back("first " + Id(parent) + " " + Id(scene) + " user " + std::to_string(user));
    // A copy is walked because Close removes each scene from the stack.
    for (uint32_t old : std::vector<uint32_t>(l->stack)) {
        if (old != scene) Close(g, old);
    }
    // Closing runs title code that may have taken the layer or the new scene with it.
    l = Find(parent);
    b = Find(scene);
    if (!l || !b) return kUiInvalidArgument;
    if (Element* old_parent = Find(b->parent); old_parent && old_parent != l) {
        std::erase(old_parent->children, scene);
        std::erase(old_parent->stack, scene);
    }
    // A scene that is already a child of this layer is not added a second time, or sibling walks
    // would meet it twice.
    if (b->parent != parent) l->children.push_back(scene);
    b->parent = parent;
    l->stack = {scene};
    b->shown = true;
    Transition(g, scene, kMsgTransitionStart, kTransitionEnter);
    Transition(g, scene, kMsgTransitionEnd, kTransitionEnter);
    return kUiOk;
}

// Takes the lock and passes on. The work is in NavigateForward because keystroke handling needs it
// while already holding the lock.
uint32_t UiNavigateForward(Guest& g, uint32_t from, uint32_t stay_visible, uint32_t to, uint32_t user) {
    ApiLock lock;
    return NavigateForward(g, from, stay_visible, to, user);
}

namespace {
uint32_t NavigateToScene(Guest& g, uint32_t from, uint32_t to, uint32_t user);
}  // namespace

uint32_t UiNavigateToScene(Guest& g, uint32_t from, uint32_t to, uint32_t user) {
    ApiLock lock;
    return NavigateToScene(g, from, to, user);
}

namespace {
// Returns from one scene to another; the caller must hold the lock. When the target is on the
// stack, what lies above it leaves through BeginExit. When it is not, it comes in as a forward
// step and the old scene is closed directly.
uint32_t NavigateToScene(Guest& g, uint32_t from, uint32_t to, uint32_t user) {
    Element* b = Find(from);
    Element* a = Find(to);
    if (!a || !b || from == to || !ValidUser(user)) return kUiInvalidArgument;
    Element* l = Find(LayerOf(from));
    if (!l) return kUiInvalidArgument;
    S().navigation_log.push_back("back " + Id(from) + " " + Id(to) + " user " + std::to_string(user));
    auto& stack = l->stack;
    auto at = std::find(stack.begin(), stack.end(), to);
    if (at == stack.end()) {
        // Not below us: the target comes in as the next scene and we go.
        uint32_t status = NavigateForward(g, from, 0, to, user);
        Close(g, from);
        return status;
    }
    // Everything above the target goes; the one we leave from last of all.
    std::vector<uint32_t> closing(at + 1, stack.end());
    a->shown = true;
    Transition(g, to, kMsgTransitionStart, kTransitionBack);
    for (auto it = closing.rbegin(); it != closing.rend(); ++it) BeginExit(g, *it);
    Transition(g, to, kMsgTransitionEnd, kTransitionBack);
    // Each user whose focus went away gets back the focus they had here; a focus the
    // scene took for itself on its way back counts as gone, as the scene holds no focus of its own.
    if (Element* target = Find(to)) {
        // Copied because SetFocusOf runs title code that may change or destroy the target while
        // the loop goes on.
        auto saved = target->saved_focus;
        for (uint32_t u = 0; u < 4; ++u) {
            // A user with a live focus on anything other than the target scene itself keeps it.
            if (S().focus[u] != 0 && S().focus[u] != to && Find(S().focus[u])) continue;
            // The remembered element may have been closed in the meantime, and then it counts as
            // nothing remembered. The fallback search is made for the user who went back, or for
            // each user when a special value was given. Going back as user 0 thus leaves user 2
            // without focus if nothing was remembered for them.
            uint32_t f = Find(saved[u]) ? saved[u] : 0;
            if (!f && (user == u || user >= kUserFocusHolderAlt)) f = InitialFocus(g, to);
            if (f) SetFocusOf(g, u, f);
        }
    }
    return kUiOk;
}
}  // namespace

uint32_t UiAttachScene(Guest& g, uint32_t scene, uint32_t user, uint32_t flag) {
    ApiLock lock;
    Element* e = Find(scene);
    if (!e || !ValidUser(user)) return kUiInvalidArgument;
    e->shown = true;
    // The flag decides whether focus is given too. One search serves all the users concerned, and
    // finding nothing that takes focus is not an error.
    if (flag) {
        if (uint32_t f = InitialFocus(g, scene)) {
            for (uint32_t u : UsersOf(user, scene)) SetFocusOf(g, u, f);
        }
    }
    return kUiOk;
}

// ---- messages -----------------------------------------------------------------------------------

uint32_t UiSendMessage(Guest& g, uint32_t element, uint32_t message) {
    ApiLock lock;
    if (!message) return kUiInvalidArgument;
    return Deliver(g, element, message);
}

// Does the same as UiSendMessage: the message goes to this element alone and is not offered to its
// parents.
uint32_t UiDispatchMessage(Guest& g, uint32_t element, uint32_t message) {
    ApiLock lock;
    if (!message) return kUiInvalidArgument;
    return Deliver(g, element, message);
}

namespace {
// Fills the header and clears the data block, so fields the title does not set read as 0. Without
// a block the size is 0 as well, which makes Word and SetWord treat the message as empty.
void InitMessage(uint32_t message, uint32_t block, uint32_t id, uint32_t size) {
    if (!message) return;
    GuestPtr<UiMessage> m(message);
    m->size = sizeof(UiMessage);
    m->id = id;
    m->handled = 0;
    m->data_size = block ? size : 0;
    m->data = block;
    if (block) std::memset(GuestToHost(block), 0, size);
}
}  // namespace

// These initialisers take no lock, as they write just the caller's guest memory and touch no
// shared state. The value goes in after the block has been cleared.
void UiInitValueMessage(uint32_t message, uint32_t block, uint32_t value) {
    InitMessage(message, block, kMsgLayerValue, 4);
    if (block) Store32(block, value);
}
void UiInitMessage2007(uint32_t message, uint32_t block) { InitMessage(message, block, kMsgSelectedItem, 8); }
void UiInitMessage2009(uint32_t message, uint32_t block) { InitMessage(message, block, kMsgRowElement, 8); }
void UiInitMessage2014(uint32_t message, uint32_t block) { InitMessage(message, block, kMsgRemoveItems, 8); }
void UiInitMessage2016(uint32_t message, uint32_t block) { InitMessage(message, block, kMsgSetText, 40); }
void UiInitMessage2018(uint32_t message, uint32_t block) { InitMessage(message, block, kMsgSetText2018, 28); }

// ---- elements -----------------------------------------------------------------------------------

uint32_t UiLookupObject(uint32_t element, uint32_t out_object) {
    ApiLock lock;
    if (!out_object) return kUiInvalidArgument;
    Element* e = Find(element);
    Store32(out_object, e ? e->object : 0);
    return e ? kUiOk : kUiInvalidArgument;
}

uint32_t UiLookupHandle(uint32_t element) {
    ApiLock lock;
    return Find(element) ? element : 0;
}

uint32_t UiSetText(uint32_t element, uint32_t text) {
    ApiLock lock;
    Element* e = Find(element);
    if (!e) return kUiInvalidArgument;
    std::u16string now = ReadWide(text);
    // A picture's name: the picture is loaded on the next timer run, where
    // the title's texture hook may be called.
    if (IsKind(*e, Kind::kImage) && !e->picture_folder.empty() && now != e->text) {
        e->image = now.empty() ? now : e->picture_folder + u"/" + now;
        e->picture_pending = true;
    }
    e->text = std::move(now);
    return kUiOk;
}

uint32_t UiSetControlText(uint32_t element, uint32_t text) {
    ApiLock lock;
    Element* e = Find(element);
    if (!e) return kUiInvalidArgument;
    if (!IsKind(*e, Kind::kRangeControl)) return kUiNotControl;
    e->text = ReadWide(text);
    return kUiOk;
}

uint32_t UiGetElementId(uint32_t element, uint32_t out_text) {
    ApiLock lock;
    Element* e = Find(element);
    if (!e || !out_text) return kUiInvalidArgument;
    // The guest copy is made on the first request and reused, so later calls return the same
    // address. It belongs to the element and is freed when that closes, so the title must not free
    // it.
    if (!e->identifier_text) e->identifier_text = GuestWideCopy(e->identifier);
    Store32(out_text, e->identifier_text);
    return e->identifier_text ? kUiOk : kUiOutOfMemory;
}

uint32_t UiSetElementFlag(uint32_t element, uint32_t value) {
    ApiLock lock;
    Element* e = Find(element);
    if (!e) return kUiInvalidArgument;
    e->flag = value != 0;
    return kUiOk;
}

// True just for the focused element itself; UiContainsFocus also counts a focus further down the
// tree.
uint32_t UiElementHasFocus(uint32_t element) {
    ApiLock lock;
    if (!Find(element)) return 0;
    for (uint32_t f : S().focus) {
        if (f == element) return 1;
    }
    return 0;
}

uint32_t UiIsItemVisible(uint32_t list, int32_t index) {
    ApiLock lock;
    Element* e = Find(list);
    if (!e || index < 0 || index >= ItemCount(*e)) return 0;
    // With first_visible 2 and 3 rows, items 2, 3 and 4 are visible.
    return index >= e->first_visible && index < e->first_visible + VisibleRows(*e) ? 1 : 0;
}

uint32_t UiGetFirstChild(uint32_t element, uint32_t out_handle) {
    ApiLock lock;
    Element* e = Find(element);
    if (!out_handle) return kUiInvalidArgument;
    Store32(out_handle, e && !e->children.empty() ? e->children.front() : 0);
    return e ? kUiOk : kUiInvalidArgument;
}

// A last child or an element without a parent gives handle 0 with kUiOk, which tells the end of a
// walk apart from a stale handle.
uint32_t UiGetNextSibling(uint32_t element, uint32_t out_handle) {
    ApiLock lock;
    if (!out_handle) return kUiInvalidArgument;
    Store32(out_handle, 0);
    Element* e = Find(element);
    if (!e) return kUiInvalidArgument;
    if (Element* p = Find(e->parent)) {
        auto it = std::find(p->children.begin(), p->children.end(), element);
        if (it != p->children.end() && it + 1 != p->children.end()) Store32(out_handle, *(it + 1));
    }
    return kUiOk;
}

uint32_t UiGetFirstSceneChild(uint32_t element, uint32_t out_handle) {
    ApiLock lock;
    if (!out_handle) return kUiInvalidArgument;
    Store32(out_handle, 0);
    Element* e = Find(element);
    if (!e) return kUiInvalidArgument;
    if (!e->children.empty()) {
        // Only the very first child is looked at; a visual further along is not reported and the
        // handle stays 0.
        Element* first = Find(e->children.front());
        if (first && IsKind(*first, Kind::kVisual)) Store32(out_handle, first->handle);
    }
    return kUiOk;
}

uint32_t UiPrepareElement(uint32_t element) {
    ApiLock lock;
    // Elements are complete as soon as their file is read: nothing to prepare.
    return Find(element) ? kUiOk : kUiInvalidArgument;
}

uint32_t UiDestroySceneChild(Guest& g, uint32_t element) {
    ApiLock lock;
    if (!Find(element)) return kUiInvalidArgument;
    Close(g, element);
    return kUiOk;
}

// Goes through the message path, so a title procedure can see or refuse it; the shown mark changes
// in the built-in answer.
uint32_t UiSendShowMessage(Guest& g, uint32_t element, uint32_t show) {
    ApiLock lock;
    std::vector<uint32_t> words{show};
    return SendWords(g, element, kMsgShow, words);
}

uint32_t UiSetElementValue(uint32_t element, int32_t value) {
    ApiLock lock;
    Element* e = Find(element);
    if (!e) return kUiInvalidArgument;
    if (!IsKind(*e, Kind::kRangeControl)) return kUiNotControl;
    // std::clamp needs its upper bound not to be below the lower, hence the inner max. With a
    // range of 0 to 10, 15 becomes 10; with a maximum below the minimum the result is the minimum.
    // Unlike a key press, this sends no notification.
    e->value = std::clamp(value, e->range_min, std::max(e->range_min, e->range_max));
    return kUiOk;
}

uint32_t UiGetElementValue(uint32_t element, uint32_t out_value) {
    ApiLock lock;
    Element* e = Find(element);
    if (!e || !out_value) return kUiInvalidArgument;
    if (!IsKind(*e, Kind::kRangeControl)) return kUiNotControl;
    Store32(out_value, uint32_t(e->value));
    return kUiOk;
}

// Returns -1 both for something that is not a list or tab strip and for a list without a
// selection. In the first case out_second is left unwritten.
int32_t UiGetCurrentSelection(uint32_t element, uint32_t out_second) {
    ApiLock lock;
    Element* e = Find(element);
    if (!e || !(IsKind(*e, Kind::kList) || IsKind(*e, Kind::kTabStrip))) return -1;
    if (out_second) Store32(out_second, uint32_t(e->first_visible));
    return e->selection;
}

namespace {
// The property definition of a class by name, or null.
uint32_t FindProperty(const Element& e, std::u16string_view name, uint32_t* index) {
    // Walks the property table in guest memory, for the element's own class and not its bases. The
    // position found serves as the property id for UiSetProperty.
    for (uint32_t i = 0; i < e.cls.property_count; ++i) {
        uint32_t def = e.cls.properties + i * sizeof(UiPropertyDef);
        if (ReadWide(GuestPtr<UiPropertyDef>(def)->name) == name) {
            if (index) *index = i;
            return def;
        }
    }
    return 0;
}
}  // namespace

uint32_t UiGetPropertyId(uint32_t element, uint32_t name, uint32_t out_id) {
    ApiLock lock;
    Element* e = Find(element);
    if (!e || !name || !out_id) return kUiInvalidArgument;
    uint32_t index = 0;
    if (!FindProperty(*e, ReadWide(name), &index)) return kUiFail;
    Store32(out_id, index);
    return kUiOk;
}

uint32_t UiSetProperty(Guest& g, uint32_t element, uint32_t id, uint32_t, uint32_t value) {
    ApiLock lock;
    Element* e = Find(element);
    if (!e || !value || id >= e->cls.property_count) return kUiInvalidArgument;
    GuestPtr<UiPropertyDef> def(e->cls.properties + id * sizeof(UiPropertyDef));
    // Handler and object are read before the lock is released, as the element may not outlive
    // that. On return the scopes end in reverse order: Unlocked takes the lock back, then ApiLock
    // releases it.
    uint32_t handler = def->set_handler, object = e->object;
    if (!handler) return kUiFail;
    Unlocked unlocked;
    return CallGuest<uint32_t>(g, handler, object, element, value);
}

// ---- focus --------------------------------------------------------------------------------------

uint32_t UiSetFocus(Guest& g, uint32_t element, uint32_t user) {
    ApiLock lock;
    // An element of 0 is allowed and takes the focus away from the users named.
    if (!ValidUser(user) || (element && !Find(element))) return kUiInvalidArgument;
    for (uint32_t u : UsersOf(user, element)) SetFocusOf(g, u, element);
    return kUiOk;
}

namespace {
// Whether `upper` lies above `lower` in the stack of the layer both are in.
bool IsAboveInItsLayer(uint32_t upper, uint32_t lower) {
    // The end of the stack vector is the top. A zero handle, equal scenes or a scene not on the
    // stack gives false, so a user without focus is not passed over by UiSetInitialFocus.
    Element* layer = Find(LayerOf(lower));
    if (!upper || !lower || upper == lower || !layer) return false;
    const auto& stack = layer->stack;
    const auto a = std::find(stack.begin(), stack.end(), upper),
               b = std::find(stack.begin(), stack.end(), lower);
    return a != stack.end() && b != stack.end() && a > b;
}
}  // namespace

uint32_t UiSetInitialFocus(Guest& g, uint32_t element, uint32_t user, uint32_t) {
    ApiLock lock;
    if (!Find(element) || !ValidUser(user)) return kUiInvalidArgument;
    uint32_t f = InitialFocus(g, element);
    if (!f) return kUiFail;
    for (uint32_t u : UsersOf(user, element)) {
        // A scene that opened over this one while it came in (a message of
        // its own, shown over it) keeps the focus it took.
        if (IsAboveInItsLayer(SceneOf(S().focus[u]), SceneOf(element))) continue;
        SetFocusOf(g, u, f);
    }
    return kUiOk;
}

uint32_t UiCanTakeFocus(Guest& g, uint32_t element) {
    ApiLock lock;
    return Find(element) ? CanTakeFocus(g, element) : 0;
}

uint32_t UiContainsFocus(uint32_t element) {
    ApiLock lock;
    if (!Find(element)) return 0;
    // Climbs from each user's focus and not down through the subtree, so the work depends on depth
    // alone. The element itself counts as containing the focus.
    for (uint32_t f : S().focus) {
        for (Element* e = Find(f); e; e = Find(e->parent)) {
            if (e->handle == element) return 1;
        }
    }
    return 0;
}

uint32_t UiContainsUserFocus(uint32_t element, uint32_t user) {
    ApiLock lock;
    if (!Find(element) || user > 3) return 0;
    for (Element* e = Find(S().focus[user]); e; e = Find(e->parent)) {
        if (e->handle == element) return 1;
    }
    return 0;
}

uint32_t UiHasFocus(uint32_t element) { return UiElementHasFocus(element); }

// With several users on one element the lowest number is returned; kUserAny stands for nobody.
uint32_t UiGetFocusUser(uint32_t element) {
    ApiLock lock;
    if (!Find(element)) return kUserAny;
    for (uint32_t u = 0; u < 4; ++u) {
        if (S().focus[u] == element) return u;
    }
    return kUserAny;
}

// ---- timelines ----------------------------------------------------------------------------------

uint32_t UiGetTimelineFrames(uint32_t element, uint32_t out_table) {
    ApiLock lock;
    Element* e = Find(element);
    if (!e || !out_table) return kUiInvalidArgument;
    Store32(out_table, 0);
    if (e->named_frames.empty()) return kUiOk;
    // The table is built once in a single block and kept on the element, which frees it on
    // closing. A failed allocation leaves nothing cached, so a later call tries again.
    if (!e->frames_table) {
        // {count, then one UiNamedFrame per name, then the names' texts}.
        size_t size = 4 + sizeof(UiNamedFrame) * e->named_frames.size();
        // Texts start right after the records. For names "In" and "Out" they take 6 and 8 bytes
        // with their terminators, so the second text begins 6 bytes after the first.
        size_t texts = size;
        for (auto& [name, frame] : e->named_frames) size += 2 * (name.size() + 1);
        uint32_t table = crt::Malloc(uint32_t(size));
        if (!table) return kUiOutOfMemory;
        Store32(table, uint32_t(e->named_frames.size()));
        for (size_t i = 0; i < e->named_frames.size(); ++i) {
            GuestPtr<UiNamedFrame> record(uint32_t(table + 4 + i * sizeof(UiNamedFrame)));
            const auto& [name, frame] = e->named_frames[i];
            record->name = uint32_t(table + texts);
            record->frame = uint32_t(frame);
            tern::memory::WriteGuestWide(uint32_t(table + texts), name, name.size() + 1);
            texts += 2 * (name.size() + 1);
        }
        e->frames_table = table;
    }
    Store32(out_table, e->frames_table);
    return kUiOk;
}

uint32_t UiFindNamedFrame(uint32_t table, uint32_t name) {
    ApiLock lock;
    if (!table || !name) return 0;
    std::u16string wanted = ReadWide(name);
    // The table's address comes from the caller, so its count is capped before it drives the loop.
    // The result is the address of the first matching record, or 0.
    uint32_t count = std::min<uint32_t>(Load32(table), kMaxNamedFrames);
    for (uint32_t i = 0; i < count; ++i) {
        GuestPtr<UiNamedFrame> record(table + 4 + i * sizeof(UiNamedFrame));
        if (ReadWide(record->name) == wanted) return record.address();
    }
    return 0;
}

namespace {
void Play(uint32_t element, int32_t start, int32_t initial, int32_t stop, bool loop, bool recurse, bool top) {
    Element* e = Find(element);
    if (!e) return;
    // The element asked for is started in any case; descendants are started only when they have
    // frames or named frames of their own. The walk still goes on below those that are not.
    if (top || e->frame_count > 0 || !e->named_frames.empty()) {
        e->playing = true;
        e->loop = loop;
        e->start = start;
        e->stop = stop;
        e->frame = float(initial);
        S().timeline_log.push_back("play " + Narrow(e->identifier) + " " + std::to_string(start) + " " +
                                   std::to_string(initial) + " " + std::to_string(stop) +
                                   (loop ? " loop" : ""));
    }
    if (recurse) {
        for (uint32_t c : std::vector<uint32_t>(e->children))
            Play(c, start, initial, stop, loop, true, false);
    }
}
}  // namespace

uint32_t UiPlayTimeline(uint32_t element, int32_t start, int32_t initial, int32_t stop, uint32_t loop,
                        uint32_t recurse) {
    ApiLock lock;
    if (!Find(element)) return kUiInvalidArgument;
    Play(element, start, initial, stop, loop != 0, recurse != 0, true);
    return kUiOk;
}

// Runs in a fixed order: pending pictures, timeline steps, timeline end messages, then scene
// exits. Each stage first gathers handles and acts on them afterwards, because title code may add
// or remove slots and so spoil a walk over them.
uint32_t UiRunTimers(Guest& g, float seconds) {
    ApiLock lock;
    std::vector<uint32_t> pictures;
    for (auto& slot : S().slots) {
        if (slot && slot->picture_pending) pictures.push_back(slot->handle);
    }
    for (uint32_t h : pictures) {
        Element* e = Find(h);
        if (!e) continue;
        // Cleared before loading, so a new picture name set by title code during the load is still
        // picked up on the next run.
        e->picture_pending = false;
        LoadImage(g, h);
    }
    // The negated test also catches NaN, which fails every comparison. Such a time counts as 0, so
    // nothing moves but the rest of the run is still done.
    if (!(seconds >= 0.0f) || !std::isfinite(seconds)) seconds = 0.0f;
    float frames = seconds * kFramesPerSecond;
    std::vector<uint32_t> ended;
    for (auto& slot : S().slots) {
        Element* e = slot.get();
        if (!e || !e->playing) continue;
        // A timeline whose stop lies before its start plays backwards, and the end test below
        // turns round with it.
        const float direction = e->stop >= e->start ? 1.0f : -1.0f;
        e->frame += direction * frames;
        const bool past = direction > 0 ? e->frame >= float(e->stop) : e->frame <= float(e->stop);
        if (!past) continue;
        if (e->loop) {
            // Both end frames belong to the loop, hence the added 1. From 0 to 9 the length is 10:
            // a frame of 12.5 is 3.5 past the stop, less 1 is 2.5, and play goes on at 2.5. An
            // overshoot of less than one frame lands on start. A loop sends no end message.
            float length = std::fabs(float(e->stop - e->start)) + 1.0f;
            float over = std::fabs(e->frame - float(e->stop)) - 1.0f;
            e->frame = float(e->start) + direction * std::fmod(std::max(over, 0.0f), length);
        } else {
            e->frame = float(e->stop);
            e->playing = false;
            ended.push_back(e->handle);
        }
    }
    for (uint32_t h : ended) {
        S().timeline_log.push_back("end " + Narrow(Find(h) ? Find(h)->identifier : u"?"));
        Bubble(g, h, kMsgTimelineEnd, {h});
    }
    // Exit transitions count from the run after the one in the pass that began
    // them, so that the rest of that pass sees the scene still open whatever
    // the frame's length.
    std::vector<uint32_t> exited;
    for (auto& slot : S().slots) {
        Element* e = slot.get();
        if (!e || !e->exiting || e->closing) continue;
        // With runs of 0.1 seconds, the first only counts, the next three take 0.25 down to 0.15,
        // 0.05 and below 0, and the scene closes on the fourth. A single long run therefore cannot
        // close a scene that has just begun its exit.
        if (++e->exit_runs < 2) continue;
        e->exit_left -= seconds;
        if (e->exit_left <= 0.0f) exited.push_back(e->handle);
    }
    for (uint32_t h : exited) {
        // Closing an earlier scene in this list may have destroyed this one too.
        if (!Find(h)) continue;
        Transition(g, h, kMsgTransitionEnd, kTransitionBackOut);
        Close(g, h);
    }
    return kUiOk;
}

// ---- input --------------------------------------------------------------------------------------

namespace {

// An unhandled press: the element's press target is opened over its scene.
void FollowPressTarget(Guest& g, uint32_t element, uint32_t user) {
    // Either goes back from the scene or loads a new one from a file and puts it on top. A missing
    // target or scene, or a file that gives no scene, leaves things as they are. The user is a
    // player number here, as SetFocusOf needs.
    Element* e = Find(element);
    uint32_t scene = SceneOf(element);
    if (!e || e->press_target.empty() || !scene) return;
    if (e->press_target == kPressBack) {
        // A "No" or "Cancel" button that its scene leaves alone returns to where the scene came from.
        if (uint32_t target = BackTargetOf(scene)) NavigateToScene(g, scene, target, user);
        return;
    }
    // Copied out, since creating and initialising the new scene can run title code that destroys
    // the old one.
    std::u16string base = Find(scene)->base_path, file = e->press_target;
    uint32_t opened = 0;
    if (int32_t(CreateSceneFromFile(g, base, file, opened)) < 0 || !opened) return;
    SendInit(g, opened, 0);
    // The new scene may have closed itself while it was initialised.
    if (!Find(opened)) return;
    if (int32_t(NavigateForward(g, scene, 0, opened, user)) < 0) {
        // Nothing else refers to the new scene when it could not be placed, so it has to be closed
        // here or it would stay alive until shutdown.
        Close(g, opened);
        return;
    }
    if (uint32_t f = InitialFocus(g, opened)) SetFocusOf(g, user, f);
}
// The scene's cancel: the first shown, enabled element of the scene whose
// press goes back, else the scene itself when its own press target is back.
uint32_t CancelElementOf(uint32_t handle, bool root) {
    // The root flag holds back the scene's own target until its descendants have been searched. A
    // disabled element is passed over, yet its children are still looked at.
    Element* e = Find(handle);
    if (!e || !e->shown) return 0;
    if (!root && !e->disabled && e->press_target == kPressBack) return handle;
    for (uint32_t child : e->children) {
        // A nested scene has its own way back, so its buttons do not cancel the outer one.
        if (Element* c = Find(child); c && IsKind(*c, Kind::kScene)) continue;
        if (uint32_t found = CancelElementOf(child, false)) return found;
    }
    return root && e->press_target == kPressBack ? handle : 0;
}

// B and Back that the title left alone cancel the scene: as a press on its
// cancel button, or as the scene's own way back.
void CancelScene(Guest& g, uint32_t focus, uint32_t user) {
    const uint32_t scene = SceneOf(focus);
    const uint32_t cancel = CancelElementOf(scene, true);
    if (!cancel) return;
    // A cancel button is announced to the title like a press with A, and a handled press ends it.
    // When the scene itself is the answer there is no button to announce.
    if (cancel != scene && Notify(g, cancel, kNotifyPress, user << 24)) return;
    FollowPressTarget(g, cancel, user);
}
}  // namespace

// Offers a key to the title first and gives the framework's own meaning only when nobody handled
// it. The order then is A, B and Back, a value control, a list's own movement, and last a focus
// move to a neighbour. Keys with no effect still return kUiOk.
uint32_t UiProcessKeystroke(Guest& g, uint32_t keystroke) {
    ApiLock lock;
    if (!keystroke) return kUiInvalidArgument;
    GuestPtr<UiKeystroke> k(keystroke);
    const uint32_t user = k->user;
    const uint16_t key = k->virtual_key;
    if (user > 3) return kUiInvalidArgument;
    if (uint16_t(k->flags) & 2) return kUiOk;  // key up
    S().active_user = user;
    const uint32_t focus = S().focus[user];
    // A focus left on a scene that is no longer shown (the menus under a
    // match) takes no keys: a player cannot press what they cannot see.
    if (!Find(focus) || !ShownInTree(focus)) return kUiOk;
    if (Bubble(g, focus, kMsgKeyDown, {key, 0, 0, user << 24})) return kUiOk;
    // The key message ran title code, so the focused element is looked up again even though nobody
    // handled the key.
    Element* e = Find(focus);
    if (!e) return kUiOk;
    // A presses the controls that a player picks from: buttons, lists (their
    // selected row) and value controls (rows built on them).
    const bool pressable =
        IsKind(*e, Kind::kButton) || IsKind(*e, Kind::kList) || IsKind(*e, Kind::kRangeControl);
    if (key == kKeyA && pressable && !e->disabled) {
        if (!Notify(g, focus, kNotifyPress, user << 24)) FollowPressTarget(g, focus, user);
        return kUiOk;
    }
    // A on an item of a grid presses the grid, as a list's row presses its
    // list: the scene hears of the grid, and the item under the cursor is
    // the one the press means. An item standing alone in its scene is no
    // grid's and presses nothing.
    if (key == kKeyA && IsKind(*e, Kind::kGridItem) && !e->disabled) {
        const uint32_t grid = e->parent;
        Element* holder = Find(grid);
        if (holder && grid != SceneOf(focus) && !holder->disabled) {
            if (!Notify(g, grid, kNotifyPress, user << 24)) FollowPressTarget(g, grid, user);
        }
        return kUiOk;
    }
    if (key == kKeyB || key == kKeyBack) {
        CancelScene(g, focus, user);
        return kUiOk;
    }
    int direction = KeyDirection(key);
    // KeyDirection gives 0 up, 1 down, 2 left and 3 right, and a negative number for other keys,
    // which end here.
    if (direction < 0) return kUiOk;
    // Left and right move a value control's value by its step, within its range.
    if (IsKind(*e, Kind::kRangeControl) && direction >= 2) {
        // Worked out in 64 bits, so a value near the 32-bit limit cannot wrap before it is
        // clamped. In a range of 0 to 10 with step 3, Right at 9 gives 12 and settles on 10.
        // Another Right changes nothing and sends nothing, but the key is still used up and does
        // not move the focus.
        const int64_t step = direction == 2 ? -int64_t(e->range_step) : int64_t(e->range_step);
        const int32_t next = int32_t(std::clamp<int64_t>(int64_t(e->value) + step, e->range_min,
                                                         std::max(e->range_min, e->range_max)));
        if (next != e->value) {
            e->value = next;
            Notify(g, focus, kNotifyValueChanged, user << 24);
        }
        return kUiOk;
    }
    // A list showing several rows moves its selection with Up and Down while
    // it has rows to move to; a box showing one value changes it with Left
    // and Right, and Up and Down move on to the next box.
    const bool box = IsKind(*e, Kind::kList) && VisibleRows(*e) == 1;
    if (IsKind(*e, Kind::kList) && (box ? direction >= 2 : direction <= 1)) {
        // Up and Left step back, Down and Right step on. From a selection of -1, Down gives 0.
        int32_t next = e->selection + (direction == 0 || direction == 2 ? -1 : 1);
        if (next >= 0 && next < ItemCount(*e)) {
            e->selection = next;
            ScrollTo(*e, next);
            Notify(g, focus, kNotifySelectionChanged, uint32_t(next));
            // The new row takes the list's focus: the list hears of it as of
            // a focus move within it.
            if (Find(focus)) Notify(g, focus, kNotifyFocusMoved, user << 24);
            return kUiOk;
        }
        // A box at its first or last value keeps the key. A list with several rows falls through
        // instead, so Up on its first row moves the focus out of it.
        if (box) return kUiOk;
    }
    // The words are the direction, the starting element, the answer and a spare. The title can
    // name a neighbour in word 2; otherwise the built-in answer picks one by position.
    std::vector<uint32_t> words{uint32_t(direction), focus, 0, 0};
    SendWords(g, focus, kMsgNeighbour, words);
    uint32_t neighbour = words[2];
    if (!Find(neighbour) || !CanTakeFocus(g, neighbour)) return kUiOk;
    SetFocusOf(g, user, neighbour);
    // A list heard of its focus as it took it.
    if (Element* n = Find(neighbour); n && !IsKind(*n, Kind::kList))
        Notify(g, neighbour, kNotifyFocusMoved, user << 24);
    return kUiOk;
}

// ---- drawing ------------------------------------------------------------------------------------

uint32_t UiRenderBegin(uint32_t context, uint32_t background_argb) {
    ApiLock lock;
    if (!context || context != S().draw_context) return kUiInvalidArgument;
    // Starts a frame with an empty list, so items left from a frame that was not presented are
    // dropped.
    S().drawing = {};
    S().drawing.background_argb = background_argb;
    return kUiOk;
}

uint32_t UiGetViewTransform(uint32_t context, uint32_t out_matrix) {
    ApiLock lock;
    if (!context || context != S().draw_context || !out_matrix) return kUiInvalidArgument;
    // The floats are moved as bit patterns in 32-bit words, so no value is rounded on the way.
    for (int i = 0; i < 16; ++i) Store32(out_matrix + 4 * i, std::bit_cast<uint32_t>(S().view[i]));
    return kUiOk;
}

uint32_t UiSetViewTransform(uint32_t context, uint32_t matrix) {
    ApiLock lock;
    if (!context || context != S().draw_context || !matrix) return kUiInvalidArgument;
    for (int i = 0; i < 16; ++i) S().view[i] = std::bit_cast<float>(Load32(matrix + 4 * i));
    return kUiOk;
}

uint32_t UiRenderEnd(uint32_t context) {
    ApiLock lock;
    return context && context == S().draw_context ? kUiOk : kUiInvalidArgument;
}

namespace {
// The platform's system screen (the stand-in's "not available" notice) is
// drawn over whatever the title drew. It is opaque: every list of the frame
// carries it, and the last one drawn must look like the first.
void AddSystemScreen(tern::ui::UiDrawList& list) {
    // An empty text means that no system screen is up, and nothing is added. Coordinates are for a
    // 1280 by 720 frame.
    const std::string text = xapi::ShownSystemScreen();
    if (text.empty()) return;
    auto rect = [&](float x0, float y0, float x1, float y1, uint32_t argb) {
        tern::ui::UiDrawItem item;
        item.x0 = x0, item.y0 = y0, item.x1 = x1, item.y1 = y1, item.argb = argb;
        list.items.push_back(std::move(item));
    };
    auto line = [&](float x, float y, float size, std::string words) {
        tern::ui::UiDrawItem item;
        item.kind = tern::ui::UiDrawItem::Kind::kText;
        item.x0 = x, item.y0 = y, item.argb = 0xFFFFFFFF, item.text = std::move(words), item.text_size = size;
        item.typeface = S().drawing_face;
        list.items.push_back(std::move(item));
    };
    // Order matters, as later items lie over earlier ones: the full background hides the title's
    // items, then come the panel, its 6-unit strip along the top and the two lines of text.
    rect(0, 0, 1280, 720, 0xFF101418);
    rect(200, 240, 1080, 480, 0xFF303030);
    rect(200, 240, 1080, 246, 0xFF60A060);
    line(240, 300, 28, text);
    line(240, 400, 24, "Press A or B to close.");
}
}  // namespace

uint32_t UiRenderPresent(uint32_t context, uint32_t, uint32_t, uint32_t) {
    ApiLock lock;
    if (!context || context != S().draw_context) return kUiInvalidArgument;
    // The system screen is added to the copy, so presenting twice without a new begin does not add
    // it twice. Without a presenter the list is just kept in presented.
    S().presented = S().drawing;
    AddSystemScreen(S().presented);
    if (tern::ui::Presenter* presenter = ListPresenter().load()) presenter->SubmitUiList(S().presented);
    return kUiOk;
}

void SetUiPresenter(tern::ui::Presenter* presenter) {
    // Under the lock: once this returns no present is still handing a list to the old presenter.
    ApiLock lock;
    ListPresenter().store(presenter);
}

}  // namespace title::xui
