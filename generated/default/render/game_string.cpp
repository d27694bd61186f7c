/*
 * Manages the memory behind the title's narrow strings and fills wide strings from UTF-8 text. A
 * narrow string either owns an allocated buffer or points at the shared empty text, and releasing
 * tells the two apart by address. Assignment reuses a buffer that is large enough and otherwise
 * replaces it. Since setting a string empty frees nothing, an owned buffer has to be released
 * first.
 */
#include "generated/default/render/game_string.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/render/render_data.h"
#include "generated/default/sdk/xapi/xapi_text.h"
#include "generated/default/title_data.h"

namespace title {

namespace {
void FreeBuffer(Guest& g, GuestPtr<GameString> s) { ReleaseGameString(g, s); }
}  // namespace

void ReleaseGameString(Guest& g, GuestPtr<GameString> s) {
    // The pointer is left dangling after the free, so a string that lives on must be given new
    // fields at once, as ClearString does.
    if (s->chars && s->chars.address() != kEmptyStringSentinel) FreeTracked(g, s->chars.address());
}

ScopedGameString::ScopedGameString(Guest& g, uint32_t text) : g_(g), buffer_(g, sizeof(GameString)) {
    // The fields must be valid before the assignment, which reads the capacity and may free the
    // old buffer.
    SetGameStringEmpty(ptr());
    if (text) AssignStringChars(g, ptr(), GuestPtr<char>(text), -1);
}

// Members are destroyed after this body, so the stack buffer with the string's fields can still be
// read here.
ScopedGameString::~ScopedGameString() { ReleaseGameString(g_, ptr()); }

void SetGameStringEmpty(GuestPtr<GameString> s) {
    s->chars = kEmptyStringSentinel;
    s->length = 0;
    s->capacity = 0;
}

void AssignStringChars(Guest& g, GuestPtr<GameString> s, GuestPtr<char> text, int32_t max_length) {
    uint32_t length = text ? uint32_t(std::strlen(text.get())) : 0;
    // A negative maximum means no limit; a maximum of 3 cuts "hello" to "hel".
    if (max_length >= 0 && length > uint32_t(max_length)) length = uint32_t(max_length);
    if (length == 0) {
        FreeBuffer(g, s);
        SetGameStringEmpty(s);
        return;
    }
    // The address test keeps the shared empty text from ever being written to, whatever the
    // capacity says.
    if (uint32_t(s->capacity) < length || !s->chars || s->chars.address() == kEmptyStringSentinel) {
        const uint32_t buffer = AllocTracked(g, length + 1);
        // The text may lie inside the string's own buffer, so it has to be copied out while that
        // buffer still exists.
        if (buffer) std::memcpy(GuestToHost(buffer), text.get(), length);  // before the old buffer goes
        FreeBuffer(g, s);
        if (!buffer) {
            SetGameStringEmpty(s);
            return;
        }
        s->chars = buffer;
        // The terminator is not counted: five characters take six bytes and give a capacity of 5.
        s->capacity = length;
    } else {
        // Source and target may overlap when a string is assigned part of itself, which memcpy
        // does not allow.
        std::memmove(s->chars.get(), text.get(), length);
    }
    s->chars[length] = '\0';
    s->length = length;
}
TITLE_FUNCTION(0x82113e08, AssignStringChars);

GuestPtr<GameString> InitEmptyString(Guest& g, GuestPtr<GameString> s) {
    AssertMsg(g, Load8(kEmptyStringSentinel) == 0, render_data::kEmptyTextNotEmptyMessage);
    SetGameStringEmpty(s);
    return s;
}
TITLE_FUNCTION(0x820e08d8, InitEmptyString);

void ClearString(Guest& g, GuestPtr<GameString> s) {
    FreeBuffer(g, s);
    SetGameStringEmpty(s);
}
TITLE_FUNCTION_SYNTHETIC(ClearString);

GuestPtr<GameString> AssignString(Guest& g, GuestPtr<GameString> s, GuestPtr<GameString> source) {
    // Without this test, clearing the string would free the very text about to be copied.
    if (s == source) return s;
    const uint32_t text = source->length != 0u ? source->chars.address() : 0u;
    // Clearing brings the capacity to 0, which forces a new buffer of just the needed size instead
    // of reuse of a larger one.
    ClearString(g, s);
    AssignStringChars(g, s, GuestPtr<char>(text), -1);
    return s;
}
TITLE_FUNCTION(0x820dfb50, AssignString);

uint32_t GameStringEquals(Guest&, GuestPtr<GameString> s, GuestPtr<char> text) {
    // An empty string therefore equals nothing, not even an empty text.
    if (!text || s->length == 0u) return 0;
    const char* mine = s->chars.get();
    const char* theirs = text.get();
    // No length is checked: the loop stops at the first difference or at a shared terminator, so
    // both texts must be terminated.
    for (uint32_t i = 0;; ++i) {
        if (mine[i] != theirs[i]) return 0;
        if (mine[i] == '\0') return 1;
    }
}
TITLE_FUNCTION(0x820dfea8, GameStringEquals);

void AssignWideStringFromNarrow(Guest& g, GuestPtr<GameWideString> s, GuestPtr<char> text,
                                int32_t max_bytes) {
    if (!text || text.get()[0] == '\0' || max_bytes == 0) {
        InitTextRecord(g, s);
        return;
    }
    uint32_t length = uint32_t(std::strlen(text.get()));
    if (max_bytes > 0 && uint32_t(max_bytes) < length) length = uint32_t(max_bytes);
    if (uint32_t(s->capacity) < length) {
        // Two bytes per unit plus a terminator: five input bytes need 12. The old text is freed
        // only once this allocation has succeeded.
        const uint32_t buffer = AllocTracked(g, 2 * (length + 1));
        if (!buffer) {
            InitTextRecord(g, s);
            return;
        }
        FreeTextRecord(g, s);
        s->chars = buffer;
        s->capacity = length;
    }
    // The buffer holds at least one unit per input byte, so a valid text always fits.
    const int32_t units = xapi::MultiByteToWideChar(xapi::kCodePageUtf8, 0, text.address(), int32_t(length),
                                                    s->chars, int32_t(uint32_t(s->capacity)));
    // The input is not empty at this point, so zero units means that the conversion failed.
    if (s->capacity != 0u && units == 0) {
        AssertMsg(g, 0, render_data::kWideConversionFailedMessage, text.address());
        InitTextRecord(g, s);
        return;
    }
    // Counts UTF-16 units, not bytes: a two-byte "é" gives a length of 1, and the terminator goes
    // at byte offset 2.
    s->length = uint32_t(units);
    Store16(s->chars + 2 * uint32_t(units), 0);
}
TITLE_FUNCTION_SYNTHETIC(AssignWideStringFromNarrow);

namespace {
using data_origin::C;
constexpr TitleDatum kGameStringData[] = {
    DatumText("render: shared empty text not empty", render_data::kEmptyTextNotEmptyMessage,
              "Shared empty text is not empty", C),
    DatumText("render: wide conversion failed", render_data::kWideConversionFailedMessage,
              "Text is not valid UTF-8: %s", C),
};
TITLE_DATA_TABLE(kGameStringData);
}  // namespace

}  // namespace title
