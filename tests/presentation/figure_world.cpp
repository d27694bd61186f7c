/*
 * Builds a guest world in which a figure controller can run frames while the game around it is
 * faked. The constructor resets one shared set of answers and logs, routes guest calls to fakes
 * that use it, fills in the clip, skeleton and player data, and then creates the controller by
 * name. Tests change the answers between frames and read the logs afterwards. The destructor puts
 * back the functions recorded in replaced_.
 */
#include "tests/presentation/figure_world.h"

#include "generated/default/app/shared_record_block.h"
#include "generated/default/match/match_record.h"
#include "generated/default/models/skeleton_pose.h"
#include "generated/default/presentation/animation_sets.h"
#include "generated/default/presentation/controller_classes.h"
#include "generated/default/presentation/controller_data.h"
#include "generated/default/presentation/presentation_calls.h"
#include "generated/default/presentation/presentation_utilities.h"
#include "generated/default/presentation/side_model_controller.h"
#include "generated/default/render/model_object_frames.h"
#include "generated/default/render/objects/textured_band_object.h"
#include "runtime/cpu/function_table.h"
#include "tests/support/function_patch.h"

namespace test {

// The fakes are free functions with no fixture pointer, so they share this one static. It outlives
// each test, which is why the constructor has to reset it.
FigureFakes& Fakes() {
    static FigureFakes fakes;
    return fakes;
}

namespace {

using namespace title;
namespace as = title::animation_sets;
namespace pc = title::presentation_calls;

uint32_t FigFakeMoving(Guest&, uint32_t) { return Fakes().moving; }
TITLE_FUNCTION_SYNTHETIC(FigFakeMoving);

uint32_t FigFakeBoost(Guest&, uint32_t) { return Fakes().boost; }
TITLE_FUNCTION_SYNTHETIC(FigFakeBoost);

float FigFakeActionTime(Guest&, uint32_t) { return Fakes().actionTime; }
TITLE_FUNCTION_SYNTHETIC(FigFakeActionTime);

// Index 2 answers the base plus two record sizes. There is no range check: the constructor
// allocates kSharedRecordCount records, so the index must stay below that.
uint32_t FigFakeStats(Guest&, int32_t index) {
    return Fakes().stats + uint32_t(index) * uint32_t(sizeof(SharedRecord28));
}
TITLE_FUNCTION_SYNTHETIC(FigFakeStats);

void FigFakeForward(Guest&, int32_t side, float x, float y, float z, float w, uint8_t spare, float fade,
                    uint8_t trigger, float reference) {
    Fakes().handOffs.push_back({side, x, y, z, w, spare, fade, trigger, reference});
}
TITLE_FUNCTION_SYNTHETIC(FigFakeForward);

// The fixed answer differs from the unset colour 0xFFFFFFFF, so a test can tell whether a colour
// went through the packer.
uint32_t FigFakePack(Guest&, GuestPtr<be<float>> colour) {
    Fakes().packed.push_back({colour[0], colour[1], colour[2], colour[3]});
    return 0x12345678u;
}
TITLE_FUNCTION_SYNTHETIC(FigFakePack);

// Each evaluation stamps its number into element 0 of every world matrix and
// moves bone i to where the test put it.
void FigFakeEvaluate(Guest&, SkeletonPosePtr pose, uint8_t) {
    ++g_pose_evaluations;
    const uint32_t worlds = pose->worldMatrices;
    // A pose without world matrices has address 0 and ends the loop at once, though it still
    // counts as an evaluation.
    for (int32_t i = 0; worlds && i < int32_t(pose->boneCount); ++i) {
        const MatrixPtr m(worlds + uint32_t(i) * uint32_t(sizeof(Matrix44)));
        // Elements 0, 5, 10 and 15 are the diagonal, so this writes an identity matrix. The stamp
        // and the position must come after it or they would be overwritten.
        for (int e = 0; e < 16; ++e) m->m[e] = e % 5 == 0 ? 1.0f : 0.0f;
        m->m[0] = float(g_pose_evaluations);
        // Only three positions exist; a bone from index 3 on stays at the origin.
        if (i < 3)
            for (int k = 0; k < 3; ++k) m->m[12 + k] = Fakes().bones[size_t(i)][size_t(k)];
    }
}
TITLE_FUNCTION_SYNTHETIC(FigFakeEvaluate);

}  // namespace

FigureWorld::FigureWorld() {
    // This reset must come before the stats address is stored below, because it sets that field
    // back to 0.
    Fakes() = FigureFakes{};
    Fakes().bones[1] = {0.0f, 1.0f, 0.0f};
    Fakes().bones[2] = {0.0f, 2.0f, 0.0f};
    PatchFunction(base(), pc::kIsControllerMoving, &TranslatedEntry<&FigFakeMoving>);
    PatchFunction(base(), pc::kGetShotBoostFlag, &TranslatedEntry<&FigFakeBoost>);
    PatchFunction(base(), pc::kGetPlayerActionTime, &TranslatedEntry<&FigFakeActionTime>);
    PatchFunction(base(), pc::kGetPlayerMatchStats, &TranslatedEntry<&FigFakeStats>);
    // OverrideFunction returns the entry it displaced, which is kept with its address for the
    // destructor.
    for (const auto& [address, fake] :
         {std::pair{GuestAddressOf<&ForwardToSideModel>(), &TranslatedEntry<&FigFakeForward>},
          std::pair{GuestAddressOf<&PackColorFloat4>(), &TranslatedEntry<&FigFakePack>}})
        replaced_.emplace_back(address, tern::runtime::OverrideFunction(address, fake));
    PatchFunction(base(), GuestAddressOf<&UpdateSkeletonPose>(), &TranslatedEntry<&FigFakeEvaluate>);
    Fakes().stats = Alloc(kSharedRecordCount * sizeof(SharedRecord28));

    for (int32_t i = 0; i < kFigureClipCount; ++i) set1.push_back(Clip(FigureClipLength(i)));
    // Offset 4 is the second table entry, set 1, which the record selects through clipSet.
    Store32(as::kFigureClipSets + 4, ClipTable(set1));
    Store32(as::kFigureSkeleton, Skeleton(3));
    for (uint32_t i = 0; i < 3; ++i) Store32(as::kFigureBoneIndices + 4 * i, i);
    Store32(as::kFigureSideMarks, 0xFFFFFFFFu);
    Store32(as::kFigureSideMarks + 4, 0xFFFFFFFFu);

    team = New<Team>();
    team->side = 1;
    team->has_possession = 1;
    player = New<title::Player>();
    player->team = team.address();
    auto owner = New<PlayerSlot>();
    owner->player = player.address();
    Store32(kTitleAppSlotPointers, owner.address());

    auto slot = New<PlayerSlot>();
    rec = New<FigureRecord>();
    rec->playerSlot = -1;
    rec->markerSide = -1;
    rec->clipIndex = -1;
    rec->clipSet = 1;
    slot->state = rec.address();
    c = Make(slot.address());
    ClearReports();
}

FigureWorld::~FigureWorld() {
    // Restoring in reverse order leaves the oldest entry in place even if one address was
    // overridden twice.
    for (auto it = replaced_.rbegin(); it != replaced_.rend(); ++it)
        tern::runtime::OverrideFunction(it->first, it->second);
}

FigureControllerPtr FigureWorld::Make(uint32_t owner) {
    FigureControllerPtr made(CreatePresentationControllerByName(
                                 guest(), GuestPtr<char>(controller_data::kFigureControllerName), owner)
                                 .address());
    // Room past the record shows a copy that overruns it.
    made->base.slot = Slot(sizeof(PlayerFigureFrame) + 64);
    made->streakSlot = Slot(sizeof(TexturedBandFrame));
    return made;
}

}  // namespace test
