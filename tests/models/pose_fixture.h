#pragma once
// Skeletons built straight in guest memory for the pose, matrix-source and
// model-instance tests: bones given as parent and rest matrix, optionally
// prepared for skinning with chosen inverse-bind matrices.

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "generated/default/core/alloc.h"
#include "generated/default/models/skeleton_definition.h"
#include "generated/default/models/skeleton_pose.h"
#include "tests/support/guest_fixture.h"

namespace test {

using Rows = std::array<float, 16>;

inline Rows IdentityRows() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }
// A quarter turn about z (x goes to y) with a translation.
inline Rows QuarterTurnZ(float x, float y, float z) {
    return {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}
inline Rows TranslationRows(float x, float y, float z) {
    Rows r = IdentityRows();
    r[12] = x;
    r[13] = y;
    r[14] = z;
    return r;
}
inline Rows Multiply(const Rows& a, const Rows& b) {
    Rows out{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) out[4 * i + j] += a[4 * i + k] * b[4 * k + j];
    return out;
}

struct FakeBone {
    int32_t parent;
    Rows rest;
};

class PoseFixture : public GuestFixture {
  protected:
    title::MatrixPtr Matrix(const Rows& rows) {
        title::MatrixPtr m(Alloc(sizeof(title::Matrix44)));
        title::StoreMatrix(m, rows);
        return m;
    }
    // A definition of `bones`; with `inverseBinds` it is prepared for skinning.
    title::SkeletonDefinitionPtr Skeleton(const std::vector<FakeBone>& bones,
                                          const std::vector<Rows>* inverseBinds = nullptr) {
        auto def = New<title::SkeletonDefinition>();
        def->boneCount = uint32_t(bones.size());
        if (!bones.empty()) {
            title::BoneDefinitionPtr records(Alloc(uint32_t(bones.size() * sizeof(title::BoneDefinition))));
            for (size_t i = 0; i < bones.size(); ++i) {
                records[uint32_t(i)].parent = bones[i].parent;
                records[uint32_t(i)].rest = Matrix(bones[i].rest).address();
                records[uint32_t(i)].matrixKind = title::kFullMatrixKind;
                if (inverseBinds) records[uint32_t(i)].inverseBind = Matrix((*inverseBinds)[i]).address();
            }
            def->bones = records.address();
        }
        def->prepared = inverseBinds ? 1 : 0;
        return def;
    }
    // `count` root bones at rest on the identity.
    title::SkeletonDefinitionPtr FlatSkeleton(uint32_t count, bool prepared = false) {
        std::vector<FakeBone> bones(count, FakeBone{-1, IdentityRows()});
        std::vector<Rows> binds(count, IdentityRows());
        return Skeleton(bones, prepared ? &binds : nullptr);
    }
    title::SkeletonPosePtr Pose(title::SkeletonDefinitionPtr def) {
        title::SkeletonPosePtr pose(title::AllocTracked(guest(), sizeof(title::SkeletonPose)));
        return title::ConstructSkeletonPose(guest(), pose, def);
    }
    static void ExpectRows(title::MatrixPtr m, const Rows& expected, const char* what) {
        for (int i = 0; i < 16; ++i)
            EXPECT_NEAR(float(m->m[i]), expected[size_t(i)], 1e-5f) << what << " [" << i << "]";
    }
};

}  // namespace test
