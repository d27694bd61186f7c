/*
 * Moves a read position through loaded table text and checks a line of names against an expected
 * list. The position is a word in guest memory that the skipping functions update in place, while
 * SpanOf only measures a run. ExpectLineTokens joins them in a loop of quote, token, quote and
 * comma until AtLineEnd holds; the caller then passes the line end with SkipLineEnd.
 */
#include "generated/default/app/text_cursor.h"

#include "generated/default/app/front_end_data.h"
#include "generated/default/core/assert.h"
#include "generated/default/sdk/crt/crt_string.h"

namespace title {

using namespace front_end_data;

namespace {

// A table built from a zero-terminated guest string, so each text byte is tested with one lookup.
// Zero itself is never a member, so a zero byte in the text ends a run.
struct CharacterSet {
    explicit CharacterSet(uint32_t set) {
        for (uint32_t i = 0;; ++i) {
            const uint8_t c = Load8(set + i);
            if (c == 0) break;
            member[c] = true;
        }
    }
    bool member[256] = {};
};

void SkipByte(TextCursor cursor, uint32_t end, uint8_t byte) {
    const uint32_t at = *cursor;
    if (at < end && Load8(at) == byte) *cursor = at + 1;
}

}  // namespace

void SkipQuote(Guest&, TextCursor cursor, uint32_t end) { SkipByte(cursor, end, '"'); }

void SkipComma(Guest&, TextCursor cursor, uint32_t end) { SkipByte(cursor, end, ','); }

void SkipLineEnd(Guest&, TextCursor cursor, uint32_t end) {
    const uint32_t at = *cursor;
    *cursor = at + SpanOf(at, end, kLineEndSet);
}

bool AtLineEnd(TextCursor cursor, uint32_t end) {
    const uint32_t at = *cursor;
    // SpanOf gives 0 at the end of the text, so the first test is what ends a last line without a
    // line-end character.
    return at >= end || SpanOf(at, end, kLineEndSet) != 0;
}

uint32_t SpanOf(uint32_t at, uint32_t end, uint32_t set) {
    const CharacterSet chars(set);
    uint32_t n = 0;
    while (at + n < end && chars.member[Load8(at + n)]) ++n;
    return n;
}

void CopyToken(uint32_t at, uint32_t length, uint32_t buffer) {
    // Keeps at most 63 bytes, leaving the last for the terminator: a 70-byte token is cut to its
    // first 63.
    const uint32_t kept = length < kTokenBufferSize - 1 ? length : kTokenBufferSize - 1;
    crt::Memcpy(buffer, at, kept);
    Store8(buffer + kept, 0);
}

void StepOverStrayCharacter(TextCursor cursor, uint32_t before, uint32_t end) {
    const uint32_t at = *cursor;
    if (at == before && at < end) *cursor = at + 1;
}

void ExpectLineTokens(Guest& g, TextCursor cursor, uint32_t end, uint32_t expected) {
    StackBuffer token(g, kTokenBufferSize);
    while (!AtLineEnd(cursor, end)) {
        const uint32_t before = *cursor;
        SkipQuote(g, cursor, end);
        const uint32_t at = *cursor;
        const uint32_t length = SpanOf(at, end, kHeaderTokenSet);
        CopyToken(at, length, token.address());
        const uint32_t word = Load32(expected);
        if (word == 0 || crt::Strcmp(token.address(), word) != 0)
            AssertMsgValue(g, 0, kHeaderMismatchMessage);
        *cursor = at + length;
        SkipQuote(g, cursor, end);
        SkipComma(g, cursor, end);
        // The list stays on its null end, so each further token is reported and nothing past the
        // list is read.
        if (word != 0) expected += 4;
        StepOverStrayCharacter(cursor, before, end);
    }
}

}  // namespace title
