/*
 * Builds and tears down the state that rendering shares: graphics device, draw layers, slot table,
 * camera rigs, scene lights, render targets and a lock. GetRenderManager only allocates and clears
 * the record and publishes it in a global; InitRenderManager must then run to fill it. The set-up
 * order matters, because later steps use the device, the layers and the slot table made by earlier
 * ones. A part that could not be allocated is mostly kept as 0, which later steps and the teardown
 * test for. DestroyRenderManager releases the parts, frees the record and ends the singleton.
 */
#include "generated/default/render/render_manager.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/core/assert.h"
#include "generated/default/core/node_tree_table.h"
#include "generated/default/core/system_services.h"
#include "generated/default/gfx/draw_description_library.h"
#include "generated/default/gfx/graphics_device.h"
#include "generated/default/gfx/render_flags.h"
#include "generated/default/gfx/render_stopwatch.h"
#include "generated/default/gfx/textures.h"
#include "generated/default/models/camera_node.h"
#include "generated/default/models/scene_light_registry.h"
#include "generated/default/render/camera_controller.h"
#include "generated/default/render/camera_registration.h"
#include "generated/default/render/game_string.h"
#include "generated/default/render/node_effect_rig.h"
#include "generated/default/render/render_data.h"
#include "generated/default/render/render_layer.h"
#include "generated/default/render/render_manager_data.h"
#include "generated/default/render/render_slot_allocators.h"
#include "generated/default/render/render_slot_table.h"
#include "generated/default/render/team_render_data.h"
#include "generated/default/users/resource_registry.h"
#include "generated/default/users/title_lock.h"

namespace title {

using namespace render_manager_data;

namespace {

// A new layer starts with drawing on, so these two are switched off after creation. The frame
// update picks which of them draws.
constexpr uint32_t kNoDrawLayers[] = {4, 5};
// Index into the manager's layers, while kEffectRigTree below indexes its rigs; both must stay in
// range, as they are used without a check.
constexpr uint32_t kEffectRigLayer = 9;
constexpr uint32_t kEffectRigTree = 3;
constexpr uint32_t kSharedFontKeep = 1;
constexpr uint32_t kSharedFontFlags = 5;

// A console's 4:3 modes are the only narrow ones.
uint8_t ManagerDisplayIsWide(int32_t width, int32_t height) { return width * 3 > height * 4 ? 1 : 0; }

// Runs `use` with a temporary game string holding the title text at `text`.
template <class Use>
void WithTitleText(Guest& g, uint32_t text, Use use) {
    // The string lives just for the call to use and is released right after it, so the callback
    // must not keep the address it gets.
    StackBuffer local(g, sizeof(GameString));
    GuestPtr<GameString> s = local.As<GameString>();
    InitEmptyString(g, s);
    AssignStringChars(g, s, GuestPtr<char>(text), -1);
    use(s.address());
    ReleaseGameString(g, s);
}

// A layer that cannot be allocated leaves 0 in its slot. The array keeps its fixed positions, so
// the other layers retain their numbers.
void CreateManagerLayers(Guest& g, RenderManagerPtr manager) {
    for (uint32_t i = 0; i < kRenderLayerCount; ++i) {
        RenderLayerPtr layer(AllocTracked(g, sizeof(RenderLayer)));
        if (layer) ConstructRenderLayer(g, layer);
        manager->layers[i] = layer.address();
    }
    for (uint32_t i : kNoDrawLayers)
        if (RenderLayerPtr layer{manager->layers[i]}) layer->drawn = 0;
}

// Needs a slot table that is already initialised. The handle is kept in the manager because the
// teardown releases the slot through it.
void WriteInitialFrameData(Guest& g, RenderManagerPtr manager) {
    RenderSlotTablePtr table(manager->slot_table);
    if (!table) return;
    manager->frame_data_handle = AllocateManagerRenderSlot(g, table);
    // A slot without a buffer (no free slot) takes no write.
    GuestPtr<RenderManagerFrameData> data(LockRenderSlotForWrite(g, table, manager->frame_data_handle));
    if (!data) return;
    data->focusSource = 0.0f;
    data->dollyInput = 0.0f;
    data->focusRise = 0.0f;
    data->chaseMode = 0;
    // Pairs with the write lock above; the early return skips it because no buffer was locked
    // then.
    UnlockRenderSlotWrite(g, table, manager->frame_data_handle);
}

// Does nothing when the tree or the controller is missing, so a failed camera leaves its rig
// without one and the set-up carries on.
void BindToRig(Guest& g, RenderManagerPtr manager, uint32_t rig, uint32_t controller) {
    const uint32_t tree = manager->rigs[rig];
    if (tree != 0 && controller != 0) AttachNodeTreeEffect(g, NodeTreePtr(tree), controller);
}

// Gives each of four node trees its camera: 0 the free camera, 1 the match camera, 2 the fixed
// tilt camera, 3 the pad orbit camera. The layers must exist beforehand, because the effect rig on
// tree 3 is given layer 9. Tree 1 becomes the current one and tree 0 the alternate.
void SetUpCameraRigs(Guest& g, RenderManagerPtr manager) {
    GuestPtr<NodeTreeTable> table = GetNodeTreeTable(g);
    if (!table) return;
    ClearNodeTreeTable(g, table);
    // Clearing the table ends the trees it held, so addresses left from an earlier set-up are
    // dropped before new trees are made.
    for (uint32_t i = 0; i < 4; ++i) manager->rigs[i] = 0u;
    for (uint32_t i = 0; i < 4; ++i) manager->rigs[i] = CreateNodeTree(g, table);

    GuestPtr<CameraController> free_camera(AddCameraController(g, table));
    BindToRig(g, manager, 0, free_camera.address());
    if (free_camera) {
        // Three consecutive floats, 4 bytes apart; the data table supplies 0, 5 and -20 for x, y
        // and z.
        for (uint32_t i = 0; i < 3; ++i) free_camera->position[i] = LoadF32(kStartPosition + 4 * i);
        free_camera->pitch.value = LoadF32(kStartPitch);
        free_camera->yaw.value = LoadF32(kStartYaw);
    }
    table->alternate_tree = manager->rigs[0];

    const uint32_t match_camera = AddMatchCamera(g, table);
    BindToRig(g, manager, 1, match_camera);
    if (match_camera != 0) {
        WithTitleText(g, kMatchCameraSettingsPath, [&](uint32_t path) {
            LoadMatchCameraSettings(g, MatchCameraPtr(match_camera), GuestPtr<GameString>(path));
        });
    }
    BindToRig(g, manager, 2, AddFixedTiltCamera(g, table));
    BindToRig(g, manager, 3, AddPadOrbitCamera(g, table));

    NodeEffectRigPtr rig = GetNodeEffectRig(g);
    if (rig) {
        AttachNodeEffectRig(g, rig.address(), manager->rigs[kEffectRigTree]);
        SetNodeEffectRigLayer(g, rig, manager->layers[kEffectRigLayer]);
    }
    AssertMsg(g, manager->rigs[1] != 0u, kRigOneMissingMessage);
    table->current_tree = manager->rigs[1];
}

// The cameras' parameters belong to the effects, which never delete them and
// whose camera nodes leave them alone: each is deleted here, once, before the
// node-tree table deletes the effects and the nodes. The orbit camera's is
// already gone with the node effect rig.
void ReleaseCameraParameters(Guest& g, GuestPtr<NodeTreeTable> table) {
    GuestPtr<PtrArray> effects = table.At(&NodeTreeTable::slot_objects);
    if (effects->data == 0u) return;
    // Bounded by the array's count and by the table's slot limit, whichever is smaller. Empty
    // slots and effects without a parameter are passed over.
    for (uint32_t i = 0; i < uint32_t(effects->count) && i < kNodeTreeSlots; ++i) {
        GuestPtr<CameraControllerBase> effect(Load32(PtrArrayGet(g, effects, i)));
        if (!effect || effect->ramp == 0u) continue;
        const uint32_t parameter = effect->ramp;
        // Cleared before the delete, so the effect holds no pointer to a deleted parameter when
        // the table is cleared afterwards.
        effect->ramp = 0u;
        CallVirtual(g, parameter, kRampedParameterDelete, 1u);
    }
}

// Stores the target's address even when creation failed, which leaves 0 in the slot. A missing or
// empty name is no error: the target just stays unnamed.
void CreateTarget(Guest& g, RenderManagerPtr manager, uint32_t index, uint32_t width, uint32_t height) {
    GuestPtr<TextureResource> target = GfxCreateRenderTarget(g, width, height, 0, 0);
    manager->targets[index] = target.address();
    const uint32_t name = Load32(kTargetNames + 4 * index);
    if (!target || name == 0 || Load8(name) == 0) return;
    std::strncpy(target->name, reinterpret_cast<const char*>(GuestToHost(name)), sizeof(target->name) - 1);
    // strncpy adds no terminator when the name fills the space it was given, so the last byte is
    // set by hand. Longer names are cut.
    target->name[sizeof(target->name) - 1] = 0;
}

// Creates only what is missing. Targets 3 and 4 are a pair judged by target 3 alone. On a 1280 by
// 720 display, target 2 gets the full size and the pair gets 640 by 360; an odd size rounds down.
void CreateManagerTargets(Guest& g, RenderManagerPtr manager, int32_t width, int32_t height) {
    if (manager->targets[0] == 0u) CreateTarget(g, manager, 0, 512, 512);
    if (manager->targets[1] == 0u) CreateTarget(g, manager, 1, 512, 256);
    if (manager->targets[2] == 0u) CreateTarget(g, manager, 2, uint32_t(width), uint32_t(height));
    if (manager->targets[3] == 0u) {
        CreateTarget(g, manager, 3, uint32_t(width / 2), uint32_t(height / 2));
        CreateTarget(g, manager, 4, uint32_t(width / 2), uint32_t(height / 2));
    }
}

}  // namespace

// The record must be zeroed before the stopwatch is set up, since the stopwatch occupies its first
// 112 bytes. The zeros also count as "not made yet" for the targets. The match text block lies
// outside the record and is wiped as well, so constructing a manager loses its contents.
RenderManagerPtr ConstructRenderManager(Guest& g, RenderManagerPtr manager) {
    std::memset(GuestToHost(manager.address()), 0, sizeof(RenderManager));
    InitStopwatch(g, GuestPtr<RenderStopwatch>(manager.address()));
    manager->sweep_direction = 1;
    std::memset(GuestToHost(team_render_data::kMatchTextBlock), 0, team_render_data::kMatchTextBlockSize);
    return manager;
}
TITLE_FUNCTION_SYNTHETIC(ConstructRenderManager);

// The global is written after construction, and a failed allocation leaves it 0, so the next call
// tries again.
RenderManagerPtr GetRenderManager(Guest& g) {
    if (Load32(kRenderManagerGlobal) == 0) {
        RenderManagerPtr manager(AllocTracked(g, sizeof(RenderManager)));
        if (!manager) return manager;
        ConstructRenderManager(g, manager);
        Store32(kRenderManagerGlobal, manager.address());
    }
    return RenderManagerPtr(Load32(kRenderManagerGlobal));
}
TITLE_FUNCTION(0x820deab8, GetRenderManager);

void RegisterSharedRenderResource(Guest& g) {
    GuestPtr<char> path(Load32(kSharedFontPathPointer));
    const bool added = path && AddResourceKind2(g, path, kSharedFontKeep, 0, kSharedFontFlags);
    AssertMsg(g, added, kSharedFontMissingMessage, path.address());
    // Looked up only after a successful registration; otherwise the global becomes 0 and does not
    // keep an older font.
    Store32(kSharedFontGlobal, added ? FindResourceKind2(g, path) : 0u);
}
TITLE_FUNCTION_SYNTHETIC(RegisterSharedRenderResource);

void InitRenderManager(Guest& g, RenderManagerPtr manager) {
    GfxCreateDevice(g, 0);
    int32_t width = 0, height = 0;
    if (GuestPtr<SystemServices> services = GetSystemServices(g)) {
        // Two 32-bit words in guest byte order, width first and height 4 bytes later; Load32 turns
        // them into host values.
        StackBuffer words(g, 8);
        GetWordPair(g, services.address(), GuestPtr<be<uint32_t>>(words.address()),
                    GuestPtr<be<uint32_t>>(words.address() + 4));
        width = int32_t(Load32(words.address()));
        height = int32_t(Load32(words.address() + 4));
    }
    // 1280 by 720 counts as wide, since 3840 is more than 2880. 640 by 480 does not, since both
    // products are 1920, and neither does the 0 by 0 left when there are no system services.
    InitGraphicsDeviceState(g, width, height, ManagerDisplayIsWide(width, height));
    // The draw descriptions every later step and frame look up by name.
    if (DrawDescriptionLibraryPtr library{AllocTracked(g, sizeof(DrawDescriptionLibrary))}) {
        ConstructDrawDescriptionLibrary(g, library);
        LoadDrawDescriptionLibrary(g, library);
    }
    GfxResetDeviceState(g);
    RegisterSharedRenderResource(g);
    CreateManagerLayers(g, manager);
    manager->initialised = 1;
    manager->sweep_direction = 1;

    RenderSlotTablePtr table(AllocTracked(g, sizeof(RenderSlotTable)));
    // Stored even when it is 0; the frame data step and the teardown check it.
    manager->slot_table = table.address();
    if (table) InitRenderSlotTable(g, table);
    WriteInitialFrameData(g, manager);

    SetUpCameraRigs(g, manager);
    if (SceneLightRegistryPtr registry = GetSceneLightRegistry(g)) {
        WithTitleText(g, kTransformTreePath,
                      [&](uint32_t path) { LoadSceneTransformTrees(g, registry, path); });
    }
    CreateManagerTargets(g, manager, width, height);
    manager->lock = CreateLock(g);
}
TITLE_FUNCTION(0x820df2c8, InitRenderManager);

// The effect rig goes first, then the camera parameters, then the node trees that carry the
// cameras. Targets and draw descriptions are released while the graphics device still exists, and
// the record itself is freed last, so the caller's pointer is invalid on return.
void DestroyRenderManager(Guest& g, RenderManagerPtr manager) {
    if (NodeEffectRigPtr rig{Load32(kNodeEffectRigGlobal)}) {
        DestroyNodeEffectRig(g, rig);
        FreeTracked(g, rig.address());
    }
    if (GuestPtr<NodeTreeTable> table = GetNodeTreeTable(g)) {
        ReleaseCameraParameters(g, table);
        ClearNodeTreeTable(g, table);
    }
    DestroyNodeTreeTable(g);

    RenderSlotTablePtr table(manager->slot_table);
    // The slot must go back while its table is still alive; the table is destroyed a few lines
    // below.
    if (table) ReleaseRenderSlot(g, table, manager->frame_data_handle);
    manager->frame_data_handle = 0u;
    AssertMsg(g, manager->initialised != 0, render_data::kManagerNotInitialisedMessage);
    manager->initialised = 0;
    if (table) {
        DestroyRenderSlotTable(g, table);
        FreeTracked(g, table.address());
    }
    manager->slot_table = 0u;

    if (SceneLightRegistryPtr registry = ExistingSceneLightRegistry()) {
        DestroySceneLightRegistry(g, registry);
        FreeTracked(g, registry.address());
        Store32(models_data::kSceneLightRegistryGlobal, 0);
    }
    DestroyLock(g, manager->lock);
    manager->lock = 0u;

    // The index is signed because the loop counts down past 0; an unsigned one would wrap and
    // never end.
    for (int32_t i = 4; i >= 0; --i) {
        const uint32_t target = manager->targets[i];
        if (target == 0) continue;
        CallVirtual(g, target, 0);
        CallVirtual(g, target, 1, 1u);
        manager->targets[i] = 0u;
    }
    if (DrawDescriptionLibraryPtr library = TheDrawDescriptionLibrary()) {
        ReleaseAllDrawDescriptions(g, library);
        ShutdownDrawDescriptionLibrary(g, library);
        FreeTracked(g, library.address());
    }
    for (uint32_t i = 0; i < kRenderLayerCount; ++i) {
        const uint32_t layer = manager->layers[i];
        if (layer == 0) continue;
        // Slot 0 leads to DeleteRenderLayer, and the flag 1 makes it free the layer too. Objects
        // still attached are reported there.
        CallVirtual(g, layer, kRenderLayerDeleteSlot, 1u);
        manager->layers[i] = 0u;
    }
    DestroyGraphicsDevice(g);
    // Cleared only if it names this manager, so that another registered one survives. After that,
    // GetRenderManager builds a new record.
    if (Load32(kRenderManagerGlobal) == manager.address()) Store32(kRenderManagerGlobal, 0);
    FreeTracked(g, manager.address());
}
TITLE_FUNCTION(0x820deb10, DestroyRenderManager);

}  // namespace title
