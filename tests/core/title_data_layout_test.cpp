#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "generated/default/title_data.h"

namespace {

// The bytes a constant occupies in the image, big-endian as the image holds them.
std::vector<uint8_t> ImageBytes(const title::TitleDatum& d) {
    std::vector<uint8_t> bytes;
    auto put = [&](uint64_t v, int n) {
        for (int i = n - 1; i >= 0; --i) bytes.push_back(uint8_t(v >> (8 * i)));
    };
    switch (d.kind) {
        case title::DataKind::F32: {
            uint32_t v;
            std::memcpy(&v, &d.f32, 4);
            put(v, 4);
            break;
        }
        case title::DataKind::F64: {
            uint64_t v;
            std::memcpy(&v, &d.f64, 8);
            put(v, 8);
            break;
        }
        case title::DataKind::U32:
            put(d.u32, 4);
            break;
        case title::DataKind::Text:
            bytes.assign(d.text.begin(), d.text.end());
            bytes.push_back(0);
            break;
        case title::DataKind::WideText:
            for (char16_t c : d.wide) put(c, 2);
            put(0, 2);
            break;
    }
    return bytes;
}

// Constants chosen by different parts of the title must not overwrite each
// other: two registrations may share bytes only when they agree on them.
TEST(TitleDataLayout, RegisteredConstantsDoNotOverlapWithDifferentBytes) {
    std::map<uint32_t, std::pair<uint8_t, std::string>> image;
    for (const title::TitleDatum* d : title::AllTitleData()) {
        if (d->address == 0) continue;
        const std::vector<uint8_t> bytes = ImageBytes(*d);
        for (size_t i = 0; i < bytes.size(); ++i) {
            const uint32_t at = d->address + uint32_t(i);
            auto [it, inserted] = image.emplace(at, std::make_pair(bytes[i], std::string(d->role)));
            if (!inserted && it->second.first != bytes[i]) {
                ADD_FAILURE() << "\"" << d->role << "\" overwrites \"" << it->second.second << "\" at 0x"
                              << std::hex << at;
                break;
            }
        }
    }
}

}  // namespace
