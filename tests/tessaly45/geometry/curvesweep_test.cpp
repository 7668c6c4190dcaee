/*
 * Pins down how a sweep, a cross-section profile carried along a line or arc, answers through its
 * public calls. Most tests build a sweep with the path first and the profile second, change one
 * aspect, then read back getters, a placed profile or the bounding box from getBoundBlock.
 * Justification codes and an end rotation that may be unset run through the placement, box,
 * reversal and filing tests. The filing tests share one fully populated sweep and one comparison
 * helper, while the last group samples the sweep's own curve and asks whether the box holds those
 * points, for fixed arcs and for generated ones.
 */
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/base/strings.h"
#include "support/curvepoints.h"
#include "support/filing.h"

#include "tevbase/layouttool.h"
#include "tessaly45/definitions/profiledef.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/boundblock.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "support/generated.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <limits>
#include <vector>

namespace geometry_curvesweep_test {

namespace {

const ZkGeVector3d kUp(0, 0, 1);

// The tolerance is absolute, 1e-9 per coordinate, so this suits points up to a few thousand units
// from the origin. The text in what is printed with a failure, which tells loop cases apart.
void expectNear(const ZkGePoint3d& got, const ZkGePoint3d& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
    EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

void expectNear(const ZkGeVector3d& got, const ZkGeVector3d& want, const std::string& what) {
    expectNear(ZkGePoint3d(got.x, got.y, got.z), ZkGePoint3d(want.x, want.y, want.z), what);
}

// A width x height rectangle whose lower-left corner lies at corner.
std::unique_ptr<TevProfile> rectangle(double width, double height,
                                      const ZkGePoint2d& corner = {-1e300, 0}) {
    // The profile is made centred on the origin, which is why the optional move below adds half
    // the size to the corner.
    auto p = std::make_unique<TevProfile>();
    EXPECT_EQ(p->makeRectangle(width, height), Zkad::eOk);
    // An x of -1e300 is the default argument and means no corner was given, so the rectangle stays
    // centred. The exact comparison works because the same literal is used in both places. For a 4
    // x 2 rectangle at (1, 0) the move is (3, 1), which takes extents (-2, -1) to (2, 1) over to
    // (1, 0) to (5, 2).
    if (corner.x != -1e300) p->move(ZkGeVector2d(corner.x + width / 2, corner.y + height / 2));
    return p;
}

// A sweep along +X from the origin, `length` long, up +Z, with a centred rectangle.
void makeLineSweep(TevbGeCurveSweep& s, double length = 10.0, double w = 4.0, double h = 2.0) {
    std::unique_ptr<ZkGeCurve3d> seg =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(length, 0, 0));
    // An ASSERT here leaves this helper, not the calling test, so a test goes on with a half-built
    // sweep after a failure. The helper has to return void for ASSERT to compile.
    ASSERT_EQ(s.setPathFromCurve(seg, kUp), Zkad::eOk);
    ASSERT_EQ(s.setStartProfile(rectangle(w, h)), Zkad::eOk);
}

ZkGeBoundBlock3d boxOf(const TevbGeCurveSweep& s) {
    // EXPECT is used because ASSERT cannot appear in a function that returns a value. After a
    // failed call the block is returned as getBoundBlock left it, and the caller's checks still
    // run.
    ZkGeBoundBlock3d block;
    EXPECT_EQ(s.getBoundBlock(block), Zkad::eOk);
    return block;
}

} // namespace

// A fresh sweep is justified at code 5 at both ends, has no profiles and has both mitre flags on.
// The stored end rotation of -100 marks it as unset, so getEndRotation answers with the start
// rotation: after setting 0.4 at the start, the end reads 0.4 as well.
TEST(TevbGeCurveSweep, ANewSweepHasTheDefaults) {
    TevbGeCurveSweep s;
    EXPECT_EQ(s.getStartJustification(), 5);
    EXPECT_EQ(s.getEndJustification(), 5);
    EXPECT_EQ(s.storedEndRotation(), -100.0);
    s.setStartRotation(0.4);
    EXPECT_EQ(s.getEndRotation(), 0.4);
    EXPECT_EQ(s.flags(), 0x180u);
    EXPECT_TRUE(s.isStartMitre());
    EXPECT_TRUE(s.isEndMitre());
    EXPECT_EQ(s.getStartCutNormal(), ZkGeVector3d());
    EXPECT_EQ(s.getEndFaceNormal(), ZkGeVector3d());
    EXPECT_EQ(s.getStartProfile(), nullptr);
    EXPECT_EQ(s.getEndProfile(), nullptr);
    EXPECT_EQ(s.getFirstVersion(), 31);
    EXPECT_EQ(s.getCurrentVersion(), 45);
}

// The limit is strict: -99.5 is below -99, so it is stored as -100 and the end follows the start's
// 0.3, while -99.0 itself is kept as a real rotation. storedEndRotation shows the raw field and
// getEndRotation the resolved value, so both are checked.
TEST(TevbGeCurveSweep, EndRotationsBelowMinusNinetyNineAreUnset) {
    struct Case {
        double set;
        double wantStored;
        double wantEnd;
    } cases[] = {
        {-99.5, -100.0, 0.3},  {-100.0, -100.0, 0.3}, {-250.0, -100.0, 0.3},
        {-99.0, -99.0, -99.0}, {1.0, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        TevbGeCurveSweep s;
        s.setStartRotation(0.3);
        EXPECT_EQ(s.setEndRotation(c.set), Zkad::eOk);
        EXPECT_EQ(s.storedEndRotation(), c.wantStored) << c.set;
        EXPECT_EQ(s.getEndRotation(), c.wantEnd) << c.set;
    }
}

TEST(TevbGeCurveSweep, TakenProfilesAreOwnedAndHandedTheirLowerLeftCorner) {
    TevbGeCurveSweep s;
    // A null profile is an error here and does not clear the start profile. Clearing goes through
    // the definition setters with a null id, as ProfilesComeFromDefinitions shows.
    EXPECT_EQ(s.setStartProfile(nullptr), Zkad::eNullObjectPointer);
    ASSERT_EQ(s.setStartProfile(rectangle(4, 2)), Zkad::eOk);
    // The centred 4 x 2 rectangle spans (-2, -1) to (2, 1), so its lower-left corner, now the
    // insertion point, is (-2, -1).
    EXPECT_EQ(s.getStartProfile()->insertionPoint(), ZkGePoint2d(-2, -1));
    // Without an end profile the start one serves at the end, with the start code.
    EXPECT_EQ(s.getEndProfile(), s.getStartProfile());
    s.setStartJustification(1);
    // Code 9 is stored at the end but has no effect until an end profile exists. Until then the
    // end offset comes from the start profile with code 1, which negates the upper right corner
    // (2, 1) and gives (-2, -1).
    s.setEndJustification(9);
    ZkGeVector2d offset;
    ASSERT_EQ(s.getEndJustificationOffset(offset), Zkad::eOk);
    EXPECT_EQ(offset, ZkGeVector2d(-2, -1));
    ASSERT_EQ(s.setEndProfile(rectangle(6, 6)), Zkad::eOk);
    ASSERT_EQ(s.getEndJustificationOffset(offset), Zkad::eOk);
    // With its own 6 x 6 profile the end now uses code 9, which negates the lower-left corner (-3,
    // -3) and gives (3, 3).
    EXPECT_EQ(offset, ZkGeVector2d(3, 3));
}

// The offset is the negated position of the chosen point of the extents. Codes 1 to 3 take the top
// edge, 4 to 6 the middle and 7 to 9 the bottom, and within a row x runs from the right side to
// the left. For extents (1, 0) to (5, 2), code 1 picks (5, 2) and gives (-5, -2), and code 5 picks
// the centre (3, 1) and gives (-3, -1).
TEST(TevbGeCurveSweep, JustificationOffsetsPutTheCodesPointOnThePath) {
    TevbGeCurveSweep s;
    // Extents (1, 0) to (5, 2).
    std::unique_ptr<TevProfile> p = rectangle(4, 2, ZkGePoint2d(1, 0));
    struct Case {
        int code;
        Zkad::ErrorStatus want;
        ZkGeVector2d offset;
    } cases[] = {
        {0, Zkad::eOk, {7, 7}},
        {1, Zkad::eOk, {-5, -2}},
        {2, Zkad::eOk, {-3, -2}},
        {3, Zkad::eOk, {-1, -2}},
        {4, Zkad::eOk, {-5, -1}},
        {5, Zkad::eOk, {-3, -1}},
        {6, Zkad::eOk, {-1, -1}},
        {7, Zkad::eOk, {-5, 0}},
        {8, Zkad::eOk, {-3, 0}},
        {9, Zkad::eOk, {-1, 0}},
        {10, Zkad::eInvalidInput, {7, 7}},
        {-1, Zkad::eInvalidInput, {7, 7}},
    };
    for (const Case& c : cases) {
        // Starting from (7, 7) shows whether the call wrote anything. Code 0 succeeds yet leaves
        // the offset alone, and codes outside 0 to 9 fail and leave it alone too, so a caller must
        // initialise the vector before asking.
        ZkGeVector2d offset(7, 7);
        EXPECT_EQ(s.getJustificationOffset(p.get(), c.code, offset), c.want) << c.code;
        EXPECT_TRUE(offset.isEqualTo(c.offset)) << c.code;
    }
    ZkGeVector2d untouched(7, 7);
    // A null profile is refused even with a valid code. The start and end variants fail the same
    // way here because the sweep was never given a profile: p was only lent to the calls above and
    // stays owned by the test.
    EXPECT_EQ(s.getJustificationOffset(nullptr, 5, untouched), Zkad::eInvalidInput);
    EXPECT_EQ(s.getStartJustificationOffset(untouched), Zkad::eInvalidInput);
    EXPECT_EQ(s.getEndJustificationOffset(untouched), Zkad::eInvalidInput);
}

TEST(TevbGeCurveSweep, PlacedProfilesAreMovedByJustificationAndOffset) {
    TevbGeCurveSweep s;
    std::unique_ptr<TevProfile> placed;
    // Without a start profile there is nothing to place at either end, since the end would fall
    // back on the start.
    EXPECT_EQ(s.buildStartProfile(placed), Zkad::eInvalidInput);
    EXPECT_EQ(s.buildEndProfile(placed), Zkad::eInvalidInput);
    s.setStartProfile(rectangle(4, 2, ZkGePoint2d(1, 0)));
    s.setStartJustification(7);
    s.setStartOffset(ZkGeVector2d(0.5, 0.25));
    ASSERT_EQ(s.buildStartProfile(placed), Zkad::eOk);
    ASSERT_NE(placed, nullptr);
    // Code 7 on extents (1, 0) to (5, 2) shifts by (-5, 0), and the extra offset adds (0.5, 0.25).
    // The lower-left corner therefore moves from (1, 0) to (-3.5, 0.25).
    EXPECT_TRUE(placed->extents().getMinPoint().isEqualTo(ZkGePoint2d(-3.5, 0.25)));
    // Without an end profile the end is the start profile placed as at the start.
    std::unique_ptr<TevProfile> end;
    ASSERT_EQ(s.buildEndProfile(end), Zkad::eOk);
    EXPECT_TRUE(end->extents().getMinPoint().isEqualTo(ZkGePoint2d(-3.5, 0.25)));
    // The sweep's own profile stays where it was.
    EXPECT_TRUE(s.getStartProfile()->extents().getMinPoint().isEqualTo(ZkGePoint2d(1, 0)));
    // The setter stores code 12 without complaint, and the error appears when a profile is to be
    // placed with it. The path-only box tests further down rely on this to get sections that
    // cannot be placed.
    s.setStartJustification(12);
    std::unique_ptr<TevProfile> bad;
    EXPECT_EQ(s.buildStartProfile(bad), Zkad::eInvalidInput);
}

TEST(TevbGeCurveSweep, JustificationVectorsLieInTheFrameAcrossThePath) {
    TevbGeCurveSweep s;
    makeLineSweep(s);
    ZkGeVector3d v(9, 9, 9);
    // Codes 0 and 5 leave the vector as it was.
    EXPECT_EQ(s.getJustificationVector(s.getStartProfile(), 5, true, v), Zkad::eOk);
    EXPECT_EQ(v, ZkGeVector3d(9, 9, 9));
    EXPECT_EQ(s.getJustificationVector(s.getStartProfile(), 11, true, v), Zkad::eInvalidInput);
    // Code 3 on the 4 x 2 rectangle is (-2, -1, 0) in the frame along the negated tangent:
    // at the end of a path along +X that frame has x = -Y and y = +Z.
    ASSERT_EQ(s.getJustificationVector(s.getStartProfile(), 3, true, v), Zkad::eOk);
    // With x = -Y and y = +Z, the frame offset (-2, -1) becomes -2 * (0, -1, 0) + -1 * (0, 0, 1) =
    // (0, 2, -1).
    expectNear(v, ZkGeVector3d(0, 2, -1), "code 3");
    ZkGePoint3d p(1, 1, 1), out(7, 7, 7);
    ASSERT_EQ(s.addEndJustification(3, p, out), Zkad::eOk);
    // Adding applies the vector to the point: (1, 1, 1) + (0, 2, -1) = (1, 3, 0).
    expectNear(out, ZkGePoint3d(1, 3, 0), "add");
    ASSERT_EQ(s.subtractStartJustification(3, p, out), Zkad::eOk);
    // The start uses the same vector as the end on this straight path, so subtracting gives (1, 1,
    // 1) - (0, 2, -1) = (1, -1, 2).
    expectNear(out, ZkGePoint3d(1, -1, 2), "subtract");
    // Without a profile or with a bad code nothing is written.
    TevbGeCurveSweep bare;
    ZkGePoint3d untouched(7, 7, 7);
    EXPECT_EQ(bare.addStartJustification(3, p, untouched), Zkad::eInvalidInput);
    EXPECT_EQ(s.addStartJustification(10, p, untouched), Zkad::eInvalidInput);
    EXPECT_EQ(untouched, ZkGePoint3d(7, 7, 7));
}

// Each lookup has two forms that report failure differently. The value-returning ones give an
// empty name or -1, while the ones with an output argument return false and leave that argument as
// it was.
TEST(TevbGeCurveSweep, JustificationNamesAndCodesMatchWithoutCase) {
    EXPECT_FALSE(TevbGeCurveSweep::getJustificationName(1).empty());
    EXPECT_TRUE(TevbGeCurveSweep::getJustificationName(10).empty());
    std::string name = "kept";
    EXPECT_FALSE(TevbGeCurveSweep::getJustificationName(-1, name));
    EXPECT_EQ(name, "kept");
    // Looking up the upper-cased name must lead back to the same code, which proves both that case
    // is ignored and that the ten names differ from one another without regard to case.
    for (int code = 0; code <= 9; ++code) {
        std::string text = TevbGeCurveSweep::getJustificationName(code);
        // The cast to unsigned char is needed because toupper has undefined behaviour for negative
        // values, which a plain char outside ASCII may hold.
        for (char& ch : text)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(TevbGeCurveSweep::getJustificationCode(text), code) << text;
    }
    EXPECT_EQ(TevbGeCurveSweep::getJustificationCode("Somewhere"), -1);
    int code = 42;
    EXPECT_FALSE(TevbGeCurveSweep::getJustificationCode("Somewhere", code));
    EXPECT_EQ(code, 42);
}

// The path runs from x 0 to 10 with a section 4 wide and 2 high. Code 5 centres it, so y is -2 to
// 2 and z -1 to 1, and code 8 puts the bottom centre on the path, so z becomes 0 to 2. Code 1 puts
// the top right corner there: the section spans x -4 to 0 and y -2 to 0 in its frame, and with
// frame x along -Y that is y 0 to 4 and z -2 to 0. Code 0 boxes like code 5.
TEST(TevbGeCurveSweep, LineBoxesFollowTheJustification) {
    struct Case {
        int code;
        ZkGePoint3d lo, hi;
    } cases[] = {
        {5, {0, -2, -1}, {10, 2, 1}},
        {8, {0, -2, 0}, {10, 2, 2}},
        // At a corner the section lies on the side of the path its body lays it (the section's
        // x along the path's perpendicular taken from the path's back direction).
        {1, {0, 0, -2}, {10, 4, 0}},
        {0, {0, -2, -1}, {10, 2, 1}},
    };
    for (const Case& c : cases) {
        TevbGeCurveSweep s;
        makeLineSweep(s);
        s.setStartJustification(c.code);
        ZkGeBoundBlock3d block = boxOf(s);
        expectNear(block.getMinPoint(), c.lo, "min of " + std::to_string(c.code));
        expectNear(block.getMaxPoint(), c.hi, "max of " + std::to_string(c.code));
    }
}

// With explicit placement the box's z range comes from the justification size of 3, not from the
// rectangle's height of 2. The bottom codes 7 and 9 stack it above the path (0 to 3), the top code
// 1 below it (-3 to 0), and the middle codes 4 and 5 split it evenly (-1.5 to 1.5).
TEST(TevbGeCurveSweep, ExplicitPlacementStacksTheBoxByTheJustificationSize) {
    struct Case {
        int code;
        double zlo, zhi;
    } cases[] = {{7, 0, 3}, {1, -3, 0}, {4, -1.5, 1.5}, {5, -1.5, 1.5}, {9, 0, 3}};
    for (const Case& c : cases) {
        TevbGeCurveSweep s;
        makeLineSweep(s);
        s.setExplicitPlacement(true);
        s.setStartJustification(c.code);
        s.setStartJustificationSize(3.0);
        ZkGeBoundBlock3d block = boxOf(s);
        EXPECT_NEAR(block.getMinPoint().z, c.zlo, 1e-9) << c.code;
        EXPECT_NEAR(block.getMaxPoint().z, c.zhi, 1e-9) << c.code;
    }
}

TEST(TevbGeCurveSweep, AnEndProfileWithUnsetRotationTurnsAsTheStart) {
    TevbGeCurveSweep s;
    makeLineSweep(s);
    // The end gets its own profile but no rotation, so its stored value is still the unset marker
    // and it must turn along with the start.
    s.setEndProfile(rectangle(4, 2));
    s.setStartRotation(M_PI / 2);
    ZkGeBoundBlock3d block = boxOf(s);
    // Both profiles turned a quarter: 2 wide, 4 high.
    EXPECT_NEAR(block.getMaxPoint().y - block.getMinPoint().y, 2.0, 1e-9);
    EXPECT_NEAR(block.getMaxPoint().z - block.getMinPoint().z, 4.0, 1e-9);
    // Zero is a real rotation, not the unset marker, so the end stops following the start. The box
    // covers both sections: the start is still 2 wide and the end is now 4 wide, so the y extent
    // grows from 2 to 4.
    s.setEndRotation(0.0);
    block = boxOf(s);
    EXPECT_NEAR(block.getMaxPoint().y - block.getMinPoint().y, 4.0, 1e-9);
}

TEST(TevbGeCurveSweep, ArcBoxesTakeTheOffsetArcs) {
    TevbGeCurveSweep s;
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(0, 0, 0), kUp, ZkGeVector3d(1, 0, 0), 10.0, 0.0, M_PI / 2);
    ASSERT_EQ(s.setPathFromCurve(arc, kUp), Zkad::eOk);
    s.setStartProfile(rectangle(2, 2));
    ZkGeBoundBlock3d block = boxOf(s);
    // A 2 x 2 section centred on an arc of radius 10 sweeps radii 9 to 11 and z -1 to 1. Over the
    // quarter turn from +X to +Y the largest x and y are 11, and neither goes below 0.
    expectNear(block.getMinPoint(), ZkGePoint3d(0, 0, -1), "arc min");
    expectNear(block.getMaxPoint(), ZkGePoint3d(11, 11, 1), "arc max");
    // Without profile volume the box is the path's own.
    s.setFlagBit6(true);
    block = boxOf(s);
    expectNear(block.getMaxPoint(), ZkGePoint3d(10, 10, 1e-5), "bare arc max");
}

// An arc in a plane other than the world's XY plane is boxed in its own plane: the box holds
// the whole swept profile, its width across the arc and its height along the arc's normal. (An
// arc rising from (5000, 3010, 0) to (5000, 3000, 10) was boxed from z -1 to 1 with no width
// across it: x from 5000 to 5000.)
TEST(TevbGeCurveSweep, ArcsInOtherPlanesAreBoxedInTheirOwnPlane) {
    struct Case {
        const char* name;
        ZkGePoint3d centre;
        ZkGeVector3d normal, reference;
    } cases[] = {
        {"upright, far from the origin", {5000, 3000, 0}, {1, 0, 0}, {0, 1, 0}},
        {"tilted",
         {5000, 3000, 0},
         ZkGeVector3d(1, 1, 1).normal(),
         ZkGeVector3d(1, -1, 0).normal()},
        {"upside down", {0, 0, 0}, {0, 0, -1}, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TevbGeCurveSweep s;
        std::unique_ptr<ZkGeCurve3d> arc =
            std::make_unique<ZkGeCircArc3d>(c.centre, c.normal, c.reference, 10.0, 0.0, M_PI / 2);
        // The up vector passed is the arc's own normal, so in none of these cases does the path
        // have to run against the arc's direction.
        ASSERT_EQ(s.setPathFromCurve(arc, c.normal), Zkad::eOk);
        ASSERT_EQ(s.getPathType(), 2);
        ASSERT_EQ(s.setStartProfile(rectangle(2, 2)), Zkad::eOk);
        const ZkGeBoundBlock3d block = boxOf(s);
        const ZkGePoint3d low = block.getMinPoint(), high = block.getMaxPoint();
        // The corners of the profile carried along the arc: radii 9 and 11, one unit either side
        // of the arc's plane.
        const ZkGeVector3d across = c.normal.crossProduct(c.reference);
        int inside = 0, tried = 0;
        // Nine angles over the quarter turn, two radii and two sides of the plane make 36 points.
        // They are computed from the case's own vectors rather than from the sweep, so the
        // expected points do not depend on the code being tested.
        for (int k = 0; k <= 8; ++k) {
            const double t = M_PI / 2 * k / 8;
            for (double r : {9.0, 11.0})
                for (double h : {-1.0, 1.0}) {
                    const ZkGePoint3d q = c.centre + c.reference * (r * std::cos(t)) +
                                          across * (r * std::sin(t)) + c.normal * h;
                    ++tried;
                    if (q.x >= low.x - 1e-6 && q.x <= high.x + 1e-6 && q.y >= low.y - 1e-6 &&
                        q.y <= high.y + 1e-6 && q.z >= low.z - 1e-6 && q.z <= high.z + 1e-6)
                        ++inside;
                }
        }
        // Counting the points gives one failure per case showing how many fell outside, rather
        // than one message for each point. Containment alone would also accept a box that is too
        // large, which is why the upright case is compared exactly below.
        EXPECT_EQ(inside, tried);
    }
    // Upright, the box is exactly the swept profile's.
    TevbGeCurveSweep s;
    std::unique_ptr<ZkGeCurve3d> arc =
        std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(5000, 3000, 0), ZkGeVector3d(1, 0, 0),
                                        ZkGeVector3d(0, 1, 0), 10.0, 0.0, M_PI / 2);
    ASSERT_EQ(s.setPathFromCurve(arc, ZkGeVector3d(1, 0, 0)), Zkad::eOk);
    ASSERT_EQ(s.setStartProfile(rectangle(2, 2)), Zkad::eOk);
    const ZkGeBoundBlock3d block = boxOf(s);
    // The section reaches 1 unit either side of the plane x = 5000, and the outer radius 11
    // extends from the centre (5000, 3000, 0) to y 3011 and z 11. The quarter turn never goes
    // below the centre in y or z.
    expectNear(block.getMinPoint(), ZkGePoint3d(4999, 3000, 0), "upright min");
    expectNear(block.getMaxPoint(), ZkGePoint3d(5001, 3011, 11), "upright max");
}

TEST(TevbGeCurveSweep, APartLocalPathIsBoxedInWorldAxesAtTheStart) {
    TevbGeCurveSweep s;
    std::unique_ptr<ZkGeCurve3d> seg =
        std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(1, 2, 3), ZkGePoint3d(7, 2, 3));
    ASSERT_EQ(s.setPathFromCurve(seg, kUp), Zkad::eOk);
    s.setStartProfile(rectangle(4, 2));
    s.setEndProfile(rectangle(4, 2));
    s.setFlagBit9(true);
    ZkGeBoundBlock3d block = boxOf(s);
    expectNear(block.getMinPoint(), ZkGePoint3d(1, 0, -1), "min");
    expectNear(block.getMaxPoint(), ZkGePoint3d(7, 4, 1), "max");
}

TEST(TevbGeCurveSweep, ReverseTurnsTheSweepEndForEnd) {
    TevbGeCurveSweep s;
    makeLineSweep(s);
    // The raw pointers are kept so the checks can show that reversing exchanges the very same
    // profile objects between the ends and does not copy them. The sweep keeps owning them
    // throughout.
    TevProfile* start = s.getStartProfile();
    s.setEndProfile(rectangle(6, 6));
    TevProfile* end = s.getEndProfile();
    s.setStartRotation(0.1);
    s.setEndRotation(0.2);
    s.setStartJustification(1);
    s.setEndJustification(9);
    s.setStartJustificationSize(1.0);
    s.setEndJustificationSize(2.0);
    s.setStartOffset(ZkGeVector2d(1, 0));
    s.setEndOffset(ZkGeVector2d(0, 1));
    // Cut normal, cut offset, face normal and cut flag are set at the start alone, so after
    // reversing it is plain which of them moved. The cut normal and its offset go to the end,
    // while the face normal and the flag stay at the start.
    s.setStartCutNormal(ZkGeVector3d(1, 0, 0));
    s.setStartCutOffset(0.5);
    s.setStartFaceNormal(ZkGeVector3d(0, 1, 0));
    s.setStartCut(true);
    // Reversing leaves the paired end flags alone. Code that wants them turned round with the path
    // has to call swapEndFlags as well.
    ASSERT_EQ(s.reverse(), Zkad::eOk);
    expectNear(s.getCurveStartPoint(), ZkGePoint3d(10, 0, 0), "start");
    expectNear(s.getCurveEndPoint(), ZkGePoint3d(0, 0, 0), "end");
    EXPECT_TRUE(s.getDirection().isEqualTo(ZkGeVector3d(-1, 0, 0)));
    EXPECT_EQ(s.getStartProfile(), end);
    EXPECT_EQ(s.getEndProfile(), start);
    EXPECT_EQ(s.getStartRotation(), 0.2);
    EXPECT_EQ(s.getEndRotation(), 0.1);
    EXPECT_EQ(s.getStartJustification(), 9);
    EXPECT_EQ(s.getEndJustification(), 1);
    EXPECT_EQ(s.getStartJustificationSize(), 2.0);
    EXPECT_EQ(s.getStartOffset(), ZkGeVector2d(0, 1));
    EXPECT_EQ(s.getEndCutNormal(), ZkGeVector3d(1, 0, 0));
    EXPECT_EQ(s.getStartCutNormal(), ZkGeVector3d());
    EXPECT_EQ(s.getEndCutOffset(), 0.5);
    // Face normals and flags stay where they were.
    EXPECT_EQ(s.getStartFaceNormal(), ZkGeVector3d(0, 1, 0));
    EXPECT_TRUE(s.isStartCut());
    EXPECT_FALSE(s.isEndCut());
}

TEST(TevbGeCurveSweep, ReverseKeepsAnUnsetEndRotationUnset) {
    TevbGeCurveSweep s;
    makeLineSweep(s);
    s.setStartRotation(0.7);
    // A plain swap would put -100 into the start rotation and 0.7 into the end. Instead the start
    // keeps 0.7 and the end remains unset, still resolving to 0.7.
    ASSERT_EQ(s.reverse(), Zkad::eOk);
    EXPECT_EQ(s.getStartRotation(), 0.7);
    EXPECT_EQ(s.storedEndRotation(), -100.0);
    EXPECT_EQ(s.getEndRotation(), 0.7);
    // A sweep with only a start profile keeps it at the start.
    EXPECT_NE(s.getStartProfile(), nullptr);
    EXPECT_FALSE(s.hasEndProfile());
}

// A file may hold an end rotation below -99 other than -100 (the setter stores -100 for every
// such value, a file read keeps what it holds): it is unset all the same, so reversing keeps the
// start rotation at the start and leaves the end following it, rather than turning the start
// profile by the marker.
TEST(TevbGeCurveSweep, ReverseKeepsAFiledUnsetEndRotationOtherThanMinusHundredUnset) {
    TevbGeCurveSweep source;
    makeLineSweep(source);
    source.setStartRotation(0.7);
    // A distinctive value, different from the others set on source, so that the swap during the
    // read below finds this field alone. It also has to be a real rotation, because the setter
    // would turn -99.5 into -100 before it could be filed.
    source.setEndRotation(1.2345);
    TevbGeCurveSweep s;
    readWithDoublesSwapped(source, s, {{1.2345, -99.5}});
    // Without this check the rest would prove nothing: the value must have arrived as -99.5, not
    // been normalised to -100 on the way in.
    ASSERT_EQ(s.storedEndRotation(), -99.5);
    EXPECT_EQ(s.getEndRotation(), 0.7);
    ASSERT_EQ(s.reverse(), Zkad::eOk);
    EXPECT_EQ(s.getStartRotation(), 0.7);
    // The marker survives the reversal exactly as it was read, so filing the sweep again does not
    // alter it.
    EXPECT_EQ(s.storedEndRotation(), -99.5);
    EXPECT_EQ(s.getEndRotation(), 0.7);
}

// An arc is reversed by toggling a mark, with the normal left at +Z. The quarter arc of radius 2
// runs from (2, 0, 0) to (0, 2, 0); reversed once, the two end points trade places, and reversed
// twice they are back. The length stays 2 * pi / 2 = pi.
TEST(TevbGeCurveSweep, ReversingAnArcFlipsOnlyItsReversedMark) {
    TevbGeCurveSweep s;
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(0, 0, 0), kUp, ZkGeVector3d(1, 0, 0), 2.0, 0.0, M_PI / 2);
    ASSERT_EQ(s.setPathFromCurve(arc, kUp), Zkad::eOk);
    ASSERT_FALSE(s.isReversed());
    ASSERT_EQ(s.reverse(), Zkad::eOk);
    EXPECT_TRUE(s.isReversed());
    EXPECT_TRUE(s.getNormal().isEqualTo(kUp));
    expectNear(s.getCurveStartPoint(), ZkGePoint3d(0, 2, 0), "start once");
    expectNear(s.getCurveEndPoint(), ZkGePoint3d(2, 0, 0), "end once");
    ASSERT_EQ(s.reverse(), Zkad::eOk);
    EXPECT_FALSE(s.isReversed());
    expectNear(s.getCurveStartPoint(), ZkGePoint3d(2, 0, 0), "start twice");
    EXPECT_NEAR(s.getLength(), M_PI, 1e-9);
}

TEST(TevbGeCurveSweep, FaceAndCutNormalsAreCleanedAndNormalised) {
    TevbGeCurveSweep s;
    // A component as small as 1e-9 is dropped, which leaves the clean axis (0, 0, 1) instead of a
    // slightly tilted normal.
    EXPECT_EQ(s.setStartFaceNormal(ZkGeVector3d(1e-9, 0, 1)), Zkad::eOk);
    EXPECT_EQ(s.getStartFaceNormal(), ZkGeVector3d(0, 0, 1));
    EXPECT_EQ(s.setEndFaceNormal(ZkGeVector3d(0, 3, 4)), Zkad::eOk);
    // The length of (0, 3, 4) is 5, so the stored unit vector is (0, 0.6, 0.8).
    EXPECT_TRUE(s.getEndFaceNormal().isEqualTo(ZkGeVector3d(0, 0.6, 0.8)));
    // For face and cut normals the zero vector is a valid value meaning none is set, and it clears
    // an earlier one. A direction has no such state, so setDirection refuses zero.
    EXPECT_EQ(s.setEndFaceNormal(ZkGeVector3d()), Zkad::eOk);
    EXPECT_EQ(s.getEndFaceNormal(), ZkGeVector3d());
    EXPECT_EQ(s.setStartCutNormal(ZkGeVector3d(2, 0, 0)), Zkad::eOk);
    EXPECT_EQ(s.getStartCutNormal(), ZkGeVector3d(1, 0, 0));
    EXPECT_EQ(s.setStartCutNormal(ZkGeVector3d()), Zkad::eOk);
    EXPECT_EQ(s.getStartCutNormal(), ZkGeVector3d());
    EXPECT_EQ(s.setDirection(ZkGeVector3d()), Zkad::eInvalidInput);
    // An infinite or NaN vector has no direction: refused, the old value kept (it normalised
    // to NaN, and a file then read back something else than it wrote).
    const double inf = std::numeric_limits<double>::infinity();
    for (const ZkGeVector3d& bad : {ZkGeVector3d(inf, 0, 0), ZkGeVector3d(0, std::nan(""), 1)}) {
        EXPECT_EQ(s.setDirection(bad), Zkad::eInvalidInput);
        EXPECT_EQ(s.setNormal(bad), Zkad::eInvalidInput);
        EXPECT_EQ(s.setStartCutNormal(bad), Zkad::eInvalidInput);
        EXPECT_EQ(s.setEndFaceNormal(bad), Zkad::eInvalidInput);
    }
    // Both normals were cleared before the loop, so zero vectors here mean that the refused values
    // left no trace.
    EXPECT_EQ(s.getStartCutNormal(), ZkGeVector3d());
    EXPECT_EQ(s.getEndFaceNormal(), ZkGeVector3d());
    EXPECT_EQ(s.setArcRadius(-1.0), Zkad::eInvalidInput);
    EXPECT_EQ(s.setLength(0.0), Zkad::eInvalidInput);
}

TEST(TevbGeCurveSweep, ChangesRefreshButJustificationCodesDoNot) {
    TevbGeCurveSweep s;
    makeLineSweep(s);
    // The count is read after the sweep is built, since setting the path and the profile may raise
    // it too. The checks below then look at differences and not at absolute counts.
    unsigned before = s.updateCount();
    s.setStartJustification(3);
    s.setStartRotation(0.0); // unchanged
    s.setLength(10.0);       // unchanged
    s.setStartMitre(false);
    EXPECT_EQ(s.updateCount(), before);
    // The offset equals the one already held, yet the count goes up by one. Unlike setLength and
    // setStartRotation, this setter does not compare with the old value first.
    s.setStartOffset(ZkGeVector2d()); // always
    EXPECT_EQ(s.updateCount(), before + 1);
    s.setLength(12.0);
    EXPECT_EQ(s.updateCount(), before + 2);
}

// Each pair starts with differing values, since equal ones would look the same swapped or not. The
// start mitre is switched off for that reason, as both mitres are on by default. Bits 15 and 16
// form a pair of their own, and bit 17 has no partner and must stay set.
TEST(TevbGeCurveSweep, SwapEndFlagsExchangesThePairsOnly) {
    TevbGeCurveSweep s;
    s.setStartCut(true);
    s.setEndConnection(true);
    s.setStartMitre(false);
    s.setFlagBit15(true);
    s.setStartIntersectionCut(true);
    s.setFlagBit17(true);
    s.swapEndFlags();
    EXPECT_FALSE(s.isStartCut());
    EXPECT_TRUE(s.isEndCut());
    EXPECT_TRUE(s.isStartConnection());
    EXPECT_FALSE(s.isEndConnection());
    EXPECT_TRUE(s.isStartMitre());
    EXPECT_FALSE(s.isEndMitre());
    EXPECT_TRUE(s.isFlagBit16());
    EXPECT_FALSE(s.isFlagBit15());
    EXPECT_TRUE(s.isEndIntersectionCut());
    EXPECT_TRUE(s.isFlagBit17());
}

TEST(TevbGeCurveSweep, SizeResizesTheProfilesAndSetsTheLength) {
    TevbGeCurveSweep s;
    // There is no profile to resize yet, so the call fails.
    EXPECT_EQ(s.setSize(ZkGeVector3d(1, 1, 1), 0), Zkad::eInvalidInput);
    makeLineSweep(s);
    s.setEndProfile(rectangle(6, 6));
    // The size is read as width, height and length. Both profiles take the same width and height,
    // so the 6 x 6 end profile also becomes 8 wide.
    ASSERT_EQ(s.setSize(ZkGeVector3d(8, 3, 20), 0), Zkad::eOk);
    EXPECT_NEAR(s.getStartProfile()->width(), 8, 1e-9);
    EXPECT_NEAR(s.getStartProfile()->height(), 3, 1e-9);
    EXPECT_NEAR(s.getEndProfile()->width(), 8, 1e-9);
    EXPECT_NEAR(s.getLength(), 20, 1e-9);
    // With kTevKeepWidth the x component is ignored, so passing 0 is allowed: the width stays 8
    // while the height becomes 5 and the length 12.
    ASSERT_EQ(s.setSize(ZkGeVector3d(0, 5, 12), kTevKeepWidth), Zkad::eOk);
    EXPECT_NEAR(s.getStartProfile()->width(), 8, 1e-9);
    EXPECT_NEAR(s.getStartProfile()->height(), 5, 1e-9);
    // A height of 1e-9 is too small to count as a size, and the call is refused as invalid.
    EXPECT_EQ(s.setSize(ZkGeVector3d(8, 1e-9, 12), 0), Zkad::eInvalidInput);
    EXPECT_NEAR(s.getLength(), 12, 1e-9);
}

// A factor of 2 doubles everything measured as a distance: width 4 to 8, offset (1, 2) to (2, 4),
// justification size 0.5 to 1, start point (1, 1, 1) to (2, 2, 2) and length 10 to 20. The
// rotation is an angle and stays at 0.3.
TEST(TevbGeCurveSweep, UnitConversionScalesProfilesPlacementAndPath) {
    TevbGeCurveSweep s;
    makeLineSweep(s);
    s.setStartOffset(ZkGeVector2d(1, 2));
    s.setStartJustificationSize(0.5);
    s.setStartRotation(0.3);
    s.setStartPoint(ZkGePoint3d(1, 1, 1));
    ASSERT_EQ(s.convertUnits(TevScaleData(2.0)), Zkad::eOk);
    EXPECT_NEAR(s.getStartProfile()->width(), 8, 1e-9);
    EXPECT_EQ(s.getStartOffset(), ZkGeVector2d(2, 4));
    EXPECT_EQ(s.getStartJustificationSize(), 1.0);
    EXPECT_EQ(s.getStartRotation(), 0.3);
    EXPECT_EQ(s.getStartPoint(), ZkGePoint3d(2, 2, 2));
    EXPECT_NEAR(s.getLength(), 20, 1e-9);
}

// Without the conversion's scale the cross-section keeps its size and placement; the path still
// moves and stretches with the units.
TEST(TevbGeCurveSweep, UnitConversionWithoutAScaleKeepsTheCrossSection) {
    TevbGeCurveSweep s;
    makeLineSweep(s);
    s.setStartOffset(ZkGeVector2d(1, 2));
    s.setStartJustificationSize(0.5);
    s.setEndJustificationSize(0.25);
    s.setStartPoint(ZkGePoint3d(1, 1, 1));
    TevScaleData plain(2.0);
    // The factor of 2 remains in the data and this flag alone separates the two behaviours: the
    // start point and the length still double, while the 4 x 2 section, its offset and the
    // justification sizes keep their values.
    plain.hasScale = false;
    ASSERT_EQ(s.convertUnits(plain), Zkad::eOk);
    EXPECT_NEAR(s.getStartProfile()->width(), 4, 1e-9);
    EXPECT_NEAR(s.getStartProfile()->height(), 2, 1e-9);
    EXPECT_EQ(s.getStartOffset(), ZkGeVector2d(1, 2));
    EXPECT_EQ(s.getStartJustificationSize(), 0.5);
    EXPECT_EQ(s.getEndJustificationSize(), 0.25);
    EXPECT_EQ(s.getStartPoint(), ZkGePoint3d(2, 2, 2));
    EXPECT_NEAR(s.getLength(), 20, 1e-9);
}

TEST(TevbGeCurveSweep, CopyTakesItsOwnProfiles) {
    TevbGeCurveSweep a, b;
    makeLineSweep(a);
    a.setStartJustification(2);
    a.setEndRotation(0.5);
    a.setFlagBit22(true);
    ASSERT_EQ(b.copyFrom(&a), Zkad::eOk);
    ASSERT_NE(b.getStartProfile(), nullptr);
    // Differing pointers with equal widths show a deep copy, so either sweep can be changed or
    // destroyed without touching the other's profile.
    EXPECT_NE(b.getStartProfile(), a.getStartProfile());
    EXPECT_EQ(b.getStartProfile()->width(), 4.0);
    // The missing end profile is copied as missing, not filled in from the start, so the copy's
    // end goes on falling back on its own start profile.
    EXPECT_FALSE(b.hasEndProfile());
    EXPECT_EQ(b.getStartJustification(), 2);
    EXPECT_EQ(b.storedEndRotation(), 0.5);
    EXPECT_EQ(b.flags(), a.flags());
    EXPECT_TRUE(b.path() == a.path());
    TevbGeCurve other;
    // The pointer refers to another kind of curve, which has no sweep fields to copy, and the call
    // is refused.
    EXPECT_EQ(b.copyFrom(&other), Zkad::eInvalidInput);
}

TEST(TevbGeCurveSweep, ProfilesComeFromDefinitions) {
    ZkDbDatabase db;
    auto* def = new TevbDbProfileDef;
    ZkDbObjectId defId;
    // On success the database takes ownership of the object, so the test does not delete it. The
    // object is left open and has to be closed once it is filled.
    ASSERT_EQ(db.addZkDbObject(defId, def), Zkad::eOk);
    std::unique_ptr<TevProfile> shape = rectangle(3, 5);
    ASSERT_EQ(def->setProfile(shape.get()), Zkad::eOk);
    // Closing comes before the sweep is given the id, because reading the definition by id means
    // opening the object again, which conflicts with it still being open for writing.
    def->close();
    ZkDbObjectId notADef;
    auto* plain = new TevDbObject(0);
    ASSERT_EQ(db.addZkDbObject(notADef, plain), Zkad::eOk);
    plain->close();

    TevbGeCurveSweep s;
    ASSERT_EQ(s.setStartProfileFromDef(defId), Zkad::eOk);
    ASSERT_NE(s.getStartProfile(), nullptr);
    EXPECT_NEAR(s.getStartProfile()->width(), 3, 1e-9);
    EXPECT_NEAR(s.getStartProfile()->height(), 5, 1e-9);
    // An id that is no profile definition changes nothing; the null id clears.
    ASSERT_EQ(s.setStartProfileFromDef(notADef), Zkad::eOk);
    EXPECT_NE(s.getStartProfile(), nullptr);
    ASSERT_EQ(s.setEndProfileFromDef(defId), Zkad::eOk);
    EXPECT_TRUE(s.hasEndProfile());
    ASSERT_EQ(s.setEndProfileFromDef(ZkDbObjectId()), Zkad::eOk);
    EXPECT_FALSE(s.hasEndProfile());
    ASSERT_EQ(s.setStartProfileFromDef(ZkDbObjectId()), Zkad::eOk);
    EXPECT_EQ(s.getStartProfile(), nullptr);
}

namespace {

// A sweep with every field away from its default, to see filing carry each one.
void makeFullSweep(TevbGeCurveSweep& s) {
    // The arc's normal points down while the path is given +Z as its up direction, so the path is
    // stored as reversed. The DWG round trip asserts this first, to be sure that the reversed mark
    // is really among the things being filed.
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(1, 2, 3), -kUp, ZkGeVector3d(1, 0, 0), 4.0, 0.0, 1.0);
    ASSERT_EQ(s.setPathFromCurve(arc, kUp), Zkad::eOk);
    // These two alter the path itself, so they come after setPathFromCurve. The arc's own length
    // of 4 * 1.0 = 4 becomes 2.5.
    s.setStartPoint(ZkGePoint3d(5, 6, 7));
    s.setLength(2.5);
    s.setStartProfile(rectangle(4, 2, ZkGePoint2d(1, 1)));
    s.setEndProfile(rectangle(3, 3));
    s.setStartRotation(0.1);
    s.setEndRotation(0.2);
    s.setStartJustificationSize(1.5);
    s.setEndJustificationSize(2.5);
    s.setStartOffset(ZkGeVector2d(0.5, -0.5));
    s.setEndOffset(ZkGeVector2d(-1, 1));
    s.setStartJustification(1);
    s.setEndJustification(9);
    s.setStartCutNormal(ZkGeVector3d(0, 1, 0));
    s.setEndCutNormal(ZkGeVector3d(0, 0, 1));
    s.setStartCutOffset(0.25);
    s.setEndCutOffset(0.75);
    // One more bit besides the default 0x180, so that a reader which merely restores the default
    // flags is caught.
    s.setFlagBit23(true);
    s.setStartFaceNormal(ZkGeVector3d(1, 0, 0));
    s.setEndFaceNormal(ZkGeVector3d(0, -1, 0));
}

void expectSameSweep(const TevbGeCurveSweep& a, const TevbGeCurveSweep& b) {
    EXPECT_TRUE(a.path() == b.path());
    EXPECT_EQ(a.flags(), b.flags());
    // These two checks guard the profile pointers used below. They leave this helper alone on
    // failure, so the calling test continues with its next step.
    ASSERT_NE(b.getStartProfile(), nullptr);
    ASSERT_TRUE(b.hasEndProfile());
    EXPECT_EQ(b.getStartProfile()->numCurves(), a.getStartProfile()->numCurves());
    EXPECT_TRUE(b.getStartProfile()->extents().getMinPoint().isEqualTo(
        a.getStartProfile()->extents().getMinPoint()));
    EXPECT_EQ(b.getStartProfile()->insertionPoint(), a.getStartProfile()->insertionPoint());
    // The width is compared with the 3 x 3 end profile from makeFullSweep, not with a, so both
    // sweeps have to stem from that helper.
    EXPECT_NEAR(b.getEndProfile()->width(), 3, 1e-9);
    EXPECT_EQ(b.getStartRotation(), a.getStartRotation());
    // The stored value is compared because getEndRotation would hide a lost marker: an unset end
    // rotation and one equal to the start read the same there.
    EXPECT_EQ(b.storedEndRotation(), a.storedEndRotation());
    EXPECT_EQ(b.getStartJustificationSize(), a.getStartJustificationSize());
    EXPECT_EQ(b.getEndJustificationSize(), a.getEndJustificationSize());
    EXPECT_EQ(b.getStartOffset(), a.getStartOffset());
    EXPECT_EQ(b.getEndOffset(), a.getEndOffset());
    EXPECT_EQ(b.getStartJustification(), a.getStartJustification());
    EXPECT_EQ(b.getEndJustification(), a.getEndJustification());
    EXPECT_EQ(b.getStartCutNormal(), a.getStartCutNormal());
    EXPECT_EQ(b.getEndCutNormal(), a.getEndCutNormal());
    EXPECT_EQ(b.getStartCutOffset(), a.getStartCutOffset());
    EXPECT_EQ(b.getEndCutOffset(), a.getEndCutOffset());
    EXPECT_EQ(b.getStartFaceNormal(), a.getStartFaceNormal());
    EXPECT_EQ(b.getEndFaceNormal(), a.getEndFaceNormal());
}

} // namespace

TEST(TevbGeCurveSweep, DwgFilingRoundTripsThroughFileAndCopyFilers) {
    TevbGeCurveSweep a;
    makeFullSweep(a);
    ASSERT_TRUE(a.isReversed());
    for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler}) {
        ZkDbDwgFiler filer(type);
        ASSERT_EQ(a.dwgOutFields(&filer), Zkad::eOk);
        TevbGeCurveSweep b;
        ASSERT_EQ(b.dwgInFields(&filer), Zkad::eOk) << type;
        // Everything written must have been consumed. A field added to the writer but not to the
        // reader would leave data behind and fail here, even if every compared value were right.
        EXPECT_TRUE(filer.atEnd());
        expectSameSweep(a, b);
    }
    // A sweep without profiles files their absence.
    TevbGeCurveSweep bare, back;
    // The target starts out with a profile, so the read has to remove it; an empty target could
    // not tell clearing from doing nothing.
    back.setStartProfile(rectangle(1, 1));
    ZkDbDwgFiler filer;
    ASSERT_EQ(bare.dwgOutFields(&filer), Zkad::eOk);
    ASSERT_EQ(back.dwgInFields(&filer), Zkad::eOk);
    EXPECT_EQ(back.getStartProfile(), nullptr);
    EXPECT_EQ(back.flags(), 0x180u);
}

// The record is written by hand in the order the reader expects, since dwgOutFields cannot produce
// older layouts. Versions 30 and 31 pin the change: face normals are present from 31 on and stay
// zero for 30. Version 25 carries one boolean more, and 46 is above the current 45 and is turned
// down.
TEST(TevbGeCurveSweep, OlderDwgDataHasNoFaceNormalsAndNewerIsRefused) {
    struct Case {
        int16_t version;
        bool legacyBoolean, faceNormals;
        Zkad::ErrorStatus want;
        ZkGeVector3d wantFace;
    } cases[] = {
        {45, false, true, Zkad::eOk, {0, 0, 1}},          {31, false, true, Zkad::eOk, {0, 0, 1}},
        {30, false, false, Zkad::eOk, {0, 0, 0}},         {25, true, false, Zkad::eOk, {0, 0, 0}},
        {46, false, true, Zkad::eMakeMeProxy, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        ZkDbDwgFiler filer;
        // The version leads the record because the layout of all that follows depends on it.
        filer.writeInt16(c.version);
        if (c.legacyBoolean) filer.writeBoolean(false);
        filer.writeBool(false);
        filer.writeBool(false);
        for (int i = 0; i < 4; ++i)
            filer.writeDouble(0.0);
        filer.writeUInt16(1);
        filer.writeVector2d(ZkGeVector2d());
        filer.writeVector2d(ZkGeVector2d());
        filer.writeUInt16(5);
        filer.writeUInt16(5);
        filer.writePoint3d(ZkGePoint3d());
        filer.writeVector3d(ZkGeVector3d(1, 0, 0));
        // This is the path length that is checked as 6.0 at the end of the loop. Reaching it
        // correctly shows that the fields before it were read with the right types and in the
        // right order.
        filer.writeDouble(6.0);
        filer.writePoint3d(ZkGePoint3d());
        filer.writeVector3d(kUp);
        filer.writeDouble(0.0);
        filer.writeDouble(0.0);
        filer.writeVector3d(ZkGeVector3d());
        filer.writeVector3d(ZkGeVector3d());
        filer.writeDouble(0.0);
        filer.writeDouble(0.0);
        filer.writeUInt32(0x180);
        if (c.faceNormals) {
            filer.writeVector3d(kUp);
            filer.writeVector3d(kUp);
        }
        filer.rewind();
        TevbGeCurveSweep s;
        EXPECT_EQ(s.dwgInFields(&filer), c.want) << c.version;
        EXPECT_EQ(s.getStartFaceNormal(), c.wantFace) << c.version;
        // A refused record is not read through, so neither the filer position nor the length can
        // be checked. The face normal above is still zero for version 46 although the record holds
        // one.
        if (c.want != Zkad::eOk) continue;
        EXPECT_TRUE(filer.atEnd()) << c.version;
        EXPECT_NEAR(s.getLength(), 6.0, 1e-12);
    }
}

TEST(TevbGeCurveSweep, DxfFilingRoundTripsAndRefusesFileFilers) {
    TevbGeCurveSweep a;
    makeFullSweep(a);
    for (ZkDb::FilerType type : {ZkDb::kCopyFiler, ZkDb::kBagFiler}) {
        ZkDbDxfFiler filer(type);
        ASSERT_EQ(a.dxfOutFields(&filer), Zkad::eOk);
        // An extra item after the sweep's own data shows that reading stops at the right place. If
        // dxfInFields swallowed it, the readItem below would fail or return something else.
        filer.writeString(1, "next");
        TevbGeCurveSweep b;
        ASSERT_EQ(b.dxfInFields(&filer), Zkad::eOk) << type;
        expectSameSweep(a, b);
        ZkDbDxfItem next;
        ASSERT_EQ(filer.readItem(&next), Zkad::eOk);
        EXPECT_EQ(next.groupCode, 1);
    }
    ZkDbDxfFiler file(ZkDb::kFileFiler);
    // DXF filing works with the copy and bag filers above, but a file filer is refused in both
    // directions, with a different status for each. Callers that test for one particular code have
    // to know which way they were filing.
    EXPECT_EQ(a.dxfOutFields(&file), Zkad::eNotImplementedYet);
    TevbGeCurveSweep b;
    EXPECT_EQ(b.dxfInFields(&file), Zkad::eWrongSubclassMarker);
    ZkDbDxfFiler newer;
    newer.writeString(100, "TevbGeCurveSweep");
    // Version 46 is one above the current version, so the reader gives up with eMakeMeProxy just
    // as the DWG reader does.
    newer.writeInt16(170, 46);
    EXPECT_EQ(b.dxfInFields(&newer), Zkad::eMakeMeProxy);
    // The profiles' presence items must follow the marker.
    ZkDbDxfFiler broken;
    broken.writeString(100, "TevbGeCurveSweep");
    broken.writeDouble(42, 1.0);
    EXPECT_EQ(b.dxfInFields(&broken), Zkad::eBadDxfSequence);
}

TEST(TevbGeCurveSweep, ListingNamesThePathAndRotation) {
    TevbGeCurveSweep s;
    makeLineSweep(s);
    TevListWriter out;
    s.list(out);
    // An ASSERT, since the indexing below would run past the end of a shorter listing. A line path
    // gives four lines and an arc path five.
    ASSERT_EQ(out.lines().size(), 4u);
    EXPECT_NE(out.lines()[1].find(": 10, 0, 0"), std::string::npos);
    EXPECT_NE(out.lines()[2].find("10.0000"), std::string::npos);
}

// The listing's entries in the base listing's forms: points as every listing shows them,
// distances in the default unit and precision, angles (the arc's and the start rotation) in
// degrees at the default precision.
TEST(TevbGeCurveSweep, ListingGivesDistancesAndAnglesInTheBaseForms) {
    TevbGeCurveSweep s;
    std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
        ZkGePoint3d(0, 0, 0), kUp, ZkGeVector3d(1, 0, 0), 4.0, 0.0, M_PI / 2);
    ASSERT_EQ(s.setPathFromCurve(arc, kUp), Zkad::eOk);
    s.setStartRotation(0.5);
    TevListWriter out;
    s.list(out);
    ASSERT_EQ(out.lines().size(), 5u);
    // The expected numbers follow from the arc: radius 4, a sweep of pi / 2 = 90 degrees, length 4
    // * pi / 2 = 6.2832, and a start rotation of 0.5 radians = 28.65 degrees. Labels are fetched
    // by message number, so the test does not depend on their wording.
    EXPECT_EQ(out.lines()[1], tevbText(601) + ": 4.0000");
    EXPECT_EQ(out.lines()[2], tevbText(588) + ": 90.00");
    EXPECT_EQ(out.lines()[3], tevbText(585) + ": 6.2832");
    EXPECT_EQ(out.lines()[4], tevbText(586) + ": 28.65");
}

// A sweep boxed by its path alone (no profile; no profile volume; or sections that cannot be
// placed, a justification code outside 0-9 read from a file) holds its arc wherever the arc lies.
namespace {

enum class PathOnly { kNoProfile, kNoVolume, kUnplaced };

const char* describe(PathOnly how) {
    switch (how) {
    case PathOnly::kNoProfile:
        return "no profile";
    case PathOnly::kNoVolume:
        return "no profile volume";
    default:
        return "sections that cannot be placed";
    }
}

void makePathOnly(TevbGeCurveSweep& s, PathOnly how) {
    // A sweep without a profile is already boxed by its path, so there is nothing to set.
    if (how == PathOnly::kNoProfile) return;
    s.setStartProfile(rectangle(4, 2));
    if (how == PathOnly::kNoVolume) s.setFlagBit6(true);
    // The code is stored unchecked and causes a failure when the sections are placed, which sends
    // the box calculation back to the path alone.
    if (how == PathOnly::kUnplaced) s.setStartJustification(12);
}

} // namespace

using curvepoints::boxHolds;
using curvepoints::pointsAlong;

// An arc that rises keeps its rise in the box (flattened to its lowest point, an upright arc of
// radius 50 at (5000, 3000, 0) rising to z 50 was boxed from z 0 to 0.00001), and an arc whose
// sections cannot be placed is boxed about itself (not along its reference direction from the
// origin). An arc lying level is boxed as thin as before.
TEST(TevbGeCurveSweep, APathOnlyBoxHoldsItsArcInAnyPlane) {
    struct Case {
        const char* name;
        ZkGePoint3d centre;
        ZkGeVector3d normal, up;
    } cases[] = {
        {"upright, far from the origin", {5000, 3000, 0}, {1, 0, 0}, {1, 0, 0}},
        {"tilted, turning right",
         {1e6, -2e6, 7},
         ZkGeVector3d(1, 1, 1).normal(),
         -ZkGeVector3d(1, 1, 1).normal()},
        {"level, turning right", {5000, 3000, 0}, {0, 0, -1}, {0, 0, 1}},
    };
    for (const Case& c : cases)
        for (PathOnly how : {PathOnly::kNoProfile, PathOnly::kNoVolume, PathOnly::kUnplaced}) {
            SCOPED_TRACE(std::string(c.name) + ", " + describe(how));
            TevbGeCurveSweep s;
            // The reference only has to lie in the arc's plane, so any vector perpendicular to the
            // normal will do. The angle of 2.5 radians is more than a quarter turn, so the box
            // cannot be had from the two end points alone.
            std::unique_ptr<ZkGeCurve3d> arc = std::make_unique<ZkGeCircArc3d>(
                c.centre, c.normal, c.normal.perpVector().normal(), 50.0, 0.0, 2.5);
            ASSERT_EQ(s.setPathFromCurve(arc, c.up), Zkad::eOk);
            makePathOnly(s, how);
            // The points come from the curve the sweep gives back, not from the arc passed in, so
            // the box is compared with the path as the sweep holds it.
            const std::vector<ZkGePoint3d> points = pointsAlong(*s.makeGeCurve());
            double low = points[0].z, high = points[0].z;
            for (const ZkGePoint3d& p : points) {
                low = std::min(low, p.z);
                high = std::max(high, p.z);
            }
            const bool level = c.normal.isParallelTo(ZkGeVector3d::kZAxis);
            // The reference: the arc rises, or lies level.
            ASSERT_EQ(high - low > 10.0, !level);
            const ZkGeBoundBlock3d box = boxOf(s);
            for (const ZkGePoint3d& p : points)
                EXPECT_TRUE(boxHolds(box, p, 1e-6)) << p.x << ", " << p.y << ", " << p.z;
            // A level arc has no height of its own, so the box is expected to be just 1e-5 thick,
            // even when a profile is present but left out or impossible to place.
            if (level) EXPECT_NEAR(box.getMaxPoint().z - box.getMinPoint().z, 1e-5, 1e-9);
        }
}

// Over generated arcs in any plane, either way round, out to 1e7 from the origin: the box of a
// sweep boxed by its path alone holds the path.
RC_GTEST_PROP(TevbGeCurveSweepPathOnlyBox, HoldsItsArc, ()) {
    const GeneratedArc a = drawArcOutToTenMillion();
    const PathOnly how =
        *rc::gen::element(PathOnly::kNoProfile, PathOnly::kNoVolume, PathOnly::kUnplaced);
    // The log is printed with a failing case, so the arc and the way of boxing can be turned into
    // a fixed case like those above.
    RC_LOG() << a.text() << ", " << describe(how) << "\n";
    TevbGeCurveSweep s;
    std::unique_ptr<ZkGeCurve3d> arc =
        std::make_unique<ZkGeCircArc3d>(a.centre, a.normal, a.start, a.radius, 0.0, a.angle);
    // RC_ASSERT is used instead of the gtest macros because RapidCheck needs to see the failure
    // itself in order to shrink the arc to a simpler one.
    RC_ASSERT(s.setPathFromCurve(arc, a.up) == Zkad::eOk);
    makePathOnly(s, how);
    ZkGeBoundBlock3d box;
    RC_ASSERT(s.getBoundBlock(box) == Zkad::eOk);
    // The tolerance belongs to the generated arc instead of being fixed. Near 1e7 neighbouring
    // doubles are already about 1.9e-9 apart, so the 1e-9 used for points near the origin would be
    // finer than the coordinates can express.
    for (const ZkGePoint3d& p : pointsAlong(*s.makeGeCurve()))
        RC_ASSERT(boxHolds(box, p, a.boxTolerance()));
}

} // namespace geometry_curvesweep_test
