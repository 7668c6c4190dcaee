/*
 * Exercises a solid that owns a kernel body, then the kernel's faceting by itself. The first test
 * takes one solid through its states in order: empty, holding a block, moved, drawn, replaced,
 * emptied and filled again, so each check depends on the steps before it. The second facets a
 * cylinder at two tolerances and bounds the enclosed volume from both sides.
 */
#include "platform/solidkernel/support.h"

#include "zk/db/solid3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

namespace solid3d_test {

// The kernel library installs its hooks into the host's solid when it is loaded.
TEST(ZkDb3dSolid, HoldsDrawsMovesAndFreesAKernelBody) {
    ASSERT_TRUE(ZkDb3dSolid::hasKernelHooks());
    ZkDb3dSolid solid;
    EXPECT_TRUE(solid.isNull());
    ZkDbExtents extents;
    EXPECT_EQ(solid.getGeomExtents(extents), Zkad::eNotApplicable);
    EXPECT_EQ(solid.transformBy(ZkGeMatrix3d::translation({1, 0, 0})), Zkad::eOk);

    ASSERT_EQ(solid.setBody(makeBlock({0, 0, 0}, {1, 2, 3}).release()), Zkad::eOk);
    ASSERT_EQ(solid.getGeomExtents(extents), Zkad::eOk);
    expectPoint(extents.maxPoint, {1, 2, 3}, 1e-6);
    ASSERT_EQ(solid.transformBy(ZkGeMatrix3d::translation({5, 0, 0})), Zkad::eOk);
    ASSERT_EQ(solid.getGeomExtents(extents), Zkad::eOk);
    expectPoint(extents.minPoint, {5, 0, 0}, 1e-6);

    ZkGiRecorder recorder;
    EXPECT_TRUE(solid.worldDraw(&recorder));
    EXPECT_EQ(recorder.primitives().size(), 12u);
    EXPECT_FALSE(solid.worldDraw(nullptr));

    // A new body replaces (and frees) the old one; the leak check sees a body left behind.
    ASSERT_EQ(solid.setBody(makeBlock({0, 0, 0}, {1, 1, 1}).release()), Zkad::eOk);
    ASSERT_EQ(solid.getGeomExtents(extents), Zkad::eOk);
    expectPoint(extents.maxPoint, {1, 1, 1}, 1e-6);
    ASSERT_EQ(solid.setBody(nullptr), Zkad::eOk);
    EXPECT_TRUE(solid.isNull());
    // Left in place on purpose: this body is freed only when the solid goes out of scope.
    ASSERT_EQ(solid.setBody(makeBlock({0, 0, 0}, {1, 1, 1}).release()), Zkad::eOk);
}

TEST(SolidKernelMesh, FacetsOfACylinderEncloseItsVolume) {
    BODY* body = nullptr;
    ASSERT_TRUE(api_solid_cylinder_cone({0, 0, 0}, {0, 0, 2}, 1, 1, 1, nullptr, body).ok());
    BodyPtr held(body);
    for (double tol : {0.1, 0.01}) {
        SCOPED_TRACE(tol);
        std::vector<ZkGePoint3d> v;
        std::vector<int> t;
        ASSERT_TRUE(api_facet_body(body, tol, v, t).ok());
        ASSERT_EQ(t.size() % 3, 0u);
        double volume = 0.0;
        // Sums the signed volumes of the tetrahedra from the origin to each triangle, which needs
        // a closed mesh with its triangles wound outwards.
        for (size_t i = 0; i < t.size(); i += 3)
            volume += v[t[i]].asVector().dotProduct(
                          v[t[i + 1]].asVector().crossProduct(v[t[i + 2]].asVector())) /
                      6.0;
        // Inscribed facets lose at most the chord's sagitta all round.
        EXPECT_LE(volume, 2 * M_PI);
        // Facets within tol of the wall keep a radius of at least 1 - tol, and (1 - tol)^2 >= 1 -
        // 2 * tol; at 0.1 the floor is 1.6 * pi.
        EXPECT_GE(volume, 2 * M_PI * (1 - 2 * tol));
        for (const ZkGePoint3d& p : v)
            EXPECT_LE(std::hypot(p.x, p.y), 1 + 1e-9);
    }
    // Filled beforehand so that the refused call is seen to empty both.
    std::vector<ZkGePoint3d> v{{1, 1, 1}};
    std::vector<int> t{1};
    EXPECT_FALSE(api_facet_body(body, 0.0, v, t).ok());
    EXPECT_TRUE(v.empty() && t.empty());
    EXPECT_FALSE(api_facet_body(body, NAN, v, t).ok());
}

} // namespace solid3d_test
