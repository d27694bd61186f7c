// The roster database's two file loaders, their line parsers and the keyword
// parsers of the player list file.

#include <fmt/format.h>

#include <cctype>
#include <string>

#include "generated/default/app/front_end_data.h"
#include "generated/default/app/roster_team.h"
#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/file_load.h"
#include "generated/default/sdk/crt/crt_string.h"
#include "runtime/logging/damaged_file.h"
#include "runtime/logging/logging.h"
#include "runtime/memory/guest_text.h"

namespace title {

using namespace front_end_data;

namespace {

// What a roster file holds wrong, said in one line once the file is read: its
// rows are positional, so a damaged row shifts or spoils players the player
// sees, and the title's own reports of it name no file.
struct RosterProblems {
    std::string first;
    uint32_t count = 0;
    uint32_t line = 0;  // the data line being read (0 is the first after the header)
    void Add(const std::string& what) {
        if (count++ == 0) first = "line " + std::to_string(line + 2) + ": " + what;
    }
};
thread_local RosterProblems* t_problems = nullptr;

void NoteProblem(const std::string& what) {
    if (t_problems) t_problems->Add(what);
}

// A whole number as the columns hold them: an optional sign and digits.
bool IsWholeNumber(uint32_t token) {
    const std::string text = tern::memory::ReadGuestString(token, 64);
    size_t i = text.size() > 1 && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size()) return false;
    for (; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// Reads a numeric column, noting a token that is no number (it reads as 0).
int32_t NumberColumn(uint32_t token, const char* column) {
    if (!IsWholeNumber(token))
        NoteProblem(std::string(column) + " \"" + tern::memory::ReadGuestString(token, 32) +
                    "\" is not a number");
    return crt::Atol(token);
}

template <size_t N>
uint8_t ParseKeyword(Guest& g, GuestPtr<char> token, const Keyword (&keywords)[N], uint32_t message) {
    for (const Keyword& keyword : keywords)
        if (crt::Strcmp(token.address(), keyword.text) == 0) return keyword.value;
    AssertMsgValue(g, 0, message);
    NoteProblem("unknown keyword \"" + tern::memory::ReadGuestString(token.address(), 32) + "\"");
    return 255;
}

// Converts the token into a wide field of `capacity` characters, cut to fit
// and terminated.
void StoreWideToken(uint32_t field, uint32_t capacity, uint32_t token, uint32_t length) {
    const uint32_t kept = length < capacity - 1 ? length : capacity - 1;
    crt::Mbstowcs(field, token, kept);
    Store16(field + 2 * kept, 0);
}

// Appends the separator and the token to the wide field, as far as they fit.
void AppendWideToken(uint32_t field, uint32_t capacity, uint32_t token) {
    uint32_t n = 0;
    while (n + 1 < capacity && Load16(field + 2 * n) != 0) ++n;
    auto append = [&](uint16_t c) {
        if (n + 1 < capacity) Store16(field + 2 * n++, c);
    };
    for (uint32_t i = 0;; ++i) {
        const uint16_t c = Load16(kNameSeparator + 2 * i);
        if (c == 0) break;
        append(c);
    }
    for (uint32_t i = 0;; ++i) {
        const uint8_t c = Load8(token + i);
        if (c == 0) break;
        append(c);
    }
    Store16(field + 2 * n, 0);
}

void StorePlayerColumn(Guest& g, GuestPtr<RosterPlayer> p, uint32_t column, uint32_t token, uint32_t length) {
    const GuestPtr<char> text(token);
    auto number = [&] { return NumberColumn(token, "a number column"); };
    switch (column) {
        case 0: {
            const int32_t id = NumberColumn(token, "the id");
            p->id = int16_t(id);
            // A team names its players by row, and finds them only when the row's id agrees.
            if (t_problems && id != int32_t(t_problems->line))
                NoteProblem("id " + std::to_string(id) + " on the row of player " +
                            std::to_string(t_problems->line));
            break;
        }
        case 1:
            p->value = int16_t(number());
            break;
        case 2:
            p->jersey = number();
            break;
        case 3:
            StoreWideToken(p.At(&RosterPlayer::first_name).address(), 25, token, length);
            break;
        case 4:
            StoreWideToken(p.At(&RosterPlayer::last_name).address(), 25, token, length);
            break;
        case 5:
            StoreWideToken(p.At(&RosterPlayer::height).address(), 8, token, length);
            break;
        case 6:
            AppendWideToken(p.At(&RosterPlayer::height).address(), 8, token);
            break;
        case 7:
            p->weight = number();
            break;
        case 8:
            p->choice_a = ParseRosterChoiceA(g, text);
            break;
        case 9:
            p->choice_b = ParseRosterChoiceB(g, text);
            break;
        case 16:
            p->flag = crt::Strcmp(token, kFlagColumnText) == 0 ? 1 : 0;
            break;
        case 17:
            p->choice_c = ParseRosterChoiceC(g, text);
            break;
        case 18:
            p->choice_d = ParseRosterChoiceD(g, text);
            break;
        case 19:
            p->choice_e = int32_t(uint32_t(number()) - 1u);
            break;
        default:
            if (column >= 10 && column <= 15) {
                p->values[column - 10] = int16_t(number());
            } else if (column >= 20 && column <= 26) {
                p->ratings[column - 20] = uint8_t(number());
            } else if (column >= 27 && column <= 30) {
                p->ratings[column - 27 + 11] = uint8_t(number());
            } else if (column >= 31 && column <= 34) {
                p->ratings[column - 31 + 7] = uint8_t(number());
            }
            break;
    }
}

void StoreTeamColumn(GuestPtr<RosterTeam> team, uint32_t column, uint32_t token, uint32_t length,
                     uint32_t players) {
    switch (column) {
        case 0:
            StoreWideToken(team.At(&RosterTeam::name).address(), 26, token, length);
            break;
        case 1:
            StoreWideToken(team.At(&RosterTeam::short_name).address(), 4, token, length);
            break;
        case 2:
            team->id = NumberColumn(token, "the id");
            break;
        case 3:
            team->values[0] = NumberColumn(token, "a number column");
            break;
        case 4:
            team->values[1] = NumberColumn(token, "a number column");
            break;
        default: {
            if (column < 5 || column > 14) break;
            const int32_t n = NumberColumn(token, "a player column");
            if (n < 0 || uint32_t(n) >= kRosterPlayerCount) break;
            GuestPtr<RosterPlayer> source(Load32(players + 4 * uint32_t(n)));
            const uint32_t copy = team->players[column - 5];
            if (source && copy != 0 && source->id == n)
                crt::Memcpy(copy, source.address(), sizeof(RosterPlayer));
            break;
        }
    }
}

// The token loop both files share: calls `store`(column, token, length) for
// each token of the line; stops on the line end or the end of the text.
template <class Store>
void ForEachToken(Guest& g, TextCursor cursor, uint32_t end, uint32_t token_set, Store store) {
    StackBuffer token(g, kTokenBufferSize);
    for (uint32_t column = 0; !AtLineEnd(cursor, end); ++column) {
        const uint32_t before = *cursor;
        SkipQuote(g, cursor, end);
        const uint32_t at = *cursor;
        const uint32_t length = SpanOf(at, end, token_set);
        CopyToken(at, length, token.address());
        store(column, token.address(), length < kTokenBufferSize - 1 ? length : kTokenBufferSize - 1);
        *cursor = at + length;
        SkipQuote(g, cursor, end);
        SkipComma(g, cursor, end);
        StepOverStrayCharacter(cursor, before, end);
    }
}

// Loads a file and hands its lines after the header to `parse`(cursor, end,
// line). A missing file is logged: without it the front end has no teams. A
// file with fewer lines than the table is reported once.
template <class Parse>
void LoadRosterFile(Guest& g, uint32_t name, uint32_t header, uint32_t token_count, Parse parse) {
    StackBuffer words(g, 16);
    const GuestPtr<be<uint32_t>> size(words.address()), data(words.address() + 4);
    const TextCursor cursor(words.address() + 8);
    const std::string file = tern::memory::ReadGuestString(name, 64);
    if (LoadFile(g, GuestPtr<char>(name), size, data, 0, nullptr, nullptr, 1, 0) != kLoadOk || *data == 0u) {
        tern::NameDamagedFile("app", file, "cannot open the roster file; its records stay empty");
        return;
    }
    const uint32_t begin = *data, end = begin + uint32_t(*size);
    *cursor = begin;
    ExpectLineTokens(g, cursor, end, header);
    SkipLineEnd(g, cursor, end);
    RosterProblems problems;
    t_problems = &problems;
    uint32_t line = 0;
    for (; line < token_count; ++line) {
        if (*cursor >= end) {
            AssertMsgValue(g, 0, kRosterFileShortMessage, name, line, token_count);
            break;
        }
        problems.line = line;
        parse(cursor, end, line);
        SkipLineEnd(g, cursor, end);
    }
    t_problems = nullptr;
    FreeTracked(g, begin);
    if (line < token_count)
        tern::NameDamagedFile(
            "app", file,
            fmt::format("ends after {} of its {} rows; the rest stay empty{}", line, token_count,
                        problems.count ? "; also " + problems.first : std::string()));
    else if (problems.count)
        tern::NameDamagedFile("app", file,
                              fmt::format("{} ({} problem{} in all); those rows are read as far as they go",
                                          problems.first, problems.count, problems.count == 1 ? "" : "s"));
}

}  // namespace

uint8_t ParseRosterChoiceA(Guest& g, GuestPtr<char> token) {
    return ParseKeyword(g, token, kChoiceAKeywords, kChoiceAUnknownMessage);
}
uint8_t ParseRosterChoiceB(Guest& g, GuestPtr<char> token) {
    return ParseKeyword(g, token, kChoiceBKeywords, kChoiceBUnknownMessage);
}
uint8_t ParseRosterChoiceC(Guest& g, GuestPtr<char> token) {
    return ParseKeyword(g, token, kChoiceCKeywords, kChoiceCUnknownMessage);
}
uint8_t ParseRosterChoiceD(Guest& g, GuestPtr<char> token) {
    return ParseKeyword(g, token, kChoiceDKeywords, kChoiceDUnknownMessage);
}

void ParseRosterPlayerLine(Guest& g, TextCursor cursor, uint32_t end, uint32_t players, uint32_t index) {
    GuestPtr<RosterPlayer> record(index < kRosterPlayerCount ? Load32(players + 4 * index) : 0u);
    // A line is read through even when there is no record for it.
    uint32_t columns = 0;
    ForEachToken(g, cursor, end, kPlayerTokenSet, [&](uint32_t column, uint32_t token, uint32_t length) {
        columns = column + 1;
        if (record && column < kPlayerColumnCount) StorePlayerColumn(g, record, column, token, length);
    });
    if (columns != kPlayerColumnCount)
        NoteProblem(std::to_string(columns) + " columns where the header has " +
                    std::to_string(kPlayerColumnCount));
    if (record) record->parsed_clear = 0;
}

void ParseRosterTeamLine(Guest& g, TextCursor cursor, uint32_t end, uint32_t teams, uint32_t index,
                         uint32_t players) {
    GuestPtr<RosterTeam> team(index < kRosterTeamCount ? Load32(teams + 4 * index) : 0u);
    ForEachToken(g, cursor, end, kClubTokenSet, [&](uint32_t column, uint32_t token, uint32_t length) {
        if (!team) return;
        StoreTeamColumn(team, column, token, length, players);
        SetRosterTeamGroupFlag(g, teams, uint32_t(int32_t(team->id)), index);
    });
}

void LoadRosterPlayers(Guest& g, uint32_t players) {
    LoadRosterFile(g, kPlayerFileName, kPlayerHeaderList, kRosterPlayerCount,
                   [&](TextCursor cursor, uint32_t end, uint32_t line) {
                       ParseRosterPlayerLine(g, cursor, end, players, line);
                   });
}

void LoadRosterTeams(Guest& g, uint32_t teams, uint32_t players) {
    LoadRosterFile(g, kClubFileName, kClubHeaderList, kRosterTeamCount,
                   [&](TextCursor cursor, uint32_t end, uint32_t line) {
                       ParseRosterTeamLine(g, cursor, end, teams, line, players);
                   });
}

}  // namespace title
