/*
 * Puts lines and arcs into path pieces with setPathFromCurve and checks what comes back: points,
 * lengths, boxes, flags, rebuilt curves and layout entities. An arc that runs against the given up
 * vector is stored about the opposite normal with a reversed mark, and many expected values follow
 * from that. Other tests take the pieces through setters, unit conversion, copying, DWG and DXF
 * filing and the marking of an owning database object. The last test covers the helpers that set,
 * join and compare extents.
 */
#include "tessaly45/geometry/curve.h"

#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/definitions/partstyledata.h"
#include "tevbase/dbobject.h"
#include "tevbase/registries.h"
#include "zk/db/arc.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/db/line.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/elliparc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"

#include "support/curvepoints.h"
#include "support/generated.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>
#include <limits>
#include <vector>

namespace geometry_curve_test {

namespace {

constexpr double kHalfPi = M_PI / 2;
const ZkGeVector3d kUp(0, 0, 1);

// Compares coordinate by coordinate with an absolute 1e-9, which suits the small coordinates used
// with it; tests far from the origin use tolerances that grow with the distance.
void expectNear(const ZkGePoint3d& got, const ZkGePoint3d& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
    EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

// A line piece from (1, 2, 3) along +X, 4 long, up +Z.
void makeLine(TevbGeCurve& c) {
    std::unique_ptr<ZkGeCurve3d> seg =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(1, 2, 3), ZkGePoint3d(5, 2, 3));
    // The curve is passed as a named pointer because a successful call takes it and leaves the
    // pointer null. A failed ASSERT here returns from this helper only, and the calling test runs
    // on with the piece as it was.
    ASSERT_EQ(c.setPathFromCurve(seg, kUp), Zkad::eOk);
}

// A quarter arc about (0, 0, 0) of radius 2, from (2, 0, 0) to (0, 2, 0), counter-clockwise.
std::unique_ptr<ZkGeCurve3d> quarterArc(const ZkGeVector3d& normal = kUp) {
    // The sweep follows the right hand about the normal while the reference direction stays +X.
    // With the normal -Z the arc therefore still starts at (2, 0, 0) but ends at (0, -2, 0).
    return std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(0, 0, 0), normal, ZkGeVector3d(1, 0, 0), 2.0,
                                           0.0, kHalfPi);
}

// Everything a piece stores, to compare two pieces exactly.
void expectSamePiece(const TevbGeCurve& a, const TevbGeCurve& b) {
    // The paths are compared with == and no tolerance, so a copy or a filing round trip must bring
    // back the same numbers. The object version is not part of this comparison.
    EXPECT_TRUE(a.path() == b.path());
    EXPECT_EQ(a.flags(), b.flags());
}

} // namespace

TEST(TevbGeCurve, TheMemberGeometryClassesCarryTheirParentsAndPersistentIds) {
    struct Case {
        ZkRxClass* cls;
        const char* parent;
        int id;
    } cases[] = {
        {TevbGeCurve::desc(), "TevImpLayoutTool", 10002},
        {TevbGeCurveSweep::desc(), "TevImpMassElem", 10003},
        {TevbPartStyleData::desc(), "TevImpObj", 10008},
    };
    // The class and its parent are asserted non-null first, since the lines after dereference
    // both.
    for (const Case& c : cases) {
        ASSERT_NE(c.cls, nullptr);
        ASSERT_NE(c.cls->myParent(), nullptr);
        EXPECT_EQ(c.cls->myParent()->name(), c.parent);
        EXPECT_EQ(tevPersistentIdOf(c.cls), c.id) << c.cls->name();
    }
}

TEST(TevbGeCurve, ANewPieceIsAllZero) {
    TevbGeCurve c;
    EXPECT_EQ(c.getPathType(), kTevbPathUnset);
    EXPECT_EQ(c.flags(), 0u);
    EXPECT_EQ(c.getNormal(), ZkGeVector3d());
    EXPECT_EQ(c.getRadius(), 0.0);
    // These two bounds return in the DWG version test: versions 30 and 45 read alike, 25 carries
    // one more boolean, and 46 is refused.
    EXPECT_EQ(c.getFirstVersion(), 30);
    EXPECT_EQ(c.getCurrentVersion(), 45);
}

TEST(TevbGeCurve, SettersRefuseDegenerateValuesAndKeepTheOldOnes) {
    TevbGeCurve c;
    makeLine(c);
    EXPECT_EQ(c.setLength(0.0), Zkad::eInvalidInput);
    // Not zero, yet refused: the setter measures against a tolerance, so a length this small
    // counts as none.
    EXPECT_EQ(c.setLength(1e-11), Zkad::eInvalidInput);
    EXPECT_NEAR(c.getLength(), 4.0, 1e-12);
    EXPECT_EQ(c.setDirection(ZkGeVector3d()), Zkad::eInvalidInput);
    EXPECT_EQ(c.getDirection(), ZkGeVector3d(1, 0, 0));
    EXPECT_EQ(c.setNormal(ZkGeVector3d(0, 0, 1e-12)), Zkad::eInvalidInput);
    // An infinite component cannot be normalised, since infinity divided by infinity is NaN. The
    // direction must still be the +X of the line afterwards, not a spoilt vector.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(c.setDirection(ZkGeVector3d(inf, 1, 0)), Zkad::eInvalidInput);
    EXPECT_EQ(c.setNormal(ZkGeVector3d(0, 0, std::nan(""))), Zkad::eInvalidInput);
    EXPECT_EQ(c.getDirection(), ZkGeVector3d(1, 0, 0));
    EXPECT_EQ(c.setRadius(-1.0), Zkad::eInvalidInput);
    EXPECT_EQ(c.setRadius(0.0), Zkad::eInvalidInput);
    // A line never sets the radius, so the zero of a new piece is still there after both refusals.
    EXPECT_EQ(c.getRadius(), 0.0);
    // Vectors are stored normalised.
    EXPECT_EQ(c.setDirection(ZkGeVector3d(0, 3, 0)), Zkad::eOk);
    EXPECT_EQ(c.getDirection(), ZkGeVector3d(0, 1, 0));
}

TEST(TevbGeCurve, ANegativeLengthRunsTheLineBackwards) {
    TevbGeCurve c;
    makeLine(c);
    // The start stays at x = 1 and the end falls at 1 - 2 = -1, while getLength answers 2 without
    // the sign. Code that needs to know which way the line runs must use the end points, not the
    // length.
    EXPECT_EQ(c.setLength(-2.0), Zkad::eOk);
    EXPECT_NEAR(c.getLength(), 2.0, 1e-12);
    expectNear(c.getCurveStartPoint(), ZkGePoint3d(1, 2, 3), "start");
    expectNear(c.getCurveEndPoint(), ZkGePoint3d(-1, 2, 3), "end");
}

TEST(TevbGeCurve, PointsAndLengthsOfLinesAndArcs) {
    struct Case {
        const char* name;
        std::unique_ptr<ZkGeCurve3d> (*make)();
        ZkGePoint3d start, mid, end;
        double length;
    } cases[] = {
        {"line",
         [] {
             // The base pointer type is spelled out because make is a plain function pointer: a
             // lambda converts to one only when its return type matches exactly, and make_unique
             // would give a pointer to the derived class. The length is the root of 36 + 64, which
             // is 10.
             return std::unique_ptr<ZkGeCurve3d>(
                 new ZkGeLineSeg3d(ZkGePoint3d(0, 0, 0), ZkGePoint3d(0, 6, 8)));
         },
         {0, 0, 0},
         {0, 3, 4},
         {0, 6, 8},
         10.0},
        {"quarter arc",
         [] { return quarterArc(); },
         {2, 0, 0},
         {std::sqrt(2.0), std::sqrt(2.0), 0},
         {0, 2, 0},
         M_PI},
        {"arc run clockwise about +Z",
         [] { return quarterArc(ZkGeVector3d(0, 0, -1)); },
         {2, 0, 0},
         {std::sqrt(2.0), -std::sqrt(2.0), 0},
         {0, -2, 0},
         M_PI},
        {"half circle",
         [] {
             // The reference direction is +Y, so the start is (1, 1 + 3, 1). A quarter turn
             // counter-clockwise leads to (-2, 1, 1) and the half turn to (1, -2, 1), over a
             // length of 3 times pi.
             return std::unique_ptr<ZkGeCurve3d>(new ZkGeCircArc3d(
                 ZkGePoint3d(1, 1, 1), kUp, ZkGeVector3d(0, 1, 0), 3.0, 0.0, M_PI));
         },
         {1, 4, 1},
         {-2, 1, 1},
         {1, -2, 1},
         3 * M_PI},
    };
    for (Case& c : cases) {
        TevbGeCurve piece;
        std::unique_ptr<ZkGeCurve3d> curve = c.make();
        ASSERT_EQ(piece.setPathFromCurve(curve, kUp), Zkad::eOk) << c.name;
        // A null pointer is the sign that the piece has taken the curve, so a caller must not use
        // the pointer after success.
        EXPECT_EQ(curve, nullptr) << c.name;
        expectNear(piece.getCurveStartPoint(), c.start, c.name);
        expectNear(piece.getCurveMidPoint(), c.mid, c.name);
        expectNear(piece.getCurveEndPoint(), c.end, c.name);
        EXPECT_NEAR(piece.getLength(), c.length, 1e-9) << c.name;
    }
}

TEST(TevbGeCurve, AnArcAgainstTheUpVectorIsStoredAboutItAndReversed) {
    TevbGeCurve c;
    std::unique_ptr<ZkGeCurve3d> arc = quarterArc(ZkGeVector3d(0, 0, -1));
    // About -Z the given arc runs from (2, 0, 0) to (0, -2, 0). About +Z the same points run from
    // -90 degrees up to 0, so storing it about the up vector swaps its ends, and the reversed mark
    // is what lets the original sense be restored.
    ASSERT_EQ(c.setPathFromCurve(arc, kUp), Zkad::eOk);
    EXPECT_TRUE(c.isReversed());
    EXPECT_EQ(c.getPathType(), kTevbPathArc);
    EXPECT_TRUE(c.getNormal().isEqualTo(kUp));
    // The stored reference direction points at the reversed arc's start, the given arc's end.
    EXPECT_TRUE(c.getDirection().isEqualTo(ZkGeVector3d(0, -1, 0)));
    EXPECT_NEAR(c.getAngle(), kHalfPi, 1e-12);
    // The made curve runs from the given arc's start to its end again.
    std::unique_ptr<ZkGeCurve3d> made = c.makeGeCurve();
    // The type has to be asserted before the static casts below, which check nothing themselves
    // and would be undefined on another kind of curve.
    ASSERT_EQ(made->type(), ZkGe::kCircArc3d);
    expectNear(static_cast<ZkGeCircArc3d&>(*made).startPoint(), ZkGePoint3d(2, 0, 0), "start");
    expectNear(static_cast<ZkGeCircArc3d&>(*made).endPoint(), ZkGePoint3d(0, -2, 0), "end");
    EXPECT_TRUE(static_cast<ZkGeCircArc3d&>(*made).normal().isEqualTo(-kUp));
}

TEST(TevbGeCurve, AnArcAcrossTheUpVectorKeepsItsOwnNormal) {
    TevbGeCurve c;
    // This normal is square to the up vector, their dot product being zero, so the arc runs
    // neither with nor against it. Only an arc that runs against the up vector is turned round.
    std::unique_ptr<ZkGeCurve3d> arc = quarterArc(ZkGeVector3d(0, 1, 0));
    ASSERT_EQ(c.setPathFromCurve(arc, kUp), Zkad::eOk);
    EXPECT_FALSE(c.isReversed());
    EXPECT_TRUE(c.getNormal().isEqualTo(ZkGeVector3d(0, 1, 0)));
}

TEST(TevbGeCurve, OnlyLinesAndArcsMakeAPath) {
    TevbGeCurve c;
    makeLine(c);
    std::unique_ptr<ZkGeCurve3d> ellipse = std::make_unique<ZkGeEllipArc3d>(
        ZkGePoint3d(0, 0, 0), ZkGeVector3d(1, 0, 0), ZkGeVector3d(0, 1, 0), 3.0, 1.0);
    // A refusal must come before anything is taken or overwritten: the ellipse stays with the
    // caller and the piece is still a line.
    EXPECT_EQ(c.setPathFromCurve(ellipse, kUp), Zkad::eInvalidInput);
    EXPECT_NE(ellipse, nullptr); // the caller keeps it
    EXPECT_EQ(c.getPathType(), kTevbPathLine);
    std::unique_ptr<ZkGeCurve3d> none;
    EXPECT_EQ(c.setPathFromCurve(none, kUp), Zkad::eInvalidInput);
    // Reading a line clears an earlier reversed mark.
    std::unique_ptr<ZkGeCurve3d> arc = quarterArc(-kUp);
    ASSERT_EQ(c.setPathFromCurve(arc, kUp), Zkad::eOk);
    ASSERT_TRUE(c.isReversed());
    makeLine(c);
    EXPECT_FALSE(c.isReversed());
}

TEST(TevbGeCurve, TypeCodesHoldOneIsometricPlane) {
    TevbGeCurve c;
    // A value that is no type code, so that a failed getTypeCode which wrote to its argument would
    // show.
    int code = 42;
    EXPECT_FALSE(c.hasTypeCode());
    EXPECT_EQ(c.getTypeCode(&code), Zkad::eNotApplicable);
    EXPECT_EQ(code, 42);
    struct Case {
        int code;
        Zkad::ErrorStatus want;
        uint32_t wantBits;
    } cases[] = {
        {0, Zkad::eOk, 1u << 4},           {1, Zkad::eOk, 1u << 5},
        {2, Zkad::eOk, 1u << 6},           {0, Zkad::eOk, 1u << 4},
        {3, Zkad::eInvalidInput, 1u << 4}, {-1, Zkad::eInvalidInput, 1u << 4},
    };
    // One piece goes through the cases in order, so their order matters. Code n sets bit 4 + n and
    // clears the other two; the refused 3 and -1 must leave bit 4, set by the code 0 just before
    // them.
    for (const Case& k : cases) {
        EXPECT_EQ(c.setTypeCode(k.code), k.want) << k.code;
        EXPECT_EQ(c.flags() & TevbGeCurve::kTypeCodeMask, k.wantBits) << k.code;
    }
    EXPECT_EQ(c.getTypeCode(&code), Zkad::eOk);
    EXPECT_EQ(code, 0);
    // A flag outside the type code mask, to show that clearTypeCode drops the code's bits and
    // leaves the rest.
    c.setStartFlag(true);
    EXPECT_EQ(c.clearTypeCode(), Zkad::eOk);
    EXPECT_EQ(c.flags(), TevbGeCurve::kStartFlag);
}

TEST(TevbGeCurve, BoundBlocksFollowThePath) {
    {
        // A line: its length along the direction, 1e-5 across, centred on the path.
        TevbGeCurve c;
        makeLine(c);
        ZkGeBoundBlock3d block;
        ASSERT_EQ(c.getBoundBlock(block), Zkad::eOk);
        // The width of 1e-5 is split evenly about the path, 5e-6 to either side in y and z. The
        // ends in x get no margin.
        expectNear(block.getMinPoint(), ZkGePoint3d(1, 2 - 5e-6, 3 - 5e-6), "line min");
        expectNear(block.getMaxPoint(), ZkGePoint3d(5, 2 + 5e-6, 3 + 5e-6), "line max");
    }
    {
        // A line of no length gets a box of length 1 along its direction.
        TevbGeCurve c;
        // Built through the setters because no length is set: setLength refuses zero, so the zero
        // of a new piece is the way to get a line without length.
        c.setPathType(kTevbPathLine);
        c.setStartPoint(ZkGePoint3d(1, 1, 1));
        c.setDirection(ZkGeVector3d(0, 1, 0));
        c.setNormal(kUp);
        ZkGeBoundBlock3d block;
        ASSERT_EQ(c.getBoundBlock(block), Zkad::eOk);
        EXPECT_NEAR(block.getMaxPoint().y - block.getMinPoint().y, 1.0, 1e-12);
        EXPECT_NEAR(block.getMinPoint().y, 1.0, 1e-12);
    }
    {
        // An arc: its world-axis box, 1e-5 thick, at its lowest corner.
        TevbGeCurve c;
        std::unique_ptr<ZkGeCurve3d> arc = quarterArc();
        ASSERT_EQ(c.setPathFromCurve(arc, kUp), Zkad::eOk);
        ZkGeBoundBlock3d block;
        ASSERT_EQ(c.getBoundBlock(block), Zkad::eOk);
        expectNear(block.getMinPoint(), ZkGePoint3d(0, 0, 0), "arc min");
        // Unlike the line's box, which is centred on its path, the arc's thickness goes upward
        // only, from the plane at z = 0 to 1e-5.
        expectNear(block.getMaxPoint(), ZkGePoint3d(2, 2, 1e-5), "arc max");
    }
}

using curvepoints::boxHolds;
using curvepoints::pointsAlong;

// An arc's box holds the arc wherever it lies (flattened to its lowest point, an upright arc of
// radius 50 about (5000, 3000, 0) was boxed from z -50 to -49.99999, below all of it but that
// point); an arc lying level is boxed as before, 1e-5 thick up from its plane.
TEST(TevbGeCurve, AnArcsBoxHoldsItInAnyPlane) {
    // Used as a normal with its own opposite as the up vector, which makes the piece store that
    // arc reversed; the box has to hold it in that form too.
    const ZkGeVector3d slant = ZkGeVector3d(1, 2, 3).normal();
    struct Case {
        const char* name;
        ZkGePoint3d centre;
        ZkGeVector3d normal, up;
    } cases[] = {
        {"upright", {5000, 3000, 0}, ZkGeVector3d::kXAxis, ZkGeVector3d::kXAxis},
        {"slanted, 1e6 out, turning right", {1e6, -2e6, 7}, slant, -slant},
        {"level, turning right", {5000, 3000, 0}, -ZkGeVector3d::kZAxis, kUp},
        {"level, 1e6 out", {1e6, 1e6, 250}, kUp, kUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbGeCurve piece;
        std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
            c.centre, c.normal, c.normal.perpVector().normal(), 50.0, 0.0, 2.5);
        ASSERT_EQ(piece.setPathFromCurve(arc, c.up), Zkad::eOk);
        // The points are taken from the rebuilt curve, so the box is tested against what the piece
        // makes of its stored path, the reversed mark included.
        const std::vector<ZkGePoint3d> points = pointsAlong(*piece.makeGeCurve());
        double low = points[0].z, high = points[0].z;
        for (const ZkGePoint3d& p : points) {
            low = std::min(low, p.z);
            high = std::max(high, p.z);
        }
        // Parallel here includes opposite, so the arc with normal -Z counts as level as well.
        const bool level = c.normal.isParallelTo(kUp);
        // The reference: the arc rises, or lies level.
        ASSERT_EQ(high - low > 10.0, !level);
        ZkGeBoundBlock3d box;
        ASSERT_EQ(piece.getBoundBlock(box), Zkad::eOk);
        // Doubles get coarser away from the origin, so the tolerance grows with the centre's
        // distance: about 2.2e-3 for the slanted arc, whose centre lies some 2.2e6 out.
        const double tol = 1e-9 * (1.0 + c.centre.asVector().length());
        for (const ZkGePoint3d& p : points)
            EXPECT_TRUE(boxHolds(box, p, tol)) << p.x << ", " << p.y << ", " << p.z;
        // The thickness is checked for level arcs only; an upright or slanted arc's box is as high
        // as the arc itself needs.
        if (!level) continue;
        EXPECT_NEAR(box.getMinPoint().z, low, 1e-9);
        EXPECT_NEAR(box.getMaxPoint().z - box.getMinPoint().z, 1e-5, 1e-9);
    }
}

// Over generated arcs in any plane, turning either way, about centres out to 1e7 from the
// origin: the piece's box holds its arc, and is 1e-5 thick where the arc lies level.
RC_GTEST_PROP(TevbGeCurveBox, HoldsItsArcInAnyPlane, ()) {
    const GeneratedArc a = drawArcOutToTenMillion();
    // Logged before the first check, so that a failing run shows the drawn arc and it can be
    // rebuilt as a fixed case.
    RC_LOG() << a.text() << "\n";
    const ZkGePoint3d& centre = a.centre;
    TevbGeCurve piece;
    std::unique_ptr<ZkGeCurve3d> arc =
        std::make_unique<ZkGeCircArc3d>(centre, a.normal, a.start, a.radius, 0.0, a.angle);
    RC_ASSERT(piece.setPathFromCurve(arc, a.up) == Zkad::eOk);
    ZkGeBoundBlock3d box;
    RC_ASSERT(piece.getBoundBlock(box) == Zkad::eOk);
    for (const ZkGePoint3d& p : pointsAlong(*piece.makeGeCurve()))
        RC_ASSERT(boxHolds(box, p, a.boxTolerance()));
    if (a.normal.isParallelTo(ZkGeVector3d::kZAxis)) {
        const double thick = box.getMaxPoint().z - box.getMinPoint().z;
        RC_LOG() << "level, " << thick << " thick\n";
        // Adding 1e-5 to a large z rounds the sum: neighbouring doubles near 1e7 lie almost 2e-9
        // apart. The part that grows with z allows for this, giving about 1.1e-8 there.
        RC_ASSERT(std::fabs(thick - 1e-5) <= 1e-9 + 1e-15 * std::fabs(centre.z));
    }
}

TEST(TevbGeCurve, SizeSetsTheLengthWhenTheCrossSectionIsReal) {
    TevbGeCurve c;
    makeLine(c);
    // The third component is the length along the path; the first two are only checked for being
    // real and do not change the length.
    EXPECT_EQ(c.setSize(ZkGeVector3d(1, 1, 7), 0), Zkad::eOk);
    EXPECT_NEAR(c.getLength(), 7.0, 1e-12);
    EXPECT_EQ(c.setSize(ZkGeVector3d(0, 1, 9), 0), Zkad::eInvalidInput);
    // A width of 1e-9 is refused like a zero one, and the 9 that comes with it must not reach the
    // length.
    EXPECT_EQ(c.setSize(ZkGeVector3d(1, 1e-9, 9), 0), Zkad::eInvalidInput);
    EXPECT_NEAR(c.getLength(), 7.0, 1e-12);
}

TEST(TevbGeCurve, UnitConversionScalesPositionsAndLengthsOnly) {
    TevbGeCurve c;
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(1, 2, 0), kUp, ZkGeVector3d(1, 0, 0), 2.0, 0.0, kHalfPi);
    ASSERT_EQ(c.setPathFromCurve(arc, kUp), Zkad::eOk);
    // An arc does not need a start point of its own, but the field is scaled all the same, so it
    // gets a value other than zero to show it.
    c.setStartPoint(ZkGePoint3d(1, 1, 1));
    c.setLength(3.0);
    EXPECT_EQ(c.convertUnits(TevScaleData(25.4)), Zkad::eOk);
    EXPECT_EQ(c.getCenter(), ZkGePoint3d(25.4, 50.8, 0));
    EXPECT_EQ(c.getStartPoint(), ZkGePoint3d(25.4, 25.4, 25.4));
    EXPECT_NEAR(c.getRadius(), 50.8, 1e-12);
    // The angle has no unit and must stay: arc length is radius times angle, so scaling both would
    // scale the length twice.
    EXPECT_NEAR(c.getAngle(), kHalfPi, 1e-12);
    EXPECT_TRUE(c.getDirection().isEqualTo(ZkGeVector3d(1, 0, 0)));
}

TEST(TevbGeCurve, CopyTakesEveryFieldAndRefusesOtherClasses) {
    TevbGeCurve a, b;
    std::unique_ptr<ZkGeCurve3d> arc = quarterArc(-kUp);
    ASSERT_EQ(a.setPathFromCurve(arc, kUp), Zkad::eOk);
    // Together with the reversed mark from the arc, these give the flags several set bits, so a
    // copy that dropped the flags or took just some of them would differ.
    a.setTypeCode(2);
    a.setEndFlag(true);
    EXPECT_EQ(b.copyFrom(&a), Zkad::eOk);
    expectSamePiece(a, b);
    TevImpObj other;
    // The source here is a plain TevImpObj, which has no path to copy.
    EXPECT_EQ(b.copyFrom(&other), Zkad::eInvalidInput);
}

TEST(TevbGeCurve, ChangesMarkTheOwnerOnlyWhenSomethingChanges) {
    ZkDbDatabase db;
    auto* holder = new TevDbObject;
    auto* piece = new TevbGeCurve;
    holder->attachImp(piece);
    ZkDbObjectId id;
    ASSERT_EQ(db.addZkDbObject(id, holder), Zkad::eOk);
    makeLine(*piece);
    holder->clearModified();
    // Both calls give values the piece already has: makeLine starts at (1, 2, 3), and (2, 0, 0)
    // normalises to the stored +X. They answer eOk and leave the owner unmarked.
    EXPECT_EQ(piece->setStartPoint(ZkGePoint3d(1, 2, 3)), Zkad::eOk);
    EXPECT_EQ(piece->setDirection(ZkGeVector3d(2, 0, 0)), Zkad::eOk);
    piece->setStartFlag(true);
    // Changing the path type does not mark the owner either. It is put back to a line because the
    // length of 4 checked at the end is the line's.
    piece->setPathType(kTevbPathArc);
    piece->setPathType(kTevbPathLine);
    EXPECT_FALSE(holder->isModified());
    EXPECT_EQ(piece->setReversed(false), Zkad::eOk); // always marks
    EXPECT_TRUE(holder->isModified());
    holder->clearModified();
    // Even a refused code marks the owner, because the write check comes before the code is
    // examined. Do not read the mark as proof that a value changed.
    EXPECT_EQ(piece->setTypeCode(7), Zkad::eInvalidInput); // marks before refusing
    EXPECT_TRUE(holder->isModified());
    holder->close();
    // Not open for write: a change is refused and nothing changes.
    ZkDbObjectPointer<TevDbObject> reader(id, ZkDb::kForRead);
    // The reader must live until the end of the test: it holds the owner open for read, the state
    // in which setLength has to be refused.
    ASSERT_TRUE(reader);
    EXPECT_EQ(piece->setLength(9.0), Zkad::eWasNotOpen);
    EXPECT_NEAR(piece->getLength(), 4.0, 1e-12);
}

TEST(TevbGeCurve, DwgFilingRoundTripsThroughFileAndCopyFilers) {
    TevbGeCurve a;
    std::unique_ptr<ZkGeCurve3d> arc = quarterArc(-kUp);
    ASSERT_EQ(a.setPathFromCurve(arc, kUp), Zkad::eOk);
    // Start point and length belong to a line, yet they are set on an arc because filing carries
    // every field whatever the path type. The reversed mark, the type code and the flag bit fill
    // the flags.
    a.setStartPoint(ZkGePoint3d(7, 8, 9));
    a.setLength(-3.0);
    a.setTypeCode(1);
    a.setFlagBit2(true);
    for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler}) {
        ZkDbDwgFiler filer(type);
        ASSERT_EQ(a.dwgOutFields(&filer), Zkad::eOk);
        TevbGeCurve b;
        ASSERT_EQ(b.dwgInFields(&filer), Zkad::eOk) << type;
        expectSamePiece(a, b);
        // Reading must use up exactly what was written; a field left over or read too many would
        // shift whatever follows the piece in the stream.
        EXPECT_TRUE(filer.atEnd());
    }
}

TEST(TevbGeCurve, DwgVersionsFollowThePattern) {
    struct Case {
        int16_t version;
        bool legacyBoolean;
        Zkad::ErrorStatus want;
        int wantKind;
    } cases[] = {
        {45, false, Zkad::eOk, 1},
        {30, false, Zkad::eOk, 1},
        {25, true, Zkad::eOk, 1},
        {46, false, Zkad::eMakeMeProxy, 0},
    };
    for (const Case& c : cases) {
        // The stream is laid out by hand to pin the field order: version, for version 25 one
        // boolean, path type, the line's point, direction and length, then the arc's fields, and
        // the flags last. All of them are present although the path type is a line.
        ZkDbDwgFiler filer;
        filer.writeInt16(c.version);
        if (c.legacyBoolean) filer.writeBoolean(false);
        filer.writeUInt16(1);
        filer.writePoint3d(ZkGePoint3d(1, 0, 0));
        filer.writeVector3d(ZkGeVector3d(0, 1, 0));
        filer.writeDouble(0.0); // stored as read, without the setter's check
        filer.writePoint3d(ZkGePoint3d());
        filer.writeVector3d(kUp);
        filer.writeDouble(0.0);
        filer.writeDouble(0.0);
        // Bits 8 to 15 have to come back as stored: reading applies no mask to the flags.
        filer.writeUInt32(0xFF00u);
        filer.rewind();
        TevbGeCurve b;
        EXPECT_EQ(b.dwgInFields(&filer), c.want) << c.version;
        // Version 46 is newer than the current 45, so reading stops right after the version and
        // the path type stays unset at 0.
        EXPECT_EQ(b.getPathType(), c.wantKind) << c.version;
        if (c.want != Zkad::eOk) continue;
        // The piece keeps the version it was read with; it is not raised to the current one.
        EXPECT_EQ(b.objectVersion(), c.version);
        EXPECT_EQ(b.flags(), 0xFF00u);
        EXPECT_EQ(b.path().length, 0.0);
    }
}

TEST(TevbGeCurve, DxfFilingRoundTripsAndStopsAtAForeignGroup) {
    TevbGeCurve a;
    makeLine(a);
    a.setTypeCode(2);
    a.setEndFlag(true);
    for (ZkDb::FilerType type : {ZkDb::kCopyFiler, ZkDb::kBagFiler}) {
        ZkDbDxfFiler filer(type);
        ASSERT_EQ(a.dxfOutFields(&filer), Zkad::eOk);
        // A group the piece does not read ends it without error and stays for the next reader.
        filer.writeInt16(70, 5);
        filer.rewind();
        TevbGeCurve b;
        ASSERT_EQ(b.dxfInFields(&filer), Zkad::eOk) << type;
        expectSamePiece(a, b);
        ZkDbDxfItem next;
        // The reader has to look at group 70 to know that it is not its own, then hand it back, so
        // that the next read still finds it.
        ASSERT_EQ(filer.readItem(&next), Zkad::eOk);
        EXPECT_EQ(next.groupCode, 70);
        // Item 0 is the subclass marker and item 1 the version in group 170, which a bag filer
        // leaves out. The bag round trip therefore also shows that reading works without a
        // version.
        EXPECT_EQ(filer.items()[1].groupCode == 170, type != ZkDb::kBagFiler);
    }
}

TEST(TevbGeCurve, DxfRefusesFileFilersAndNewerData) {
    TevbGeCurve a;
    makeLine(a);
    ZkDbDxfFiler file(ZkDb::kFileFiler);
    EXPECT_EQ(a.dxfOutFields(&file), Zkad::eNotImplementedYet);
    EXPECT_TRUE(file.items().empty());
    // The refused output wrote nothing, so there is no subclass marker to find.
    EXPECT_EQ(a.dxfInFields(&file), Zkad::eWrongSubclassMarker);

    ZkDbDxfFiler newer;
    newer.writeString(100, "TevbGeCurve");
    newer.writeInt16(170, 46);
    newer.writeDouble(41, 9.0);
    EXPECT_EQ(a.dxfInFields(&newer), Zkad::eMakeMeProxy);
    // The version is checked before any value is taken, so the 9 in group 41 never reaches the
    // piece and the length is still 4.
    EXPECT_NEAR(a.getLength(), 4.0, 1e-12);

    ZkDbDxfFiler wrong;
    // This name begins with the piece's own class name, so the marker must match as a whole and
    // not just by its start.
    wrong.writeString(100, "TevbGeCurveSweep");
    EXPECT_EQ(a.dxfInFields(&wrong), Zkad::eWrongSubclassMarker);

    // Groups read through the setters: a zero length is ignored, not stored.
    ZkDbDxfFiler setters;
    setters.writeString(100, "TevbGeCurve");
    // DXF values pass through the setters, which refuse the zero length and the negative radius
    // while the read as a whole still succeeds. DWG reading differs: there a zero length is stored
    // as it comes.
    setters.writeDouble(41, 0.0);
    setters.writeDouble(40, -2.0);
    EXPECT_EQ(a.dxfInFields(&setters), Zkad::eOk);
    EXPECT_NEAR(a.getLength(), 4.0, 1e-12);
    EXPECT_EQ(a.getRadius(), 0.0);
    // No group 170 was given, so the version is the current one.
    EXPECT_EQ(a.objectVersion(), 45);
}

TEST(TevbGeCurve, ListingGivesTheLength) {
    TevbGeCurve c;
    makeLine(c);
    TevListWriter out;
    c.list(out);
    ASSERT_EQ(out.lines().size(), 1u);
    EXPECT_NE(out.lines()[0].find("4.0000"), std::string::npos);
}

TEST(TevbGeCurve, LayoutGeometryIsAHostLineOrArcOverTheSamePoints) {
    struct Case {
        const char* what;
        // A std::function converts the result, so a lambda here may return a pointer to the
        // derived curve, which the plain function pointer used earlier would not accept.
        std::function<std::unique_ptr<ZkGeCurve3d>()> curve;
        bool at; // getLayoutGeometryAt rather than getLayoutGeometry
        ZkRxClass* cls;
        ZkGeVector3d normal; // of an arc
        ZkGePoint3d start, end;
    } cases[] = {
        {"a line",
         [] { return std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(1, 2, 3), ZkGePoint3d(5, 2, 3)); },
         false,
         ZkDbLine::desc(),
         {},
         {1, 2, 3},
         {5, 2, 3}},
        {"an arc", [] { return quarterArc(); }, false, ZkDbArc::desc(), kUp, {2, 0, 0}, {0, 2, 0}},
        {"an arc, at",
         [] { return quarterArc(); },
         true,
         ZkDbArc::desc(),
         kUp,
         {2, 0, 0},
         {0, 2, 0}},
        // Stored about +Z and reversed: as it runs, the arc lies about -Z from (2, 0, 0) to
        // (0, -2, 0); turned back, about the stored +Z from (0, -2, 0) to (2, 0, 0).
        {"a reversed arc",
         [] { return quarterArc(-kUp); },
         false,
         ZkDbArc::desc(),
         -kUp,
         {2, 0, 0},
         {0, -2, 0}},
        {"a reversed arc, at",
         [] { return quarterArc(-kUp); },
         true,
         ZkDbArc::desc(),
         kUp,
         {0, -2, 0},
         {2, 0, 0}},
        {"an arc across the up vector, at",
         [] { return quarterArc(ZkGeVector3d(0, 1, 0)); },
         true,
         ZkDbArc::desc(),
         {0, 1, 0},
         {2, 0, 0},
         {0, 0, -2}},
    };
    // A path curve and a swept path over the same path answer alike.
    for (const Case& c : cases)
        for (bool swept : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (swept ? ", swept path" : ", path curve"));
            TevbGeCurve piece;
            TevbGeCurveSweep sweep;
            // Made anew for both runs, since setting a path takes the curve. For the arc across
            // the up vector, turning about +Y carries +X towards -Z, which is why it ends at (0,
            // 0, -2).
            std::unique_ptr<ZkGeCurve3d> curve = c.curve();
            ASSERT_EQ(swept ? sweep.setPathFromCurve(curve, kUp)
                            : piece.setPathFromCurve(curve, kUp),
                      Zkad::eOk);
            std::unique_ptr<TevLayoutGeometry> geometry =
                swept ? (c.at ? sweep.getLayoutGeometryAt(7, 9) : sweep.getLayoutGeometry())
                      : (c.at ? piece.getLayoutGeometryAt(7, 9) : piece.getLayoutGeometry());
            auto* path = dynamic_cast<TevbPathLayoutGeometry*>(geometry.get());
            ASSERT_NE(path, nullptr);
            ASSERT_NE(path->entity(), nullptr);
            ZkDbCurve& entity = *path->entity();
            ASSERT_EQ(entity.isA(), c.cls);
            // The cast gives null for a line, so normal and radius are checked for arcs alone; the
            // exact class was asserted just before.
            if (const ZkDbArc* arc = ZkDbArc::cast(&entity)) {
                EXPECT_TRUE(arc->normal().isEqualTo(c.normal));
                EXPECT_NEAR(arc->radius(), 2.0, 1e-12);
            }
            ZkGePoint3d start, end;
            ASSERT_EQ(entity.getStartPoint(start), Zkad::eOk);
            ASSERT_EQ(entity.getEndPoint(end), Zkad::eOk);
            expectNear(start, c.start, "start");
            expectNear(end, c.end, "end");
            // The curve it was made from comes along.
            std::unique_ptr<ZkGeCurve3d> made = geometry->getCurve();
            ASSERT_NE(made, nullptr);
            // The curve must agree with the entity, not with the arc first given: for the reversed
            // arc turned back, it starts at (0, -2, 0).
            expectNear(tevbCurveStartPoint(*made), c.start, "curve start");
        }
}

TEST(TevbExtents, AddingAndOverlapWorkPerAxisWithinThePointTolerance) {
    ZkDbExtents a;
    tevbSetExtents(a, ZkGePoint3d(0, 0, 0), ZkGePoint3d(1, 1, 1));
    // The cases are built from the current point tolerance, so they hold whatever its value: a gap
    // of half of it still overlaps, a gap of twice it does not.
    const double t = ZkGeContext::gTol.equalPoint();
    struct Case {
        const char* what;
        ZkGePoint3d min, max;
        bool overlap;
    } cases[] = {
        {"inside", {0.2, 0.2, 0.2}, {0.8, 0.8, 0.8}, true},
        {"touching on x", {1, 0, 0}, {2, 1, 1}, true},
        {"apart on x within the tolerance", {1 + t / 2, 0, 0}, {2, 1, 1}, true},
        {"apart on x", {1 + 2 * t, 0, 0}, {2, 1, 1}, false},
        {"below on y", {0, -2, 0}, {1, -2 * t, 1}, false},
        {"apart on z only", {0, 0, 3}, {1, 1, 4}, false},
    };
    for (const Case& c : cases) {
        ZkDbExtents b;
        tevbSetExtents(b, c.min, c.max);
        EXPECT_EQ(tevbExtentsOverlap(a, b), c.overlap) << c.what;
        // Asked both ways round, since the answer must not depend on which box comes first. A gap
        // on one axis is enough to part them.
        EXPECT_EQ(tevbExtentsOverlap(b, a), c.overlap) << c.what;
    }
    // Corners are taken as given, in any order.
    ZkDbExtents grown;
    tevbSetExtents(grown, ZkGePoint3d(0, 5, 0), ZkGePoint3d(1, 6, -1));
    // The second corner's z of -1 is below the first's 0, and the minimum keeps the 0: setting
    // does not sort the corners.
    EXPECT_EQ(grown.minPoint, ZkGePoint3d(0, 5, 0));
    ZkDbExtents other;
    tevbSetExtents(other, ZkGePoint3d(-1, 7, 2), ZkGePoint3d(0.5, 8, 3));
    // Adding takes the lower minimum and the higher maximum on each axis: in x min(0, -1) = -1 and
    // max(1, 0.5) = 1, in z min(0, 2) = 0 and max(-1, 3) = 3. It changes its first argument and
    // returns it, so calls can be chained.
    EXPECT_EQ(&tevbAddExtents(grown, other), &grown);
    EXPECT_EQ(grown.minPoint, ZkGePoint3d(-1, 5, 0));
    EXPECT_EQ(grown.maxPoint, ZkGePoint3d(1, 8, 3));
}

} // namespace geometry_curve_test
