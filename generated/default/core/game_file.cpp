/*
 * Builds a path under the game root in a guest stack buffer, turns its slashes to backslashes and
 * hands it to the C run time, as a stream or as a descriptor. Both functions refuse a null path
 * and one that would be cut.
 */
#include "generated/default/core/game_file.h"

#include <algorithm>
#include <string>

#include "generated/default/core/core_data.h"
#include "generated/default/sdk/crt/crt_file.h"
#include "generated/default/sdk/crt/crt_format.h"
#include "runtime/memory/guest_text.h"

namespace title {

namespace {
constexpr uint32_t kStreamPathBuffer = 512;
constexpr uint32_t kDescriptorPathBuffer = 256;
}  // namespace

uint32_t OpenGameFile(Guest& g, GuestPtr<char> path, GuestPtr<char> mode) {
    if (!path) return 0;
    std::string full = tern::memory::ReadGuestString(core_data::kGameRootPrefix, 3);
    std::string rest = tern::memory::ReadGuestString(path.address(), kStreamPathBuffer);
    // One leading "./" is dropped: "./a/b" becomes "a/b", and "././a" becomes "./a".
    if (rest.starts_with("./")) rest.erase(0, 2);
    full += rest;
    // A path that does not fit the buffer would open some other, shorter path.
    if (full.size() >= kStreamPathBuffer) return 0;
    std::replace(full.begin(), full.end(), '/', '\\');
    StackBuffer buffer(g, kStreamPathBuffer);
    tern::memory::WriteGuestString(buffer.address(), full, kStreamPathBuffer);
    return crt::Fopen(buffer.address(), mode.address());
}

int32_t ProbeFormattedPath(Guest& g, GuestPtr<char> path, uint32_t flags, uint32_t permission) {
    if (!path) return -1;
    StackBuffer buffer(g, kDescriptorPathBuffer);
    if (crt::Snprintf(g, buffer.address(), kDescriptorPathBuffer, core_data::kGameRootFormat, path) < 0) {
        return -1;  // cut to fit: it would name another file
    }
    char* text = buffer.As<char>().get();
    // Running over the whole buffer, past the terminator too, is harmless: no zero byte is
    // changed, so the text ends where it did.
    std::replace(text, text + kDescriptorPathBuffer, '/', '\\');
    return crt::Open(buffer.address(), flags, permission);
}

}  // namespace title
