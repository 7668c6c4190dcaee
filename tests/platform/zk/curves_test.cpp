/*
 * Tests lines, arcs and circles as curves: parameters, points, lengths, derivatives, write access,
 * filing and intersections. Much of it is table driven, with curves built by small helpers and
 * compared against values worked out by hand. Filing goes through memory filers for binary and DXF
 * data and then through a saved drawing whose entities are found again by handle. Intersections
 * are asked plainly, with both curves extended, and with the calling curve alone extended. The
 * last groups place touching curves far from the origin, where rounding of coordinates matters,
 * and check them with fixed cases and with generated ones.
 */
#include "zk/db/arc.h"
#include "zk/db/line.h"

#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/symboltable.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"
#include "zk/ge/curve3d.h"

#include "support/rigidmotions.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/pointtol.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace curves_test {

namespace {

constexpr double kPi = 3.14159265358979323846;
// An absolute bound, fit for the small coordinates of the tables here; the tests far from the
// origin ask the geometry library for a tolerance instead.
constexpr double kTol = 1e-9;

void expectNear(const ZkGePoint3d& got, const ZkGePoint3d& want, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, kTol) << what;
    EXPECT_NEAR(got.y, want.y, kTol) << what;
    EXPECT_NEAR(got.z, want.z, kTol) << what;
}

// A line from (1, 2, 0) to (4, 6, 0): length 5, direction (0.6, 0.8, 0).
std::unique_ptr<ZkDbCurve> sampleLine() {
    return std::make_unique<ZkDbLine>(ZkGePoint3d(1, 2, 0), ZkGePoint3d(4, 6, 0));
}
// A quarter arc of radius 2 about (1, 1, 0) from 90 to 180 degrees.
std::unique_ptr<ZkDbCurve> sampleArc() {
    return std::make_unique<ZkDbArc>(ZkGePoint3d(1, 1, 0), ZkGeVector3d(0, 0, 1), 2.0, kPi / 2,
                                     kPi);
}
// A circle of radius 3 about (0, 0, 5).
std::unique_ptr<ZkDbCurve> sampleCircle() {
    return std::make_unique<ZkDbCircle>(ZkGePoint3d(0, 0, 5), ZkGeVector3d(0, 0, 1), 3.0);
}

// One curve with its expected answers. The curve is made through a function pointer because a
// unique_ptr cannot be copied out of an initializer list, and the loop gets a fresh curve for each
// row.
struct CurveCase {
    const char* name;
    std::unique_ptr<ZkDbCurve> (*make)();
    double startParam, endParam;
    ZkGePoint3d startPoint, endPoint;
    // A line's parameter is the length from its start, while an arc's or a circle's is the angle
    // in radians.
    double midParam;
    ZkGePoint3d midPoint;
    // Length along the curve from its start to midParam. For the arc that is 2 * (3π/4 - π/2) =
    // π/2, and for the circle 3 * π/2.
    double midDist;
    // The derivative is taken by the parameter, so its length is 1 for the line and the radius for
    // the others. The arc at 135 degrees gives 2 * (-sin 135°, cos 135°) = (-√2, -√2).
    ZkGeVector3d midDeriv;
    ZkGePoint3d off;     // a point off the curve
    ZkGePoint3d closest; // the curve's nearest point to it
};

const CurveCase kCurves[] = {
    {"line",
     sampleLine,
     0.0,
     5.0,
     {1, 2, 0},
     {4, 6, 0},
     2.5,
     {2.5, 4, 0},
     2.5,
     {0.6, 0.8, 0},
     // beyond the end: the end is nearest
     {7, 10, 0},
     {4, 6, 0}},
    {"arc",
     sampleArc,
     kPi / 2,
     kPi,
     {1, 3, 0},
     {-1, 1, 0},
     3 * kPi / 4,
     {1 - std::sqrt(2.0), 1 + std::sqrt(2.0), 0},
     kPi / 2,
     {-std::sqrt(2.0), -std::sqrt(2.0), 0},
     {-3, 1, 4},
     {-1, 1, 0}},
    {"circle",
     sampleCircle,
     0.0,
     2 * kPi,
     {3, 0, 5},
     {3, 0, 5},
     kPi / 2,
     {0, 3, 5},
     1.5 * kPi,
     {-3, 0, 0},
     {0, -6, 5},
     {0, -3, 5}},
};

} // namespace

// Checks the queries against the table and against each other: point and parameter, then parameter
// and distance, are converted both ways. Refused queries come last, once the curve's full length
// is known.
TEST(ZkDbCurve, ParametersPointsDistancesDerivativesAndClosestPoints) {
    for (const CurveCase& c : kCurves) {
        std::unique_ptr<ZkDbCurve> curve = c.make();
        // Neither -1 is an expected answer, so a call that reports success without writing its
        // output would show.
        double start = -1, end = -1;
        ASSERT_EQ(curve->getStartParam(start), Zkad::eOk);
        ASSERT_EQ(curve->getEndParam(end), Zkad::eOk);
        EXPECT_NEAR(start, c.startParam, kTol) << c.name;
        EXPECT_NEAR(end, c.endParam, kTol) << c.name;

        ZkGePoint3d p;
        ASSERT_EQ(curve->getStartPoint(p), Zkad::eOk);
        expectNear(p, c.startPoint, c.name);
        ASSERT_EQ(curve->getEndPoint(p), Zkad::eOk);
        expectNear(p, c.endPoint, c.name);
        ASSERT_EQ(curve->getPointAtParam(c.midParam, p), Zkad::eOk);
        expectNear(p, c.midPoint, c.name);

        double param = -1;
        ASSERT_EQ(curve->getParamAtPoint(c.midPoint, param), Zkad::eOk) << c.name;
        EXPECT_NEAR(param, c.midParam, kTol) << c.name;
        double dist = -1;
        ASSERT_EQ(curve->getDistAtParam(c.midParam, dist), Zkad::eOk);
        EXPECT_NEAR(dist, c.midDist, kTol) << c.name;
        ASSERT_EQ(curve->getParamAtDist(c.midDist, param), Zkad::eOk);
        EXPECT_NEAR(param, c.midParam, kTol) << c.name;
        // At the end of the circle the parameter must come back as 2π and not 0, though both name
        // the same point. dist then holds the full length, which the check past the end further
        // down relies on.
        ASSERT_EQ(curve->getDistAtParam(c.endParam, dist), Zkad::eOk);
        ASSERT_EQ(curve->getParamAtDist(dist, param), Zkad::eOk);
        EXPECT_NEAR(param, c.endParam, kTol) << c.name;

        ZkGeVector3d d;
        ASSERT_EQ(curve->getFirstDeriv(c.midParam, d), Zkad::eOk);
        // Both vectors are added to the origin only so that expectNear can compare them as points.
        expectNear(ZkGePoint3d::kOrigin + d, ZkGePoint3d::kOrigin + c.midDeriv, c.name);

        ASSERT_EQ(curve->getClosestPointTo(c.off, p), Zkad::eOk);
        expectNear(p, c.closest, c.name);
        // A point on the curve must be its own nearest point.
        ASSERT_EQ(curve->getClosestPointTo(c.midPoint, p), Zkad::eOk);
        expectNear(p, c.midPoint, c.name);

        // Outside the range or off the curve: refused, the output untouched.
        ZkGePoint3d kept(7, 7, 7);
        EXPECT_EQ(curve->getPointAtParam(c.endParam + 1.0, kept), Zkad::eInvalidInput) << c.name;
        EXPECT_EQ(curve->getPointAtParam(c.startParam - 1.0, kept), Zkad::eInvalidInput);
        // NaN compares false with both ends of the range, so a check that only asks for "less than
        // start or greater than end" would let it through.
        EXPECT_EQ(curve->getPointAtParam(std::nan(""), kept), Zkad::eInvalidInput);
        EXPECT_EQ(kept, ZkGePoint3d(7, 7, 7));
        double keptParam = 42;
        EXPECT_EQ(curve->getParamAtPoint(c.off, keptParam), Zkad::eInvalidInput) << c.name;
        EXPECT_EQ(curve->getParamAtDist(-1.0, keptParam), Zkad::eInvalidInput);
        EXPECT_EQ(curve->getParamAtDist(dist + 1.0, keptParam), Zkad::eInvalidInput);
        EXPECT_EQ(keptParam, 42);
        EXPECT_EQ(curve->getFirstDeriv(c.endParam + 1.0, d), Zkad::eInvalidInput);
        EXPECT_EQ(curve->getDistAtParam(c.endParam + 1.0, dist), Zkad::eInvalidInput);
    }
}

// The start angle is brought into the range from 0 to a full turn, and the end is raised by a turn
// if it is not past the start. For 1.5π to 0.5π the start stays and the end becomes 2.5π, which
// keeps the parameter range increasing across angle zero.
TEST(ZkDbCurve, ArcAnglesWrapAndClosedness) {
    struct Case {
        double start, end;
        double wantStart, wantEnd;
    } cases[] = {
        {kPi * 1.5, kPi * 0.5, kPi * 1.5, kPi * 2.5}, // across the zero angle
        {-kPi / 2, 0.0, kPi * 1.5, kPi * 2},          // a negative start is taken into a turn
        {1.0, 1.0, 1.0, 1.0 + 2 * kPi},               // equal angles: a full turn
    };
    for (const Case& c : cases) {
        ZkDbArc arc({0, 0, 0}, {0, 0, 1}, 1.0, c.start, c.end);
        double s = 0, e = 0;
        arc.getStartParam(s);
        arc.getEndParam(e);
        EXPECT_NEAR(s, c.wantStart, kTol) << c.start;
        EXPECT_NEAR(e, c.wantEnd, kTol) << c.start;
        ZkGePoint3d p;
        ASSERT_EQ(arc.getStartPoint(p), Zkad::eOk);
        // Wrapping changes the angle by whole turns, so the point computed from the angle as given
        // must still match.
        expectNear(p, {std::cos(c.start), std::sin(c.start), 0}, "start");
    }
    EXPECT_TRUE(ZkDbCircle().isClosed());
    EXPECT_FALSE(ZkDbArc().isClosed());
    EXPECT_FALSE(ZkDbLine().isClosed());

    // About a turned-over normal the arc runs clockwise as seen from above.
    ZkDbArc under({0, 0, 0}, {0, 0, -1}, 1.0, 0.0, kPi / 2);
    ZkGePoint3d start, quarter;
    under.getStartPoint(start);
    under.getEndPoint(quarter);
    // These checks do not depend on which way the arc's plane counts as its X axis: the start lies
    // at the radius, and a quarter turn of radius 1 spans a chord of √2.
    EXPECT_NEAR(std::hypot(start.x, start.y), 1.0, kTol);
    EXPECT_NEAR((quarter - start).length(), std::sqrt(2.0), kTol);
    double mid = 0;
    // With radius 1 and start angle 0, distance along the arc and parameter are the same number.
    under.getParamAtDist(kPi / 4, mid);
    EXPECT_NEAR(mid, kPi / 4, kTol);
}

// Setters are tried first on entities open for write, where only the value can be refused, and
// then on the same entities open for read, where sound values are refused too.
TEST(ZkDbCurve, ChangesNeedWriteAccessAndSoundValues) {
    ZkDbDatabase db;
    ZkDbObjectId lineId, arcId, circleId;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
        auto* line = new ZkDbLine;
        auto* arc = new ZkDbArc;
        auto* circle = new ZkDbCircle;
        // The entity stays open for write after it is appended, which is why the setters below
        // work, and it has to be closed before it can be opened for read further down.
        ASSERT_EQ(ms->appendZkDbEntity(lineId, line), Zkad::eOk);
        ASSERT_EQ(ms->appendZkDbEntity(arcId, arc), Zkad::eOk);
        ASSERT_EQ(ms->appendZkDbEntity(circleId, circle), Zkad::eOk);
        EXPECT_EQ(line->setEndPoint({1, 0, 0}), Zkad::eOk);
        EXPECT_EQ(arc->setRadius(-1.0), Zkad::eInvalidInput);
        EXPECT_EQ(arc->setRadius(std::nan("")), Zkad::eInvalidInput);
        EXPECT_EQ(arc->setEndAngle(INFINITY), Zkad::eInvalidInput);
        EXPECT_EQ(arc->setNormal({0, 0, 0}), Zkad::eInvalidInput);
        // A normal of any length but zero is accepted and stored as a unit vector: (0, 0, 4)
        // becomes (0, 0, 1).
        EXPECT_EQ(circle->setNormal({0, 0, 4}), Zkad::eOk);
        EXPECT_EQ(circle->normal(), ZkGeVector3d(0, 0, 1));
        line->close();
        arc->close();
        circle->close();
    }
    ZkDbObjectPointer<ZkDbLine> line(lineId, ZkDb::kForRead);
    ZkDbObjectPointer<ZkDbArc> arc(arcId, ZkDb::kForRead);
    ZkDbObjectPointer<ZkDbCircle> circle(circleId, ZkDb::kForRead);
    EXPECT_EQ(line->setStartPoint({5, 5, 5}), Zkad::eWasNotOpen);
    EXPECT_EQ(arc->setStartAngle(1.0), Zkad::eWasNotOpen);
    EXPECT_EQ(circle->setRadius(2.0), Zkad::eWasNotOpen);
    // The refused call left the start where it was, while the end shows the change made under
    // write access.
    EXPECT_EQ(line->startPoint(), ZkGePoint3d(0, 0, 0));
    EXPECT_EQ(line->endPoint(), ZkGePoint3d(1, 0, 0));
    EXPECT_TRUE(line->isKindOf(ZkDbCurve::desc()));
    EXPECT_TRUE(circle->isKindOf(ZkDbCurve::desc()));
}

namespace {
ZkDbLine fullLine() {
    return ZkDbLine({1, 2, 3}, {-4, 5, 6.5});
}
// The tilted normal means that filing has to carry it; a reader that assumed the Z axis would fail
// expectSame. The angles already lie within one turn and in order, so wrapping leaves them as they
// are.
ZkDbArc fullArc() {
    return ZkDbArc({1, 2, 3}, {0, 1, 1}, 2.5, 0.25, 4.0);
}
ZkDbCircle fullCircle() {
    return ZkDbCircle({-1, 0, 2}, {1, 0, 0}, 0.75);
}
// One overload per curve type, so that the roundTrip template picks the right comparison from its
// argument.
void expectSame(const ZkDbLine& a, const ZkDbLine& b) {
    EXPECT_EQ(a.startPoint(), b.startPoint());
    EXPECT_EQ(a.endPoint(), b.endPoint());
}
void expectSame(const ZkDbArc& a, const ZkDbArc& b) {
    EXPECT_EQ(a.center(), b.center());
    EXPECT_EQ(a.radius(), b.radius());
    EXPECT_EQ(a.normal(), b.normal());
    EXPECT_EQ(a.startAngle(), b.startAngle());
    EXPECT_EQ(a.endAngle(), b.endAngle());
}
void expectSame(const ZkDbCircle& a, const ZkDbCircle& b) {
    EXPECT_EQ(a.center(), b.center());
    EXPECT_EQ(a.radius(), b.radius());
    EXPECT_EQ(a.normal(), b.normal());
}

// Writes a curve and reads it into a default-built one, through the binary filer in its file and
// copy modes and then through DXF. T needs a default constructor, a copy constructor and an
// expectSame overload.
template <class T> void roundTrip(const T& source) {
    for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler}) {
        ZkDbDwgFiler filer(type);
        ASSERT_EQ(source.dwgOutFields(&filer), Zkad::eOk);
        // Reading starts at the filer's current position, which after writing is the end.
        filer.rewind();
        T read;
        ASSERT_EQ(read.dwgInFields(&filer), Zkad::eOk);
        expectSame(read, source);
        // Reader and writer must agree on the amount of data: an unread rest would put whatever is
        // filed next out of step.
        EXPECT_TRUE(filer.atEnd());
    }
    ZkDbDxfFiler dxf;
    ASSERT_EQ(source.dxfOutFields(&dxf), Zkad::eOk);
    T read;
    ASSERT_EQ(read.dxfInFields(&dxf), Zkad::eOk);
    expectSame(read, source);

    // Cut short after the entity's part: the read fails and changes nothing.
    ZkDbDwgFiler cut;
    cut.writeString("0");
    // Enough for a line's start or a centre, but nothing follows. The point differs from those of
    // the sources, so a reader that stored it before noticing the end would be caught by
    // expectSame.
    cut.writePoint3d({9, 9, 9});
    cut.rewind();
    T kept = source;
    EXPECT_NE(kept.dwgInFields(&cut), Zkad::eOk);
    expectSame(kept, source);
}
} // namespace

TEST(ZkDbCurve, DwgAndDxfFilingRoundTrip) {
    roundTrip(fullLine());
    roundTrip(fullArc());
    roundTrip(fullCircle());
}

// Each row spoils one value and keeps the other sound. The curve read into already holds good
// values, which must survive the refusal.
TEST(ZkDbCurve, DxfRefusesANegativeRadiusAndAZeroNormal) {
    struct Case {
        const char* marker;
        double radius;
        ZkGeVector3d normal;
    } cases[] = {{"ZkDbCircle", -1.0, {0, 0, 1}},
                 {"ZkDbCircle", 1.0, {0, 0, 0}},
                 {"ZkDbArc", -1.0, {0, 0, 1}},
                 {"ZkDbArc", 1.0, {0, 0, 0}}};
    for (const Case& c : cases) {
        ZkDbDxfFiler filer;
        // Group 100 marks the start of a class's own data: first the common entity part with its
        // layer in group 8, then the curve's part with centre (10), radius (40) and normal (210).
        filer.writeString(100, "ZkDbEntity");
        filer.writeString(8, "0");
        filer.writeString(100, c.marker);
        filer.writePoint3d(10, {0, 0, 0});
        filer.writeDouble(40, c.radius);
        filer.writeVector3d(210, c.normal);
        // Both curves are built for each row, but only the one named by the marker reads from the
        // filer.
        ZkDbCircle circle = fullCircle();
        ZkDbArc arc = fullArc();
        if (std::string(c.marker) == "ZkDbCircle") {
            EXPECT_EQ(circle.dxfInFields(&filer), Zkad::eBadDxfSequence);
            expectSame(circle, fullCircle());
        } else {
            EXPECT_EQ(arc.dxfInFields(&filer), Zkad::eBadDxfSequence);
            expectSame(arc, fullArc());
        }
    }
}

// Carries the three curves through a real file and a second database, so it also covers ownership
// by the block and the lookup of entities by handle.
TEST(ZkDbCurve, ADrawingKeepsItsLinesArcsAndCircles) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(::testing::TempDir()) / ("zk_curves_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::string path = (dir / "curves.dwg").string();
    ZkDbObjectId lineId, arcId, circleId;
    {
        ZkDbDatabase db;
        ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
        auto* line = new ZkDbLine(fullLine());
        auto* arc = new ZkDbArc(fullArc());
        auto* circle = new ZkDbCircle(fullCircle());
        ASSERT_EQ(ms->appendZkDbEntity(lineId, line), Zkad::eOk);
        ASSERT_EQ(ms->appendZkDbEntity(arcId, arc), Zkad::eOk);
        ASSERT_EQ(ms->appendZkDbEntity(circleId, circle), Zkad::eOk);
        line->close();
        arc->close();
        circle->close();
        // Closed by hand because the save comes before the end of the scope, and the block would
        // otherwise still be open for write.
        ms.close();
        ASSERT_EQ(zkdbSaveDrawingFile(&db, path), Zkad::eOk);
    }
    {
        std::unique_ptr<ZkDbDatabase> read;
        ASSERT_EQ(zkdbOpenDrawingFile(path, read), Zkad::eOk);
        // An object id belongs to the database that gave it, and that one is gone by now. The
        // handle is what the file keeps, so the new database is asked for its own id with the same
        // handle.
        ZkDbObjectPointer<ZkDbLine> line(read->getObjectId(lineId.handle()), ZkDb::kForRead);
        ZkDbObjectPointer<ZkDbArc> arc(read->getObjectId(arcId.handle()), ZkDb::kForRead);
        ZkDbObjectPointer<ZkDbCircle> circle(read->getObjectId(circleId.handle()), ZkDb::kForRead);
        ASSERT_TRUE(line) << line.openStatus();
        ASSERT_TRUE(arc) << arc.openStatus();
        ASSERT_TRUE(circle) << circle.openStatus();
        expectSame(*line.object(), fullLine());
        expectSame(*arc.object(), fullArc());
        expectSame(*circle.object(), fullCircle());
    }
    // Runs after the inner scope has ended, when the opened objects and the database read from the
    // file are gone.
    fs::remove_all(dir);
}

namespace {
std::unique_ptr<ZkDbCurve> line(ZkGePoint3d a, ZkGePoint3d b) {
    return std::make_unique<ZkDbLine>(a, b);
}
// These helpers take the normal last so that it can default to Z, whereas the ZkDbArc and
// ZkDbCircle constructors take it before the radius.
std::unique_ptr<ZkDbCurve> arc(ZkGePoint3d c, double r, double s, double e,
                               ZkGeVector3d n = {0, 0, 1}) {
    return std::make_unique<ZkDbArc>(c, n, r, s, e);
}
std::unique_ptr<ZkDbCurve> circle(ZkGePoint3d c, double r, ZkGeVector3d n = {0, 0, 1}) {
    return std::make_unique<ZkDbCircle>(c, n, r);
}
} // namespace

TEST(ZkDbCurve, IntersectionsOfUnextendedCurves) {
    struct Case {
        const char* name;
        std::unique_ptr<ZkDbCurve> a, b;
        std::vector<ZkGePoint3d> want;
    };
    // Some answers worked out: two circles of radius 2 whose centres are 2 apart meet at x = 1, y
    // = ±√(4 - 1). The arc about (2, 0, 0) from 180 to 270 degrees keeps only the lower point,
    // seen from its centre at 240 degrees, and not the upper one at 120. The arc from 0.5 to 3.0
    // radians leaves out both 0 and π, where the line crosses its circle.
    Case cases[] = {
        {"crossing lines", line({0, 0, 0}, {2, 2, 0}), line({0, 2, 0}, {2, 0, 0}), {{1, 1, 0}}},
        {"lines that would meet if extended",
         line({0, 0, 0}, {1, 0, 0}),
         line({2, -1, 0}, {2, 1, 0}),
         {}},
        {"skew lines", line({0, 0, 0}, {2, 0, 0}), line({1, -1, 1}, {1, 1, 1}), {}},
        {"overlapping lines give the stretch's ends",
         line({0, 0, 0}, {3, 0, 0}),
         line({2, 0, 0}, {5, 0, 0}),
         {{2, 0, 0}, {3, 0, 0}}},
        {"line through a circle",
         line({-5, 0, 0}, {5, 0, 0}),
         circle({0, 0, 0}, 2),
         {{2, 0, 0}, {-2, 0, 0}}},
        {"line piercing a circle's plane on it",
         line({2, 0, -1}, {2, 0, 1}),
         circle({0, 0, 0}, 2),
         {{2, 0, 0}}},
        {"line through an arc's gap", line({-5, 0, 0}, {5, 0, 0}), arc({0, 0, 0}, 2, 0.5, 3.0), {}},
        {"line through an upper arc",
         line({-5, 1, 0}, {5, 1, 0}),
         arc({0, 0, 0}, 2, 0.0, kPi),
         {{std::sqrt(3.0), 1, 0}, {-std::sqrt(3.0), 1, 0}}},
        {"two circles",
         circle({0, 0, 0}, 2),
         circle({2, 0, 0}, 2),
         {{1, std::sqrt(3.0), 0}, {1, -std::sqrt(3.0), 0}}},
        {"circle and an arc on its lower half",
         circle({0, 0, 0}, 2),
         arc({2, 0, 0}, 2, kPi, 1.5 * kPi),
         {{1, -std::sqrt(3.0), 0}}},
        {"circles in crossing planes",
         circle({0, 0, 0}, 1),
         circle({0, 0, 0}, 1, {1, 0, 0}),
         {{0, 1, 0}, {0, -1, 0}}},
        {"circles apart", circle({0, 0, 0}, 1), circle({5, 0, 0}, 1), {}},
    };
    for (Case& c : cases) {
        std::vector<ZkGePoint3d> got;
        ASSERT_EQ(c.a->intersectWith(c.b.get(), got), Zkad::eOk) << c.name;
        // The order of the points is left open. The wanted points of a row are distinct, so an
        // equal count together with finding each of them means that nothing else was returned.
        ASSERT_EQ(got.size(), c.want.size()) << c.name;
        for (const ZkGePoint3d& w : c.want) {
            bool found = false;
            for (const ZkGePoint3d& g : got)
                found = found || g.isEqualTo(w);
            EXPECT_TRUE(found) << c.name << " misses " << w.x << "," << w.y << "," << w.z;
        }
        // Either way round the same points.
        std::vector<ZkGePoint3d> back;
        ASSERT_EQ(c.b->intersectWith(c.a.get(), back), Zkad::eOk);
        EXPECT_EQ(back.size(), got.size()) << c.name;
    }
    std::vector<ZkGePoint3d> kept{{1, 1, 1}};
    // A null argument is refused and the caller's vector keeps what it held.
    EXPECT_EQ(ZkDbLine().intersectWith(nullptr, kept), Zkad::eInvalidInput);
    EXPECT_EQ(kept.size(), 1u);
}

// Two lines of a length crossing at an angle, at a point a third along the first and half along
// the second, are found to meet there whichever asks, extended or not, and the point lies on
// both as the geometry library measures it (what a connection rule asks of it). The same lines
// lifted apart by ten times the point tolerance meet nowhere, and parallel lines meet nowhere.
TEST(ZkDbCurve, LinesMeetAtShallowCrossingsOfAnyLength) {
    const double kDegree = kPi / 180.0;
    const double tol = ZkGeContext::gTol.equalPoint();
    // Away from the origin and on no round number, so that the end points computed from it carry
    // ordinary rounding.
    const ZkGePoint3d cross(123.25, -45.5, 7.0);
    for (double length : {1.0, 10.0, 10000.0, 100000.0}) {
        for (double degrees : {90.0, 30.0, 5.0, 1.0, 0.5, 0.2, 0.05}) {
            SCOPED_TRACE(std::to_string(length) + " long at " + std::to_string(degrees) +
                         " degrees");
            // The sine of this angle divides the bound used below. An error across the lines grows
            // by that factor along them: at 0.05 degrees the sine is about 0.00087, which
            // stretches it some 1150 times.
            const double angle = degrees * kDegree;
            const ZkGeVector3d u(1, 0, 0), v(std::cos(angle), std::sin(angle), 0);
            // The first pass has the lines meet; the second moves b along Z by ten tolerances, far
            // enough that they must count as apart however shallow the angle.
            for (double lift : {0.0, 10 * tol}) {
                const ZkGeVector3d up(0, 0, lift);
                // For length 9 the line would run from 3 before the crossing to 6 after it, while
                // b is halved by it. The crossing is thus never an end point, and extending the
                // lines must change nothing.
                const ZkDbLine a(cross - u * (length / 3), cross + u * (2 * length / 3));
                const ZkDbLine b(cross + up - v * (length / 2), cross + up + v * (length / 2));
                // Both orders are tried, since the calling curve and the argument could be treated
                // differently.
                for (const auto& pair : {std::make_pair(&a, &b), std::make_pair(&b, &a)}) {
                    const ZkDbCurve& mine = *pair.first;
                    const ZkDbCurve& theirs = *pair.second;
                    std::vector<ZkGePoint3d> plain, extended;
                    ASSERT_EQ(mine.intersectWith(&theirs, plain), Zkad::eOk);
                    ASSERT_EQ(mine.intersectExtended(&theirs, extended), Zkad::eOk);
                    if (lift > 0.0) {
                        EXPECT_TRUE(plain.empty());
                        EXPECT_TRUE(extended.empty());
                        continue;
                    }
                    ASSERT_EQ(plain.size(), 1u);
                    ASSERT_EQ(extended.size(), 1u);
                    // Along the lines the crossing is only as sharp as the angle lets it be.
                    EXPECT_LE((plain[0] - cross).length(),
                              10 * (tol + 1e-13 * length) / std::sin(angle));
                    // Plain and extended calls must agree on the point itself and not only on how
                    // many there are.
                    EXPECT_TRUE(plain[0].isEqualTo(extended[0]));
                    // getGeCurve hands over a new curve that the caller owns. Its isOn is stricter
                    // across the line than the bound above, which allows for slip along it.
                    const std::unique_ptr<ZkGeCurve3d> onMine = mine.getGeCurve();
                    const std::unique_ptr<ZkGeCurve3d> onTheirs = theirs.getGeCurve();
                    EXPECT_TRUE(onMine->isOn(plain[0]));
                    EXPECT_TRUE(onTheirs->isOn(plain[0]));
                }
            }
        }
        // Parallel lines, apart or one along the other's carrier, give no crossing.
        const ZkDbLine base({0, 0, 0}, {length, 0, 0});
        const ZkDbLine apart({0, 1, 0}, {length, 1, 0});
        // Lies on the same carrier as base but ends before it begins: for length 10 it runs from
        // -10 to -5, and base from 0 to 10. Even extended, where the carriers coincide, no point
        // is reported.
        const ZkDbLine along({-length, 0, 0}, {-length / 2, 0, 0});
        for (const ZkDbLine* other : {&apart, &along}) {
            std::vector<ZkGePoint3d> points;
            ASSERT_EQ(base.intersectExtended(other, points), Zkad::eOk);
            EXPECT_TRUE(points.empty());
            ASSERT_EQ(base.intersectWith(other, points), Zkad::eOk);
            EXPECT_TRUE(points.empty());
        }
    }
}

namespace {

// A touching pair drawn about the origin in XY and carried by m: a line touching a circle of
// radius r at (r, 0, 0), or a second circle of radius r2 touching it there from outside (r2 > 0)
// or from inside (r2 < 0, its centre at r + r2 on the X axis).
struct Touching {
    // Owned here, so the pair must outlive any raw pointer taken from it for a call.
    std::unique_ptr<ZkDbCurve> circle, other;
    ZkGePoint3d touch;
};

// The sign of r2 picks the case and its size is the radius. With r = 4 and r2 = -1.5 the second
// circle has its centre at 2.5 and radius 1.5, so it reaches 4 and touches from inside.
Touching touchingPair(double r, double r2, const ZkGeMatrix3d& m) {
    // Taken from the same matrix as the points, so that both curves stay in one plane; normal()
    // brings the length back to 1 after the matrix product.
    const ZkGeVector3d n = (m * ZkGeVector3d::kZAxis).normal();
    Touching t;
    t.circle = std::make_unique<ZkDbCircle>(m * ZkGePoint3d(0, 0, 0), n, r);
    // The line runs from y = -3r to y = 2r, which puts the touch at three fifths of its length,
    // neither at an end nor in the middle.
    if (r2 == 0.0)
        t.other =
            std::make_unique<ZkDbLine>(m * ZkGePoint3d(r, -3 * r, 0), m * ZkGePoint3d(r, 2 * r, 0));
    else
        t.other = std::make_unique<ZkDbCircle>(m * ZkGePoint3d(r + r2, 0, 0), n, std::fabs(r2));
    t.touch = m * ZkGePoint3d(r, 0, 0);
    return t;
}

// Where the pair meets, extended, asked both ways: the points found, and the largest distance
// of a found point from want.
size_t meetings(const Touching& t, double& farthest) {
    std::vector<ZkGePoint3d> one, other;
    // EXPECT and not ASSERT, because gtest's fatal checks can only be used in functions that
    // return void.
    EXPECT_EQ(t.circle->intersectExtended(t.other.get(), one), Zkad::eOk);
    EXPECT_EQ(t.other->intersectExtended(t.circle.get(), other), Zkad::eOk);
    // Stays 0 if no point is found, so a caller must check the returned count before trusting the
    // distance.
    farthest = 0.0;
    for (const auto* found : {&one, &other})
        for (const ZkGePoint3d& p : *found)
            farthest = std::max(farthest, p.distanceTo(t.touch));
    EXPECT_EQ(one.size(), other.size());
    return one.size();
}

} // namespace

// A line touching a circle, and circles touching from outside or inside, meet once, at the
// touch, wherever they are drawn: the rounding of coordinates some millions out leaves the line
// a few 1e-10 inside the circle, which parted the two crossings by some 1e-5 along it.
TEST(ZkDbCurveExtended, TouchingCurvesMeetOnceAtTheTouchWhereverPlaced) {
    // The product applies the right-hand factor first: the pair is turned about the origin and
    // then moved, so the tilt does not swing it to another place.
    const ZkGeMatrix3d far = ZkGeMatrix3d::translation(ZkGeVector3d(1e6, -2e6, 3e5)) *
                             ZkGeMatrix3d::rotation(1.1, ZkGeVector3d(1, 2, 3).normal());
    // r2 follows the convention of touchingPair: 0 for a line, positive for a circle outside,
    // negative for one inside.
    const struct Case {
        const char* name;
        double r, r2;
        ZkGeMatrix3d m;
    } cases[] = {
        {"a line at the origin", 2.5, 0.0, ZkGeMatrix3d()},
        {"a line two million out, tilted", 2.5, 0.0, far},
        {"a line ten million out", 1.5, 0.0,
         ZkGeMatrix3d::translation(ZkGeVector3d(-1e7, 1e7, 0)) *
             ZkGeMatrix3d::rotation(0.3, ZkGeVector3d::kZAxis)},
        {"circles touching outside, far", 2.0, 3.0, far},
        {"circles touching inside, far", 4.0, -1.5, far},
        {"a small circle inside, far", 0.5, -0.25, far},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Touching t = touchingPair(c.r, c.r2, c.m);
        double farthest = 0.0;
        ASSERT_EQ(meetings(t, farthest), 1u);
        // The tolerance is asked for at the touch itself, since a fixed 1e-9 is finer than the
        // spacing of doubles near ten million, about 1.9e-9.
        EXPECT_LE(farthest, zkgePointTolAt(t.touch, t.touch));
    }
}

// Property: a line or a circle touching a circle, in any plane, placed out to ten million,
// meets it once at the touch, within the rounding of its coordinates.
RC_GTEST_PROP(ZkDbCurveExtended, TouchingCurvesMeetOnceWhereverPlaced, ()) {
    const double r = *roundOrBetween({1.0, 2.5, 0.5, 100.0}, 0.01, 1000.0);
    // One of three kinds: 0 gives a line, a positive radius a circle outside, and -f * r a circle
    // inside. Taking the inner radius as a fraction below 1 keeps it smaller than r; at 1 the two
    // circles would coincide and have no single touch. For r = 2.5 and f = 0.5 it is -1.25.
    const double r2 = *rc::gen::oneOf(
        rc::gen::just(0.0), roundOrBetween({1.0, 3.0}, 0.01, 1000.0),
        rc::gen::map(roundOrBetween({0.5}, 0.01, 0.99), [r](double f) { return -f * r; }));
    const ZkGeMatrix3d turned = *rigidMotionsOutToAMillion();
    // A factor on the distance from the origin. Adding the origin's position (reach - 1) times
    // more leaves the placement alone for 1 and takes it ten times as far out for 10, while the
    // rotation stays the same.
    const double reach = *rc::gen::element(1.0, 10.0);
    const ZkGeMatrix3d m =
        ZkGeMatrix3d::translation(turned.getCsOrigin().asVector() * (reach - 1)) * turned;
    const Touching t = touchingPair(r, r2, m);
    double farthest = 0.0;
    // Checked before the distance, which would be 0 and pass if nothing had been found.
    RC_ASSERT(meetings(t, farthest) == 1u);
    RC_ASSERT(farthest <= zkgePointTolAt(t.touch, t.touch));
}

// Both curves are extended here: a line to its endless carrier and an arc to its full circle. The
// points wanted lie on neither curve itself.
TEST(ZkDbCurveExtended, CarriersMeetBeyondTheCurves) {
    const ZkDbLine a({0, 0, 0}, {1, 0, 0});
    const ZkDbLine b({5, 1, 0}, {5, 2, 0});
    const ZkDbLine parallel({0, 1, 0}, {1, 1, 0});
    // Passes over the carrier of a at z = 1, so the two cross when seen from above but never meet.
    const ZkDbLine skew({3, 0, 1}, {3, 1, 1});
    // A quarter of the circle of radius 2 about (10, 0, 0), away from the line's carrier.
    const ZkDbArc arc({10, 0, 0}, ZkGeVector3d::kZAxis, 2.0, M_PI / 4, 3 * M_PI / 4);
    // The carrier y = 0 cuts the arc's circle at x = 10 ± 2, at 0 and 180 degrees, both outside
    // the arc's 45 to 135.
    struct Case {
        const char* name;
        const ZkDbCurve* x;
        const ZkDbCurve* y;
        std::vector<ZkGePoint3d> want;
    } cases[] = {
        {"two lines, both extended", &a, &b, {{5, 0, 0}}},
        {"parallel lines", &a, &parallel, {}},
        {"skew lines", &a, &skew, {}},
        {"a line and an arc's circle", &a, &arc, {{12, 0, 0}, {8, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ZkGePoint3d> points;
        ASSERT_EQ(c.x->intersectExtended(c.y, points), Zkad::eOk);
        ASSERT_EQ(points.size(), c.want.size());
        for (const ZkGePoint3d& w : c.want) {
            bool found = false;
            for (const ZkGePoint3d& p : points)
                found = found || p.isEqualTo(w);
            EXPECT_TRUE(found) << w.x << "," << w.y << "," << w.z;
        }
        // Neither curve holds these points: the plain intersection finds none.
        std::vector<ZkGePoint3d> plain;
        c.x->intersectWith(c.y, plain);
        EXPECT_TRUE(plain.empty());
    }
    std::vector<ZkGePoint3d> none;
    EXPECT_EQ(a.intersectExtended(nullptr, none), Zkad::eInvalidInput);
}

// Only the calling curve is extended: a short probe reaches the other curve, never the reverse.
TEST(ZkDbCurveExtended, ExtendingThisOnlyKeepsThePointsOnTheOtherCurve) {
    // Ends at x = 1, short of the other curves, so a hit can only come from extending it.
    const ZkDbLine probe({0, 0, 0}, {1, 0, 0});
    const ZkDbLine across({5, -1, 0}, {5, 1, 0});
    // Stands on x = 5 like the line before it but starts at y = 1: the carrier passes below, and
    // this line must not be stretched down to it.
    const ZkDbLine above({5, 1, 0}, {5, 2, 0});
    // The upper half of the circle of radius 2 about (10, 0, 0): its ends lie on the probe's
    // carrier, the rest above it.
    const ZkDbArc upper({10, 0, 0}, ZkGeVector3d::kZAxis, 2.0, 0.0, M_PI);
    // A quarter about the same centre, from 45 to 135 degrees: the carrier misses it.
    const ZkDbArc quarter({10, 0, 0}, ZkGeVector3d::kZAxis, 2.0, M_PI / 4, 3 * M_PI / 4);
    // The first two rows hold the same pair in both orders and differ in their answer: the probe
    // reaches x = 5 when extended, but the line across, extended along x = 5, finds nothing on a
    // probe that stops at x = 1. The upper arc keeps both points because its ends count as part of
    // it.
    struct Case {
        const char* name;
        const ZkDbCurve* x;
        const ZkDbCurve* y;
        std::vector<ZkGePoint3d> want;
    } cases[] = {
        {"the probe extended to a line across it", &probe, &across, {{5, 0, 0}}},
        {"the line across not extended to the probe's carrier", &across, &probe, {}},
        {"a line the carrier misses", &probe, &above, {}},
        {"an arc whose ends lie on the carrier", &probe, &upper, {{12, 0, 0}, {8, 0, 0}}},
        {"an arc the carrier misses", &probe, &quarter, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ZkGePoint3d> points;
        ASSERT_EQ(c.x->intersectExtendingThis(c.y, points), Zkad::eOk);
        // Comparing counts first means that a point outside the other curve fails the row even if
        // the wanted ones are there too.
        ASSERT_EQ(points.size(), c.want.size());
        for (const ZkGePoint3d& w : c.want) {
            bool found = false;
            for (const ZkGePoint3d& p : points)
                found = found || p.isEqualTo(w);
            EXPECT_TRUE(found) << w.x << "," << w.y << "," << w.z;
        }
    }
    std::vector<ZkGePoint3d> none;
    // Null is refused with the same error as in the other two intersection calls.
    EXPECT_EQ(probe.intersectExtendingThis(nullptr, none), Zkad::eInvalidInput);
}

} // namespace curves_test
