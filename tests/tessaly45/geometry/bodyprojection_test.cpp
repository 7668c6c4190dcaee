#include "tessaly45/geometry/bodyprojection.h"

#include "support/turnedviews.h"
#include "tevdisplay/drawcontext.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace geometry_bodyprojection_test {

namespace {

using Polylines = std::vector<std::unique_ptr<std::vector<ZkGePoint3d>>>;

TEST(TevbBodyProjection, ABodySeenAlongItsAxisProjectsToItsEnd) {
    // A long box along z: seen along z only its end square shows.
    const Facetmodeler::Body body = Facetmodeler::Body::box({1, 2, 0}, {3, 4, 50});
    Polylines lines;
    tevbBodyProjectedPolylines(lines, body, ZkGeVector3d::kZAxis, {0, 0, 7});
    ASSERT_FALSE(lines.empty());
    double length = 0.0;
    for (const auto& line : lines) {
        for (size_t i = 0; i < line->size(); ++i) {
            const ZkGePoint3d& q = (*line)[i];
            EXPECT_NEAR(q.z, 7.0, 1e-9);
            const bool onSide = std::fabs(q.x - 1) < 1e-6 || std::fabs(q.x - 4) < 1e-6 ||
                                std::fabs(q.y - 2) < 1e-6 || std::fabs(q.y - 6) < 1e-6;
            EXPECT_TRUE(onSide) << q.x << "," << q.y;
            if (i > 0) length += q.distanceTo((*line)[i - 1]);
        }
    }
    // The end's outline, each side once (edges along z are seen as points).
    EXPECT_NEAR(length, 14.0, 1e-6);

    Polylines none;
    tevbBodyProjectedPolylines(none, Facetmodeler::Body(), ZkGeVector3d::kZAxis, {0, 0, 0});
    EXPECT_TRUE(none.empty());
}

TEST(TevbBodyProjection, ASlantedViewFlattensAlongTheView) {
    const Facetmodeler::Body body = Facetmodeler::Body::box({0, 0, 0}, {1, 1, 1});
    const ZkGeVector3d view = ZkGeVector3d(1, 0, 1).normal();
    Polylines lines;
    tevbBodyProjectedPolylines(lines, body, view, {0, 0, 0});
    ASSERT_FALSE(lines.empty());
    // Flattened along the view onto z = 0: the top corner (1, 1, 1) lands at (0, 1, 0).
    bool found = false;
    for (const auto& line : lines)
        for (const ZkGePoint3d& q : *line) {
            EXPECT_NEAR(q.z, 0.0, 1e-9);
            if (q.isEqualTo({0, 1, 0}, ZkGeTol(1e-6, 1e-6))) found = true;
        }
    EXPECT_TRUE(found);
}

// Drawn through references that keep the block's +Z up (moved, turned, mirrored), from five
// directions, a body's projected lines are those of the body placed with the reference's
// transform: the hidden lines are found along the view in the body's own frame. (A box seen
// from +X through a quarter turn drew its edge along x where the placed box draws it along y.)
// A tilted reference is left out: the lines are laid flat along the block's +Z.
TEST(TevbBodyProjection, DrawnThroughTurnedReferencesAsThePlacedBody) {
    const Facetmodeler::Body body = Facetmodeler::Body::box({0, 0, 0}, {10, 20, 5});
    const ZkGePoint3d p(0, 0, 2);
    for (const TurnedReference& where : turnedReferences()) {
        if (!where.normal.isEqualTo(ZkGeVector3d::kZAxis)) continue;
        const ZkGeMatrix3d m = turnedReferenceTransform(where);
        Facetmodeler::Body placed = body;
        ASSERT_TRUE(placed.transform(Facetmodeler::Transf3d(m))) << where.name;
        for (const ZkGeVector3d& view : turnedViewDirections()) {
            ZkGiRecorder seen, expected;
            TevDrawContext through(&seen, nullptr, view);
            through.pushModelTransform(m);
            tevbDrawBodyProjected(&through, body, p);
            through.popModelTransform();
            TevDrawContext direct(&expected, nullptr, view);
            tevbDrawBodyProjected(&direct, placed, m * p);
            ASSERT_FALSE(expected.primitives().empty());
            EXPECT_TRUE(sameShapesInAnyOrder(expected.primitives(), seen.primitives(), 1e-6))
                << "through the reference " << where.name << ", seen along "
                << describeDirection(view);
        }
    }
}

} // namespace

} // namespace geometry_bodyprojection_test
