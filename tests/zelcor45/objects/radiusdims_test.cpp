// Radius, diameter, major and minor radius dimensions: one radius node of the solver on their
// curve, the value the solver sees, erasing, copying, and their default placement.
#include "objects_support.h"
#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/radiusdims.h"
#include "zelcor45/objects/solverutils.h"
#include "zelcor45/objects/workplane.h"
#include "zelcor45/solving/solvernodes.h"
#include "zk/db/database.h"

#include "dcm2d/dcm2d.h"

#include <gtest/gtest.h>

#include <cmath>

namespace objects_radiusdims_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A circle on a plane, its centre fixed at (1, 2), dimensioned by a dimension of class T.
struct DimensionedCircle {
    ZkDbObjectId plane, circle, dimension;
};

template <class T>
DimensionedCircle addDimensionedCircle(TestDrawing& d, double value, bool dimensionFirst = false) {
    DimensionedCircle c;
    c.plane = d.appendToModelSpace(new TevbDbColWorkPlane);
    auto* circle = new TevbDbColCircArc2d;
    circle->setArc(ZkGeCircArc2d(ZkGePoint2d(1, 2), 3.0, 0.0, 2 * kPi));
    c.circle = d.appendToModelSpace(circle);
    auto* dim = new T;
    dim->setGeometryId(c.circle);
    dim->setValue(value);
    c.dimension = d.appendToModelSpace(dim);
    // The centre is held by a fixed concentric circle, so the radius is all that is free.
    auto* anchor = new TevbDbColCircArc2d;
    anchor->setArc(ZkGeCircArc2d(ZkGePoint2d(1, 2), 0.5, 0.0, 2 * kPi));
    anchor->setFixed(true);
    ZkDbObjectId anchorId = d.appendToModelSpace(anchor);
    auto* concentric = new TevbDbColConConcentric;
    concentric->setGeometry1(anchorId);
    concentric->setGeometry2(c.circle);
    ZkDbObjectId concentricId = d.appendToModelSpace(concentric);
    std::vector<ZkDbObjectId> children = {anchorId, c.circle, concentricId, c.dimension};
    if (dimensionFirst) children = {c.dimension, anchorId, c.circle, concentricId};
    EXPECT_EQ(tevbAssignToWorkPlane(children, c.plane), Zkad::eOk);
    return c;
}

DCM_dimension_system* systemOf(const ZkDbObjectId& plane) {
    ZkDbObjectPointer<TevbDbColWorkPlane> p(plane, ZkDb::kForRead);
    return p ? p->dimensionSystem() : nullptr;
}

void solve(const ZkDbObjectId& plane) {
    ZkDbObjectPointer<TevbDbColWorkPlane> p(plane, ZkDb::kForWrite);
    ASSERT_TRUE(p);
    p->solve(true);
}

double radiusOf(const ZkDbObjectId& circle) {
    ZkDbObjectPointer<TevbDbColCircArc2d> c(circle, ZkDb::kForRead);
    return c ? c->radius() : NAN;
}

struct RadiusDimensions : ::testing::Test, ParametricDrawing {};

} // namespace

TEST_F(RadiusDimensions, EachKindPassesItsCodeAndItsValueForTheSolver) {
    struct Case {
        ZkDbEntity* dim;
        int type;
        double forSolver;
    };
    const Case cases[] = {
        {new TevbDbColDimRadius, 3, 10.0},
        {new TevbDbColDimDiameter, 3, 5.0},
        {new TevbDbColDimMajorRadius, 10, 10.0},
        {new TevbDbColDimMinorRadius, 11, 10.0},
    };
    for (const Case& c : cases) {
        ZkDbObjectId id = drawing.appendToModelSpace(c.dim);
        ZkDbObjectPointer<TevbDbColDimension> d(id, ZkDb::kForWrite);
        EXPECT_EQ(d->value(false), -1.0) << "a new dimension has no value";
        ASSERT_EQ(d->setValue(10.0), Zkad::eOk);
        EXPECT_EQ(d->dimensionType(), c.type) << d->isA()->name();
        EXPECT_EQ(d->value(true), c.forSolver) << d->isA()->name();
        EXPECT_EQ(d->value(false), 10.0) << d->isA()->name();
    }
}

TEST_F(RadiusDimensions, ARadiusAndADiameterSolveTheirCircle) {
    DimensionedCircle r = addDimensionedCircle<TevbDbColDimRadius>(drawing, 7.0);
    DimensionedCircle d = addDimensionedCircle<TevbDbColDimDiameter>(drawing, 7.0);
    for (const DimensionedCircle* c : {&r, &d}) {
        ZkDbObjectPointer<TevbDbColDimRadius> dim(c->dimension, ZkDb::kForRead);
        EXPECT_NE(dim->radiusNode(), nullptr);
        EXPECT_EQ(dim->radiusNode(), dim->solverNode()) << "one node, kept under the limit's id";
        dim.close();
        solve(c->plane);
    }
    EXPECT_NEAR(radiusOf(r.circle), 7.0, 1e-6);
    EXPECT_NEAR(radiusOf(d.circle), 3.5, 1e-6);
    {
        ZkDbObjectPointer<TevbDbColDimRadius> dim(d.dimension, ZkDb::kForRead);
        EXPECT_EQ(dim->solverStatus(), D_SOLVED);
    }
    // A new value moves the circle at the next solve.
    {
        ZkDbObjectPointer<TevbDbColDimDiameter> dim(d.dimension, ZkDb::kForWrite);
        dim->setValue(12.0);
    }
    solve(d.plane);
    EXPECT_NEAR(radiusOf(d.circle), 6.0, 1e-6);
}

// A dimension listed before its curve enters the solver with the curve (it used to be left
// out, unenforced while the assignment answered success).
TEST_F(RadiusDimensions, ADimensionListedBeforeItsCurveEntersWithIt) {
    DimensionedCircle c = addDimensionedCircle<TevbDbColDimRadius>(drawing, 7.0, true);
    {
        ZkDbObjectPointer<TevbDbColDimRadius> dim(c.dimension, ZkDb::kForRead);
        EXPECT_NE(dim->radiusNode(), nullptr);
        EXPECT_NE(dim->solverNode(), nullptr);
    }
    solve(c.plane);
    EXPECT_NEAR(radiusOf(c.circle), 7.0, 1e-6);
}

TEST_F(RadiusDimensions, ErasingTakesTheRadiusNodeOutOfTheSolverAndThePlane) {
    DimensionedCircle c = addDimensionedCircle<TevbDbColDimMajorRadius>(drawing, 4.0);
    DCM_dimension_system* system = systemOf(c.plane);
    ASSERT_NE(system, nullptr);
    ASSERT_EQ(DCM_count_nodes(system, DCM_R_NODE), 1);
    {
        ZkDbObjectPointer<TevbDbColDimRadius> dim(c.dimension, ZkDb::kForWrite);
        ASSERT_EQ(dim->erase(), Zkad::eOk);
        EXPECT_EQ(dim->radiusNode(), nullptr);
        EXPECT_EQ(dim->solverNode(), nullptr);
    }
    EXPECT_EQ(DCM_count_nodes(system, DCM_R_NODE), 0);
    ZkDbObjectPointer<TevbDbColWorkPlane> p(c.plane, ZkDb::kForRead);
    EXPECT_FALSE(p->hasChild(c.dimension));
}

// A copy of a radius dimension starts without a radius node: sharing the original's would
// leave the copy answering a node the original's erase removes from the solver.
TEST_F(RadiusDimensions, ACopyStartsWithoutARadiusNode) {
    DimensionedCircle c = addDimensionedCircle<TevbDbColDimRadius>(drawing, 7.0);
    ZkDbObjectId copyId = drawing.appendToModelSpace(new TevbDbColDimRadius);
    {
        ZkDbObjectPointer<TevbDbColDimRadius> original(c.dimension, ZkDb::kForRead);
        ZkDbObjectPointer<TevbDbColDimRadius> copy(copyId, ZkDb::kForWrite);
        ASSERT_NE(original->radiusNode(), nullptr);
        ASSERT_EQ(copy->getImpForWrite()->copyFrom(original->getImpForRead()), Zkad::eOk);
        EXPECT_EQ(copy->geometryId(), c.circle);
        EXPECT_EQ(copy->value(false), 7.0);
    }
    EXPECT_EQ(tevbSolverNodeForId(copyId), nullptr);
    // Each level copies only from its own kind.
    ZkDbObjectId diameter = drawing.appendToModelSpace(new TevbDbColDimDiameter);
    ZkDbObjectPointer<TevbDbColDimDiameter> w(diameter, ZkDb::kForWrite);
    ZkDbObjectPointer<TevbDbColDimRadius> radius(c.dimension, ZkDb::kForRead);
    EXPECT_EQ(w->getImpForWrite()->copyFrom(radius->getImpForRead()), Zkad::eInvalidInput);
}

TEST_F(RadiusDimensions, SettingTheSameCurveChangesNothing) {
    ZkDbObjectId circle = drawing.appendToModelSpace(new TevbDbColCircArc2d);
    auto* dim = new TevbDbColDimRadius;
    dim->setGeometryId(circle);
    ZkDbObjectId id = drawing.appendToModelSpace(dim);
    ZkDbObjectPointer<TevbDbColDimRadius> w(id, ZkDb::kForWrite);
    const bool before = w->isModified();
    ASSERT_EQ(w->setGeometryId(circle), Zkad::eOk);
    EXPECT_EQ(w->isModified(), before);
    std::vector<ZkDbObjectId> deps;
    w->registerDependencies(deps);
    ASSERT_FALSE(deps.empty());
    EXPECT_EQ(deps.front(), circle);
}

// A radius stands off the middle of its arc, away from the centre; beside a whole circle the
// given point moves by 1.2 text heights.
TEST_F(RadiusDimensions, APlacementStandsOffTheMiddleOfTheArc) {
    auto* s = new TevbDbColPoint2d;
    s->setPoint(ZkGePoint2d(3, 0));
    ZkDbObjectId start = drawing.appendToModelSpace(s);
    auto* e = new TevbDbColPoint2d;
    e->setPoint(ZkGePoint2d(-3, 0));
    ZkDbObjectId end = drawing.appendToModelSpace(e);
    ZkDbObjectId arc = drawing.appendToModelSpace(new TevbDbColCircArc2d);
    {
        ZkDbObjectPointer<TevbDbColCircArc2d> w(arc, ZkDb::kForWrite);
        ASSERT_EQ(w->setArcThroughPoints(start, ZkGePoint2d(0, 3), end), Zkad::eOk);
    }
    ZkGePoint2d at(100, 100);
    EXPECT_EQ(tevbDimensionPlacement(TevbDbColDimDiameter::desc(), 2.5, arc, ZkDbObjectId(), at),
              Zkad::eOk);
    EXPECT_NEAR(at.x, 0.0, 1e-9);
    EXPECT_NEAR(at.y, 3.0 + 0.4 * 2.5, 1e-9);

    ZkDbObjectId circle = drawing.appendToModelSpace(new TevbDbColCircArc2d);
    at = ZkGePoint2d(1, 1);
    EXPECT_EQ(tevbDimensionPlacement(TevbDbColDimRadius::desc(), 0.5, circle, ZkDbObjectId(), at),
              Zkad::eOk);
    EXPECT_NEAR(at.x, 1.0 + 0.6 * std::cos(2.0), 1e-12);
    EXPECT_NEAR(at.y, 1.0 + 0.6 * std::sin(2.0), 1e-12);
    // Not a circular arc: the point stays and the open's status comes back.
    ZkDbObjectId line = drawing.appendToModelSpace(new TevbDbColLine2d);
    at = ZkGePoint2d(7, 7);
    EXPECT_EQ(tevbDimensionPlacement(TevbDbColDimRadius::desc(), 0.5, line, ZkDbObjectId(), at),
              Zkad::eWrongObjectType);
    EXPECT_EQ(at.x, 7.0);
}

} // namespace objects_radiusdims_test
