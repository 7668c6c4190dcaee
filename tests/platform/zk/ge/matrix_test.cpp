/*
 * Checks 3D and 2D transformation matrices against known geometric results: inverses,
 * determinants, mirrors, rotations, frame alignment and the change between world and plane
 * coordinates. The tests build a matrix with a static maker, a setter or direct writes to entry,
 * then apply it to points and vectors or multiply it by its inverse. A matrix stands to the left
 * of what it transforms, so in a product the right-hand factor acts first. The tests share just
 * constants and shear(), no changing state, so they can run in any order.
 */
#include "zk/ge/line3d.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/matrix2d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ge_matrix_test {

namespace {

const double kPi = 3.141592653589793;
// Leaves room for the rounding of sines, normalised vectors and matrix products, which exact
// comparison would reject.
const ZkGeTol kTight(1e-9, 1e-9);

// Starts from the identity and fills entries above the diagonal, so the determinant stays 1 and an
// inverse exists, while the axes are no longer perpendicular. The point (1, 2, 3) goes to (1 +
// 0.5*2, 2 - 2*3, 3 + 7) = (2, -4, 10).
ZkGeMatrix3d shear() {
    ZkGeMatrix3d m;
    m.entry[0][1] = 0.5;
    m.entry[1][2] = -2.0;
    m.entry[2][3] = 7.0;
    return m;
}

} // namespace

TEST(GeMatrix3d, InverseTimesMatrixIsTheIdentity) {
    struct Case {
        const char* what;
        ZkGeMatrix3d m;
    };
    // Scaling by 1e-4 has a determinant of only 1e-12, so an inverse that refused small
    // determinants by an absolute limit would fail here.
    const Case cases[] = {
        {"translation", ZkGeMatrix3d::translation({1, -2, 3})},
        {"rotation about an offset axis", ZkGeMatrix3d::rotation(0.83, {1, 2, 2}, {4, 5, 6})},
        {"scaling about a point", ZkGeMatrix3d::scaling(1e-4, {1, 1, 1})},
        {"mirror in a plane", ZkGeMatrix3d::mirroring(ZkGePlane({1, 2, 3}, {1, 1, 0}))},
        {"mirror in a point", ZkGeMatrix3d::mirroring(ZkGePoint3d(3, 0, 1))},
        {"align", ZkGeMatrix3d::alignCoordSys({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 5, 5},
                                              {0, 1, 0}, {-1, 0, 0}, {0, 0, 1})},
        {"shear", shear()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZkGeMatrix3d inv;
        // Stops the test on failure, because the checks below would otherwise read an inv that was
        // never filled in.
        ASSERT_TRUE(c.m.inverse(inv));
        // Both orders of the product are checked, then the overload that returns the inverse by
        // value.
        EXPECT_TRUE((inv * c.m).isEqualTo(ZkGeMatrix3d::kIdentity, kTight));
        EXPECT_TRUE((c.m * inv).isEqualTo(ZkGeMatrix3d::kIdentity, kTight));
        EXPECT_TRUE((c.m.inverse() * c.m).isEqualTo(ZkGeMatrix3d::kIdentity, kTight));
        EXPECT_NEAR(c.m.det() * inv.det(), 1.0, 1e-9);
    }
}

TEST(GeMatrix3d, ASingularMatrixReportsThatItHasNoInverse) {
    ZkGeMatrix3d flat;
    flat.entry[2][2] = 0.0; // projects onto the XY plane
    EXPECT_TRUE(flat.isSingular());
    // A recognisable translation, neither the identity nor flat, so any write to out by the
    // failing call would show.
    ZkGeMatrix3d out = ZkGeMatrix3d::translation({1, 1, 1});
    EXPECT_FALSE(flat.inverse(out));
    EXPECT_TRUE(out.isEqualTo(ZkGeMatrix3d::translation({1, 1, 1})));
    // The by-value form has no way to report failure; for a singular matrix it returns the matrix
    // itself, so callers who need to know must use the bool form or isSingular().
    EXPECT_TRUE(flat.inverse().isEqualTo(flat));
    // A tiny uniform scale is not singular: the test is relative to the axis lengths.
    EXPECT_FALSE(ZkGeMatrix3d::scaling(1e-6).isSingular());
}

TEST(GeMatrix3d, AlignCoordSysCarriesOneFrameOntoTheOther) {
    ZkGePoint3d fromO(1, 2, 3), toO(-4, 0, 2);
    // The source axes are a cyclic permutation of the world axes, hence still right-handed, like
    // the target axes; the result is a rigid motion without a mirror.
    ZkGeVector3d fx(0, 0, 1), fy(1, 0, 0), fz(0, 1, 0);
    ZkGeVector3d tx = ZkGeVector3d(1, 1, 0).normal(), ty = ZkGeVector3d(-1, 1, 0).normal(),
                 tz(0, 0, 1);
    ZkGeMatrix3d m = ZkGeMatrix3d::alignCoordSys(fromO, fx, fy, fz, toO, tx, ty, tz);
    EXPECT_TRUE((m * fromO).isEqualTo(toO, kTight));
    EXPECT_TRUE((m * fx).isEqualTo(tx, kTight));
    EXPECT_TRUE((m * fy).isEqualTo(ty, kTight));
    EXPECT_TRUE((m * fz).isEqualTo(tz, kTight));
    // Tests a point off the axes, so origin and axes must work together: (1, 5, 5) lies 2 along fx
    // and 3 along fz, and must land 2 along tx and 3 along tz from toO.
    EXPECT_TRUE((m * (fromO + fx * 2 + fz * 3)).isEqualTo(toO + tx * 2 + tz * 3, kTight));
    EXPECT_TRUE(m.isUniScaledOrtho());
}

TEST(GeMatrix3d, CoordSystemRoundTripsThroughTheColumns) {
    ZkGeMatrix3d m;
    // The axes have lengths 1, 2 and 3, so a mix-up of columns or a hidden normalisation would
    // change the values read back.
    m.setCoordSystem({1, 2, 3}, {0, 1, 0}, {0, 0, 2}, {3, 0, 0});
    ZkGePoint3d o;
    ZkGeVector3d x, y, z;
    m.getCoordSystem(o, x, y, z);
    EXPECT_EQ(o, ZkGePoint3d(1, 2, 3));
    EXPECT_EQ(x, ZkGeVector3d(0, 1, 0));
    EXPECT_EQ(y, ZkGeVector3d(0, 0, 2));
    EXPECT_EQ(z, ZkGeVector3d(3, 0, 0));
    // The point (1, 0, 0) picks out the x column: origin (1, 2, 3) plus (0, 1, 0) gives (1, 3, 3).
    EXPECT_EQ(m * ZkGePoint3d(1, 0, 0), ZkGePoint3d(1, 3, 3));
    // With unequal axes, scale() gives the longest length, here that of the z axis.
    EXPECT_EQ(m.scale(), 3.0);
}

TEST(GeMatrix3d, MirrorsTurnTheDeterminantNegativeAndLineMirrorsDoNot) {
    struct Case {
        const char* what;
        ZkGeMatrix3d m;
        double det;
    };
    // A point mirror flips three axes, (-1)^3 = -1, while a line mirror flips two and keeps
    // handedness. Uniform scaling by 2 multiplies volume by 2^3 = 8.
    const Case cases[] = {
        {"plane", ZkGeMatrix3d::mirroring(ZkGePlane({0, 0, 5}, {0, 1, 1})), -1.0},
        {"point", ZkGeMatrix3d::mirroring(ZkGePoint3d(1, 2, 3)), -1.0},
        {"line (half turn)",
         ZkGeMatrix3d::mirroring(ZkGeLine3d(ZkGePoint3d(1, 0, 0), ZkGeVector3d(0, 0, 1))), 1.0},
        {"rotation", ZkGeMatrix3d::rotation(1.0, {1, 1, 1}), 1.0},
        {"scaling 2", ZkGeMatrix3d::scaling(2.0), 8.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(c.m.det(), c.det, 1e-12);
    }
    // The plane mirror keeps points of the plane and swaps the sides.
    ZkGePlane plane({0, 0, 5}, {0, 0, 1});
    ZkGeMatrix3d m = ZkGeMatrix3d::mirroring(plane);
    EXPECT_TRUE((m * ZkGePoint3d(3, 4, 5)).isEqualTo({3, 4, 5}));
    // The point is 2 above the plane z = 5 and ends 2 below it, at z = 3.
    EXPECT_TRUE((m * ZkGePoint3d(3, 4, 7)).isEqualTo({3, 4, 3}));
    // The line mirror turns points half a turn about the line.
    ZkGeMatrix3d half =
        ZkGeMatrix3d::mirroring(ZkGeLine3d(ZkGePoint3d(1, 0, 0), ZkGeVector3d(0, 0, 1)));
    // The axis is x = 1, y = 0, so x = 2 swings over to x = 0 while the height 4 along the axis
    // stays.
    EXPECT_TRUE((half * ZkGePoint3d(2, 0, 4)).isEqualTo({0, 0, 4}, kTight));
}

TEST(GeMatrix3d, UniScaledOrthoAcceptsRigidMotionsWithUniformScaleOnly) {
    ZkGeMatrix3d nonUniform;
    ZkGeScale3d(2, 1, 1).getMatrix(nonUniform);
    struct Case {
        const char* what;
        ZkGeMatrix3d m;
        bool expected;
    };
    // A mirror counts as acceptable, so a true result does not promise a positive determinant.
    const Case cases[] = {
        {"identity", ZkGeMatrix3d::kIdentity, true},
        {"rotation and scale",
         ZkGeMatrix3d::rotation(0.4, {0, 1, 1}) * ZkGeMatrix3d::scaling(3.0, {1, 0, 0}), true},
        {"mirror and scale",
         ZkGeMatrix3d::mirroring(ZkGePlane({0, 0, 0}, {1, 0, 0})) * ZkGeMatrix3d::scaling(2.0),
         true},
        {"non-uniform", nonUniform, false},
        {"shear", shear(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.m.isUniScaledOrtho(), c.expected);
    }
}

TEST(GeMatrix3d, RotationFollowsTheRightHandRuleAboutTheCentre) {
    ZkGeMatrix3d m = ZkGeMatrix3d::rotation(kPi / 2, {0, 0, 1}, {1, 1, 0});
    // Relative to the centre the point is (1, 0, 0); a counterclockwise quarter turn makes it (0,
    // 1, 0), which is (1, 2, 0) in world coordinates.
    EXPECT_TRUE((m * ZkGePoint3d(2, 1, 0)).isEqualTo({1, 2, 0}, kTight));
    // A zero axis gives no direction to turn about, and the result is the identity.
    EXPECT_TRUE(ZkGeMatrix3d::rotation(1.0, {0, 0, 0}).isEqualTo(ZkGeMatrix3d::kIdentity));
}

TEST(GeMatrix2d, InverseMirrorAndAlignAgreeWithThe3dRules) {
    // Points are translated first, then scaled, then rotated. Uniform scale and rigid motions
    // combine to a matrix that still passes isUniScaledOrtho().
    ZkGeMatrix2d m = ZkGeMatrix2d::rotation(0.3, {1, 2}) * ZkGeMatrix2d::scaling(2.0, {0, 1}) *
                     ZkGeMatrix2d::translation({3, -1});
    ZkGeMatrix2d inv;
    ASSERT_TRUE(m.inverse(inv));
    EXPECT_TRUE((inv * m).isEqualTo(ZkGeMatrix2d::kIdentity, kTight));
    EXPECT_TRUE(m.isUniScaledOrtho());

    ZkGeMatrix2d mirror;
    mirror.setToMirroring(ZkGeLineSeg2d({0, 1}, {1, 2})); // the line y = x + 1
    EXPECT_NEAR(mirror.det(), -1.0, 1e-12);
    // Mirroring in y = x + 1 maps (x, y) to (y - 1, x + 1), so (0, 3) becomes (2, 1).
    ZkGePoint2d p = mirror * ZkGePoint2d(0, 3);
    EXPECT_TRUE(p.isEqualTo({2, 1}, kTight));

    ZkGeMatrix2d align;
    // The source x axis maps to (0, 1), so (1, 0) lands one unit above the new origin (5, 5).
    align.setToAlignCoordSys({0, 0}, {1, 0}, {0, 1}, {5, 5}, {0, 1}, {-1, 0});
    EXPECT_TRUE((align * ZkGePoint2d(1, 0)).isEqualTo({5, 6}, kTight));

    ZkGeMatrix2d flat;
    flat.entry[1][1] = 0.0;
    EXPECT_TRUE(flat.isSingular());
    EXPECT_FALSE(flat.inverse(inv));
}

TEST(ZkGeMatrix3d, WorldToPlaneAndBackAreInverse) {
    const ZkGePlane plane({1, 2, 3}, {1, 1, 0});
    const ZkGeMatrix3d toPlane = ZkGeMatrix3d::worldToPlane(plane);
    const ZkGeMatrix3d toWorld = ZkGeMatrix3d::planeToWorld(plane);
    EXPECT_TRUE((toPlane * toWorld).isEqualTo(ZkGeMatrix3d::kIdentity));
    // The plane's origin goes to the origin, its normal to z, points on it to z = 0.
    EXPECT_TRUE((toPlane * ZkGePoint3d(1, 2, 3)).isEqualTo(ZkGePoint3d::kOrigin));
    // A vector is transformed without the translation, unlike the point above, so the plane's
    // offset from the origin has no effect.
    EXPECT_TRUE((toPlane * plane.normal()).isEqualTo(ZkGeVector3d::kZAxis));
    // The offset from the plane's origin is (1, -1, 4), whose dot product with the normal (1, 1,
    // 0) is 0, so the point lies on the plane.
    EXPECT_NEAR((toPlane * ZkGePoint3d(2, 1, 7)).z, 0.0, 1e-12);
    // A bare normal: the plane through the world origin.
    const ZkGeMatrix3d m = ZkGeMatrix3d::worldToPlane(ZkGeVector3d(0, 0, 5));
    // The length 5 of the normal must not enter as a scale, and a normal along z keeps the world x
    // and y axes.
    EXPECT_TRUE(m.isEqualTo(ZkGeMatrix3d::kIdentity));
    EXPECT_NEAR((ZkGeMatrix3d::worldToPlane(ZkGeVector3d(1, 0, 0)) * ZkGePoint3d(4, 1, 1)).z, 4.0,
                1e-12);
}

} // namespace ge_matrix_test
