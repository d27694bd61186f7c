/*
 * Supplies the wide texts for the first 55 slots of the scene text region: class names in slots 0
 * to 37, then base classes, property names, typefaces, font files, a resource path and two scene
 * files. Each row pairs a text with an address computed from its slot number, so the position of a
 * row in the array does not matter, but its number does. Other code finds a text through the same
 * address functions, without searching this table.
 */
#include "generated/default/scenes/scene_texts.h"

#include "generated/default/title_data.h"

namespace title {

namespace {
using data_origin::C;
// Takes the zero-based registration order, while the row labels count from 1: "class name 23" is
// N(22), MenuScene20. This order is not the virtual table index, which for the same class is 18.
constexpr uint32_t N(uint32_t order) { return SceneClassNameAddress(order); }
// Class names and named texts share one run of slots. N(37) is 0x84769940 and
// T(SceneText::kCommonBase), slot 38, follows at 0x84769980, so a further class name would need
// kCommonBase moved up first.
constexpr uint32_t T(SceneText text) { return SceneTextAddress(text); }

// A text and its 16-bit terminator must fit in 64 bytes, or they would run into the next slot. The
// longest here, the language 1 font file, has 28 characters and takes 58 bytes.
const TitleDatum kSceneTexts[] = {
    DatumWide("scenes: class name 1", N(0), u"MenuScene03", C),
    DatumWide("scenes: class name 2", N(1), u"MenuScene28", C),
    DatumWide("scenes: class name 3", N(2), u"MenuScene27", C),
    DatumWide("scenes: class name 4", N(3), u"MenuScene25", C),
    DatumWide("scenes: class name 5", N(4), u"MenuScene14", C),
    DatumWide("scenes: class name 6", N(5), u"MenuScene15", C),
    DatumWide("scenes: class name 7", N(6), u"MenuScene05", C),
    DatumWide("scenes: class name 8", N(7), u"MenuScene06", C),
    DatumWide("scenes: class name 9", N(8), u"MenuScene07", C),
    DatumWide("scenes: class name 10", N(9), u"MenuScene16", C),
    DatumWide("scenes: class name 11", N(10), u"MenuScene10", C),
    DatumWide("scenes: class name 12", N(11), u"MenuScene04", C),
    DatumWide("scenes: class name 13", N(12), u"MenuScene18", C),
    DatumWide("scenes: class name 14", N(13), u"MenuScene29", C),
    DatumWide("scenes: class name 15", N(14), u"MenuScene30", C),
    DatumWide("scenes: class name 16", N(15), u"MenuScene31", C),
    DatumWide("scenes: class name 17", N(16), u"MenuScene19", C),
    DatumWide("scenes: class name 18", N(17), u"MenuScene09", C),
    DatumWide("scenes: class name 19", N(18), u"MenuScene11", C),
    DatumWide("scenes: class name 20", N(19), u"MenuScene34", C),
    DatumWide("scenes: class name 21", N(20), u"MenuScene13", C),
    DatumWide("scenes: class name 22", N(21), u"MenuScene08", C),
    DatumWide("scenes: class name 23", N(22), u"MenuScene20", C),
    DatumWide("scenes: class name 24", N(23), u"MenuScene21B", C),
    DatumWide("scenes: class name 25", N(24), u"MenuScene32", C),
    DatumWide("scenes: class name 26", N(25), u"MenuScene33", C),
    DatumWide("scenes: class name 27", N(26), u"MenuScene21", C),
    DatumWide("scenes: class name 28", N(27), u"HudScene", C),
    DatumWide("scenes: class name 29", N(28), u"MenuScene26", C),
    DatumWide("scenes: class name 30", N(29), u"MenuScene22", C),
    DatumWide("scenes: class name 31", N(30), u"MenuScene23", C),
    DatumWide("scenes: class name 32", N(31), u"MenuScene17", C),
    DatumWide("scenes: class name 33", N(32), u"MenuScene02", C),
    DatumWide("scenes: class name 34", N(33), u"MenuScene24", C),
    DatumWide("scenes: class name 35", N(34), u"MenuScene21D", C),
    DatumWide("scenes: class name 36", N(35), u"MenuScene21C", C),
    DatumWide("scenes: class name 37", N(36), u"MenuScene12", C),
    DatumWide("scenes: class name 38", N(37), u"TitleVisualElement", C),
    DatumWide("scenes: common base class", T(SceneText::kCommonBase), u"Scene", C),
    DatumWide("scenes: MenuScene05 base class", T(SceneText::kMenuScene05Base), u"Element", C),
    DatumWide("scenes: MenuScene16 base class", T(SceneText::kMenuScene16Base), u"RangeControl", C),
    DatumWide("scenes: MenuScene30 base class", T(SceneText::kMenuScene30Base), u"TabStrip", C),
    DatumWide("scenes: list scene base class", T(SceneText::kListSceneBase), u"List", C),
    DatumWide("scenes: visual element base class", T(SceneText::kVisualElementBase), u"Visual", C),
    DatumWide("scenes: visual element property 1", T(SceneText::kVisualElementProperty0), u"SoundCue", C),
    DatumWide("scenes: visual element property 2", T(SceneText::kVisualElementProperty1), u"SoundGroup", C),
    DatumWide("scenes: visual element property 3", T(SceneText::kVisualElementProperty2), u"Extra", C),
    DatumWide("scenes: first typeface", T(SceneText::kFirstTypeface), u"Body", C),
    DatumWide("scenes: second typeface", T(SceneText::kSecondTypeface), u"Heading", C),
    DatumWide("scenes: language 1 font file", T(SceneText::kLanguage1FontFile),
              u"file://game:/ui/fonts_ja.ttf", C),
    DatumWide("scenes: first default font file", T(SceneText::kFirstDefaultFontFile),
              u"file://game:/ui/body.ttf", C),
    DatumWide("scenes: second default font file", T(SceneText::kSecondDefaultFontFile),
              u"file://game:/ui/heading.ttf", C),
    DatumWide("scenes: front-end resource", T(SceneText::kFrontEndResource), u"game:\\ui\\skin.txt", C),
    DatumWide("scenes: loading scene file", T(SceneText::kLoadingSceneFile), u"loading.scn", C),
    DatumWide("scenes: base scene file", T(SceneText::kBaseSceneFile), u"base.scn", C),
};
// A new text needs a row above and its own SceneText enumerator; an enumerator inserted in the
// middle shifts the address of each one after it.
TITLE_DATA_TABLE(kSceneTexts);
}  // namespace

}  // namespace title
