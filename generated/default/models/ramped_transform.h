#pragma once
// Ramped transform parameters: small objects that turn ramped values into a
// 4x4 transform. A RampedTriple rotates about X, then Y, and places the result
// at a fixed translation; a RampedQuad first pulls the pivot back along Z by a
// distance and adds two offsets afterwards, an orbiting, camera-like
// placement. Both derive from BackLink, whose word at +4 holds the kind here.

#include <cstddef>
#include <cstdint>

#include "generated/default/core/math_matrix.h"
#include "generated/default/core/named_object.h"
#include "generated/default/models/ramped_value.h"

namespace title {

enum RampedParameterKind : int32_t {
    kRampedTripleKind = 0,
    kRampedQuadKind = 1,
};

enum RampedParameterSlot : uint32_t {
    kRampedParameterDelete = 0,  // (flags) -> object
    kRampedParameterApply = 1,   // (Matrix44* out) -> 1
    kRampedParameterWrite = 2,   // (serializer) -> 0
    kRampedParameterRead = 3,    // (serializer) -> 0
};

struct RampedTriple {
    be<uint32_t> vtable;
    be<int32_t> kind;  // the BackLink's word
    RampedValue angle_x;
    RampedValue angle_y;
    RampedValue third;  // saved and loaded, never applied
    be<float> translation[3];
};
static_assert(sizeof(RampedTriple) == 116);
static_assert(offsetof(RampedTriple, kind) == offsetof(BackLink, owner));
static_assert(offsetof(RampedTriple, angle_x) == 8);
static_assert(offsetof(RampedTriple, angle_y) == 40);
static_assert(offsetof(RampedTriple, third) == 72);
static_assert(offsetof(RampedTriple, translation) == 104);

struct RampedQuad {
    RampedTriple triple;
    RampedValue distance;
    be<float> first_offset[3];
    be<float> second_offset[3];
};
static_assert(sizeof(RampedQuad) == 172);
static_assert(offsetof(RampedQuad, distance) == 116);
static_assert(offsetof(RampedQuad, first_offset) == 148);
static_assert(offsetof(RampedQuad, second_offset) == 160);

using RampedTriplePtr = GuestPtr<RampedTriple>;
using RampedQuadPtr = GuestPtr<RampedQuad>;

RampedTriplePtr ConstructRampedTriple(Guest& g, RampedTriplePtr t);
void DestroyRampedTriple(Guest& g, RampedTriplePtr t);
uint32_t ApplyRampedTriple(Guest& g, RampedTriplePtr t, MatrixPtr out);
uint32_t WriteRampedTriple(Guest& g, RampedTriplePtr t, uint32_t serializer);
uint32_t ReadRampedTriple(Guest& g, RampedTriplePtr t, uint32_t serializer);
RampedTriplePtr DeleteRampedTriple(Guest& g, RampedTriplePtr t, uint32_t flags);

RampedQuadPtr ConstructRampedQuad(Guest& g, RampedQuadPtr q);
void DestroyRampedQuad(Guest& g, RampedQuadPtr q);
uint32_t ApplyRampedQuad(Guest& g, RampedQuadPtr q, MatrixPtr out);
uint32_t WriteRampedQuad(Guest& g, RampedQuadPtr q, uint32_t serializer);
uint32_t ReadRampedQuad(Guest& g, RampedQuadPtr q, uint32_t serializer);
RampedQuadPtr DeleteRampedQuad(Guest& g, RampedQuadPtr q, uint32_t flags);

}  // namespace title
