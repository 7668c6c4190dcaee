#include "tessaly45/geometry/convexlines.h"

#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/haloedlines.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"

#include "support/rigidmotions.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace geometry_convexlines_test {

namespace {

// The two sets hold the same lines in the same order: points, depths and flags.
void expectSameLines(const TevbHaloedLines& got, const TevbHaloedLines& want) {
    ASSERT_EQ(got.lineCount(), want.lineCount());
    ASSERT_EQ(got.otherLineCount(), want.otherLineCount());
    for (int list = 0; list < 2; ++list) {
        const int count = list == 0 ? want.lineCount() : want.otherLineCount();
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(std::to_string(list) + " " + std::to_string(i));
            const TevbHaloedLine* a = list == 0 ? got.lineAt(i) : got.otherLineAt(i);
            const TevbHaloedLine* b = list == 0 ? want.lineAt(i) : want.otherLineAt(i);
            ASSERT_TRUE(a && b);
            EXPECT_EQ(a->flags(), b->flags());
            ASSERT_EQ(a->pointCount(), b->pointCount());
            ASSERT_EQ(a->depthCount(), b->depthCount());
            for (int k = 0; k < a->pointCount(); ++k) {
                EXPECT_LT(a->getPointAt(k).distanceTo(b->getPointAt(k)), 1e-9) << k;
                EXPECT_NEAR(a->getDepthAt(k), b->getDepthAt(k), 1e-9) << k;
            }
        }
    }
}

ZkGeMatrix3d placed(double angle, const ZkGeVector3d& axis, const ZkGeVector3d& shift) {
    return ZkGeMatrix3d::translation(shift) * ZkGeMatrix3d::rotation(angle, axis);
}

} // namespace

// Boxes (a straight run's flat view body among them), turned and moved, seen along the axes,
// against them and slanted: the closed form gives the hidden-line run's lines, edge for edge.
TEST(ConvexBodyLines, BoxesShowTheLinesOfTheHiddenLineRun) {
    struct Case {
        const char* name;
        std::function<Zkad::ErrorStatus(TevbAcisBody&)> make;
    };
    const Case bodies[] = {
        {"box",
         [](TevbAcisBody& b) {
             return b.createBlock({0, 0, 0}, {2, 1, 1});
         }},
        {"flat sheet",
         [](TevbAcisBody& b) {
             const Zkad::ErrorStatus es =
                 b.createBlockAlongSegment(ZkGeLineSeg3d({5, 3, 1}, {65, 3, 1}), 20.0, 0.01);
             if (es != Zkad::eOk) return es;
             return b.transformBy(placed(0.7, ZkGeVector3d::kZAxis, {130, -45, 2}));
         }},
        {"tilted box",
         [](TevbAcisBody& b) {
             const Zkad::ErrorStatus es = b.createBlock({-1, -2, 0}, {3, 4, 5});
             if (es != Zkad::eOk) return es;
             return b.transformBy(placed(0.3, ZkGeVector3d(1, 2, 0).normal(), {7, 0, -3}));
         }},
    };
    const ZkGeVector3d views[] = {ZkGeVector3d::kZAxis, -ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis,
                                  ZkGeVector3d(1, 1, 1).normal(),
                                  ZkGeVector3d(1, -2, 0.5).normal()};
    for (const Case& c : bodies) {
        TevbAcisBody body;
        ASSERT_EQ(c.make(body), Zkad::eOk) << c.name;
        for (const ZkGeVector3d& view : views) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(view.x) + " " +
                         std::to_string(view.y) + " " + std::to_string(view.z));
            TevbHaloedLines want;
            body.getHaloedLines(&want, view, nullptr, true, true, false);
            TevbHaloedLines got;
            ASSERT_TRUE(tevbConvexBodyHaloedLines(body, view, got));
            expectSameLines(got, want);
        }
    }
}

// A curved face, or a body that is not convex, is left to the hidden-line run: nothing added.
TEST(ConvexBodyLines, CurvedOrHollowBodiesAreRefused) {
    TevbAcisBody cylinder;
    ASSERT_EQ(cylinder.createCylinder(ZkGeLineSeg3d({0, 0, 0}, {10, 0, 0}), 2.0), Zkad::eOk);
    TevbAcisBody notch;
    ASSERT_EQ(notch.createBlock({0, 0, 0}, {4, 4, 4}), Zkad::eOk);
    TevbAcisBody cut;
    ASSERT_EQ(cut.createBlock({2, 2, 2}, {4, 4, 4}), Zkad::eOk);
    ASSERT_EQ(notch.subtract(&cut), Zkad::eOk);
    TevbAcisBody empty;
    for (const TevbAcisBody* body : {&cylinder, &notch, &empty}) {
        TevbHaloedLines lines;
        EXPECT_FALSE(tevbConvexBodyHaloedLines(*body, ZkGeVector3d::kZAxis, lines));
        EXPECT_EQ(lines.lineCount(), 0);
        EXPECT_EQ(lines.otherLineCount(), 0);
    }
}

// The view along an axis of a member's frame, taken into that frame, is that axis exactly: a
// flexible duct tilted 2.506 about a slanted axis 7e6 out, seen along its own Z, found it
// (5.6e-17, -2.4e-17, 1) before a move by zero and (1.5e-16, -5.6e-17, 1) after, and its
// hidden-line pass faceted a curve with 9 points or 17.
TEST(ViewInFrame, AViewAlongTheFramesAxisComesInAlongItExactly) {
    const ZkGeMatrix3d placed =
        ZkGeMatrix3d::translation(
            ZkGeVector3d(-2819805.6295514107, 1384003.6652982235, -7150296.4943647385)) *
        ZkGeMatrix3d::rotation(
            2.5061618856448917,
            ZkGeVector3d(0.69962131629122581, 0.29740363251011398, -0.64967768405627246));
    ZkGeVector3d view = ZkGeVector3d::kZAxis;
    view.transformBy(placed);
    // The reference: carried in by the inverse alone, the view is off Z by a rounding.
    ZkGeVector3d rounded = view;
    rounded.transformBy(placed.inverse());
    ASSERT_FALSE(rounded.x == 0.0 && rounded.y == 0.0);
    const ZkGeVector3d in = tevbViewInFrame(view, placed);
    EXPECT_EQ(in.x, 0.0);
    EXPECT_EQ(in.y, 0.0);
    EXPECT_EQ(in.z, 1.0);
    // A view along no axis comes in as the inverse takes it, made a unit vector.
    ZkGeVector3d slanted(1, -1, 1);
    slanted.transformBy(placed);
    const ZkGeVector3d back = tevbViewInFrame(slanted, placed);
    EXPECT_NEAR(back.x, 1 / std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(back.y, -1 / std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(back.z, 1 / std::sqrt(3.0), 1e-12);
    EXPECT_TRUE(tevbViewInFrame(ZkGeVector3d(), placed).isZeroLength());
}

RC_GTEST_PROP(ViewInFrame, AnyFramesAxisSeenAlongComesInAlongItExactly, ()) {
    const ZkGeMatrix3d placed = *rigidMotionsOutToAMillion();
    const std::vector<ZkGeVector3d> axes{ZkGeVector3d::kXAxis, -ZkGeVector3d::kXAxis,
                                         ZkGeVector3d::kYAxis, -ZkGeVector3d::kYAxis,
                                         ZkGeVector3d::kZAxis, -ZkGeVector3d::kZAxis};
    const ZkGeVector3d axis = *rc::gen::elementOf(axes);
    ZkGeVector3d view = axis;
    view.transformBy(placed);
    RC_LOG() << describeMatrix(placed) << " axis " << axis.x << " " << axis.y << " " << axis.z;
    const ZkGeVector3d in = tevbViewInFrame(view, placed);
    RC_ASSERT(in.x == axis.x);
    RC_ASSERT(in.y == axis.y);
    RC_ASSERT(in.z == axis.z);
}

// A slanted view carried out by a member's placement and back comes in as the view the member
// was seen along where it was made, to the last bit: a smooth lined flexible duct round 4 whose
// own frame is turned a quarter about -Z, seen from (1,-1,1), and the same duct turned 0.5 about
// Z and moved to (0,-1e7,-1e7), seen from (1,-1,1) carried with it, took the view into their
// frames 1e-16 apart, and the outline of the duct's curved body traced along them, the loop its
// hatch fills, came out with 162 points and with 168.
TEST(ViewInFrame, ASlantedViewCarriedOutAndBackComesInAsItWas) {
    // The duct's own frames where it was made and where it was moved to, as it keeps them.
    auto frame = [](const ZkGePoint3d& origin, const ZkGeVector3d& x) {
        ZkGeMatrix3d m;
        m.setCoordSystem(origin, x, ZkGeVector3d::kZAxis.crossProduct(x), ZkGeVector3d::kZAxis);
        return m;
    };
    const ZkGeMatrix3d made =
        frame(ZkGePoint3d::kOrigin, ZkGeVector3d(-1.8369701987210297e-16, -1, 0));
    const ZkGeMatrix3d placed = frame(ZkGePoint3d(0, -1e7, -1e7),
                                      ZkGeVector3d(0.47942553860420284, -0.87758256189037276, 0));
    const ZkGeMatrix3d moved = ZkGeMatrix3d::translation(ZkGeVector3d(0, -1e7, -1e7)) *
                               ZkGeMatrix3d::rotation(0.5, ZkGeVector3d::kZAxis);
    const ZkGeVector3d view = ZkGeVector3d(1, -1, 1).normal();
    ZkGeVector3d seenThere = view;
    seenThere.transformBy(moved);
    // The reference: carried in by the inverses alone, the two views differ by a rounding.
    ZkGeVector3d here = view, there = seenThere;
    here.transformBy(made.inverse());
    there.transformBy(placed.inverse());
    ASSERT_FALSE(here.normal() == there.normal());
    const ZkGeVector3d a = tevbViewInFrame(view, made);
    const ZkGeVector3d b = tevbViewInFrame(seenThere, placed);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
    EXPECT_NEAR(a.x, here.normal().x, 1e-12);
    EXPECT_NEAR(a.y, here.normal().y, 1e-12);
    EXPECT_NEAR(a.z, here.normal().z, 1e-12);
}

// Any of a few slanted views carried out by any rigid motion and taken back into its frame comes
// in as the view taken in unmoved, to the last bit. (Each component of these views lies well
// inside its step of 2^-40, so that no rounding carries it across a step's middle.)
RC_GTEST_PROP(ViewInFrame, ASlantedViewCarriedByAnyFrameComesInAsItWas, ()) {
    const ZkGeMatrix3d placed = *rigidMotionsOutToAMillion();
    const std::vector<ZkGeVector3d> views{ZkGeVector3d(1, -1, 1).normal(),
                                          ZkGeVector3d(1, 2, 3).normal(),
                                          ZkGeVector3d(3, -4, 1).normal()};
    const ZkGeVector3d view = *rc::gen::elementOf(views);
    RC_LOG() << describeMatrix(placed) << " view " << view.x << " " << view.y << " " << view.z;
    ZkGeVector3d carried = view;
    carried.transformBy(placed);
    const ZkGeVector3d want = tevbViewInFrame(view, ZkGeMatrix3d::kIdentity);
    const ZkGeVector3d got = tevbViewInFrame(carried, placed);
    RC_ASSERT(want.isEqualTo(view, ZkGeTol(1e-12, 1e-12)));
    RC_ASSERT(got.x == want.x);
    RC_ASSERT(got.y == want.y);
    RC_ASSERT(got.z == want.z);
}
} // namespace geometry_convexlines_test
