/*
 * Checks what two overlapping runs have in common, once as a solid drawn into model space and once
 * as a facet body handed to a receiver. Each test first probes whether a run yields a solid body
 * at all and skips itself if not. The runs go into the fixture's drawing and are then passed to
 * the interference calls by object id. Drawn results are found by listing the solids of model
 * space before and after the call.
 */
#include "tessaly45/family/interference.h"

#include "support/drawing.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/run/segment.h"
#include "tevbase/profile.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/db/object.h"
#include "zk/db/solid3d.h"
#include "zk/db/symboltable.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace run_runinterference_test {

namespace {

// Round runs of radius 1 from their location along x for 10 units.
class RunInterferenceTest : public ::testing::Test {
protected:
    ZkDbObjectId addRun(const ZkGePoint3d& location, double insulation = 0.0) {
        auto profile = std::make_unique<TevProfile>();
        EXPECT_EQ(profile->makeCircle(1.0), Zkad::eOk);
        auto* run = new TevbDbSegment;
        TevbImpSegment* imp = run->getImpForWrite();
        EXPECT_EQ(imp->setStartProfile(std::move(profile)), Zkad::eOk);
        imp->setLocation(location);
        EXPECT_EQ(imp->setInsulationThickness(insulation), Zkad::eOk);
        return drawing.appendToModelSpace(run);
    }
    // The solids of model space: those the drawing added.
    std::vector<ZkDbObjectId> addedSolids() {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(drawing.db().modelSpaceId(), ZkDb::kForRead);
        std::vector<ZkDbObjectId> added;
        for (const ZkDbObjectId& id : space->entityIds()) {
            // Opening by class doubles as the filter: an entity that does not open as a
            // ZkDb3dSolid leaves the pointer empty and is passed over.
            ZkDbObjectPointer<ZkDb3dSolid> solid(id, ZkDb::kForRead);
            if (solid) added.push_back(id);
        }
        return added;
    }

    // Whether runs give solids in this build: the interference of runs is tested once they do.
    bool runsHaveSolids() {
        TevbAcisBody body;
        // The probe run stays in the drawing; at y = 50 it lies far from the runs the tests
        // compare.
        return tevbAddMemberListBodies(body, 0, {addRun({0, 50, 0})}, drawing.get()) ==
                   Zkad::eOk &&
               body.isSolid();
    }

    // Googletest builds a new fixture for each test, so nothing drawn carries over between tests,
    // but the cases looped over within one test share this drawing.
    TestDrawing drawing;
};

TEST_F(RunInterferenceTest, OverlappingRunsMakeARedSolidAndTouchingOnesNone) {
    if (!runsHaveSolids()) GTEST_SKIP() << "runs build no solids yet";
    struct Case {
        const char* name;
        ZkGePoint3d second;
        double insulation;
        double volume; // of the red solid; 0 for none, -1 for some
    } cases[] = {
        // Half of the second run lies inside the first: 5 units of a unit cylinder.
        {"overlapping along their length", {5, 0, 0}, 0.0, 5 * M_PI},
        {"end to end, touching", {10, 0, 0}, 0.0, 0.0},
        {"side by side, touching", {0, 2, 0}, 0.0, 0.0},
        {"apart", {0, 2.5, 0}, 0.0, 0.0},
        // 2.5 apart with radius 1.5 each once insulated: the shells overlap.
        {"apart but insulated", {0, 2.5, 0}, 0.5, -1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ZkDbObjectId a = addRun({0, 0, 0}, c.insulation);
        const ZkDbObjectId b = addRun(c.second, c.insulation);
        // Solids drawn by earlier cases are still in model space, so only the growth in their
        // number tells what this case drew.
        const size_t before = addedSolids().size();
        EXPECT_EQ(tevbDrawInterferenceSolid({a}, {b}, true, drawing.get()), Zkad::eOk);
        const std::vector<ZkDbObjectId> solids = addedSolids();
        if (c.volume == 0.0) {
            EXPECT_EQ(solids.size(), before);
            continue;
        }
        // Stops the test here, because back() below needs a non-empty list; it also takes the new
        // solid to be the last one listed.
        ASSERT_EQ(solids.size(), before + 1);
        ZkDbObjectPointer<ZkDb3dSolid> solid(solids.back(), ZkDb::kForRead);
        ASSERT_TRUE(solid);
        EXPECT_EQ(solid->colorIndex(), 1);
        TevbAcisBody copy;
        ASSERT_EQ(copy.setBodyCopy(static_cast<const BODY*>(solid->body())), Zkad::eOk);
        if (c.volume > 0) {
            EXPECT_NEAR(copy.getVolume(), c.volume, 1e-3);
        } else {
            // Circles of radius 1.5 with centres 2.5 apart share about 0.56 of area, so roughly
            // 5.6 over 10 units, well above this bound.
            EXPECT_GT(copy.getVolume(), 0.1);
        }
    }
}

TEST_F(RunInterferenceTest, TheFacetBodiesOfOverlappingRunsMeet) {
    if (!runsHaveSolids()) GTEST_SKIP() << "runs build no solids yet";
    const ZkDbObjectId a = addRun({0, 0, 0});
    const ZkDbObjectId b = addRun({5, 0, 0});
    struct Keep : TevbFacetBodyReceiver {
        // Moves the body out so that it outlives the call; a second body would replace the first.
        void takeBody(Facetmodeler::Body& body) override { kept = std::move(body); }
        Facetmodeler::Body kept;
    } receiver;
    ASSERT_EQ(tevbIntersectMemberBodies({a}, {}, {b}, {}, &receiver, drawing.get()), Zkad::eOk);
    ZkGePoint3d low, high;
    ASSERT_TRUE(receiver.kept.extents(low, high));
    // The runs span x 0 to 10 and 5 to 15, so their common part spans 5 to 10.
    EXPECT_NEAR(low.x, 5.0, 1e-6);
    EXPECT_NEAR(high.x, 10.0, 1e-6);
}

} // namespace

} // namespace run_runinterference_test
