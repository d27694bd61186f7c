#pragma once
// The title image's constants (floats, words, fixed texts, formats, keywords,
// paths), each named by its role. The real image carries those at its own
// addresses; the stand-in image writer puts them into the image data, every
// launch fills our own region, and title code reads them back from guest
// memory, never from here.
//
// Each subsystem lists its constants in one table of its own, registered with
// TITLE_DATA_TABLE. A constant or global the image gives no address for lives in
// the title-data region of guest_layout.h, never inside the image. `chosen` marks a value this code picked
// because the title's own value is not known; `given` marks a value the title is known to use.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tern::memory {
class Memory;
}

namespace title {

enum class DataKind { F32, U32, Text, WideText, F64 };
enum class DataOrigin { Given, Chosen };

// Short forms for the origin column of a table (`using data_origin::C;`).
namespace data_origin {
inline constexpr DataOrigin G = DataOrigin::Given;
inline constexpr DataOrigin C = DataOrigin::Chosen;
}  // namespace data_origin

struct TitleDatum {
    std::string_view role;
    uint32_t address;
    DataKind kind;
    DataOrigin origin;
    float f32 = 0;
    uint32_t u32 = 0;
    std::string_view text{};
    std::u16string_view wide{};
    double f64 = 0;
};

constexpr TitleDatum DatumF32(std::string_view role, uint32_t address, float v, DataOrigin o) {
    return {role, address, DataKind::F32, o, v};
}
constexpr TitleDatum DatumF64(std::string_view role, uint32_t address, double v, DataOrigin o) {
    return {role, address, DataKind::F64, o, 0, 0, {}, {}, v};
}
constexpr TitleDatum DatumU32(std::string_view role, uint32_t address, uint32_t v, DataOrigin o) {
    return {role, address, DataKind::U32, o, 0, v};
}
constexpr TitleDatum DatumText(std::string_view role, uint32_t address, std::string_view v, DataOrigin o) {
    return {role, address, DataKind::Text, o, 0, 0, v};
}
constexpr TitleDatum DatumWide(std::string_view role, uint32_t address, std::u16string_view v, DataOrigin o) {
    return {role, address, DataKind::WideText, o, 0, 0, {}, v};
}

void RegisterTitleData(std::span<const TitleDatum> table);

// Every registered constant, in registration order.
std::span<const TitleDatum* const> AllTitleData();
const TitleDatum* FindTitleDatum(std::string_view role);

enum class TitleDataScope {
    // Only what lies in our own title-data region: a real image holds the rest.
    // Every launch writes this (the image record's start-up callback).
    OwnRegion,
    // Everything, the image's own constants included: stand-in images and tests.
    All,
};

// Bytes a constant takes in guest memory (a text with its terminator).
uint32_t TitleDatumSize(const TitleDatum& datum);

// Commits our title-data region (zeroed globals) and writes the registered
// constants of the scope at their addresses; gives how many it wrote.
size_t WriteTitleData(tern::memory::Memory& memory, TitleDataScope scope = TitleDataScope::All);

struct TitleDataRegistrar {
    explicit TitleDataRegistrar(std::span<const TitleDatum> table) { RegisterTitleData(table); }
};

}  // namespace title

#define TITLE_DATA_TABLE(table) \
    static const ::title::TitleDataRegistrar KEL_TITLE_DATA_CONCAT(kel_title_data_, __COUNTER__) { table }
#define KEL_TITLE_DATA_CONCAT_INNER(a, b) a##b
#define KEL_TITLE_DATA_CONCAT(a, b) KEL_TITLE_DATA_CONCAT_INNER(a, b)
