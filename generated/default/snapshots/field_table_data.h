#pragma once
// Writes a record's snapshot field table as title data: each row as the image
// holds a FieldDescriptor (name pointer, offset, size, enabled byte and three
// bytes of padding), the row names, and the word holding the row count.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "generated/default/title_data.h"

namespace title {

struct FieldTableRow {
    std::string_view name;
    uint32_t offset;
    uint32_t size;
    bool enabled;
};

// Row i lies at table + 16 i, its name at names + name_stride i.
template <size_t N>
constexpr std::array<TitleDatum, 5 * N + 1> FieldTableData(uint32_t table, uint32_t names,
                                                           uint32_t name_stride, uint32_t count,
                                                           const FieldTableRow (&rows)[N]) {
    constexpr auto C = DataOrigin::Chosen;
    std::array<TitleDatum, 5 * N + 1> data{};
    for (size_t i = 0; i < N; ++i) {
        const uint32_t row = table + 16 * uint32_t(i);
        const uint32_t name = names + name_stride * uint32_t(i);
        data[5 * i] = DatumText("field table: row name", name, rows[i].name, C);
        data[5 * i + 1] = DatumU32("field table: row name pointer", row, name, C);
        data[5 * i + 2] = DatumU32("field table: row offset", row + 4, rows[i].offset, C);
        data[5 * i + 3] = DatumU32("field table: row size", row + 8, rows[i].size, C);
        data[5 * i + 4] =
            DatumU32("field table: row enabled", row + 12, rows[i].enabled ? 0x01000000u : 0u, C);
    }
    data[5 * N] = DatumU32("field table: row count", count, uint32_t(N), C);
    return data;
}

}  // namespace title
