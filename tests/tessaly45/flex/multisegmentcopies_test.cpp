// A smooth flexible run copied and moved, as a user copies one: the copy is rebuilt from the
// spline through its vertices when it closes, and runs and draws where the run does, carried by
// the move; tilted, its body is the run's tilted (the profile turns along the spline in the
// run's own frame, not in the world's). The rebuild set the samples of the spline and its fit
// points in the order of their parameters only when a fit point's parameter was exactly a sample's:
// the first fit point of the sample's flexible duct came back at 6e-16 where its sample lies at 0,
// went in after it, and the path ran back to its start before going on (10, 12, 10, 15 ...); a copy
// rebuilt that path again into another.

#include "support/drawing.h"
#include "support/turnedviews.h"

#include "samples/samples.h"
#include "tessaly45/flex/flexdisplays.h"
#include "tessaly45/flex/flexruns.h"
#include "tessaly45/flex/multisegment.h"
#include "tessaly45/frame/haloneighbours.h"
#include "tessaly45/frame/services.h"
#include "tevbase/profile.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevmodeler/body.h"
#include "zk/ge/spline3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace flex_multisegmentcopies_test {

namespace {

// The vertices of the member's path, each once, in world coordinates.
std::vector<ZkGePoint3d> pathVertices(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevbDbMultiSegment> member(id, ZkDb::kForRead);
    std::vector<ZkGePoint3d> vertices, out;
    EXPECT_TRUE(member);
    if (!member) return out;
    EXPECT_EQ(member->getImpForRead()->getVertices(vertices, false), Zkad::eOk);
    for (const ZkGePoint3d& p : vertices)
        if (out.empty() || !out.back().isEqualTo(p)) out.push_back(p);
    return out;
}

// The sample's flexible duct made smooth as a user makes it: a spline through its vertices,
// leaving and reaching the ducts along their axis, written as its path; round of radius 1.
ZkDbObjectId smoothFlexibleDuct(ZkDbDatabase* db) {
    const ZkDbObjectId id = sampleBuildFlexRuns(db).flex;
    const std::vector<ZkGePoint3d> fit = pathVertices(id);
    EXPECT_EQ(fit.size(), 5u);
    if (fit.size() < 3) return id;
    {
        ZkDbObjectPointer<TevbDbMultiSegment> chain(id, ZkDb::kForWrite);
        std::unique_ptr<ZkGeCurve3d> spline =
            std::make_unique<ZkGeNurbCurve3d>(fit, ZkGeVector3d::kXAxis, ZkGeVector3d::kXAxis);
        EXPECT_EQ(chain->setSmoothPath(spline, ZkGeVector3d::kZAxis), Zkad::eOk);
        TevbImpMultiSegment* imp = chain->getImpForWrite();
        for (int32_t i = 0; i < imp->getSegmentCount(); ++i) {
            auto profile = std::make_unique<TevProfile>();
            EXPECT_EQ(profile->makeCircle(1.0), Zkad::eOk);
            EXPECT_EQ(imp->setStartProfile(std::move(profile), i), Zkad::eOk);
        }
        EXPECT_EQ(chain->updateJointCuts(), Zkad::eOk);
    }
    tevbFinishPendingUpdates();
    return id;
}

// A copy of the member in model space moved by m, closed as a user's copy is.
ZkDbObjectId copiedAndMoved(ZkDbDatabase* db, const ZkDbObjectId& id, const ZkGeMatrix3d& m) {
    ZkDbEntity* copy = nullptr;
    {
        ZkDbObjectPointer<ZkDbEntity> source(id, ZkDb::kForRead);
        if (source) copy = static_cast<ZkDbEntity*>(source->clone());
    }
    EXPECT_NE(copy, nullptr);
    if (!copy) return ZkDbObjectId();
    ZkDbObjectId out;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        EXPECT_EQ(space->appendZkDbEntity(out, copy), Zkad::eOk);
    }
    EXPECT_EQ(copy->transformBy(m), Zkad::eOk);
    copy->close();
    tevbFinishPendingUpdates();
    return out;
}

// The primitives moved by m.
std::vector<ZkGiPrimitive> carried(std::vector<ZkGiPrimitive> prims, const ZkGeMatrix3d& m) {
    for (ZkGiPrimitive& p : prims)
        p.transform = m * p.transform;
    return prims;
}

} // namespace

// The smooth duct runs through the vertices it was given, in their order (the rebuild made it
// 10, 12, 10, 15, 18, 20: 6 vertices where 5).
TEST(TevbMultiSegmentCopies, ASmoothRunRunsThroughTheVerticesItWasGivenInOrder) {
    TestDrawing drawing;
    const ZkDbObjectId id = smoothFlexibleDuct(drawing.get());
    const std::vector<ZkGePoint3d> want = {
        {10, 0, 0}, {12, 0, 0}, {15, 2, 0}, {18, 0, 0}, {20, 0, 0}};
    const std::vector<ZkGePoint3d> got = pathVertices(id);
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k)
        EXPECT_LE(got[k].distanceTo(want[k]), 1e-9) << k;
    // Closed again after a change, it keeps its path.
    {
        ZkDbObjectPointer<TevbDbMultiSegment> member(id, ZkDb::kForWrite);
        ASSERT_EQ(member->setInsulationThickness(0.25), Zkad::eOk);
    }
    const std::vector<ZkGePoint3d> again = pathVertices(id);
    ASSERT_EQ(again.size(), want.size());
    for (size_t k = 0; k < want.size(); ++k)
        EXPECT_LE(again[k].distanceTo(want[k]), 1e-9) << k;
}

// Copied and moved, or turned, the smooth duct keeps its path carried by the move, and its
// 1-line and 2-line plans are its own carried (hatches aside: their outline follows where the
// duct stands, known and mended elsewhere).
TEST(TevbMultiSegmentCopies, ASmoothRunCopiedAndMovedDrawsItsOwnDrawCarried) {
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    const ZkDbObjectId id = smoothFlexibleDuct(db);
    TessalyServices::instance()->getDatabaseData(db)->openProcessed = true;
    const std::vector<ZkGePoint3d> path = pathVertices(id);
    ASSERT_GE(path.size(), 5u);
    const struct {
        const char* name;
        ZkGeMatrix3d m;
    } moves[] = {{"moved", ZkGeMatrix3d::translation({300, 200, 10})},
                 {"turned 0.7", ZkGeMatrix3d::translation({300, 200, 10}) *
                                    ZkGeMatrix3d::rotation(0.7, ZkGeVector3d::kZAxis)}};
    for (ZkRxClass* rep :
         {TevbDbDispRepDuctFlex1Line::desc(), TevbDbDispRepDuctFlex2Line::desc()}) {
        SCOPED_TRACE(rep->name());
        {
            ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db, true),
                                                         ZkDb::kForWrite);
            ASSERT_TRUE(config);
            ASSERT_EQ(config->configForWrite()->setRepresentation(
                          kTevViewKindPlan, TevbDbDuctFlex::desc()->name(), rep->name()),
                      Zkad::eOk);
        }
        const DrawOptions plan =
            DrawOptions().viewKind(kTevViewKindPlan).view(ZkGeVector3d::kZAxis);
        const std::vector<ZkGiPrimitive> own = withoutFilled(drawnObjects(db, {id}, plan));
        // Something to compare: the duct's lines along its path.
        ASSERT_GE(primitivesOfKind(own, ZkGiPrimitiveKind::kPolyline), 1u);
        for (const auto& move : moves) {
            SCOPED_TRACE(move.name);
            const ZkDbObjectId copy = copiedAndMoved(db, id, move.m);
            ASSERT_FALSE(copy.isNull());
            const std::vector<ZkGePoint3d> moved = pathVertices(copy);
            EXPECT_EQ(moved.size(), path.size());
            for (size_t k = 0; k < std::min(moved.size(), path.size()); ++k)
                EXPECT_LE(moved[k].distanceTo(move.m * path[k]), 1e-6) << k;
            EXPECT_TRUE(sameShapes(carried(own, move.m),
                                   withoutFilled(drawnObjects(db, {copy}, plan)), 1e-6,
                                   ZkGeVector3d::kZAxis));
            setErased({copy}, true);
        }
    }
}

// Copied and tilted, the smooth duct's body is its own carried by the tilt, facet by facet: the
// profile was swept along the spline in the world, where a tilted copy turns it otherwise
// about the path.
TEST(TevbMultiSegmentCopies, ASmoothRunCopiedAndTiltedHasItsOwnBodyCarried) {
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    const ZkDbObjectId id = smoothFlexibleDuct(db);
    const ZkGeMatrix3d tilt = ZkGeMatrix3d::translation({300, 200, 10}) *
                              ZkGeMatrix3d::rotation(0.9, ZkGeVector3d(1, 1, 1).normal());
    const ZkDbObjectId copy = copiedAndMoved(db, id, tilt);
    ASSERT_FALSE(copy.isNull());
    auto body = [](const ZkDbObjectId& of, Facetmodeler::Body& out) {
        ZkDbObjectPointer<TevbDbMultiSegment> member(of, ZkDb::kForWrite);
        ASSERT_TRUE(member);
        ASSERT_EQ(member->getImpForWrite()->getFacet(out), Zkad::eOk);
    };
    Facetmodeler::Body own, copied;
    body(id, own);
    body(copy, copied);
    // Something to compare: the duct's round body along its path.
    ASSERT_GT(own.vertices().size(), 8u);
    ASSERT_EQ(copied.vertices().size(), own.vertices().size());
    size_t off = 0;
    double worst = 0.0;
    for (size_t k = 0; k < own.vertices().size(); ++k) {
        const double d = copied.vertices()[k].distanceTo(tilt * own.vertices()[k]);
        worst = std::max(worst, d);
        if (d > 1e-6) ++off;
    }
    EXPECT_EQ(off, 0u) << "of " << own.vertices().size() << " vertices, up to " << worst;
}

} // namespace flex_multisegmentcopies_test
