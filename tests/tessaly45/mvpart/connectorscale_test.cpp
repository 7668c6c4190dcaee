// Where a device's, panel's and schematic symbol's connection points stand when their views
// scale: scaled once, as each view block is drawn (by the annotation factor once and a view's own
// scale once), not by the product of every selected view's own scale.

#include "samples.h"
#include "support/drawing.h"
#include "support/generated.h"
#include "support/partviews.h"

#include "tessaly45/frame/entry.h"
#include "tessaly45/frame/haloneighbours.h"
#include "tessaly45/schematic/schematicsymbol.h"
#include "zk/db/database.h"
#include "zk/rx/appmsg.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>

#include <string>
#include <vector>

namespace mvpart_connectorscale_test {

using namespace partviews;

namespace {

// The part's placement and its style's connector positions.
struct PartConnectors {
    ZkGeMatrix3d placement;
    std::vector<ZkGePoint3d> positions;
};

PartConnectors connectorsOf(const ZkDbObjectId& id) {
    PartConnectors out;
    ZkDbObjectPointer<TevbDbMvPartBase> part(id, ZkDb::kForRead);
    if (!part) return out;
    out.placement = part->getImpForRead()->placement();
    ZkDbObjectPointer<TevbDbMvPartBaseDef> style(part->getStyleId(), ZkDb::kForRead);
    if (!style) return out;
    const TevbDbMvPartBaseDef& def = *style.object();
    for (int32_t i = 0; i < def.getConnectorCount(); ++i)
        out.positions.push_back(def.getConnectorAt(i)->getPosition());
    return out;
}

std::vector<ZkGePoint3d> endPointsOf(const ZkDbObjectId& id) {
    std::vector<ZkGePoint3d> points;
    ZkDbObjectPointer<TevbDbMvPartBase> part(id, ZkDb::kForRead);
    if (part) EXPECT_EQ(part->getImpForRead()->getEndPoints(points), Zkad::eOk);
    return points;
}

// A connector of the riser sample's valve style, 1 along X from its centre.
void addValveConnector(const ZkDbObjectId& valve) {
    ZkDbObjectPointer<TevbDbMvPartBaseDef> style(styleOf(valve), ZkDb::kForWrite);
    ASSERT_TRUE(style);
    auto* c = new TevbMvPartConnector;
    c->setPosition({1, 0, 0});
    c->setDirection({1, 0, 0});
    ASSERT_EQ(style->addConnector(c), Zkad::eOk);
}

} // namespace

// The parts sample's device (6 of its 7 view definitions serve the top view) and panel, and the
// riser sample's valve (4 of 13), their views given their own scale 2, with and without the
// drawing's annotation scale 3: each connection point stands at its position scaled by 2 (by 6
// with the annotation scale) about the insertion point, where the views draw their blocks (the
// device's and panel's on the edge of their plan outline), not 2 to the power of the views' count
// out; the box, as the member index takes it, spans the plan outline and its connector strokes.
TEST(PartConnectorScale, ConnectionPointsAreScaledOnceByTheViewsOwnScale) {
    struct Case {
        const char* name;
        int family; // 0 device, 1 panel, 2 valve
        bool annotation;
    } cases[] = {{"device", 0, false}, {"device, annotation scale 3", 0, true},
                 {"panel", 1, false},  {"panel, annotation scale 3", 1, true},
                 {"valve", 2, false},  {"valve, annotation scale 3", 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing drawing;
        ZkDbDatabase* db = drawing.get();
        ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
        ZkDbObjectId id;
        if (c.family == 2) {
            id = sampleBuildIsoRiser(db).valves[0].symbol;
            addValveConnector(id);
        } else {
            const SampleParts sample = sampleBuildParts(db);
            id = c.family == 0 ? sample.device : sample.panel;
        }
        tevbFinishPendingUpdates();
        const std::vector<ZkGePoint3d> unscaled = endPointsOf(id);
        if (c.annotation) ASSERT_EQ(db->setAnnotationScale(3.0), Zkad::eOk);
        scaleViews(id, c.annotation, 1.0, true, ZkGeScale3d(2, 2, 2));
        tevbFinishPendingUpdates();
        const double k = c.annotation ? 6.0 : 2.0;
        const PartConnectors connectors = connectorsOf(id);
        const std::vector<ZkGePoint3d> points = endPointsOf(id);
        ASSERT_EQ(points.size(), connectors.positions.size());
        ASSERT_FALSE(points.empty());
        for (size_t i = 0; i < points.size(); ++i) {
            const ZkGePoint3d want =
                connectors.placement *
                (ZkGePoint3d::kOrigin + connectors.positions[i].asVector() * k);
            // The scale shows: the point moved off where the unscaled views put it.
            EXPECT_FALSE(want.isEqualTo(unscaled[i]));
            EXPECT_TRUE(points[i].isEqualTo(want, ZkGeTol(1e-9, 1e-9)))
                << i << ": (" << points[i].x << ", " << points[i].y << ", " << points[i].z
                << ") where (" << want.x << ", " << want.y << ", " << want.z << ")";
        }
        if (c.family == 2) continue;
        // On the plan outline's edges, which the box spans with the strokes.
        const Box plan = boxOf(drawnPoints(db, id, 1));
        ASSERT_FALSE(plan.empty());
        for (const ZkGePoint3d& p : points)
            EXPECT_TRUE(plan.holds(ZkGePoint3d(p.x, p.y, plan.min.z), 1e-9))
                << "(" << p.x << ", " << p.y << ") off " << plan.describe();
        const Box box = geomBox(id);
        EXPECT_NEAR(box.min.x, plan.min.x, 1e-3) << box.describe();
        EXPECT_NEAR(box.max.x, plan.max.x, 1e-3) << box.describe();
    }
}

// Properties over the parts sample's device and panel placed anywhere out to 1e6, turned about
// Z, standing on a wall or upside down, their views scaled by their own scale (each factor apart)
// with and without the annotation scale (0.25 to 8 each): each connection point, taken into the
// part's coordinates, lies on the edge of the plan outline drawn about it (the connectors stand at
// the ends of the outline's long side, half way across).
RC_GTEST_PROP(PartConnectorScale, ConnectionPointsStandOnTheOutlineTheViewsDraw, ()) {
    const int family = *rc::gen::inRange(0, 2);
    const ZkGePoint3d at(*coordinate(), *coordinate(), *coordinate());
    const double rotation = *roundOr({0.0, M_PI / 2, 0.5}, between(0, 2 * M_PI));
    const ZkGeVector3d normal = *rc::gen::elementOf(
        std::vector<ZkGeVector3d>{ZkGeVector3d::kZAxis, -ZkGeVector3d::kZAxis,
                                  -ZkGeVector3d::kYAxis, ZkGeVector3d(1, 2, 3).normal()});
    const auto factor = [] { return roundOr({0.25, 0.5, 2, 3, 8}, between(0.25, 8, true)); };
    const ZkGeScale3d own(*factor(), *factor(), *factor());
    const bool annotation = *rc::gen::arbitrary<bool>();
    const double annotationScale = *factor();
    RC_LOG() << (family ? "panel" : "device") << " at (" << at.x << ", " << at.y << ", " << at.z
             << ") turned " << rotation << " normal (" << normal.x << ", " << normal.y << ", "
             << normal.z << ") own (" << own.sx << ", " << own.sy << ", " << own.sz << ")"
             << (annotation ? " annotation " : " no annotation ") << annotationScale;
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    RC_ASSERT(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db) == ZkRx::kRetOK);
    const SampleParts sample = sampleBuildParts(db);
    const ZkDbObjectId id = family == 0 ? sample.device : sample.panel;
    RC_ASSERT(db->setAnnotationScale(annotationScale) == Zkad::eOk);
    scaleViews(id, annotation, 1.0, true, own);
    ZkGeMatrix3d toPart;
    {
        ZkDbObjectPointer<TevbDbMvPartBase> part(id, ZkDb::kForWrite);
        RC_ASSERT(static_cast<bool>(part));
        TevbImpMvPartBase* imp = part->getImpForWrite();
        RC_ASSERT(imp->setNormal(normal) == Zkad::eOk);
        RC_ASSERT(imp->setRotation(rotation) == Zkad::eOk);
        RC_ASSERT(imp->setLocation(at) == Zkad::eOk);
        toPart = imp->placement().inverse();
    }
    tevbFinishPendingUpdates();
    Box outline;
    for (const ZkGePoint3d& p : drawnPoints(db, id, 1))
        outline.add(toPart * p);
    RC_ASSERT(!outline.empty());
    const std::vector<ZkGePoint3d> points = endPointsOf(id);
    RC_ASSERT(points.size() == 2u);
    const double tol = 1e-9 * (1.0 + (outline.max - outline.min).length()) +
                       1e-12 * std::max({std::fabs(at.x), std::fabs(at.y), std::fabs(at.z)});
    for (const ZkGePoint3d& world : points) {
        const ZkGePoint3d p = toPart * world;
        if (!outline.holds(ZkGePoint3d(p.x, p.y, outline.min.z), tol))
            RC_FAIL("(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") off the outline " +
                    outline.describe());
        // At an end of the long side, within the stroke its connector is marked with there.
        const double end = tol + 2 * kTevbConnectorStrokeLength;
        const bool onAnEnd =
            std::fabs(p.x - outline.min.x) <= end || std::fabs(p.x - outline.max.x) <= end;
        RC_ASSERT(onAnEnd);
    }
}

} // namespace mvpart_connectorscale_test
