// Label gaps wherever the member stands: a run far from the origin or turned about any axis is
// cut into the pieces the same run at the origin is cut into, carried there.

#include "tessaly45/family/labelgaps.h"

#include "support/drawing.h"
#include "tessaly45/base/drawingdata.h"
#include "tessaly45/family/fakelabels.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/run/segment.h"
#include "tevbase/dependents.h"
#include "zk/db/arc.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/curve3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "support/generated.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace family_labelgapsplaced_test {

namespace {

// A piece as its ends and its middle.
struct Piece {
    ZkGePoint3d start, middle, end;
};

ZkGePoint3d carried(const ZkGeMatrix3d& xform, const ZkGePoint3d& p) {
    ZkGePoint3d q = p;
    return q.transformBy(xform);
}

// A run in a drawing, with label curves following it through the drawing's dependency service,
// answered by the fake (installed for the test, the old answers put back). The labels are the
// ring block of radius 1 (scaled by the style) or a text label 2 wide and 1 high.
class PlacedLabels {
public:
    PlacedLabels() {
        previous = tevbLabelCurveAccess();
        tevbSetLabelCurveAccess(&fake);
        block = drawing.addBlock("LABEL_RING");
        drawing.appendToBlock(block,
                              new ZkDbCircle(ZkGePoint3d::kOrigin, ZkGeVector3d::kZAxis, 1.0));
    }
    ~PlacedLabels() { tevbSetLabelCurveAccess(previous); }

    // A run along the curve (up: the curve's plane normal for an arc, else up).
    ZkDbObjectId addRun(const ZkGeCurve3d& path, const ZkGeVector3d& up) {
        auto* run = new TevbDbSegment;
        std::unique_ptr<ZkGeCurve3d> curve = path.copy();
        EXPECT_EQ(run->getCurveSweep()->setPathFromCurve(curve, up), Zkad::eOk);
        return drawing.appendToModelSpace(run);
    }

    // A label on member with one node placed by the matrix.
    void addLabel(const ZkDbObjectId& member, const ZkGeMatrix3d& node, bool ring, double scale) {
        const ZkDbObjectId id =
            drawing.appendToModelSpace(new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(0, 1, 0)));
        EXPECT_EQ(tevbDrawingPart<TevDependencyService>(drawing.get())->addDependent(member, id),
                  Zkad::eOk);
        FakeLabel& label = fake.labels[id];
        if (ring) label.style.blockId = block;
        label.style.scale = ZkGeScale3d(scale);
        label.box.set(ZkGePoint3d(-1, -0.5, 0), ZkGeVector3d(2, 0, 0), ZkGeVector3d(0, 1, 0),
                      ZkGeVector3d(0, 0, 0.5));
        label.nodes.push_back(node);
    }

    std::vector<Piece> cut(const ZkDbObjectId& member, bool endGap) {
        ZkDbObjectPointer<ZkDbObject> object(member, ZkDb::kForRead);
        std::vector<std::unique_ptr<ZkGeCurve3d>> pieces;
        EXPECT_EQ(tevbCutCurvesAtLabels(nullptr, object.object(), pieces, false, endGap, false),
                  Zkad::eOk);
        std::vector<Piece> out;
        for (const auto& piece : pieces) {
            ZkGeInterval range;
            piece->getInterval(range);
            out.push_back({piece->evalPoint(range.lowerBound()),
                           piece->evalPoint((range.lowerBound() + range.upperBound()) / 2),
                           piece->evalPoint(range.upperBound())});
        }
        return out;
    }

    TestDrawing drawing;
    FakeLabelCurves fake;
    const TevbLabelCurveAccess* previous = nullptr;
    ZkDbObjectId block;
};

// The largest coordinate of the pieces: what their rounding follows.
double largestCoordinate(const std::vector<Piece>& pieces) {
    double m = 1.0;
    for (const Piece& p : pieces)
        for (const ZkGePoint3d& q : {p.start, p.middle, p.end})
            m = std::max({m, std::fabs(q.x), std::fabs(q.y), std::fabs(q.z)});
    return m;
}

// got holds the pieces of want carried by the placement, in order, each within a tolerance of
// the rounding of the coordinates at the placement.
::testing::AssertionResult sameCarried(const std::vector<Piece>& got,
                                       const std::vector<Piece>& want, const ZkGeMatrix3d& xform) {
    if (got.size() != want.size())
        return ::testing::AssertionFailure()
               << got.size() << " pieces where " << want.size() << " are carried";
    const double tol = 1e-8 + 1e-13 * largestCoordinate(got);
    for (size_t i = 0; i < got.size(); ++i) {
        const Piece& g = got[i];
        const Piece& w = want[i];
        const double off = std::max({g.start.distanceTo(carried(xform, w.start)),
                                     g.middle.distanceTo(carried(xform, w.middle)),
                                     g.end.distanceTo(carried(xform, w.end))});
        if (off > tol)
            return ::testing::AssertionFailure()
                   << "piece " << i << " lies " << off << " off the carried piece";
    }
    return ::testing::AssertionSuccess();
}

double length(const Piece& p) {
    return p.start.distanceTo(p.end);
}

} // namespace

// A duct 60 long with a ring label (radius 4) at its middle, placed at (1e6,-7e5) and turned
// 0.62, keeps the 2 pieces 26 long that it has at the origin, in the plan of its 2-line display
// (the end-gap variant) and outside it.
TEST(LabelGapsPlaced, ABlockLabelFarFromTheOriginCutsTheGapItCutsAtTheOrigin) {
    const ZkGeMatrix3d far = ZkGeMatrix3d::translation(ZkGeVector3d(1e6, -7e5, 0)) *
                             ZkGeMatrix3d::rotation(0.62, ZkGeVector3d::kZAxis);
    for (bool endGap : {true, false}) {
        SCOPED_TRACE(endGap ? "end-gap variant" : "whole path");
        PlacedLabels at;
        const ZkDbObjectId origin = at.addRun(
            ZkGeLineSeg3d(ZkGePoint3d(0, 0, 0), ZkGePoint3d(60, 0, 0)), ZkGeVector3d::kZAxis);
        at.addLabel(origin, ZkGeMatrix3d::translation(ZkGeVector3d(30, 0, 0)), true, 4.0);
        const std::vector<Piece> want = at.cut(origin, endGap);
        ASSERT_EQ(want.size(), 2u);
        EXPECT_NEAR(length(want[0]), 26.0, 1e-9);
        EXPECT_NEAR(length(want[1]), 26.0, 1e-9);

        PlacedLabels there;
        const ZkDbObjectId placed = there.addRun(
            ZkGeLineSeg3d(carried(far, ZkGePoint3d(0, 0, 0)), carried(far, ZkGePoint3d(60, 0, 0))),
            ZkGeVector3d::kZAxis);
        there.addLabel(placed, far * ZkGeMatrix3d::translation(ZkGeVector3d(30, 0, 0)), true, 4.0);
        EXPECT_TRUE(sameCarried(there.cut(placed, endGap), want, far));
    }
}

namespace {

// A run whose split finds none of the points on its path (as when they all fall in an end gap)
// and hands the path back whole, as the member's split does then.
class UncutRun : public TevbDbSegment {
public:
    Zkad::ErrorStatus
    splitCurveAtPoints(const std::vector<ZkGePoint3d>&,
                       std::vector<std::unique_ptr<ZkGeCurve3d>>& curves) override {
        std::unique_ptr<ZkGeCurve3d> path = getPathCurve();
        if (!path) return Zkad::eInvalidInput;
        curves.push_back(std::move(path));
        return Zkad::eOk;
    }
};

} // namespace

// A path the split hands back uncut still stands for the member's lines: it is drawn whole, not
// dropped for passing through the label's middle. A label exactly as long as the run, whose
// crossings fall on the run's ends, still hides it.
TEST(LabelGapsPlaced, APathTheSplitHandsBackUncutIsDrawnWhole) {
    PlacedLabels at;
    const ZkDbObjectId uncut = at.drawing.appendToModelSpace(new UncutRun);
    at.addLabel(uncut, ZkGeMatrix3d::translation(ZkGeVector3d(5, 0, 0)), true, 1.0);
    const std::vector<Piece> pieces = at.cut(uncut, true);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_NEAR(pieces[0].start.distanceTo(ZkGePoint3d(0, 0, 0)), 0.0, 1e-9);
    EXPECT_NEAR(pieces[0].end.distanceTo(ZkGePoint3d(10, 0, 0)), 0.0, 1e-9);

    const ZkDbObjectId covered =
        at.addRun(ZkGeLineSeg3d(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0)), ZkGeVector3d::kZAxis);
    at.addLabel(covered, ZkGeMatrix3d::translation(ZkGeVector3d(5, 0, 0)), true, 5.0);
    EXPECT_TRUE(at.cut(covered, false).empty());
}

// Properties over generated placements: a run (a line, or an arc turning either way) with a
// ring label on it, cut at the origin and cut where the placement carries it (moved out to 1e7,
// turned about any axis), gives the same pieces carried there. Round values come as often as
// random ones.
namespace {

rc::Gen<ZkGeVector3d> axis() {
    const double s = 1 / std::sqrt(3.0);
    const std::vector<ZkGeVector3d> rounds{ZkGeVector3d::kZAxis, -ZkGeVector3d::kZAxis,
                                           ZkGeVector3d::kXAxis, ZkGeVector3d::kYAxis,
                                           ZkGeVector3d(s, -s, s)};
    return roundOrAnyDirection(rounds);
}

// The run at the origin: a line along +X from the origin, or an arc about the origin in the XY
// plane from +X, turning counter-clockwise (normal +Z) or clockwise (normal -Z); the label at a
// share of the way along, its ring's radius small against the run.
struct Labelled {
    bool arc = false;
    double length = 60.0; // of the line; the radius of the arc
    double angle = 1.0;   // of the arc
    bool clockwise = false;
    double along = 0.5;
    double ring = 4.0;
    ZkGeMatrix3d xform;
    std::string describe;

    std::unique_ptr<ZkGeCurve3d> path() const {
        if (!arc)
            return std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d::kOrigin, ZkGePoint3d(length, 0, 0));
        const ZkGeVector3d normal = clockwise ? -ZkGeVector3d::kZAxis : ZkGeVector3d::kZAxis;
        return std::make_unique<ZkGeCircArc3d>(ZkGePoint3d::kOrigin, normal, ZkGeVector3d::kXAxis,
                                               length, 0.0, angle);
    }
    ZkGePoint3d labelPoint() const {
        if (!arc) return ZkGePoint3d(length * along, 0, 0);
        const double a = angle * along * (clockwise ? -1 : 1);
        return ZkGePoint3d(length * std::cos(a), length * std::sin(a), 0);
    }
};

rc::Gen<Labelled> labelled() {
    return rc::gen::apply(
        [](bool arc, double length, double angle, bool clockwise, double along, double ring,
           double x, double y, double z, const ZkGeVector3d& turnAxis, double turn) {
            Labelled l;
            l.arc = arc;
            l.length = length;
            l.angle = angle;
            l.clockwise = clockwise;
            l.along = along;
            // The ring stays well inside the run: a tenth of its length, half an arc's radius.
            const double runLength = arc ? length * angle : length;
            l.ring = ring * std::min(0.1 * runLength, arc ? length / 2 : runLength);
            l.xform = ZkGeMatrix3d::translation(ZkGeVector3d(x, y, z)) *
                      ZkGeMatrix3d::rotation(turn, turnAxis);
            std::ostringstream out;
            out.precision(17);
            out << (arc ? (clockwise ? "clockwise arc, radius " : "arc, radius ") : "line, length ")
                << length << (arc ? ", angle " + std::to_string(angle) : "") << "; label at "
                << along << ", ring " << l.ring << "; moved to (" << x << ", " << y << ", " << z
                << "), turned " << turn << " about (" << turnAxis.x << ", " << turnAxis.y << ", "
                << turnAxis.z << ")";
            l.describe = out.str();
            return l;
        },
        rc::gen::arbitrary<bool>(), roundOr({10, 60, 100, 1000}, between(10, 1000, true)),
        roundOr({0.5, 1, M_PI / 2, M_PI, 3 * M_PI / 2}, between(0.2, 6)),
        rc::gen::arbitrary<bool>(), roundOr({0.5, 0.25, 0.75}, between(0.2, 0.8)),
        roundOr({1.0, 0.5, 0.25}, between(0.05, 1)), coordinate(1e7), coordinate(1e7),
        coordinate(1e7), axis(),
        roundOr({0.0, 0.62, M_PI / 2, M_PI, -M_PI / 2}, between(-M_PI, M_PI)));
}

} // namespace

RC_GTEST_PROP(LabelGapsPlaced, ARingLabelCutsTheCanonicalPiecesCarriedToThePlacement, ()) {
    const Labelled l = *labelled();
    const bool endGap = *rc::gen::arbitrary<bool>();
    RC_LOG() << l.describe << (endGap ? "; end-gap variant" : "");
    const ZkGeVector3d up = ZkGeVector3d::kZAxis;

    PlacedLabels at;
    const ZkDbObjectId origin = at.addRun(*l.path(), up);
    at.addLabel(origin, ZkGeMatrix3d::translation(l.labelPoint().asVector()), true, l.ring);
    const std::vector<Piece> want = at.cut(origin, endGap);
    // The ring inside the run cuts it in two.
    RC_ASSERT(want.size() == 2u);

    PlacedLabels there;
    std::unique_ptr<ZkGeCurve3d> path = l.path();
    path->transformBy(l.xform);
    ZkGeVector3d carriedUp = up;
    carriedUp.transformBy(l.xform);
    const ZkDbObjectId placed = there.addRun(*path, carriedUp);
    there.addLabel(placed, l.xform * ZkGeMatrix3d::translation(l.labelPoint().asVector()), true,
                   l.ring);
    const ::testing::AssertionResult same = sameCarried(there.cut(placed, endGap), want, l.xform);
    RC_LOG() << same.message();
    RC_ASSERT(static_cast<bool>(same));
}

} // namespace family_labelgapsplaced_test
