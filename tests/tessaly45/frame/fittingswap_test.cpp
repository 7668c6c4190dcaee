/*
 * Checks what happens to a duct fitting and the ducts joined to it when the fitting's definition
 * is replaced. The fixture builds definitions from straight or arc legs, places a fitting and
 * ducts in model space, and lets the graph join them where their ends meet. Each test then calls
 * tevbReplaceFittingDefinition and reads the positions back by object id. Definitions have to
 * exist before the fitting that uses them, and the joints have to exist before the swap, since the
 * ducts are expected to follow through them.
 */
#include "tessaly45/frame/memberedits.h"

#include "tessaly45/fitting/fittingdef.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/geometry/curvesweep.h"
#include "tessaly45/graph/graphfixture.h"
#include "tessaly45/run/runs.h"
#include "tessaly45/run/segment.h"
#include "tevbase/objectdefaults.h"
#include "zk/ge/circarc3d.h"
#include "zk/ge/line3d.h"

#include <cmath>

namespace frame_fittingswap_test {

namespace {

// Compares by distance, so tol is the radius of a ball around the expected point and not a limit
// for each coordinate.
void expectNear(const ZkGePoint3d& a, const ZkGePoint3d& b, double tol = 1e-7) {
    EXPECT_NEAR(a.distanceTo(b), 0.0, tol) << "(" << a.x << "," << a.y << "," << a.z << ") vs ("
                                           << b.x << "," << b.y << "," << b.z << ")";
}

// An elbow between two ducts: the graph joins the ducts to the fitting's connections.
class FittingSwapTest : public GraphDrawingTest {
protected:
    // Model space stays open for write until the return. The entity is closed here, so callers
    // keep the id and open it again through that, not through the pointer they passed in.
    ZkDbObjectId append(ZkDbEntity* entity) {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, entity), Zkad::eOk);
        entity->close();
        return id;
    }
    // Placement is set before the connection components are synced, and both before the append.
    // The expectations below rely on a new duct being 10 long: one placed at (-20,0,0) with angle
    // 0 ends at (-10,0,0).
    ZkDbObjectId addDuct(const ZkGePoint3d& from, double angle) {
        auto* run = new TevbDbDuct;
        run->getImpForWrite()->setLocation(from);
        run->getImpForWrite()->setRotation(angle);
        run->syncConnectionComponents(styleId, 0);
        return append(run);
    }
    // A definition of segments: straight from a to b, or (given a middle point) an arc through
    // it; with a reference point.
    struct Leg {
        Leg(const ZkGePoint3d& from, const ZkGePoint3d& to) : a(from), b(to) {}
        // Takes the end before the middle point, unlike the order of points along the arc.
        Leg(const ZkGePoint3d& from, const ZkGePoint3d& to, const ZkGePoint3d& through)
            : a(from), b(to), arc(true), middle(through) {}
        ZkGePoint3d a, b;
        bool arc = false;
        ZkGePoint3d middle;
    };
    ZkDbObjectId addDefinition(const std::string& name, const std::vector<Leg>& legs,
                               const ZkGePoint3d& reference) {
        // The definition goes into the dictionary first and is filled while still open; it is
        // closed once its segments and reference point are set. With no legs the loop adds nothing
        // and the definition has no segments.
        TevbDictFittingDef dict(db.get());
        auto* def = new TevbDbFittingDef;
        ZkDbObjectId id;
        EXPECT_EQ(dict.add(name, def, id), Zkad::eOk);
        for (const Leg& leg : legs) {
            auto* sweep = new TevbGeCurveSweep;
            std::unique_ptr<ZkGeCurve3d> path;
            if (leg.arc) {
                auto arc = std::make_unique<ZkGeCircArc3d>();
                ZkGe::ErrorCondition error = ZkGe::kOk;
                // The points go in as start, middle, end, so the leg's b comes last here although
                // it is stored second.
                arc->set(leg.a, leg.middle, leg.b, error);
                path = std::move(arc);
            } else {
                path = std::make_unique<ZkGeLineSeg3d>(leg.a, leg.b);
            }
            EXPECT_EQ(sweep->setPathFromCurve(path, ZkGeVector3d::kZAxis), Zkad::eOk);
            EXPECT_EQ(def->appendSegment(sweep), Zkad::eOk);
        }
        EXPECT_EQ(def->setAnchorPoint(reference), Zkad::eOk);
        def->close();
        return id;
    }
    // The definition is set before the components are synced, so that the sync runs with the legs
    // already known. No location is given: the fitting stays at its default place, from which the
    // expected moves are counted.
    ZkDbObjectId addFitting(const ZkDbObjectId& def) {
        auto* fitting = new TevbDbDuctFitting;
        fitting->setDatabaseDefaults(db.get());
        tevSetDefaultsIfWritable(fitting, db.get());
        EXPECT_EQ(fitting->setFittingDefId(def), Zkad::eOk);
        fitting->syncConnectionComponents(styleId, 0);
        return append(fitting);
    }
    // The pointer closes the duct on return, so no read of an end is still open when a test
    // replaces the definition.
    ZkGePoint3d start(const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
        return run->getStartPoint();
    }
    ZkGePoint3d end(const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbSegment> run(id, ZkDb::kForRead);
        return run->getEndPoint();
    }
    ZkGePoint3d location(const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevDbEntity> e(id, ZkDb::kForRead);
        return e->getLocation();
    }
};

} // namespace

// Swapping an elbow's definition moves the fitting by the difference of the definitions'
// reference offsets (straight legs) or of their reference points with X negated (an arc first),
// and both ducts end at the new connections.
TEST_F(FittingSwapTest, ElbowSwapMovesTheFittingAndBothRunsFollow) {
    // Straight legs: the reference goes from x = 0 to x = 2, so the fitting moves to (2,0,0). Its
    // first connection is then at 2 - 12 = -10, where it was before, and its second at (2,12,0).
    // Arc first: the reference changes by (2,0,0), negated to (-2,0,0), so the connections
    // (-10,0,0) and (0,10,0) become (-12,0,0) and (-2,10,0).
    struct Case {
        const char* what;
        std::vector<Leg> current, next;
        ZkGePoint3d currentReference, nextReference;
        ZkGePoint3d location, first, second;
    } cases[] = {
        {"straight legs",
         {{{-10, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 10, 0}}},
         {{{-12, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 12, 0}}},
         {0, 0, 0},
         {2, 0, 0},
         {2, 0, 0},
         {-10, 0, 0},
         {2, 12, 0}},
        {"arc first",
         {{{-10, 0, 0},
           {0, 10, 0},
           {-10 + 10 * std::cos(M_PI / 4), 10 - 10 * std::sin(M_PI / 4), 0}}},
         {{{-10, 0, 0},
           {0, 10, 0},
           {-10 + 10 * std::cos(M_PI / 4), 10 - 10 * std::sin(M_PI / 4), 0}}},
         {1, 1, 0},
         {3, 1, 0},
         {-2, 0, 0},
         {-12, 0, 0},
         {-2, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases run in the same drawing, so the case name is made part of the definition
        // names to keep them distinct.
        const ZkDbObjectId current =
            addDefinition(std::string("Cur ") + c.what, c.current, c.currentReference);
        const ZkDbObjectId next =
            addDefinition(std::string("New ") + c.what, c.next, c.nextReference);
        const ZkDbObjectId fitting = addFitting(current);
        ZkGePoint3d a = c.current.front().a, b = c.current.back().b;
        // One duct ends at the first connection, the other starts at the second, going up.
        const ZkDbObjectId left = addDuct(a - ZkGeVector3d(10, 0, 0), 0.0);
        const ZkDbObjectId up = addDuct(b, M_PI / 2);
        // Without these joints the ducts would have nothing to follow, and the positions checked
        // below would say nothing about the swap.
        ASSERT_TRUE(joined(fitting, left));
        ASSERT_TRUE(joined(fitting, up));
        ZkDbObjectId style;
        {
            // The scope closes the fitting before the swap has to change it. Passing its own style
            // back leaves the definition as the one thing replaced.
            ZkDbObjectPointer<TevbDbFitting> f(fitting, ZkDb::kForRead);
            style = f->getStyleId();
        }
        ASSERT_EQ(tevbReplaceFittingDefinition(fitting, next, style), Zkad::eOk);
        expectNear(location(fitting), c.location);
        expectNear(end(left), c.first);
        // The far ends must stay put: the ducts stretch or turn to reach the new connections and
        // are not shifted whole.
        expectNear(start(left), a - ZkGeVector3d(10, 0, 0));
        expectNear(start(up), c.second);
        expectNear(end(up), b + ZkGeVector3d(0, 10, 0));
        ZkDbObjectPointer<TevbDbFitting> f(fitting, ZkDb::kForRead);
        EXPECT_EQ(f->getFittingDefId(), next);
        // Clean up for the next case.
    }
}

// A new definition without the connections leaves the runs joined there where they are; a
// definition that does not open changes nothing.
TEST_F(FittingSwapTest, RunsAtAConnectionTheNewDefinitionLacksStay) {
    const ZkDbObjectId current = addDefinition(
        "Elbow", {{{-10, 0, 0}, {0, 0, 0}}, {{0, 0, 0}, {0, 10, 0}}}, ZkGePoint3d(0, 0, 0));
    const ZkDbObjectId cap = addDefinition("Empty", {}, ZkGePoint3d(0, 0, 0));
    const ZkDbObjectId fitting = addFitting(current);
    const ZkDbObjectId left = addDuct(ZkGePoint3d(-20, 0, 0), 0.0);
    const ZkDbObjectId up = addDuct(ZkGePoint3d(0, 10, 0), M_PI / 2);
    ASSERT_TRUE(joined(fitting, up));
    // The null definition is tried first, on the same fitting, so the swap after it also shows
    // that the refused call left the fitting usable.
    EXPECT_EQ(tevbReplaceFittingDefinition(fitting, ZkDbObjectId(), ZkDbObjectId()),
              Zkad::eInvalidInput);
    // A null style id is accepted here, so the refusal above comes from the null definition.
    ASSERT_EQ(tevbReplaceFittingDefinition(fitting, cap, ZkDbObjectId()), Zkad::eOk);
    expectNear(start(up), ZkGePoint3d(0, 10, 0));
    expectNear(end(up), ZkGePoint3d(0, 20, 0));
    expectNear(end(left), ZkGePoint3d(-10, 0, 0));
    expectNear(start(left), ZkGePoint3d(-20, 0, 0));
}

} // namespace frame_fittingswap_test
