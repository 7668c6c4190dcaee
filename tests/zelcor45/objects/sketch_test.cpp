// Sketches solved through the module's own objects in a drawing: points and lines on a work
// plane, held by constraints and driving dimensions.
#include "objects_support.h"
#include "support/filing.h"
#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/radiusdims.h"
#include "zelcor45/objects/frameaccess.h"
#include "zelcor45/objects/graphmanager.h"
#include "zelcor45/objects/session.h"
#include "zelcor45/objects/solverutils.h"
#include "zk/db/transaction.h"
#include "zelcor45/objects/workplane.h"
#include "zelcor45/solving/solvernodes.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/rx/event.h"

#include "dcm2d/dcm2d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <type_traits>
#include <cmath>
#include <cstdio>
#include <unistd.h>

namespace objects_sketch_test {

namespace {

ZkGePoint2d pointOf(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevbDbColPoint2d> p(id, ZkDb::kForRead);
    EXPECT_TRUE(p) << p.openStatus();
    return p ? p->point() : ZkGePoint2d(NAN, NAN);
}

// A rectangle sketch: four corners, four sides through them, each corner on its two sides,
// three right angles, a width and a height, the first corner and the first side fixed.
struct Rectangle {
    ZkDbObjectId plane;
    ZkDbObjectId corner[4];
    ZkDbObjectId side[4];
    ZkDbObjectId width, height;
    std::vector<ZkDbObjectId> limits;
};

template <class T>
ZkDbObjectId addPair(TestDrawing& d, const ZkDbObjectId& a, const ZkDbObjectId& b) {
    T* c = new T;
    c->setGeometry1(a);
    c->setGeometry2(b);
    return d.appendToModelSpace(c);
}

ZkDbObjectId addDistance(TestDrawing& d, const ZkDbObjectId& a, const ZkDbObjectId& b,
                         double value) {
    auto* dim = new TevbDbColDimDistance;
    dim->setGeometry1(a);
    dim->setGeometry2(b);
    dim->setValue(value);
    return d.appendToModelSpace(dim);
}

// How the rectangle's objects go to its plane: in one call, geometry first; in one call, the
// constraints and dimensions listed first; or in two calls, the constraints and dimensions
// assigned before their geometry.
enum class Assign { kGeometryFirst, kLimitsListedFirst, kLimitsAssignedFirst };

// Corners start near, not at, the rectangle 40 x 25.
Rectangle makeRectangle(TestDrawing& d, double width = 40.0, double height = 25.0,
                        Assign assign = Assign::kGeometryFirst) {
    Rectangle r;
    auto* plane = new TevbDbColWorkPlane;
    r.plane = d.appendToModelSpace(plane);
    const ZkGePoint2d start[4] = {{0, 0}, {37, 2}, {42, 22}, {-3, 27}};
    for (int i = 0; i < 4; ++i) {
        auto* p = new TevbDbColPoint2d;
        p->setPoint(start[i]);
        r.corner[i] = d.appendToModelSpace(p);
    }
    for (int i = 0; i < 4; ++i) {
        auto* l = new TevbDbColLine2d;
        l->setSegment(ZkGeLineSeg2d(start[i], start[(i + 1) % 4]));
        r.side[i] = d.appendToModelSpace(l);
        ZkDbObjectPointer<TevbDbColLine2d> open(r.side[i], ZkDb::kForWrite);
        open->setPointIds(r.corner[i], r.corner[(i + 1) % 4]);
    }
    for (int i = 0; i < 4; ++i) {
        r.limits.push_back(addPair<TevbDbColConCoincident>(d, r.corner[i], r.side[i]));
        r.limits.push_back(addPair<TevbDbColConCoincident>(d, r.corner[(i + 1) % 4], r.side[i]));
    }
    for (int i = 0; i < 3; ++i)
        r.limits.push_back(addPair<TevbDbColConPerpendicular>(d, r.side[i], r.side[i + 1]));
    r.width = addDistance(d, r.corner[0], r.corner[1], width);
    r.height = addDistance(d, r.corner[1], r.corner[2], height);
    r.limits.push_back(r.width);
    r.limits.push_back(r.height);
    for (const ZkDbObjectId& id : {r.corner[0], r.side[0]}) {
        ZkDbObjectPointer<TevbDbColGeometry> g(id, ZkDb::kForWrite);
        g->setFixed(true);
    }
    std::vector<ZkDbObjectId> geometry(r.corner, r.corner + 4);
    geometry.insert(geometry.end(), r.side, r.side + 4);
    std::vector<ZkDbObjectId> all = geometry;
    switch (assign) {
    case Assign::kGeometryFirst:
        all.insert(all.end(), r.limits.begin(), r.limits.end());
        EXPECT_EQ(tevbAssignToWorkPlane(all, r.plane), Zkad::eOk);
        break;
    case Assign::kLimitsListedFirst:
        all.insert(all.begin(), r.limits.begin(), r.limits.end());
        EXPECT_EQ(tevbAssignToWorkPlane(all, r.plane), Zkad::eOk);
        break;
    case Assign::kLimitsAssignedFirst:
        EXPECT_EQ(tevbAssignToWorkPlane(r.limits, r.plane), Zkad::eOk);
        EXPECT_EQ(tevbAssignToWorkPlane(geometry, r.plane), Zkad::eOk);
        break;
    }
    return r;
}

void solve(const ZkDbObjectId& plane) {
    ZkDbObjectPointer<TevbDbColWorkPlane> p(plane, ZkDb::kForWrite);
    ASSERT_TRUE(p) << p.openStatus();
    p->solve(true);
}

void expectRectangle(const Rectangle& r, double width, double height) {
    const ZkGePoint2d c0 = pointOf(r.corner[0]);
    const ZkGePoint2d c1 = pointOf(r.corner[1]);
    const ZkGePoint2d c2 = pointOf(r.corner[2]);
    const ZkGePoint2d c3 = pointOf(r.corner[3]);
    EXPECT_NEAR(c0.x, 0.0, 1e-6);
    EXPECT_NEAR(c0.y, 0.0, 1e-6);
    EXPECT_NEAR(c0.distanceTo(c1), width, 1e-6);
    EXPECT_NEAR(c1.distanceTo(c2), height, 1e-6);
    EXPECT_NEAR(c2.distanceTo(c3), width, 1e-6);
    EXPECT_NEAR(c3.distanceTo(c0), height, 1e-6);
    // The fixed first side keeps its direction through the fixed corner.
    const ZkGeVector2d along = (c1 - c0).normal();
    const ZkGeVector2d fixedDir = (ZkGePoint2d(37, 2) - ZkGePoint2d(0, 0)).normal();
    EXPECT_NEAR(along.x, fixedDir.x, 1e-6);
    EXPECT_NEAR(along.y, fixedDir.y, 1e-6);
    const ZkGeVector2d up = c2 - c1;
    EXPECT_NEAR(along.x * up.x + along.y * up.y, 0.0, 1e-6);
}

struct Sketch : ::testing::Test, ParametricDrawing {};

} // namespace

TEST_F(Sketch, ARectangleSolvesToItsDimensionsAndFollowsANewValue) {
    Rectangle r = makeRectangle(drawing);
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> p(r.plane, ZkDb::kForRead);
        ASSERT_NE(p->dimensionSystem(), nullptr);
        std::vector<ZkDbObjectId> limits;
        p->childrenOfClass(TevbDbColWorkPlaneLimit::desc(), limits);
        EXPECT_EQ(limits, r.limits);
        EXPECT_TRUE(p->hasChild(r.corner[2])) << "a query answers on a read open";
    }
    for (const ZkDbObjectId& id : r.limits) {
        ZkDbObjectPointer<TevbDbColWorkPlaneLimit> l(id, ZkDb::kForRead);
        EXPECT_NE(l->solverNode(), nullptr) << "every constraint and dimension is in the solver";
    }
    solve(r.plane);
    expectRectangle(r, 40.0, 25.0);
    {
        ZkDbObjectPointer<TevbDbColDimension> w(r.width, ZkDb::kForRead);
        EXPECT_EQ(w->solverStatus(), D_SOLVED);
        ZkDbObjectPointer<TevbDbColGeometry> c(r.corner[0], ZkDb::kForRead);
        EXPECT_EQ(c->solverStatus(), G_FIXED);
    }
    {
        ZkDbObjectPointer<TevbDbColDimension> w(r.width, ZkDb::kForWrite);
        ASSERT_EQ(w->setValue(60.0), Zkad::eOk);
    }
    solve(r.plane);
    expectRectangle(r, 60.0, 25.0);
}

// A closed chain of 20 points on a circle of radius 100, each held at 0.3 from the next: far
// from its answer, but consistent. It solves, and every distance reports solved (not "not
// consistent", which a solve that did not finish used to report).
TEST_F(Sketch, AChainStartedFarFromItsAnswerSolves) {
    auto* plane = new TevbDbColWorkPlane;
    const ZkDbObjectId planeId = drawing.appendToModelSpace(plane);
    const int n = 20;
    std::vector<ZkDbObjectId> points, all;
    for (int i = 0; i < n; ++i) {
        auto* p = new TevbDbColPoint2d;
        p->setPoint(ZkGePoint2d(100.0 * std::cos(2 * kTevHalfTurn * i / n),
                                100.0 * std::sin(2 * kTevHalfTurn * i / n)));
        p->setFixed(i == 0);
        points.push_back(drawing.appendToModelSpace(p));
    }
    all = points;
    std::vector<ZkDbObjectId> distances;
    for (int i = 0; i < n; ++i)
        distances.push_back(addDistance(drawing, points[static_cast<size_t>(i)],
                                        points[static_cast<size_t>((i + 1) % n)], 0.3));
    all.insert(all.end(), distances.begin(), distances.end());
    ASSERT_EQ(tevbAssignToWorkPlane(all, planeId), Zkad::eOk);
    solve(planeId);
    for (int i = 0; i < n; ++i) {
        ZkDbObjectPointer<TevbDbColDimension> d(distances[static_cast<size_t>(i)], ZkDb::kForRead);
        EXPECT_EQ(d->solverStatus(), D_SOLVED) << i;
        EXPECT_NEAR(pointOf(points[static_cast<size_t>(i)])
                        .distanceTo(pointOf(points[static_cast<size_t>((i + 1) % n)])),
                    0.3, 1e-6)
            << i;
    }
}

TEST_F(Sketch, ErasingAGeometryTakesItOutOfThePlaneAndTheSolver) {
    Rectangle r = makeRectangle(drawing);
    DCM_dimension_system* system = nullptr;
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> p(r.plane, ZkDb::kForRead);
        system = p->dimensionSystem();
    }
    const int geometries = DCM_count_nodes(system, DCM_G_NODE);
    {
        ZkDbObjectPointer<TevbDbColGeometry> g(r.corner[3], ZkDb::kForWrite);
        ASSERT_EQ(g->erase(), Zkad::eOk);
    }
    EXPECT_EQ(tevbSolverNodeForId(r.corner[3]), nullptr);
    EXPECT_EQ(DCM_count_nodes(system, DCM_G_NODE), geometries - 1);
    // The constraints on the erased corner lost their nodes with it.
    ZkDbObjectPointer<TevbDbColWorkPlaneLimit> on(r.limits[5], ZkDb::kForRead);
    EXPECT_EQ(on->solverNode(), nullptr);
    EXPECT_EQ(on->solverStatus(), 0);
    ZkDbObjectPointer<TevbDbColWorkPlane> p(r.plane, ZkDb::kForRead);
    EXPECT_FALSE(p->hasChild(r.corner[3]));
}

// A point erased while its plane is open elsewhere stays among the plane's children with its
// node; the next solve takes the node out before it evaluates, so the erased point is neither
// read nor moved, and the rest of the sketch still solves.
TEST_F(Sketch, AnErasedPointIsNeitherReadNorMovedBySolving) {
    Rectangle r = makeRectangle(drawing);
    ZkGePoint2d before;
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> p(r.plane, ZkDb::kForWrite);
        ASSERT_TRUE(p);
        {
            ZkDbObjectPointer<TevbDbColPoint2d> c(r.corner[2], ZkDb::kForWrite);
            before = c->point();
            ASSERT_EQ(c->erase(), Zkad::eOk);
        }
        ASSERT_TRUE(p->hasChild(r.corner[2])) << "the erase could not reach the open plane";
        p->solve(true);
    }
    EXPECT_EQ(tevbSolverNodeForId(r.corner[2]), nullptr);
    ZkDbObjectPointer<TevbDbColPoint2d> erased(r.corner[2], ZkDb::kForRead, true);
    ASSERT_TRUE(erased);
    EXPECT_EQ(erased->point().x, before.x);
    EXPECT_EQ(erased->point().y, before.y);
    const ZkGePoint2d c0 = pointOf(r.corner[0]), c1 = pointOf(r.corner[1]);
    EXPECT_NEAR(c0.distanceTo(c1), 40.0, 1e-6) << "the width still holds";
}

// A point or a line moved by a NaN, an infinity or a huge number refuses the move and stays.
TEST_F(Sketch, AGeometryRefusesAMoveOutOfTheUsableRange) {
    auto* point = new TevbDbColPoint2d;
    point->setPoint(ZkGePoint2d(1, 2));
    const ZkDbObjectId pointId = drawing.appendToModelSpace(point);
    auto* line = new TevbDbColLine2d;
    line->setSegment(ZkGeLineSeg2d(ZkGePoint2d(0, 0), ZkGePoint2d(3, 0)));
    const ZkDbObjectId lineId = drawing.appendToModelSpace(line);
    const double bad[] = {NAN, INFINITY, 1e300};
    for (double v : bad) {
        SCOPED_TRACE(v);
        const ZkGeMatrix2d move = ZkGeMatrix2d::translation(ZkGeVector2d(v, 0));
        ZkDbObjectPointer<TevbDbColPoint2d> p(pointId, ZkDb::kForWrite);
        EXPECT_EQ(p->transformBy(move), Zkad::eInvalidInput);
        EXPECT_EQ(p->setPoint(ZkGePoint2d(v, 0)), Zkad::eInvalidInput);
        EXPECT_TRUE(p->point().isEqualTo(ZkGePoint2d(1, 2)));
        ZkDbObjectPointer<TevbDbColLine2d> l(lineId, ZkDb::kForWrite);
        EXPECT_EQ(l->transformBy(move), Zkad::eInvalidInput);
        EXPECT_TRUE(l->rawSegment().endPoint().isEqualTo(ZkGePoint2d(3, 0)));
    }
}

// A driving dimension of each kind refuses a value that is no usable number (it would reach the
// solver and the drawing's file) and passes over a 0, both leaving the value as it was.
TEST_F(Sketch, ADimensionRefusesAValueThatIsNoNumberAndPassesOverZero) {
    const ZkDbObjectId dims[] = {drawing.appendToModelSpace(new TevbDbColDimDistance),
                                 drawing.appendToModelSpace(new TevbDbColDimAngle),
                                 drawing.appendToModelSpace(new TevbDbColDimDiameter)};
    struct Case {
        double value;
        Zkad::ErrorStatus status;
    } cases[] = {{NAN, Zkad::eInvalidInput},
                 {INFINITY, Zkad::eInvalidInput},
                 {-INFINITY, Zkad::eInvalidInput},
                 {1e300, Zkad::eInvalidInput},
                 {0.0, Zkad::eOk}};
    for (const ZkDbObjectId& id : dims) {
        ZkDbObjectPointer<TevbDbColDimension> d(id, ZkDb::kForWrite);
        ASSERT_TRUE(d);
        SCOPED_TRACE(d->isA()->name());
        ASSERT_EQ(d->setValue(12.5), Zkad::eOk);
        for (const Case& c : cases) {
            EXPECT_EQ(d->setValue(c.value), c.status) << c.value;
            EXPECT_EQ(d->value(false), 12.5) << c.value;
        }
    }
}

// A copy of a geometry starts without a node: sharing the original's would leave the copy with
// a dangling node once the original is erased.
TEST_F(Sketch, ACopiedGeometryStartsWithoutANode) {
    Rectangle r = makeRectangle(drawing);
    ZkDbObjectId copyId;
    {
        ZkDbObjectPointer<TevbDbColPoint2d> original(r.corner[1], ZkDb::kForRead);
        ASSERT_NE(original->solverNode(), nullptr);
        auto* copy = new TevbDbColPoint2d;
        copyId = drawing.appendToModelSpace(copy);
        ZkDbObjectPointer<TevbDbColPoint2d> c(copyId, ZkDb::kForWrite);
        ASSERT_EQ(c->getImpForWrite()->copyFrom(original->getImpForRead()), Zkad::eOk);
        EXPECT_EQ(c->point().x, original->point().x);
    }
    EXPECT_EQ(tevbSolverNodeForId(copyId), nullptr);
}

TEST_F(Sketch, AProjectedGeometryStaysFixed) {
    ZkDbObjectId id = drawing.appendToModelSpace(new TevbDbColLine2d);
    ZkDbObjectPointer<TevbDbColLine2d> l(id, ZkDb::kForWrite);
    ASSERT_EQ(l->setFixed(true), Zkad::eOk);
    ASSERT_EQ(l->setProjected(true), Zkad::eOk);
    EXPECT_EQ(l->setFixed(false), kTevbProjectedStaysFixed);
    EXPECT_TRUE(l->isFixed());
    EXPECT_EQ(l->geometryType(), 1);
}

// The resolved segment of a line: from its end points where present and apart, else the stored
// segment moved onto the point that is there.
TEST_F(Sketch, ALineResolvesItsSegmentFromItsPoints) {
    struct Case {
        bool start, end;
        ZkGePoint2d startAt, endAt;
        ZkGePoint2d wantStart, wantEnd;
    };
    const Case cases[] = {
        {false, false, {}, {}, {0, 0}, {1, 0}},       {true, false, {2, 0}, {}, {2, 0}, {3, 0}},
        {false, true, {}, {2, 0}, {1, 0}, {2, 0}},    {true, true, {5, 5}, {5, 5}, {0, 0}, {1, 0}},
        {true, true, {1, 1}, {4, 5}, {1, 1}, {4, 5}},
    };
    for (const Case& c : cases) {
        ZkDbObjectId lineId = drawing.appendToModelSpace(new TevbDbColLine2d);
        ZkDbObjectPointer<TevbDbColLine2d> line(lineId, ZkDb::kForWrite);
        // The points are set after the ids so the stored segment stays (0,0)-(1,0).
        ZkDbObjectId s, e;
        if (c.start) s = drawing.appendToModelSpace(new TevbDbColPoint2d);
        if (c.end) e = drawing.appendToModelSpace(new TevbDbColPoint2d);
        line->setSegment(ZkGeLineSeg2d(ZkGePoint2d(0, 0), ZkGePoint2d(1, 0)));
        line.close();
        {
            ZkDbObjectPointer<TevbDbColLine2d> w(lineId, ZkDb::kForWrite);
            // Set the ids directly on the stored fields' defaults: the new points sit at the
            // origin, on the stored start, so the stored segment is kept.
            if (c.start) w->setStartPointId(s);
            if (c.end) w->setEndPointId(e);
            w->setSegment(ZkGeLineSeg2d(ZkGePoint2d(0, 0), ZkGePoint2d(1, 0)));
        }
        for (auto [id, at] : {std::make_pair(s, c.startAt), std::make_pair(e, c.endAt)}) {
            if (id.isNull()) continue;
            ZkDbObjectPointer<TevbDbColPoint2d> p(id, ZkDb::kForWrite);
            p->setPoint(at);
        }
        ZkDbObjectPointer<TevbDbColLine2d> r(lineId, ZkDb::kForRead);
        const ZkGeLineSeg2d seg = r->segment();
        EXPECT_TRUE(seg.startPoint().isEqualTo(c.wantStart)) << seg.startPoint().x;
        EXPECT_TRUE(seg.endPoint().isEqualTo(c.wantEnd)) << seg.endPoint().x;
        std::unique_ptr<ZkGeCurve2d> curve(r->curve2d());
        // Complete: a point object there and, with both, apart.
        const bool complete =
            (c.start || c.end) && !(c.start && c.end && c.startAt.isEqualTo(c.endAt));
        EXPECT_EQ(curve != nullptr, complete);
    }
}

namespace {
// Opens the drawing file as the host does (the open, then its two notices) and removes the file.
std::unique_ptr<ZkDbDatabase> openAsTheHostDoes(const std::string& path) {
    std::unique_ptr<ZkDbDatabase> db;
    EXPECT_EQ(zkdbOpenDrawingFile(path, db), Zkad::eOk);
    std::remove(path.c_str());
    if (!db) return db;
    ZkDbDatabase* raw = db.get();
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->dwgFileOpened(raw, "sketch.drw"); });
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->initialDwgFileOpenComplete(raw); });
    return db;
}
} // namespace

// The drawing saved with its rectangle opens, rebuilds its plane's system and solves the same.
TEST(SketchReopen, ASavedRectangleRebuildsAndSolvesTheSame) {
    zelcorLoadedApp();
    const std::string path =
        ::testing::TempDir() + "zelcor_sketch_" + std::to_string(getpid()) + ".drw";
    Rectangle saved;
    {
        TestDrawing drawing(false);
        saved = makeRectangle(drawing, 30.0, 20.0);
        ASSERT_EQ(zkdbSaveDrawingFile(drawing.get(), path), Zkad::eOk);
    }
    std::unique_ptr<ZkDbDatabase> db = openAsTheHostDoes(path);
    ASSERT_TRUE(db);
    ZkDbDatabase* raw = db.get();
    Rectangle r = saved;
    r.plane = raw->getObjectId(saved.plane.handle());
    for (int i = 0; i < 4; ++i) {
        r.corner[i] = raw->getObjectId(saved.corner[i].handle());
        r.side[i] = raw->getObjectId(saved.side[i].handle());
    }
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> p(r.plane, ZkDb::kForRead);
        ASSERT_TRUE(p);
        ASSERT_NE(p->dimensionSystem(), nullptr) << "the plane rebuilt its system";
        EXPECT_EQ(DCM_count_nodes(p->dimensionSystem(), DCM_D_NODE), 13);
    }
    solve(r.plane);
    expectRectangle(r, 30.0, 20.0);
}

// Constraints and dimensions that reach the plane before their geometry (listed first in one
// call, or assigned in an earlier call) enter the solver once their geometry does, are
// enforced, and are rebuilt the same when the drawing is opened again.
TEST(SketchReopen, LimitsAssignedBeforeTheirGeometryAreEnforcedAndStaySo) {
    zelcorLoadedApp();
    for (Assign assign : {Assign::kLimitsListedFirst, Assign::kLimitsAssignedFirst}) {
        SCOPED_TRACE(static_cast<int>(assign));
        const std::string path = ::testing::TempDir() + "zelcor_order_" + std::to_string(getpid()) +
                                 "_" + std::to_string(static_cast<int>(assign)) + ".drw";
        Rectangle saved;
        {
            TestDrawing drawing(false);
            saved = makeRectangle(drawing, 30.0, 20.0, assign);
            for (const ZkDbObjectId& id : saved.limits) {
                ZkDbObjectPointer<TevbDbColWorkPlaneLimit> l(id, ZkDb::kForRead);
                EXPECT_NE(l->solverNode(), nullptr) << "every limit is in the solver";
            }
            solve(saved.plane);
            expectRectangle(saved, 30.0, 20.0);
            ASSERT_EQ(zkdbSaveDrawingFile(drawing.get(), path), Zkad::eOk);
        }
        std::unique_ptr<ZkDbDatabase> db = openAsTheHostDoes(path);
        ASSERT_TRUE(db);
        ZkDbDatabase* raw = db.get();
        ZkDbObjectPointer<TevbDbColWorkPlane> p(raw->getObjectId(saved.plane.handle()),
                                                ZkDb::kForRead);
        ASSERT_TRUE(p);
        ASSERT_NE(p->dimensionSystem(), nullptr);
        EXPECT_EQ(DCM_count_nodes(p->dimensionSystem(), DCM_D_NODE), 13);
    }
}

// A sketch the solver cannot satisfy (a negative width) keeps its geometry as stored through
// every open and save: opening rebuilds the plane's system without evaluating it.
TEST(SketchReopen, AnUnsatisfiableSketchIsNotChangedByOpeningIt) {
    zelcorLoadedApp();
    const std::string base =
        ::testing::TempDir() + "zelcor_negative_" + std::to_string(getpid()) + "_";
    Rectangle saved;
    std::vector<ZkGePoint2d> stored;
    {
        TestDrawing drawing(false);
        saved = makeRectangle(drawing, -40.0, 25.0);
        solve(saved.plane);
        for (const ZkDbObjectId& id : saved.corner)
            stored.push_back(pointOf(id));
        ASSERT_EQ(zkdbSaveDrawingFile(drawing.get(), base + "0.drw"), Zkad::eOk);
    }
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::string path = base + std::to_string(round) + ".drw";
        std::unique_ptr<ZkDbDatabase> db = openAsTheHostDoes(path);
        ASSERT_TRUE(db);
        ZkDbDatabase* raw = db.get();
        for (int i = 0; i < 4; ++i) {
            const ZkGePoint2d at = pointOf(raw->getObjectId(saved.corner[i].handle()));
            EXPECT_EQ(at.x, stored[static_cast<size_t>(i)].x) << i;
            EXPECT_EQ(at.y, stored[static_cast<size_t>(i)].y) << i;
        }
        ASSERT_EQ(zkdbSaveDrawingFile(raw, base + std::to_string(round + 1) + ".drw"), Zkad::eOk);
    }
    std::remove((base + "2.drw").c_str());
}

namespace {

// The module's installed answers, read back from the kit (and put back as they were).
DCM_callbacks installedCallbacks() {
    const DCM_callbacks* table = DCM_install_callbacks(nullptr);
    EXPECT_NE(table, nullptr);
    DCM_callbacks copy = table ? *table : DCM_callbacks{};
    DCM_install_callbacks(&copy);
    return copy;
}

// Two points 10 apart held by a distance, the first dragged twice by 5 while the session defers
// the solver's moves.
struct DeferredDrag {
    ZkDbObjectId a, b, dist;
    ZelcorSession* session = nullptr;
};

DeferredDrag startDeferredDrag(TestDrawing& drawing) {
    DeferredDrag drag;
    drawing.db().createTransactionManager();
    auto* plane = new TevbDbColWorkPlane;
    const ZkDbObjectId planeId = drawing.appendToModelSpace(plane);
    for (auto [id, at] : {std::make_pair(&drag.a, ZkGePoint2d(0, 0)),
                          std::make_pair(&drag.b, ZkGePoint2d(10, 0))}) {
        auto* p = new TevbDbColPoint2d;
        p->setPoint(at);
        *id = drawing.appendToModelSpace(p);
    }
    drag.dist = addDistance(drawing, drag.a, drag.b, 10.0);
    EXPECT_EQ(tevbAssignToWorkPlane({drag.a, drag.b, drag.dist}, planeId), Zkad::eOk);
    DCM_dimension_system* system = nullptr;
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> p(planeId, ZkDb::kForRead);
        system = p->dimensionSystem();
    }
    drag.session = tevbGetSession(drawing.get());
    EXPECT_NE(drag.session, nullptr);
    if (!drag.session || !system) return drag;
    drag.session->setDeferringUpdates(true);
    auto* nodeA = static_cast<DCM_g_node*>(tevbSolverNodeForId(drag.a));
    double step[1][3][3] = {{{1, 0, 5}, {0, 1, 0}, {0, 0, 1}}};
    DCM_move_and_evaluate(system, 1, &nodeA, step, nullptr, nullptr, 0);
    DCM_move_and_evaluate(system, 1, &nodeA, step, nullptr, nullptr, 0);
    return drag;
}

} // namespace

// A drag: the solver's moves go to the session's copies, the drawing keeps its positions until
// the drag is applied, and then each geometry receives the accumulated move once.
TEST_F(Sketch, ADragDefersTheMovesAndAppliesThemOnce) {
    const DeferredDrag drag = startDeferredDrag(drawing);
    ZelcorSession* session = drag.session;
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(pointOf(drag.a).isEqualTo(ZkGePoint2d(0, 0))) << "the drawing waits for the drag";
    EXPECT_TRUE(pointOf(drag.b).isEqualTo(ZkGePoint2d(10, 0)));
    EXPECT_EQ(session->deferredIds(), (std::vector<ZkDbObjectId>{drag.a, drag.b}))
        << "each moved geometry listed once";
    EXPECT_EQ(session->numCopies(), 2u);
    ASSERT_EQ(session->applyDeferredUpdates(), Zkad::eOk);
    EXPECT_FALSE(session->isDeferringUpdates());
    EXPECT_EQ(session->numCopies(), 0u);
    EXPECT_TRUE(session->deferredIds().empty());
    EXPECT_NEAR(pointOf(drag.a).x, 10.0, 1e-9) << "two moves of 5 arrive as one of 10";
    EXPECT_NEAR(pointOf(drag.a).distanceTo(pointOf(drag.b)), 10.0, 1e-6);
}

// A parametric object changed while a drag defers the moves: the drawing receives the moves
// before the graph hears of the change, and the drag is over.
TEST_F(Sketch, AChangeDuringADragAppliesTheDeferredMovesFirst) {
    const DeferredDrag drag = startDeferredDrag(drawing);
    ZelcorSession* session = drag.session;
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->numCopies(), 2u);
    {
        ZkDbObjectPointer<TevbDbColDimDistance> dim(drag.dist, ZkDb::kForWrite);
        ASSERT_TRUE(dim);
        EXPECT_EQ(dim->setUseHelpPoints(true), Zkad::eOk);
    }
    EXPECT_FALSE(session->isDeferringUpdates());
    EXPECT_EQ(session->numCopies(), 0u);
    EXPECT_TRUE(session->deferredIds().empty());
    EXPECT_NEAR(pointOf(drag.a).x, 10.0, 1e-9);
    EXPECT_NEAR(pointOf(drag.a).distanceTo(pointOf(drag.b)), 10.0, 1e-6);
}

// The help point of a geometry that is not one of the constraint's own: none is given, and the
// answer says so (a "given" without a point would hand the solver whatever the buffer held).
TEST_F(Sketch, AHelpPointIsAnsweredOnlyForTheConstraintsOwnGeometry) {
    const DCM_callbacks cb = installedCallbacks();
    ASSERT_NE(cb.DCM_dimension_point, nullptr);
    const ZkDbObjectId p = drawing.appendToModelSpace(new TevbDbColPoint2d);
    const ZkDbObjectId l = drawing.appendToModelSpace(new TevbDbColLine2d);
    const ZkDbObjectId other = drawing.appendToModelSpace(new TevbDbColPoint2d);
    const ZkDbObjectId c = addPair<TevbDbColConCoincident>(drawing, p, l);
    {
        ZkDbObjectPointer<TevbDbColConCoincident> con(c, ZkDb::kForWrite);
        con->setHelpPoint1(ZkGePoint2d(1, 2));
        con->setHelpPoint2(ZkGePoint2d(3, 4));
    }
    struct Case {
        bool use;
        ZkDbObjectId geometry;
        int answer;
        double x, y;
    };
    const Case cases[] = {
        {false, p, 0, -7, -7}, {true, p, 1, 1, 2}, {true, l, 1, 3, 4}, {true, other, 0, -7, -7}};
    for (const Case& k : cases) {
        {
            ZkDbObjectPointer<TevbDbColConCoincident> con(c, ZkDb::kForWrite);
            con->setUseHelpPoints(k.use);
        }
        double point[2] = {-7, -7};
        EXPECT_EQ(cb.DCM_dimension_point(point, tevbSolverHandle(c), tevbSolverHandle(k.geometry)),
                  k.answer);
        EXPECT_EQ(point[0], k.x);
        EXPECT_EQ(point[1], k.y);
    }
    // Defaults for what does not open as the class asked for.
    double at[2] = {9, 9};
    cb.DCM_point_point(at, tevbSolverHandle(l));
    EXPECT_EQ(at[0], 0.0);
    EXPECT_EQ(cb.DCM_dimension_value(tevbSolverHandle(p)), 1.0);
    EXPECT_EQ(cb.DCM_dimension_type(tevbSolverHandle(c)), DCM_COINCIDENT);
    EXPECT_EQ(cb.DCM_g_identify(tevbSolverHandle(l)), DCM_LINE);
}

// The relations the solver finds become constraints of the geometries' own drawing and plane,
// whichever drawing is current.
TEST_F(Sketch, AutomaticConstraintsGoToTheGeometriesDrawing) {
    TestDrawing other(false);
    ASSERT_NE(zkdbWorkingDatabase(), other.get());
    const ZkDbObjectId plane = other.appendToModelSpace(new TevbDbColWorkPlane);
    auto* l1 = new TevbDbColLine2d;
    l1->setSegment(ZkGeLineSeg2d(ZkGePoint2d(0, 0), ZkGePoint2d(5, 0)));
    auto* l2 = new TevbDbColLine2d;
    l2->setSegment(ZkGeLineSeg2d(ZkGePoint2d(7, 1), ZkGePoint2d(7, 6)));
    const ZkDbObjectId a = other.appendToModelSpace(l1);
    const ZkDbObjectId b = other.appendToModelSpace(l2);
    ASSERT_EQ(tevbAssignToWorkPlane({a, b}, plane), Zkad::eOk);
    tevbAutoconstrain(plane);
    std::vector<ZkDbObjectId> found;
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> p(plane, ZkDb::kForRead);
        p->childrenOfClass(TevbDbColConPerpendicular::desc(), found);
    }
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].database(), other.get());
    ZkDbObjectPointer<TevbDbColConPerpendicular> c(found[0], ZkDb::kForRead);
    EXPECT_EQ(c->geometry1(), a);
    EXPECT_EQ(c->geometry2(), b);
    EXPECT_EQ(c->workPlaneId(), plane);
    EXPECT_NE(c->solverNode(), nullptr);
}

// Moves hand the solver only geometries that have a node; the rest follows.
TEST_F(Sketch, MovesTakeOnlyGeometriesWithANode) {
    drawing.db().createTransactionManager();
    const ZkDbObjectId plane = drawing.appendToModelSpace(new TevbDbColWorkPlane);
    auto* q = new TevbDbColPoint2d;
    q->setPoint(ZkGePoint2d(3, 0));
    const ZkDbObjectId a = drawing.appendToModelSpace(new TevbDbColPoint2d);
    const ZkDbObjectId b = drawing.appendToModelSpace(q);
    const ZkDbObjectId loose = drawing.appendToModelSpace(new TevbDbColPoint2d); // no plane
    const ZkDbObjectId dist = addDistance(drawing, a, b, 3.0);
    ASSERT_EQ(tevbAssignToWorkPlane({a, b, dist}, plane), Zkad::eOk);
    ZkGeMatrix2d up;
    up.setToTranslation(ZkGeVector2d(0, 4));
    tevbMoveGeometries({a, loose}, {up, up});
    EXPECT_NEAR(pointOf(a).y, 4.0, 1e-9);
    EXPECT_NEAR(pointOf(a).distanceTo(pointOf(b)), 3.0, 1e-6);
    EXPECT_TRUE(pointOf(loose).isEqualTo(ZkGePoint2d(0, 0)));
    {
        ZkDbObjectPointer<TevbDbColGeometry> g(b, ZkDb::kForWrite);
        tevbMoveGeometry(g.object(), ZkGeVector2d(0, 0)); // nothing at all
    }
    EXPECT_EQ(drawing.db().transactionManager()->numActiveTransactions(), 0);
    int balance = 99;
    EXPECT_EQ(tevbConstraintBalance(plane, balance), Zkad::eOk);
    EXPECT_EQ(balance, 4 - 1);
}

// The connected set spreads through constraints and geometry, and stops at geometry projected
// from elsewhere; erasing a geometry erases what depends on it.
TEST_F(Sketch, ConnectedSetsStopAtProjectedGeometry) {
    for (bool projected : {false, true}) {
        SCOPED_TRACE(projected ? "middle point projected" : "middle point drawn");
        const ZkDbObjectId plane = drawing.appendToModelSpace(new TevbDbColWorkPlane);
        ZkDbObjectId p[3];
        for (ZkDbObjectId& id : p)
            id = drawing.appendToModelSpace(new TevbDbColPoint2d);
        {
            ZkDbObjectPointer<TevbDbColGeometry> mid(p[1], ZkDb::kForWrite);
            mid->setFixed(true);
            mid->setProjected(projected);
        }
        const ZkDbObjectId c1 = addPair<TevbDbColConCoincident>(drawing, p[0], p[1]);
        const ZkDbObjectId c2 = addPair<TevbDbColConCoincident>(drawing, p[1], p[2]);
        ASSERT_EQ(tevbAssignToWorkPlane({p[0], p[1], p[2], c1, c2}, plane), Zkad::eOk);
        openComplete();
        ZelcorGraphManager* graph = tevbGetGraphManager(drawing.get());
        ASSERT_NE(graph, nullptr);
        std::vector<ZkDbObjectId> out;
        graph->collectConnectedGeometry(p[0], out);
        const bool reachesFar = std::find(out.begin(), out.end(), p[2]) != out.end();
        EXPECT_EQ(reachesFar, !projected);
        EXPECT_NE(std::find(out.begin(), out.end(), p[1]), out.end());
        out.clear();
        graph->collectConnectedGeometryOnPlane(p[0], plane, out);
        EXPECT_NE(std::find(out.begin(), out.end(), p[1]), out.end());
        out.clear();
        graph->collectConnectedGeometryOnPlane(p[0], drawing.db().modelSpaceId(), out);
        EXPECT_TRUE(out.empty()) << "no geometry of another plane";
        {
            ZkDbObjectPointer<TevbDbColGeometry> g(p[2], ZkDb::kForWrite);
            ASSERT_EQ(g->erase(), Zkad::eOk);
        }
        EXPECT_TRUE(c2.isErased()) << "the constraint on the erased point goes with it";
        EXPECT_FALSE(c1.isErased());
    }
}

// A tangent constraint files its help points and flag; a coincident constraint does not.
TEST_F(Sketch, OnlyTangentsKeepTheirHelpPointsThroughTheFile) {
    const ZkDbObjectId coincident =
        addPair<TevbDbColConCoincident>(drawing, ZkDbObjectId(), ZkDbObjectId());
    const ZkDbObjectId tangent =
        addPair<TevbDbColConTangent>(drawing, ZkDbObjectId(), ZkDbObjectId());
    {
        ZkDbObjectPointer<TevbDbColConCoincident> c(coincident, ZkDb::kForWrite);
        c->setUseHelpPoints(true);
        c->setHelpPoint1(ZkGePoint2d(1, 2));
        ZkDbObjectPointer<TevbDbColConTangent> t(tangent, ZkDb::kForWrite);
        t->setUseHelpPoints(true);
        t->setHelpPoint1(ZkGePoint2d(1, 2));
    }
    for (const ZkDbObjectId& id : {coincident, tangent}) {
        ZkDbObjectPointer<TevbDbColConstraint> original(id, ZkDb::kForRead);
        std::unique_ptr<ZkDbObject> copy(original->clone()); // through the copy filer
        ASSERT_TRUE(copy);
        if (auto* c = TevbDbColConCoincident::cast(copy.get())) {
            EXPECT_FALSE(c->useHelpPoints());
            EXPECT_TRUE(c->helpPoint1().isEqualTo(ZkGePoint2d(0, 0)));
        } else {
            auto* t = TevbDbColConTangent::cast(copy.get());
            ASSERT_NE(t, nullptr);
            EXPECT_TRUE(t->useHelpPoints());
            EXPECT_TRUE(t->helpPoint1().isEqualTo(ZkGePoint2d(1, 2)));
        }
    }
}

// A symmetry needs a line for its axis; an equal distance lists the geometries it has.
TEST_F(Sketch, ASymmetryWithoutALineAxisStaysOutOfTheSolver) {
    const ZkDbObjectId plane = drawing.appendToModelSpace(new TevbDbColWorkPlane);
    const ZkDbObjectId p1 = drawing.appendToModelSpace(new TevbDbColPoint2d);
    const ZkDbObjectId p2 = drawing.appendToModelSpace(new TevbDbColPoint2d);
    const ZkDbObjectId p3 = drawing.appendToModelSpace(new TevbDbColPoint2d);
    const ZkDbObjectId line = drawing.appendToModelSpace(new TevbDbColLine2d);
    struct Case {
        ZkDbObjectId axis;
        bool inSolver;
    };
    std::vector<ZkDbObjectId> all = {p1, p2, p3, line};
    ASSERT_EQ(tevbAssignToWorkPlane(all, plane), Zkad::eOk);
    for (const Case& c : {Case{line, true}, Case{p3, false}}) {
        auto* s = new TevbDbColConSymmetric;
        s->setGeometry1(p1);
        s->setGeometry2(p2);
        s->setAxis(c.axis);
        const ZkDbObjectId id = drawing.appendToModelSpace(s);
        ASSERT_EQ(tevbAssignToWorkPlane({id}, plane), Zkad::eOk);
        ZkDbObjectPointer<TevbDbColConSymmetric> r(id, ZkDb::kForRead);
        EXPECT_EQ(r->solverNode() != nullptr, c.inSolver);
        EXPECT_EQ(r->dimensionType(), DCM_SYMMETRIC);
    }
    auto* e = new TevbDbColConEqualDistance;
    e->setGeometry1(p1);
    e->setGeometry2(p2);
    e->setGeometry4(line);
    const ZkDbObjectId eq = drawing.appendToModelSpace(e);
    ASSERT_EQ(tevbAssignToWorkPlane({eq}, plane), Zkad::eOk);
    ZkDbObjectPointer<TevbDbColConEqualDistance> r(eq, ZkDb::kForRead);
    std::vector<ZkDbObjectId> deps;
    r->registerDependencies(deps);
    EXPECT_EQ(deps, (std::vector<ZkDbObjectId>{p1, p2, line, plane}));
    EXPECT_EQ(r->solverNode(), nullptr) << "a missing geometry keeps it out of the solver";
}

// The angle dimension takes its side and sweep from where it is placed, snapped onto the
// bisector of the angle the point lies in, and hands the solver the angle it means.
TEST_F(Sketch, AnAngleDimensionMeansTheAngleItIsPlacedIn) {
    auto* l1 = new TevbDbColLine2d;
    l1->setSegment(ZkGeLineSeg2d(ZkGePoint2d(0, 0), ZkGePoint2d(4, 0)));
    auto* l2 = new TevbDbColLine2d;
    l2->setSegment(ZkGeLineSeg2d(ZkGePoint2d(0, 0), ZkGePoint2d(0, 4)));
    const ZkDbObjectId a = drawing.appendToModelSpace(l1);
    const ZkDbObjectId b = drawing.appendToModelSpace(l2);
    auto* d = new TevbDbColDimAngle;
    d->setLine1Id(a);
    d->setLine2Id(b);
    d->setValue(kTevQuarterTurn);
    const ZkDbObjectId dim = drawing.appendToModelSpace(d);
    struct Case {
        ZkGeLineSeg2d second; // the second line, through the shared corner (0, 0)
        ZkGePoint2d at;
        ZkGePoint2d snapped;
        int side, sweep;
        double forSolver;
    };
    const double k = std::sqrt(4.25) / std::sqrt(2.0); // |at| along the diagonal
    const ZkGeLineSeg2d up(ZkGePoint2d(0, 0), ZkGePoint2d(0, 4));
    const ZkGeLineSeg2d down(ZkGePoint2d(0, 4), ZkGePoint2d(0, 0));
    const Case cases[] = {
        // Inside the sweep from the first line to the second: onto the bisector.
        {up, {2, 0.5}, {k, k}, 0, 1, kTevQuarterTurn},
        // Outside it: onto the opposite ray, the sweep turned.
        {up, {2, -0.5}, {-k, -k}, 0, 0, -kTevQuarterTurn},
        // The second line drawn towards the corner: the far side, a half turn more.
        {down, {2, 0.5}, {k, k}, 1, 1, kTevQuarterTurn + kTevHalfTurn},
    };
    for (const Case& c : cases) {
        {
            ZkDbObjectPointer<TevbDbColLine2d> w(b, ZkDb::kForWrite);
            w->setSegment(c.second);
        }
        ZkDbObjectPointer<TevbDbColDimAngle> w(dim, ZkDb::kForWrite);
        ASSERT_EQ(w->setPlacementPoint(c.at), Zkad::eOk);
        const TevbImpColDimAngle* imp = w->getImpForRead();
        EXPECT_TRUE(w->placementPoint().isEqualTo(c.snapped)) << w->placementPoint().x;
        EXPECT_EQ(imp->sideFlag(), c.side);
        EXPECT_EQ(imp->sweepFlag(), c.sweep);
        EXPECT_NEAR(w->value(true), c.forSolver, 1e-12);
        EXPECT_EQ(w->value(false), kTevQuarterTurn);
    }
    // Lines that share no end: refused, the placement kept.
    {
        ZkDbObjectPointer<TevbDbColLine2d> w(b, ZkDb::kForWrite);
        w->setSegment(ZkGeLineSeg2d(ZkGePoint2d(5, 5), ZkGePoint2d(5, 9)));
    }
    ZkDbObjectPointer<TevbDbColDimAngle> w(dim, ZkDb::kForWrite);
    const ZkGePoint2d before = w->placementPoint();
    EXPECT_EQ(w->setPlacementPoint(ZkGePoint2d(1, 1)), Zkad::eInvalidInput);
    EXPECT_TRUE(w->placementPoint().isEqualTo(before));
}

// A plane read with its solving flag set (foreign data: no file this module writes has it) is
// not left believing a solve runs, which would stop every later solve of it.
TEST_F(Sketch, APlaneReadWhileSolvingIsNotLeftSolving) {
    const ZkDbObjectId plane = drawing.appendToModelSpace(new TevbDbColWorkPlane);
    // The flag is the plane's last item; only the database levels' version words (Int16
    // items: a type byte and two bytes) follow it.
    auto trailingWords = [](const std::vector<std::string>& items) {
        size_t n = 0;
        while (n < items.size() && items[items.size() - 1 - n] == "Int16 45")
            ++n;
        return n;
    };
    auto flagOf = [&](const std::vector<uint8_t>& b) {
        const std::vector<std::string> items = dwgItemTexts(b);
        const size_t n = trailingWords(items);
        return n < items.size() ? items[items.size() - 1 - n] : std::string();
    };
    std::vector<uint8_t> bytes = dwgBytesOf(plane);
    ASSERT_EQ(flagOf(bytes), "Bool 0");
    const size_t words = trailingWords(dwgItemTexts(bytes));
    ASSERT_GE(bytes.size(), 3 * words + 1);
    bytes[bytes.size() - 3 * words - 1] = 1;
    ASSERT_EQ(flagOf(bytes), "Bool 1");
    TevbDbColWorkPlane fresh;
    ASSERT_EQ(readDwgBytes(fresh, bytes, ZkDb::kCopyFiler, drawing.get()), Zkad::eOk);
    EXPECT_EQ(flagOf(dwgBytes(fresh)), "Bool 0");
}

TEST_F(Sketch, APlaneClonedHasNoSystemAndAPlacedPlaneItsOutline) {
    Rectangle r = makeRectangle(drawing);
    ZkDbObjectPointer<TevbDbColWorkPlane> p(r.plane, ZkDb::kForWrite);
    ASSERT_NE(p->dimensionSystem(), nullptr);
    std::unique_ptr<ZkDbObject> copy(p->clone());
    auto* plane = TevbDbColWorkPlane::cast(copy.get());
    ASSERT_NE(plane, nullptr);
    EXPECT_EQ(plane->dimensionSystem(), nullptr);
    std::vector<ZkDbObjectId> kept;
    for (const ZkDbObjectId& id : r.corner)
        if (plane->hasChild(id)) kept.push_back(id);
    EXPECT_EQ(kept.size(), 4u) << "the copy lists the same children";
    // Placing a plane gives it the default square outline of the drawing's units.
    const double size = tevbDefaultPlaneSize(drawing.get());
    EXPECT_TRUE(size == 30.0 || size == 750.0);
    ASSERT_EQ(p->setPlane(ZkGePoint3d(1, 2, 3), ZkGeVector3d(0, 0, 1)), Zkad::eOk);
    const std::vector<ZkGePoint3d> corners = p->corners();
    ASSERT_EQ(corners.size(), 4u);
    EXPECT_TRUE(corners[0].isEqualTo(ZkGePoint3d(1, 2, 3)));
    EXPECT_NEAR(corners[0].distanceTo(corners[2]), size * std::sqrt(2.0), 1e-9);
    EXPECT_EQ(p->setCorners({ZkGePoint3d()}), Zkad::eOk);
    EXPECT_EQ(p->corners().size(), 4u) << "only four corners are taken";
}

// The plane handed out is the stored one, axes included, whether placed by a plane with its own
// axes, by a matrix, or read back.
TEST_F(Sketch, APlaneHandsOutItsOwnAxes) {
    const ZkDbObjectId id = drawing.appendToModelSpace(new TevbDbColWorkPlane);
    ZkDbObjectPointer<TevbDbColWorkPlane> p(id, ZkDb::kForWrite);
    const ZkGeVector3d u(0, 1, 0), v(-1, 0, 0);
    auto axesAre = [&](const ZkGePlane& plane) {
        ZkGePoint3d origin;
        ZkGeVector3d a, b;
        plane.getCoordSystem(origin, a, b);
        return origin.isEqualTo(ZkGePoint3d(1, 2, 3)) && a.isEqualTo(u) && b.isEqualTo(v);
    };
    ASSERT_EQ(p->setPlane(ZkGePlane(ZkGePoint3d(1, 2, 3), u, v)), Zkad::eOk);
    EXPECT_TRUE(axesAre(p->plane())) << "placed by a plane";
    ZkGeMatrix3d m;
    m.setCoordSystem(ZkGePoint3d(1, 2, 3), u, v, u.crossProduct(v));
    ASSERT_EQ(p->setMatrix(m), Zkad::eOk);
    EXPECT_TRUE(axesAre(p->plane())) << "placed by a matrix";
    TevbDbColWorkPlane fresh;
    ASSERT_EQ(readDwgBytes(fresh, dwgBytes(*p.object()), ZkDb::kCopyFiler, drawing.get()),
              Zkad::eOk);
    EXPECT_TRUE(axesAre(fresh.plane())) << "read back";
}

namespace {

// The solver nodes of each kind (geometry, dimension, radius) the plane's system holds.
std::vector<int> nodeCounts(const ZkDbObjectId& planeId) {
    ZkDbObjectPointer<TevbDbColWorkPlane> p(planeId, ZkDb::kForRead);
    DCM_dimension_system* system = p ? p->dimensionSystem() : nullptr;
    return {DCM_count_nodes(system, DCM_G_NODE), DCM_count_nodes(system, DCM_D_NODE),
            DCM_count_nodes(system, DCM_R_NODE)};
}

// The same once the plane has rebuilt its system from its children, as a reopen does.
std::vector<int> nodeCountsRebuilt(const ZkDbObjectId& planeId) {
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> p(planeId, ZkDb::kForWrite);
        if (TevbImpColWorkPlane* imp = p ? p->getImpForWrite() : nullptr) imp->rebuild();
    }
    return nodeCounts(planeId);
}

} // namespace

// An undo or redo of an erase leaves the plane's system as a rebuild makes it from the plane's
// children, whatever order the objects come back in: the sketch then solves as one that was
// never erased (a new width moves the whole rectangle, its corners square).
TEST_F(Sketch, UndoAndRedoOfAnEraseLeaveTheSystemAsARebuildMakesIt) {
    enum What { kPlane, kPerpendicular, kCorner, kWidth };
    struct Case {
        const char* name;
        What erased;
        bool redo;
    } cases[] = {
        {"plane, undone", kPlane, false},
        {"perpendicular, undone", kPerpendicular, false},
        {"corner, undone", kCorner, false},
        {"width, undone", kWidth, false},
        {"perpendicular, undone, redone", kPerpendicular, true},
        {"corner, undone, redone", kCorner, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing fresh;
        Rectangle r = makeRectangle(fresh);
        solve(r.plane);
        // Its objects erased with what they depend on, as in a drawing opened from its file.
        zelcorOpenComplete(fresh.get());
        const ZkDbObjectId target = c.erased == kPlane           ? r.plane
                                    : c.erased == kPerpendicular ? r.limits[8]
                                    : c.erased == kCorner        ? r.corner[3]
                                                                 : r.width;
        fresh.db().setUndoRecording(true);
        {
            ZkDbObjectPointer<ZkDbObject> obj(target, ZkDb::kForWrite);
            ASSERT_EQ(obj->erase(), Zkad::eOk);
        }
        if (c.erased == kPlane) ASSERT_TRUE(r.corner[0].isErased()) << "its sketch went with it";
        ASSERT_EQ(fresh.db().undo(), Zkad::eOk);
        if (c.redo) ASSERT_EQ(fresh.db().redo(), Zkad::eOk);
        fresh.db().setUndoRecording(false);
        const std::vector<int> afterUndo = nodeCounts(r.plane);
        if (!c.redo) {
            {
                ZkDbObjectPointer<TevbDbColDimension> w(r.width, ZkDb::kForWrite);
                ASSERT_EQ(w->setValue(60.0), Zkad::eOk);
            }
            solve(r.plane);
            expectRectangle(r, 60.0, 25.0);
        }
        EXPECT_EQ(afterUndo, nodeCountsRebuilt(r.plane));
    }
}

// An erase that takes an object's dependants with it, recorded, undone and redone, leaves each
// object erased or not as the erase itself did, and undone again the sketch solves as one never
// erased: the dependants follow their owner in the command, and the undo and redo restore each
// of them from its own kept state.
TEST_F(Sketch, UndoAndRedoOfAnEraseThatTakesDependantsLeaveEachObjectAsTheEraseDid) {
    for (const bool plane : {true, false}) {
        SCOPED_TRACE(plane ? "the plane erased" : "a corner erased");
        TestDrawing fresh;
        Rectangle r = makeRectangle(fresh);
        solve(r.plane);
        zelcorOpenComplete(fresh.get());
        std::vector<ZkDbObjectId> all{r.plane, r.width, r.height};
        all.insert(all.end(), r.corner, r.corner + 4);
        all.insert(all.end(), r.side, r.side + 4);
        all.insert(all.end(), r.limits.begin(), r.limits.end());
        auto erasedMarks = [&] {
            std::vector<bool> marks;
            for (const ZkDbObjectId& id : all)
                marks.push_back(id.isErased());
            return marks;
        };
        const std::vector<bool> none = erasedMarks();
        fresh.db().setUndoRecording(true);
        {
            ZkDbObjectPointer<ZkDbObject> obj(plane ? r.plane : r.corner[3], ZkDb::kForWrite);
            ASSERT_EQ(obj->erase(), Zkad::eOk);
        }
        const std::vector<bool> erased = erasedMarks();
        ASSERT_NE(std::count(erased.begin(), erased.end(), true), 1) << "dependants went too";
        ASSERT_EQ(fresh.db().undo(), Zkad::eOk);
        EXPECT_EQ(erasedMarks(), none) << "undone";
        ASSERT_EQ(fresh.db().redo(), Zkad::eOk);
        EXPECT_EQ(erasedMarks(), erased) << "redone";
        ASSERT_EQ(fresh.db().undo(), Zkad::eOk);
        fresh.db().setUndoRecording(false);
        EXPECT_EQ(erasedMarks(), none) << "undone again";
        {
            ZkDbObjectPointer<TevbDbColDimension> w(r.width, ZkDb::kForWrite);
            ASSERT_EQ(w->setValue(60.0), Zkad::eOk);
        }
        solve(r.plane);
        expectRectangle(r, 60.0, 25.0);
        EXPECT_EQ(nodeCounts(r.plane), nodeCountsRebuilt(r.plane));
    }
}

// An undo or redo of a fix or an unfix leaves the solver holding each corner as its flag says:
// the kit's status agrees with the flag, and a new width solves as it does once the plane has
// rebuilt its system from the flags (as a reopen does).
TEST_F(Sketch, UndoAndRedoOfAFixLeaveTheSolverHoldingTheCornerAsItsFlagSays) {
    struct Case {
        const char* name;
        int corner;
        bool fix;
        bool redo;
    } cases[] = {
        {"fix, undone", 2, true, false},
        {"unfix, undone", 0, false, false},
        {"fix, undone, redone", 2, true, true},
    };
    // The rectangle solved, the fix or unfix recorded and undone (and redone), optionally the
    // plane rebuilt, then the width set to 60 and solved: the corners where they end.
    auto run = [](const Case& c, bool rebuilt, TestDrawing& d, Rectangle& r) {
        r = makeRectangle(d);
        solve(r.plane);
        d.db().setUndoRecording(true);
        {
            ZkDbObjectPointer<TevbDbColGeometry> g(r.corner[c.corner], ZkDb::kForWrite);
            EXPECT_NE(g->isFixed(), c.fix);
            EXPECT_EQ(g->setFixed(c.fix), Zkad::eOk);
        }
        EXPECT_EQ(d.db().undo(), Zkad::eOk);
        if (c.redo) EXPECT_EQ(d.db().redo(), Zkad::eOk);
        d.db().setUndoRecording(false);
        {
            ZkDbObjectPointer<TevbDbColGeometry> g(r.corner[c.corner], ZkDb::kForRead);
            EXPECT_EQ(g->isFixed(), c.redo ? c.fix : !c.fix) << "the flag the step left";
        }
        if (rebuilt) {
            ZkDbObjectPointer<TevbDbColWorkPlane> p(r.plane, ZkDb::kForWrite);
            if (TevbImpColWorkPlane* imp = p ? p->getImpForWrite() : nullptr) imp->rebuild();
        }
        {
            ZkDbObjectPointer<TevbDbColDimension> w(r.width, ZkDb::kForWrite);
            EXPECT_EQ(w->setValue(60.0), Zkad::eOk);
        }
        solve(r.plane);
        std::vector<ZkGePoint2d> at;
        for (const ZkDbObjectId& id : r.corner)
            at.push_back(pointOf(id));
        return at;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing reference, undone;
        Rectangle rr, ru;
        const std::vector<ZkGePoint2d> expected = run(c, true, reference, rr);
        // The reference shows the flag at work: a free corner 2 lets the width take 60, a fixed
        // one stays where the first solve put it, and corner 0 stays at the origin.
        if (c.redo)
            EXPECT_NEAR(expected[0].distanceTo(expected[1]), 40.0, 1e-6);
        else
            expectRectangle(rr, 60.0, 25.0);
        const std::vector<ZkGePoint2d> got = run(c, false, undone, ru);
        for (const ZkDbObjectId& id : ru.corner) {
            ZkDbObjectPointer<TevbDbColGeometry> g(id, ZkDb::kForRead);
            EXPECT_EQ(g->solverStatus() == G_FIXED, g->isFixed());
        }
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(got[i].x, expected[i].x, 1e-6) << "corner " << i;
            EXPECT_NEAR(got[i].y, expected[i].y, 1e-6) << "corner " << i;
        }
    }
}

// A point made before its plane (so read back first by an undo or redo), erased with the plane
// and brought back in the same command: a redo leaves it back, as the command did, while the
// plane is erased again.
TEST_F(Sketch, ARedoLeavesADependantTheCommandBroughtBackAsItLeftIt) {
    TestDrawing fresh;
    auto* early = new TevbDbColPoint2d;
    early->setPoint({5, 5});
    const ZkDbObjectId point = fresh.appendToModelSpace(early);
    Rectangle r = makeRectangle(fresh);
    ASSERT_EQ(tevbAssignToWorkPlane({point}, r.plane), Zkad::eOk);
    solve(r.plane);
    zelcorOpenComplete(fresh.get());
    fresh.db().setUndoRecording(true);
    {
        ZkDbObjectPointer<ZkDbObject> plane(r.plane, ZkDb::kForWrite);
        ASSERT_EQ(plane->erase(), Zkad::eOk);
    }
    ASSERT_TRUE(point.isErased()) << "it went with its plane";
    {
        ZkDbObjectPointer<ZkDbObject> back(point, ZkDb::kForWrite, true);
        ASSERT_EQ(back->erase(false), Zkad::eOk);
    }
    ASSERT_EQ(fresh.db().undo(), Zkad::eOk);
    EXPECT_FALSE(r.plane.isErased());
    ASSERT_EQ(fresh.db().redo(), Zkad::eOk);
    fresh.db().setUndoRecording(false);
    EXPECT_TRUE(r.plane.isErased());
    EXPECT_FALSE(point.isErased()) << "as the command left it";
}

namespace {

template <class T> T* limitOn(std::initializer_list<ZkDbObjectId> geometries) {
    auto* limit = new T;
    int i = 0;
    for (const ZkDbObjectId& id : geometries) {
        if (++i == 1) limit->setGeometry1(id);
        if (i == 2) limit->setGeometry2(id);
        if constexpr (std::is_same_v<T, TevbDbColConMidpoint> ||
                      std::is_same_v<T, TevbDbColConEqualDistance>)
            if (i == 3) limit->setGeometry3(id);
        if constexpr (std::is_same_v<T, TevbDbColConEqualDistance>)
            if (i == 4) limit->setGeometry4(id);
        if constexpr (std::is_same_v<T, TevbDbColConSymmetric>)
            if (i == 3) limit->setAxis(id);
    }
    return limit;
}

template <class T> T* radiusOn(const ZkDbObjectId& curve, double value) {
    auto* dim = new T;
    dim->setGeometryId(curve);
    dim->setValue(value);
    return dim;
}

} // namespace

// A limit erased while its plane is open for write (its erase hook cannot reach the plane)
// leaves the solver at the plane's next solve: each kind's node is taken out with the kit's call
// for its kind, so that the kit no longer holds it.
TEST_F(Sketch, EveryLimitKindErasedWhileItsPlaneIsOpenLeavesTheSolverAtTheNextSolve) {
    const ZkDbObjectId plane = drawing.appendToModelSpace(new TevbDbColWorkPlane);
    ZkDbObjectId p[4], l[2], c[2], e;
    const ZkGePoint2d at[4] = {{0, 0}, {10, 0}, {5, 1}, {0, 8}};
    for (int i = 0; i < 4; ++i) {
        auto* point = new TevbDbColPoint2d;
        point->setPoint(at[i]);
        p[i] = drawing.appendToModelSpace(point);
    }
    for (int i = 0; i < 2; ++i) {
        auto* line = new TevbDbColLine2d;
        line->setSegment(ZkGeLineSeg2d(ZkGePoint2d(0, 20.0 + i), ZkGePoint2d(10, 22.0 + 3 * i)));
        l[i] = drawing.appendToModelSpace(line);
    }
    for (int i = 0; i < 2; ++i) {
        auto* circle = new TevbDbColCircArc2d;
        circle->setArc(ZkGeCircArc2d(ZkGePoint2d(30, 30), 3.0 + i, 0.0, 6.283185307179586));
        c[i] = drawing.appendToModelSpace(circle);
    }
    {
        auto* ellipse = new TevbDbColEllipArc2d;
        ellipse->setEllipse(
            ZkGeEllipArc2d(ZkGePoint2d(50, 10), ZkGeVector2d(1, 0), ZkGeVector2d(0, 1), 5.0, 2.5));
        e = drawing.appendToModelSpace(ellipse);
    }
    auto* distance = limitOn<TevbDbColDimDistance>({p[0], p[1]});
    distance->setValue(10.0);
    auto* angle = new TevbDbColDimAngle;
    angle->setLine1Id(l[0]);
    angle->setLine2Id(l[1]);
    angle->setValue(0.3);
    const struct {
        const char* kind;
        TevbDbColWorkPlaneLimit* limit;
    } kinds[] = {
        {"coincident", limitOn<TevbDbColConCoincident>({p[0], l[0]})},
        {"parallel", limitOn<TevbDbColConParallel>({l[0], l[1]})},
        {"perpendicular", limitOn<TevbDbColConPerpendicular>({l[0], l[1]})},
        {"tangent", limitOn<TevbDbColConTangent>({l[0], c[0]})},
        {"concentric", limitOn<TevbDbColConConcentric>({c[0], c[1]})},
        {"equal radius", limitOn<TevbDbColConEqualRadius>({c[0], c[1]})},
        {"normal", limitOn<TevbDbColConNormal>({l[1], c[1]})},
        {"equal distance", limitOn<TevbDbColConEqualDistance>({p[0], p[1], p[2], p[3]})},
        {"midpoint", limitOn<TevbDbColConMidpoint>({p[2], p[0], p[1]})},
        {"symmetric", limitOn<TevbDbColConSymmetric>({p[2], p[3], l[0]})},
        {"distance", distance},
        {"angle", angle},
        {"radius", radiusOn<TevbDbColDimRadius>(c[0], 3.0)},
        {"diameter", radiusOn<TevbDbColDimDiameter>(c[1], 8.0)},
        {"major radius", radiusOn<TevbDbColDimMajorRadius>(e, 5.0)},
        {"minor radius", radiusOn<TevbDbColDimMinorRadius>(e, 2.5)},
    };
    std::vector<ZkDbObjectId> all = {p[0], p[1], p[2], p[3], l[0], l[1], c[0], c[1], e};
    std::vector<ZkDbObjectId> limits;
    for (const auto& k : kinds)
        limits.push_back(drawing.appendToModelSpace(k.limit));
    all.insert(all.end(), limits.begin(), limits.end());
    ASSERT_EQ(tevbAssignToWorkPlane(all, plane), Zkad::eOk);
    DCM_dimension_system* system = nullptr;
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> open(plane, ZkDb::kForRead);
        system = open->dimensionSystem();
    }
    ASSERT_NE(system, nullptr);
    for (size_t i = 0; i < limits.size(); ++i) {
        SCOPED_TRACE(kinds[i].kind);
        ASSERT_NE(tevbSolverNodeForId(limits[i]), nullptr) << "the limit entered the solver";
        const int before =
            DCM_count_nodes(system, DCM_D_NODE) + DCM_count_nodes(system, DCM_R_NODE);
        ZkDbObjectPointer<TevbDbColWorkPlane> open(plane, ZkDb::kForWrite);
        {
            ZkDbObjectPointer<TevbDbColWorkPlaneLimit> limit(limits[i], ZkDb::kForWrite);
            ASSERT_EQ(limit->erase(), Zkad::eOk);
        }
        ASSERT_TRUE(open->hasChild(limits[i])) << "the erase could not reach the open plane";
        open->solve(true);
        EXPECT_EQ(tevbSolverNodeForId(limits[i]), nullptr);
        EXPECT_EQ(DCM_count_nodes(system, DCM_D_NODE) + DCM_count_nodes(system, DCM_R_NODE),
                  before - 1);
    }
}

} // namespace objects_sketch_test
