// The modifiers' kept bodies: a body asked for again costs no build, and every change to what the
// body was built from (the modifier's own data, its profile and sketch, its work plane, the
// parameters that drive the sketch, the modifiers it acts on, undo) builds it anew.
#include "structure_support.h"
#include "zelcor45/body/acisbody.h"
#include "zelcor45/frame/services.h"
#include "zelcor45/objects/geometry.h"
#include "zelcor45/objects/modcombine.h"
#include "zelcor45/objects/modifier.h"
#include "zelcor45/objects/profile.h"
#include "zelcor45/objects/workplane.h"
#include "solidkernel/outcome.h"
#include "zk/db/database.h"
#include "zk/ge/lineseg2d.h"
#include "zk/ge/matrix3d.h"

#include <gtest/gtest.h>

#include <functional>

namespace objects_bodycache_test {

using namespace structure;

namespace {

struct KeptBodies : ::testing::Test, ExtrudedRectangle {
    const ZkDbObjectId& run = extrusion;

    template <class T, class F> void change(const ZkDbObjectId& id, F f) {
        ZkDbObjectPointer<T> open(id, ZkDb::kForWrite);
        ASSERT_TRUE(open);
        f(open.object());
    }
    // The kernel calls one request for the modifier's body makes.
    long long callsOfOneRequest(const ZkDbObjectId& modifier) {
        ZkDbObjectPointer<TevbDbColModifier> m(modifier, ZkDb::kForRead);
        const long long before = sk_call_count();
        std::unique_ptr<ZelcorAcisBody> body = m->body();
        EXPECT_TRUE(body);
        return sk_call_count() - before;
    }
    // The corner points of the rectangle's right side, (2, -1) and (2, 1): the sides take their
    // ends from them.
    std::vector<ZkDbObjectId> rightCorners() {
        ZkDbObjectPointer<TevbDbColProfile> p(profile, ZkDb::kForRead);
        for (int i = 0; p && i < p->geometryCount(); ++i) {
            ZkDbObjectPointer<TevbDbColLine2d> line(p->geometryAt(i), ZkDb::kForRead);
            if (!line) continue;
            const ZkGeLineSeg2d seg = line->segment();
            if (seg.startPoint().isEqualTo({2, -1}) && seg.endPoint().isEqualTo({2, 1}))
                return {line->startPointId(), line->endPointId()};
        }
        return {};
    }
};

} // namespace

TEST_F(KeptBodies, ABodyAskedForAgainIsACopyOfTheKeptOne) {
    const long long first = callsOfOneRequest(run);
    const long long again = callsOfOneRequest(run);
    EXPECT_GT(first, 3);
    EXPECT_LE(again, 1); // the copy
    // Each request gets a body of its own.
    ZkDbObjectPointer<TevbDbColModifier> m(run, ZkDb::kForRead);
    std::unique_ptr<ZelcorAcisBody> a = m->body(), b = m->body();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->body(), b->body());
    a.reset();
    EXPECT_NEAR(measure(b.get()).volume, 80.0, 1e-6);
    // So do the box queries, which build through the same request.
    ZkGeBoundBlock3d box;
    const long long before = sk_call_count();
    ASSERT_EQ(m->getBoundBlock(box), Zkad::eOk);
    EXPECT_LT(sk_call_count() - before, first);
}

// Each change must reach the body: a kept body of what was is worse than a slow one.
TEST_F(KeptBodies, EveryChangeToWhatTheBodyReadBuildsItAnew) {
    struct Case {
        const char* what;
        std::function<void()> edit;
        ZkGePoint3d lo, hi;
    };
    const Case cases[] = {
        {"the modifier's own length",
         [&] { change<TevbDbColModExtrusion>(run, [](auto* e) { e->setLength(6.0); }); },
         {-2, -1, 0},
         {2, 1, 6}},
        {"the corners the profile's sides end at",
         [&] {
             const std::vector<ZkDbObjectId> corners = rightCorners();
             ASSERT_EQ(corners.size(), 2u);
             change<TevbDbColPoint2d>(corners[0], [](auto* c) { c->setPoint({3, -1}); });
             change<TevbDbColPoint2d>(corners[1], [](auto* c) { c->setPoint({3, 1}); });
         },
         {-2, -1, 0},
         {3, 1, 6}},
        {"the work plane",
         [&] {
             change<TevbDbColWorkPlane>(plane, [](auto* p) {
                 p->setMatrix(ZkGeMatrix3d::translation({0, 0, 5}));
             });
         },
         {-2, -1, 5},
         {3, 1, 11}},
    };
    ASSERT_TRUE(boxIs(measure(run), {-2, -1, 0}, {2, 1, 10}));
    for (const Case& c : cases) {
        c.edit();
        EXPECT_TRUE(boxIs(measure(run), c.lo, c.hi)) << c.what;
        // And the new body is the one kept.
        EXPECT_LE(callsOfOneRequest(run), 1) << c.what;
    }
}

// Data the modifier takes in without a setter (a copy from another, as a clone or a paste does)
// count as much as a setter's.
TEST_F(KeptBodies, DataCopiedIntoTheModifierBuildItAnew) {
    ASSERT_TRUE(boxIs(measure(run), {-2, -1, 0}, {2, 1, 10}));
    const ZkDbObjectId shorter = addExtrusion(drawing, profile, 3);
    {
        ZkDbObjectPointer<TevbDbColModExtrusion> from(shorter, ZkDb::kForRead);
        ZkDbObjectPointer<TevbDbColModExtrusion> to(run, ZkDb::kForWrite);
        ASSERT_EQ(to->getImpForWrite()->copyFrom(from->getImpForRead()), Zkad::eOk);
    }
    EXPECT_TRUE(boxIs(measure(run), {-2, -1, 0}, {2, 1, 3}));
}

// A body that reads another modifier's follows that modifier's changes, whether the other's
// body was built anew or handed out from what it kept.
TEST_F(KeptBodies, ACombinedBodyFollowsTheModifiersItActsOn) {
    const ZkDbObjectId tool = addExtrusion(drawing, addRectangle(drawing, plane, {0, -1}, 4, 2), 4);
    const ZkDbObjectId difference = drawing.appendToModelSpace(new TevbDbColModSubtract);
    change<TevbDbColModSubtract>(difference, [&](auto* s) {
        s->setBaseModifierId(run);
        s->addChild(tool);
    });
    measure(tool); // the tool's body kept before the difference asks for it
    EXPECT_NEAR(measure(difference).volume, 80.0 - 2 * 2 * 4, 1e-4);
    change<TevbDbColModExtrusion>(tool, [](auto* e) { e->setLength(8.0); });
    EXPECT_NEAR(measure(difference).volume, 80.0 - 2 * 2 * 8, 1e-4);
    // The tool's profile, read only through the tool's kept body by now.
    measure(tool);
    measure(difference);
    change<TevbDbColWorkPlane>(plane, [](auto* p) {
        p->setMatrix(ZkGeMatrix3d::translation({0, 0, 1}));
    });
    EXPECT_TRUE(boxIs(measure(difference), {-2, -1, 1}, {2, 1, 11}));
    EXPECT_NEAR(measure(difference).volume, 80.0 - 2 * 2 * 8, 1e-4);
    // Erasing the base leaves no body; its un-erase brings it back.
    drawing.db().setUndoRecording(true);
    {
        ZkDbObjectPointer<ZkDbObject> open(run, ZkDb::kForWrite);
        ASSERT_EQ(open->erase(), Zkad::eOk);
    }
    EXPECT_FALSE(measure(difference).built);
    ASSERT_EQ(drawing.db().undo(), Zkad::eOk);
    drawing.db().setUndoRecording(false);
    EXPECT_NEAR(measure(difference).volume, 80.0 - 2 * 2 * 8, 1e-4);
}

// Undo puts back the data the body was built from, and the body with them.
TEST_F(KeptBodies, UndoBuildsTheBodyOfTheRestoredData) {
    ASSERT_NEAR(measure(run).volume, 80.0, 1e-6);
    drawing.db().setUndoRecording(true);
    change<TevbDbColModExtrusion>(run, [](auto* e) { e->setLength(2.0); });
    EXPECT_NEAR(measure(run).volume, 16.0, 1e-6);
    ASSERT_EQ(drawing.db().undo(), Zkad::eOk);
    EXPECT_NEAR(measure(run).volume, 80.0, 1e-6);
    ASSERT_EQ(drawing.db().redo(), Zkad::eOk);
    drawing.db().setUndoRecording(false);
    EXPECT_NEAR(measure(run).volume, 16.0, 1e-6);
}

// A change made by an open for write that has not ended yet is seen at once.
TEST_F(KeptBodies, AChangeStillOpenForWriteIsSeen) {
    ASSERT_NEAR(measure(run).volume, 80.0, 1e-6);
    ZkDbObjectPointer<TevbDbColModExtrusion> e(run, ZkDb::kForWrite);
    ASSERT_EQ(e->setLength(5.0), Zkad::eOk);
    std::unique_ptr<ZelcorAcisBody> body = e->body();
    EXPECT_NEAR(measure(body.get()).volume, 40.0, 1e-6);
}

} // namespace objects_bodycache_test
