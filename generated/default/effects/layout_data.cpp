// Values of the layout and resource-list keywords, constants and messages. The
// title image's own texts are not known; these are ours.

#include "generated/default/effects/layout_data.h"

#include "generated/default/title_data.h"

namespace title {

namespace {

using namespace effects_data;
using data_origin::C;

// Each row gives a value to an address fixed in layout_data.h. Keyword slots are 16 bytes apart,
// so a keyword may have at most 15 characters before its terminator; "holdtillstop", the tenth,
// has 12 and starts at 0x8479d200 + 9 * 16 = 0x8479d290. Messages have 64 bytes each, terminator
// included. IsLayoutKeyword compares with strcmp, so case and spelling here are what a layout file
// must use. The region codes are instead searched for inside a longer text, so none may be
// contained in another. The conversions in a message must match its caller's arguments in order
// and type.
constexpr TitleDatum kLayoutData[] = {
    DatumF32("layout: default hold time", kLayoutDefaultHoldTime, 3.0f, C),

    DatumText("layout: image keyword", LayoutKeyword(kLayoutKeywordImage), "image", C),
    DatumText("layout: font keyword", LayoutKeyword(kLayoutKeywordFont), "font", C),
    DatumText("layout: screen keyword", LayoutKeyword(kLayoutKeywordScreen), "screen", C),
    DatumText("layout: path keyword", LayoutKeyword(kLayoutKeywordPath), "path", C),
    DatumText("layout: keep keyword", LayoutKeyword(kLayoutKeywordKeep), "keep", C),
    DatumText("layout: colour keyword", LayoutKeyword(kLayoutKeywordColour), "colour", C),
    DatumText("layout: fade-in keyword", LayoutKeyword(kLayoutKeywordFadeIn), "fadein", C),
    DatumText("layout: hold keyword", LayoutKeyword(kLayoutKeywordHold), "hold", C),
    DatumText("layout: fade-out keyword", LayoutKeyword(kLayoutKeywordFadeOut), "fadeout", C),
    DatumText("layout: hold-until-stop keyword", LayoutKeyword(kLayoutKeywordHoldUntilStop), "holdtillstop",
              C),
    DatumText("layout: scene keyword", LayoutKeyword(kLayoutKeywordScene), "scene", C),
    DatumText("layout: text keyword", LayoutKeyword(kLayoutKeywordText), "text", C),
    DatumText("layout: position keyword", LayoutKeyword(kLayoutKeywordPosition), "pos", C),
    DatumText("layout: region keyword", LayoutKeyword(kLayoutKeywordRegion), "region", C),
    DatumText("layout: scale keyword", LayoutKeyword(kLayoutKeywordScale), "scale", C),
    DatumText("layout: language keyword 1", LayoutKeyword(kLayoutKeywordLanguage0 + 0), "english", C),
    DatumText("layout: language keyword 2", LayoutKeyword(kLayoutKeywordLanguage0 + 1), "japanese", C),
    DatumText("layout: language keyword 3", LayoutKeyword(kLayoutKeywordLanguage0 + 2), "french", C),
    DatumText("layout: language keyword 4", LayoutKeyword(kLayoutKeywordLanguage0 + 3), "italian", C),
    DatumText("layout: language keyword 5", LayoutKeyword(kLayoutKeywordLanguage0 + 4), "german", C),
    DatumText("layout: language keyword 6", LayoutKeyword(kLayoutKeywordLanguage0 + 5), "spanish", C),
    DatumText("layout: region keyword bit 0", LayoutKeyword(kLayoutKeywordRegion0 + 0), "NA", C),
    DatumText("layout: region keyword bit 1", LayoutKeyword(kLayoutKeywordRegion0 + 1), "EU", C),
    DatumText("layout: region keyword bit 2", LayoutKeyword(kLayoutKeywordRegion0 + 2), "AS", C),
    DatumText("layout: region keyword bit 3", LayoutKeyword(kLayoutKeywordRegion0 + 3), "JP", C),
    DatumText("layout: region keyword bit 4", LayoutKeyword(kLayoutKeywordRegion0 + 4), "AU", C),
    DatumText("layout: region keyword bit 5", LayoutKeyword(kLayoutKeywordRegion0 + 5), "NZ", C),
    DatumText("resource list: root keyword", LayoutKeyword(kResourceListKeywordRoot), "resources", C),
    DatumText("resource list: model keyword", LayoutKeyword(kResourceListKeywordModel), "model", C),
    DatumText("resource list: kind-4 keyword", LayoutKeyword(kResourceListKeywordKind4), "sound", C),
    DatumText("resource list: alternative-kind keyword", LayoutKeyword(kResourceListKeywordAltKind), "stream",
              C),
    DatumText("resource list: series marker", LayoutKeyword(kResourceListSeriesMarker), "#", C),
    DatumText("resource list: number format", LayoutKeyword(kResourceListNumberFormat), "%d", C),

    DatumText("layout: default region text", kLayoutDefaultRegionText, "NA EU AS JP AU NZ", C),

    DatumText("layout: no room for an entry", kLayoutFullFormat, "layout: no room for another %s past %d", C),
    DatumText("layout: no room for an element", kLayoutElementsFullFormat,
              "layout screen: no room past %d elements", C),
    DatumText("layout: name too long", kLayoutNameTooLongFormat, "layout: name too long: %.40s...", C),
    DatumText("resource list: series without end marker", kResourceListSeriesFormat,
              "resource list: series '%s' lacks its end marker", C),
    DatumText("resource list: name too long", kResourceListNameTooLongFormat,
              "resource list: name too long: %.40s...", C),
    DatumText("resource list: series too long", kResourceListSeriesTooLongFormat,
              "resource list: series '%.40s' stops at %d", C),
};
// A new keyword needs two edits: an enumerator ahead of kLayoutKeywordCount, which fixes its
// address, and a row above, which gives the text. Rows compute their addresses from the
// enumerators, so they follow when an insertion shifts later ones. The 33 slots end at 0x8479d410,
// and the default region text at 0x8479d500 limits their growth. The six language and six region
// keywords must each stay consecutive, because the readers step through them by index. Region
// order also decides the mask bits: "NA" is bit 0 and "NZ" bit 5, and the default text names all
// six.
TITLE_DATA_TABLE(kLayoutData);

}  // namespace

}  // namespace title
