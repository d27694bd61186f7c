#pragma once
// The in-match overlay scene: twelve panels over the court, each an element
// subtree of the overlay's scene file with its own show animation. Gameplay
// reaches the object only through the overlay entry points of the front end,
// which find it through the overlay scene handle and call one fill operation;
// the operation writes the panel's texts, pictures and values from the match
// and the front end's team data and starts the show animation. A panel's busy
// flag is up from that start until the panel's timeline ends (message 15) or
// the resume operation replays it. Main thread only; no lock.

#include <cstddef>
#include <cstdint>

#include "generated/default/scenes/hud_texts.h"
#include "generated/default/scenes/scene_object.h"

namespace title {

namespace scenes_data {
// The element handle of the overlay scene while it exists, 0 otherwise. The
// overlay stores it on message 19 and clears it on message 10.
constexpr uint32_t kOverlaySceneHandle = 0x822c4684;
}  // namespace scenes_data

inline uint32_t OverlaySceneHandle() { return Load32(scenes_data::kOverlaySceneHandle); }

// Busy flags by panel.
enum HudPanelFlag : uint32_t {
    kHudScoringFlag0 = 0,
    kHudScoringFlag1 = 1,
    kHudOptionFlag0 = 2,
    kHudOptionFlag1 = 3,
    kHudEventFlag0 = 4,
    kHudEventFlag1 = 5,
    kHudBoardFlag0 = 6,
    kHudBoardFlag1 = 7,
    kHudSideValueFlag = 8,
    kHudReportFlag = 9,
    kHudBusyFlagCount = 11,  // flag 10 is only ever cleared
};

// Bound children by role (the identifiers are hud_texts.h's, in this order).
namespace hud_child {
constexpr uint32_t kScoringPanel = 0;  // + side
constexpr uint32_t kScoringTeam1 = 2;  // + side
constexpr uint32_t kScoringPlayerName = 4;
constexpr uint32_t kScoringAmount = 6;  // + 2 * side: A, B
constexpr uint32_t kScoringTeam2 = 10;
constexpr uint32_t kScoringValue1 = 12;  // values 1 to 3: + 2 * (value - 1) + side
constexpr uint32_t kScoringPicture = 18;
constexpr uint32_t kScoringTeam3 = 20;
constexpr uint32_t kBoardTitle = 22;  // + side
constexpr uint32_t kBoard0 = 24;      // then rows 0 to 4
constexpr uint32_t kBoard1 = 30;      // then rows 0 to 4
constexpr uint32_t kBoardFrame = 36;
constexpr uint32_t kRowPictures = 37;    // + 10 * side + 2 * row: first, second
constexpr uint32_t kRowNames = 57;       // + 40 * side + 8 * row
constexpr uint32_t kRowNumbers = 137;    // + 20 * side + 4 * row
constexpr uint32_t kRowTeams = 177;      // + 10 * side + 2 * row: A, B
constexpr uint32_t kOptionPanel0 = 197;  // then detail A, B, heading A, B
constexpr uint32_t kOptionPanel1 = 202;
constexpr uint32_t kSideValuePanel = 207;
constexpr uint32_t kSideValueNumber = 208;  // A, B
constexpr uint32_t kSideValueTeam1 = 210;
constexpr uint32_t kSideValueTeam3 = 211;
constexpr uint32_t kReportPanel = 212;
constexpr uint32_t kReportValueB = 213;
constexpr uint32_t kReportValueA = 214;
constexpr uint32_t kReportKind = 215;  // A, B
constexpr uint32_t kReportPicture = 217;
constexpr uint32_t kReportTeam = 218;
constexpr uint32_t kReportName = 219;
constexpr uint32_t kReportLow = 220;
constexpr uint32_t kReportHigh = 221;
constexpr uint32_t kEventPanel = 222;  // + side
constexpr uint32_t kEventText = 224;   // + side
constexpr uint32_t kMatchupPanel = 226;
constexpr uint32_t kMatchupSide0Format2 = 227;
constexpr uint32_t kMatchupSide1Format1 = 228;
constexpr uint32_t kMatchupSide0Format3 = 229;
constexpr uint32_t kMatchupSide1Format3 = 230;
constexpr uint32_t kMessageText = 231;  // A, B
constexpr uint32_t kMessagePanel = 233;
}  // namespace hud_child

constexpr int32_t kNoReportValue = 99;  // report slot and kind until a report is set

struct HudSceneObject {
    SceneObject head;
    uint8_t busy[kHudBusyFlagCount];
    uint8_t padding19;
    be<uint32_t> children_low[212];  // children 0 to 211
    uint8_t report_side;
    uint8_t padding869[3];
    be<int32_t> report_slot;
    be<int32_t> report_value_a;
    be<int32_t> report_value_b;
    be<uint32_t> report_kind;
    be<uint32_t> children_high[22];  // children 212 to 233

    // The handle word of bound child `i` (0 to 233), and its offset in the object.
    be<uint32_t>& Child(uint32_t i) { return i < 212 ? children_low[i] : children_high[i - 212]; }
    static constexpr uint32_t ChildOffset(uint32_t i) { return i < 212 ? 20 + 4 * i : 888 + 4 * (i - 212); }
};
static_assert(sizeof(HudSceneObject) == 976);
static_assert(offsetof(HudSceneObject, children_low) == 20 && offsetof(HudSceneObject, report_side) == 868 &&
              offsetof(HudSceneObject, report_slot) == 872 && offsetof(HudSceneObject, report_kind) == 884 &&
              offsetof(HudSceneObject, children_high) == 888);

// The rows' children in one record, in the order the row fill takes them.
struct SubstitutionRowElements {
    uint32_t first_picture;
    uint32_t first_first_name[2];  // A, B
    uint32_t first_last_name[2];
    uint32_t first_number[2];
    uint32_t team_a;
    uint32_t second_picture;
    uint32_t second_first_name[2];
    uint32_t second_last_name[2];
    uint32_t second_number[2];
    uint32_t team_b;
};

struct HudScene {
    KEL_SCENE_CLASS_MEMBERS(976);
    static uint32_t OnInit(Guest& g, uint32_t object, uint32_t data, uint32_t handled);
    static uint32_t OnElementEvent(Guest& g, uint32_t object, uint32_t element, uint32_t handled);

    // Substitution boards: a count and five (first, second) player-slot pairs;
    // 99 in a pair skips its row. Thirteen arguments are more than a guest
    // call carries, so these are reached by direct calls only.
    static void FillSubstitutionBoardSide0(Guest& g, uint32_t object, int32_t count, int32_t first0,
                                           int32_t second0, int32_t first1, int32_t second1, int32_t first2,
                                           int32_t second2, int32_t first3, int32_t second3, int32_t first4,
                                           int32_t second4);
    static void FillSubstitutionBoardSide1(Guest& g, uint32_t object, int32_t count, int32_t first0,
                                           int32_t second0, int32_t first1, int32_t second1, int32_t first2,
                                           int32_t second2, int32_t first3, int32_t second3, int32_t first4,
                                           int32_t second4);
    // side0: nonzero for side 0. The object is not read.
    static void FillSubstitutionRow(Guest& g, uint32_t object, uint32_t side0, uint32_t row, int32_t first,
                                    int32_t second, const SubstitutionRowElements& elements);

    // Event panels. A side is 0 for side 0, anything else side 1.
    static void ShowScoringPanel(Guest& g, uint32_t object, int32_t side, int32_t slot, int32_t amount,
                                 int32_t value1, int32_t value2, int32_t value3);
    static void ShowOptionPanel(Guest& g, uint32_t object, int32_t side, int32_t heading, int32_t kind);
    static void ShowSideValuePanel(Guest& g, uint32_t object, int32_t side, int32_t value);
    static void SetPlayerReport(Guest& g, uint32_t object, uint8_t side, int32_t slot, int32_t value_a,
                                int32_t value_b);
    static void SetPlayerReportKind(Guest& g, uint32_t object, uint32_t kind);
    static void ShowPlayerReportPanel(Guest& g, uint32_t object);
    // key: a wide key of the front-end string table.
    static void ShowNamedPanel(Guest& g, uint32_t object, uint32_t key);

    // The team-choice notice: side flag (side != 0), possession flag, the value
    // chosen (0..3). Shown on the side's option panel: the play call with
    // possession, the defence call without.
    static void ShowTeamChoice(Guest& g, uint32_t object, int32_t side_flag, int32_t possession,
                               int32_t value);
};

// Replays the show of every panel still busy and clears its flag (one side
// of a pair per call); the substitution scene calls it as it closes.
void HudScenePlayStateAnimations(Guest& g, uint32_t object);
// The match-up panel, from the two sides' team records.
void HudSceneUpdateTexts(Guest& g, uint32_t object);
// The side's team event panel.
void HudShowEventText(Guest& g, uint32_t object, int32_t side);

}  // namespace title
