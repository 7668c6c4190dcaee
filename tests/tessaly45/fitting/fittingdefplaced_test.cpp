// A fitting definition made from an elbow's curves (a line, an arc turning either way, a line)
// anywhere in the drawing, turned about its up direction: its connections are the elbow's two
// outer ends, the lines' inner ends are cut square where they meet the arc, and every answer is
// the answer of the elbow made at the origin carried there.
#include "tessaly45/fitting/fittingdef.h"

#include "support/drawing.h"
#include "support/generated.h"
#include "tessaly45/geometry/curvesweep.h"
#include "zk/db/database.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fitting_fittingdefplaced_test {

namespace {

constexpr double kPi = M_PI;

// What a definition answers, carried into drawing coordinates.
struct Seen {
    int32_t connections = 0;
    ZkGePoint3d first, second;
    bool firstLineEndCut = false, lastLineStartCut = false, arcCut = false;
    ZkGeVector3d firstLineEndNormal, lastLineStartNormal;
    bool arcReversed = false;
};

// The elbow: a line 4 long along +X to the origin's right, then an arc of radius 2 turning by
// `turn` (left about +Z, or right), then a line 4 long along the arc's end; all carried by place.
Seen makeAndRead(const ZkGeMatrix3d& place, bool right, double turn) {
    TestDrawing d;
    TevbDictFittingDef dict(d.get());
    auto* made = new TevbDbFittingDef;
    ZkDbObjectId id;
    EXPECT_EQ(dict.add("Elbow", made, id), Zkad::eOk);
    made->close();
    const ZkGeVector3d up = place * ZkGeVector3d::kZAxis;
    const ZkGeVector3d n = right ? -ZkGeVector3d::kZAxis : ZkGeVector3d::kZAxis;
    const ZkGePoint3d p1(4, 0, 0);
    const ZkGePoint3d centre = p1 + n.crossProduct(ZkGeVector3d::kXAxis) * 2.0;
    ZkGeCircArc3d arc(centre, n, p1 - centre, 2.0, 0.0, turn);
    ZkGeInterval range;
    arc.getInterval(range);
    const ZkGePoint3d p2 = arc.evalPoint(range.upperBound());
    const ZkGePoint3d p3 = p2 + arc.firstDeriv(range.upperBound()).normal() * 4.0;
    std::vector<std::unique_ptr<ZkGeCurve3d>> curves;
    curves.push_back(std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), p1));
    curves.push_back(std::make_unique<ZkGeCircArc3d>(arc));
    curves.push_back(std::make_unique<ZkGeLineSeg3d>(p2, p3));
    {
        ZkDbObjectPointer<TevbDbFittingDef> def(id, ZkDb::kForWrite);
        for (std::unique_ptr<ZkGeCurve3d>& c : curves) {
            c->transformBy(place);
            EXPECT_EQ(def->appendSegmentFromCurve(c, up), Zkad::eOk);
        }
    }
    Seen seen;
    ZkDbObjectPointer<TevbDbFittingDef> open(id, ZkDb::kForRead);
    const TevbDbFittingDef* def = open.object();
    std::vector<int32_t> numbers;
    def->getConnectionNumbers(numbers);
    seen.connections = static_cast<int32_t>(numbers.size());
    // The connections are answered in the definition's coordinates: carried into the drawing's.
    ZkGeMatrix3d frame;
    def->getFrame(frame);
    def->getConnectionPoint(1, seen.first);
    def->getConnectionPoint(2, seen.second);
    seen.first.transformBy(frame);
    seen.second.transformBy(frame);
    const TevbGeCurveSweep* a = def->getSegment(0);
    const TevbGeCurveSweep* b = def->getSegment(1);
    const TevbGeCurveSweep* c = def->getSegment(2);
    EXPECT_TRUE(a && b && c);
    if (!a || !b || !c) return seen;
    seen.firstLineEndCut = a->isEndCut();
    seen.lastLineStartCut = c->isStartCut();
    seen.arcCut = b->isStartCut() || b->isEndCut();
    seen.firstLineEndNormal = frame * a->getEndCutNormal();
    seen.lastLineStartNormal = frame * c->getStartCutNormal();
    seen.arcReversed = b->isReversed();
    return seen;
}

std::string text(const ZkGePoint3d& p) {
    std::ostringstream out;
    out.precision(17);
    out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return out.str();
}

// What the elbow placed answers against the one at the origin carried there (the reference
// first: two connections, both inner line ends cut).
::testing::AssertionResult answersAsCarried(const ZkGeMatrix3d& place, bool right, double turn) {
    const Seen ref = makeAndRead(ZkGeMatrix3d::kIdentity, right, turn);
    if (ref.connections != 2 || !ref.firstLineEndCut || !ref.lastLineStartCut)
        return ::testing::AssertionFailure() << "the reference shows no elbow";
    const Seen got = makeAndRead(place, right, turn);
    ZkGePoint3d origin;
    ZkGeVector3d x, y, z;
    place.getCoordSystem(origin, x, y, z);
    const double tol =
        1e-9 * std::max({1.0, std::fabs(origin.x), std::fabs(origin.y), std::fabs(origin.z)});
    const ZkGeTol points(tol, tol), vectors(1e-9, 1e-9);
    if (got.connections != 2)
        return ::testing::AssertionFailure() << got.connections << " connections";
    if (!got.first.isEqualTo(place * ref.first, points) ||
        !got.second.isEqualTo(place * ref.second, points))
        return ::testing::AssertionFailure()
               << "connections at " << text(got.first) << " and " << text(got.second) << " where "
               << text(place * ref.first) << " and " << text(place * ref.second);
    if (got.firstLineEndCut != ref.firstLineEndCut ||
        got.lastLineStartCut != ref.lastLineStartCut || got.arcCut != ref.arcCut ||
        got.arcReversed != ref.arcReversed)
        return ::testing::AssertionFailure() << "cut or reversed flags differ";
    if (!got.firstLineEndNormal.isEqualTo(place * ref.firstLineEndNormal, vectors) ||
        !got.lastLineStartNormal.isEqualTo(place * ref.lastLineStartNormal, vectors))
        return ::testing::AssertionFailure() << "cut normals differ";
    return ::testing::AssertionSuccess();
}

ZkGeMatrix3d placedAt(const ZkGePoint3d& at, double angle, bool upsideDown) {
    ZkGeMatrix3d turn = ZkGeMatrix3d::rotation(angle, ZkGeVector3d::kZAxis);
    if (upsideDown) turn = ZkGeMatrix3d::rotation(kPi, ZkGeVector3d::kXAxis) * turn;
    return ZkGeMatrix3d::translation(at.asVector()) * turn;
}

} // namespace

TEST(FittingDefinitionPlaced, AnElbowAnswersAsTheOneAtTheOriginCarriedThere) {
    struct Row {
        ZkGePoint3d at;
        double angle;
        bool upsideDown;
    } rows[] = {{{0, 0, 0}, 0.0, false},
                {{5000, 3000, 0}, 0.7, false},
                {{5000, 3000, 0}, 0.7, true},
                {{1e6, -2e6, 7}, kPi / 2, false},
                {{1e6, -2e6, 7}, -2.5, true}};
    for (const Row& r : rows)
        for (bool right : {false, true})
            for (double turn : {kPi / 2, kPi / 4}) {
                SCOPED_TRACE(::testing::Message() << text(r.at) << " turned " << r.angle
                                                  << (r.upsideDown ? " upside down" : "")
                                                  << (right ? " right " : " left ") << turn);
                EXPECT_TRUE(answersAsCarried(placedAt(r.at, r.angle, r.upsideDown), right, turn));
            }
}

RC_GTEST_PROP(FittingDefinitionPlacedProperty, AnElbowAnswersAsCarriedWherever, ()) {
    const ZkGePoint3d at(*coordinate(), *coordinate(), *coordinate());
    const double angle = *roundOr({0.0, kPi / 2, kPi, -kPi / 2}, between(-kPi, kPi));
    const bool upsideDown = *rc::gen::arbitrary<bool>();
    const bool right = *rc::gen::arbitrary<bool>();
    const double turn = *roundOr({kPi / 2, kPi / 4, kPi / 3}, between(0.1, 2.5));
    const ::testing::AssertionResult r =
        answersAsCarried(placedAt(at, angle, upsideDown), right, turn);
    if (!r) RC_FAIL(r.message());
}

} // namespace fitting_fittingdefplaced_test
