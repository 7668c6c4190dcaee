// A takeoff fitting anchored onto a run's wall is built alike wherever the run stands: its
// takeoff segments, in the fitting's coordinates, are the ones it has on the run at the origin.

#include "tessaly45/anchor/anchors.h"

#include "support/drawing.h"
#include "support/ducts.h"
#include "support/fittingdefs.h"
#include "support/rigidmotions.h"
#include "tessaly45/fitting/fitting.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "zk/db/database.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace anchor_anchorrunwall_test {

namespace {

std::string describe(const ZkGePoint3d& p) {
    std::ostringstream out;
    out.precision(10);
    out << "(" << p.x << ", " << p.y << ", " << p.z << ")";
    return out.str();
}

// What a takeoff fitting is built of: its frame, and its takeoff segments' ends in its own
// coordinates.
struct Built {
    ZkGeMatrix3d ecs;
    std::vector<ZkGePoint3d> ends;
};

Built builtOf(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevbDbFitting> fitting(id, ZkDb::kForRead);
    Built b;
    EXPECT_EQ(fitting->getEcs(b.ecs), Zkad::eOk);
    const TevbImpFitting* imp = fitting->getImpForRead();
    for (int32_t i = 0; i < imp->getTakeoffSegmentCount(); ++i) {
        const TevbGeCurveSweep* s = imp->getTakeoffSegment(i);
        b.ends.push_back(s->getCurveStartPoint());
        b.ends.push_back(s->getCurveEndPoint());
    }
    return b;
}

// A duct of the drawing's defaults along a line 20 long or a quarter arc of radius 10 (both
// from the origin along X), carried by m, with a takeoff fitting (its definition one leg from
// its connection up 4) anchored onto the top of its wall 7 along it.
Built takeoffOnADuct(bool arc, const ZkGeMatrix3d& m, int32_t side, int32_t alignment,
                     double xRotation) {
    TestDrawing d;
    const ZkDbObjectId duct = addDuct(d);
    {
        ZkDbObjectPointer<TevbDbSegment> run(duct, ZkDb::kForWrite);
        std::unique_ptr<ZkGeCurve3d> path;
        if (arc)
            path = std::make_unique<ZkGeCircArc3d>(ZkGePoint3d(0, 10, 0), ZkGeVector3d::kZAxis,
                                                   ZkGeVector3d(0, -1, 0), 10.0, 0.0, M_PI / 2);
        else
            path = std::make_unique<ZkGeLineSeg3d>(ZkGePoint3d(0, 0, 0), ZkGePoint3d(20, 0, 0));
        path->transformBy(m);
        EXPECT_EQ(run->rebuildOnCurve(std::move(path), m * ZkGeVector3d::kZAxis), Zkad::eOk);
    }
    const ZkDbObjectId def =
        fittingdefs::addDefinition(d, "Takeoff", {{ZkGePoint3d(0, 0, 0), ZkGePoint3d(0, 0, 4)}});
    auto* fitting = new TevbDbFitting;
    EXPECT_EQ(fitting->getImpForWrite()->setFittingDefId(def), Zkad::eOk);
    fitting->getImpForWrite()->setLocation(ZkGePoint3d(3, 30, 0));
    const ZkDbObjectId id = d.appendToModelSpace(fitting);
    {
        // Drawn where the run is drawn: carried with it.
        ZkDbObjectPointer<TevDbEntity> entity(id, ZkDb::kForWrite);
        EXPECT_EQ(entity->transformBy(m), Zkad::eOk);
    }
    {
        auto* anchor = new TevbDbAnchorFittingToCurve;
        EXPECT_EQ(anchor->setReferenceId(duct), Zkad::eOk);
        anchor->getPosition()->setDistance(7.0);
        EXPECT_EQ(anchor->setSideCode(side), Zkad::eOk);
        EXPECT_EQ(anchor->setAlignmentCode(alignment), Zkad::eOk);
        EXPECT_EQ(anchor->setXRotation(xRotation), Zkad::eOk);
        ZkDbObjectPointer<TevDbEntity> entity(id, ZkDb::kForWrite);
        EXPECT_EQ(entity->setAnchor(anchor), Zkad::eOk);
    }
    return builtOf(id);
}

} // namespace

// A takeoff fitting on the top of a straight or an arc duct, the duct at the origin and carried
// to far placements: the fitting stands carried and its takeoff segments are the same. At 1e7
// the search for where the takeoff meets the run's profile found nothing: its first end stood
// at (7,0,3) in the run's coordinates where every other placement gives (7,0,6).
TEST(TevbAnchorOnARunWall, ATakeoffFarFromTheOriginIsBuiltAsAtTheOrigin) {
    std::vector<NamedPlacement> placements = originAndTwoSlantedFarOut();
    placements.push_back({"turned 0.3 about Z and placed at (1e7,1e7,0)",
                          ZkGeMatrix3d::translation({1e7, 1e7, 0}) *
                              ZkGeMatrix3d::rotation(0.3, ZkGeVector3d::kZAxis)});
    placements.push_back({"placed at (1e7,0,0)", ZkGeMatrix3d::translation({1e7, 0, 0})});
    const struct Wall {
        int32_t side, alignment;
        double xRotation;
    } walls[] = {{1, 0, 0.0},      {3, 0, 0.0}, {4, 1, 0.0}, {2, 0, 3 * M_PI / 2},
                 {0, 0, M_PI / 2}, {0, 0, 0.0}, {0, 3, 0.3}};
    for (const Wall& w : walls) {
        for (const bool arc : {false, true}) {
            SCOPED_TRACE(::testing::Message()
                         << (arc ? "arc" : "line") << " side " << w.side << " alignment "
                         << w.alignment << " x turn " << w.xRotation);
            const Built canonical =
                takeoffOnADuct(arc, ZkGeMatrix3d::kIdentity, w.side, w.alignment, w.xRotation);
            // The reference: the takeoff is built, with a segment reaching into the run.
            ASSERT_FALSE(canonical.ends.empty());
            for (const NamedPlacement& p : placements) {
                SCOPED_TRACE(p.what);
                const Built placed = takeoffOnADuct(arc, p.m, w.side, w.alignment, w.xRotation);
                const double tolerance = 1e-9 * 10 + 64e-15 * p.m.getCsOrigin().asVector().length();
                const ZkGeMatrix3d want = p.m * canonical.ecs;
                EXPECT_LT(placed.ecs.getCsOrigin().distanceTo(want.getCsOrigin()), tolerance)
                    << describe(placed.ecs.getCsOrigin()) << " where "
                    << describe(want.getCsOrigin());
                ASSERT_EQ(placed.ends.size(), canonical.ends.size());
                for (size_t i = 0; i < canonical.ends.size(); ++i)
                    EXPECT_LT(placed.ends[i].distanceTo(canonical.ends[i]), 1e-6)
                        << i << ": " << describe(placed.ends[i]) << " where "
                        << describe(canonical.ends[i]);
            }
        }
    }
}

} // namespace anchor_anchorrunwall_test
