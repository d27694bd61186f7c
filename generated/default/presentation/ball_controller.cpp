/*
 * Turns the ball's simulated state into what is drawn. Each update projects the position along the
 * velocity, records the render point in a three-entry ring, publishes to render slots and then
 * drives the trail effect. Court coordinates (x, y, height) become render coordinates (x, height,
 * -y) for the ring, the model and the trail, while the scene focus is computed from court
 * coordinates. Without a render manager or slot table the slot writes are skipped, but ring and
 * trail still advance. The trail is switched before it is fed, because switching may drop or
 * replace the object that feeding uses.
 */
#include "generated/default/presentation/ball_controller.h"

#include "generated/default/core/assert.h"
#include "generated/default/core/float_convert.h"
#include "generated/default/core/math_matrix.h"
#include "generated/default/effects/timed_object.h"
#include "generated/default/effects/timed_object_array.h"
#include "generated/default/gfx/title_clock.h"
#include "generated/default/match/match_accessors.h"
#include "generated/default/match/match_record.h"
#include "generated/default/presentation/controller_data.h"
#include "generated/default/presentation/controller_tuning.h"
#include "generated/default/presentation/presentation_animation.h"
#include "generated/default/render/camera_data.h"
#include "generated/default/render/objects/model_render_object.h"
#include "generated/default/render/objects/placed_model_object.h"
#include "generated/default/render/render_manager.h"
#include "generated/default/scenes/match_session.h"
#include "generated/default/sim/ball_record.h"

namespace title {

using namespace controller_tuning;

BallControllerPtr ConstructBallController(Guest& g, BallControllerPtr c, uint32_t owner) {
    ConstructPresentationController(g, c.At(&BallController::base));
    c->base.vtable = controller_data::kBallControllerVtable;
    // With no owner the record stays 0, and UpdateBallController then returns before touching
    // anything.
    c->court = owner ? uint32_t(GuestPtr<MatchSession>(owner)->ball_state) : 0u;
    for (auto& point : c->ring)
        for (auto& v : point) v = 0.0f;
    c->ringIndex = -1;
    c->secondSlot = 0u;
    // SwitchTrail starts a trail only while this is negative, so the value loaded here decides
    // whether the first receiver can get one.
    c->trailTimer = LoadF32(controller_data::kUnsetTimer);
    c->trail = 0u;
    c->trailTime = 0.0f;
    for (uint32_t i = 0; i < 4; ++i) c->trailLast[i] = c->trailPrev[i] = 0.0f;
    // Both definitions are looked up by name once and kept as indices; a negative index means the
    // name was not found, which the assert below reports.
    c->trailDefA = CallGuest<int32_t>(g, GuestAddressOf<&FindTimedObjectDefinition>(),
                                      controller_data::kBallTrailDefNameA);
    c->trailDefB = CallGuest<int32_t>(g, GuestAddressOf<&FindTimedObjectDefinition>(),
                                      controller_data::kBallTrailDefNameB);
    AssertMsg(g, int32_t(c->trailDefA) >= 0 && int32_t(c->trailDefB) >= 0,
              controller_data::kTrailDefMissingMessage);
    return c;
}
TITLE_FUNCTION_SYNTHETIC(ConstructBallController);

// Adding 2 modulo 3 steps back one entry in the ring: newest 0 gives 2, newest 2 gives 1. The
// result is a guest address, with 16 bytes for each four-float entry.
uint32_t PreviousBallRingEntry(BallControllerPtr c) {
    // Signed remainder: before the first update the index is -1 and this names entry 1.
    const int32_t index = (int32_t(c->ringIndex) + 2) % 3;
    return c.At(&BallController::ring).address() + uint32_t(index) * 16;
}

namespace {

struct Point {
    float x, y, z, w;
};

void StorePoint(be<float> (&out)[4], const Point& p) {
    out[0] = p.x;
    out[1] = p.y;
    out[2] = p.z;
    out[3] = p.w;
}

Point LoadPoint(const be<float> (&in)[4]) { return {in[0], in[1], in[2], in[3]}; }

void WriteOwnSlot(Guest& g, RenderSlotTablePtr table, BallControllerPtr c, GuestPtr<BallState> court,
                  const Point& r) {
    const uint32_t handle = c->base.slot;
    const GuestPtr<PlacedModelFrame> frame(LockRenderSlotForWrite(g, table, handle));
    // A refused lock gives 0; there is then nothing to write and nothing to unlock.
    if (!frame) return;
    MatrixSetTransform(g, frame.At(&PlacedModelFrame::world), MatrixModeTranslate, r.x, r.y, r.z);
    frame->visible = court->free_in_play;
    UnlockRenderSlotWrite(g, table, handle);
}

// Chooses the focus inputs from the ball's presentation mode, then lets the presentation gate
// override whether and how they apply. Some modes follow the current court position, others the
// projected one in `ahead`.
void WriteSceneFocus(Guest& g, RenderManagerPtr manager, RenderSlotTablePtr table, GuestPtr<BallState> court,
                     const float ahead[3], float dt) {
    const uint32_t handle = manager->frame_data_handle;
    const GuestPtr<RenderManagerFrameData> focus(LockRenderSlotForWrite(g, table, handle));
    if (!focus) return;
    const GuestPtr<Match> match(Load32(kTitleAppMatch));
    // Without a match both values are 0, so modes 2 to 5 put the focus source at 0 and the default
    // mode takes the negative end.
    const float d0 = match ? GetFloat52(g, match) : 0.0f;
    const float d1 = match ? GetFloat56(g, match) : 0.0f;
    const float x = court->position[0], y = court->position[1];
    const float px = ahead[0], py = ahead[1];
    const float court_length = LoadF32(kBallCourtLength);
    const float along = LoadF32(kBallFocusXFactor) * court_length;
    const float across = LoadF32(kBallFocusZFactor) * py;
    const int32_t state = court->presentation_mode;

    focus->keepView = 1;
    focus->chaseMode = state;
    switch (state) {
        case 1:
            focus->focusSource = x;
            focus->dollyInput = -y;
            break;
        case 2:
            focus->focusSource = along * d0;
            focus->dollyInput = -y;
            break;
        case 3:
        case 4:
            focus->focusSource = along * d0;
            focus->dollyInput = across;
            focus->focusRise = LoadF32(state == 3 ? kBallFocusHeight3 : kBallFocusHeight4);
            break;
        case 5:
            focus->focusSource = along * d1;
            focus->dollyInput = across;
            break;
        case -1:
        case 6:
            focus->focusSource = LoadF32(kBallFocusCentreFactor) * px;
            focus->dollyInput = across;
            break;
        default: {
            // A quarter of the way toward the attacked end, in whole units.
            const float s = d0 > 0.0f ? 1.0f : -1.0f;
            // With s * court_length at 40 and px at 10, k is 30, 30 / 4 gives 7 and the focus
            // source becomes 17. Integer division drops the fraction toward zero, so -30 gives -7.
            const int32_t k = SaturateToInt32(s * court_length - px);
            focus->focusSource = px + float(k / 4);
            focus->dollyInput = across;
            StoreF32(kFocusResetValue, 0.0f);
            break;
        }
    }
    // Gate 2 zeroes focusGate, gate 0 withdraws the keepView set above and leaves focusGate as it
    // was, and other values pass dt on. This has to follow the keepView assignment.
    const int32_t gate = int32_t(LoadShared32(camera_data::kMatchPresentationGate));
    if (gate == 2)
        focus->focusGate = 0.0f;
    else if (gate == 0)
        focus->keepView = 0;
    else
        focus->focusGate = dt;
    UnlockRenderSlotWrite(g, table, handle);
}

void DropTrail(Guest& g, BallControllerPtr c) {
    if (const uint32_t trail = c->trail) CallGuest(g, GuestAddressOf<&UnlinkTimedObject>(), trail);
    // Clearing the field keeps FeedTrail from updating an object that has been unlinked.
    c->trail = 0u;
}

// Makes one attempt at a trail for each spell with a receiver. Losing the receiver sets the timer
// to -1, which arms the next attempt; having one sets it to 1, which blocks further attempts.
void SwitchTrail(Guest& g, BallControllerPtr c, GuestPtr<BallState> court, const Point& r) {
    if (court->has_receiver == 0) {
        c->trailTimer = -1.0f;
        DropTrail(g, c);
        return;
    }
    if (float(c->trailTimer) >= 0.0f) return;
    // Set before the distance test, so a receiver that is too near at first gets no trail later in
    // the same spell, even if the gap grows.
    c->trailTimer = 1.0f;
    DropTrail(g, c);
    const float dx = r.x - float(court->receiver_position[0]);
    const float dy = r.y - float(court->receiver_position[2]);
    // The receiver's court y is negated to match render z. A receiver at y 5 lies at z -5, so a
    // ball at z -2 gives dz 3.
    const float dz = r.z - -float(court->receiver_position[1]);
    const float reach = LoadF32(kBallTrailSpawnDistance);
    // Compares squares to avoid a square root: offsets 3, 0 and 4 give 25, which passes a reach of
    // 4 but not one of 5. An equal distance does not pass.
    if (!(dx * dx + dy * dy + dz * dz > reach * reach)) return;
    const float now = float(ReadTimerSeconds(g));
    c->trailTime = now;
    // Both points start at the ball, so FeedTrail, called right after, measures no movement rather
    // than a jump from an older trail.
    StorePoint(c->trailLast, r);
    StorePoint(c->trailPrev, r);
    StackBuffer vectors(g, 8 * sizeof(float));
    const GuestPtr<be<float>> position(vectors.address());
    const GuestPtr<be<float>> orientation(vectors.address() + 16);
    position[0] = r.x;
    position[1] = r.y;
    position[2] = r.z;
    position[3] = r.w;
    orientation[3] = 1.0f;
    const int32_t definition = court->receiver_on_side0 ? int32_t(c->trailDefA) : int32_t(c->trailDefB);
    c->trail = CallGuest<uint32_t>(g, GuestAddressOf<&CreateTimedObject>(), definition, position.address(),
                                   orientation.address(), now, LoadF32(kBallTrailSpawnParam));
}

// Runs one update behind: it emits samples from the last emitted point to the previous render
// point, and `r` is only stored for the next call.
void FeedTrail(Guest& g, BallControllerPtr c, const Point& r) {
    const uint32_t trail_address = c->trail;
    if (!trail_address) return;
    const GuestPtr<TimedObjectBase> trail(trail_address);
    const float now = float(ReadTimerSeconds(g));
    const Point last = LoadPoint(c->trailLast), prev = LoadPoint(c->trailPrev);
    const float dx = prev.x - last.x, dy = prev.y - last.y, dz = prev.z - last.z;
    // The squared distance is compared with the constant directly, so kBallTrailMove is in squared
    // units.
    if (dx * dx + dy * dy + dz * dz > LoadF32(kBallTrailMove)) {
        const int32_t n = int32_t(Load32(kBallTrailSamples));
        if (n > 0) {
            const float count = float(n);
            // With 4 samples, a move in x from 0 to 8 steps by 2 and emits 2, 4, 6 and 8; the time
            // is divided the same way.
            const float sx = dx / count, sy = dy / count, sz = dz / count;
            const float st = (now - float(c->trailTime)) / count;
            Point p = last;
            float t = c->trailTime;
            for (int32_t i = 0; i < n; ++i) {
                p.x = p.x + sx;
                p.y = p.y + sy;
                p.z = p.z + sz;
                t = t + st;
                trail->position[0] = p.x;
                trail->position[1] = p.y;
                trail->position[2] = p.z;
                trail->position[3] = last.w;
                // The object is updated once per sample with that sample's own time, so a fast
                // ball leaves spaced points instead of one jump.
                CallVirtual<int32_t>(g, trail_address, kTimedObjectUpdateSlot, t);
            }
            c->trailTime = t;
            StorePoint(c->trailLast, p);
        }
    } else {
        // A short move emits nothing but still brings time and position forward, so the idle time
        // is not spread over the next samples.
        c->trailTime = now;
        StorePoint(c->trailLast, prev);
        StorePoint(trail->position, prev);
    }
    StorePoint(c->trailPrev, r);
}

}  // namespace

void UpdateBallController(Guest& g, BallControllerPtr c, float phase, float dt) {
    const GuestPtr<BallState> court(c->court);
    if (!court) return;
    // A position of 10 with velocity 4 and phase 0.5 projects to 12.
    const float ahead[3] = {court->position[0] + court->velocity[0] * phase,
                            court->position[1] + court->velocity[1] * phase,
                            court->position[2] + court->velocity[2] * phase};
    const Point r{ahead[0], ahead[2], -ahead[1], 1.0f};

    if (int32_t(c->ringIndex) == -1) {
        // Filling all three entries gives PreviousBallRingEntry a real point from the first update
        // on, not the zeros of construction.
        for (auto& entry : c->ring) StorePoint(entry, r);
        c->ringIndex = 0;
    } else {
        const int32_t index = (int32_t(c->ringIndex) + 1) % 3;
        c->ringIndex = index;
        StorePoint(c->ring[index], r);
    }

    const RenderManagerPtr manager = GetRenderManager(g);
    const RenderSlotTablePtr table = ObjectSlotTable(g);
    if (manager && table) {
        // The model is placed only at gate 1, whereas the focus is written at any gate because
        // WriteSceneFocus handles the gate itself.
        if (int32_t(LoadShared32(camera_data::kMatchPresentationGate)) == 1)
            WriteOwnSlot(g, table, c, court, r);
        WriteSceneFocus(g, manager, table, court, ahead, dt);
        const uint32_t second = c->secondSlot;
        // No field is written here; the slot is only locked and released, and the unlock is made
        // only if the lock gave a record.
        if (LockRenderSlotForWrite(g, table, second)) UnlockRenderSlotWrite(g, table, second);
    }

    SwitchTrail(g, c, court, r);
    FeedTrail(g, c, r);
}
TITLE_FUNCTION_SYNTHETIC(UpdateBallController);

}  // namespace title
