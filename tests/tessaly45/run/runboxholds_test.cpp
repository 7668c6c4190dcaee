// A straight run's box (getGeomExtents, as the member index takes it) holds everything the run
// draws in the model view, whatever way it runs and wherever it stands: a run along a slanted
// direction, thin or wide, bare or insulated, near the origin and 1e7 away.

#include "familydisplayfixture.h"
#include "support/carried.h"
#include "support/drawone.h"
#include "support/generated.h"
#include "support/rigidmotions.h"

#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tevbase/objectdefaults.h"
#include "tevbase/profile.h"
#include "tevdisplay/display.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <memory>
#include <string>
#include <vector>

namespace run_runboxholds_test {

namespace {

// A straight run as a user draws one: the drawing's defaults, a w x h rectangle or a circle w
// across, from the origin along direction for length, with its insulation and lining.
struct StraightRun {
    std::string cls;
    bool round = false;
    double width = 1.0, height = 1.0;
    ZkGeVector3d direction = ZkGeVector3d::kXAxis;
    double length = 10.0;
    double insulation = 0.0, lining = 0.0;
    int justification = 0;
};

std::string describe(const StraightRun& r) {
    std::ostringstream out;
    out.precision(17);
    out << r.cls << (r.round ? " round " : " ") << r.width << " x " << r.height << " along ("
        << r.direction.x << ", " << r.direction.y << ", " << r.direction.z << ") " << r.length
        << ", insulation " << r.insulation << ", lining " << r.lining << ", justification "
        << r.justification;
    return out.str();
}

template <class Run> TevbDbSegment* newRun() {
    return new Run;
}

TevbDbSegment* newRunOf(const std::string& cls) {
    if (cls == "TevbDbDuct") return newRun<TevbDbDuct>();
    if (cls == "TevbDbPipe") return newRun<TevbDbPipe>();
    if (cls == "TevbDbConduit") return newRun<TevbDbConduit>();
    return newRun<TevbDbCableTray>();
}

class RunBoxHolds : public FamilyDisplayTest {
protected:
    // The run built at the origin, then carried by xform as a user's move.
    ZkDbObjectId addRun(const StraightRun& r, const ZkGeMatrix3d& xform) {
        TevbDbSegment* run = newRunOf(r.cls);
        EXPECT_EQ(run->setDatabaseDefaults(db.get()), Zkad::eOk);
        tevSetDefaultsIfWritable(run, db.get());
        TevbImpSegment* imp = run->getImpForWrite();
        auto profile = std::make_unique<TevProfile>();
        EXPECT_EQ(r.round ? profile->makeCircle(r.width / 2)
                          : profile->makeRectangle(r.width, r.height),
                  Zkad::eOk);
        EXPECT_EQ(imp->setStartProfile(std::move(profile)), Zkad::eOk);
        EXPECT_EQ(imp->setPathDirection(r.direction), Zkad::eOk);
        if (r.direction.isParallelTo(ZkGeVector3d::kZAxis))
            EXPECT_EQ(imp->setPathNormal(ZkGeVector3d::kXAxis), Zkad::eOk);
        EXPECT_EQ(imp->setLineLength(r.length), Zkad::eOk);
        EXPECT_EQ(imp->setInsulationThickness(r.insulation), Zkad::eOk);
        EXPECT_EQ(imp->setLiningThickness(r.lining), Zkad::eOk);
        // Justified alike at both ends, the path at the same point of the section all along.
        if (r.justification != 0) {
            EXPECT_EQ(imp->getCurveSweep()->setStartJustification(r.justification), Zkad::eOk);
            EXPECT_EQ(imp->getCurveSweep()->setEndJustification(r.justification), Zkad::eOk);
        }
        run->syncConnectionComponents(run->getStyleId(), 0);
        ZkDbObjectId id;
        {
            ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
            EXPECT_EQ(space->appendZkDbEntity(id, run), Zkad::eOk);
            run->close();
        }
        if (!xform.isEqualTo(ZkGeMatrix3d::kIdentity)) {
            ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
            EXPECT_EQ(e->transformBy(xform), Zkad::eOk);
        }
        return id;
    }

    // Whether every point the run draws in the model view, seen along each of views (plan and
    // (1,-1,1) unless told) carried by xform, lies in its box; the first point too far out named
    // otherwise.
    ::testing::AssertionResult boxHoldsWhatItDraws(
        const StraightRun& r, const ZkGeMatrix3d& xform,
        const std::vector<ZkGeVector3d>& views = {ZkGeVector3d::kZAxis, ZkGeVector3d(1, -1, 1)}) {
        const ZkDbObjectId id = addRun(r, xform);
        ZkDbExtents box;
        {
            ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
            if (!run || run->getGeomExtents(box) != Zkad::eOk)
                return ::testing::AssertionFailure() << "no box";
        }
        const double size = box.minPoint.distanceTo(box.maxPoint);
        const ZkGePoint3d far = xform.getCsOrigin();
        const double reach = std::max({std::fabs(far.x), std::fabs(far.y), std::fabs(far.z)});
        const double tol = 1e-9 * size + 1e-14 * reach + 1e-10;
        size_t drawn = 0;
        for (const ZkGeVector3d& from : views) {
            ZkGeVector3d view = from;
            view.transformBy(xform);
            for (const ZkGiPrimitive& p : drawnPrimitives(
                     db.get(), id, DrawOptions().view(view.normal()).viewKind(kTevViewKindModel))) {
                const bool round = p.kind == ZkGiPrimitiveKind::kCircle ||
                                   p.kind == ZkGiPrimitiveKind::kCircularArc;
                for (const ZkGePoint3d& q : round ? p.worldSamples(64) : p.worldPoints()) {
                    ++drawn;
                    const double out = std::max({box.minPoint.x - q.x, box.minPoint.y - q.y,
                                                 box.minPoint.z - q.z, q.x - box.maxPoint.x,
                                                 q.y - box.maxPoint.y, q.z - box.maxPoint.z});
                    if (out > tol)
                        return ::testing::AssertionFailure()
                               << std::setprecision(17) << "(" << q.x << ", " << q.y << ", " << q.z
                               << ") of " << describePrimitive(p) << " on layer " << p.traits.layer
                               << " drawn " << out << " outside the box (" << box.minPoint.x << ", "
                               << box.minPoint.y << ", " << box.minPoint.z << ").."
                               << "(" << box.maxPoint.x << ", " << box.maxPoint.y << ", "
                               << box.maxPoint.z << ")";
                }
            }
        }
        if (drawn == 0) return ::testing::AssertionFailure() << "nothing drawn";
        return ::testing::AssertionSuccess();
    }
};

const ZkGeVector3d kDown = ZkGeVector3d(-1, -1, -1).normal();

} // namespace

// Runs along (-1,-1,-1), each as a property first drew it: a thin pipe 1e7 out, a wide insulated
// duct, a conduit and a cable tray 10 x 0.5 at y -1e7. Their sections stand square to the run;
// the box was laid out with the section's height along the path's normal (world Z), which does
// not stand square to a slanted run, and left out the section's corners.
TEST_F(RunBoxHolds, ASlantedRunsBoxHoldsWhatItDrawsInTheModel) {
    const struct {
        StraightRun run;
        ZkGeMatrix3d xform;
    } cases[] = {
        {{"TevbDbPipe", false, 0.55767691672437736, 0.1, kDown, 0.1, 0.027883845836218869, 0.0},
         ZkGeMatrix3d::translation(ZkGeVector3d(-1e7, -1e7, -1e7))},
        {{"TevbDbDuct", false, 37.344687879666417, 0.1, kDown, 0.1, 5.6982839613925726,
          1.8672343939833209},
         ZkGeMatrix3d::translation(ZkGeVector3d(-7727021.5, 0, -8322408.4042012691)) *
             ZkGeMatrix3d::rotation(0.5, ZkGeVector3d(0.27593832077625052, -0.80614108357961856,
                                                      -0.52344493167119455))},
        {{"TevbDbConduit", false, 10, 0.5, kDown, 0.25}, ZkGeMatrix3d::translation({0, -1e7, 0})},
        {{"TevbDbCableTray", false, 10, 0.5, kDown, 0.25}, ZkGeMatrix3d::translation({0, -1e7, 0})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.run));
        EXPECT_TRUE(boxHoldsWhatItDraws(c.run, c.xform));
    }
}

// Justified sections, bare or insulated: the box holds the section where the body lays it, on
// the side of the path the justification puts it, and the insulation round it. The box was laid
// out with the section on the far side of the path; the insulation, justified by its own
// extents, stood off the section by its thickness along both sides at a corner justification.
TEST_F(RunBoxHolds, AJustifiedRunsBoxHoldsWhatItDraws) {
    // Corners, an edge's middle top and side, along the run's x and slanted.
    for (const int code : {1, 2, 6, 9})
        for (const ZkGeVector3d& d : {ZkGeVector3d::kXAxis, kDown})
            for (const bool round : {false, true})
                for (const double insulation : {0.0, 1.0}) {
                    const StraightRun r{"TevbDbDuct", round, 10, 4, d, 20, insulation, 0.0, code};
                    SCOPED_TRACE(describe(r));
                    EXPECT_TRUE(boxHoldsWhatItDraws(r, ZkGeMatrix3d::kIdentity));
                }
}

// Any straight run: each class, round or rectangular, along any direction (the axes, round
// slants or any), bare or insulated and lined, its section justified at any of its points,
// turned about any axis and moved out to 1e7: its box holds what it draws in the model.
RC_GTEST_FIXTURE_PROP(RunBoxHolds, AnyStraightRunsBoxHoldsWhatItDrawsWhereverItStands, ()) {
    StraightRun r;
    r.cls = *rc::gen::element<std::string>("TevbDbDuct", "TevbDbPipe", "TevbDbConduit",
                                           "TevbDbCableTray");
    r.round = *rc::gen::arbitrary<bool>();
    r.width = *roundOr({0.1, 1.0, 10.0, 150.0}, between(0.1, 1000.0, true));
    r.height = r.round ? r.width : *roundOr({0.1, 0.5, 4.0, 100.0}, between(0.1, 1000.0, true));
    r.direction = *anyAxis();
    if (*rc::gen::arbitrary<bool>()) r.direction = -r.direction;
    r.length = *roundOr({0.1, 0.25, 10.0, 1e4}, between(0.1, 1e4, true));
    const double across = std::max(r.width, r.height);
    r.insulation = *roundOr({0.0, 0.05 * across, 0.1 * across}, between(0.0, 0.2 * across));
    // A lining stays well inside the section's narrower side (one past its half would turn the
    // lined section inside out).
    const double narrow = std::min(r.width, r.height);
    r.lining = *roundOr({0.0, 0.05 * narrow}, between(0.0, 0.1 * narrow));
    r.justification = *rc::gen::inRange(0, 10);
    const ZkGeMatrix3d far =
        *rc::gen::element(ZkGeMatrix3d::kIdentity, ZkGeMatrix3d::translation({0, -1e7, 0}),
                          ZkGeMatrix3d::translation({-1e7, -1e7, -1e7}));
    const ZkGeMatrix3d m = far * *rigidMotionsOutToAMillion();
    RC_LOG() << describe(r) << ", placed by " << describeMatrix(m) << "\n";
    // Seen from plan or obliquely (one draw a case, to keep the property quick).
    const ZkGeVector3d view = *rc::gen::element(ZkGeVector3d::kZAxis, ZkGeVector3d(1, -1, 1));
    const ::testing::AssertionResult held = boxHoldsWhatItDraws(r, m, {view});
    if (!held) RC_FAIL(held.message());
}

} // namespace run_runboxholds_test
