#include "generated/default/render/game_string.h"

#include <cstring>

#include "generated/default/core/alloc.h"

namespace title {

namespace {
void FreeBuffer(Guest& g, GuestPtr<GameString> s) { ReleaseGameString(g, s); }
}  // namespace

void ReleaseGameString(Guest& g, GuestPtr<GameString> s) {
    if (s->chars && s->chars.address() != kEmptyStringSentinel) FreeTracked(g, s->chars.address());
}

ScopedGameString::ScopedGameString(Guest& g, uint32_t text) : g_(g), buffer_(g, sizeof(GameString)) {
    SetGameStringEmpty(ptr());
    if (text) AssignStringChars(g, ptr(), GuestPtr<char>(text), -1);
}

ScopedGameString::~ScopedGameString() { ReleaseGameString(g_, ptr()); }

void SetGameStringEmpty(GuestPtr<GameString> s) {
    s->chars = kEmptyStringSentinel;
    s->length = 0;
    s->capacity = 0;
}

void AssignStringChars(Guest& g, GuestPtr<GameString> s, GuestPtr<char> text, int32_t max_length) {
    uint32_t length = text ? uint32_t(std::strlen(text.get())) : 0;
    if (max_length >= 0 && length > uint32_t(max_length)) length = uint32_t(max_length);
    if (length == 0) {
        FreeBuffer(g, s);
        SetGameStringEmpty(s);
        return;
    }
    if (uint32_t(s->capacity) < length || !s->chars || s->chars.address() == kEmptyStringSentinel) {
        const uint32_t buffer = AllocTracked(g, length + 1);
        if (buffer) std::memcpy(GuestToHost(buffer), text.get(), length);  // before the old buffer goes
        FreeBuffer(g, s);
        if (!buffer) {
            SetGameStringEmpty(s);
            return;
        }
        s->chars = buffer;
        s->capacity = length;
    } else {
        std::memmove(s->chars.get(), text.get(), length);
    }
    s->chars[length] = '\0';
    s->length = length;
}
TITLE_FUNCTION(0x82113e08, AssignStringChars);

}  // namespace title
