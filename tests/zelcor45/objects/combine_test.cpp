// Cut planes and the combining modifiers: their bodies, the visibility that membership drives
// (erase and undo included), the group's order, the guard against a modifier containing itself,
// and the one solid of a set of modifiers.
#include "structure_support.h"
#include "zelcor45/frame/services.h"
#include "zelcor45/body/acisbody.h"
#include "zelcor45/objects/modcombine.h"
#include "zelcor45/objects/modcutplane.h"
#include "zk/db/database.h"
#include "zk/db/solid3d.h"
#include "zk/db/polyline.h"

#include <gtest/gtest.h>

#include <cmath>

namespace objects_combine_test {

using namespace structure;

namespace {

// Two runs 4 x 2 x 10 up the z axis, the second moved by 2 along x (they share half).
struct Runs : ::testing::Test, ParametricDrawing {
    // The drawing's graph exists before the first object, as in a drawing the host opened.
    TevbDatabaseDataZelcor* ready = data();
    ZkDbObjectId plane = addPlane(drawing);
    ZkDbObjectId first = addExtrusion(drawing, addRectangle(drawing, plane, {-2, -1}, 4, 2), 10);
    ZkDbObjectId second = addExtrusion(drawing, addRectangle(drawing, plane, {0, -1}, 4, 2), 10);

    template <class T> ZkDbObjectId add() { return drawing.appendToModelSpace(new T); }
    template <class T, class F> void change(const ZkDbObjectId& id, F f) {
        ZkDbObjectPointer<T> open(id, ZkDb::kForWrite);
        ASSERT_TRUE(open);
        f(open.object());
    }
    ZkDbObjectId cutPlane(const ZkDbObjectId& run, int32_t mode, const ZkGeVector3d& start,
                          const ZkGeVector3d& end) {
        const ZkDbObjectId id = add<TevbDbColModCutPlane>();
        change<TevbDbColModCutPlane>(id, [&](TevbDbColModCutPlane* c) {
            c->setCutModifierId(run);
            c->setCutMode(mode);
            c->setStartNormal(start);
            c->setEndNormal(end);
        });
        return id;
    }
    void erase(const ZkDbObjectId& id) {
        ZkDbObjectPointer<ZkDbObject> open(id, ZkDb::kForWrite);
        ASSERT_EQ(open->erase(), Zkad::eOk);
    }
};

const ZkGeVector3d kUp(0, 0, 1);
const ZkGeVector3d kTilted = ZkGeVector3d(1, 0, 1).normal();

} // namespace

// The run's half width along x decides how far an end cut by the tilted plane through the
// run's end point reaches. Every cut plane passes through the axis, so the volume stays 80.
TEST_F(Runs, TheCutModesCutTheFlaggedObliqueEnds) {
    const Measure plain = measure(first);
    ASSERT_TRUE(plain.built);
    const double hw = plain.hi.x;
    struct Case {
        int32_t mode;
        ZkGeVector3d start, end;
        bool built;
        double z0, z1;
    };
    const Case cases[] = {
        {-1, kTilted, kTilted, true, 0.0, 10.0},     // no cut: the run's own body
        {0, kUp, kTilted, true, 0.0, 10.0},          // a start normal along the axis
        {0, -kUp, kTilted, true, 0.0, 10.0},         // or against it
        {0, kTilted, kUp, true, -hw, 10.0},          // the start cut
        {1, kUp, kTilted, true, 0.0, 10.0 + hw},     // the end cut
        {1, kTilted, -kUp, true, 0.0, 10.0},         // an end normal along the axis
        {2, kTilted, kUp, true, -hw, 10.0},          // both flagged, only the start oblique
        {2, kTilted, kTilted, true, -hw, 10.0 + hw}, // both cut
        {2, kUp, kUp, true, 0.0, 10.0},              // both along the axis
        {3, kTilted, kTilted, false, 0.0, 0.0},      // no such mode
        {-2, kUp, kUp, false, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const Measure m = measure(cutPlane(first, c.mode, c.start, c.end));
        ASSERT_EQ(m.built, c.built) << c.mode;
        if (!c.built) continue;
        EXPECT_NEAR(m.volume, 80.0, 1e-3) << c.mode;
        EXPECT_NEAR(m.lo.z, c.z0, 1e-4) << c.mode;
        EXPECT_NEAR(m.hi.z, c.z1, 1e-4) << c.mode;
    }
}

// The box corners follow the run's axis; a cut plane on a cut plane uses the same axis.
TEST_F(Runs, CutPlanesNestAndGiveTheirRunsAxis) {
    const ZkDbObjectId inner = cutPlane(first, -1, kUp, kUp);
    const ZkDbObjectId outer = cutPlane(inner, -1, kUp, kUp);
    ZkDbObjectPointer<TevbDbColModCutPlane> c(outer, ZkDb::kForRead);
    std::unique_ptr<ZkGeLineSeg3d> axis = c->axisLine();
    ASSERT_TRUE(axis);
    EXPECT_TRUE(axis->startPoint().isEqualTo({0, 0, 0}));
    EXPECT_TRUE(axis->endPoint().isEqualTo({0, 0, 10}));
    EXPECT_TRUE(c->profileId().isNull()) << "a cut plane's profile is that of an extrusion only";
    std::vector<ZkGePoint3d> corners;
    ASSERT_EQ(c->getExtentsPoints(corners), Zkad::eOk);
    EXPECT_EQ(corners.size(), 8u);
    EXPECT_NEAR(measure(outer).volume, 80.0, 1e-3);
    c.close();
    // An oblique outer cut needs a profile, which a nested cut plane has not.
    change<TevbDbColModCutPlane>(outer, [](TevbDbColModCutPlane* p) {
        p->setCutMode(0);
        p->setStartNormal(kTilted);
    });
    EXPECT_FALSE(measure(outer).built);
}

TEST_F(Runs, TheCutRunIsHiddenWhileCutAndShownWhenTheCutPlaneIsErased) {
    const ZkDbObjectId cut = cutPlane(first, 0, kTilted, kUp);
    EXPECT_EQ(visibilityOf(first), ZkDb::kInvisible);
    // Another run takes the first one's place: the first is shown, the second hidden.
    change<TevbDbColModCutPlane>(
        cut, [&](TevbDbColModCutPlane* c) { EXPECT_EQ(c->setCutModifierId(second), Zkad::eOk); });
    EXPECT_EQ(visibilityOf(first), ZkDb::kVisible);
    EXPECT_EQ(visibilityOf(second), ZkDb::kInvisible);
    // The erase recorded alone: its undo brings the cut plane back.
    drawing.db().setUndoRecording(true);
    erase(cut);
    EXPECT_EQ(visibilityOf(second), ZkDb::kVisible);
    ASSERT_EQ(drawing.db().undo(), Zkad::eOk);
    drawing.db().setUndoRecording(false);
    EXPECT_EQ(visibilityOf(second), ZkDb::kInvisible);
}

// Two runs sharing half their width: the union 6 x 2 x 10, the first less the second
// 2 x 2 x 10, the group both side by side.
TEST_F(Runs, AddSubtractAndGroupBuildTheirBodies) {
    const ZkDbObjectId sum = add<TevbDbColModAdd>();
    const ZkDbObjectId difference = add<TevbDbColModSubtract>();
    const ZkDbObjectId group = add<TevbDbColModGroup>();
    EXPECT_FALSE(measure(sum).built) << "no children, no body";
    EXPECT_FALSE(measure(group).built);
    change<TevbDbColModAdd>(sum, [&](TevbDbColModAdd* a) { a->addChild(first); });
    EXPECT_NEAR(measure(sum).volume, 80.0, 1e-6) << "one child: its own body";
    change<TevbDbColModAdd>(sum, [&](TevbDbColModAdd* a) {
        a->addChild(second);
        a->addChild(second);
        EXPECT_EQ(a->childCount(), 2);
    });
    EXPECT_NEAR(measure(sum).volume, 120.0, 1e-3);
    change<TevbDbColModSubtract>(difference, [&](TevbDbColModSubtract* s) { s->addChild(second); });
    EXPECT_FALSE(measure(difference).built) << "no base, no body";
    change<TevbDbColModSubtract>(difference,
                                 [&](TevbDbColModSubtract* s) { s->setBaseModifierId(first); });
    EXPECT_NEAR(measure(difference).volume, 40.0, 1e-3);
    // The group takes visible modifiers only: both runs are children of the add modifier now.
    change<TevbDbColModGroup>(group, [&](TevbDbColModGroup* g) {
        EXPECT_EQ(g->addChild(first), Zkad::eInvalidInput);
        EXPECT_EQ(g->childCount(), 0);
    });
    change<TevbDbColModAdd>(sum, [&](TevbDbColModAdd* a) {
        a->removeChild(first);
        a->removeChild(second);
    });
    change<TevbDbColModGroup>(group, [&](TevbDbColModGroup* g) {
        EXPECT_EQ(g->addChild(first), Zkad::eOk);
        EXPECT_EQ(g->addChild(second), Zkad::eOk);
        EXPECT_EQ(g->addChild(plane), Zkad::eWrongObjectType);
    });
    EXPECT_NEAR(measure(group).volume, 160.0, 1e-3) << "lumps side by side, no boolean";
}

TEST_F(Runs, MembershipDrivesVisibilityThroughEraseAndUndo) {
    const ZkDbObjectId difference = add<TevbDbColModSubtract>();
    change<TevbDbColModSubtract>(difference, [&](TevbDbColModSubtract* s) {
        s->setBaseModifierId(first);
        s->addChild(second);
    });
    EXPECT_EQ(visibilityOf(first), ZkDb::kInvisible);
    EXPECT_EQ(visibilityOf(second), ZkDb::kInvisible);
    drawing.db().setUndoRecording(true);
    erase(difference);
    EXPECT_EQ(visibilityOf(first), ZkDb::kVisible);
    EXPECT_EQ(visibilityOf(second), ZkDb::kVisible);
    ASSERT_EQ(drawing.db().undo(), Zkad::eOk);
    drawing.db().setUndoRecording(false);
    EXPECT_EQ(visibilityOf(first), ZkDb::kInvisible);
    EXPECT_EQ(visibilityOf(second), ZkDb::kInvisible);
    // Removing shows the id, a child or not.
    change<TevbDbColModSubtract>(difference,
                                 [&](TevbDbColModSubtract* s) { s->removeChild(first); });
    EXPECT_EQ(visibilityOf(first), ZkDb::kVisible);
}

TEST_F(Runs, TheGroupKeepsItsChildrenInTheOrderItIsGiven) {
    const ZkDbObjectId a = first, b = second;
    const ZkDbObjectId c = addExtrusion(drawing, addRectangle(drawing, plane, {9, 9}, 1, 1), 1);
    using Order = std::vector<ZkDbObjectId>;
    struct Case {
        const char* name;
        void (*move)(TevbDbColModGroup*, const ZkDbObjectId&, const ZkDbObjectId&,
                     const ZkDbObjectId&);
        int expected[3];
    };
    const Case cases[] = {
        {"after (A, C)",
         [](auto* g, auto& a, auto&, auto& c) { g->moveChildAfter(a, c); },
         {1, 2, 0}},
        {"before (C, A)",
         [](auto* g, auto& a, auto&, auto& c) { g->moveChildBefore(c, a); },
         {2, 0, 1}},
        {"to front C", [](auto* g, auto&, auto&, auto& c) { g->moveChildToFront(c); }, {2, 0, 1}},
        {"to end A", [](auto* g, auto& a, auto&, auto&) { g->moveChildToEnd(a); }, {1, 2, 0}},
        {"before (B, B)",
         [](auto* g, auto&, auto& b, auto&) { g->moveChildBefore(b, b); },
         {0, 1, 2}},
    };
    const ZkDbObjectId abc[3] = {a, b, c};
    for (const Case& k : cases) {
        const ZkDbObjectId group = add<TevbDbColModGroup>();
        change<TevbDbColModGroup>(group, [&](TevbDbColModGroup* g) {
            for (const ZkDbObjectId& id : abc) {
                change<TevbDbColModifier>(
                    id, [](TevbDbColModifier* m) { m->setVisibility(ZkDb::kVisible); });
                g->addChild(id);
            }
            k.move(g, a, b, c);
        });
        // The children are read from a group open for read.
        ZkDbObjectPointer<TevbDbColModGroup> g(group, ZkDb::kForRead);
        Order order;
        for (int32_t i = 0; i < g->childCount(); ++i)
            order.push_back(g->childAt(i));
        EXPECT_EQ(order, (Order{abc[k.expected[0]], abc[k.expected[1]], abc[k.expected[2]]}))
            << k.name;
        EXPECT_TRUE(g->childAt(-1).isNull());
        EXPECT_TRUE(g->childAt(3).isNull());
    }
}

// A tree in which a modifier would lie below itself never ends its body: such a member is
// refused, whichever way the loop would close.
TEST_F(Runs, AModifierCannotBecomeItsOwnDescendant) {
    const ZkDbObjectId sum = add<TevbDbColModAdd>();
    const ZkDbObjectId group = add<TevbDbColModGroup>();
    const ZkDbObjectId difference = add<TevbDbColModSubtract>();
    const ZkDbObjectId cut = cutPlane(first, -1, kUp, kUp);
    change<TevbDbColModAdd>(sum, [&](TevbDbColModAdd* a) {
        EXPECT_EQ(a->addChild(sum), Zkad::eInvalidInput);
        EXPECT_EQ(a->addChild(group), Zkad::eOk);
    });
    change<TevbDbColModGroup>(group, [&](TevbDbColModGroup* g) {
        EXPECT_EQ(g->addChild(sum), Zkad::eInvalidInput);
        EXPECT_EQ(g->childCount(), 0);
    });
    change<TevbDbColModSubtract>(difference, [&](TevbDbColModSubtract* s) {
        EXPECT_EQ(s->setBaseModifierId(sum), Zkad::eOk);
    });
    change<TevbDbColModGroup>(group, [&](TevbDbColModGroup* g) {
        // Visible again for the group's rule on invisible members.
        EXPECT_EQ(g->addChild(difference), Zkad::eInvalidInput);
        EXPECT_EQ(g->addChild(cut), Zkad::eOk);
    });
    change<TevbDbColModCutPlane>(cut, [&](TevbDbColModCutPlane* c) {
        EXPECT_EQ(c->setCutModifierId(sum), Zkad::eInvalidInput);
        EXPECT_EQ(c->cutModifierId(), first);
    });
    EXPECT_NEAR(measure(sum).volume, 80.0, 1e-3);
}

// The one solid of a set of modifiers comes from a group outside the drawing: nothing the user
// sees changes, and modifiers already hidden (members of others) are passed over.
TEST_F(Runs, TheGroupBodyOfASetLeavesTheDrawingsVisibilityAsItWas) {
    const ZkDbObjectId hidden =
        addExtrusion(drawing, addRectangle(drawing, plane, {20, 20}, 1, 1), 1);
    change<TevbDbColModifier>(hidden,
                              [](TevbDbColModifier* m) { m->setVisibility(ZkDb::kInvisible); });
    const ZkDbObjectId line = drawing.appendToModelSpace(new ZkDbPolyline);
    const double reach = measure(second).hi.x;
    std::unique_ptr<ZkDb3dSolid> solid(tevbGroupBody({first, second, hidden, line}));
    ASSERT_TRUE(solid);
    ASSERT_FALSE(solid->isNull());
    ZkDbExtents extents;
    ASSERT_EQ(solid->getGeomExtents(extents), Zkad::eOk);
    EXPECT_NEAR(extents.maxPoint.x, reach, 1e-4) << "the hidden one is left out";
    EXPECT_EQ(visibilityOf(first), ZkDb::kVisible);
    EXPECT_EQ(visibilityOf(second), ZkDb::kVisible);
    EXPECT_EQ(visibilityOf(hidden), ZkDb::kInvisible);
    EXPECT_EQ(tevbGroupBody({hidden, line}), nullptr);
}

} // namespace objects_combine_test
