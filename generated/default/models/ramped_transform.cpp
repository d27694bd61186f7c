/*
 * Builds, applies, saves, loads and destroys two kinds of transform parameter, each reached
 * through a four-slot class table filled at the end. Applying reads the current angles, distance
 * and offsets and writes a matrix; it does not advance the ramped values, so their owner has to
 * step them beforehand. The quad embeds a triple at offset 0 and builds on its constructor,
 * destructor and rotation helper. Saved fields are read back by position, so each write and read
 * pair must keep the same order.
 */
#include "generated/default/models/ramped_transform.h"

#include "generated/default/core/alloc.h"
#include "generated/default/models/models_data.h"
#include "generated/default/models/text_serializer.h"
#include "generated/default/title_data.h"

namespace title {

using namespace models_data;

namespace {

RampedValuePtr AngleX(RampedTriplePtr t) { return t.At(&RampedTriple::angle_x); }
RampedValuePtr AngleY(RampedTriplePtr t) { return t.At(&RampedTriple::angle_y); }
RampedValuePtr Third(RampedTriplePtr t) { return t.At(&RampedTriple::third); }
// The triple is the quad's first member, so the same address serves for both; moving it would
// break the quad's calls to the triple's functions.
RampedTriplePtr TripleOf(RampedQuadPtr q) { return RampedTriplePtr(q.address()); }

// Rot X(value of +8) x Rot Y(value of +40), into `out`.
void RotateXThenY(Guest& g, RampedTriplePtr t, MatrixPtr out) {
    // One guest stack buffer holds both matrices side by side: `rot_y` starts 64 bytes after
    // `rot_x`.
    StackBuffer rotations(g, 2 * sizeof(Matrix44));
    MatrixPtr rot_x = rotations.As<Matrix44>();
    MatrixPtr rot_y = rot_x + 1;
    MatrixSetTransform(g, rot_y, MatrixModeRotateY, t->angle_y.value, LoadFloatZero(), LoadFloatZero());
    MatrixSetTransform(g, rot_x, MatrixModeRotateX, t->angle_x.value, LoadFloatZero(), LoadFloatZero());
    // The order matters: translations sit in row 3, so vectors are rows and meet the left factor,
    // the X rotation, first. Swapping the factors gives another orientation as soon as both angles
    // are non-zero.
    MatrixMultiply(g, out, rot_x, rot_y);
}

// The header shared by both classes: a section named by the type text, the
// type text as name and value, and the kind.
void WriteParameterHeader(Guest& g, RampedTriplePtr t, uint32_t serializer) {
    {
        // The block ends the temporary string's life before the next call builds its own.
        ScopedGameString name(g, kRampedParameterTypeText);
        CallVirtual(g, serializer, kSerializerBeginSection, name.ptr());
    }
    {
        ScopedGameString name(g, kRampedParameterTypeText);
        ScopedGameString value(g, kRampedParameterTypeText);
        CallVirtual(g, serializer, kSerializerWriteNameValue, name.ptr(), value.ptr());
    }
    CallVirtual(g, serializer, kSerializerWriteValue, GuestPtr<char>(kRampedParameterKindKey),
                int32_t(t->kind));
}

// Closes the section that WriteParameterHeader opened, under the same type text; each write
// function has to pair the two calls.
void WriteParameterEnd(Guest& g, uint32_t serializer) {
    ScopedGameString name(g, kRampedParameterTypeText);
    CallVirtual(g, serializer, kSerializerEndSection, name.ptr());
}

void WriteNamedRampedValue(Guest& g, RampedValuePtr r, uint32_t name_text, uint32_t serializer) {
    ScopedGameString name(g, name_text);
    WriteRampedValue(g, r, name.ptr(), serializer);
}

void WriteVector3(Guest& g, uint32_t serializer, uint32_t key, uint32_t vector) {
    CallVirtual(g, serializer, kSerializerWriteVector3, GuestPtr<char>(key), GuestPtr<be<float>>(vector));
}

void ReadVector3(Guest& g, uint32_t serializer, uint32_t vector) {
    CallVirtual(g, serializer, kSerializerReadVector3, GuestPtr<be<float>>(vector));
}

}  // namespace

// The base part is built first and then the class table is set, so that the object ends up with
// this class's table. With zero angles and a zero translation, a new triple applies as the
// identity.
RampedTriplePtr ConstructRampedTriple(Guest& g, RampedTriplePtr t) {
    ConstructBackLink(g, GuestPtr<BackLink>(t.address()), kRampedTripleKind);
    t->vtable = kRampedTripleVtable;
    InitRampedValue(g, AngleX(t));
    InitRampedValue(g, AngleY(t));
    InitRampedValue(g, Third(t));
    for (auto& v : t->translation) v = LoadFloatZero();
    return t;
}
TITLE_FUNCTION(0x821186f8, ConstructRampedTriple);

void DestroyRampedTriple(Guest& g, RampedTriplePtr t) {
    // The table is set back to this class before the base part goes. For a quad this is the middle
    // step: its own table, then the triple's, then the base's destructor.
    t->vtable = kRampedTripleVtable;
    DestructBackLink(g, GuestPtr<BackLink>(t.address()));
}
TITLE_FUNCTION(0x82118768, DestroyRampedTriple);

// The rotation fills the whole matrix first, then elements 12 to 14 are overwritten. With
// translation (1, 2, 3) the last row begins 1, 2, 3 whatever the angles are.
uint32_t ApplyRampedTriple(Guest& g, RampedTriplePtr t, MatrixPtr out) {
    RotateXThenY(g, t, out);
    // The translation replaces row 3; it is not rotated.
    for (int k = 0; k < 3; ++k) out->m[12 + k] = float(t->translation[k]);
    return 1;
}
TITLE_FUNCTION(0x82118778, ApplyRampedTriple);

// The third value is saved although applying ignores it; ReadRampedTriple expects it between angle
// Y and the translation, so dropping it here would shift what follows.
uint32_t WriteRampedTriple(Guest& g, RampedTriplePtr t, uint32_t serializer) {
    WriteParameterHeader(g, t, serializer);
    WriteNamedRampedValue(g, AngleX(t), kAngleXName, serializer);
    WriteNamedRampedValue(g, AngleY(t), kAngleYName, serializer);
    WriteNamedRampedValue(g, Third(t), kThirdValueName, serializer);
    WriteVector3(g, serializer, kTranslationKey, t.At(&RampedTriple::translation).address());
    WriteParameterEnd(g, serializer);
    return 0;
}
TITLE_FUNCTION(0x82118830, WriteRampedTriple);

// Reads in the order WriteRampedTriple writes, without section calls. The type name and value both
// land in one scratch string and are dropped. The stored kind replaces the current one, but the
// class table stays as constructed.
uint32_t ReadRampedTriple(Guest& g, RampedTriplePtr t, uint32_t serializer) {
    ScopedGameString scratch(g, 0);
    CallVirtual(g, serializer, kSerializerReadNameValue, scratch.ptr(), scratch.ptr());
    t->kind = CallVirtual<int32_t>(g, serializer, kSerializerReadValue);
    ReadRampedValue(g, AngleX(t), serializer);
    ReadRampedValue(g, AngleY(t), serializer);
    ReadRampedValue(g, Third(t), serializer);
    ReadVector3(g, serializer, t.At(&RampedTriple::translation).address());
    return 0;
}
TITLE_FUNCTION(0x82118b48, ReadRampedTriple);

// The destructor runs before the block is freed, since it still writes to the object. Bit 0 of
// `flags` asks for the free; without it the caller keeps the memory.
RampedTriplePtr DeleteRampedTriple(Guest& g, RampedTriplePtr t, uint32_t flags) {
    DestroyRampedTriple(g, t);
    if (flags & 1) FreeTracked(g, t.address());
    return t;
}
TITLE_FUNCTION(0x82118c20, DeleteRampedTriple);

// The triple's constructor writes its own table and kind, so the quad's table and kind must be
// stored after it or they would be lost.
RampedQuadPtr ConstructRampedQuad(Guest& g, RampedQuadPtr q) {
    ConstructRampedTriple(g, TripleOf(q));
    q->triple.vtable = kRampedQuadVtable;
    InitRampedValue(g, q.At(&RampedQuad::distance));
    for (auto& v : q->first_offset) v = LoadFloatZero();
    for (auto& v : q->second_offset) v = LoadFloatZero();
    q->triple.kind = kRampedQuadKind;
    return q;
}
TITLE_FUNCTION(0x82118c80, ConstructRampedQuad);

void DestroyRampedQuad(Guest& g, RampedQuadPtr q) {
    q->triple.vtable = kRampedQuadVtable;
    DestroyRampedTriple(g, TripleOf(q));
}
TITLE_FUNCTION(0x82118cf0, DestroyRampedQuad);

// Example: translation (0, 0, 0) and distance 5 put the pivot at (0, 0, -5). A half turn about Y
// moves it to (0, 0, 5), and offsets (1, 0, 0) and (0, 2, 0) then give a last row of (1, 2, 5).
uint32_t ApplyRampedQuad(Guest& g, RampedQuadPtr q, MatrixPtr out) {
    MatrixInit(g, out, MatrixModeIdentity);
    out->m[12] = float(q->triple.translation[0]);
    out->m[13] = float(q->triple.translation[1]);
    out->m[14] = float(q->triple.translation[2]) - float(q->distance.value);
    StackBuffer rotation(g, sizeof(Matrix44));
    RotateXThenY(g, TripleOf(q), rotation.As<Matrix44>());
    // The pulled-back pivot turns with the rotation; the offsets come after it.
    MatrixMultiply(g, out, out, rotation.As<Matrix44>());
    for (int k = 0; k < 3; ++k) {
        const float offset = float(q->first_offset[k]) + float(q->second_offset[k]);
        out->m[12 + k] = offset + float(out->m[12 + k]);
    }
    return 1;
}
TITLE_FUNCTION(0x82118d00, ApplyRampedQuad);

// Only the distance and the two offsets follow the header. The embedded triple's angles, third
// value and translation are not saved, so a load leaves them as they were.
uint32_t WriteRampedQuad(Guest& g, RampedQuadPtr q, uint32_t serializer) {
    WriteParameterHeader(g, TripleOf(q), serializer);
    WriteNamedRampedValue(g, q.At(&RampedQuad::distance), kDistanceName, serializer);
    WriteVector3(g, serializer, kFirstOffsetKey, q.At(&RampedQuad::first_offset).address());
    WriteVector3(g, serializer, kSecondOffsetKey, q.At(&RampedQuad::second_offset).address());
    WriteParameterEnd(g, serializer);
    return 0;
}
TITLE_FUNCTION(0x82118e48, WriteRampedQuad);

// Mirrors WriteRampedQuad: header, kind, distance, first offset, second offset. A field added to
// one function needs the same place in the other.
uint32_t ReadRampedQuad(Guest& g, RampedQuadPtr q, uint32_t serializer) {
    ScopedGameString scratch(g, 0);
    CallVirtual(g, serializer, kSerializerReadNameValue, scratch.ptr(), scratch.ptr());
    q->triple.kind = CallVirtual<int32_t>(g, serializer, kSerializerReadValue);
    ReadRampedValue(g, q.At(&RampedQuad::distance), serializer);
    ReadVector3(g, serializer, q.At(&RampedQuad::first_offset).address());
    ReadVector3(g, serializer, q.At(&RampedQuad::second_offset).address());
    return 0;
}
TITLE_FUNCTION(0x821190c0, ReadRampedQuad);

// The quad is a single block with the triple inside it, so one free at the quad's address releases
// both.
RampedQuadPtr DeleteRampedQuad(Guest& g, RampedQuadPtr q, uint32_t flags) {
    DestroyRampedQuad(g, q);
    if (flags & 1) FreeTracked(g, q.address());
    return q;
}
TITLE_FUNCTION(0x82119198, DeleteRampedQuad);

namespace {
using data_origin::C;
// Entries are 4 bytes apart in the order of RampedParameterSlot: delete, apply, write, read.
// Callers pick a slot by number, so both tables must keep this order.
const TitleDatum kRampedParameterClasses[] = {
    DatumU32("RampedTriple vtable: delete", kRampedTripleVtable, GuestAddressOf<&DeleteRampedTriple>(), C),
    DatumU32("RampedTriple vtable: apply", kRampedTripleVtable + 4, GuestAddressOf<&ApplyRampedTriple>(), C),
    DatumU32("RampedTriple vtable: write", kRampedTripleVtable + 8, GuestAddressOf<&WriteRampedTriple>(), C),
    DatumU32("RampedTriple vtable: read", kRampedTripleVtable + 12, GuestAddressOf<&ReadRampedTriple>(), C),
    DatumU32("RampedQuad vtable: delete", kRampedQuadVtable, GuestAddressOf<&DeleteRampedQuad>(), C),
    DatumU32("RampedQuad vtable: apply", kRampedQuadVtable + 4, GuestAddressOf<&ApplyRampedQuad>(), C),
    DatumU32("RampedQuad vtable: write", kRampedQuadVtable + 8, GuestAddressOf<&WriteRampedQuad>(), C),
    DatumU32("RampedQuad vtable: read", kRampedQuadVtable + 12, GuestAddressOf<&ReadRampedQuad>(), C),
};
TITLE_DATA_TABLE(kRampedParameterClasses);
}  // namespace

}  // namespace title
