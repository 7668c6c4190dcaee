// The sketch operations the interface modules call: assigning objects to a work plane (and the
// balance it reports), the default place of a new dimension, points projected from another
// plane, and the solver's reads of an object an undo is restoring.
#include "objects_support.h"
#include "dcm2d/dcm2d.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/units.h"
#include "tevresmgr/strings.h"
#include "zelcor45/objects/frameaccess.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/parameter.h"
#include "zelcor45/objects/session.h"
#include "zelcor45/objects/solverutils.h"
#include "zelcor45/objects/strings.h"
#include "zelcor45/objects/workplane.h"
#include "zelcor45/objects/workplaneref.h"
#include "zelcor45/solving/solvernodes.h"
#include "zk/db/database.h"
#include "zk/ui/output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace objects_sketchutils_test {

namespace {

ZkDbObjectId addPoint(TestDrawing& d, const ZkGePoint2d& at, bool fixed = false) {
    auto* p = new TevbDbColPoint2d;
    p->setPoint(at);
    p->setFixed(fixed);
    return d.appendToModelSpace(p);
}

ZkDbObjectId addLine(TestDrawing& d, const ZkGePoint2d& from, const ZkGePoint2d& to) {
    auto* l = new TevbDbColLine2d;
    l->setSegment(ZkGeLineSeg2d(from, to));
    return d.appendToModelSpace(l);
}

ZkDbObjectId addDistance(TestDrawing& d, const ZkDbObjectId& a, const ZkDbObjectId& b,
                         double value) {
    auto* dim = new TevbDbColDimDistance;
    dim->setGeometry1(a);
    dim->setGeometry2(b);
    dim->setValue(value);
    return d.appendToModelSpace(dim);
}

// A work plane with the given origin and axes (its normal is their cross product).
ZkDbObjectId addPlane(TestDrawing& d, const ZkGePoint3d& origin = ZkGePoint3d(),
                      const ZkGeVector3d& x = ZkGeVector3d(1, 0, 0),
                      const ZkGeVector3d& y = ZkGeVector3d(0, 1, 0)) {
    auto* plane = new TevbDbColWorkPlane;
    ZkGeMatrix3d m;
    m.setCoordSystem(origin, x, y, x.crossProduct(y));
    plane->setMatrix(m);
    return d.appendToModelSpace(plane);
}

ZkGePoint2d pointOf(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevbDbColPoint2d> p(id, ZkDb::kForRead);
    EXPECT_TRUE(p) << p.openStatus();
    return p ? p->point() : ZkGePoint2d(NAN, NAN);
}

void movePoint(const ZkDbObjectId& id, const ZkGePoint2d& to) {
    ZkDbObjectPointer<TevbDbColPoint2d> p(id, ZkDb::kForWrite);
    ASSERT_TRUE(p) << p.openStatus();
    ASSERT_EQ(p->setPoint(to), Zkad::eOk);
}

void expectAt(const ZkGePoint2d& p, double x, double y) {
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
}

struct SketchUtils : ::testing::Test, ParametricDrawing {
    SketchUtils() {
        data();
        zkuiOutput()->clear();
    }
    ~SketchUtils() override {
        tevbSetDimensionPlacementHook(nullptr);
        zkuiOutput()->clear();
    }
};

} // namespace

// Each assignment tells how far the plane's sketch is from being determined, in the words of
// the module's string table; the balance stands in the over- and under-constrained texts only.
TEST_F(SketchUtils, AssigningReportsTheSketchBalance) {
    struct Case {
        const char* what;
        int fixedPoints;
        int freePoints;
        bool distance;
        int stringId;
        const char* number;
    } cases[] = {
        {"one free point", 0, 1, false, kZelcorUnderConstrainedMessage, "2"},
        {"one fixed point", 1, 0, false, kZelcorWellConstrainedMessage, nullptr},
        {"two fixed points held apart", 2, 0, true, kZelcorOverConstrainedMessage, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZkDbObjectId plane = addPlane(drawing);
        std::vector<ZkDbObjectId> ids;
        for (int i = 0; i < c.fixedPoints; ++i)
            ids.push_back(addPoint(drawing, ZkGePoint2d(i, 0), true));
        for (int i = 0; i < c.freePoints; ++i)
            ids.push_back(addPoint(drawing, ZkGePoint2d(i, 1)));
        if (c.distance) ids.push_back(addDistance(drawing, ids[0], ids[1], 3.0));
        zkuiOutput()->clear();
        if (ids.size() == 1)
            ASSERT_EQ(tevbAssignObjectToWorkPlane(ids[0], plane), Zkad::eOk);
        else
            ASSERT_EQ(tevbAssignToWorkPlane(ids, plane), Zkad::eOk);
        std::string expected = tevLoadString(zelcorResourceTable(), c.stringId);
        ASSERT_FALSE(expected.empty());
        const size_t at = expected.find("%d");
        EXPECT_EQ(at != std::string::npos, c.number != nullptr);
        if (at != std::string::npos) expected.replace(at, 2, c.number);
        EXPECT_EQ(zkuiOutput()->commandLine(), expected);
        ZkDbObjectPointer<TevbDbColWorkPlane> p(plane, ZkDb::kForRead);
        for (const ZkDbObjectId& id : ids)
            EXPECT_TRUE(p->hasChild(id));
    }
    // Nothing is printed when there is nothing to assign or the plane does not open.
    zkuiOutput()->clear();
    EXPECT_EQ(tevbAssignToWorkPlane({}, addPlane(drawing)), Zkad::eOk);
    EXPECT_NE(tevbAssignObjectToWorkPlane(addPoint(drawing, {}), ZkDbObjectId()), Zkad::eOk);
    EXPECT_EQ(zkuiOutput()->commandLine(), "");
}

// A plane placed at an offset from a plane without an outline takes the default size of its own
// drawing (metric here: 750), whichever drawing the user works in: an imperial one or none.
TEST_F(SketchUtils, AnOffsetPlaneIsSizedByItsOwnDrawing) {
    {
        ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(drawing.get(), true),
                                                   ZkDb::kForWrite);
        ASSERT_TRUE(setup);
        setup->setUnitCode(kTevUnitMillimeters);
    }
    TestDrawing imperial(false);
    {
        ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(imperial.get(), true),
                                                   ZkDb::kForWrite);
        ASSERT_TRUE(setup);
        setup->setUnitCode(kTevUnitInches);
    }
    // A plane as a file may hold it, without an outline.
    const ZkDbObjectId bare = drawing.appendToModelSpace(new TevbDbColWorkPlane);
    struct Case {
        const char* what;
        ZkDbDatabase* working;
    } cases[] = {
        {"an imperial drawing working", imperial.get()},
        {"no working drawing", nullptr},
        {"its own drawing working", drawing.get()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zkdbSetWorkingDatabase(c.working);
        auto* ref = new TevbDbColWorkPlaneRef;
        ref->setReferenceWorkPlaneId(bare);
        const ZkDbObjectId id = drawing.appendToModelSpace(ref);
        {
            ZkDbObjectPointer<TevbDbColWorkPlaneRef> w(id, ZkDb::kForWrite);
            ASSERT_EQ(w->setOffset(10.0), Zkad::eOk);
        }
        ZkDbObjectPointer<TevbDbColWorkPlaneRef> r(id, ZkDb::kForRead);
        const std::vector<ZkGePoint3d> corners = r->corners();
        ASSERT_EQ(corners.size(), 4u);
        EXPECT_NEAR(corners[0].distanceTo(corners[1]), 750.0, 1e-9);
        EXPECT_NEAR(corners[0].distanceTo(corners[3]), 750.0, 1e-9);
    }
    zkdbSetWorkingDatabase(drawing.get());
}

// A null drawing means the one the user works in.
TEST_F(SketchUtils, TheDefaultPlaneSizeOfNoDrawingIsTheWorkingDrawings) {
    ASSERT_EQ(tevbCurrentDatabase(), drawing.get());
    for (int code : {kTevUnitMillimeters, kTevUnitInches}) {
        {
            ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(drawing.get(), true),
                                                       ZkDb::kForWrite);
            ASSERT_TRUE(setup);
            setup->setUnitCode(code);
        }
        const double expected = tevIsImperialUnitCode(code) ? 30.0 : 750.0;
        EXPECT_EQ(tevbDefaultPlaneSize(drawing.get()), expected) << code;
        EXPECT_EQ(tevbDefaultPlaneSize(nullptr), expected) << code;
    }
}

// The standard planes: three through the origin, the six faces of the cube [0, s]^3 with their
// normals out of it, and the XY plane for any other kind.
TEST_F(SketchUtils, StandardPlanesAreThePrincipalPlanesAndTheFacesOfTheDefaultCube) {
    const double s = tevbDefaultPlaneSize(drawing.get()), h = s / 2;
    // Each plane keeps its origin and its two axes (u, v); the XY plane has the host's own.
    struct Case {
        int kind;
        ZkGePoint3d origin;
        ZkGeVector3d u, v, normal;
    } cases[] = {
        {0, {-h, -h, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {1, {0, -h, -h}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {2, {h, 0, -h}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {3, {0, 0, s}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {4, {0, s, 0}, {1, 0, 0}, {0, -1, 0}, {0, 0, -1}},
        {5, {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {6, {s, s, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {7, {0, s, 0}, {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}},
        {8, {s, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {9, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {-1, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        ZkGePlane plane({5, 5, 5}, {1, 1, 1});
        tevbStandardPlane(plane, drawing.get(), c.kind);
        EXPECT_TRUE(plane.normal().isEqualTo(c.normal)) << c.kind;
        ZkGePoint3d origin;
        ZkGeVector3d u, v;
        plane.getCoordSystem(origin, u, v);
        EXPECT_TRUE(origin.isEqualTo(c.origin)) << c.kind;
        EXPECT_TRUE(u.isEqualTo(c.u)) << c.kind;
        EXPECT_TRUE(v.isEqualTo(c.v)) << c.kind;
    }
}

// A distance stands 0.4 text heights off the middle of what it measures, on the side of the
// geometry it measures from; an angle sits inside the corner of its lines.
TEST_F(SketchUtils, ANewDimensionIsPlacedBesideWhatItMeasures) {
    const ZkDbObjectId a = addPoint(drawing, {0, 0});
    const ZkDbObjectId b = addPoint(drawing, {4, 0});
    const ZkDbObjectId c = addPoint(drawing, {1, 3});
    const ZkDbObjectId base = addLine(drawing, {0, 0}, {4, 0});
    const ZkDbObjectId top = addLine(drawing, {0, 2}, {4, 2});
    const ZkDbObjectId side = addLine(drawing, {0, 0}, {0, 2});
    const ZkDbObjectId other = drawing.appendToModelSpace(new TevbDbColGeometry);
    const double r = 1.5 / std::sqrt(2.0);
    struct Case {
        const char* what;
        ZkRxClass* cls;
        double height;
        ZkDbObjectId first, second;
        Zkad::ErrorStatus status;
        double x, y;
    } cases[] = {
        {"point to point", TevbDbColDimDistance::desc(), 1.0, a, b, Zkad::eOk, 1.6, 0.0},
        {"line to point", TevbDbColDimDistance::desc(), 2.0, base, c, Zkad::eOk, 1.0, 2.3},
        {"point to line", TevbDbColDimDistance::desc(), 2.0, c, base, Zkad::eOk, 1.0, 2.3},
        {"line to line", TevbDbColDimDistance::desc(), 1.0, base, top, Zkad::eOk, 2.0, 1.4},
        {"line to neither", TevbDbColDimDistance::desc(), 1.0, base, other, Zkad::eOk, 0.0, 0.0},
        {"corner", TevbDbColDimAngle::desc(), 1.0, base, side, Zkad::eOk, r, r},
        {"parallel lines", TevbDbColDimAngle::desc(), 1.0, base, top, Zkad::eOk, 9.0, 9.0},
        {"no class", nullptr, 1.0, a, b, Zkad::eInvalidInput, 9.0, 9.0},
        {"no geometry", TevbDbColDimDistance::desc(), 1.0, {}, {}, Zkad::eInvalidInput, 9.0, 9.0},
        {"not a dimension", TevbDbColConCoincident::desc(), 1.0, a, b, Zkad::eInvalidInput, 9.0,
         9.0},
        {"second missing", TevbDbColDimDistance::desc(), 1.0, a, {}, Zkad::eNullObjectId, 0.0, 0.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ZkGePoint2d at(9.0, 9.0);
        EXPECT_EQ(tevbDimensionPlacement(k.cls, k.height, k.first, k.second, at), k.status);
        expectAt(at, k.x, k.y);
    }
}

namespace {
Zkad::ErrorStatus placeAtTen(ZkRxClass*, double, const ZkDbObjectId&, const ZkDbObjectId&,
                             ZkGePoint2d& point) {
    point = ZkGePoint2d(10, 10);
    return Zkad::eNotApplicable;
}
} // namespace

// A set hook answers for every class; its status is the answer's.
TEST_F(SketchUtils, APlacementHookReplacesTheBuiltInPlacement) {
    EXPECT_EQ(tevbDimensionPlacementHook(), nullptr);
    EXPECT_EQ(tevbSetDimensionPlacementHook(placeAtTen), placeAtTen);
    EXPECT_EQ(tevbDimensionPlacementHook(), placeAtTen);
    const ZkDbObjectId a = addPoint(drawing, {0, 0});
    const ZkDbObjectId b = addPoint(drawing, {4, 0});
    ZkGePoint2d at;
    EXPECT_EQ(tevbDimensionPlacement(TevbDbColConCoincident::desc(), 1.0, a, b, at),
              Zkad::eNotApplicable);
    expectAt(at, 10, 10);
    // The hook is not asked for what has no answer at all.
    at = ZkGePoint2d(1, 1);
    EXPECT_EQ(tevbDimensionPlacement(nullptr, 1.0, a, b, at), Zkad::eInvalidInput);
    expectAt(at, 1, 1);
    tevbSetDimensionPlacementHook(nullptr);
    EXPECT_EQ(tevbDimensionPlacement(TevbDbColDimDistance::desc(), 1.0, a, b, at), Zkad::eOk);
    expectAt(at, 1.6, 0);
}

namespace {

// A source point on the xy plane at (3, 4) and a point on an upright plane (the world's xz
// directions through (1, 2, -1)): the source drops onto it at (2, 1).
struct Projection {
    ZkDbObjectId flat, upright, source, point;
};

Projection makeProjection(TestDrawing& d) {
    Projection p;
    p.flat = addPlane(d);
    p.upright = addPlane(d, ZkGePoint3d(1, 2, -1), ZkGeVector3d(1, 0, 0), ZkGeVector3d(0, 0, 1));
    p.source = addPoint(d, {3, 4});
    p.point = addPoint(d, {7, 7});
    EXPECT_EQ(tevbAssignToWorkPlane({p.source}, p.flat), Zkad::eOk);
    EXPECT_EQ(tevbAssignToWorkPlane({p.point}, p.upright), Zkad::eOk);
    return p;
}

Zkad::ErrorStatus setSource(const ZkDbObjectId& id, const ZkDbObjectId& source, int16_t index) {
    ZkDbObjectPointer<TevbDbColPoint2d> p(id, ZkDb::kForWrite);
    return p ? p->setSource(source, index) : p.openStatus();
}

} // namespace

TEST_F(SketchUtils, APointProjectsItsSourceFromAnotherPlane) {
    Projection p = makeProjection(drawing);
    const ZkDbObjectId samePlane = addPoint(drawing, {1, 1});
    ASSERT_EQ(tevbAssignToWorkPlane({samePlane}, p.flat), Zkad::eOk);
    const ZkDbObjectId planeless = addPoint(drawing, {1, 1});
    const ZkDbObjectId line = addLine(drawing, {0, 0}, {1, 0});
    ASSERT_EQ(tevbAssignToWorkPlane({line}, p.flat), Zkad::eOk);
    struct Refused {
        const char* what;
        ZkDbObjectId point, source;
        Zkad::ErrorStatus status;
    } refused[] = {
        {"no plane of its own", planeless, p.source, Zkad::eNullObjectId},
        {"source on its own plane", samePlane, p.source, kTevbSourceOnOwnPlane},
        {"source no point", p.point, line, Zkad::eWrongObjectType},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        const ZkGePoint2d before = pointOf(r.point);
        EXPECT_EQ(setSource(r.point, r.source, 0), r.status);
        ZkDbObjectPointer<TevbDbColPoint2d> point(r.point, ZkDb::kForRead);
        EXPECT_FALSE(point->isProjected());
        EXPECT_FALSE(point->isFixed());
        EXPECT_TRUE(point->sourceId().isNull());
        expectAt(point->point(), before.x, before.y);
    }
    {
        // No source is none to project; setting none where there is none changes nothing.
        ZkDbObjectPointer<TevbDbColPoint2d> point(p.point, ZkDb::kForRead);
        ZkGePoint2d at(9, 9);
        EXPECT_EQ(point->getImpForRead()->projectSource(ZkDbObjectId(), at), Zkad::eNullObjectId);
        expectAt(at, 9, 9);
    }
    EXPECT_EQ(setSource(p.point, ZkDbObjectId(), 0), Zkad::eOk);
    EXPECT_FALSE(ZkDbObjectPointer<TevbDbColPoint2d>(p.point, ZkDb::kForRead)->isProjected());
    ASSERT_EQ(setSource(p.point, p.source, 3), Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbColPoint2d> point(p.point, ZkDb::kForWrite);
        expectAt(point->point(), 2, 1);
        EXPECT_TRUE(point->isProjected());
        EXPECT_TRUE(point->isFixed());
        EXPECT_EQ(point->sourceId(), p.source);
        EXPECT_EQ(point->sourceIndex(), 3);
        EXPECT_EQ(point->setPoint(ZkGePoint2d(5, 5)), Zkad::eNotApplicable);
        // The same source again changes nothing, not even the index.
        EXPECT_EQ(point->setSource(p.source, 1), Zkad::eOk);
        EXPECT_EQ(point->sourceIndex(), 3);
    }
}

// A projected point follows its source; through the solver when it has a node there, so that
// a point held to it comes along. The solver reads and moves the point the change propagation
// holds open.
TEST_F(SketchUtils, AProjectedPointFollowsItsSource) {
    for (bool inSolver : {true, false}) {
        SCOPED_TRACE(inSolver ? "in its plane's solver" : "out of its plane's solver");
        Projection p = makeProjection(drawing);
        ZkDbObjectId held;
        if (inSolver) {
            held = addPoint(drawing, {2.5, 1.5});
            auto* c = new TevbDbColConCoincident;
            c->setGeometry1(p.point);
            c->setGeometry2(held);
            const ZkDbObjectId coincidence = drawing.appendToModelSpace(c);
            ASSERT_EQ(tevbAssignToWorkPlane({held, coincidence}, p.upright), Zkad::eOk);
        }
        ASSERT_EQ(setSource(p.point, p.source, 0), Zkad::eOk);
        openComplete();
        if (!inSolver) {
            // Listed with the plane but out of its system.
            ZkDbObjectPointer<TevbDbColPoint2d> point(p.point, ZkDb::kForWrite);
            ZkDbObjectPointer<TevbDbColWorkPlane> plane(p.upright, ZkDb::kForRead);
            DCM_erase_g(plane->dimensionSystem(), static_cast<DCM_g_node*>(point->solverNode()));
            point->setSolverNode(nullptr);
        }
        movePoint(p.source, {5, 4});
        expectAt(pointOf(p.point), 4, 1);
        if (inSolver) expectAt(pointOf(held), 4, 1);
        ZelcorSession* session = tevbGetSession(drawing.get());
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(session->lentObject(), nullptr);
        EXPECT_FALSE(session->inTransaction());
    }
}

// A change of what a geometry depends on tells its displays to draw it again, projected or
// not, and leaves the geometry open as it was.
TEST_F(SketchUtils, AChangedDependencyRecordsThatTheGeometryLooksDifferent) {
    Projection p = makeProjection(drawing);
    ASSERT_EQ(setSource(p.point, p.source, 0), Zkad::eOk);
    for (const ZkDbObjectId& id : {p.source, p.point}) {
        ZkDbObjectPointer<TevbDbColPoint2d> point(id, ZkDb::kForRead);
        ASSERT_TRUE(point);
        const unsigned before = point->graphicsChangeCount();
        point->dependencyChanged();
        EXPECT_EQ(point->graphicsChangeCount(), before + 1);
        EXPECT_FALSE(point->isWriteEnabled());
    }
}

// The parameter that depends on an erased object goes with it and comes back with it.
TEST_F(SketchUtils, AParameterFollowsAnErasedOwner) {
    const ZkDbObjectId owner = addPoint(drawing, {});
    TevbDictColParameters dict(drawing.get());
    auto* created = new TevbDbColParameter;
    ZkDbObjectId id;
    ASSERT_EQ(dict.add("w", created, id), Zkad::eOk);
    created->close();
    ZkDbObjectPointer<TevbDbColGeometry> o(owner, ZkDb::kForRead);
    for (ZkDb::OpenMode mode : {ZkDb::kForRead, ZkDb::kForWrite}) {
        SCOPED_TRACE(mode == ZkDb::kForRead ? "held for read" : "held for write");
        ZkDbObjectPointer<TevbDbColParameter> p(id, mode);
        ASSERT_TRUE(p);
        Zkad::ErrorStatus result = Zkad::eOk;
        p->ownerErased(o.object(), true, result);
        EXPECT_TRUE(p->isErased());
        EXPECT_EQ(result, Zkad::eNotApplicable);
        EXPECT_EQ(p->isWriteEnabled(), mode == ZkDb::kForWrite) << "opened again as it was";
        result = Zkad::eOk;
        p->ownerErased(o.object(), true, result);
        EXPECT_EQ(result, Zkad::eOk) << "erased already: nothing";
        p->ownerErased(o.object(), false, result);
        EXPECT_FALSE(p->isErased());
        EXPECT_EQ(result, Zkad::eInvalidInput);
    }
}

namespace {

// While the drawing's undo restores `watched` (its erased mark flips back), the reactor asks
// the solver to pull a free point onto it.
struct SolveDuringUndo : ZkDbDatabaseReactor {
    ZkDbObjectId watched, free, coincidence;
    bool ran = false;
    void objectErased(const ZkDbDatabase* db, const ZkDbObject* obj, bool erased) override {
        if (erased || obj->objectId() != watched) return;
        ran = true;
        EXPECT_EQ(db->objectBeingUndone(), obj);
        DCM_dimension_system* system = DCM_create_dimension_system(1e-8, 1000.0);
        DCM_g_node* held = DCM_add_g(system, tevbSolverHandle(watched));
        DCM_g_node* moving = DCM_add_g(system, tevbSolverHandle(free));
        DCM_fix(system, held);
        DCM_add_d(system, tevbSolverHandle(coincidence), held, moving);
        DCM_evaluate(system, 0, nullptr, 1);
        DCM_delete_dimension_system(system);
    }
};

} // namespace

// An object an undo is restoring cannot be opened (84); the solver reads it from the undo.
TEST_F(SketchUtils, TheSolverReadsAnObjectAnUndoRestores) {
    const ZkDbObjectId watched = addPoint(drawing, {3, 4});
    const ZkDbObjectId free = addPoint(drawing, {0, 0});
    auto* c = new TevbDbColConCoincident;
    const ZkDbObjectId coincidence = drawing.appendToModelSpace(c);
    SolveDuringUndo reactor;
    reactor.watched = watched;
    reactor.free = free;
    reactor.coincidence = coincidence;
    drawing.db().setUndoRecording(true);
    {
        ZkDbObjectPointer<TevbDbColPoint2d> p(watched, ZkDb::kForWrite);
        ASSERT_EQ(p->erase(), Zkad::eOk);
    }
    drawing.db().addReactor(&reactor);
    EXPECT_EQ(drawing.db().undo(), Zkad::eOk);
    drawing.db().removeReactor(&reactor);
    drawing.db().setUndoRecording(false);
    ASSERT_TRUE(reactor.ran);
    expectAt(pointOf(free), 3, 4);
}

} // namespace objects_sketchutils_test
