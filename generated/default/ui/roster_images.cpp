/*
 * Turns the names in roster records into picture resource paths, then adds, looks up or releases
 * resources under those paths. Member names are filtered and checked before BuildMemberPicturePath
 * joins them; a side's short name is cut to three bytes and checked, but not filtered. No list of
 * registered paths is kept here: release and lookup rebuild the path from the names, so they
 * depend on the names and the allowed set being unchanged since registration.
 * SetElementTextFromEntry builds the same kind of path by another route and shows just its file
 * name.
 */
#include "generated/default/ui/roster_images.h"

#include "generated/default/app/roster_team.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/sdk/crt/crt_format.h"
#include "generated/default/sdk/crt/crt_string.h"
#include "generated/default/sdk/xui/xui_framework.h"
#include "generated/default/title_data.h"
#include "generated/default/ui/front_end_lock.h"
#include "generated/default/ui/roster_data.h"
#include "generated/default/ui/text_format.h"
#include "generated/default/users/resource_registry.h"

namespace title {

using namespace roster_data;

namespace {

constexpr uint32_t kShortNameBytes = 4;  // narrow short name with its terminator
constexpr uint32_t kDisplayCapacity = 100;
constexpr uint32_t kDisplayNarrowLimit = 100;
constexpr uint32_t kElementPathSize = 224;
constexpr uint32_t kElementFirstCapacity = 112;
constexpr uint32_t kElementSecondCapacity = 56;

bool IsPathControl(uint32_t c) { return c < 0x20 || c == 0x7f; }

// A name fit to be joined into a path: no separator, drive, control character or "..".
template <class LoadChar>
bool NameFitsPath(uint32_t text, uint32_t unit, LoadChar load) {
    // Starting at 0 lets a single leading dot pass; "a.b" fits, while "a..b" is refused at its
    // second dot. An empty name fits, and the loop relies on the terminator to stop.
    uint32_t previous = 0;
    for (uint32_t i = 0;; ++i) {
        const uint32_t c = load(text + unit * i);
        if (c == 0) return true;
        if (c == '/' || c == '\\' || c == ':' || IsPathControl(c)) return false;
        if (c == '.' && previous == '.') return false;
        previous = c;
    }
}
bool WideNameFitsPath(uint32_t text) {
    return NameFitsPath(text, 2, [](uint32_t a) { return uint32_t(Load16(a)); });
}
bool NarrowNameFitsPath(uint32_t text) {
    return NameFitsPath(text, 1, [](uint32_t a) { return uint32_t(Load8(a)); });
}

bool AllowedNameCharacter(uint16_t c) {
    // A null set pointer lets no character through. The set's end is tested before the match, so a
    // zero character never counts as allowed.
    const uint32_t allowed = Load32(kAllowedNameCharactersPointer);
    if (allowed == 0) return false;
    for (uint32_t i = 0;; ++i) {
        const uint16_t a = Load16(allowed + 2 * i);
        if (a == 0) return false;
        if (a == c) return true;
    }
}

// Filters both names into the two buffers; false (reported) when either is unfit for a path.
bool FilterNamePair(Guest& g, uint32_t first, uint32_t second, uint32_t first_out, uint32_t first_capacity,
                    uint32_t second_out, uint32_t second_capacity) {
    FilterNameCharacters(g, 0, first, first_out, first_capacity);
    FilterNameCharacters(g, 0, second, second_out, second_capacity);
    // Both buffers are filled by now, so the report shows the filtered names, not the roster's
    // own. The default set holds no dot or separator; this check matters when the pointer leads to
    // another set.
    if (WideNameFitsPath(first_out) && WideNameFitsPath(second_out)) return true;
    AssertMsg(g, 0, kUnfitMemberNameMessage, first_out, second_out);
    return false;
}

// The side's short name as narrow text into a 4-byte buffer; false (reported) when unfit for a path.
bool NarrowShortName(Guest& g, GuestPtr<RosterTeam> record, uint32_t out) {
    // Wcstombs writes no terminator when its three bytes are filled, so the cleared fourth byte
    // ends the text: "ABCD" becomes "ABC".
    crt::Memset(out, 0, kShortNameBytes);
    crt::Wcstombs(out, record.At(&RosterTeam::short_name).address(), kShortNameBytes - 1);
    if (NarrowNameFitsPath(out)) return true;
    AssertMsg(g, 0, kUnfitShortNameMessage, out);
    return false;
}

void RegisterSidePictures(Guest& g, GuestPtr<RosterTeam> record) {
    StackBuffer name(g, kShortNameBytes);
    StackBuffer path(g, kPicturePathSize);
    if (NarrowShortName(g, record, name.address())) {
        for (uint32_t i = 0; i < kSidePictureFormatCount; ++i) {
            crt::Snprintf(g, path.address(), kPicturePathSize, SidePictureFormat(i), name.address());
            AddResourceKind1(g, path.As<char>(), 0, 0, 4);
        }
    }
    for (uint32_t i = 0; i < kTeamPlayerCount; ++i) {
        const uint32_t member = record->players[i];
        if (member == 0 || !BuildMemberPicturePath(g, member, path.address())) continue;
        // Different names can filter to one path, as "O'Hara" and "OHara" do, so a path that is
        // already found is not added again.
        if (FindResourceKind1(g, path.As<char>()) == 0) AddResourceKind1(g, path.As<char>(), 0, 0, 4);
    }
}

}  // namespace

void FilterNameCharacters(Guest& g, uint32_t, uint32_t source, uint32_t destination, uint32_t capacity) {
    if (capacity == 0) return;
    uint32_t kept = 0;
    // Holds 254 characters and a terminator, 510 bytes. Copying ends before the first write to the
    // destination, so source and destination may overlap.
    const uint32_t work = AllocTracked(g, 2 * (kFilterSourceLimit + 1));
    if (work != 0) {
        // The work copy holds at most 254 characters; a longer name is cut there.
        uint32_t n = 0;
        for (; n < kFilterSourceLimit; ++n) {
            const uint16_t c = Load16(source + 2 * n);
            if (c == 0) break;
            Store16(work + 2 * n, c);
        }
        Store16(work + 2 * n, 0);
        // One place stays free for the terminator: a capacity of 32 keeps at most 31 characters.
        // Dropped characters leave no gap, so "J. R." becomes "JR".
        for (uint32_t i = 0; i < n && kept + 1 < capacity; ++i) {
            const uint16_t c = Load16(work + 2 * i);
            if (AllowedNameCharacter(c)) Store16(destination + 2 * kept++, c);
        }
        FreeTracked(g, work);
    }
    // Also reached when the allocation failed; kept is then 0 and the destination becomes empty
    // text.
    Store16(destination + 2 * kept, 0);
}
TITLE_FUNCTION_SYNTHETIC(FilterNameCharacters);

bool BuildMemberPicturePath(Guest& g, uint32_t member, uint32_t path) {
    Store8(path, 0);
    GuestPtr<RosterPlayer> m(member);
    StackBuffer first(g, 2 * kFilteredNameCapacity);
    StackBuffer second(g, 2 * kFilteredNameCapacity);
    if (!FilterNamePair(g, m.At(&RosterPlayer::first_name).address(),
                        m.At(&RosterPlayer::last_name).address(), first.address(), kFilteredNameCapacity,
                        second.address(), kFilteredNameCapacity))
        return false;
    // "Al" and "O'Hara" give media\players\Al_OHara.png. With 31 characters from each name the
    // path takes 81 bytes plus its terminator, well inside the 256.
    crt::Snprintf(g, path, kPicturePathSize, kMemberPictureFormat, first.address(), second.address());
    return true;
}

void RegisterRosterImages(Guest& g, uint32_t, uint32_t record) {
    ScopedFrameworkLoadMarker marker(g);
    StackBuffer path(g, kPicturePathSize);
    GuestPtr<RosterTeam> team(record);
    for (uint32_t i = 0; i < kTeamPlayerCount; ++i) {
        const uint32_t member = team->players[i];
        if (member == 0 || !BuildMemberPicturePath(g, member, path.address())) continue;
        AddResourceKind1(g, path.As<char>(), 0, 0, 4);
    }
}
TITLE_FUNCTION_SYNTHETIC(RegisterRosterImages);

void ReleaseRosterImages(Guest& g, uint32_t, uint32_t record) {
    ScopedFrameworkLoadMarker marker(g);
    StackBuffer path(g, kPicturePathSize);
    GuestPtr<RosterTeam> team(record);
    for (uint32_t i = 0; i < kTeamPlayerCount; ++i) {
        const uint32_t member = team->players[i];
        if (member == 0 || !BuildMemberPicturePath(g, member, path.address())) continue;
        // The lookup is repeated for each slot, so members sharing one path each ask for a
        // release, just as each made its own add in RegisterRosterImages. A picture that is not
        // registered is passed over.
        const uint32_t found = FindResourceKind1(g, path.As<char>());
        if (found != 0) ReleaseResourceObject(g, found);
    }
}
TITLE_FUNCTION_SYNTHETIC(ReleaseRosterImages);

void SyncUiEntryList(Guest& g, GuestPtr<UiManager> m) {
    ScopedFrameworkLoadMarker marker(g);
    OverlaySceneByte(m).store(0);
    // Set before anything is registered, so it is 1 even when both sides are empty or their names
    // are refused; ReleaseFrontEndEntries clears it.
    m->images_registered = 1;
    m->menu_over_overlay = 0;
    m->image_word = 0;
    const uint32_t side0 = m->current_roster[0];
    const uint32_t side1 = m->current_roster[1];
    if (side0 != 0) RegisterSidePictures(g, GuestPtr<RosterTeam>(side0));
    // The test of side0 comes first so that no short name is read through a null record. Equal
    // short names leave out side 1's member pictures too, not just its side pictures.
    if (side1 != 0 &&
        (side0 == 0 || crt::Wcscmp(GuestPtr<RosterTeam>(side0).At(&RosterTeam::short_name).address(),
                                   GuestPtr<RosterTeam>(side1).At(&RosterTeam::short_name).address()) != 0))
        RegisterSidePictures(g, GuestPtr<RosterTeam>(side1));
}
TITLE_FUNCTION_SYNTHETIC(SyncUiEntryList);

void SetElementTextFromEntry(Guest& g, uint32_t, uint32_t element, uint32_t first, uint32_t second) {
    StackBuffer first_kept(g, 2 * kElementFirstCapacity);
    StackBuffer second_kept(g, 2 * kElementSecondCapacity);
    StackBuffer display(g, 2 * kDisplayCapacity);
    StackBuffer path(g, kElementPathSize);
    if (FilterNamePair(g, first, second, first_kept.address(), kElementFirstCapacity, second_kept.address(),
                       kElementSecondCapacity)) {
        // The filtered names could need 111 + 1 + 55 + 4 = 171 characters, so a long pair is cut
        // here to 99 and a terminator.
        FormatText(g, display.address(), int32_t(kDisplayCapacity), kPictureDisplayFormat,
                   first_kept.address(), second_kept.address());
        // The prefix is itself the format string here, so it must hold no percent sign.
        crt::Snprintf(g, path.address(), kElementPathSize, kPicturePathPrefix);
        // The display text goes after the prefix, cut at 100 bytes and at the buffer's end.
        const uint32_t length = crt::Strlen(path.address());
        // With the 14-byte prefix, room is 224 - 1 - 14 = 209 and the limit of 100 applies; room
        // takes over only for a prefix longer than 123 bytes.
        const uint32_t room = kElementPathSize - 1 - length;
        crt::Wcstombs(path.address() + length, display.address(),
                      room < kDisplayNarrowLimit ? room : kDisplayNarrowLimit);
        Store8(path.address() + kElementPathSize - 1, 0);
        uint32_t dot = 0;
        bool has_dot = false;
        // The default set has no dot, so the one found is normally that of the display format's
        // extension. A display text cut before it leaves no dot, and the path is then looked up as
        // it stands.
        for (uint32_t i = 0; Load8(path.address() + i) != 0; ++i) {
            if (Load8(path.address() + i) == '.') {
                dot = i;
                has_dot = true;
            }
        }
        if (has_dot) {
            // Everything from the last dot on becomes the extension, cut at the buffer's end.
            const uint32_t extension = kPictureExtension;
            uint32_t at = dot;
            // Stopping at index 223 keeps a byte for the terminator. For
            // media\players\Al_OHara.png the dot is at 22, the extension fills 22 to 25 and the
            // terminator lands at 26.
            for (uint32_t i = 0; at + 1 < kElementPathSize; ++i, ++at) {
                const uint8_t c = Load8(extension + i);
                if (c == 0) break;
                Store8(path.address() + at, c);
            }
            Store8(path.address() + at, 0);
        }
        if (FindResourceKind1(g, path.As<char>()) != 0) {
            xui::UiSetText(element, display.address());
            return;
        }
    }
    xui::UiSetText(element, kPictureDefaultText);
}
TITLE_FUNCTION_SYNTHETIC(SetElementTextFromEntry);

namespace {
using data_origin::C;
// The prefix followed by the display format must spell the same path as the member picture format,
// or SetElementTextFromEntry will not find what BuildMemberPicturePath named. Change these entries
// together.
constexpr TitleDatum kRosterImageData[] = {
    DatumU32("ui: allowed name characters", kAllowedNameCharactersPointer, kAllowedNameCharacters, C),
    DatumWide("ui: allowed name character set", kAllowedNameCharacters,
              u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-", C),
    DatumText("ui: side picture format 0", SidePictureFormat(0), "media\\teams\\%s_logo.png", C),
    DatumText("ui: side picture format 1", SidePictureFormat(1), "media\\teams\\%s_banner.png", C),
    DatumText("ui: side picture format 2", SidePictureFormat(2), "media\\teams\\%s_small.png", C),
    DatumText("ui: side picture format 3", SidePictureFormat(3), "media\\teams\\%s_jersey.png", C),
    DatumText("ui: side picture format 4", SidePictureFormat(4), "media\\teams\\%s_court.png", C),
    DatumText("ui: member picture format", kMemberPictureFormat, "media\\players\\%ls_%ls.png", C),
    DatumWide("ui: picture display format", kPictureDisplayFormat, u"%s_%s.png", C),
    DatumText("ui: picture path prefix", kPicturePathPrefix, "media\\players\\", C),
    DatumText("ui: picture extension", kPictureExtension, ".png", C),
    DatumWide("ui: picture default text", kPictureDefaultText, u"nopicture.png", C),
    DatumText("ui: member name unfit for a path", kUnfitMemberNameMessage,
              "Roster picture: member name '%ls' '%ls' is not a file name\n", C),
    DatumText("ui: short name unfit for a path", kUnfitShortNameMessage,
              "Roster picture: short name '%s' is not a file name\n", C),
};
TITLE_DATA_TABLE(kRosterImageData);
}  // namespace

}  // namespace title
