/*
 * Checks how ACIS bodies and block contents are drawn, and how dependents' solids are cut from a
 * facet body. The drawing tests send their output through a draw context into a recorder, then
 * count the primitives and look at their colours or points. The subtraction test registers
 * dependents with the drawing's service, runs both subtract functions on a box and compares
 * volumes. The kernel hooks, the working drawing and the service state outlive a single call, so
 * the tests put the first two back and check the flag in the third.
 */
#include "tessaly45/geometry/bodydraw.h"

#include "solidkernel/api.h"
#include "support/dependentboxes.h"
#include "support/drawing.h"
#include "tessaly45/family/memberkind.h"
#include "tessaly45/base/drawingdata.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/geometry/acisbody.h"
#include "tevbase/dependents.h"
#include "tevdisplay/drawcontext.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/db/solid3d.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

namespace geometry_bodydraw_test {

namespace {

// Returns a new body that the caller must hand on; the tests pass it straight to tevbDrawAcisBody,
// which consumes it. The check is an EXPECT because an ASSERT can't be used in a function that
// returns a value.
TevbAcisBody* uprightCylinder() {
    auto* body = new TevbAcisBody;
    EXPECT_EQ(body->createCylinder(ZkGeLineSeg3d({0, 0, 0}, {0, 0, 4}), 1.0), Zkad::eOk);
    return body;
}

// A host solid is drawn in the draw mode that takes whole entities (a stream drawing proxy
// graphics); every other draw, and one where no host solid can be made, shows silhouettes.
TEST(TevbDrawAcisBody, DrawsAHostSolidOnlyInDrawModeOneAndAlwaysConsumesTheSolid) {
    // Seen from the side a cylinder's silhouettes add two lines to its two circles; the host
    // solid draws its edges only.
    struct Case {
        const char* name;
        TevDrawContextClass cls;
        bool proxy;
        // False swaps in empty kernel hooks for this case, so that no host solid can be made.
        bool hooks;
        size_t primitives;
    } cases[] = {
        {"proxy stream: host solid", TevDrawContextClass::kStream, true, true, 2},
        {"on screen: silhouettes", TevDrawContextClass::kWorldDraw, false, true, 4},
        {"viewport: silhouettes", TevDrawContextClass::kViewportDraw, false, true, 4},
        {"stream without proxy graphics: silhouettes", TevDrawContextClass::kStream, false, true,
         4},
        {"no host solid can be made: silhouettes", TevDrawContextClass::kStream, true, false, 4},
    };
    // The hooks are static to ZkDb3dSolid, so they are saved here and put back after each draw,
    // before the checks; otherwise the empty set would leak into later tests.
    const ZkDb3dSolid::KernelHooks hooks = ZkDb3dSolid::kernelHooks();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.hooks) ZkDb3dSolid::setKernelHooks(ZkDb3dSolid::KernelHooks());
        ZkGiRecorder recorder;
        TevDrawContext context(&recorder, nullptr, ZkGeVector3d(1, 0, 0), c.cls);
        context.setProxyGraphics(c.proxy);
        context.pushColor(3);
        tevbDrawAcisBody(&context, uprightCylinder()); // the leak check sees a kept solid
        ZkDb3dSolid::setKernelHooks(hooks);
        EXPECT_EQ(recorder.primitives().size(), c.primitives);
        for (const ZkGiPrimitive& p : recorder.primitives())
            EXPECT_EQ(p.traits.color, 3);
    }
    // Neither call has anywhere to draw. They must simply return, and the second must still
    // consume its cylinder.
    TevDrawContext none(nullptr, nullptr);
    tevbDrawAcisBody(&none, nullptr);
    tevbDrawAcisBody(nullptr, uprightCylinder());
}

// A drawing that is not the working one is drawn by its own proxy-graphics setting, not by the
// working drawing's: with the two settings apart, each draw of the drawing's solid comes out as
// the draw of a drawing whose setting is its own, working or not.
TEST(TevbDrawAcisBody, FollowsTheDrawnDrawingsSettingNotTheWorkingOnes) {
    TestDrawing working;
    TestDrawing drawn(false);
    // Each call has its own recorder, so counts never add up between draws. The view along X makes
    // the count tell the two renderings apart: 2 for a host solid, 4 for silhouettes.
    auto primitives = [&](ZkDbDatabase* db, bool proxy) {
        ZkGiRecorder recorder;
        TevDrawContext context(&recorder, db, ZkGeVector3d(1, 0, 0), TevDrawContextClass::kStream);
        context.setProxyGraphics(proxy);
        tevbDrawAcisBody(&context, uprightCylinder());
        return recorder.primitives().size();
    };
    for (std::int16_t save : {0, 1}) {
        ASSERT_EQ(drawn.db().setSaveProxyGraphics(save), Zkad::eOk);
        // The settings are kept opposite. With save 1, a draw that wrongly read the working
        // drawing's setting would see 0 in the first draw and 1 after the switch.
        ASSERT_EQ(working.db().setSaveProxyGraphics(save == 1 ? 0 : 1), Zkad::eOk);
        for (bool proxy : {false, true}) {
            SCOPED_TRACE(testing::Message() << "saves " << save << ", proxy " << proxy);
            const size_t notWorking = primitives(drawn.get(), proxy);
            // The same drawing made the working one, the other's setting out of the way.
            zkdbSetWorkingDatabase(drawn.get());
            const size_t asWorking = primitives(drawn.get(), proxy);
            // Put back before the next pass, whose first draw needs the drawn drawing not to be
            // the working one.
            zkdbSetWorkingDatabase(working.get());
            // Without this, two draws that both came out empty would count as equal.
            EXPECT_GT(notWorking, 0u);
            EXPECT_EQ(notWorking, asWorking);
        }
    }
}

TEST(TevbDrawBlockContents, DrawsTheBlockUnderTheTransformWholeOrEntityByEntity) {
    TestDrawing drawing;
    const ZkDbObjectId block = drawing.addBlock("B");
    drawing.appendToBlock(block, boxSolid({0, 0, 0}, {1, 1, 1}));
    struct Case {
        const char* name;
        std::int16_t color;
        TevDrawContextClass cls;
    } cases[] = {
        {"by layer: whole", 256, TevDrawContextClass::kWorldDraw},
        {"by block: whole", 0, TevDrawContextClass::kWorldDraw},
        {"explicit colour: entity by entity", 5, TevDrawContextClass::kWorldDraw},
        {"explode: whole", 5, TevDrawContextClass::kExplode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkGiRecorder recorder;
        TevDrawContext context(&recorder, drawing.get(), ZkGeVector3d::kZAxis, c.cls);
        context.pushColor(c.color);
        tevbDrawBlockContents(&context, &block, ZkGeMatrix3d::translation({10, 0, 0}));
        // The block's transform must be popped again by the time the call returns.
        EXPECT_EQ(context.transformDepth(), 0u);
        // One per edge of the box, whichever way the block is drawn: the count shows that nothing
        // is lost or doubled, not which way was taken.
        ASSERT_EQ(recorder.primitives().size(), 12u);
        for (const ZkGiPrimitive& p : recorder.primitives())
            for (const ZkGePoint3d& q : p.worldPoints())
                EXPECT_GE(q.x, 10 - 1e-9);
    }
    // One recorder serves the three refused calls, so a single check at the end covers a null
    // pointer, a null id and the id of a solid.
    ZkGiRecorder recorder;
    TevDrawContext context(&recorder, drawing.get());
    const ZkDbObjectId solid = drawing.appendToModelSpace(boxSolid({0, 0, 0}, {1, 1, 1}));
    const ZkDbObjectId null;
    tevbDrawBlockContents(&context, nullptr, ZkGeMatrix3d());
    tevbDrawBlockContents(&context, &null, ZkGeMatrix3d());
    tevbDrawBlockContents(&context, &solid, ZkGeMatrix3d()); // not a block
    EXPECT_TRUE(recorder.primitives().empty());
}

TEST(TevbSubtractDependentBodies, CutsTheRegisteredDependentsOfEitherQuery) {
    TestDrawing drawing;
    ASSERT_TRUE(tevbServiceState());
    SolidBoxKindScope solidBoxes;
    const ZkDbObjectId owner = drawing.appendToModelSpace(boxSolid({0, 0, 0}, {4, 4, 4}));
    const ZkDbObjectId a = drawing.appendToModelSpace(boxSolid({0, 0, 0}, {1, 4, 4}));
    const ZkDbObjectId b = drawing.appendToModelSpace(boxSolid({3, 0, 0}, {4, 4, 4}, "SKIP"));
    const ZkDbObjectId c = drawing.appendToModelSpace(boxSolid({0, 0, 3}, {4, 4, 5}));
    auto* service = tevbDrawingPart<TevDependencyService>(drawing.get());
    ASSERT_TRUE(service);
    // An object can't depend on itself.
    EXPECT_EQ(service->addDependent(owner, owner), Zkad::eInvalidInput);
    ASSERT_EQ(service->addDependent(owner, a), Zkad::eOk);
    ASSERT_EQ(service->addDependent(owner, b), Zkad::eOk);
    ASSERT_EQ(service->addDependent(owner, a), Zkad::eOk); // not twice
    ASSERT_EQ(service->addSecondDependent(owner, c), Zkad::eOk);
    std::vector<ZkDbObjectId> ids;
    // The repeated add of a succeeded but left one entry; c is missing because it was registered
    // with the second query.
    service->getDependents(owner, ids);
    EXPECT_EQ(ids, (std::vector<ZkDbObjectId>{a, b}));

    ZkDbObject* object = nullptr;
    ASSERT_EQ(zkdbOpenObject(object, owner, ZkDb::kForRead), Zkad::eOk);
    struct Case {
        const char* name;
        Zkad::ErrorStatus (*subtract)(Facetmodeler::Body&, const ZkDbObject*, bool);
        double volume;
    } cases[] = {
        {"first: a cut, b skipped", &tevbSubtractDependentBodies, 64 - 16},
        {"second: c cut", &tevbSubtractSecondDependentBodies, 64 - 16},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A fresh box each pass. On a shared one the second cut would leave 36, not 48: a and c
        // overlap in 1 x 4 x 1 = 4, so together they remove 28.
        Facetmodeler::Body body = Facetmodeler::Body::box({0, 0, 0}, {4, 4, 4});
        EXPECT_EQ(k.subtract(body, object, true), Zkad::eOk);
        EXPECT_NEAR(body.volume(), k.volume, 1e-9);
        // The flag lives in shared state, so it must be down again once the call returns.
        EXPECT_FALSE(tevbServiceState()->visitingDependents);
        EXPECT_EQ(k.subtract(body, nullptr, false), Zkad::eInvalidInput);
    }
    object->close();
    // An object nothing depends on: 3 when dependents are required, else 0 and no change.
    ASSERT_EQ(zkdbOpenObject(object, c, ZkDb::kForRead), Zkad::eOk);
    Facetmodeler::Body body = Facetmodeler::Body::box({0, 0, 0}, {1, 1, 1});
    // c is itself a dependent of the owner, but the query runs from an object to its dependents,
    // and c has none.
    EXPECT_EQ(tevbSubtractDependentBodies(body, object, true), Zkad::eInvalidInput);
    EXPECT_EQ(tevbSubtractDependentBodies(body, object, false), Zkad::eOk);
    // The same body went through both calls, so this also shows that the refused one left it
    // whole.
    EXPECT_NEAR(body.volume(), 1, 1e-9);
    object->close();
}

} // namespace

} // namespace geometry_bodydraw_test
