/*
 * Pins the numeric conventions of the vector, point and scale types: which tolerance decides
 * equality and direction, what zero-length or non-finite input gives, and which way angles and
 * rotations turn. Several tests run a table of cases through the same checks and compare with
 * results worked out by hand or by a cross product. Calls that pass no tolerance are expected to
 * work at 1e-10, so these tests need the global tolerance at its starting value.
 */
#include "zk/ge/matrix3d.h"
#include "zk/ge/vector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ge_vector_test {

namespace {

const double kPi = 3.141592653589793;

void expectNear(const ZkGeVector3d& a, const ZkGeVector3d& b, double tol = 1e-12) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

} // namespace

TEST(GeTolerance, GlobalToleranceStartsAtOneTenBillionth) {
    // Exact comparison: it holds only while nothing run earlier in the same process has left gTol
    // changed.
    EXPECT_EQ(ZkGeContext::gTol.equalPoint(), 1e-10);
    EXPECT_EQ(ZkGeContext::gTol.equalVector(), 1e-10);
    EXPECT_TRUE(ZkGePoint3d(1, 2, 3).isEqualTo(ZkGePoint3d(1, 2, 3 + 0.5e-10)));
    // The offset of 2e-10 is twice the tolerance, while the 0.5e-10 above is half of it. Doubles
    // near 3 are about 4e-16 apart, so both offsets survive the addition.
    EXPECT_FALSE(ZkGePoint3d(1, 2, 3).isEqualTo(ZkGePoint3d(1, 2, 3 + 2e-10)));
    EXPECT_TRUE(ZkGePoint3d(1, 2, 3).isEqualTo(ZkGePoint3d(1, 2, 3.001), ZkGeTol(1e-2, 1e-2)));
}

TEST(GeVector3d, DirectionTestsCompareUnitVectorsWithinTheVectorTolerance) {
    struct Case {
        const char* what;
        ZkGeVector3d a, b;
        bool parallel, codirectional, perpendicular;
    };
    // The two values differ so that the cases show which one is used. Under the point tolerance of
    // 1e-10 the vectors off by 0.5e-6 would no longer be parallel, and the vector of length 1e-7
    // would count as having a direction.
    const ZkGeTol tol(1e-10, 1e-6);
    const Case cases[] = {
        {"same direction, other length", {1, 0, 0}, {5, 0, 0}, true, true, false},
        {"opposite", {0, 2, 0}, {0, -3, 0}, true, false, false},
        {"off by less than tol", {1, 0, 0}, {1, 0.5e-6, 0}, true, true, false},
        {"off by more than tol", {1, 0, 0}, {1, 2e-6, 0}, false, false, false},
        {"opposite, slightly off", {1, 0, 0}, {-1, 0.5e-6, 0}, true, false, false},
        {"perpendicular", {1, 1, 0}, {-1, 1, 0}, false, false, true},
        {"nearly perpendicular", {1, 0, 0}, {0.5e-6, 1, 0}, false, false, true},
        {"not quite perpendicular", {1, 0, 0}, {2e-6, 1, 0}, false, false, false},
        {"zero vector", {0, 0, 0}, {1, 0, 0}, false, false, false},
        {"tiny vector below tol", {1e-7, 0, 0}, {1, 0, 0}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a.isParallelTo(c.b, tol), c.parallel);
        EXPECT_EQ(c.a.isCodirectionalTo(c.b, tol), c.codirectional);
        EXPECT_EQ(c.a.isPerpendicularTo(c.b, tol), c.perpendicular);
        // With the operands swapped, the zero and the tiny vector are also tried as the argument.
        EXPECT_EQ(c.b.isParallelTo(c.a, tol), c.parallel);
    }
}

// When x and y of the unit vector are both below 1/64 in size, the result is Y cross v, otherwise
// Z cross v, and it is normalised in either case. For (0.02, 0, 1) the unit x is about 0.019996,
// above 0.015625, so Z is used; for (1/64, 0, 1) it is about 0.015623, so Y is used.
TEST(GeVector3d, PerpVectorFollowsTheArbitraryAxisRule) {
    struct Case {
        ZkGeVector3d v;
        ZkGeVector3d expected;
    };
    const double e = 1.0 / 128.0; // below the 1/64 limit
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}},   // Y x Z
        {{0, 0, -4}, {-1, 0, 0}}, // Y x -Z
        {{1, 0, 0}, {0, 1, 0}},   // Z x X
        {{0, 1, 0}, {-1, 0, 0}},  // Z x Y
        {{e, e, 1}, ZkGeVector3d(0, 1, 0).crossProduct(ZkGeVector3d(e, e, 1)).normal()},
        // The limit applies to the unit vector: x = 1/64 before normalising is below it after.
        {{1.0 / 64, 0, 1},
         ZkGeVector3d(0, 1, 0).crossProduct(ZkGeVector3d(1.0 / 64, 0, 1)).normal()},
        // |x| of the unit vector above 1/64: the Z axis is used even though y is 0.
        {{0.02, 0, 1}, ZkGeVector3d(0, 0, 1).crossProduct(ZkGeVector3d(0.02, 0, 1)).normal()},
        {{1, 2, 3}, ZkGeVector3d(0, 0, 1).crossProduct(ZkGeVector3d(1, 2, 3)).normal()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.v.x << "," << c.v.y << "," << c.v.z);
        ZkGeVector3d p = c.v.perpVector();
        expectNear(p, c.expected);
        EXPECT_TRUE(p.isUnitLength());
        EXPECT_TRUE(p.isPerpendicularTo(c.v));
    }
    // A zero vector has no perpendicular to choose, so the answer is zero again and not NaN from a
    // division by its length.
    EXPECT_EQ(ZkGeVector3d().perpVector(), ZkGeVector3d());
}

TEST(GeVector3d, NormalOfAZeroLengthVectorIsTheVectorItself) {
    EXPECT_EQ(ZkGeVector3d(0, 0, 0).normal(), ZkGeVector3d(0, 0, 0));
    // A length of 1e-12 is under the 1e-10 tolerance, so the vector comes back unscaled instead of
    // becoming (1, 0, 0).
    EXPECT_EQ(ZkGeVector3d(1e-12, 0, 0).normal(), ZkGeVector3d(1e-12, 0, 0));
    expectNear(ZkGeVector3d(3, 0, 4).normal(), {0.6, 0, 0.8});
    // (1, 1, 0) normalised is no axis, so equality with any axis fails.
    ZkGeVector3d diagonal = ZkGeVector3d(1, 1, 0).normal();
    EXPECT_FALSE(diagonal.isEqualTo(ZkGeVector3d::kXAxis));
    EXPECT_FALSE(diagonal.isEqualTo(ZkGeVector3d::kYAxis));
}

// A direction taken from outside: a unit one keeps its bits, others are normalised (huge ones
// too), and a vector with no direction is refused and leaves the answer as it was.
TEST(GeVector3d, AUnitDirectionIsTakenOnlyFromAVectorThatHasOne) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ZkGeVector3d unit = ZkGeVector3d(1, 2, 0).normal();
    ZkGeVector3d out(9, 9, 9);
    ASSERT_TRUE(zkgeUnitDirection(unit, out));
    // Compared with == on each component, because normalising a unit vector again can change its
    // last bits and a tolerance would hide that.
    EXPECT_TRUE(out.x == unit.x && out.y == unit.y && out.z == unit.z);
    ASSERT_TRUE(zkgeUnitDirection({0, 3, 4}, out));
    expectNear(out, {0, 0.6, 0.8}, 1e-15);
    // The square of 1e300 overflows a double, so a length taken straight from the sum of squares
    // would be infinite and the quotient zero. The expected parts are about 0.7071.
    ASSERT_TRUE(zkgeUnitDirection({1e300, 0, 1e300}, out));
    expectNear(out, ZkGeVector3d(1, 0, 1).normal(), 1e-15);
    const ZkGeVector3d none[] = {{0, 0, 0}, {1e-12, 0, 0}, {inf, 0, 0}, {1, -inf, 0}, {0, 0, nan}};
    for (const ZkGeVector3d& v : none) {
        // Refilled for each vector, so that a refused call that still wrote to out is caught.
        out = ZkGeVector3d(9, 9, 9);
        EXPECT_FALSE(zkgeUnitDirection(v, out)) << v.x << " " << v.y << " " << v.z;
        EXPECT_EQ(out, ZkGeVector3d(9, 9, 9));
    }
    // Where zero means "none", it is taken as given; infinity still has no direction.
    ASSERT_TRUE(zkgeUnitDirectionOrNone({1e-12, 0, 0}, out));
    EXPECT_EQ(out, ZkGeVector3d(1e-12, 0, 0));
    EXPECT_FALSE(zkgeUnitDirectionOrNone({inf, 0, 0}, out));
}

// The turn is counted as seen with the reference pointing at the viewer: from X to -Y is 270
// degrees about +Z but 90 degrees about -Z.
TEST(GeVector3d, AngleToAboutAReferenceRunsCounterClockwiseOverAFullTurn) {
    struct Case {
        ZkGeVector3d to;
        ZkGeVector3d ref;
        double angle;
    };
    const Case cases[] = {
        {{0, 1, 0}, {0, 0, 1}, kPi / 2},   {{0, -1, 0}, {0, 0, 1}, 3 * kPi / 2},
        {{0, -1, 0}, {0, 0, -1}, kPi / 2}, {{-1, 0, 0}, {0, 0, 1}, kPi},
        {{1, 0, 5}, {0, 0, 1}, 0.0}, // the component along the reference is dropped
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ZkGeVector3d::kXAxis.angleTo(c.to, c.ref), c.angle, 1e-12);
    // Without a reference there is no sense of turning, so the smaller angle comes back: 90
    // degrees, not 270.
    EXPECT_NEAR(ZkGeVector3d::kXAxis.angleTo(ZkGeVector3d(0, -1, 0)), kPi / 2, 1e-12);
}

TEST(GeVector3d, RotateAndTransformAct) {
    ZkGeVector3d v(1, 0, 0);
    v.rotateBy(kPi / 2, ZkGeVector3d::kZAxis);
    expectNear(v, {0, 1, 0});
    ZkGePoint3d p(2, 0, 0);
    // The offset from the centre, (1, 0, 0), turns to (-1, 0, 0), which lands the point on the
    // origin. Turning about the origin instead would give (-2, 0, 0).
    p.rotateBy(kPi, ZkGeVector3d::kZAxis, ZkGePoint3d(1, 0, 0));
    EXPECT_TRUE(p.isEqualTo(ZkGePoint3d(0, 0, 0), ZkGeTol(1e-12, 1e-12)));
    // A direction ignores the translation, a point does not.
    ZkGeMatrix3d move = ZkGeMatrix3d::translation({5, 5, 5});
    EXPECT_EQ(ZkGeVector3d(1, 2, 3).transformBy(move), ZkGeVector3d(1, 2, 3));
    EXPECT_EQ(ZkGePoint3d(1, 2, 3).transformBy(move), ZkGePoint3d(6, 7, 8));
}

TEST(GeVector2d, DirectionTestsAndAngles) {
    EXPECT_TRUE(ZkGeVector2d(1, 1).isParallelTo({-2, -2}));
    EXPECT_FALSE(ZkGeVector2d(1, 1).isCodirectionalTo({-2, -2}));
    EXPECT_TRUE(ZkGeVector2d(1, 1).isPerpendicularTo({1, -1}));
    EXPECT_FALSE(ZkGeVector2d(0, 0).isParallelTo({1, 0}));
    // The angle runs from 0 up to a full turn, so straight down is 3 pi / 2 and not the -pi / 2
    // that atan2 returns.
    EXPECT_NEAR(ZkGeVector2d(0, -1).angle(), 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(ZkGeVector2d(1, 0).angleTo({-1, 0}), kPi, 1e-12);
    ZkGePoint2d p(2, 1);
    // The offset (1, 0) from the centre (1, 1) turns to (0, 1), giving (1, 2).
    p.rotateBy(kPi / 2, {1, 1});
    EXPECT_TRUE(p.isEqualTo({1, 2}, ZkGeTol(1e-12, 1e-12)));
}

// The lengths of the columns carry no sign and do not tell which axis was mirrored, so the sign is
// put on x by convention. The mirrored case therefore has its minus there and survives the round
// trip.
TEST(GeScale3d, FactorsComeFromTheAxisColumnsAndAMirrorNegatesX) {
    struct Case {
        ZkGeScale3d scale;
    };
    const Case cases[] = {{{2, 3, 4}}, {{-2, 3, 4}}, {{1, 1, 1}}};
    for (const Case& c : cases) {
        ZkGeMatrix3d m;
        c.scale.getMatrix(m);
        ZkGeScale3d back;
        back.extractScale(m);
        EXPECT_TRUE(back.isEqualTo(c.scale));
    }
    // A rotation does not change the factors.
    ZkGeMatrix3d turned = ZkGeMatrix3d::rotation(0.7, {1, 2, 3}) * ZkGeMatrix3d::scaling(2.5);
    ZkGeScale3d s;
    s.extractScale(turned);
    // Each column of the rotated matrix still has length 2.5, but only up to rounding, hence the
    // explicit tolerance.
    EXPECT_TRUE(s.isEqualTo(ZkGeScale3d(2.5), ZkGeTol(1e-12, 1e-12)));
    EXPECT_TRUE(s.isProportional(ZkGeTol(1e-12, 1e-12)));
    EXPECT_FALSE(ZkGeScale3d(1, 2, 1).isProportional());
}

} // namespace ge_vector_test
