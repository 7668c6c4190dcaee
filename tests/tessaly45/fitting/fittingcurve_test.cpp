#include "tessaly45/fitting/fitting.h"

#include "host/edits.h"
#include "support/drawing.h"
#include "tessaly45/base/strings.h"
#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingstyle.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tevbase/frameworkmanager.h"
#include "zk/db/database.h"
#include "zk/db/spline.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/interval.h"
#include "zk/ge/plane.h"
#include "zk/ui/output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace fitting_fittingcurve_test {

namespace {

void expectNear(const ZkGePoint3d& a, const ZkGePoint3d& b, double tol = 1e-9) {
    EXPECT_NEAR(a.distanceTo(b), 0.0, tol) << "(" << a.x << "," << a.y << "," << a.z << ") vs ("
                                           << b.x << "," << b.y << "," << b.z << ")";
}

// A fitting at the origin whose definition "TEE" is a line of 10 along X followed by a quarter
// arc of radius 5 turning towards +Y.
struct ChainFitting {
    TestDrawing d;
    ZkDbObjectId defId, id;
    ChainFitting() {
        TevbDictFittingDef dict(d.get());
        auto* def = new TevbDbFittingDef;
        EXPECT_EQ(dict.add("TEE", def, defId), Zkad::eOk);
        std::unique_ptr<ZkGeCurve3d> line =
            std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
        EXPECT_EQ(def->appendSegmentFromCurve(line, ZkGeVector3d::kZAxis), Zkad::eOk);
        std::unique_ptr<ZkGeCurve3d> arc =
            std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(10, 5, 0), ZkGeVector3d::kZAxis,
                                            ZkGeVector3d(0, -1, 0), 5.0, 0.0, M_PI / 2);
        EXPECT_EQ(def->appendSegmentFromCurve(arc, ZkGeVector3d::kZAxis), Zkad::eOk);
        def->close();
        auto* fitting = new TevbDbFitting;
        EXPECT_EQ(fitting->getImpForWrite()->setFittingDefId(defId), Zkad::eOk);
        id = d.appendToModelSpace(fitting);
    }
};

} // namespace

TEST(TevbFittingCurve, TheChainAnswersAcrossTheJoint) {
    ChainFitting f;
    ZkDbObjectPointer<TevbDbFitting> fitting(f.id, ZkDb::kForRead);
    double end = 0.0;
    ASSERT_EQ(fitting->getEndParam(end), Zkad::eOk);
    std::unique_ptr<ZkDbCurve> arc = fitting->getSegmentCurve(1);
    double arcEnd = 0.0;
    ASSERT_EQ(arc->getEndParam(arcEnd), Zkad::eOk);
    double lineEnd = 0.0;
    ASSERT_EQ(fitting->getSegmentCurve(0)->getEndParam(lineEnd), Zkad::eOk);
    EXPECT_NEAR(end, lineEnd + arcEnd, 1e-9);
    ZkGePoint3d p;
    ASSERT_EQ(fitting->getPointAtParam(lineEnd, p), Zkad::eOk);
    expectNear(p, {10, 0, 0});
    double t = 0.0;
    ASSERT_EQ(fitting->getParamAtPoint(ZkGePoint3d(10, 0, 0), t), Zkad::eOk);
    EXPECT_NEAR(t, lineEnd, 1e-9);
    ZkGePoint3d e;
    ASSERT_EQ(fitting->getEndPoint(e), Zkad::eOk);
    expectNear(e, {15, 5, 0});
    double dist = 0.0;
    ASSERT_EQ(fitting->getDistAtParam(end, dist), Zkad::eOk);
    EXPECT_NEAR(dist, 10.0 + 5.0 * M_PI / 2, 1e-9);
    ZkGeVector3d deriv;
    ASSERT_EQ(fitting->getFirstDeriv(lineEnd * 0.5, deriv), Zkad::eOk);
    EXPECT_TRUE(deriv.isEqualTo(ZkGeVector3d(1, 0, 0)));
    ZkGePoint3d near;
    ASSERT_EQ(fitting->getClosestPointTo(ZkGePoint3d(20, 5, 0), near), Zkad::eOk);
    expectNear(near, {15, 5, 0});
    EXPECT_EQ(fitting->getParamAtPoint(ZkGePoint3d(3, 3, 0), t), Zkad::eInvalidInput);
    EXPECT_EQ(t, 0.0);
}

// Only a parameter a segment holds has a distance: before the start, in the gap before the
// arc's own range (its parameters are its angles, 3/2 pi to 2 pi) and past the end there is
// none, with the distance 0. A point no segment holds answers 3 with the whole length.
TEST(TevbFittingCurve, DistancesOnlyWhereASegmentHoldsTheParameterOrThePoint) {
    ChainFitting f;
    ZkDbObjectPointer<TevbDbFitting> fitting(f.id, ZkDb::kForRead);
    const double whole = 10.0 + 5.0 * M_PI / 2;
    const struct {
        double param;
        Zkad::ErrorStatus status;
        double dist;
    } params[] = {
        {-5.0, Zkad::eInvalidInput, 0.0}, {5.0, Zkad::eOk, 5.0},
        {10.5, Zkad::eInvalidInput, 0.0}, {10.0 + 2.0 * M_PI, Zkad::eOk, whole},
        {20.0, Zkad::eInvalidInput, 0.0},
    };
    for (const auto& c : params) {
        SCOPED_TRACE(c.param);
        double dist = -1.0;
        ZkGePoint3d p;
        EXPECT_EQ(fitting->getPointAtParam(c.param, p), c.status);
        EXPECT_EQ(fitting->getDistAtParam(c.param, dist), c.status);
        EXPECT_NEAR(dist, c.dist, 1e-9);
    }
    const struct {
        ZkGePoint3d point;
        Zkad::ErrorStatus status;
        double dist;
    } points[] = {
        {ZkGePoint3d(4, 0, 0), Zkad::eOk, 4.0},
        {ZkGePoint3d(15, 5, 0), Zkad::eOk, whole},
        {ZkGePoint3d(3, 3, 0), Zkad::eInvalidInput, whole},
    };
    for (const auto& c : points) {
        SCOPED_TRACE(c.point.x);
        double dist = -1.0;
        EXPECT_EQ(fitting->getDistAtPoint(c.point, dist), c.status);
        EXPECT_NEAR(dist, c.dist, 1e-9);
    }
}

TEST(TevbFittingCurve, AnOffsetCopyMovesAlongTheFittingsYAxis) {
    ChainFitting f;
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(f.id, ZkDb::kForWrite);
        ASSERT_EQ(fitting->getImpForWrite()->setRotation(M_PI / 2), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbFitting> fitting(f.id, ZkDb::kForRead);
    for (double distance : {2.0, -2.0}) {
        std::vector<std::unique_ptr<ZkDbCurve>> out;
        ASSERT_EQ(fitting->getOffsetCurves(distance, out), Zkad::eOk);
        ASSERT_EQ(out.size(), 1u);
        auto* copy = TevbDbFitting::cast(out[0].get());
        ASSERT_NE(copy, nullptr);
        // Turned a quarter: the fitting's Y axis is the world's -X.
        expectNear(copy->getImpForRead()->location(), {-distance, 0, 0});
        EXPECT_EQ(copy->getImpForRead()->getFittingDefId(), f.defId);
    }
}

TEST(TevbFittingCurve, ASplitCopyTakesTheNextFreeNameAndOnlyItTakesTheNewDefinition) {
    ChainFitting f;
    {
        TevbDictFittingDef dict(f.d.get());
        auto* taken = new TevbDbFittingDef;
        ZkDbObjectId id;
        ASSERT_EQ(dict.add("TEE1", taken, id), Zkad::eOk);
        taken->close();
    }
    ZkDbObjectPointer<TevbDbFitting> fitting(f.id, ZkDb::kForRead);
    double lineEnd = 0.0;
    ASSERT_EQ(fitting->getSegmentCurve(0)->getEndParam(lineEnd), Zkad::eOk);
    std::vector<std::unique_ptr<ZkDbCurve>> out;
    ASSERT_EQ(fitting->getSplitCurves(std::vector<double>{lineEnd * 0.5}, out), Zkad::eOk);
    ASSERT_EQ(out.size(), 1u);
    TevbDictFittingDef dict(f.d.get());
    ZkDbObjectId tee2;
    ASSERT_EQ(dict.getAt("TEE2", tee2), Zkad::eOk);
    EXPECT_EQ(TevbDbFitting::cast(out[0].get())->getImpForRead()->getFittingDefId(), tee2);
    EXPECT_EQ(fitting->getImpForRead()->getFittingDefId(), f.defId);
}

// Under "BREAK" and "TRIM" the fitting is parted at the points: one copy per stretch of the
// cut chain, each with a new definition of its own, so the copies meet at the points and no
// point of one lies on another. Points on the second segment, at the joint, and on both.
TEST(TevbFittingCurve, BreakAndTrimPartTheFittingIntoCopiesThatMeetAtThePoints) {
    const double r = 5.0;
    const ZkGePoint3d arcMiddle(10 + r * std::sin(M_PI / 4), 5 - r * std::cos(M_PI / 4), 0);
    const ZkGePoint3d onLine(4, 0, 0), joint(10, 0, 0), start(0, 0, 0), end(15, 5, 0);
    struct Case {
        const char* command;
        std::vector<ZkGePoint3d> points;
        std::vector<ZkGePoint3d> ends; // the first copy's start, then every copy's end
        std::vector<int32_t> segments; // each copy's segment count
    } cases[] = {
        {"BREAK", {arcMiddle}, {start, arcMiddle, end}, {2, 1}},
        {"trim", {arcMiddle}, {start, arcMiddle, end}, {2, 1}},
        {"BREAK", {joint}, {start, joint, end}, {1, 1}},
        {"BREAK", {arcMiddle, onLine}, {start, onLine, arcMiddle, end}, {1, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " at " + std::to_string(c.points.size()));
        ChainFitting f;
        ZkDbObjectPointer<TevbDbFitting> fitting(f.id, ZkDb::kForRead);
        std::vector<double> params;
        for (const ZkGePoint3d& p : c.points) {
            params.push_back(0.0);
            ASSERT_EQ(fitting->getParamAtPoint(p, params.back()), Zkad::eOk);
        }
        TevCommandScope scope(c.command);
        zkuiOutput()->clear();
        std::vector<std::unique_ptr<ZkDbCurve>> out;
        ASSERT_EQ(fitting->getSplitCurves(params, out), Zkad::eOk);
        EXPECT_FALSE(zkuiOutput()->commandLine().empty());
        ASSERT_EQ(out.size(), c.segments.size());
        double length = 0.0;
        std::vector<ZkDbObjectId> defs;
        for (size_t k = 0; k < out.size(); ++k) {
            auto* copy = TevbDbFitting::cast(out[k].get());
            ASSERT_NE(copy, nullptr);
            ZkGePoint3d s, e;
            ASSERT_EQ(copy->getStartPoint(s), Zkad::eOk);
            ASSERT_EQ(copy->getEndPoint(e), Zkad::eOk);
            expectNear(s, c.ends[k], 1e-9);
            expectNear(e, c.ends[k + 1], 1e-9);
            // The copy's chain runs as long as its stretch.
            double last = 0.0, dist = 0.0;
            ASSERT_EQ(copy->getEndParam(last), Zkad::eOk);
            ASSERT_EQ(copy->getDistAtParam(last, dist), Zkad::eOk);
            length += dist;
            // No other copy holds the point halfway along this one.
            ZkGePoint3d halfway;
            ASSERT_EQ(copy->getPointAtDist(dist * 0.5, halfway), Zkad::eOk);
            for (size_t other = 0; other < out.size(); ++other) {
                double t = 0.0;
                EXPECT_EQ(out[other]->getParamAtPoint(halfway, t),
                          other == k ? Zkad::eOk : Zkad::eInvalidInput)
                    << k << " " << other;
            }
            const ZkDbObjectId defId = copy->getImpForRead()->getFittingDefId();
            EXPECT_NE(defId, f.defId);
            defs.push_back(defId);
            ZkDbObjectPointer<TevbDbFittingDef> def(defId, ZkDb::kForRead);
            ASSERT_TRUE(def);
            EXPECT_EQ(def->getSegmentCount(), c.segments[k]);
        }
        EXPECT_NEAR(length, 10.0 + r * M_PI / 2, 1e-9);
        // The definitions are named after the fitting's, in order; the fitting keeps its own.
        TevbDictFittingDef dict(f.d.get());
        for (size_t k = 0; k < defs.size(); ++k) {
            ZkDbObjectId named;
            ASSERT_EQ(dict.getAt("TEE" + std::to_string(k + 1), named), Zkad::eOk);
            EXPECT_EQ(named, defs[k]);
        }
        EXPECT_FALSE(tevbHasPendingFittingDef());
        EXPECT_EQ(fitting->getImpForRead()->getFittingDefId(), f.defId);
    }
}

// The connections follow the copies' free ends: a split on the line keeps the fitting's two
// (the cut pieces meet), and a break there gives each copy two, one at the break.
TEST(TevbFittingCurve, TheCopiesConnectAtTheirFreeEnds) {
    ChainFitting f;
    ZkDbObjectPointer<TevbDbFitting> fitting(f.id, ZkDb::kForRead);
    auto connections = [](const ZkDbCurve& copy) {
        ZkDbObjectPointer<TevbDbFittingDef> def(
            TevbDbFitting::cast(&copy)->getImpForRead()->getFittingDefId(), ZkDb::kForRead);
        std::vector<int32_t> numbers;
        if (def) def->getImpForRead()->getConnectionNumbers(numbers);
        return numbers.size();
    };
    for (const char* command : {"", "BREAK"}) {
        SCOPED_TRACE(command);
        TevCommandScope scope(command);
        std::vector<std::unique_ptr<ZkDbCurve>> out;
        ASSERT_EQ(fitting->getSplitCurves(std::vector<double>{4.0}, out), Zkad::eOk);
        std::vector<size_t> counts;
        for (const auto& copy : out)
            counts.push_back(connections(*copy));
        EXPECT_EQ(counts, (*command ? std::vector<size_t>{2, 2} : std::vector<size_t>{2}));
    }
}

// What a break cannot part answers 3 and makes nothing: a point at the chain's start or end,
// a parameter off the chain. The extension is refused whatever the command.
TEST(TevbFittingCurve, ABreakThatPartsNothingIsRefusedAndExtendIsRefused) {
    ChainFitting f;
    ZkDbObjectPointer<TevbDbFitting> fitting(f.id, ZkDb::kForWrite);
    double end = 0.0;
    ASSERT_EQ(fitting->getEndParam(end), Zkad::eOk);
    const size_t before = f.d.db().numObjects();
    const std::vector<std::vector<double>> cases = {{0.0}, {end}, {0.0, end}, {end + 5.0}, {}};
    for (const char* command : {"BREAK", "trim"}) {
        TevCommandScope scope(command);
        for (const std::vector<double>& params : cases) {
            std::vector<std::unique_ptr<ZkDbCurve>> out;
            EXPECT_EQ(fitting->getSplitCurves(params, out), Zkad::eInvalidInput);
            EXPECT_TRUE(out.empty());
        }
    }
    EXPECT_EQ(f.d.db().numObjects(), before);
    TevCommandScope scope("EXTEND");
    EXPECT_EQ(fitting->extend(100.0), Zkad::eInvalidInput);
}

// The host's break and trim put the copies in the fitting's place: each keeps the fitting's
// style, colour and layer, and what the command leaves out is gone. A break between a point on
// the line and one on the arc leaves the stretches before and after them; a trim picked on the
// arc's far half leaves the stretch before the cut. A point off the fitting changes nothing.
TEST(TevbFittingCurve, TheHostsBreakAndTrimReplaceTheFittingByItsPieces) {
    const ZkGePoint3d arcMiddle(10 + 5 * std::sin(M_PI / 4), 5 - 5 * std::cos(M_PI / 4), 0);
    const ZkGePoint3d onLine(4, 0, 0), start(0, 0, 0), end(15, 5, 0);
    struct Case {
        bool trim;
        std::vector<ZkGePoint3d> points; // break: the two points; trim: the cuts
        std::vector<ZkGePoint3d> ends;   // each piece left: its start and end
    } cases[] = {
        {false, {arcMiddle, arcMiddle}, {start, arcMiddle, arcMiddle, end}},
        {false, {onLine, arcMiddle}, {start, onLine, arcMiddle, end}},
        {true, {arcMiddle}, {start, arcMiddle}},
    };
    for (const Case& c : cases) {
        ChainFitting f;
        const ZkDbObjectId style = f.d.addToNamedObjects("Style", new TevbDbFittingStyle);
        {
            ZkDbObjectPointer<TevbDbFitting> fitting(f.id, ZkDb::kForWrite);
            ASSERT_EQ(fitting->setStyleId(style), Zkad::eOk);
            ASSERT_EQ(fitting->setColorIndex(5), Zkad::eOk);
            ASSERT_EQ(fitting->setLayer("DUCTS"), Zkad::eOk);
        }
        std::vector<ZkDbObjectId> made;
        const Zkad::ErrorStatus es =
            c.trim ? vhTrimEntity(f.id, c.points, ZkGePoint3d(15, 4, 0), &made)
                   : vhBreakEntity(f.id, c.points[0], c.points[1], &made);
        ASSERT_EQ(es, Zkad::eOk);
        ASSERT_EQ(made.size() * 2, c.ends.size());
        {
            ZkDbObjectPointer<TevbDbFitting> gone(f.id, ZkDb::kForRead, true);
            ASSERT_TRUE(gone);
            EXPECT_TRUE(gone->isErased());
        }
        for (size_t k = 0; k < made.size(); ++k) {
            ZkDbObjectPointer<TevbDbFitting> piece(made[k], ZkDb::kForRead);
            ASSERT_TRUE(piece);
            EXPECT_EQ(piece->ownerId(), f.d.db().modelSpaceId());
            EXPECT_EQ(piece->getStyleId(), style);
            EXPECT_EQ(piece->colorIndex(), 5);
            EXPECT_EQ(piece->layer(), "DUCTS");
            ZkGePoint3d s, e;
            ASSERT_EQ(piece->getStartPoint(s), Zkad::eOk);
            ASSERT_EQ(piece->getEndPoint(e), Zkad::eOk);
            expectNear(s, c.ends[2 * k], 1e-9);
            expectNear(e, c.ends[2 * k + 1], 1e-9);
        }
    }
    ChainFitting f;
    const size_t before = f.d.db().numObjects();
    EXPECT_EQ(vhBreakEntity(f.id, {3, 3, 0}, {3, 3, 0}), Zkad::eInvalidInput);
    EXPECT_EQ(vhBreakEntity(f.id, start, start), Zkad::eInvalidInput);
    EXPECT_EQ(f.d.db().numObjects(), before);
    ZkDbObjectPointer<TevbDbFitting> fitting(f.id, ZkDb::kForRead);
    ASSERT_TRUE(fitting);
}

// A definition whose frame does not sit at the origin (its first line starts at (2, 1)), on a
// fitting placed and turned, split on its line or on its arc: the split copy's pieces lie where
// the fitting's own pieces lay, cut at the split point and in chain order, and each piece keeps
// the sweep data of the segment it was cut from.
TEST(TevbFittingCurve, ASplitCopyLiesWhereThePlacedFittingLay) {
    struct Case {
        ZkGePoint3d location;
        double rotation;
        bool onArc;
    } cases[] = {{{0, 0, 0}, 0.0, false}, {{20, 10, 0}, M_PI / 2, false}, {{-4, 7, 0}, 2.5, false},
                 {{0, 0, 0}, 0.0, true},  {{20, 10, 0}, M_PI / 2, true},  {{-4, 7, 0}, 2.5, true}};
    for (const Case& c : cases) {
        TestDrawing d;
        ZkDbObjectId defId;
        {
            TevbDictFittingDef dict(d.get());
            auto* def = new TevbDbFittingDef;
            ASSERT_EQ(dict.add("BEND", def, defId), Zkad::eOk);
            std::unique_ptr<ZkGeCurve3d> line =
                std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(2, 1, 0), ZkGePoint3d(12, 1, 0));
            ASSERT_EQ(def->appendSegmentFromCurve(line, ZkGeVector3d::kZAxis), Zkad::eOk);
            std::unique_ptr<ZkGeCurve3d> arc =
                std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(12, 6, 0), ZkGeVector3d::kZAxis,
                                                ZkGeVector3d(0, -1, 0), 5.0, 0.0, M_PI / 2);
            ASSERT_EQ(def->appendSegmentFromCurve(arc, ZkGeVector3d::kZAxis), Zkad::eOk);
            ASSERT_EQ(def->getImpForWrite()->setSegmentStartRotation(0.25, 0), Zkad::eOk);
            ASSERT_EQ(def->getImpForWrite()->setSegmentStartRotation(0.5, 1), Zkad::eOk);
            def->close();
        }
        auto* placed = new TevbDbFitting;
        ASSERT_EQ(placed->getImpForWrite()->setFittingDefId(defId), Zkad::eOk);
        placed->getImpForWrite()->setLocation(c.location);
        ASSERT_EQ(placed->getImpForWrite()->setRotation(c.rotation), Zkad::eOk);
        const ZkDbObjectId id = d.appendToModelSpace(placed);

        ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForRead);
        std::unique_ptr<ZkDbCurve> line = fitting->getSegmentCurve(0);
        std::unique_ptr<ZkDbCurve> arc = fitting->getSegmentCurve(1);
        ZkGePoint3d lineStart, lineStop, arcStart, arcEnd, cutAt;
        ASSERT_EQ(line->getStartPoint(lineStart), Zkad::eOk);
        ASSERT_EQ(line->getEndPoint(lineStop), Zkad::eOk);
        ASSERT_EQ(arc->getStartPoint(arcStart), Zkad::eOk);
        ASSERT_EQ(arc->getEndPoint(arcEnd), Zkad::eOk);
        // The cut: 0.4 along the line, or the middle of the arc.
        double lineEnd = 0.0, arcStartParam = 0.0, arcEndParam = 0.0, at = 0.0;
        ASSERT_EQ(line->getEndParam(lineEnd), Zkad::eOk);
        ASSERT_EQ(arc->getStartParam(arcStartParam), Zkad::eOk);
        ASSERT_EQ(arc->getEndParam(arcEndParam), Zkad::eOk);
        if (c.onArc)
            ASSERT_EQ(arc->getPointAtParam((arcStartParam + arcEndParam) * 0.5, cutAt), Zkad::eOk);
        else
            ASSERT_EQ(line->getPointAtParam(lineEnd * 0.4, cutAt), Zkad::eOk);
        ASSERT_EQ(fitting->getParamAtPoint(cutAt, at), Zkad::eOk);

        std::vector<std::unique_ptr<ZkDbCurve>> out;
        ASSERT_EQ(fitting->getSplitCurves(std::vector<double>{at}, out), Zkad::eOk);
        ASSERT_EQ(out.size(), 1u);
        auto* copy = TevbDbFitting::cast(out[0].get());
        ASSERT_NE(copy, nullptr);
        struct Piece {
            int32_t index;
            ZkGePoint3d start, end;
        };
        std::vector<Piece> pieces;
        if (c.onArc)
            pieces = {{0, lineStart, lineStop}, {1, arcStart, cutAt}, {2, cutAt, arcEnd}};
        else
            pieces = {{0, lineStart, cutAt}, {1, cutAt, lineStop}, {2, arcStart, arcEnd}};
        for (const Piece& piece : pieces) {
            std::unique_ptr<ZkDbCurve> curve = copy->getSegmentCurve(piece.index);
            ASSERT_NE(curve, nullptr) << piece.index;
            ZkGePoint3d s, e;
            ASSERT_EQ(curve->getStartPoint(s), Zkad::eOk);
            ASSERT_EQ(curve->getEndPoint(e), Zkad::eOk);
            expectNear(s, piece.start, 1e-9);
            expectNear(e, piece.end, 1e-9);
        }
        ZkDbObjectPointer<TevbDbFittingDef> def(copy->getImpForRead()->getFittingDefId(),
                                                ZkDb::kForRead);
        ASSERT_TRUE(def);
        EXPECT_EQ(def->getSegmentCount(), 3);
        // Each piece keeps the sweep data of the segment it was cut from.
        EXPECT_DOUBLE_EQ(def->getSegmentStartRotation(0), 0.25);
        EXPECT_DOUBLE_EQ(def->getSegmentStartRotation(1), c.onArc ? 0.5 : 0.25);
        EXPECT_DOUBLE_EQ(def->getSegmentStartRotation(2), 0.5);
    }
}

TEST(TevbFittingCurve, SecondDerivativesFollowTheHoldingSegment) {
    ChainFitting f;
    ZkDbObjectPointer<TevbDbFitting> fitting(f.id, ZkDb::kForRead);
    double lineEnd = 0.0;
    ASSERT_EQ(fitting->getSegmentCurve(0)->getEndParam(lineEnd), Zkad::eOk);
    // On the line the second derivative is zero: a vector perpendicular to the line answers.
    ZkGeVector3d deriv;
    ASSERT_EQ(fitting->getSecondDeriv(lineEnd * 0.5, deriv), Zkad::eOk);
    EXPECT_FALSE(deriv.isZeroLength());
    EXPECT_NEAR(deriv.dotProduct(ZkGeVector3d(1, 0, 0)), 0.0, 1e-9);
    // On the arc it points at the arc's centre.
    const ZkGePoint3d onArc(10 + 5 * std::sqrt(0.5), 5 - 5 * std::sqrt(0.5), 0);
    ASSERT_EQ(fitting->getSecondDerivAt(onArc, deriv), Zkad::eOk);
    const ZkGeVector3d toCentre = ZkGePoint3d(10, 5, 0) - onArc;
    EXPECT_TRUE(deriv.isCodirectionalTo(toCentre));
    // Past the chain, and at a point off it, nothing answers.
    double end = 0.0;
    ASSERT_EQ(fitting->getEndParam(end), Zkad::eOk);
    EXPECT_EQ(fitting->getSecondDeriv(end + 1.0, deriv), Zkad::eInvalidInput);
    EXPECT_EQ(fitting->getSecondDerivAt(ZkGePoint3d(3, 3, 0), deriv), Zkad::eInvalidInput);
}

TEST(TevbFittingCurve, ProjectionsTakeTheFirstSegmentAndTheFittingsProperties) {
    ChainFitting f;
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(f.id, ZkDb::kForWrite);
        ASSERT_TRUE(fitting);
        fitting->setColorIndex(3);
        fitting->setLinetypeScale(2.0);
    }
    ZkDbObjectPointer<TevbDbFitting> fitting(f.id, ZkDb::kForRead);
    const ZkGePlane raised(ZkGePoint3d(0, 0, 4), ZkGeVector3d::kZAxis);
    std::unique_ptr<ZkDbCurve> projected;
    ASSERT_EQ(fitting->getOrthoProjectedCurve(raised, projected), Zkad::eOk);
    ZkGePoint3d s, e;
    projected->getStartPoint(s);
    projected->getEndPoint(e);
    expectNear(s, {0, 0, 4});
    expectNear(e, {10, 0, 4});
    EXPECT_EQ(projected->colorIndex(), 3);
    EXPECT_EQ(projected->linetypeScale(), 2.0);
    EXPECT_EQ(projected->layer(), fitting->layer());
    // Along a slanting direction the line's ends move along it onto the plane.
    const ZkGePlane wall(ZkGePoint3d(0, 0, 0), ZkGeVector3d(0, 1, 0));
    ASSERT_EQ(fitting->getProjectedCurve(wall, ZkGeVector3d(0, 1, 1), projected), Zkad::eOk);
    projected->getEndPoint(e);
    expectNear(e, {10, 0, 0});
    // A direction lying in the plane reaches it nowhere; one seeing the line end-on makes a
    // point.
    EXPECT_EQ(fitting->getProjectedCurve(raised, ZkGeVector3d(1, 0, 0), projected),
              Zkad::eInvalidInput);
    const ZkGePlane end(ZkGePoint3d(0, 0, 0), ZkGeVector3d(1, 0, 0));
    EXPECT_EQ(fitting->getOrthoProjectedCurve(end, projected), Zkad::eInvalidInput);
}

TEST(TevbFittingCurve, TheSplineIsTheFirstSegmentsWithTheFittingsProperties) {
    ChainFitting f;
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(f.id, ZkDb::kForWrite);
        ASSERT_TRUE(fitting);
        fitting->setColorIndex(5);
        fitting->setLinetypeScale(3.0);
    }
    ZkDbObjectPointer<TevbDbFitting> fitting(f.id, ZkDb::kForRead);
    ZkDbSpline spline;
    ASSERT_EQ(fitting->getSpline(spline), Zkad::eOk);
    EXPECT_FALSE(spline.hasFitData());
    EXPECT_EQ(spline.degree(), 1);
    ZkGePoint3d s, e;
    spline.getStartPoint(s);
    spline.getEndPoint(e);
    expectNear(s, {0, 0, 0});
    expectNear(e, {10, 0, 0});
    EXPECT_EQ(spline.colorIndex(), 5);
    EXPECT_EQ(spline.linetypeScale(), 3.0);
    EXPECT_EQ(spline.layer(), fitting->layer());
}

// Points given out of order, two of them on the arc (the second segment) and one on the line:
// every segment a point lies on is cut, the pieces follow the chain, each starting where the one
// before it ends; a point off the chain cuts nothing.
TEST(TevbFittingCurve, ASplitAtPointsCutsEverySegmentInChainOrder) {
    ChainFitting f;
    ZkDbObjectPointer<TevbDbFitting> fitting(f.id, ZkDb::kForRead);
    const double r = 5.0;
    const ZkGePoint3d a1(10 + r * std::sin(M_PI / 6), 5 - r * std::cos(M_PI / 6), 0);
    const ZkGePoint3d a2(10 + r * std::sin(M_PI / 3), 5 - r * std::cos(M_PI / 3), 0);
    const ZkGePoint3d onLine(4, 0, 0);
    struct Case {
        const char* name;
        std::vector<ZkGePoint3d> points;
        std::vector<ZkGePoint3d> joints; // every piece's start, then the last piece's end
    } cases[] = {
        {"arc only, reversed", {a2, a1}, {{0, 0, 0}, {10, 0, 0}, a1, a2, {15, 5, 0}}},
        {"arc and line, shuffled",
         {a2, onLine, a1},
         {{0, 0, 0}, onLine, {10, 0, 0}, a1, a2, {15, 5, 0}}},
        {"off the chain", {{3, 3, 0}}, {{0, 0, 0}, {10, 0, 0}, {15, 5, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<ZkGeCurve3d>> pieces;
        ASSERT_EQ(fitting->splitCurveAtPoints(c.points, pieces), Zkad::eOk);
        ASSERT_EQ(pieces.size() + 1, c.joints.size());
        for (size_t i = 0; i < pieces.size(); ++i) {
            ZkGeInterval range;
            pieces[i]->getInterval(range);
            expectNear(pieces[i]->evalPoint(range.lowerBound()), c.joints[i], 1e-9);
            expectNear(pieces[i]->evalPoint(range.upperBound()), c.joints[i + 1], 1e-9);
            EXPECT_GT(range.upperBound() - range.lowerBound(), 1e-9);
        }
    }
    std::vector<std::unique_ptr<ZkGeCurve3d>> none;
    EXPECT_EQ(fitting->splitCurveAtPoints({}, none), Zkad::eInvalidInput);
    EXPECT_TRUE(none.empty());
}

// Seen along a direction the chain answers like its pieces: looking straight down onto a point
// above the arc gives the arc's point under it, and a point above the line the line's.
TEST(TevbFittingCurve, TheClosestPointSeenAlongADirectionIsThePieceUnderIt) {
    ChainFitting f;
    ZkDbObjectPointer<TevbDbFitting> fitting(f.id, ZkDb::kForRead);
    const ZkGePoint3d onArc(10 + 5 * std::sqrt(0.5), 5 - 5 * std::sqrt(0.5), 0);
    ZkGePoint3d near;
    ASSERT_EQ(
        fitting->getClosestPointTo(onArc + ZkGeVector3d(0, 0, 30), ZkGeVector3d::kZAxis, near),
        Zkad::eOk);
    expectNear(near, onArc, 1e-9);
    ASSERT_EQ(fitting->getClosestPointTo(ZkGePoint3d(4, 0, -8), ZkGeVector3d::kZAxis, near),
              Zkad::eOk);
    expectNear(near, {4, 0, 0}, 1e-9);
    EXPECT_EQ(fitting->getClosestPointTo(ZkGePoint3d(4, 0, 1), ZkGeVector3d(), near),
              Zkad::eInvalidInput);
}

// The fitting's edit hints are the module's strings, printed under the host command whatever
// its case: 467 for an offset, 432 for an extension (which is refused all the same).
TEST(TevbFittingCurve, TheEditHintsAreTheModulesStringsUnderCommandsOfAnyCase) {
    ChainFitting f;
    ZkDbObjectPointer<TevbDbFitting> fitting(f.id, ZkDb::kForWrite);
    for (const char* command : {"OFFSET", "offset"}) {
        TevCommandScope scope(command);
        zkuiOutput()->clear();
        std::vector<std::unique_ptr<ZkDbCurve>> out;
        ASSERT_EQ(fitting->getOffsetCurves(1.0, out), Zkad::eOk);
        EXPECT_NE(zkuiOutput()->commandLine().find(tevbText(467)), std::string::npos) << command;
    }
    for (const char* command : {"EXTEND", "Extend"}) {
        TevCommandScope scope(command);
        zkuiOutput()->clear();
        EXPECT_EQ(fitting->extend(100.0), Zkad::eInvalidInput);
        EXPECT_NE(zkuiOutput()->commandLine().find(tevbText(432)), std::string::npos) << command;
    }
    zkuiOutput()->clear();
    EXPECT_EQ(fitting->extend(100.0), Zkad::eInvalidInput);
    EXPECT_TRUE(zkuiOutput()->commandLine().empty());
}

// The offset and extend hints are printed for fittings as well as for chains of segments, so
// they say what each command does to a fitting (as the break and trim hints say what it does
// to a part): an offset moves a copy, an extension is refused.
TEST(TevbFittingCurve, TheOffsetAndExtendHintsSayWhatAFittingDoes) {
    const std::string offset = tevbText(467), extend = tevbText(432);
    EXPECT_NE(offset.find("a fitting is copied and moved"), std::string::npos) << offset;
    EXPECT_NE(extend.find("a fitting cannot be extended"), std::string::npos) << extend;
    // What they say of a chain stays.
    EXPECT_NE(offset.find("arcs offset to nothing"), std::string::npos) << offset;
    EXPECT_NE(extend.find("end segment nearest the point"), std::string::npos) << extend;
}

// A fitting not yet in a drawing splits into the working drawing's definitions: the copy
// takes the next free name there.
TEST(TevbFittingCurve, AFittingOutsideADrawingSplitsIntoTheWorkingDrawing) {
    ChainFitting f;
    std::unique_ptr<ZkDbObject> loose;
    {
        ZkDbObjectPointer<TevbDbFitting> fitting(f.id, ZkDb::kForRead);
        loose.reset(fitting->clone());
    }
    auto* fitting = TevbDbFitting::cast(loose.get());
    ASSERT_NE(fitting, nullptr);
    ASSERT_EQ(fitting->database(), nullptr);
    std::vector<std::unique_ptr<ZkDbCurve>> out;
    ASSERT_EQ(fitting->getSplitCurves(std::vector<double>{5.0}, out), Zkad::eOk);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_TRUE(TevbDictFittingDef(f.d.get()).has("TEE1"));
}

// Seen along a slant the arc cannot answer (its view is an ellipse), so the chain's answer is
// unknown: the arc's status, the output untouched.
TEST(TevbFittingCurve, TheClosestPointAlongADirectionIsUnknownWhenAPieceCannotBeSeen) {
    ChainFitting f;
    ZkDbObjectPointer<TevbDbFitting> fitting(f.id, ZkDb::kForRead);
    ZkGePoint3d near(99, 99, 99);
    EXPECT_EQ(fitting->getClosestPointTo(ZkGePoint3d(4, 0, 5), ZkGeVector3d(0, 1, 1), near),
              Zkad::eNotApplicable);
    expectNear(near, {99, 99, 99}, 1e-9);
}

} // namespace fitting_fittingcurve_test
