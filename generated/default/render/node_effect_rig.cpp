/*
 * Builds, hands out and tears down a single rig object, and swaps the camera tree it is bound to.
 * GetNodeEffectRig creates the rig on first use and keeps it in a global, which
 * DestroyNodeEffectRig clears again. AttachNodeEffectRig does the binding: it takes the ramped
 * parameter away from an orbit effect on the old and on the new tree, then gives the new one a
 * freshly allocated quad and tuned ramps. The rig's own quad is embedded in it and drives its
 * transform node, whereas the quad given to an orbit effect is a separate allocation.
 */
#include "generated/default/render/node_effect_rig.h"

#include <cstring>

#include "generated/default/core/alloc.h"
#include "generated/default/models/ramped_value.h"
#include "generated/default/models/transform_node.h"
#include "generated/default/render/render_manager_data.h"

namespace title {

using namespace render_manager_data;

namespace {

constexpr uint32_t kEffectParameterOffset = 4;
constexpr uint32_t kEffectKindOffset = 12;
constexpr uint32_t kOrbitEffectKind = 1;
constexpr uint32_t kEffectSetRampSlot = 2;
constexpr uint32_t kEffectDollyOffset = 84;
constexpr uint32_t kTreeRootControllerOffset = 12;
constexpr uint32_t kFindDrawDescriptionEntry = 0x82120a08;

// Each field is the address of a float, not the float itself. Only `lower` and `upper` may be 0;
// the other four are loaded without a check.
struct RigRampFloats {
    uint32_t value, limit, acceleration, deceleration, lower, upper;  // 0: keep the default
};

// A ramped value from its defaults with the given title floats, copied to `to`.
void RigBuildRamp(Guest& g, uint32_t to, const RigRampFloats& f) {
    StackBuffer local(g, sizeof(RampedValue));
    RampedValuePtr ramp = local.As<RampedValue>();
    InitRampedValue(g, ramp);
    ramp->value = LoadF32(f.value);
    ramp->speed_limit = LoadF32(f.limit);
    ramp->acceleration = LoadF32(f.acceleration);
    ramp->deceleration = LoadF32(f.deceleration);
    if (f.lower) ramp->lower_bound = LoadF32(f.lower);
    if (f.upper) ramp->upper_bound = LoadF32(f.upper);
    std::memcpy(GuestToHost(to), GuestToHost(ramp.address()), sizeof(RampedValue));
}

uint32_t RigFindDescription(Guest& g, uint32_t name, uint32_t format) {
    const uint32_t library = Load32(kDrawDescriptionLibraryGlobal);
    if (library == 0) return 0;
    return CallGuest<uint32_t>(g, kFindDrawDescriptionEntry, library, name, format);
}

bool IsOrbitEffect(uint32_t effect) {
    return effect != 0 && Load32(effect + kEffectKindOffset) == kOrbitEffectKind;
}

// Deletes the orbit effect's ramped parameter and forgets it on both sides, so
// that neither the effect nor the tree's root can reach the freed block.
void DropOrbitParameter(Guest& g, uint32_t tree, uint32_t effect) {
    const uint32_t parameter = Load32(effect + kEffectParameterOffset);
    if (parameter == 0) return;
    CallVirtual(g, parameter, 0, 1u);
    Store32(effect + kEffectParameterOffset, 0);
    // The root may hold a different controller, which is not this block and therefore stays.
    if (Load32(tree + kTreeRootControllerOffset) == parameter) Store32(tree + kTreeRootControllerOffset, 0);
}

}  // namespace

NodeEffectRigPtr ConstructNodeEffectRig(Guest& g, NodeEffectRigPtr rig) {
    // Zeroing leaves boundTree at 0, so the first attach finds no old tree to release.
    std::memset(GuestToHost(rig.address()), 0, sizeof(NodeEffectRig));
    rig->entryTable = AllocTracked(g, 4 * kNodeEffectRigEntries);
    rig->entryCount = kNodeEffectRigEntries;
    ConstructTransformNode(g, rig.At(&NodeEffectRig::transformNode).address());
    ConstructRampedQuad(g, rig.At(&NodeEffectRig::quad));
    const uint32_t distance = rig.At(&NodeEffectRig::quad).address() + offsetof(RampedQuad, distance);
    RigBuildRamp(g, distance,
                 {kRigValue, kRigLimit, kRampAcceleration, kRampDeceleration, kFloatOne, kRigUpper});
    // Offset 104 lies in the embedded node, at 96 + 8, and receives the address of the quad inside
    // this same allocation, so the rig must not be moved or copied bytewise.
    Store32(rig.address() + kNodeEffectRigControllerOffset, rig.At(&NodeEffectRig::quad).address());
    rig->descriptions[0] = RigFindDescription(g, kRigDescriptionA, 5);
    rig->descriptions[1] = RigFindDescription(g, kRigDescriptionB, 0x800d);
    rig->descriptions[2] = RigFindDescription(g, kRigDescriptionC, 0x780b);
    return rig;
}
TITLE_FUNCTION(0x820e8918, ConstructNodeEffectRig);

NodeEffectRigPtr GetNodeEffectRig(Guest& g) {
    if (Load32(kNodeEffectRigGlobal) == 0) {
        NodeEffectRigPtr rig(AllocTracked(g, sizeof(NodeEffectRig)));
        if (rig) ConstructNodeEffectRig(g, rig);
        // A failed allocation stores 0 here, so the next call tries again.
        Store32(kNodeEffectRigGlobal, rig.address());
    }
    return NodeEffectRigPtr(Load32(kNodeEffectRigGlobal));
}
TITLE_FUNCTION(0x820e8ae0, GetNodeEffectRig);

void SetNodeEffectRigLayer(Guest&, NodeEffectRigPtr rig, uint32_t layer) { rig->layer = layer; }
TITLE_FUNCTION_SYNTHETIC(SetNodeEffectRigLayer);

void DestroyNodeEffectRig(Guest& g, NodeEffectRigPtr rig) {
    // boundTree is the rig's first word, so the rig's address doubles as the slot. Attaching 0
    // releases the old tree's orbit parameter.
    AttachNodeEffectRig(g, rig.address(), 0);
    // The node is cut loose from the quad before either is destroyed, because the quad goes first.
    Store32(rig.address() + kNodeEffectRigControllerOffset, 0);
    Store32(kNodeEffectRigGlobal, 0);
    DestroyRampedQuad(g, rig.At(&NodeEffectRig::quad));
    DestroyTransformNode(g, rig.At(&NodeEffectRig::transformNode).address());
    FreeTracked(g, rig->entryTable);
    rig->entryTable = 0u;
}
TITLE_FUNCTION(0x820e8a88, DestroyNodeEffectRig);

void AttachNodeEffectRig(Guest& g, uint32_t slot, uint32_t tree) {
    const uint32_t old_tree = Load32(slot);
    if (old_tree != 0) {
        const uint32_t old_effect = Load32(old_tree);
        if (IsOrbitEffect(old_effect)) DropOrbitParameter(g, old_tree, old_effect);
    }
    Store32(slot, tree);
    if (tree == 0) return;
    const uint32_t effect = Load32(tree);
    if (!IsOrbitEffect(effect)) return;
    // A parameter the new effect already carries is deleted before it is replaced. When the same
    // tree is attached again, the first drop has zeroed the word and this one returns early.
    DropOrbitParameter(g, tree, effect);

    const uint32_t quad = AllocTracked(g, sizeof(RampedQuad));
    if (quad != 0) ConstructRampedQuad(g, RampedQuadPtr(quad));
    CallVirtual(g, effect, kEffectSetRampSlot, quad);
    // The tree's root refers to the camera's ramp object, which the effect
    // side owns: the next hand-over above, or the render manager's teardown,
    // deletes it.
    if (quad != 0 && Load32(tree + kTreeRootControllerOffset) == 0)
        Store32(tree + kTreeRootControllerOffset, quad);
    if (quad != 0) {
        RigBuildRamp(g, quad + offsetof(RampedTriple, angle_x),
                     {kFloatZero, kOrbitQuadLimit, kRampAcceleration, kOrbitQuadDeceleration, kFloatMinusOne,
                      kFloatOne});
    }
    // The dolly ramp sits inside the effect, so it is set even when the quad allocation failed.
    RigBuildRamp(g, effect + kEffectDollyOffset,
                 {kOrbitDollyValue, kOrbitDollyLimit, kOrbitAcceleration, kRampDeceleration,
                  kRampAcceleration, kOrbitDollyUpper});
    // Both bounds are passed as 0 here, so those from InitRampedValue stay in place.
    if (quad != 0) {
        RigBuildRamp(g, quad + offsetof(RampedTriple, angle_y),
                     {kFloatZero, kOrbitSecondLimit, kOrbitAcceleration, kRampDeceleration, 0, 0});
    }
}
TITLE_FUNCTION(0x820e8730, AttachNodeEffectRig);

}  // namespace title
