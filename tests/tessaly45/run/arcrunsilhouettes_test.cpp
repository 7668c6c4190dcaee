// A round run along an arc, broken in two, seen in the model view from (1,-1,1): wherever the
// pieces stand and however they are turned, each draws its edges and both sides of its curved
// tube, as the pieces at the origin do with the view carried.

#include "familydisplayfixture.h"
#include "support/drawone.h"
#include "support/placements.h"

#include "tessaly45/frame/memberedits.h"
#include "tessaly45/frame/profiles.h"
#include "tessaly45/run/runcreators.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tevbase/objectdefaults.h"
#include "tevdisplay/display.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace run_arcrunsilhouettes_test {

namespace {

// A duct style "Round150" on a round profile 150 across.
void addRound150Style(ZkDbDatabase* db, ZkDbObjectId& style) {
    ZkDbObjectId profile;
    ASSERT_EQ(tevbAddSizedProfileDef(profile, db, 1, 150, 150, 150, 150), Zkad::eOk);
    std::string name, description;
    int shape = 0;
    double a = 0, b = 0, c = 0, e = 0;
    ASSERT_EQ(tevbGetProfileDefData(&profile, name, description, shape, a, b, c, e), Zkad::eOk);
    ASSERT_EQ(tevbCreateDuctStyleUnrotated(style, "Round150", name, db), Zkad::eOk);
}

// A round duct 150 across with insulation 25 along a quarter arc of radius 1000 about Z from
// (1000, 0, 0), broken at its middle or not, then carried by xform: its pieces.
std::vector<ZkDbObjectId> arcRun(ZkDbDatabase* db, const ZkDbObjectId& style, bool broken,
                                 const ZkGeMatrix3d& xform) {
    auto* duct = new TevbDbDuct;
    duct->setDatabaseDefaults(db);
    tevSetDefaultsIfWritable(duct, db);
    duct->getImpForWrite()->setInsulationThickness(25);
    ZkDbObjectId run;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        EXPECT_EQ(space->appendZkDbEntity(run, duct), Zkad::eOk);
        duct->close();
    }
    EXPECT_EQ(tevbSetRunStyle(run, style), Zkad::eOk);
    ZkDbObjectId piece;
    {
        ZkDbObjectPointer<TevbDbSegment> segment(run, ZkDb::kForWrite);
        EXPECT_EQ(segment->rebuildOnCurve(
                      std::make_unique<ZkGeCircArc3d>(ZkGePoint3d::kOrigin, ZkGeVector3d::kZAxis,
                                                      ZkGeVector3d::kXAxis, 1000.0, 0.0, M_PI / 2),
                      ZkGeVector3d::kZAxis),
                  Zkad::eOk);
        const double half = M_PI / 4;
        if (broken)
            EXPECT_EQ(
                segment->breakAtPoint({1000 * std::cos(half), 1000 * std::sin(half), 0}, piece),
                Zkad::eOk);
    }
    std::vector<ZkDbObjectId> pieces{run};
    if (broken) pieces.push_back(piece);
    for (const ZkDbObjectId& id : pieces) {
        ZkDbObjectPointer<TevDbEntity> entity(id, ZkDb::kForWrite);
        EXPECT_TRUE(entity);
        if (entity) EXPECT_EQ(entity->transformBy(xform), Zkad::eOk);
    }
    return pieces;
}

// How many primitives each piece draws in the model view seen along view.
std::vector<size_t> modelViewCounts(ZkDbDatabase* db, const std::vector<ZkDbObjectId>& pieces,
                                    const ZkGeVector3d& view) {
    std::vector<size_t> counts;
    for (const ZkDbObjectId& id : pieces) {
        OneDraw draw(db, DrawOptions().view(view).viewKind(kTevViewKindModel));
        EXPECT_TRUE(draw.object(id));
        counts.push_back(draw.primitives().size());
    }
    return counts;
}

} // namespace

// Broken or whole, insulated: each piece draws its body's and its insulation's edges and both
// sides of each of their tubes (silhouettes of torus faces) at every placement, as at the origin.
using ArcRunSilhouettes = FamilyDisplayTest;

TEST_F(ArcRunSilhouettes, AnArcRunShowsItsTubesSidesInTheModelViewWhereverItStands) {
    ZkDbObjectId round;
    ASSERT_NO_FATAL_FAILURE(addRound150Style(db.get(), round));
    const ZkGeVector3d view = ZkGeVector3d(1, -1, 1).normal();
    std::vector<Placement> all = placements();
    for (int k = 1; k <= 5; ++k)
        all.push_back({"turned and moved far",
                       ZkGeMatrix3d::translation(ZkGeVector3d(2.1e5 * k, -1.3e5 * k, 40.0 * k)) *
                           ZkGeMatrix3d::rotation(0.37 * k + 0.7, ZkGeVector3d::kZAxis)});
    for (const bool broken : {true, false}) {
        SCOPED_TRACE(broken ? "broken" : "whole");
        const std::vector<size_t> reference =
            modelViewCounts(db.get(), arcRun(db.get(), round, broken, ZkGeMatrix3d()), view);
        ASSERT_EQ(reference.size(), broken ? 2u : 1u);
        // Each piece draws nine: the edges of its body and of its insulation, and the two sides
        // of the duct's tube and of the insulation's, the silhouettes of their torus faces.
        for (size_t count : reference)
            ASSERT_EQ(count, 9u);
        for (const Placement& p : all) {
            SCOPED_TRACE(p.name);
            const std::vector<ZkDbObjectId> pieces = arcRun(db.get(), round, broken, p.xform);
            ZkGeVector3d carried = view;
            carried.transformBy(p.xform);
            EXPECT_EQ(modelViewCounts(db.get(), pieces, carried.normal()), reference);
        }
    }
}

namespace {

// The world points a member draws in the model view seen along view: polyline points, and
// circles and arcs sampled along them.
std::vector<ZkGePoint3d> modelViewPoints(ZkDbDatabase* db, const ZkDbObjectId& id,
                                         const ZkGeVector3d& view) {
    std::vector<ZkGePoint3d> points;
    for (const ZkGiPrimitive& p :
         drawnPrimitives(db, id, DrawOptions().view(view).viewKind(kTevViewKindModel))) {
        const bool round =
            p.kind == ZkGiPrimitiveKind::kCircle || p.kind == ZkGiPrimitiveKind::kCircularArc;
        for (const ZkGePoint3d& q : round ? p.worldSamples(64) : p.worldPoints())
            points.push_back(q);
    }
    return points;
}

} // namespace

// A round duct 150 across with insulation 25, straight or along a quarter arc, at the origin and
// turned far from it: its box, as the member index takes it, holds its insulation drawn in the
// model (25 outside its bare duct), also where the arc turns its sections towards the box's
// first direction.
TEST_F(ArcRunSilhouettes, AnInsulatedRunsBoxHoldsItsInsulationDrawnInTheModel) {
    ZkDbObjectId round;
    ASSERT_NO_FATAL_FAILURE(addRound150Style(db.get(), round));
    const ZkGeVector3d view = ZkGeVector3d(1, -1, 1).normal();
    const ZkGeMatrix3d far = ZkGeMatrix3d::translation(ZkGeVector3d(4.2e5, -2.6e5, 80.0)) *
                             ZkGeMatrix3d::rotation(1.11, ZkGeVector3d::kZAxis);
    for (const bool arc : {false, true})
        for (const ZkGeMatrix3d& xform : {ZkGeMatrix3d(), far}) {
            SCOPED_TRACE(::testing::Message()
                         << (arc ? "arc" : "straight") << " at " << xform.getCsOrigin().x);
            ZkDbObjectId run;
            if (arc) {
                run = arcRun(db.get(), round, false, xform).front();
            } else {
                auto* duct = new TevbDbDuct;
                duct->setDatabaseDefaults(db.get());
                tevSetDefaultsIfWritable(duct, db.get());
                duct->getImpForWrite()->setInsulationThickness(25);
                {
                    ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(),
                                                                  ZkDb::kForWrite);
                    ASSERT_EQ(space->appendZkDbEntity(run, duct), Zkad::eOk);
                    duct->close();
                }
                ASSERT_EQ(tevbSetRunStyle(run, round), Zkad::eOk);
                ZkDbObjectPointer<TevbDbSegment> segment(run, ZkDb::kForWrite);
                ASSERT_EQ(
                    segment->rebuildOnCurve(std::make_unique<ZkGeLineSeg3d>(
                                                ZkGePoint3d(0, 0, 0), ZkGePoint3d(1000, 0, 0)),
                                            ZkGeVector3d::kZAxis),
                    Zkad::eOk);
                ASSERT_EQ(segment->transformBy(xform), Zkad::eOk);
            }
            ZkDbExtents box, bare;
            {
                ZkDbObjectPointer<TevbDbSegment> segment(run, ZkDb::kForRead);
                ASSERT_TRUE(segment);
                ASSERT_EQ(segment->getGeomExtents(box), Zkad::eOk);
                ZkGeBoundBlock3d block;
                ASSERT_EQ(segment->getImpForRead()->getTransformedExtents(block), Zkad::eOk);
                bare = ZkDbExtents(block.getMinPoint(), block.getMaxPoint());
            }
            ZkGeVector3d carried = view;
            carried.transformBy(xform);
            const std::vector<ZkGePoint3d> drawn = modelViewPoints(db.get(), run, carried.normal());
            ASSERT_FALSE(drawn.empty());
            const double size = box.minPoint.distanceTo(box.maxPoint);
            const double tol = 1e-9 * (size + 1e6);
            auto inside = [tol](const ZkDbExtents& x, const ZkGePoint3d& p, double by) {
                return p.x >= x.minPoint.x - by - tol && p.y >= x.minPoint.y - by - tol &&
                       p.z >= x.minPoint.z - by - tol && p.x <= x.maxPoint.x + by + tol &&
                       p.y <= x.maxPoint.y + by + tol && p.z <= x.maxPoint.z + by + tol;
            };
            // The insulation is drawn: some point lies 20 or more outside the bare duct's box.
            ASSERT_TRUE(std::any_of(drawn.begin(), drawn.end(),
                                    [&](const ZkGePoint3d& p) { return !inside(bare, p, 20); }));
            for (const ZkGePoint3d& p : drawn)
                EXPECT_TRUE(inside(box, p, 0)) << "(" << p.x << ", " << p.y << ", " << p.z << ")";
        }
}

} // namespace run_arcrunsilhouettes_test
