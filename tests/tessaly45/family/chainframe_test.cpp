#include "tessaly45/family/chainframe.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "support/generated.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/schematic/schematic.h"
#include "zk/db/object.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/finite.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace family_chainframe_test {

namespace {

// The frame of a chain's first curve: a line across the normal lies in the normal's plane, a
// line slanting to the normal turns Z along itself, and an arc starts its X along its start
// tangent about its centre.
TEST(TevbFirstCurveFrame, LinesAndArcsPlaceTheChain) {
    const ZkGeVector3d normal = ZkGeVector3d::kZAxis;
    const ZkGeVector3d slant = ZkGeVector3d(1, 0, 1).normal();
    struct Case {
        const char* name;
        std::shared_ptr<ZkGeCurve3d> curve;
        ZkGePoint3d origin;
        ZkGeVector3d x, z;
    };
    const Case cases[] = {
        {"line across the normal",
         std::make_shared<ZkGeLineSeg3d>(ZkGePoint3d(1, 2, 3), ZkGePoint3d(1, 7, 3)),
         ZkGePoint3d(1, 2, 3), ZkGeVector3d(0, 1, 0), normal},
        {"line slanting to the normal",
         std::make_shared<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(1, 0, 1)),
         ZkGePoint3d(0, 0, 0), slant.perpVector().normal(), slant},
        {"arc",
         std::make_shared<ZkGeCircArc3d>(ZkGePoint3d(5, 5, 0), normal, ZkGeVector3d(1, 0, 0), 2.0,
                                         0.0, 1.5),
         ZkGePoint3d(5, 5, 0), ZkGeVector3d(0, 1, 0), normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkGeMatrix3d frame = tevbFirstCurveFrame(*c.curve, normal);
        EXPECT_TRUE(frame.getCsOrigin().isEqualTo(c.origin));
        EXPECT_TRUE(frame.getCsXAxis().isEqualTo(c.x));
        EXPECT_TRUE(frame.getCsZAxis().isEqualTo(c.z));
    }
}

} // namespace

namespace {

std::unique_ptr<ZkGeCurve3d> firstLine() {
    return std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(1, 2, 3), ZkGePoint3d(6, 2, 3));
}

std::unique_ptr<ZkGeCurve3d> firstArc() {
    return std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(5, 5, 0), ZkGeVector3d::kZAxis,
                                           ZkGeVector3d(1, 0, 0), 2.0, 0.0, 1.5);
}

} // namespace

// The Z axis given apart from the normal stands in the frame of a line across the normal and of
// an arc (a multi-segment chain gives its normal normalised once more), not in that of a line
// whose Z runs along itself.
TEST(TevbFirstCurveFrame, TheZAxisGivenStandsInTheFrame) {
    const ZkGeVector3d normal = ZkGeVector3d::kZAxis;
    const ZkGeVector3d z(0, 0, 2);
    EXPECT_EQ(tevbFirstCurveFrame(*firstLine(), normal, z).getCsZAxis(), z);
    EXPECT_EQ(tevbFirstCurveFrame(*firstArc(), normal, z).getCsZAxis(), z);
    const ZkGeLineSeg3d along(ZkGePoint3d(0, 0, 0), ZkGePoint3d(0, 0, 4));
    EXPECT_EQ(tevbFirstCurveFrame(along, normal, z).getCsZAxis(), normal);
}

// A normal that is not a number places no chain, whether its first curve is a line or an arc:
// the frame is not a number either, the coordinate-system setter refuses it (3) and the member
// stays unplaced.
TEST(TevbPlaceByFirstCurve, ANormalThatIsNotANumberPlacesNoChain) {
    TestDrawing d;
    const ZkGeVector3d nan(0, std::nan(""), 1);
    struct Case {
        const char* name;
        std::unique_ptr<ZkGeCurve3d> (*make)();
    };
    const Case cases[] = {{"line", firstLine}, {"arc", firstArc}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(zkgeUsable(tevbFirstCurveFrame(*c.make(), nan)));

        TevbDbSchematic line;
        std::unique_ptr<ZkGeCurve3d> curve = c.make();
        EXPECT_EQ(line.setPieceCurve(curve, nan, 0), Zkad::eInvalidInput);
        EXPECT_FALSE(line.getImpForRead()->isCoordinateSystemSet());

        TevbDbMultiSegment chain;
        curve = c.make();
        EXPECT_EQ(chain.setSegmentCurve(curve, nan, 0), Zkad::eInvalidInput);
        EXPECT_FALSE(chain.getImpForRead()->isCoordinateSystemSet());
    }
}

namespace {

// Places curve with normal as piece 0 of an empty chain member of the family, open for write in
// a drawing: the setter must refuse and leave the curve with the caller, and the member keep its
// pieces (none), its filed bytes and its unplaced state.
template <class Member, class Set, class Count>
void expectRefusalLeavesTheChain(std::unique_ptr<ZkGeCurve3d> (*make)(),
                                 const ZkGeVector3d& normal, Set set, Count count) {
    TestDrawing d;
    const ZkDbObjectId id = d.appendToModelSpace(new Member);
    ZkDbObjectPointer<Member> m(id, ZkDb::kForWrite);
    ASSERT_TRUE(m);
    const std::vector<uint8_t> before = dwgBytes(*m.object());
    std::unique_ptr<ZkGeCurve3d> curve = make();
    EXPECT_EQ(set(*m.object(), curve, normal), Zkad::eInvalidInput);
    EXPECT_TRUE(curve) << "the refused curve stays the caller's";
    EXPECT_EQ(count(*m.object()), 0);
    EXPECT_FALSE(m->getImpForRead()->isCoordinateSystemSet());
    EXPECT_TRUE(sameDwgBytes(before, dwgBytes(*m.object())));
}

// A way of giving an empty member of the family its first curve, with a normal.
template <class Member> struct FirstCurveSetter {
    const char* name;
    Zkad::ErrorStatus (*set)(Member&, std::unique_ptr<ZkGeCurve3d>&, const ZkGeVector3d&);
};

// A piece or sweep of the kind Path along a copy of curve (curve stays the caller's) whose
// normal holds the number that makes normal unusable: the setters refuse it, a file can still
// hold it, so it is planted through the filer over a marker normal.
template <class Path>
std::unique_ptr<Path> pathAlong(const ZkGeCurve3d& curve, const ZkGeVector3d& normal) {
    constexpr double kMarker = 0.6;
    Path source;
    std::unique_ptr<ZkGeCurve3d> copy = curve.copy();
    EXPECT_EQ(source.setPathFromCurve(copy, ZkGeVector3d::kZAxis), Zkad::eOk);
    EXPECT_EQ(source.setNormal(ZkGeVector3d(0, kMarker, 0.8)), Zkad::eOk);
    double bad = normal.z;
    for (double v : {normal.x, normal.y})
        if (!std::isfinite(v)) bad = v;
    auto path = std::make_unique<Path>();
    readWithDoublesSwapped(source, *path, {{kMarker, bad}});
    EXPECT_FALSE(zkgeUsable(path->getNormal()));
    return path;
}

} // namespace

// A first curve whose normal the placement refuses (not a number, or infinite) leaves an empty
// chain as it was: no piece is added before the refusal, on a schematic line as on a
// multi-segment chain, whether the curve is set, or comes with a piece or a sweep appended
// (or inserted) whose path is written back.
TEST(TevbPlaceByFirstCurve, ARefusedFirstCurveLeavesTheChainAsItWas) {
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    struct Normal {
        const char* name;
        ZkGeVector3d normal;
    };
    const Normal normals[] = {{"not a number", ZkGeVector3d(0, nan, 1)},
                              {"infinite", ZkGeVector3d(inf, 0, 1)}};
    struct Curve {
        const char* name;
        std::unique_ptr<ZkGeCurve3d> (*make)();
    };
    const Curve curves[] = {{"line", firstLine}, {"arc", firstArc}};
    const FirstCurveSetter<TevbDbSchematic> lineSetters[] = {
        {"schematic line, the curve set",
         [](TevbDbSchematic& line, std::unique_ptr<ZkGeCurve3d>& curve,
            const ZkGeVector3d& normal) { return line.setPieceCurve(curve, normal, 0); }},
        {"schematic line, a piece appended",
         [](TevbDbSchematic& line, std::unique_ptr<ZkGeCurve3d>& curve,
            const ZkGeVector3d& normal) {
             return line.appendPiece(*pathAlong<TevbGeCurve>(*curve, normal));
         }},
    };
    const FirstCurveSetter<TevbDbMultiSegment> chainSetters[] = {
        {"multi-segment chain, the curve set",
         [](TevbDbMultiSegment& chain, std::unique_ptr<ZkGeCurve3d>& curve,
            const ZkGeVector3d& up) { return chain.setSegmentCurve(curve, up, 0); }},
        {"multi-segment chain, a sweep appended",
         [](TevbDbMultiSegment& chain, std::unique_ptr<ZkGeCurve3d>& curve,
            const ZkGeVector3d& up) {
             return chain.appendSegment(pathAlong<TevbGeCurveSweep>(*curve, up));
         }},
        {"multi-segment chain, a sweep inserted",
         [](TevbDbMultiSegment& chain, std::unique_ptr<ZkGeCurve3d>& curve,
            const ZkGeVector3d& up) {
             return chain.insertSegment(0, pathAlong<TevbGeCurveSweep>(*curve, up));
         }},
    };
    const auto pieces = [](const TevbDbSchematic& line) { return line.getPieceCount(); };
    const auto segments = [](const TevbDbMultiSegment& chain) { return chain.getSegmentCount(); };
    for (const Normal& n : normals) {
        for (const Curve& c : curves) {
            SCOPED_TRACE(std::string(n.name) + " normal, " + c.name);
            for (const auto& s : lineSetters) {
                SCOPED_TRACE(s.name);
                expectRefusalLeavesTheChain<TevbDbSchematic>(c.make, n.normal, s.set, pieces);
            }
            for (const auto& s : chainSetters) {
                SCOPED_TRACE(s.name);
                expectRefusalLeavesTheChain<TevbDbMultiSegment>(c.make, n.normal, s.set, segments);
            }
        }
    }
}

namespace {

// The plane's X and Y axes across normal.
struct PlaneAxes {
    ZkGeVector3d x, y;
};
PlaneAxes axesAcross(const ZkGeVector3d& normal) {
    const ZkGeVector3d x = normal.perpVector().normal();
    return {x, normal.crossProduct(x).normal()};
}

// An arc drawn through three points on the plane through `at` across `normal`: from `at`,
// heading along the plane's X axis, turning left with radius r by angle. Far out its plane, as
// the three points give it, leans out of the normal's by the points' rounding over its size.
std::unique_ptr<ZkGeCurve3d>
arcThroughThreePoints(const ZkGePoint3d& at, const ZkGeVector3d& normal, double r, double angle) {
    const PlaneAxes p = axesAcross(normal);
    const ZkGePoint3d centre = at + r * p.y;
    auto onArc = [&](double t) { return centre - r * std::cos(t) * p.y + r * std::sin(t) * p.x; };
    auto arc = std::make_unique<ZkGeCircArc3d>();
    ZkGe::ErrorCondition error = ZkGe::kOk;
    arc->set(onArc(0.0), onArc(angle / 2), onArc(angle), error);
    EXPECT_EQ(error, ZkGe::kOk);
    return arc;
}

// A line drawn on the same plane from `at`, of the given length.
std::unique_ptr<ZkGeCurve3d> lineOnThePlane(const ZkGePoint3d& at, const ZkGeVector3d& normal,
                                            double length) {
    const PlaneAxes p = axesAcross(normal);
    return std::make_unique<ZkGeLineSeg3d>(at, at + length * (0.8 * p.x + 0.6 * p.y));
}

// The unit tangent at the start of a curve.
ZkGeVector3d startTangent(const ZkGeCurve3d& curve) {
    ZkGeInterval iv;
    curve.getInterval(iv);
    return curve.firstDeriv(iv.lowerBound()).normal();
}

// A way a user gives an empty member of a chain family its first curve, with an up vector (a
// normal), in a drawing: the status, and the member's frame. Some ways take the curve as it is
// given, one (a sweep) makes its own path from the curve across the up vector.
struct FirstCurveWay {
    const char* name;
    bool takesTheCurveAsGiven;
    Zkad::ErrorStatus (*place)(TestDrawing&, std::unique_ptr<ZkGeCurve3d>, const ZkGeVector3d&,
                               ZkGeMatrix3d&);
};

template <class Member, class Append>
Zkad::ErrorStatus placeFirst(TestDrawing& d, const ZkGeVector3d& up, ZkGeMatrix3d& frame,
                             Append append) {
    const ZkDbObjectId id = d.appendToModelSpace(new Member);
    ZkDbObjectPointer<Member> m(id, ZkDb::kForWrite);
    if (!m) return Zkad::eWasNotOpen;
    const Zkad::ErrorStatus es = append(*m.object(), up);
    EXPECT_EQ(m->getImpForRead()->isCoordinateSystemSet(), es == Zkad::eOk);
    frame = m->getImpForRead()->coordSystem();
    return es;
}

const FirstCurveWay kFirstCurveWays[] = {
    {"multi-segment chain, a curve appended", true,
     [](TestDrawing& d, std::unique_ptr<ZkGeCurve3d> curve, const ZkGeVector3d& up,
        ZkGeMatrix3d& frame) {
         return placeFirst<TevbDbMultiSegment>(
             d, up, frame, [&](auto& m, const auto& n) { return m.appendCurveSegment(curve, n); });
     }},
    {"flexible duct, a curve appended", true,
     [](TestDrawing& d, std::unique_ptr<ZkGeCurve3d> curve, const ZkGeVector3d& up,
        ZkGeMatrix3d& frame) {
         return placeFirst<TevbDbDuctFlex>(
             d, up, frame, [&](auto& m, const auto& n) { return m.appendCurveSegment(curve, n); });
     }},
    {"flexible duct, a sweep appended", false,
     [](TestDrawing& d, std::unique_ptr<ZkGeCurve3d> curve, const ZkGeVector3d& up,
        ZkGeMatrix3d& frame) {
         return placeFirst<TevbDbDuctFlex>(d, up, frame, [&](auto& m, const auto& n) {
             auto sweep = std::make_unique<TevbGeCurveSweep>();
             EXPECT_EQ(sweep->setPathFromCurve(curve, n), Zkad::eOk);
             return m.appendSegment(std::move(sweep));
         });
     }},
    {"schematic line, a curve appended", true,
     [](TestDrawing& d, std::unique_ptr<ZkGeCurve3d> curve, const ZkGeVector3d& up,
        ZkGeMatrix3d& frame) {
         return placeFirst<TevbDbSchematic>(
             d, up, frame, [&](auto& m, const auto& n) { return m.appendPieceCurve(curve, n); });
     }},
};

} // namespace

// A small first arc drawn far out through three points, or a short first line, with its plane's
// normal as up vector, places the chain: its frame stands at the arc's centre (the line's
// start), Z along the normal and X along the curve's start tangent as far as the rounding of its
// points lets it. Far out on a tilted plane that tangent leans out of the normal's plane by more
// than the frame's square test allows (on the XY plane three points give the plane exactly).
TEST(TevbPlaceByFirstCurve, ASmallFirstCurveFarOutPlacesTheChain) {
    const ZkGeVector3d tilted = ZkGeVector3d(0.3, -0.4, 0.87).normal();
    struct Case {
        const char* name;
        std::unique_ptr<ZkGeCurve3d> curve;
        ZkGeVector3d normal;
        bool leansOut; // the tangent, as the points give it, fails the square test
    };
    Case cases[] = {
        {"an arc at the origin, tilted", arcThroughThreePoints({0, 0, 0}, tilted, 1.0, 1.0), tilted,
         false},
        {"an arc three million out, tilted",
         arcThroughThreePoints({3e6, -2e6, 1e6}, tilted, 1.0, 1.0), tilted, true},
        {"an arc ten million out, tilted",
         arcThroughThreePoints({1e7, 9e6, -8e6}, tilted, 0.5, 0.4), tilted, true},
        {"an arc ten million out, on XY",
         arcThroughThreePoints({1e7, 1e7, 0}, ZkGeVector3d::kZAxis, 0.5, 0.4), ZkGeVector3d::kZAxis,
         false},
        {"a line ten million out, tilted", lineOnThePlane({-1e7, 1e7, 1e7}, tilted, 0.5), tilted,
         true},
        {"a line ten million out the other way, tilted",
         lineOnThePlane({1e7, 9e6, -8e6}, tilted, 1.0), tilted, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkGeVector3d t = startTangent(*c.curve);
        EXPECT_EQ(c.leansOut, !t.isPerpendicularTo(c.normal));
        const bool arc = c.curve->type() == ZkGe::kCircArc3d;
        const ZkGePoint3d origin = arc ? static_cast<const ZkGeCircArc3d&>(*c.curve).center()
                                       : static_cast<const ZkGeLineSeg3d&>(*c.curve).startPoint();
        for (const FirstCurveWay& way : kFirstCurveWays) {
            SCOPED_TRACE(way.name);
            TestDrawing d;
            ZkGeMatrix3d frame;
            EXPECT_EQ(way.place(d, c.curve->copy(), c.normal, frame), Zkad::eOk);
            EXPECT_LT(frame.getCsOrigin().distanceTo(origin), 1e-6);
            // A sweep's path keeps the arc's own normal, which leans as its tangent does.
            const double zTol = way.takesTheCurveAsGiven ? 1e-12 : 1e-7;
            EXPECT_LT((frame.getCsZAxis().normal() - c.normal).length(), zTol);
            EXPECT_LT((frame.getCsXAxis().normal() - t).length(), 1e-6);
        }
    }
}

// A first arc whose tangent leans really out of the normal's plane (an up vector a tenth or a
// thousandth of a radian off its own normal) still places no chain where the curve is taken as
// given: the frame is not square.
TEST(TevbPlaceByFirstCurve, AFirstArcOutOfTheNormalsPlaneIsStillRefused) {
    // The arcs start heading along the plane's X axis: the up vectors lean towards it.
    const ZkGeVector3d x = axesAcross(ZkGeVector3d::kZAxis).x;
    for (const ZkGePoint3d& at : {ZkGePoint3d(0, 0, 0), ZkGePoint3d(1e7, 1e7, 0)}) {
        for (double lean : {0.1, 1e-3}) {
            const ZkGeVector3d up = (ZkGeVector3d::kZAxis + lean * x).normal();
            SCOPED_TRACE(testing::Message() << at.x << " out, up leaning " << lean);
            const std::unique_ptr<ZkGeCurve3d> arc =
                arcThroughThreePoints(at, ZkGeVector3d::kZAxis, 1.0, 1.0);
            for (const FirstCurveWay& way : kFirstCurveWays) {
                if (!way.takesTheCurveAsGiven) continue;
                SCOPED_TRACE(way.name);
                TestDrawing d;
                ZkGeMatrix3d frame;
                EXPECT_EQ(way.place(d, arc->copy(), up, frame), Zkad::eInvalidInput);
            }
        }
    }
}

// Near the origin the first curve's frame is the one chains have always been placed by, to the
// bit: a tangent the square test passes is kept as it is, though on a tilted plane it leans out
// of it by a rounding (whose removal would change its bits).
TEST(TevbFirstCurveFrame, FramesNearTheOriginKeepTheirBits) {
    const ZkGeVector3d tilted = ZkGeVector3d(0.3, -0.4, 0.87).normal();
    struct Case {
        const char* name;
        std::unique_ptr<ZkGeCurve3d> curve;
        double entries[3][4]; // the frame's rows: X, Y, Z and origin components
    };
    Case cases[] = {
        {"arc",
         arcThroughThreePoints({123.4, -56.7, 89.1}, tilted, 3.0, 1.1),
         {{0x1.999999999996cp-1, -0x1.0a58c0418290ep-1, 0x1.322546ea32024p-2, 0x1.e75b8518108a2p+6},
          {0x1.333333333337p-1, 0x1.6321005758b77p-1, -0x1.9831b3e2ed586p-2, -0x1.b4f40d958170cp+5},
          {0x1.c1fffffffffffp-48, 0x1.fe3e20dba8ae7p-2, 0x1.bbe9406d2ee9bp-1,
           0x1.6a6120c8f9608p+6}}},
        {"another arc",
         arcThroughThreePoints({-710.5, 402.25, 333.0}, tilted, 7.5, 2.0),
         {{0x1.99999999999afp-1, -0x1.0a58c04182897p-1, 0x1.322546ea32024p-2,
           -0x1.653366687ad4cp+9},
          {0x1.3333333333316p-1, 0x1.6321005758bd1p-1, -0x1.9831b3e2ed586p-2, 0x1.9773bbc1478ccp+8},
          {-0x1.84p-48, 0x1.fe3e20dba8ae6p-2, 0x1.bbe9406d2ee9bp-1, 0x1.50bcb47d9bdc4p+8}}},
        {"line",
         lineOnThePlane({123.4, -56.7, 89.1}, tilted, 6.5),
         {{0x1.4fbe7573f2b3dp-2, -0x1.cad65c5d5e32cp-1, 0x1.322546ea32024p-2, 0x1.ed9999999999ap+6},
          {0x1.cad65c5d5e32ap-1, 0x1.8f21ec9ca10e4p-3, -0x1.9831b3e2ed586p-2,
           -0x1.c59999999999ap+5},
          {0x1.322546ea32029p-2, 0x1.9831b3e2ed585p-2, 0x1.bbe9406d2ee9bp-1,
           0x1.6466666666666p+6}}},
        {"another line",
         lineOnThePlane({-710.5, 402.25, 333.0}, tilted, 6.5),
         {{0x1.4fbe7573f2b2ap-2, -0x1.cad65c5d5e32fp-1, 0x1.322546ea32024p-2, -0x1.634p+9},
          {0x1.cad65c5d5e333p-1, 0x1.8f21ec9ca10cfp-3, -0x1.9831b3e2ed586p-2, 0x1.924p+8},
          {0x1.322546ea32015p-2, 0x1.9831b3e2ed582p-2, 0x1.bbe9406d2ee9bp-1, 0x1.4dp+8}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkGeVector3d t = startTangent(*c.curve);
        const double lean = t.dotProduct(tilted);
        EXPECT_NE(lean, 0.0);
        EXPECT_NE((t - tilted * lean).normal(), t)
            << "taking the tangent square would change its bits";
        const ZkGeMatrix3d frame = tevbFirstCurveFrame(*c.curve, tilted, tilted.normal());
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(frame.entry[i][j], c.entries[i][j]) << "row " << i << ", column " << j;
    }
}

namespace {

// A first curve a user draws on any plane out to reach: an arc through three points of any
// radius turning by any angle short of a half turn, or a line of any length.
struct DrawnFirstCurve {
    std::unique_ptr<ZkGeCurve3d> curve;
    ZkGeVector3d normal;
};
DrawnFirstCurve anyFirstCurve(double reach) {
    const ZkGePoint3d at(*coordinate(reach), *coordinate(reach), *coordinate(reach));
    const ZkGeVector3d normal = *planeNormal();
    const double size = *roundOr({1.0, 5.0, 50.0}, between(0.5, 500, true));
    if (*rc::gen::arbitrary<bool>()) return {lineOnThePlane(at, normal, size), normal};
    const double angle = *roundOr({M_PI / 2, M_PI / 4}, between(0.2, 3.0));
    return {arcThroughThreePoints(at, normal, size, angle), normal};
}

} // namespace

// Any first line or arc drawn with its plane's normal as up vector, out to ten million, places
// a multi-segment chain and a schematic line: Z along the normal, X along the curve's start
// tangent as far as its points' rounding lets it.
RC_GTEST_PROP(TevbPlaceByFirstCurve, AnyFirstCurveOnItsPlanePlacesTheChain, ()) {
    const DrawnFirstCurve c = anyFirstCurve(1e7);
    const ZkGeVector3d t = startTangent(*c.curve);
    for (const FirstCurveWay& way : kFirstCurveWays) {
        TestDrawing d;
        ZkGeMatrix3d frame;
        RC_ASSERT(way.place(d, c.curve->copy(), c.normal, frame) == Zkad::eOk);
        const double zTol = way.takesTheCurveAsGiven ? 1e-12 : 1e-6;
        RC_ASSERT((frame.getCsZAxis().normal() - c.normal).length() < zTol);
        RC_ASSERT((frame.getCsXAxis().normal() - t).length() < 1e-6);
    }
}

// Near the origin (out to a thousand) the frame is, to the bit, the one taken straight from
// the curve's start tangent, which the square test passes there.
RC_GTEST_PROP(TevbFirstCurveFrame, NearTheOriginTheFrameIsTheTangentsToTheBit, ()) {
    const DrawnFirstCurve c = anyFirstCurve(1e3);
    const ZkGeVector3d t = startTangent(*c.curve);
    RC_PRE(t.isPerpendicularTo(c.normal));
    const bool arc = c.curve->type() == ZkGe::kCircArc3d;
    const ZkGePoint3d origin = arc ? static_cast<const ZkGeCircArc3d&>(*c.curve).center()
                                   : static_cast<const ZkGeLineSeg3d&>(*c.curve).startPoint();
    ZkGeMatrix3d straight;
    straight.setCoordSystem(origin, t, c.normal.crossProduct(t).normal(), c.normal.normal());
    const ZkGeMatrix3d frame = tevbFirstCurveFrame(*c.curve, c.normal, c.normal.normal());
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            RC_ASSERT(frame.entry[i][j] == straight.entry[i][j]);
}

} // namespace family_chainframe_test
