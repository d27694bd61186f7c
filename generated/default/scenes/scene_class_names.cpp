// Least form of the scene registry's class-name table until the registry
// lands: 38 distinct names in their fixed order.

#include "generated/default/scenes/scene_class_names.h"

#include <array>
#include <string_view>
#include <utility>

#include "generated/default/title_data.h"

namespace title {

namespace {

using namespace scene_class_names;

// Each name fills five of its eight units; the rest stay zero from the value initialisation and
// end the text.
struct SceneNames {
    char16_t text[kSceneClassNameCount][8];
};
constexpr SceneNames MakeSceneNames() {
    SceneNames names{};
    for (uint32_t i = 0; i < kSceneClassNameCount; ++i) {
        names.text[i][0] = u'S';
        names.text[i][1] = u'c';
        names.text[i][2] = u'n';
        // Numbers start at 1 and take two digits: index 0 gives Scn01, index 9 gives 10 / 10 = 1
        // and 10 % 10 = 0, so Scn10, and index 37 gives Scn38.
        names.text[i][3] = char16_t(u'0' + (i + 1) / 10);
        names.text[i][4] = char16_t(u'0' + (i + 1) % 10);
    }
    return names;
}
// Must have static storage, because the data entries below hold views into it.
constexpr SceneNames kSceneNames = MakeSceneNames();

template <size_t... I>
constexpr std::array<TitleDatum, sizeof...(I)> SceneNameData(std::index_sequence<I...>) {
    // Entries lie 32 bytes apart, so index 1 goes to 0x840DA820.
    return {DatumWide("scene class name", SceneClassName(I), std::u16string_view(kSceneNames.text[I], 5),
                      data_origin::C)...};
}
constexpr auto kSceneClassNameData = SceneNameData(std::make_index_sequence<kSceneClassNameCount>());
TITLE_DATA_TABLE(kSceneClassNameData);

}  // namespace

}  // namespace title
