#include "tessaly45/family/chainframe.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/schematic/schematic.h"
#include "zk/db/object.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/finite.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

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

} // namespace family_chainframe_test
