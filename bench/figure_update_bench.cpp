// The match presentation's frame with ten on-court figures of 130 bones, each
// animating, posing, writing its 8 KB record and its streak, with the match
// running in mode 1 and every streak shown.

#include <benchmark/benchmark.h>

#include <cstring>

#include "generated/default/app/figure_record.h"
#include "generated/default/app/pointer_array.h"
#include "generated/default/core/math_matrix.h"
#include "generated/default/image_info.h"
#include "generated/default/match/match_record.h"
#include "generated/default/models/animation_clip.h"
#include "generated/default/models/skeleton_definition.h"
#include "generated/default/presentation/animation_sets.h"
#include "generated/default/presentation/controller_base.h"
#include "generated/default/presentation/controller_classes.h"
#include "generated/default/presentation/controller_data.h"
#include "generated/default/presentation/match_presentation_update.h"
#include "generated/default/render/camera_data.h"
#include "generated/default/render/model_object_frames.h"
#include "generated/default/render/objects/textured_band_object.h"
#include "generated/default/render/render_layer.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/render/render_manager_data.h"
#include "generated/default/render/render_slot_table.h"
#include "generated/default/sdk/crt/crt_heap.h"
#include "generated/default/sim/player_record.h"
#include "generated/default/sim/team_record.h"
#include "generated/default/snapshots/play_state.h"
#include "generated/default/title_data.h"
#include "generated/default/users/title_lock.h"
#include "runtime/cpu/function_table.h"
#include "runtime/kernel/guest_thread_state.h"
#include "runtime/memory/guest_heap.h"
#include "runtime/memory/guest_layout.h"
#include "runtime/memory/guest_memory.h"

namespace {

using namespace title;

// The three bone indices stored below, up to 90, must stay under this count.
constexpr int32_t kBones = 130;
// Five figures go to each of two teams by i / 5, so a count above ten would index past the teams
// array.
constexpr int kFigures = 10;

// Builds by hand the state that UpdateMatchPresentation reads: render manager, match, skeleton,
// clips, teams and ten figures. Objects refer to each other by guest address, and the title's
// functions find the roots through globals written with Store32.
struct World {
    tern::memory::Memory memory;
    tern::memory::GuestHeap heap{memory, tern::memory::kHeapBase, 0x08000000};
    tern::kernel::GuestThreadState thread{memory};
    Guest g{thread.context(), memory.base()};

    // Allocates one zeroed T. The constructor depends on the zeroing: it sets only the fields the
    // frame needs to be non-zero and leaves the others as they are.
    template <class T>
    GuestPtr<T> New() {
        const uint32_t a = heap.Alloc(sizeof(T));
        std::memset(GuestToHost(a), 0, sizeof(T));
        return GuestPtr<T>(a);
    }

    World() {
        // The image range is committed first, as the title's globals live there and the Store32
        // calls below write to them.
        memory.Commit(tern::memory::kImageBase, tern::memory::kImageSize);
        thread.MakeCurrent();
        PPCImageInfo info = MakeImageInfo();
        tern::runtime::InstallFunctionTable(info, memory);
        WriteTitleData(memory);
        crt::InstallHeap(&heap);

        // The table and the layers are set up by the title's own functions instead of New. The
        // table must be ready before the figures take slots from it at the end.
        auto table = RenderSlotTablePtr(heap.Alloc(sizeof(RenderSlotTable)));
        InitRenderSlotTable(g, table);
        auto manager = New<RenderManager>();
        manager->slot_table = table.address();
        manager->lock = CreateLock(g);
        for (uint32_t i = 0; i < kRenderLayerCount; ++i) {
            RenderLayerPtr layer(heap.Alloc(sizeof(RenderLayer)));
            ConstructRenderLayer(g, layer);
            manager->layers[i] = layer.address();
        }
        manager->initialised = 1;
        // The manager is published once its table, lock and layers are in place.
        Store32(render_manager_data::kRenderManagerGlobal, manager.address());
        Store32(camera_data::kMatchPresentationGate, 1);

        auto match = New<Match>();
        match->ready = 1;
        match->play_state = New<PlayState>().address();
        match->attack_direction = 1.0f;
        // Both globals get the same match, so code that reads either one sees the same state.
        Store32(kTitleAppMatch, match.address());
        Store32(kCurrentMatch, match.address());

        // A chain of 130 bones and one clip set whose clips all run 2 s.
        auto skeleton = New<SkeletonDefinition>();
        skeleton->boneCount = uint32_t(kBones);
        auto rest = New<Matrix44>();
        // Steps of five hit elements 0, 5, 10 and 15, the diagonal, which makes an identity
        // matrix; element 13 then adds a small offset, so that the bones do not all coincide.
        for (uint32_t i = 0; i < 16; i += 5) rest->m[i] = 1.0f;
        rest->m[13] = 0.01f;
        const uint32_t defs = heap.Alloc(sizeof(BoneDefinition) * kBones);
        std::memset(GuestToHost(defs), 0, sizeof(BoneDefinition) * kBones);
        for (int32_t i = 0; i < kBones; ++i) {
            GuestPtr<BoneDefinition> bone(defs + sizeof(BoneDefinition) * uint32_t(i));
            // Bone 0 gets parent -1 and is the root; each later bone hangs on the one before it.
            // Parents therefore come before their children in the array, and the chain is as deep
            // as 130 bones allow.
            bone->parent = i - 1;
            // All bones share one rest matrix, so a change to it moves every joint.
            bone->rest = rest.address();
            bone->matrixKind = 4;
        }
        skeleton->bones = defs;
        Store32(animation_sets::kFigureSkeleton, skeleton.address());
        // One clip with a single transform channel stands behind every clip index of every set.
        // Whatever clipSet and clipIndex a figure asks for, it finds a valid clip of the same
        // length.
        auto clip = New<AnimationClip>();
        auto channel = New<AnimationChannel>();
        channel->kind = kChannelTransform;
        channel->length = 2.0f;
        clip->channelCount = 1;
        clip->channels = channel.address();
        auto clips = New<PointerArray>();
        InitPointerArray(g, clips, animation_sets::kFigureClipsPerSet);
        for (int32_t i = 0; i < animation_sets::kFigureClipsPerSet; ++i)
            SetPointerArrayAt(g, clips, i, clip.address());
        for (uint32_t set = 0; set < animation_sets::kFigureClipSetCount; ++set)
            Store32(animation_sets::kFigureClipSets + 4 * set, clips.address());
        // Stores bones 10, 50 and 90, spread along the chain.
        for (uint32_t i = 0; i < 3; ++i) Store32(animation_sets::kFigureBoneIndices + 4 * i, 10 + 40 * i);

        // Side 0 holds the ball.
        GuestPtr<Team> teams[2] = {New<Team>(), New<Team>()};
        for (int32_t side = 0; side < 2; ++side) {
            teams[side]->side = side;
            teams[side]->has_possession = side == 0 ? 1 : 0;
            teams[side]->match = match.address();
            teams[side]->opponent = teams[1 - side].address();
        }
        match->team0 = teams[0].address();
        match->team1 = teams[1].address();

        // The list is made before the controllers that the loop creates.
        CreatePresentationControllerList(g);
        for (int i = 0; i < kFigures; ++i) {
            auto player = New<Player>();
            // Figures 0 to 4 join team 0, which has the ball, and 5 to 9 join team 1.
            player->team = teams[i / 5].address();
            player->byte0 = 1;
            auto controller = New<PlayerController>();
            controller->move_first_phase_time = 1.0f;  // an action under way: the streaks show
            player->controller = controller.address();
            auto slot = New<PlayerSlot>();
            slot->player = player.address();
            auto rec = New<FigureRecord>();
            // The figures stand one unit apart along x, each with a velocity of 1 in x.
            rec->x = float(i);
            rec->vx = 1.0f;
            rec->playerSlot = i;
            // Figures 0 and 1 carry the markers of sides 0 and 1, although both play for team 0;
            // the others get -1.
            rec->markerSide = i < 2 ? i : -1;
            rec->clipIndex = i;
            rec->clipRate = 1.0f;
            // Ten figures over five sets: figures 2 and 7 both use set 2, but with clip indices 2
            // and 7.
            rec->clipSet = i % 5;
            rec->showAnchor = i == 3 ? 1 : 0;
            // The controller is created with the slot's address, so the slot has to lead to its
            // player and record by then.
            slot->state = rec.address();
            Store32(kTitleAppSlotPointers + 4 * uint32_t(i), slot.address());
            FigureControllerPtr c(
                CreatePresentationControllerByName(g, GuestPtr<char>(controller_data::kFigureControllerName),
                                                   slot.address())
                    .address());
            // Each figure takes two render slots, one for its model frame and one for its streak,
            // each sized for its own frame type. Ten figures take 20 slots from the table.
            c->base.slot = AllocateRenderSlot(g, table, sizeof(PlayerFigureFrame));
            c->streakSlot = AllocateRenderSlot(g, table, sizeof(TexturedBandFrame));
        }
    }
    // The guest objects are not freed one by one; they go with the memory they lie in.
    ~World() { crt::InstallHeap(nullptr); }
};

void BM_MatchPresentationFrameWithTenFigures(benchmark::State& state) {
    World w;
    // The world carries over between iterations, each one moving it on by 1/60 s, so 120
    // iterations cover the 2 s of a clip at rate 1.
    for (auto _ : state) UpdateMatchPresentation(w.g, 1.0f / 60.0f);
    // Counts figures, not frames: a frame of 100 microseconds is reported as 100000 items per
    // second.
    state.SetItemsProcessed(int64_t(state.iterations()) * kFigures);
}
BENCHMARK(BM_MatchPresentationFrameWithTenFigures)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
