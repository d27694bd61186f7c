#pragma once
// Fakes for the application core's tests: entries replaced by recorders that
// note each call in one log, and undone when the fixture ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "generated/default/title_function.h"
#include "runtime/cpu/function_table.h"
#include "runtime/memory/guest_text.h"

namespace app_test {

// A call name usable as a template argument.
template <size_t N>
struct CallName {
    char text[N];
    constexpr CallName(const char (&t)[N]) { std::copy_n(t, N, text); }
};

inline std::vector<std::string>& CallLog() {
    static std::vector<std::string> log;
    return log;
}
inline void Note(std::string call) { CallLog().push_back(std::move(call)); }

template <CallName N>
void NoteCall(Guest&) {
    Note(N.text);
}
template <CallName N>
void NoteCallWord(Guest&, uint32_t word) {
    Note(std::string(N.text) + " " + std::to_string(int32_t(word)));
}
template <CallName N>
void NoteCallText(Guest&, GuestPtr<char> text) {
    Note(std::string(N.text) + " " + (text ? text.get() : "(null)"));
}
// Second argument a text (the first is an object).
template <CallName N>
void NoteCallObjectText(Guest&, uint32_t, GuestPtr<char> text) {
    Note(std::string(N.text) + " " + (text ? text.get() : "(null)"));
}
// Second argument a word (the first is an object).
template <CallName N>
void NoteCallObjectWord(Guest&, uint32_t, uint32_t word) {
    Note(std::string(N.text) + " " + std::to_string(int32_t(word)));
}

// A wide guest text (a scene key) as narrow text, for the log.
inline std::string WideKey(uint32_t text) {
    if (text == 0) return "(null)";
    std::string out;
    for (char16_t c : tern::memory::ReadGuestWide(text, 256)) out += c < 0x80 ? char(c) : '?';
    return out;
}

// Replaces entries for the life of the object.
class EntryFakes {
  public:
    EntryFakes() = default;
    EntryFakes(const EntryFakes&) = delete;
    EntryFakes& operator=(const EntryFakes&) = delete;
    ~EntryFakes() {
        for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
            tern::runtime::OverrideFunction(it->first, it->second);
    }
    template <auto Real, auto Fake>
    void Replace() {
        const uint32_t address = title::GuestAddressOf<Real>();
        if (address == 0) {
            ADD_FAILURE() << "a replaced callee has no entry";
            return;
        }
        replaced_.emplace_back(address,
                               tern::runtime::OverrideFunction(address, &title::TranslatedEntry<Fake>));
    }

  private:
    std::vector<std::pair<uint32_t, PPCFunc*>> replaced_;
};

}  // namespace app_test
