// The image values of the snapshot store's and the random generator's constants.

#include "generated/default/snapshots/snapshots_data.h"

#include "generated/default/snapshots/random_generator.h"
#include "generated/default/title_data.h"

namespace title {
namespace {

using namespace snapshots_data;
using data_origin::C;

constexpr TitleDatum kSnapshotsData[] = {
    // The match generator as the image holds it before the match set-up seeds it.
    DatumU32("snapshots: match random state", kMatchRandomState, 1, C),
    DatumU32("snapshots: match random mirror", kMatchRandomState + 4, 0, C),
    DatumText("snapshots: frames full message", kFramesFullMessage,
              "Snapshot: recorded frame storage is full, frame not recorded", C),
    DatumText("snapshots: block label format", kBlockLabelFormat, "%s.%s", C),
    DatumText("snapshots: table full message", kTableFullMessage,
              "Snapshot: block table is full, block not registered", C),
    DatumText("snapshots: field gap message", kFieldGapMessage, "Snapshot: %s has a gap before field %s", C),
    DatumText("snapshots: record tail message", kRecordTailMessage,
              "Snapshot: the field table of %s ends before the record", C),
    DatumText("snapshots: vector difference message", kVectorDifferenceMessage,
              "Replay differs: %s recorded (%f %f %f) live (%f %f %f)", C),
    DatumText("snapshots: byte difference message", kByteDifferenceMessage,
              "Replay differs: %s byte %d recorded %d live %d", C),
};
TITLE_DATA_TABLE(kSnapshotsData);

}  // namespace
}  // namespace title
