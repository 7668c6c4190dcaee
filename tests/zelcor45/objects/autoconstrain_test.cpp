// The solver's automatic constraining through the module's callbacks: each relation it finds
// becomes a constraint object of the sketch's plane.

#include "objects_support.h"
#include "zelcor45/objects/arcs.h"
#include "zelcor45/objects/limits.h"
#include "zelcor45/objects/solverutils.h"
#include "zelcor45/objects/workplane.h"
#include "zelcor45/solving/solvernodes.h"
#include "zk/db/database.h"

#include "dcm2d/dcm2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace objects_autoconstrain_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

struct AutoConstraints : ::testing::Test, ParametricDrawing {
    ZkDbObjectId plane = drawing.appendToModelSpace(new TevbDbColWorkPlane);

    ZkDbObjectId point(double x, double y) {
        auto* p = new TevbDbColPoint2d;
        p->setPoint(ZkGePoint2d(x, y));
        return drawing.appendToModelSpace(p);
    }
    ZkDbObjectId line(double x0, double y0, double x1, double y1) {
        auto* l = new TevbDbColLine2d;
        l->setSegment(ZkGeLineSeg2d(ZkGePoint2d(x0, y0), ZkGePoint2d(x1, y1)));
        return drawing.appendToModelSpace(l);
    }
    ZkDbObjectId circle(double x, double y, double r) {
        auto* c = new TevbDbColCircArc2d;
        c->setArc(ZkGeCircArc2d(ZkGePoint2d(x, y), r, 0.0, 2 * kPi));
        return drawing.appendToModelSpace(c);
    }
    template <class T> std::vector<ZkDbObjectId> found() {
        std::vector<ZkDbObjectId> ids;
        ZkDbObjectPointer<TevbDbColWorkPlane> p(plane, ZkDb::kForRead);
        p->childrenOfClass(T::desc(), ids);
        return ids;
    }
};

// The module's installed answers, read back from the kit (and put back as they were).
DCM_callbacks installedCallbacks() {
    const DCM_callbacks* table = DCM_install_callbacks(nullptr);
    EXPECT_NE(table, nullptr);
    DCM_callbacks copy = table ? *table : DCM_callbacks{};
    DCM_install_callbacks(&copy);
    return copy;
}

} // namespace

// A line touching a circle becomes a tangent constraint with the touching point as the help
// point on each, and the flag that offers them to the solver set.
TEST_F(AutoConstraints, ALineTouchingACircleBecomesATangentWithItsTouchingPoint) {
    const ZkDbObjectId l = line(0, 0, 10, 0);
    const ZkDbObjectId c = circle(5, 2, 2.0);
    ASSERT_EQ(tevbAssignToWorkPlane({l, c}, plane), Zkad::eOk);
    tevbAutoconstrain(plane);
    const std::vector<ZkDbObjectId> tangents = found<TevbDbColConTangent>();
    ASSERT_EQ(tangents.size(), 1u);
    ZkDbObjectPointer<TevbDbColConTangent> t(tangents[0], ZkDb::kForRead);
    EXPECT_EQ(t->geometry1(), l);
    EXPECT_EQ(t->geometry2(), c);
    EXPECT_TRUE(t->useHelpPoints());
    EXPECT_TRUE(t->helpPoint1().isEqualTo(ZkGePoint2d(5, 0)));
    EXPECT_TRUE(t->helpPoint2().isEqualTo(ZkGePoint2d(5, 0)));
    EXPECT_EQ(t->workPlaneId(), plane);
    EXPECT_NE(t->solverNode(), nullptr);
}

// Three points at one spot are one class: two coincident constraints from the first.
TEST_F(AutoConstraints, PointsAtOneSpotAreJoinedFromTheFirst) {
    const ZkDbObjectId p[3] = {point(1, 1), point(1, 1), point(1, 1)};
    ASSERT_EQ(tevbAssignToWorkPlane({p[0], p[1], p[2]}, plane), Zkad::eOk);
    tevbAutoconstrain(plane);
    const std::vector<ZkDbObjectId> joined = found<TevbDbColConCoincident>();
    ASSERT_EQ(joined.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        ZkDbObjectPointer<TevbDbColConCoincident> c(joined[i], ZkDb::kForRead);
        EXPECT_EQ(c->geometry1(), p[0]);
        EXPECT_EQ(c->geometry2(), p[i + 1]);
        EXPECT_FALSE(c->useHelpPoints());
    }
}

// Two points mirrored in a line become a symmetric constraint about it.
TEST_F(AutoConstraints, PointsMirroredInALineBecomeSymmetricAboutIt) {
    const ZkDbObjectId axis = line(3, 0, 3, 5);
    const ZkDbObjectId a = point(1, 2);
    const ZkDbObjectId b = point(5, 2);
    ASSERT_EQ(tevbAssignToWorkPlane({axis, a, b}, plane), Zkad::eOk);
    tevbAutoconstrain(plane);
    const std::vector<ZkDbObjectId> mirrored = found<TevbDbColConSymmetric>();
    ASSERT_EQ(mirrored.size(), 1u);
    ZkDbObjectPointer<TevbDbColConSymmetric> s(mirrored[0], ZkDb::kForRead);
    EXPECT_EQ(s->geometry1(), a);
    EXPECT_EQ(s->geometry2(), b);
    EXPECT_EQ(s->axis(), axis);
    EXPECT_NE(s->solverNode(), nullptr);
}

// A class is made only of the relations that pass on from pair to pair; a class of tangents,
// perpendiculars or normals makes nothing.
TEST_F(AutoConstraints, AClassOfARelationThatDoesNotPassOnMakesNothing) {
    const ZkDbObjectId l = line(0, 0, 10, 0);
    const ZkDbObjectId c = circle(5, 2, 2.0);
    const ZkDbObjectId d = circle(8, 2, 2.0);
    ASSERT_EQ(tevbAssignToWorkPlane({l, c, d}, plane), Zkad::eOk);
    const DCM_callbacks cb = installedCallbacks();
    void* nodes[3] = {tevbSolverHandle(l), tevbSolverHandle(c), tevbSolverHandle(d)};
    for (int type : {DCM_TANGENT, DCM_PERPENDICULAR, DCM_NORMAL})
        cb.DCM_automatic_class(type, 3, nodes);
    EXPECT_TRUE(found<TevbDbColConTangent>().empty());
    EXPECT_TRUE(found<TevbDbColConPerpendicular>().empty());
    EXPECT_TRUE(found<TevbDbColConNormal>().empty());
    cb.DCM_automatic_class(DCM_EQUAL_RADIUS, 2, nodes + 1);
    EXPECT_EQ(found<TevbDbColConEqualRadius>().size(), 1u);
}

} // namespace objects_autoconstrain_test
