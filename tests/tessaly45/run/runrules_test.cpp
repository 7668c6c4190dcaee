#include "tessaly45/graph/rules.h"

#include "support/drawing.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/runsupport.h"
#include "zk/db/database.h"

#include <gtest/gtest.h>

#include <cmath>

namespace run_runrules_test {

namespace {

// A run of the family's class along +X from start, 10 long, or turned a quarter about Z, with
// the drawing's default round profile and its connectors made for a style (any id serves: the
// rules below do not ask the style).
template <class Run>
ZkDbObjectId addRun(TestDrawing& d, const ZkGePoint3d& start, bool turned = false) {
    auto* run = new Run;
    run->getImpForWrite()->setLocation(start);
    if (turned) run->getImpForWrite()->setRotation(M_PI / 2);
    EXPECT_EQ(run->syncConnectionComponents(d.db().namedObjectsDictionaryId(), 0), Zkad::eOk);
    const ZkDbObjectId id = d.appendToModelSpace(run);
    ZkDbObjectId profile;
    EXPECT_EQ(tevbRunDefaultProfileDef(d.get(), false, profile), Zkad::eOk);
    ZkDbObjectPointer<TevbDbSegment> open(id, ZkDb::kForWrite);
    EXPECT_EQ(open->setProfile(profile), Zkad::eOk);
    return id;
}

const TevbConnectionComponentMember* componentOf(const TevbDbSegment& run, bool bound) {
    const TevbImpSegment* imp = run.getImpForRead();
    for (int32_t i = 0; imp && i < imp->getConnectionComponentCount(); ++i) {
        const TevbConnectionComponentMember* c = imp->getConnectionComponent(i);
        if (c && c->isBoundToGeometry() == bound) return c;
    }
    return nullptr;
}

bool extendedGeometry(const TevbConnectionComponentMember* mine,
                      const TevbConnectionComponentMember* theirs) {
    TevbRlExtendedGeometry r, q;
    r.setMode(2);
    r.setComponent(mine);
    q.setOtherComponent(theirs);
    return r.evaluate(&q);
}

} // namespace

// The extended geometry rule's straight-run branch with real runs: the end of one run joins
// the side of another where it lies inside that run's box (in the world, wherever the run is
// placed) and not at an end of its path.
TEST(RunGeometryRule, AnEndJoinsAnotherRunsSideInsideItsBoxOnly) {
    struct Placement {
        const char* name;
        ZkGePoint3d start;
        bool turned;
    } placements[] = {{"along X at the origin", {0, 0, 0}, false},
                      {"along Y, moved", {20, 30, 0}, true}};
    for (const Placement& at : placements) {
        SCOPED_TRACE(at.name);
        TestDrawing d;
        const ZkDbObjectId mainId = addRun<TevbDbDuct>(d, at.start, at.turned);
        ZkDbObjectPointer<TevbDbSegment> main(mainId, ZkDb::kForRead);
        ASSERT_TRUE(main);
        const TevbConnectionComponentMember* side = componentOf(*main.object(), true);
        ASSERT_NE(side, nullptr);
        const ZkGeVector3d along = at.turned ? ZkGeVector3d(0, 1, 0) : ZkGeVector3d(1, 0, 0);
        const ZkGeVector3d across = at.turned ? ZkGeVector3d(1, 0, 0) : ZkGeVector3d(0, 1, 0);
        ASSERT_TRUE(main->getEndPoint().isEqualTo(at.start + along * 10.0));
        ZkGeBoundBlock3d box;
        ASSERT_EQ(main->getImpForRead()->getBoundBlock(box), Zkad::eOk);
        const double halfWidth = (box.getMaxPoint() - at.start).dotProduct(across);
        ASSERT_GT(halfWidth, 0.5);
        struct Case {
            const char* name;
            ZkGePoint3d start; // of the branch, running across the main run
            bool joins;
        } cases[] = {
            {"on the path, inside", at.start + along * 5.0, true},
            {"off the path, inside the box", at.start + along * 5.0 + across * (halfWidth / 2),
             true},
            {"at the path's end", at.start + along * 10.0, false},
            {"at the path's start", at.start, false},
            {"outside the box", at.start + along * 5.0 + across * (halfWidth + 1), false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const ZkDbObjectId branchId = addRun<TevbDbConduit>(d, c.start, !at.turned);
            ZkDbObjectPointer<TevbDbSegment> branch(branchId, ZkDb::kForRead);
            ASSERT_TRUE(branch);
            const TevbConnectionComponentMember* end = componentOf(*branch.object(), false);
            ASSERT_NE(end, nullptr);
            ASSERT_TRUE(end->getPosition().isEqualTo(c.start));
            EXPECT_EQ(extendedGeometry(side, end), c.joins);
            EXPECT_EQ(extendedGeometry(end, side), c.joins);
        }
    }
}

} // namespace run_runrules_test
