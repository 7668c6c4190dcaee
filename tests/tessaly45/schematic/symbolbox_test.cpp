// Where a schematic symbol is boxed against where it is drawn: its drawers scale a view block by
// the symbol's own scale on top of the view's annotation or own scale, and an isometric symbol's
// block is drawn unturned at its location, its base point there; the box, as the member index
// takes it, holds all of it. Fixed cases from the isometric riser sample and a property over
// symbols made anywhere, turned, scaled and with their blocks' base points moved.

#include "samples.h"
#include "support/drawing.h"
#include "support/generated.h"
#include "support/partviews.h"

#include "tessaly45/base/drawingdata.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/frame/haloneighbours.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/geometry/indexquery.h"
#include "tessaly45/schematic/schematicsymbol.h"
#include "zk/db/database.h"
#include "zk/rx/appmsg.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace schematic_symbolbox_test {

using namespace partviews;

namespace {

// The isometric riser's view kinds: plan and model.
constexpr int kPlanKind = 1;
constexpr int kModelKind = 2;

// What a symbol draws in plan from above and in the model from the south-west.
std::vector<ZkGePoint3d> drawnInPlanAndModel(ZkDbDatabase* db, const ZkDbObjectId& id) {
    std::vector<ZkGePoint3d> points = drawnPoints(db, id, kPlanKind);
    for (const ZkGePoint3d& p : drawnPoints(db, id, kModelKind, ZkGeVector3d(-1, -1, 1).normal()))
        points.push_back(p);
    return points;
}

// The drawn points that lie farthest along each axis either way.
std::vector<ZkGePoint3d> extremes(const std::vector<ZkGePoint3d>& points) {
    std::vector<ZkGePoint3d> out;
    if (points.empty()) return out;
    for (int axis = 0; axis < 3; ++axis)
        for (int sign : {-1, 1}) {
            const auto key = [&](const ZkGePoint3d& p) {
                return sign * (axis == 0 ? p.x : axis == 1 ? p.y : p.z);
            };
            out.push_back(*std::max_element(
                points.begin(), points.end(),
                [&](const ZkGePoint3d& a, const ZkGePoint3d& b) { return key(a) < key(b); }));
        }
    return out;
}

// Whether the drawing's member index answers id for a small box about p.
bool indexFinds(ZkDbDatabase* db, const ZkDbObjectId& id, const ZkGePoint3d& p, double reach) {
    const ZkGeVector3d r(reach, reach, reach);
    std::vector<ZkDbObjectId> ids;
    tevbQueryIdsInBox(TessalyServices::instance()->getDatabaseData(db)->getMemberIndex(), ids,
                      p - r, p + r);
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A valve of the riser sample's style made where a user puts it: at, turned, scaled, in an
// isometric plane (fixed) or none.
ZkDbObjectId addValve(ZkDbDatabase* db, const ZkDbObjectId& style, const ZkGePoint3d& at,
                      double rotation, const ZkGeScale3d& scale, int plane) {
    auto* symbol = new TevbDbSchematicSymbol;
    EXPECT_EQ(symbol->setStyleId(style), Zkad::eOk);
    ZkDbObjectId id;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForWrite);
        EXPECT_EQ(space->appendZkDbEntity(id, symbol), Zkad::eOk);
        symbol->close();
    }
    ZkDbObjectPointer<TevbDbSchematicSymbol> open(id, ZkDb::kForWrite);
    EXPECT_TRUE(open);
    if (!open) return id;
    TevbImpMvPartBase* imp = open->getImpForWrite();
    EXPECT_EQ(imp->setLocation(at), Zkad::eOk);
    EXPECT_EQ(imp->setRotation(rotation), Zkad::eOk);
    EXPECT_EQ(imp->setScale(scale), Zkad::eOk);
    if (plane >= 0) {
        EXPECT_EQ(open->setIsoPlaneFixed(true), Zkad::eOk);
        EXPECT_EQ(open->setIsoPlane(plane), Zkad::eOk);
    }
    return id;
}

} // namespace

// The riser sample's valves, their views scaled by the drawing's annotation scale 3 and the
// valves by their own scale 2, and their blocks' base points moved by (5, 3, 0): each valve is
// drawn unturned at its location (the riser's, turned a quarter by its line, 15.6 high where its
// bow tie is 2.6) and boxed round all of it; the member index finds it at every drawn extreme.
TEST(SymbolBox, TheRiserValvesAreBoxedWhereTheyAreDrawn) {
    struct Case {
        const char* name;
        bool scaled;
        ZkGeVector3d base;
    } cases[] = {{"annotation scale 3, own scale 2", true, {0, 0, 0}},
                 {"base points moved", false, {5, 3, 0}},
                 {"both", true, {5, 3, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing drawing;
        ZkDbDatabase* db = drawing.get();
        ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
        const SampleIsoRiser sample = sampleBuildIsoRiser(db);
        tevbFinishPendingUpdates();
        ASSERT_EQ(sample.valves.size(), 3u);
        const double k = c.scaled ? 6.0 : 1.0;
        if (c.scaled) {
            ASSERT_EQ(db->setAnnotationScale(3.0), Zkad::eOk);
            scaleViews(sample.valves[0].symbol, true, 1.0, false, ZkGeScale3d(1, 1, 1));
            for (const SampleIsoRiser::Valve& v : sample.valves)
                setPartScale(v.symbol, ZkGeScale3d(2, 2, 2));
        }
        // The valves share one style: its blocks are moved once.
        if (!c.base.isZeroLength()) moveBasePoints(sample.valves[0].symbol, c.base);
        tevbFinishPendingUpdates();
        for (const SampleIsoRiser::Valve& v : sample.valves) {
            SCOPED_TRACE("plane " + std::to_string(v.plane));
            const std::vector<ZkGePoint3d> drawn = drawnInPlanAndModel(db, v.symbol);
            ASSERT_FALSE(drawn.empty());
            // The reference shows what is tested: the bow tie drawn about the location less the
            // moved base point, at the scale.
            const Box plan = boxOf(drawnPoints(db, v.symbol, kPlanKind));
            const ZkGePoint3d middle = plan.min + (plan.max - plan.min) / 2;
            EXPECT_TRUE(middle.isEqualTo(v.at - c.base * k, ZkGeTol(1e-9, 1e-9)))
                << plan.describe();
            if (v.plane == 0) EXPECT_NEAR(plan.max.y - plan.min.y, 2.6 * k, 1e-9);
            const Box box = geomBox(v.symbol);
            EXPECT_TRUE(allInside(drawn, box, 1e-9));
            for (const ZkGePoint3d& p : extremes(drawn))
                EXPECT_TRUE(indexFinds(db, v.symbol, p, 1e-6))
                    << "(" << p.x << ", " << p.y << ", " << p.z << ") " << box.describe();
        }
    }
}

// A valve turned by a user after its box was kept is boxed again where its unturned block is
// drawn; a valve taken off its isometric plane is boxed round its plain block, turned with it.
TEST(SymbolBox, AValveTurnedOrTakenOffItsPlaneIsBoxedAgain) {
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
    const SampleIsoRiser sample = sampleBuildIsoRiser(db);
    const ZkDbObjectId style = styleOf(sample.valves[0].symbol);
    moveBasePoints(sample.valves[0].symbol, {5, 3, 0});
    const ZkDbObjectId valve = addValve(db, style, {40, -10, 0}, 0.0, {1, 1, 1}, 0);
    tevbFinishPendingUpdates();
    ASSERT_TRUE(allInside(drawnInPlanAndModel(db, valve), geomBox(valve), 1e-9));
    {
        ZkDbObjectPointer<TevbDbSchematicSymbol> open(valve, ZkDb::kForWrite);
        ASSERT_TRUE(open);
        ASSERT_EQ(open->getImpForWrite()->setRotation(1.1), Zkad::eOk);
    }
    tevbFinishPendingUpdates();
    const std::vector<ZkGePoint3d> turned = drawnInPlanAndModel(db, valve);
    // Still drawn about (40, -10) less the base point: unturned.
    const Box plan = boxOf(drawnPoints(db, valve, kPlanKind));
    EXPECT_TRUE((plan.min + (plan.max - plan.min) / 2).isEqualTo({35, -13, 0}, ZkGeTol(1e-9, 1e-9)))
        << plan.describe();
    EXPECT_TRUE(allInside(turned, geomBox(valve), 1e-9));
    {
        ZkDbObjectPointer<TevbDbSchematicSymbol> open(valve, ZkDb::kForWrite);
        ASSERT_TRUE(open);
        ASSERT_EQ(open->clearIsoPlane(), Zkad::eOk);
    }
    tevbFinishPendingUpdates();
    EXPECT_TRUE(allInside(drawnInPlanAndModel(db, valve), geomBox(valve), 1e-9));
}

// Properties over valves made anywhere out to 1e6, turned any way, in any plane or none, their
// own scale and the drawing's annotation scale (their views scaling by it or not) other than 1,
// their blocks' base points moved off their origins: the box holds everything drawn in plan and
// model.
RC_GTEST_PROP(SymbolBox, AValvesBoxHoldsWhatItDrawsWherever, ()) {
    const ZkGePoint3d at(*between(-1e6, 1e6), *between(-1e6, 1e6), *between(-1e3, 1e3));
    const double rotation = *roundOr({0.0, M_PI / 6, M_PI / 2, 7 * M_PI / 6}, between(0, 2 * M_PI));
    const int plane = *rc::gen::inRange(-1, 3);
    const double own = *roundOr({0.5, 2.0, 3.0}, between(0.25, 4));
    const double annotation = *roundOr({2.0, 3.0, 0.5}, between(0.25, 8));
    const bool viewsScale = *rc::gen::arbitrary<bool>();
    const ZkGeVector3d base(*roundOr({5.0, 0.0}, between(-20, 20)),
                            *roundOr({3.0, 0.0}, between(-20, 20)), 0.0);
    RC_LOG() << "at (" << at.x << ", " << at.y << ", " << at.z << ") turned " << rotation
             << " plane " << plane << " own scale " << own << " annotation scale " << annotation
             << (viewsScale ? " (views scale)" : "") << " base moved (" << base.x << ", " << base.y
             << ")";
    RC_TAG(plane < 0 ? "plain" : "isometric");
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    RC_ASSERT(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db) == ZkRx::kRetOK);
    const SampleIsoRiser sample = sampleBuildIsoRiser(db);
    const ZkDbObjectId style = styleOf(sample.valves[0].symbol);
    RC_ASSERT(db->setAnnotationScale(annotation) == Zkad::eOk);
    if (viewsScale) scaleViews(sample.valves[0].symbol, true, 1.0, false, ZkGeScale3d(1, 1, 1));
    moveBasePoints(sample.valves[0].symbol, base);
    const ZkDbObjectId valve = addValve(db, style, at, rotation, {own, own, own}, plane);
    tevbFinishPendingUpdates();
    const std::vector<ZkGePoint3d> drawn = drawnInPlanAndModel(db, valve);
    RC_ASSERT(!drawn.empty());
    const Box box = geomBox(valve);
    const double tol = 1e-9 * (1.0 + (box.max - box.min).length()) +
                       1e-12 * std::max({std::fabs(at.x), std::fabs(at.y), std::fabs(at.z)});
    const ::testing::AssertionResult inside = allInside(drawn, box, tol);
    if (!inside) RC_FAIL(inside.message());
}

} // namespace schematic_symbolbox_test
