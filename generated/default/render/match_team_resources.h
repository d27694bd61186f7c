#pragma once
// The match's team resources: the textures of both teams registered under
// paths made from each team's label, and the match text block that the
// teams' description files fill with rectangles (four signed words each),
// which the player figures read as texture rectangles of their numbers.

#include <cstddef>
#include <cstdint>

#include "generated/default/core/xml_reader.h"
#include "generated/default/render/team_render_data.h"
#include "generated/default/sdk/crt/crt_format.h"
#include "generated/default/title_function.h"

namespace title {

inline constexpr int32_t kMatchTextSides = 2;
inline constexpr int32_t kMatchTextSelectorsA = 3;
inline constexpr int32_t kMatchTextSelectorsB = 2;
inline constexpr int32_t kMatchTextSelectorsC = 3;
inline constexpr int32_t kMatchTextRecordCount =
    kMatchTextSides * kMatchTextSelectorsA * kMatchTextSelectorsB * kMatchTextSelectorsC;

struct MatchTextRecord {
    be<int32_t> value[4];
};
static_assert(sizeof(MatchTextRecord) == 16);
static_assert(kMatchTextRecordCount * sizeof(MatchTextRecord) == team_render_data::kMatchTextBlockSize);

using MatchTextRecordPtr = GuestPtr<MatchTextRecord>;

// The record [side][a][b][c]; null for any index outside the block.
MatchTextRecordPtr MatchTextRecordAt(int32_t side, int32_t a, int32_t b, int32_t c);

// Where the description parser is: which side's file, and the three selectors.
struct MatchDescriptionState {
    be<int32_t> side;
    be<int32_t> selectorA;
    be<int32_t> selectorB;
    be<int32_t> selectorC;
};
static_assert(sizeof(MatchDescriptionState) == 16);
GuestPtr<MatchDescriptionState> TheMatchDescriptionState();

// The names a side's resources are made from.
struct TeamSideNames {
    int32_t code = 0;      // the side's team code
    uint32_t label = 0;    // the index label, or the special label of codes 30 and 31; 0 for none
    uint32_t variant = 0;  // the variant text of the side (codes 30 and 31 choose their own)
    uint8_t numberStyle = 0;
};
// Side 0 or 1 of the shared record block; all zero when there is no block.
TeamSideNames TeamSideNamesOf(Guest& g, int32_t side);

// Formats a resource name into `buffer` (`capacity` bytes, the bound the run
// time keeps to); false when it did not fit, so that a cut name is never used.
template <class... A>
bool FormatResourceName(Guest& g, uint32_t buffer, uint32_t capacity, uint32_t format, A... args) {
    return crt::Snprintf(g, buffer, capacity, format, args...) >= 0;
}
inline constexpr uint32_t kResourceNameCapacity = 256;

struct MatchDescriptionHandler {
    be<uint32_t> vtable;
};
static_assert(sizeof(MatchDescriptionHandler) == 4);

void BuildMatchTextBlock(Guest& g);
void ParseMatchDescriptionFile(Guest& g, GuestPtr<char> path);
GuestPtr<MatchDescriptionHandler> HandleMatchDescriptionAttribute(Guest& g,
                                                                  GuestPtr<MatchDescriptionHandler> handler,
                                                                  GuestPtr<char> name, GuestPtr<char> value);

}  // namespace title
