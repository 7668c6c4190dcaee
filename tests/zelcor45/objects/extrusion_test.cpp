// A constrained profile extruded into a solid: the axis and the body in every extent mode, the
// profile kept in the orientation it is drawn in, the solid following the sketch's dimensions
// and parameters, through the drawing file, and geometry projected from its silhouette.
#include "objects_support.h"
#include "structure_support.h"
#include "support/filing.h"
#include "zelcor45/body/acisbody.h"
#include "zelcor45/frame/services.h"
#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/bodyutils.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/graphmanager.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/modifier.h"
#include "zelcor45/objects/parameter.h"
#include "zelcor45/objects/profile.h"
#include "zelcor45/objects/workplane.h"
#include "tevbase/objectindex.h"
#include "tevbase/profile.h"
#include "zk/db/database.h"
#include "zk/rx/event.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/ge/plane.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace objects_extrusion_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

template <class T>
ZkDbObjectId addPair(TestDrawing& d, const ZkDbObjectId& a, const ZkDbObjectId& b) {
    T* c = new T;
    c->setGeometry1(a);
    c->setGeometry2(b);
    return d.appendToModelSpace(c);
}

// A rectangle sketch on a work plane: four corners near (not at) width x height from the
// origin, four sides through them, each corner on its two sides, three right angles, the width
// and height as distances, the first corner and side fixed along the plane's x axis; and a
// profile of the four sides.
struct Sketch {
    ZkDbObjectId plane, profile, width, height;
    ZkDbObjectId corner[4], side[4];
};

Sketch addRectangle(TestDrawing& d, double width, double height,
                    const ZkGeMatrix3d& placement = ZkGeMatrix3d::kIdentity) {
    Sketch s;
    auto* plane = new TevbDbColWorkPlane;
    plane->setMatrix(placement);
    s.plane = d.appendToModelSpace(plane);
    const ZkGePoint2d start[4] = {
        {0, 0}, {width - 2, 0}, {width + 1, height - 2}, {-2, height + 1}};
    for (int i = 0; i < 4; ++i) {
        auto* p = new TevbDbColPoint2d;
        p->setPoint(start[i]);
        s.corner[i] = d.appendToModelSpace(p);
    }
    std::vector<ZkDbObjectId> limits;
    for (int i = 0; i < 4; ++i) {
        auto* l = new TevbDbColLine2d;
        l->setSegment(ZkGeLineSeg2d(start[i], start[(i + 1) % 4]));
        s.side[i] = d.appendToModelSpace(l);
        ZkDbObjectPointer<TevbDbColLine2d> open(s.side[i], ZkDb::kForWrite);
        open->setPointIds(s.corner[i], s.corner[(i + 1) % 4]);
    }
    for (int i = 0; i < 4; ++i) {
        limits.push_back(addPair<TevbDbColConCoincident>(d, s.corner[i], s.side[i]));
        limits.push_back(addPair<TevbDbColConCoincident>(d, s.corner[(i + 1) % 4], s.side[i]));
    }
    for (int i = 0; i < 3; ++i)
        limits.push_back(addPair<TevbDbColConPerpendicular>(d, s.side[i], s.side[i + 1]));
    auto distance = [&](const ZkDbObjectId& a, const ZkDbObjectId& b, double value) {
        auto* dim = new TevbDbColDimDistance;
        dim->setGeometry1(a);
        dim->setGeometry2(b);
        dim->setValue(value);
        return d.appendToModelSpace(dim);
    };
    s.width = distance(s.corner[0], s.corner[1], width);
    s.height = distance(s.corner[1], s.corner[2], height);
    limits.push_back(s.width);
    limits.push_back(s.height);
    for (const ZkDbObjectId& id : {s.corner[0], s.side[0]}) {
        ZkDbObjectPointer<TevbDbColGeometry> g(id, ZkDb::kForWrite);
        g->setFixed(true);
    }
    std::vector<ZkDbObjectId> all(s.corner, s.corner + 4);
    all.insert(all.end(), s.side, s.side + 4);
    all.insert(all.end(), limits.begin(), limits.end());
    EXPECT_EQ(tevbAssignToWorkPlane(all, s.plane), Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> p(s.plane, ZkDb::kForWrite);
        p->solve(true);
    }
    auto* profile = new TevbDbColProfile;
    profile->setWorkPlaneId(s.plane);
    s.profile = d.appendToModelSpace(profile);
    EXPECT_EQ(tevbAddToProfile({s.side, s.side + 4}, s.profile), Zkad::eOk);
    return s;
}

ZkDbObjectId addPlaneAt(TestDrawing& d, const ZkGePoint3d& origin) {
    auto* plane = new TevbDbColWorkPlane;
    plane->setPlane(origin, ZkGeVector3d::kZAxis);
    return d.appendToModelSpace(plane);
}

ZkDbObjectId addExtrusion(TestDrawing& d, const ZkDbObjectId& profile, double length) {
    auto* e = new TevbDbColModExtrusion;
    e->setProfileId(profile);
    e->setLength(length);
    return d.appendToModelSpace(e);
}

// What a body is measured by here.
struct Measure {
    bool built = false;
    double volume = 0.0;
    ZkGePoint3d lo, hi;
};

Measure measure(const ZkDbObjectId& extrusion) {
    Measure m;
    ZkDbObjectPointer<TevbDbColModExtrusion> e(extrusion, ZkDb::kForRead);
    if (!e) return m;
    std::unique_ptr<ZelcorAcisBody> body = e->body();
    if (!body) return m;
    ZkGeBoundBlock3d box;
    if (body->getBoundingBox(box) != Zkad::eOk) return m;
    m.built = true;
    m.volume = body->getVolume();
    m.lo = box.getMinPoint();
    m.hi = box.getMaxPoint();
    return m;
}

::testing::AssertionResult boxIs(const Measure& m, const ZkGePoint3d& lo, const ZkGePoint3d& hi,
                                 double tol = 1e-4) {
    if (!m.built) return ::testing::AssertionFailure() << "no body";
    if (m.lo.distanceTo(lo) <= tol && m.hi.distanceTo(hi) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "box (" << m.lo.x << ", " << m.lo.y << ", " << m.lo.z << ") - (" << m.hi.x << ", "
           << m.hi.y << ", " << m.hi.z << ")";
}

void setDistance(const ZkDbObjectId& dim, double value, const ZkDbObjectId& plane) {
    {
        ZkDbObjectPointer<TevbDbColDimDistance> w(dim, ZkDb::kForWrite);
        ASSERT_EQ(w->setValue(value), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbColWorkPlane> p(plane, ZkDb::kForWrite);
    p->solve(true);
}

struct Extrusions : ::testing::Test, ParametricDrawing {};

} // namespace

// The drawing's object index asked for one class lists the objects of exactly that class, in
// the order they were added, the erased left out: two extrusions are extrusions and not plain
// modifiers.
TEST(ObjectIndex, ObjectsOfOneClassAreThoseOfExactlyThatClass) {
    ParametricDrawing d;
    d.data();
    const ZkDbObjectId plane = structure::addPlane(d.drawing);
    const ZkDbObjectId first = structure::addExtrusion(
        d.drawing, structure::addRectangle(d.drawing, plane, ZkGePoint2d(0, 0), 4, 2), 3);
    const ZkDbObjectId second = structure::addExtrusion(
        d.drawing, structure::addRectangle(d.drawing, plane, ZkGePoint2d(9, 0), 2, 2), 5);
    const ZkDbObjectId third = structure::addExtrusion(
        d.drawing, structure::addRectangle(d.drawing, plane, ZkGePoint2d(20, 0), 1, 1), 1);
    ASSERT_FALSE(first.isNull() || second.isNull() || third.isNull());
    std::vector<ZkDbObjectId> ids;
    EXPECT_TRUE(tevObjectsOfClass(d.drawing.get(), TevbDbColModExtrusion::desc(), ids));
    EXPECT_EQ(ids, (std::vector<ZkDbObjectId>{first, second, third}));
    std::vector<ZkDbObjectId> modifiers;
    EXPECT_TRUE(tevObjectsOfClass(d.drawing.get(), TevbDbColModifier::desc(), modifiers));
    EXPECT_TRUE(modifiers.empty());
    {
        ZkDbObjectPointer<ZkDbObject> gone(second, ZkDb::kForWrite);
        ASSERT_TRUE(gone);
        ASSERT_EQ(gone->erase(), Zkad::eOk);
    }
    ids.clear();
    EXPECT_TRUE(tevObjectsOfClass(d.drawing.get(), TevbDbColModExtrusion::desc(), ids));
    EXPECT_EQ(ids, (std::vector<ZkDbObjectId>{first, third}));
    EXPECT_FALSE(tevObjectsOfClass(d.drawing.get(), nullptr, ids));
    EXPECT_FALSE(tevObjectsOfClass(nullptr, TevbDbColModExtrusion::desc(), ids));
    EXPECT_EQ(ids.size(), 2u) << "nothing appended on a refusal";
}

TEST(ProfileTurn, AHalfTurnForAnAxisAgainstZWithinTheTolerance) {
    struct Case {
        ZkGeVector3d n;
        double turn;
    };
    const Case cases[] = {
        {{0, 0, -1}, kPi},
        // Anti-parallel up to rounding: still the half turn.
        {ZkGeVector3d(1e-13, -2e-13, -1).normal(), kPi},
        {{0, 0, 1}, 0.0},
        {{1, 0, 0}, 0.0},
        {{0, -1, 0}, 0.0},
        {ZkGeVector3d(1, 1, 0).normal(), kPi / 2},
        {ZkGeVector3d(0, 0.6, -0.8), kPi / 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tevbProfileTurnForAxis(c.n), c.turn) << c.n.x << " " << c.n.y << " " << c.n.z;
}

// The rectangle 40 x 25 drawn from the origin along the plane's x axis, extruded by 10 in
// every extent mode: the solid stands on the rectangle as it is drawn.
TEST_F(Extrusions, TheAxisAndTheBodyFollowTheExtentMode) {
    Sketch s = addRectangle(drawing, 40.0, 25.0);
    ZkDbObjectId top = addPlaneAt(drawing, {0, 0, 7});
    ZkDbObjectId bottom = addPlaneAt(drawing, {0, 0, -3});
    ZkDbObjectId e = addExtrusion(drawing, s.profile, 10.0);
    struct Case {
        int mode;
        double length;
        bool positive;
        double z0, z1;
    };
    const Case cases[] = {
        {0, 10.0, true, 0.0, 10.0}, {0, -10.0, true, 0.0, 10.0}, {0, 10.0, false, -10.0, 0.0},
        {1, 10.0, true, -5.0, 5.0}, {1, 10.0, false, -5.0, 5.0}, {2, 10.0, true, 0.0, 7.0},
        {3, 10.0, true, -3.0, 7.0},
    };
    for (const Case& c : cases) {
        {
            ZkDbObjectPointer<TevbDbColModExtrusion> w(e, ZkDb::kForWrite);
            w->setExtentMode(c.mode);
            w->setLength(c.length);
            w->setPositiveDirection(c.positive);
            w->setEndPlaneId(top);
            w->setStartPlaneId(bottom);
            std::unique_ptr<ZkGeLineSeg3d> axis = w->extrusionAxis();
            ASSERT_NE(axis, nullptr);
            EXPECT_NEAR(axis->startPoint().z, c.positive || c.mode ? c.z0 : c.z1, 1e-9);
            EXPECT_NEAR(axis->startPoint().x, 20.0, 1e-6) << "from the profile's centre";
            EXPECT_NEAR(axis->startPoint().y, 12.5, 1e-6);
        }
        const Measure m = measure(e);
        EXPECT_TRUE(boxIs(m, {0, 0, c.z0}, {40, 25, c.z1})) << "mode " << c.mode;
        EXPECT_NEAR(m.volume, 40.0 * 25.0 * (c.z1 - c.z0), 1e-3) << "mode " << c.mode;
    }
    // Any other mode has no axis and no body.
    {
        ZkDbObjectPointer<TevbDbColModExtrusion> w(e, ZkDb::kForWrite);
        w->setExtentMode(4);
    }
    ZkDbObjectPointer<TevbDbColModExtrusion> r(e, ZkDb::kForRead);
    EXPECT_EQ(r->extrusionAxis(), nullptr);
    EXPECT_EQ(r->body(), nullptr);
    ZkGeBoundBlock3d box;
    EXPECT_EQ(r->getBoundBlock(box), Zkad::eNullObjectPointer);
    std::vector<ZkGePoint3d> corners;
    EXPECT_EQ(r->getExtentsPoints(corners), Zkad::eNullObjectPointer);
}

// A quarter turn of rotation stands the rectangle across; the mirror flips it about the
// plane's y axis through its centre.
TEST_F(Extrusions, RotationAndMirrorTurnTheProfileAboutItsCentre) {
    Sketch s = addRectangle(drawing, 40.0, 25.0);
    ZkDbObjectId e = addExtrusion(drawing, s.profile, 10.0);
    {
        ZkDbObjectPointer<TevbDbColModExtrusion> w(e, ZkDb::kForWrite);
        w->setRotation(kPi / 2);
        EXPECT_EQ(w->rotation(), kPi / 2);
    }
    EXPECT_TRUE(boxIs(measure(e), {7.5, -7.5, 0}, {32.5, 32.5, 10}));
    {
        ZkDbObjectPointer<TevbDbColModExtrusion> w(e, ZkDb::kForWrite);
        w->setRotation(0.0);
        w->setMirrored(true);
    }
    const Measure m = measure(e);
    EXPECT_TRUE(boxIs(m, {0, 0, 0}, {40, 25, 10}));
    EXPECT_NEAR(m.volume, 10000.0, 1e-3);
}

// Whoever asks the geometric base for the placement's rotation gets the extrusion's own.
TEST_F(Extrusions, TheRotationAnswersThroughTheGeometricBase) {
    ZkDbObjectId e = addExtrusion(drawing, ZkDbObjectId(), 3.0);
    {
        ZkDbObjectPointer<TevbDbColModExtrusion> w(e, ZkDb::kForWrite);
        EXPECT_EQ(w->setRotation(0.5), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbColModExtrusion> r(e, ZkDb::kForRead);
    const TevDbGeo* db = r.object();
    const TevImpGeo* imp = r->getImpForRead();
    EXPECT_EQ(db->rotation(), 0.5);
    EXPECT_EQ(imp->rotation(), 0.5);
}

// A shape that is no standard one, an L, shows which way round the profile is swept: drawn
// with its foot along the x axis, it must stand on its foot.
TEST_F(Extrusions, AnLShapeKeepsTheOrientationItIsDrawnIn) {
    ZkDbObjectId plane = drawing.appendToModelSpace(new TevbDbColWorkPlane);
    const ZkGePoint2d corners[6] = {{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 30}, {0, 30}};
    std::vector<ZkDbObjectId> points, lines;
    for (const ZkGePoint2d& c : corners) {
        auto* p = new TevbDbColPoint2d;
        p->setPoint(c);
        points.push_back(drawing.appendToModelSpace(p));
    }
    for (size_t i = 0; i < 6; ++i) {
        ZkDbObjectId id = drawing.appendToModelSpace(new TevbDbColLine2d);
        ZkDbObjectPointer<TevbDbColLine2d> l(id, ZkDb::kForWrite);
        l->setPointIds(points[i], points[(i + 1) % 6]);
        lines.push_back(id);
    }
    auto* profile = new TevbDbColProfile;
    profile->setWorkPlaneId(plane);
    ZkDbObjectId profileId = drawing.appendToModelSpace(profile);
    ASSERT_EQ(tevbAddToProfile(lines, profileId), Zkad::eOk);
    ZkDbObjectId e = addExtrusion(drawing, profileId, 5.0);
    EXPECT_TRUE(boxIs(measure(e), {0, 0, 0}, {40, 30, 5}));
    // Upside down or the other way round, the box would not stand on the drawn corner: the
    // shape is centred on its area's centre (15, 10), not on the middle of its box.
    ZkDbObjectPointer<TevbDbColModExtrusion> r(e, ZkDb::kForRead);
    std::unique_ptr<ZelcorAcisBody> body = r->body();
    ASSERT_NE(body, nullptr);
    EXPECT_NEAR(body->getVolume(), (40.0 * 10.0 + 10.0 * 20.0) * 5.0, 1e-3);
    // Mirrored, the foot stays low and the upright moves to the other side.
    {
        r.close();
        ZkDbObjectPointer<TevbDbColModExtrusion> w(e, ZkDb::kForWrite);
        w->setMirrored(true);
    }
    const Measure mirrored = measure(e);
    ZkDbObjectPointer<TevbDbColProfile> p(profileId, ZkDb::kForRead);
    const double cx = p->centerPoint().x;
    EXPECT_TRUE(boxIs(mirrored, {2 * cx - 40, 0, 0}, {2 * cx, 30, 5}));
}

// A work plane facing down, once exactly and once up to rounding: the same solid.
TEST_F(Extrusions, APlaneFacingDownWithinRoundingGivesTheSameSolid) {
    ZkGeMatrix3d exact, rounded;
    exact.setCoordSystem(ZkGePoint3d::kOrigin, ZkGeVector3d(1, 0, 0), ZkGeVector3d(0, -1, 0),
                         ZkGeVector3d(0, 0, -1));
    const ZkGeVector3d y = ZkGeVector3d(0, -1, 3e-12).normal();
    const ZkGeVector3d x(1, 0, 0);
    rounded.setCoordSystem(ZkGePoint3d::kOrigin, x, y, x.crossProduct(y).normal());
    Sketch a = addRectangle(drawing, 40.0, 25.0, exact);
    Sketch b = addRectangle(drawing, 40.0, 25.0, rounded);
    const Measure ma = measure(addExtrusion(drawing, a.profile, 10.0));
    const Measure mb = measure(addExtrusion(drawing, b.profile, 10.0));
    EXPECT_TRUE(boxIs(ma, {0, -25, -10}, {40, 0, 0}));
    EXPECT_TRUE(boxIs(mb, ma.lo, ma.hi));
}

TEST_F(Extrusions, EditingADistanceDirectlyOrThroughItsParameterChangesTheVolume) {
    Sketch s = addRectangle(drawing, 40.0, 25.0);
    ZkDbObjectId e = addExtrusion(drawing, s.profile, 10.0);
    EXPECT_NEAR(measure(e).volume, 10000.0, 1e-3);
    setDistance(s.width, 60.0, s.plane);
    const Measure wider = measure(e);
    EXPECT_NEAR(wider.volume, 60.0 * 25.0 * 10.0, 1e-3);
    EXPECT_TRUE(boxIs(wider, {0, 0, 0}, {60, 25, 10}));

    TevbDictColParameters dict(drawing.get());
    auto* p = new TevbDbColParameter;
    ZkDbObjectId paramId;
    ASSERT_EQ(dict.add("Height", p, paramId), Zkad::eOk);
    p->setName("Height");
    p->close();
    {
        ZkDbObjectPointer<TevbDbColParameter> w(paramId, ZkDb::kForWrite);
        ASSERT_EQ(w->setDrivenObjectId(s.height), Zkad::eOk);
        ASSERT_EQ(w->setValue(30.0), Zkad::eOk);
    }
    const Measure taller = measure(e);
    EXPECT_NEAR(taller.volume, 60.0 * 30.0 * 10.0, 1e-3);
    EXPECT_TRUE(boxIs(taller, {0, 0, 0}, {60, 30, 10}));
    // The length of the extrusion itself.
    {
        ZkDbObjectPointer<TevbDbColModExtrusion> w(e, ZkDb::kForWrite);
        w->setLength(2.0);
    }
    EXPECT_NEAR(measure(e).volume, 60.0 * 30.0 * 2.0, 1e-3);
}

TEST_F(Extrusions, TheBoxCornersRunAlongTheAxis) {
    Sketch s = addRectangle(drawing, 40.0, 25.0);
    ZkDbObjectId e = addExtrusion(drawing, s.profile, 10.0);
    ZkDbObjectPointer<TevbDbColModExtrusion> r(e, ZkDb::kForRead);
    std::vector<ZkGePoint3d> corners;
    ASSERT_EQ(r->getExtentsPoints(corners), Zkad::eOk);
    ASSERT_EQ(corners.size(), 8u);
    ZkGeBoundBlock3d box(corners[0], corners[0]);
    for (const ZkGePoint3d& c : corners)
        box.extend(c);
    EXPECT_TRUE(box.getMinPoint().isEqualTo(ZkGePoint3d(0, 0, 0), ZkGeTol(1e-4, 1e-4)));
    EXPECT_TRUE(box.getMaxPoint().isEqualTo(ZkGePoint3d(40, 25, 10), ZkGeTol(1e-4, 1e-4)));
    std::vector<ZkDbObjectId> deps;
    r->registerDependencies(deps);
    ASSERT_FALSE(deps.empty());
    EXPECT_EQ(deps.front(), s.profile);
}

// The faces of the extrusion's box that face the way the sketch's plane does: the top alone
// when codirectional, top and bottom when parallel; a null id answers 16.
TEST_F(Extrusions, TheModifierPlanesAreTheBoxFacesAlongThePlanesNormal) {
    Sketch s = addRectangle(drawing, 40.0, 25.0);
    ZkDbObjectId e = addExtrusion(drawing, s.profile, 10.0);
    struct Case {
        bool codirectional;
        std::vector<double> heights;
    } cases[] = {{true, {10.0}}, {false, {10.0, 0.0}}};
    for (const Case& c : cases) {
        std::vector<ZkGePlane*> planes;
        Zkad::ErrorStatus es = Zkad::eInvalidInput;
        tevbModifierPlanes(es, e, s.plane, planes, c.codirectional);
        EXPECT_EQ(es, Zkad::eOk);
        ASSERT_EQ(planes.size(), c.heights.size()) << "codirectional " << c.codirectional;
        for (size_t i = 0; i < planes.size(); ++i) {
            EXPECT_NEAR(planes[i]->pointOnPlane().z, c.heights[i], 1e-4);
            EXPECT_TRUE(planes[i]->normal().isParallelTo(ZkGeVector3d::kZAxis));
        }
        for (ZkGePlane* p : planes)
            delete p;
    }
    std::vector<ZkGePlane*> none;
    Zkad::ErrorStatus es = Zkad::eOk;
    tevbModifierPlanes(es, ZkDbObjectId(), s.plane, none, true);
    EXPECT_EQ(es, Zkad::eNullObjectId);
    EXPECT_TRUE(none.empty());
}

TEST_F(Extrusions, SettersChangeOnlyWhatDiffersAndCopiesTakeEveryField) {
    ZkDbObjectId e = addExtrusion(drawing, ZkDbObjectId(), 3.0);
    ZkDbObjectId other = drawing.appendToModelSpace(new TevbDbColModExtrusion);
    {
        ZkDbObjectPointer<TevbDbColModExtrusion> w(e, ZkDb::kForWrite);
        w->setMirrored(true);
        w->setRotation(0.25);
        w->setExtentMode(1);
        w->setPositiveDirection(false);
        ZkDbObjectPointer<TevbDbColModExtrusion> c(other, ZkDb::kForWrite);
        ASSERT_EQ(c->getImpForWrite()->copyFrom(w->getImpForRead()), Zkad::eOk);
        EXPECT_EQ(dwgBytes(*c.object()).size(), dwgBytes(*w.object()).size());
        EXPECT_EQ(c->length(), 3.0);
        EXPECT_TRUE(c->isMirrored());
        EXPECT_EQ(c->extentMode(), 1);
        EXPECT_FALSE(c->isPositiveDirection());
        ZkDbObjectPointer<TevbDbColProfile> wrong(drawing.appendToModelSpace(new TevbDbColProfile),
                                                  ZkDb::kForRead);
        EXPECT_EQ(c->getImpForWrite()->copyFrom(wrong->getImpForRead()), Zkad::eInvalidInput);
    }
    const std::vector<uint8_t> before = dwgBytesOf(e);
    EXPECT_TRUE(givesBack(drawingFileRoundTrip(e), before));
}

// The drawing saved with its sketch and extrusion opens, solves the same and builds the same
// body.
TEST(ExtrusionReopen, ASavedExtrusionBuildsTheSameBody) {
    zelcorLoadedApp();
    ParametricDrawing d;
    Sketch s = addRectangle(d.drawing, 40.0, 25.0);
    ZkDbObjectId e = addExtrusion(d.drawing, s.profile, 10.0);
    setDistance(s.width, 55.0, s.plane);
    const Measure before = measure(e);
    ASSERT_TRUE(before.built);
    ReopenedDrawing reopened = saveAndReopen(*d.drawing.get());
    ASSERT_EQ(reopened.status, Zkad::eOk);
    // What the host's open of a drawing file tells the modules.
    ZkDbDatabase* raw = reopened.db.get();
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->dwgFileOpened(raw, "extrusion.drw"); });
    zkrxEvent()->notify([&](ZkRxEventReactor* r) { r->initialDwgFileOpenComplete(raw); });
    const ZkDbObjectId plane = reopened.idOf(s.plane);
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> p(plane, ZkDb::kForWrite);
        ASSERT_TRUE(p);
        ASSERT_NE(p->dimensionSystem(), nullptr) << "the plane rebuilt its system";
        p->solve(true);
    }
    const Measure after = measure(reopened.idOf(e));
    EXPECT_TRUE(boxIs(after, before.lo, before.hi, 1e-6));
    EXPECT_NEAR(after.volume, before.volume, 1e-6);
    // And it still follows its sketch.
    setDistance(reopened.idOf(s.height), 20.0, plane);
    EXPECT_NEAR(measure(reopened.idOf(e)).volume, 55.0 * 20.0 * 10.0, 1e-3);
}

// A line projected onto a side plane from the extrusion's silhouette, with the points it makes,
// follows the extrusion when the sketch changes.
TEST_F(Extrusions, ALineProjectedFromTheSilhouetteFollowsTheExtrusion) {
    Sketch s = addRectangle(drawing, 40.0, 25.0);
    ZkDbObjectId e = addExtrusion(drawing, s.profile, 10.0);
    // A plane facing the extrusion from the front (-y), its x along world x, its y along z.
    auto* side = new TevbDbColWorkPlane;
    ZkGeMatrix3d front;
    front.setCoordSystem(ZkGePoint3d(0, -50, 0), ZkGeVector3d::kXAxis, ZkGeVector3d::kZAxis,
                         -ZkGeVector3d::kYAxis);
    side->setMatrix(front);
    ZkDbObjectId sidePlane = drawing.appendToModelSpace(side);
    ZkDbObjectId line = drawing.appendToModelSpace(new TevbDbColLine2d);
    ASSERT_EQ(tevbAssignToWorkPlane({line}, sidePlane), Zkad::eOk);

    TevbSilhouette silhouette;
    ZkGePlane facing;
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> p(sidePlane, ZkDb::kForRead);
        facing = p->plane();
    }
    ASSERT_EQ(tevbModifierSilhouette(e, facing, silhouette, &front), Zkad::eOk);
    ASSERT_FALSE(silhouette.lines.empty());
    EXPECT_TRUE(silhouette.arcs.empty());
    EXPECT_TRUE(silhouette.circles.empty());
    // The top edge of the front view: from (0, 10) to (40, 10) in the side plane.
    int16_t topEdge = -1;
    for (size_t i = 0; i < silhouette.lines.size(); ++i) {
        const ZkGeCurve3d& c = *silhouette.lines[i];
        const ZkGePoint3d a = c.evalPoint(c.interval().lowerBound());
        const ZkGePoint3d b = c.evalPoint(c.interval().upperBound());
        EXPECT_NEAR(a.z, 0.0, 1e-6);
        EXPECT_GT(a.distanceTo(b), 1e-6) << "an edge seen end on is no silhouette edge";
        if (std::abs(a.y - 10.0) < 1e-6 && std::abs(b.y - 10.0) < 1e-6)
            topEdge = static_cast<int16_t>(i);
    }
    ASSERT_GE(topEdge, 0);
    {
        ZkDbObjectPointer<TevbDbColLine2d> l(line, ZkDb::kForWrite);
        EXPECT_EQ(l->setSource(e, static_cast<int16_t>(silhouette.lines.size())),
                  Zkad::eInvalidIndex);
        EXPECT_FALSE(l->isProjected()) << "a failed projection changes nothing";
        ASSERT_EQ(l->setSource(e, topEdge), Zkad::eOk);
        EXPECT_TRUE(l->isProjected());
        EXPECT_TRUE(l->isFixed());
        EXPECT_FALSE(l->startPointId().isNull());
        EXPECT_FALSE(l->endPointId().isNull());
    }
    auto extentX = [&] {
        ZkDbObjectPointer<TevbDbColLine2d> l(line, ZkDb::kForRead);
        const ZkGeLineSeg2d seg = l->segment();
        EXPECT_NEAR(seg.startPoint().y, 10.0, 1e-6);
        EXPECT_NEAR(seg.endPoint().y, 10.0, 1e-6);
        return std::abs(seg.endPoint().x - seg.startPoint().x);
    };
    EXPECT_NEAR(extentX(), 40.0, 1e-6);
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> p(sidePlane, ZkDb::kForRead);
        ZkDbObjectPointer<TevbDbColLine2d> l(line, ZkDb::kForRead);
        EXPECT_TRUE(p->hasChild(l->startPointId())) << "the new points joined the plane";
    }
    // The silhouette has straight edges only: an arc finds no edge to follow.
    ZkDbObjectId arc = drawing.appendToModelSpace(new TevbDbColCircArc2d);
    ASSERT_EQ(tevbAssignToWorkPlane({arc}, sidePlane), Zkad::eOk);
    {
        ZkDbObjectPointer<TevbDbColCircArc2d> a(arc, ZkDb::kForWrite);
        EXPECT_EQ(a->setSource(e, 0), Zkad::eNullObjectPointer);
        EXPECT_FALSE(a->isProjected());
    }
    openComplete();
    setDistance(s.width, 70.0, s.plane);
    EXPECT_NEAR(extentX(), 70.0, 1e-6) << "the line and its points follow the wider solid";
}

// In a drawing whose parametric state is set up before anything is drawn in it (as the host's
// per-drawing set-up does), a profile and an extrusion made afterwards join the dependency
// graph as they are appended: a line projected from the solid follows a changed dimension
// without the graph being rebuilt.
TEST_F(Extrusions, AProfileAndExtrusionMadeAfterSetUpAreFollowedWithoutARebuild) {
    TevbDatabaseDataZelcor* state = data();
    ASSERT_NE(state, nullptr);
    ZelcorGraphManager* graph = state->graphManager();
    ASSERT_NE(graph, nullptr);
    Sketch s = addRectangle(drawing, 40.0, 25.0);
    ZkDbObjectId e = addExtrusion(drawing, s.profile, 10.0);
    EXPECT_TRUE(graph->hasNode(s.profile));
    EXPECT_TRUE(graph->hasNode(e));
    std::vector<ZkDbObjectId> dependents;
    graph->collectDependents(s.profile, dependents);
    EXPECT_NE(std::find(dependents.begin(), dependents.end(), e), dependents.end());

    auto* side = new TevbDbColWorkPlane;
    ZkGeMatrix3d front;
    front.setCoordSystem(ZkGePoint3d(0, -50, 0), ZkGeVector3d::kXAxis, ZkGeVector3d::kZAxis,
                         -ZkGeVector3d::kYAxis);
    side->setMatrix(front);
    ZkDbObjectId sidePlane = drawing.appendToModelSpace(side);
    ZkDbObjectId line = drawing.appendToModelSpace(new TevbDbColLine2d);
    ASSERT_EQ(tevbAssignToWorkPlane({line}, sidePlane), Zkad::eOk);
    TevbSilhouette silhouette;
    {
        ZkDbObjectPointer<TevbDbColWorkPlane> p(sidePlane, ZkDb::kForRead);
        ASSERT_EQ(tevbModifierSilhouette(e, p->plane(), silhouette, &front), Zkad::eOk);
    }
    int16_t topEdge = -1;
    for (size_t i = 0; i < silhouette.lines.size(); ++i) {
        const ZkGeCurve3d& c = *silhouette.lines[i];
        const ZkGePoint3d a = c.evalPoint(c.interval().lowerBound());
        const ZkGePoint3d b = c.evalPoint(c.interval().upperBound());
        if (std::abs(a.y - 10.0) < 1e-6 && std::abs(b.y - 10.0) < 1e-6)
            topEdge = static_cast<int16_t>(i);
    }
    ASSERT_GE(topEdge, 0);
    {
        ZkDbObjectPointer<TevbDbColLine2d> l(line, ZkDb::kForWrite);
        ASSERT_EQ(l->setSource(e, topEdge), Zkad::eOk);
    }
    setDistance(s.width, 70.0, s.plane);
    ZkDbObjectPointer<TevbDbColLine2d> l(line, ZkDb::kForRead);
    const ZkGeLineSeg2d seg = l->segment();
    EXPECT_NEAR(std::abs(seg.endPoint().x - seg.startPoint().x), 70.0, 1e-6);
}

// A sketch's rectangle extruded along its plane's normal, the plane placed far from the origin
// and turned: in the plane's own frame the solid stands on the rectangle as drawn. (At 1e7 the
// axis came back a few 1e-10 off the normal and the profile was turned by a quarter about its
// centre.)
TEST(ExtrusionFarOut, TheSolidStandsOnTheProfileAsDrawn) {
    const double s = -1 / std::sqrt(3.0);
    const std::vector<ZkGeMatrix3d> placements = {
        ZkGeMatrix3d::kIdentity,
        ZkGeMatrix3d::translation({-1e7, -1e7, 0}) *
            ZkGeMatrix3d::rotation(3.14159265358979323846 / 2, {s, s, s}),
        ZkGeMatrix3d::translation({3e6, -7e6, 1e7}) *
            ZkGeMatrix3d::rotation(0.7, ZkGeVector3d(1, 2, 3).normal()),
        ZkGeMatrix3d::translation({1e7, 1e7, 1e7})};
    for (size_t i = 0; i < placements.size(); ++i) {
        ParametricDrawing d;
        d.data();
        const ZkGeMatrix3d& m = placements[i];
        const ZkDbObjectId plane = structure::addPlane(d.drawing, m);
        const ZkDbObjectId run = structure::addExtrusion(
            d.drawing, structure::addRectangle(d.drawing, plane, {0, 0}, 40, 25), 10);
        std::unique_ptr<ZelcorAcisBody> body;
        {
            ZkDbObjectPointer<TevbDbColModifier> open(run, ZkDb::kForRead);
            ASSERT_TRUE(open) << i;
            body = open->body();
        }
        ASSERT_TRUE(body) << i;
        ASSERT_EQ(body->transformBy(m.inverse()), Zkad::eOk) << i;
        const double tol = 1e-6;
        EXPECT_TRUE(structure::boxIs(structure::measure(body.get()), {0, 0, 0}, {40, 25, 10}, tol))
            << "placement " << i;
    }
}

} // namespace objects_extrusion_test
