#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <type_traits>

#include "generated/default/sdk/crt/crt_format.h"
#include "generated/default/sdk/xapi/xapi_debug.h"
#include "runtime/memory/guest_text.h"
#include "tests/support/guest_fixture.h"

namespace {

using namespace title::crt;

constexpr uint32_t kSprintf = 0x82210120;
constexpr uint32_t kPrintf = 0x82210358;

template <class... A>
std::string HostText(const char* format, A... args) {
    char out[512];
    std::snprintf(out, sizeof(out), format, args...);
    return out;
}

class GuestFormat : public test::GuestFixture {
  protected:
    // A host argument as the guest passes it: texts become guest copies.
    template <class T>
    auto ToGuest(T value) {
        if constexpr (std::is_same_v<T, const char*>) {
            return GuestPtr<char>(GuestText(value));
        } else {
            return value;
        }
    }

    // Formats with the guest run time and with the host's printf.
    template <class... A>
    void ExpectSameAsHost(const char* format, A... args) {
        uint32_t out = Alloc(512);
        Snprintf(guest(), out, 512, GuestText(format), ToGuest(args)...);
        EXPECT_EQ(tern::memory::ReadGuestString(out), HostText(format, args...)) << format;
    }
};

TEST_F(GuestFormat, MatchesHostPrintf) {
    ExpectSameAsHost("%s %d %x %5.2f", "guard", 42, 0xBEEFu, 3.14159);
    ExpectSameAsHost("%-8s|%+05d|%#X|%e", "ab", -17, 0x1FFu, -0.000123);
    ExpectSameAsHost("[%10s] %u %o %g", "right", 7u, 8u, 1234567.0);
    ExpectSameAsHost("%.3s %08d %%%c %.0f %G", "truncate", -65, 'Z', 2.5, 1e-10);
    ExpectSameAsHost("% d %i %X %a", 5, -2147483647 - 1, 0xFFFFFFFFu, 0.75);
}

TEST_F(GuestFormat, GuestSprintfTakesRegistersFloatsAndStack) {
    uint32_t out = Alloc(256);
    // Integers in r5.., the double in f1 with its r-slot left empty.
    int32_t n = title::CallGuest<int32_t>(guest(), kSprintf, GuestPtr<char>(out),
                                          GuestPtr<char>(GuestText("%s %d %x %5.2f")),
                                          GuestPtr<char>(GuestText("abc")), -5, 0xCAFEu, 3.14159);
    std::string expected = HostText("%s %d %x %5.2f", "abc", -5, 0xCAFEu, 3.14159);
    EXPECT_EQ(tern::memory::ReadGuestString(out), expected);
    EXPECT_EQ(n, int32_t(expected.size()));

    // Ten arguments: the ninth and tenth come from the caller's stack slots.
    uint64_t saved_r1 = ctx().r1.u64;
    uint32_t frame = (uint32_t(saved_r1) - 0x200) & ~0xFu;
    ctx().r1.u64 = frame;
    ctx().r3.u64 = out;
    ctx().r4.u64 = GuestText("%d %d %d %d %d %d %d %.1f");
    for (int k = 2; k < 8; ++k) ctx().gpr(3 + k).u64 = uint64_t(k - 1);
    Store64(frame + kStackArgumentArea + 8 * 8, 7);
    StoreF64(frame + kStackArgumentArea + 8 * 9, 8.5);
    CallIndirect(ctx(), base(), kSprintf);
    ctx().r1.u64 = saved_r1;
    EXPECT_EQ(tern::memory::ReadGuestString(out), "1 2 3 4 5 6 7 8.5");
}

TEST_F(GuestFormat, OutputIsCutToTheBufferNeverPastIt) {
    uint32_t block = Alloc(32);
    for (uint32_t i = 0; i < 32; ++i) Store8(block + i, 0xEE);
    uint32_t format = GuestText("%s-%d");
    int32_t n = Snprintf(guest(), block, 8, format, GuestPtr<char>(GuestText("abcdefgh")), 12345);
    EXPECT_EQ(n, -1);
    EXPECT_EQ(tern::memory::ReadGuestString(block), "abcdefg");
    for (uint32_t i = 8; i < 32; ++i) EXPECT_EQ(Load8(block + i), 0xEE) << "byte " << i;

    // Exactly fitting text is whole and says how long it is.
    EXPECT_EQ(Snprintf(guest(), block, 8, GuestText("1234567")), 7);
    // Nothing at all for no room.
    Store8(block, 0xEE);
    Snprintf(guest(), block, 0, format, GuestPtr<char>(0u), 1);
    EXPECT_EQ(Load8(block), 0xEE);

    // The unsized form stops at the end of a heap block.
    uint32_t long_text = GuestText("0123456789abcdefghijklmnop");
    uint32_t unsized_format = GuestText("%s");
    uint32_t small = Alloc(16);
    uint32_t after = small + 16;
    uint8_t guard = Load8(after);
    VarArgs args(guest(), GuestPtr<char>(long_text));
    EXPECT_EQ(Vsprintf(small, unsized_format, args.va()), -1);
    EXPECT_EQ(tern::memory::ReadGuestString(small), "0123456789abcde");
    EXPECT_EQ(Load8(after), guard);
}

TEST_F(GuestFormat, WideFormattingWritesBigEndianUtf16) {
    uint32_t out = Alloc(64);
    uint32_t format = GuestWideText(u"%s=%d %S \u00e9");
    int32_t n = Snwprintf(guest(), out, 32, format, GuestPtr<char16_t>(GuestWideText(u"k\u00fc")), 12,
                          GuestPtr<char>(GuestText("nar")));
    std::u16string expected = u"k\u00fc=12 nar \u00e9";
    EXPECT_EQ(n, int32_t(expected.size()));
    EXPECT_EQ(tern::memory::ReadGuestWide(out), expected);
    // Big-endian in memory: 'k' is 00 6B, the u-umlaut 00 FC.
    EXPECT_EQ(Load8(out), 0x00);
    EXPECT_EQ(Load8(out + 1), 'k');
    EXPECT_EQ(Load8(out + 3), 0xFC);

    // Cut to the capacity in characters, terminator included.
    uint32_t small = Alloc(16);
    for (uint32_t i = 0; i < 16; ++i) Store8(small + i, 0xEE);
    EXPECT_EQ(Snwprintf(guest(), small, 4, GuestWideText(u"abcdef")), -1);
    EXPECT_EQ(tern::memory::ReadGuestWide(small), u"abc");
    EXPECT_EQ(Load8(small + 8), 0xEE);
}

TEST_F(GuestFormat, FormatsFromDataNeverReadMissingArgumentsOrStore) {
    uint32_t out = Alloc(64);
    uint32_t target = Alloc(8);
    Store32(target, 0x11111111);
    // A text used as a format with fewer arguments than conversions.
    EXPECT_GE(Snprintf(guest(), out, 64, GuestText("[%s|%d|%5.1f]")), 0);
    EXPECT_EQ(tern::memory::ReadGuestString(out), "[|0|  0.0]");
    // %n consumes its argument and stores nothing.
    Snprintf(guest(), out, 64, GuestText("ab%n%d"), GuestPtr<int32_t>(target), 5);
    EXPECT_EQ(tern::memory::ReadGuestString(out), "ab5");
    EXPECT_EQ(Load32(target), 0x11111111u);
    // A null string, an unknown conversion and a trailing percent.
    Snprintf(guest(), out, 64, GuestText("%s %k %"), GuestPtr<char>(0u));
    EXPECT_EQ(tern::memory::ReadGuestString(out), "(null) %k %");
    // Star width and precision.
    Snprintf(guest(), out, 64, GuestText("%*.*f|%-*d|"), 8, 2, 1.5, 4, 7);
    EXPECT_EQ(tern::memory::ReadGuestString(out), HostText("%*.*f|%-*d|", 8, 2, 1.5, 4, 7));
    // 64-bit and narrow integer lengths, pointers.
    Snprintf(guest(), out, 64, GuestText("%I64d %lld %hd %hhu %p"), int64_t(-5000000000), int64_t(1) << 40,
             70000, 300, GuestPtr<void>(0x40001230u));
    EXPECT_EQ(tern::memory::ReadGuestString(out), "-5000000000 1099511627776 4464 44 40001230");
}

TEST_F(GuestFormat, GuestPrintfReachesTheDebugOutput) {
    std::vector<std::string> seen;
    auto previous = title::xapi::SetDebugOutputObserver([&](const std::string& t) { seen.push_back(t); });
    title::CallGuest<int32_t>(guest(), kPrintf, GuestPtr<char>(GuestText("frame %d\n")), 9);
    title::xapi::OutputDebugStringWide(GuestWideText(u"w\u00e9"));
    title::xapi::SetDebugOutputObserver(std::move(previous));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "frame 9\n");
    EXPECT_EQ(seen[1], "w\xC3\xA9");
}

}  // namespace
