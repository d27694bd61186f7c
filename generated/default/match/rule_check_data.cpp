// The image values of the constants the rule checks and the restarts add.

#include "generated/default/match/rule_check_data.h"

#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace rule_check_data;
using data_origin::C;

constexpr TitleDatum kRuleCheckData[] = {
    DatumF32("restart: HUD lead", kHudLead, 0.5f, C),
    DatumText("restart: restart event", kRestartEvent, "match_restart", C),
    DatumText("opening: side 1 opens event", kSide1OpensEvent, "opening_side1", C),
    DatumText("opening: side 0 opens event", kSide0OpensEvent, "opening_side0", C),
};

TITLE_DATA_TABLE(kRuleCheckData);

}  // namespace
}  // namespace title
