// Probe: a zone and its spaces moved together write the zone's name, its marker and its member
// lines where the canonical zone's are carried; a mirrored zone too; a zone drawn twice draws
// the same.
#include "tessaly45/space/spacedisp.h"

#include "samples.h"

#include "support/drawing.h"
#include "support/drawone.h"
#include "support/placements.h"
#include "tessaly45/space/espace.h"
#include "tessaly45/space/ezone.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

namespace space_zoneplaced_test {

namespace {

// Has to run on a drawing before drawnOf reads it, since the visibility is set on the drawing's
// display properties and not on the zone. A failed ASSERT here leaves only this helper, and the
// test body carries on.
void showMemberLines(ZkDbDatabase* db) {
    ZkDbObjectPointer<TevDbDispRep> rep(
        tevRepresentationObjectId(db, TevbDbDispRepEZone::desc(), true), ZkDb::kForRead);
    ASSERT_TRUE(rep);
    ZkDbObjectPointer<TevbDbDispPropsEZone> props(tevDefaultDisplayPropsId(db, rep.object(), true),
                                                  ZkDb::kForWrite);
    ASSERT_TRUE(props);
    ASSERT_EQ(props->componentForWrite(4)->setVisible(true), Zkad::eOk);
}

struct Drawn {
    std::vector<ZkGiPrimitive> texts, lines;
};

// Sorts one plan-view draw by primitive kind, keeping the order of drawing. expectCarried pairs
// entries by index and relies on that order.
Drawn drawnOf(ZkDbDatabase* db, const ZkDbObjectId& id, const ZkGeVector3d& view) {
    Drawn d;
    for (const ZkGiPrimitive& p :
         drawnPrimitives(db, id, DrawOptions().viewKind(kTevViewKindPlan).view(view))) {
        if (p.kind == ZkGiPrimitiveKind::kText) d.texts.push_back(p);
        // Only polylines of exactly two points count as member lines; longer ones are dropped and
        // never compared.
        if (p.kind == ZkGiPrimitiveKind::kPolyline && p.points.size() == 2) d.lines.push_back(p);
    }
    return d;
}

// Maps each canonical primitive by m and expects the placed one there. Radii are compared
// unscaled, so m has to keep lengths.
void expectCarried(const Drawn& canon, const Drawn& placed, const ZkGeMatrix3d& m) {
    // Equal counts are asserted first because the loop indexes both lists with the same i.
    ASSERT_EQ(placed.texts.size(), canon.texts.size());
    for (size_t i = 0; i < canon.texts.size(); ++i) {
        const ZkGiPrimitive& c = canon.texts[i];
        const ZkGiPrimitive& p = placed.texts[i];
        EXPECT_EQ(p.string, c.string);
        EXPECT_NEAR(p.worldCenter().distanceTo(m * c.worldCenter()), 0.0, 1e-6);
        // The text's own transform takes its direction to world space before m carries it; both
        // sides are normalised, so only direction counts.
        const ZkGeVector3d cd = m * (c.transform * c.startVector);
        const ZkGeVector3d pd = p.transform * p.startVector;
        EXPECT_NEAR((pd.normal() - cd.normal()).length(), 0.0, 1e-9) << "direction";
        // The normal is carried as a plain vector, so a mirror flips it: across x = 0, (1, 0, 0)
        // must become (-1, 0, 0).
        const ZkGeVector3d cn = m * (c.transform * c.normal);
        const ZkGeVector3d pn = p.transform * p.normal;
        EXPECT_NEAR((pn.normal() - cn.normal()).length(), 0.0, 1e-9) << "normal";
        EXPECT_NEAR(p.radius, c.radius, 1e-9);
    }
    ASSERT_EQ(placed.lines.size(), canon.lines.size());
    for (size_t i = 0; i < canon.lines.size(); ++i) {
        const auto c = canon.lines[i].worldPoints();
        const auto p = placed.lines[i].worldPoints();
        // Ends are matched start to start, so a line drawn in reverse fails.
        for (size_t k = 0; k < 2; ++k)
            EXPECT_NEAR(p[k].distanceTo(m * c[k]), 0.0, 1e-6) << "member line " << i;
    }
}

} // namespace

TEST(ZonePlaced, NameMarkerAndMemberLinesFollowTheZoneCarriedAnywhere) {
    const ZkGeVector3d view = ZkGeVector3d(1, -1, 1).normal();
    for (bool mirrored : {false, true}) {
        SCOPED_TRACE(mirrored ? "mirrored" : "plain");
        TestDrawing canonical;
        SampleSpaces made = sampleBuildSpaces(canonical.get());
        const ZkDbObjectId zone = mirrored ? sampleAddMirroredZone(canonical.get()) : made.zone;
        showMemberLines(canonical.get());
        const Drawn canon = drawnOf(canonical.get(), zone, view);
        // With no texts at all, expectCarried would have no name to compare and would still pass.
        ASSERT_EQ(canon.texts.size(), 1u) << "the reference names its zone";
        const Drawn again = drawnOf(canonical.get(), zone, view);
        // The default matrix serves as the identity here, so the second draw must coincide with
        // the first.
        expectCarried(canon, again, ZkGeMatrix3d());
        for (const Placement& p : placements()) {
            SCOPED_TRACE(p.name);
            TestDrawing drawing;
            SampleSpaces placed = sampleBuildSpaces(drawing.get());
            const ZkDbObjectId pz = mirrored ? sampleAddMirroredZone(drawing.get()) : placed.zone;
            showMemberLines(drawing.get());
            std::vector<ZkDbObjectId> ids;
            {
                ZkDbObjectPointer<ZkDbBlockTableRecord> space(drawing.get()->modelSpaceId(),
                                                              ZkDb::kForRead);
                ASSERT_TRUE(space);
                // The ids are kept in a local list so that the model space record is closed before
                // its entities are opened for write.
                ids = space->entityIds();
            }
            // Everything in model space moves, not just the zone, so the spaces keep their
            // position relative to it.
            for (const ZkDbObjectId& id : ids) {
                ZkDbObjectPointer<ZkDbEntity> e(id, ZkDb::kForWrite);
                ASSERT_TRUE(e);
                ASSERT_EQ(e->transformBy(p.xform), Zkad::eOk);
            }
            // The view is carried too, keeping the viewer's relation to the zone: under a quarter
            // turn about z, (1, -1, 1) becomes (1, 1, 1) before scaling to unit length.
            expectCarried(canon, drawnOf(drawing.get(), pz, p.xform * view), p.xform);
        }
    }
}

} // namespace space_zoneplaced_test
