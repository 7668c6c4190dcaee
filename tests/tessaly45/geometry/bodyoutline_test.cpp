// Outline curves of a solid in the view plane, from projected outlines a test body hands out.

#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodyoutline.h"

#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace geometry_bodyoutline_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A body whose projected outline is given.
class OutlineBody : public TevbAcisBody {
public:
    std::vector<ZkGeLineSeg3d> lines;
    std::vector<ZkGeCircArc3d> arcs, circles;
    void getProjectedOutlineCurves(std::vector<ZkGeCurve3d*>& l, std::vector<ZkGeCurve3d*>& a,
                                   std::vector<ZkGeCurve3d*>& c, const ZkGePoint3d&,
                                   const ZkGeVector3d&, ZkDbDatabase*, bool, bool) override {
        for (const auto& x : lines)
            l.push_back(new ZkGeLineSeg3d(x));
        for (const auto& x : arcs)
            a.push_back(new ZkGeCircArc3d(x));
        for (const auto& x : circles)
            c.push_back(new ZkGeCircArc3d(x));
    }
};

ZkGeCircArc3d flatArc(double r, double a0, double a1) {
    return ZkGeCircArc3d({0, 0, 0}, {0, 0, 1}, {1, 0, 0}, r, a0, a1);
}

struct Kinds {
    int lines = 0, arcs = 0;
};

Kinds kindsOf(const std::vector<std::unique_ptr<ZkGeCurve2d>>& curves) {
    Kinds k;
    for (const auto& c : curves) {
        if (c->type() == ZkGe::kLineSeg2d) ++k.lines;
        if (c->type() == ZkGe::kCircArc2d) ++k.arcs;
    }
    return k;
}

} // namespace

TEST(BodyOutline, PiecesAreCleanedJoinedAndSplitAsAHatchNeedsThem) {
    struct Case {
        const char* what;
        std::vector<ZkGeLineSeg3d> lines;
        std::vector<ZkGeCircArc3d> arcs, circles;
        int lines2d, arcs2d;
    };
    const Case cases[] = {
        {"a full circle comes as two halves", {}, {}, {flatArc(2, 0, 2 * kPi)}, 0, 2},
        {"an arc on a circle two others close is dropped",
         {},
         {flatArc(1, 0, kPi), flatArc(1, kPi, 2 * kPi), flatArc(1, kPi / 4, kPi / 2)},
         {},
         0,
         2},
        {"a gap is bridged once, pieces that meet get nothing",
         {ZkGeLineSeg3d({0, 0, 0}, {0.9, 0, 0}), ZkGeLineSeg3d({1.1, 0, 0}, {2, 0, 0}),
          ZkGeLineSeg3d({2, 0, 0}, {2, 2, 0}), ZkGeLineSeg3d({2, 2, 0}, {0, 2, 0}),
          ZkGeLineSeg3d({0, 2, 0}, {0, 0, 0})},
         {},
         {},
         6,
         0},
        {"a zero-length line is dropped", {ZkGeLineSeg3d({1, 1, 0}, {1, 1, 5})}, {}, {}, 0, 0},
        {"an arc seen edge-on is dropped",
         {},
         {ZkGeCircArc3d({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 1.0, 0.0, kPi / 2)},
         {},
         0,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OutlineBody body;
        body.lines = c.lines;
        body.arcs = c.arcs;
        body.circles = c.circles;
        std::vector<std::unique_ptr<ZkGeCurve2d>> out;
        tevbBodyOutlineCurves(&body, {0, 0, 1}, nullptr, out);
        const Kinds k = kindsOf(out);
        EXPECT_EQ(k.lines, c.lines2d);
        EXPECT_EQ(k.arcs, c.arcs2d);
    }
}

TEST(BodyOutline, TheBridgeRunsAcrossTheGapAndOtherViewsMapIntoTheirPlane) {
    OutlineBody body;
    body.lines = {ZkGeLineSeg3d({0, 0, 0}, {0.9, 0, 0}), ZkGeLineSeg3d({1.1, 0, 0}, {2, 0, 0}),
                  ZkGeLineSeg3d({2, 0, 0}, {2, 2, 0}), ZkGeLineSeg3d({2, 2, 0}, {0, 2, 0}),
                  ZkGeLineSeg3d({0, 2, 0}, {0, 0, 0})};
    std::vector<std::unique_ptr<ZkGeCurve2d>> out;
    tevbBodyOutlineCurves(&body, {0, 0, 1}, nullptr, out);
    ASSERT_EQ(out.size(), 6u);
    ZkGeInterval r;
    out.back()->getInterval(r);
    const ZkGePoint2d a = out.back()->evalPoint(r.lowerBound()),
                      b = out.back()->evalPoint(r.upperBound());
    EXPECT_NEAR(a.distanceTo(b), 0.2, 1e-9);
    EXPECT_NEAR((a.x + b.x) / 2, 1.0, 1e-9);

    // Seen along +X, a line along X collapses and one along Y keeps its length.
    OutlineBody along, across;
    along.lines = {ZkGeLineSeg3d({0, 0, 0}, {5, 0, 0})};
    across.lines = {ZkGeLineSeg3d({1, 0, 0}, {1, 3, 0})};
    out.clear();
    tevbBodyOutlineCurves(&along, {2, 0, 0}, nullptr, out);
    EXPECT_TRUE(out.empty());
    tevbBodyOutlineCurves(&across, {2, 0, 0}, nullptr, out);
    ASSERT_EQ(kindsOf(out).lines, 1);
    out[0]->getInterval(r);
    EXPECT_NEAR(out[0]->evalPoint(r.lowerBound()).distanceTo(out[0]->evalPoint(r.upperBound())),
                3.0, 1e-9);
    out.clear();
    tevbBodyOutlineCurves(nullptr, {0, 0, 1}, nullptr, out);
    EXPECT_TRUE(out.empty());
}

// The pieces kept for an outline make its curves again, each the same to the bit; the decoder
// stops at a tag it does not know and at a piece cut short, keeping what came before.
TEST(BodyOutline, PiecesMakeTheSameCurvesAndAShortOrUnknownPieceEndsThem) {
    OutlineBody body;
    body.lines = {ZkGeLineSeg3d({0, 0, 0}, {0.9, 0, 0}), ZkGeLineSeg3d({1.1, 0, 0}, {2, 0, 0})};
    body.arcs = {flatArc(1.5, 0.3, 2.0)};
    body.circles = {ZkGeCircArc3d({5, 5, 0}, {0, 0, 1}, {1, 0, 0}, 0.7, 0, 2 * kPi)};
    const ZkGeVector3d view(0.2, -0.3, 1.0);
    std::vector<std::unique_ptr<ZkGeCurve2d>> direct;
    tevbBodyOutlineCurves(&body, view, nullptr, direct);
    std::vector<ZkGePoint3d> pieces;
    tevbBodyOutlinePieces(&body, view, nullptr, pieces);
    std::vector<std::unique_ptr<ZkGeCurve2d>> made;
    tevbOutlineCurvesFromPieces(pieces.data(), pieces.data() + pieces.size(), made);
    ASSERT_EQ(made.size(), direct.size());
    ASSERT_GE(kindsOf(made).arcs, 3);
    for (std::size_t i = 0; i < made.size(); ++i) {
        ASSERT_EQ(made[i]->type(), direct[i]->type()) << i;
        ZkGeInterval a, b;
        made[i]->getInterval(a);
        direct[i]->getInterval(b);
        for (double t : {0.0, 0.37, 1.0}) {
            const ZkGePoint2d p =
                made[i]->evalPoint(a.lowerBound() + t * (a.upperBound() - a.lowerBound()));
            const ZkGePoint2d q =
                direct[i]->evalPoint(b.lowerBound() + t * (b.upperBound() - b.lowerBound()));
            EXPECT_TRUE(p == q) << i << " at " << t;
        }
    }

    // The first piece alone, then one cut short or with an unknown tag: only the first.
    ASSERT_GE(pieces.size(), 6u);
    const std::size_t first = pieces[0].x == 3.0 ? 4 : 3;
    std::vector<ZkGePoint3d> cut(pieces.begin(), pieces.begin() + first + 2);
    std::vector<ZkGePoint3d> unknown(pieces.begin(), pieces.begin() + first);
    unknown.insert(unknown.end(), {ZkGePoint3d(7, 0, 0), ZkGePoint3d(), ZkGePoint3d()});
    for (const auto* list : {&cut, &unknown}) {
        std::vector<std::unique_ptr<ZkGeCurve2d>> some;
        tevbOutlineCurvesFromPieces(list->data(), list->data() + list->size(), some);
        EXPECT_EQ(some.size(), 1u);
    }
    std::vector<std::unique_ptr<ZkGeCurve2d>> none;
    tevbOutlineCurvesFromPieces(nullptr, nullptr, none);
    EXPECT_TRUE(none.empty());
}

// The view plane's frame, the one rotation every outline and haloed hatch is given in: it turns
// +Z onto the view (a half turn about X for -Z, nothing for +Z or for no direction), so that a
// point of the plane comes out of it where the view's own plane holds it.
TEST(ViewPlaneFrame, TurnsPlusZOntoTheView) {
    const ZkGeVector3d views[] = {{0, 0, 1},  {0, 0, -1}, {1, 0, 0},
                                  {0, -1, 0}, {1, 2, 3},  {1, -1, 1}};
    for (const ZkGeVector3d& view : views) {
        SCOPED_TRACE(testing::Message() << view.x << "," << view.y << "," << view.z);
        const ZkGeMatrix3d frame = tevbViewPlaneFrame(view);
        const ZkGeVector3d z = frame * ZkGeVector3d::kZAxis;
        EXPECT_TRUE(z.isEqualTo(view.normal(), ZkGeTol(1e-12, 1e-12)));
        // A rigid turn: X and Y stay unit and square to each other and to the view.
        const ZkGeVector3d x = frame * ZkGeVector3d::kXAxis, y = frame * ZkGeVector3d::kYAxis;
        EXPECT_NEAR(x.length(), 1.0, 1e-12);
        EXPECT_NEAR(x.dotProduct(y), 0.0, 1e-12);
        EXPECT_NEAR(x.crossProduct(y).dotProduct(z), 1.0, 1e-12);
    }
    EXPECT_TRUE(tevbViewPlaneFrame(ZkGeVector3d(0, 0, -1))
                    .isEqualTo(ZkGeMatrix3d::rotation(kPi, ZkGeVector3d::kXAxis)));
    EXPECT_TRUE(tevbViewPlaneFrame(ZkGeVector3d(0, 0, 0)).isEqualTo(ZkGeMatrix3d()));
}

} // namespace geometry_bodyoutline_test
