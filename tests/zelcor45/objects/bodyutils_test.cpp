// The body utilities the modifiers and the runs share: the end-cut body of a straight segment.
#include "objects_support.h"
#include "tevbase/profile.h"
#include "zelcor45/body/acisbody.h"
#include "zelcor45/objects/bodyutils.h"
#include "zk/ge/line3d.h"
#include "zk/ge/plane.h"

#include <gtest/gtest.h>

#include <cmath>

namespace objects_bodyutils_test {

namespace {

ZkGeBoundBlock3d boxOf(const ZelcorAcisBody& body) {
    ZkGeBoundBlock3d box;
    EXPECT_EQ(body.getBoundingBox(box), Zkad::eOk);
    return box;
}

} // namespace

// A 2 x 2 square along a segment of 10 on the x axis, its ends cut by slanted planes: the cut
// ends lean as their planes do and the volume stays that of the straight piece.
TEST(EndCutBody, CutsOnlyTheSlantedEndsItIsAskedFor) {
    zelcorLoadedApp();
    TevProfile square;
    ASSERT_EQ(square.makeRectangle(2.0, 2.0), Zkad::eOk);
    const ZkGeLineSeg3d segment(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
    const ZkGeVector3d leanBack = ZkGeVector3d(-1, 0, -1).normal();
    const ZkGeVector3d leanOn = ZkGeVector3d(1, 0, -1).normal();
    const ZkGeVector3d square0 = -ZkGeVector3d::kXAxis;

    std::unique_ptr<ZelcorAcisBody> start =
        tevbBuildEndCutBody(&segment, 0, &square, leanBack, leanOn);
    ASSERT_NE(start, nullptr);
    EXPECT_NEAR(start->getVolume(), 40.0, 1e-3);
    ZkGeBoundBlock3d box = boxOf(*start);
    EXPECT_NEAR(box.getMinPoint().x, -1.0, 1e-6) << "the start leans back with its plane";
    EXPECT_NEAR(box.getMaxPoint().x, 10.0, 1e-6) << "the end is left as the segment ends";

    std::unique_ptr<ZelcorAcisBody> both =
        tevbBuildEndCutBody(&segment, 2, &square, leanBack, leanOn);
    ASSERT_NE(both, nullptr);
    EXPECT_NEAR(both->getVolume(), 40.0, 1e-3);
    box = boxOf(*both);
    EXPECT_NEAR(box.getMinPoint().x, -1.0, 1e-6);
    EXPECT_NEAR(box.getMaxPoint().x, 11.0, 1e-6);

    // Nothing to cut: no end asked for, normals square to or along the segment, or zero;
    // missing input.
    EXPECT_EQ(tevbBuildEndCutBody(&segment, -1, &square, leanBack, leanOn), nullptr);
    EXPECT_EQ(tevbBuildEndCutBody(&segment, 3, &square, leanBack, leanOn), nullptr);
    EXPECT_EQ(tevbBuildEndCutBody(&segment, 2, &square, square0, ZkGeVector3d::kXAxis), nullptr);
    EXPECT_EQ(
        tevbBuildEndCutBody(&segment, 2, &square, ZkGeVector3d::kZAxis, ZkGeVector3d(0, 0, 0)),
        nullptr);
    EXPECT_EQ(tevbBuildEndCutBody(nullptr, 2, &square, leanBack, leanOn), nullptr);
    EXPECT_EQ(tevbBuildEndCutBody(&segment, 2, nullptr, leanBack, leanOn), nullptr);
}

TEST(ModifierSilhouette, ANullOrAForeignIdGivesNoSilhouette) {
    zelcorLoadedApp();
    ParametricDrawing d;
    TevbSilhouette out;
    EXPECT_EQ(tevbModifierSilhouette(ZkDbObjectId(), ZkGePlane(), out), Zkad::eNullObjectId);
    EXPECT_EQ(tevbModifierSilhouette(d.add(), ZkGePlane(), out), Zkad::eNullObjectPointer);
    EXPECT_TRUE(out.lines.empty());
}

} // namespace objects_bodyutils_test
