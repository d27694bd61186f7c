/*
 * Checks how ramped triples and quads turn their angles, translation, distance and offsets into a
 * 4x4 matrix, which fields survive a file, and how deletion behaves. The tests construct objects
 * in guest memory, set fields directly, then go through the vtable slots for apply, write, read
 * and delete; a second apply in each matrix test calls the function directly. Translation sits in
 * row 3, elements 12 to 14. Expected rotations come from the core's own matrix routines, so floats
 * are compared exactly. The file tests close the written stream before reading it into a freshly
 * constructed object.
 */
#include "generated/default/models/ramped_transform.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "generated/default/core/services_data.h"
#include "generated/default/models/models_data.h"
#include "tests/models/serializer_fixture.h"

namespace {

using namespace title;

class RampedTransforms : public test::SerializerFixture {
  protected:
    RampedTriplePtr NewTriple() { return ConstructRampedTriple(guest(), New<RampedTriple>()); }
    RampedQuadPtr NewQuad() { return ConstructRampedQuad(guest(), New<RampedQuad>()); }
    MatrixPtr NewMatrix() {
        auto m = New<Matrix44>();
        for (auto& e : m->m) e = 99.0f;  // stale contents that Apply must replace
        return m;
    }
    static std::array<float, 16> Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
    // Rot X(x) x Rot Y(y) from the core's matrix routines.
    std::array<float, 16> Rotation(float x, float y) {
        // The x rotation is the left operand, so a row vector turns about x first and then about
        // y. Swapping the operands gives a different matrix for general angles.
        auto rx = New<Matrix44>(), ry = New<Matrix44>(), out = New<Matrix44>();
        MatrixSetTransform(guest(), rx, MatrixModeRotateX, x, 0, 0);
        MatrixSetTransform(guest(), ry, MatrixModeRotateY, y, 0, 0);
        MatrixMultiply(guest(), out, rx, ry);
        return LoadMatrix(out);
    }
    // Gives the fields distinct values so that a mix-up shows: base 10 yields value 10, speed 11
    // and so on up to upper_bound 16. Bases ten apart keep these ranges from overlapping between
    // members.
    static void SetValues(RampedValuePtr r, float base) {
        r->value = base, r->speed = base + 1, r->speed_limit = base + 2, r->acceleration = base + 3;
        r->deceleration = base + 4, r->lower_bound = base + 5, r->upper_bound = base + 6, r->direction = -3;
    }
    // Packs the fields into one array so a single equality covers them; the integer direction, -3
    // here, converts to float without loss.
    static std::array<float, 8> Fields(RampedValuePtr r) {
        return {r->value,        r->speed,       r->speed_limit, r->acceleration,
                r->deceleration, r->lower_bound, r->upper_bound, float(int32_t(r->direction))};
    }
};

TEST_F(RampedTransforms, TripleRotatesAndPlacesAtItsTranslation) {
    RampedTriplePtr t = NewTriple();
    EXPECT_EQ(int32_t(t->kind), kRampedTripleKind);
    EXPECT_EQ(uint32_t(t->vtable), models_data::kRampedTripleVtable);
    t->translation[0] = 1.5f, t->translation[1] = -2, t->translation[2] = 3;
    MatrixPtr out = NewMatrix();
    EXPECT_EQ(CallVirtual<uint32_t>(guest(), t.address(), kRampedParameterApply, out), 1u);
    std::array<float, 16> expected = Identity();
    expected[12] = 1.5f, expected[13] = -2, expected[14] = 3;
    EXPECT_EQ(LoadMatrix(out), expected) << "zero angles: identity, translation in row 3";

    t->third.value = 0.75f;  // never applied
    t->angle_x.value = 0.3f;
    t->angle_y.value = -1.1f;
    ApplyRampedTriple(guest(), t, out);
    expected = Rotation(0.3f, -1.1f);
    // The rotation product has zeros in row 3, so the expected translation is simply written in.
    expected[12] = 1.5f, expected[13] = -2, expected[14] = 3;
    EXPECT_EQ(LoadMatrix(out), expected) << "the translation is not rotated";
}

TEST_F(RampedTransforms, QuadPullsThePivotBackBeforeRotatingAndOffsetsAfter) {
    RampedQuadPtr q = NewQuad();
    EXPECT_EQ(int32_t(q->triple.kind), kRampedQuadKind);
    EXPECT_EQ(uint32_t(q->triple.vtable), models_data::kRampedQuadVtable);
    q->triple.translation[0] = 1, q->triple.translation[1] = 2, q->triple.translation[2] = 3;
    q->distance.value = 10;
    MatrixPtr out = NewMatrix();
    EXPECT_EQ(CallVirtual<uint32_t>(guest(), q.address(), kRampedParameterApply, out), 1u);
    std::array<float, 16> expected = Identity();
    // With zero angles and offsets, the distance just comes off z: 3 - 10 = -7.
    expected[12] = 1, expected[13] = 2, expected[14] = 3 - 10;
    EXPECT_EQ(LoadMatrix(out), expected);

    q->triple.angle_x.value = 0.4f;
    q->triple.angle_y.value = 1.2f;
    q->first_offset[0] = 100, q->first_offset[1] = 200, q->first_offset[2] = 300;
    q->second_offset[0] = 0.5f, q->second_offset[1] = 0.25f, q->second_offset[2] = -1;
    ApplyRampedQuad(guest(), q, out);
    const std::array<float, 16> r = Rotation(0.4f, 1.2f);
    const std::array<float, 16> m = LoadMatrix(out);
    // Elements 0 to 11 are rows 0 to 2, which must hold the bare rotation; row 3 is checked below.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(m[i], r[i]) << i;
    const float pivot[3] = {1, 2, 3 - 10};
    // Sums of the two offsets: 100 + 0.5, 200 + 0.25 and 300 - 1. These are exact in float, so
    // adding them up beforehand brings in no rounding.
    const float offset[3] = {100.5f, 200.25f, 299};
    for (int k = 0; k < 3; ++k) {
        // The pivot times the rotation, as the core's product forms it, then the offsets unrotated.
        auto p = New<Matrix44>();
        MatrixInit(guest(), p, MatrixModeIdentity);
        p->m[12] = pivot[0], p->m[13] = pivot[1], p->m[14] = pivot[2];
        auto rot = New<Matrix44>();
        StoreMatrix(rot, r);
        MatrixMultiply(guest(), p, p, rot);
        EXPECT_EQ(m[12 + k], offset[k] + float(p->m[12 + k])) << k;
        // Guards the check above: if the rotation barely moved a coordinate, an unrotated pivot
        // could pass unnoticed.
        EXPECT_GT(std::fabs(float(p->m[12 + k]) - pivot[k]), 0.1f) << "the pivot was rotated: " << k;
    }
}

TEST_F(RampedTransforms, TripleRoundTripsThroughAFile) {
    RampedTriplePtr t = NewTriple();
    SetValues(t.At(&RampedTriple::angle_x), 10);
    SetValues(t.At(&RampedTriple::angle_y), 20);
    SetValues(t.At(&RampedTriple::third), 30);
    // None of these has an exact binary form, so the equality check at the end fails if the saved
    // form loses precision.
    t->translation[0] = 0.1f, t->translation[1] = 0.2f, t->translation[2] = 0.3f;
    auto w = Open("triple.xml", false);
    EXPECT_EQ(CallVirtual<uint32_t>(guest(), t.address(), kRampedParameterWrite, w.address()), 0u);
    Close(w);

    RampedTriplePtr fresh = NewTriple();
    auto s = Open("triple.xml", true);
    EXPECT_EQ(CallVirtual<uint32_t>(guest(), fresh.address(), kRampedParameterRead, s.address()), 0u);
    Close(s);
    EXPECT_EQ(int32_t(fresh->kind), kRampedTripleKind);
    EXPECT_EQ(Fields(fresh.At(&RampedTriple::angle_x)), Fields(t.At(&RampedTriple::angle_x)));
    EXPECT_EQ(Fields(fresh.At(&RampedTriple::angle_y)), Fields(t.At(&RampedTriple::angle_y)));
    EXPECT_EQ(Fields(fresh.At(&RampedTriple::third)), Fields(t.At(&RampedTriple::third)));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(float(fresh->translation[k]), float(t->translation[k]));
}

TEST_F(RampedTransforms, QuadSavesOnlyItsOwnPart) {
    RampedQuadPtr q = NewQuad();
    SetValues(q.At(&RampedQuad::distance), 40);
    // The triple is the quad's first member, so the quad's address also serves as a triple
    // pointer. This angle and the translation below differ from their constructed values, so
    // saving them would show up after reading.
    SetValues(RampedTriplePtr(q.address()).At(&RampedTriple::angle_x), 10);
    q->triple.translation[0] = 9;
    // Gives 1.25, 2.5, 3.75 for the first offset and 0, -0.5, -1 for the second, so swapped
    // components or arrays are caught.
    for (int k = 0; k < 3; ++k)
        q->first_offset[k] = 1.25f * float(k + 1), q->second_offset[k] = -0.5f * float(k);
    auto w = Open("quad.xml", false);
    CallVirtual(guest(), q.address(), kRampedParameterWrite, w.address());
    Close(w);

    RampedQuadPtr fresh = NewQuad();
    RampedQuadPtr constructed = NewQuad();
    auto s = Open("quad.xml", true);
    CallVirtual(guest(), fresh.address(), kRampedParameterRead, s.address());
    Close(s);
    EXPECT_EQ(int32_t(fresh->triple.kind), kRampedQuadKind);
    EXPECT_EQ(Fields(fresh.At(&RampedQuad::distance)), Fields(q.At(&RampedQuad::distance)));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(float(fresh->first_offset[k]), float(q->first_offset[k]));
        EXPECT_EQ(float(fresh->second_offset[k]), float(q->second_offset[k]));
    }
    // Compares raw bytes against an untouched quad, which also covers the vtable and kind.
    EXPECT_EQ(0, std::memcmp(fresh.get(), constructed.get(), sizeof(RampedTriple)))
        << "angles and translation stay as constructed";
}

TEST_F(RampedTransforms, DeletingRunsTheDestructorChainAndFreesOnlyOnRequest) {
    // The block's size in the heap tells whether it is still allocated, so the object comes from
    // the tracked allocator.
    RampedQuadPtr q(AllocTracked(guest(), sizeof(RampedQuad)));
    ConstructRampedQuad(guest(), q);
    EXPECT_EQ(CallVirtual<uint32_t>(guest(), q.address(), kRampedParameterDelete, 0u), q.address());
    EXPECT_EQ(uint32_t(q->triple.vtable), services_data::kBackLinkVtable) << "down to the base";
    EXPECT_NE(heap().BlockSize(q.address()), 0u) << "flag bit 0 clear: not freed";
    // The destructor left the base vtable in place, so the quad must be constructed again before
    // its own delete can be reached through the slot.
    ConstructRampedQuad(guest(), q);
    CallVirtual(guest(), q.address(), kRampedParameterDelete, 1u);
    // From here the address serves just as a key for the heap lookup; the object must not be read.
    EXPECT_EQ(heap().BlockSize(q.address()), 0u);

    RampedTriplePtr t(AllocTracked(guest(), sizeof(RampedTriple)));
    ConstructRampedTriple(guest(), t);
    CallVirtual(guest(), t.address(), kRampedParameterDelete, 1u);
    EXPECT_EQ(heap().BlockSize(t.address()), 0u);
}

}  // namespace
