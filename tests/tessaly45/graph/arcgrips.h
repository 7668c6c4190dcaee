#pragma once

#include "tessaly45/geometry/curve.h"
#include "tevdisplay/disprep.h"
#include "zk/db/entity.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

// The arc-grip rule of the line displays that re-fit an arc piece through three points (wires,
// schematic lines): grips 0, 1 and 2 of the half circle (5,0)-(0,5)-(-5,0) moved by (0,3). When
// exactly one of its ends moves, the arc is re-fitted through the point at 0.0001 inside the end
// that stays, even when its middle is dragged along; otherwise through the moved (or kept)
// middle.
namespace arcgrips {

// The entity's first piece as a geometry curve, in world coordinates.
using FirstPiece = std::function<std::unique_ptr<ZkGeCurve3d>()>;
// Checks one case on an entity open for write whose first piece is the half circle.
using Check = std::function<void(TevDbDispRep& rep, ZkDbEntity* entity, const FirstPiece&)>;
// Makes a fresh entity for each case, opens it for write and hands it to the check.
using WithHalfCircle = std::function<void(const Check&)>;

inline void expectExactlyOneEndMovedKeepsThePointInsideTheOtherEnd(const WithHalfCircle& with) {
    const ZkGeVector3d up(0, 3, 0);
    const ZkGePoint3d s(5, 0, 0), m(0, 5, 0), e(-5, 0, 0);
    // The arc passes through `through`, or (kNearStart, kNearEnd) the old arc's point at 0.0001
    // inside that end.
    enum Through { kPoint, kNearStart, kNearEnd };
    struct Case {
        std::vector<int> grips;
        ZkGePoint3d start, end;
        Through kind;
        ZkGePoint3d through;
    };
    const Case cases[] = {
        {{2}, s, e + up, kNearStart, {}},    {{1, 2}, s, e + up, kNearStart, {}},
        {{0}, s + up, e, kNearEnd, {}},      {{0, 1}, s + up, e, kNearEnd, {}},
        {{1}, s, e, kPoint, m + up},         {{0, 1, 2}, s + up, e + up, kPoint, m + up},
        {{0, 2}, s + up, e + up, kPoint, m},
    };
    ZkGePoint3d middleOfGrips12;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.grips));
        with([&](TevDbDispRep& rep, ZkDbEntity* entity, const FirstPiece& firstPiece) {
            ZkGePoint3d through = c.through;
            {
                const std::unique_ptr<ZkGeCurve3d> before = firstPiece();
                ZkGeInterval range;
                before->getInterval(range);
                if (c.kind == kNearStart) through = before->evalPoint(range.lowerBound() + 0.0001);
                if (c.kind == kNearEnd) through = before->evalPoint(range.upperBound() - 0.0001);
            }
            std::vector<ZkGePoint3d> grips;
            ASSERT_EQ(rep.getGripPoints(entity, grips), Zkad::eOk);
            ASSERT_EQ(grips.size(), 3u);
            ASSERT_EQ(rep.moveGripPointsAt(entity, c.grips, up), Zkad::eOk);
            ZkGeCircArc3d want;
            ZkGe::ErrorCondition error = ZkGe::kOk;
            want.set(c.start, through, c.end, error);
            ASSERT_EQ(error, ZkGe::kOk);
            const std::unique_ptr<ZkGeCurve3d> got = firstPiece();
            EXPECT_TRUE(tevbCurveStartPoint(*got).isEqualTo(c.start));
            EXPECT_TRUE(tevbCurveEndPoint(*got).isEqualTo(c.end));
            EXPECT_NEAR(tevbCurveMidPoint(*got).distanceTo(tevbCurveMidPoint(want)), 0.0, 1e-6);
            if (c.grips == std::vector<int>{1, 2}) middleOfGrips12 = tevbCurveMidPoint(*got);
        });
    }
    // Grips 1 and 2 together: the middle of the re-fitted arc is (1.116, 5.220).
    EXPECT_NEAR(middleOfGrips12.x, 1.116, 1e-3);
    EXPECT_NEAR(middleOfGrips12.y, 5.220, 1e-3);
}

} // namespace arcgrips
