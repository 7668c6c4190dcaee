// Where a part's view blocks are drawn, boxed and cut at: a view block is placed as the host
// places a block reference, its base point on the part's insertion point and scaled about it, by
// every drawer, the part's box and the symbol trims alike; a device or panel lifted by its wiring
// elevation is boxed where it is drawn. Fixed cases from the parts sample and properties over
// generated placements, scales and base points.

#include "samples.h"
#include "solidkernel/api.h"
#include "solidkernel/outcome.h"
#include "support/drawing.h"
#include "support/drawone.h"
#include "support/partviews.h"

#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/frame/entry.h"
#include "tessaly45/frame/haloneighbours.h"
#include "zk/rx/appmsg.h"
#include "tessaly45/definitions/partdef.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/mvpart/mvpartbase.h"
#include "tessaly45/mvpart/panel.h"
#include "tessaly45/mvpart/symboltrim.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/solid3d.h"
#include "zk/db/symboltable.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "tevmodeler/body.h"
#include "support/generated.h"

#include <gtest/gtest.h>
#include <rapidcheck/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace mvpart_viewblockplacement_test {

using namespace partviews;

namespace {

// The parts sample's plan and model view kinds (the others draw the plan's blocks).
constexpr int kPlanKind = 1;
constexpr int kModelKind = 2;

} // namespace

// A symbol block drawn round (10, 10) with its base point there, own scale 2: drawn, boxed and
// cut at the square of side 6 about the insertion point, not 10 beside it (where the blocks were
// drawn shifted by the base point before the scale).
TEST(ViewBlockPlacement, AScaledBlockWithItsBasePointOffItsOriginIsDrawnBoxedAndCutAlike) {
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
    const SampleParts sample = sampleBuildParts(db);
    tevbFinishPendingUpdates();
    // The AHU's blocks drawn from the origin: its plan outline 10 x 6. The user moves each
    // block's base point to (10, 10) and lets the views scale by 2.
    removeConnectors(sample.part);
    moveBasePoints(sample.part, ZkGeVector3d(10, 10, 0));
    scaleViews(sample.part, false, 0.0, true, ZkGeScale3d(2, 2, 2));
    {
        ZkDbObjectPointer<TevbDbMvPart> part(sample.part, ZkDb::kForWrite);
        ASSERT_TRUE(part);
        ASSERT_EQ(part->getImpForWrite()->setLocation({-20, 20, 0}), Zkad::eOk);
    }
    // The outline (0..10) x (0..6) is (-10..0) x (-10..-4) about the base point, twice that about
    // the insertion point (-20, 20).
    const Box plan = boxOf(drawnPoints(db, sample.part, kPlanKind));
    ASSERT_FALSE(plan.empty());
    EXPECT_TRUE(plan.min.isEqualTo({-40, 0, 0})) << plan.describe();
    EXPECT_TRUE(plan.max.isEqualTo({-20, 12, 0})) << plan.describe();
    const Box box = geomBox(sample.part);
    EXPECT_NEAR(box.min.x, -40, 1e-9) << box.describe();
    EXPECT_NEAR(box.max.x, -20, 1e-9) << box.describe();
    EXPECT_NEAR(box.min.y, 0, 1e-9) << box.describe();
    EXPECT_NEAR(box.max.y, 12, 1e-9) << box.describe();
    // A line up to the insertion point is cut at the outline's edge x = -20, y = 6 .. 12: at
    // its far side along the line, where it leaves the outline drawn.
    ZkGeMatrix3d placement;
    {
        ZkDbObjectPointer<TevbDbMvPart> part(sample.part, ZkDb::kForRead);
        placement = part->getImpForRead()->placement();
    }
    ZkGeLineSeg3d line(ZkGePoint3d(-30, 6, 0), ZkGePoint3d(-30, 30, 0));
    const double start = 0.0;
    ASSERT_EQ(tevbTrimCurveAtSymbolGeometry(&line, &start, placement, nullptr, &sample.part,
                                            ZkGeScale3d(1, 1, 1), false),
              Zkad::eOk);
    EXPECT_TRUE(line.startPoint().isEqualTo({-30, 12, 0}))
        << line.startPoint().x << ", " << line.startPoint().y;
}

// The parts sample at annotation scale 3, its views scaling by it and its blocks' base points at
// their plan outlines' middles: each of the part, device and panel is drawn inside its box in
// every view kind, about its insertion point.
TEST(ViewBlockPlacement, TheSamplePartsAtAnAnnotationScaleAreDrawnInsideTheirBoxes) {
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
    const SampleParts sample = sampleBuildParts(db);
    tevbFinishPendingUpdates();
    const AnnotationScale scale(3.0);
    struct Part {
        const char* name;
        ZkDbObjectId id;
        ZkGeVector3d middle; // of its plan outline
    } parts[] = {{"part", sample.part, {5, 3, 0}},
                 {"device", sample.device, {2, 2, 0}},
                 {"panel", sample.panel, {4, 1.25, 0}}};
    for (const Part& p : parts) {
        removeConnectors(p.id);
        moveBasePoints(p.id, p.middle);
        scaleViews(p.id, true, 1.0, false, ZkGeScale3d(1, 1, 1));
    }
    for (const Part& p : parts) {
        SCOPED_TRACE(p.name);
        const Box box = geomBox(p.id);
        ASSERT_FALSE(box.empty());
        ZkGePoint3d location;
        {
            ZkDbObjectPointer<TevbDbMvPartBase> part(p.id, ZkDb::kForRead);
            location = part->getImpForRead()->placement().getCsOrigin();
        }
        // The plan outline three times its size about the insertion point.
        const Box plan = boxOf(drawnPoints(db, p.id, kPlanKind));
        ASSERT_FALSE(plan.empty());
        EXPECT_TRUE(plan.min.isEqualTo(location - p.middle * 3)) << plan.describe();
        for (int kind : {kPlanKind, kModelKind, 4, 11, 15}) {
            const std::vector<ZkGePoint3d> drawn =
                drawnPoints(db, p.id, kind, ZkGeVector3d(-1, -1, 1).normal());
            ASSERT_FALSE(drawn.empty()) << kind;
            for (const ZkGePoint3d& q : drawn)
                ASSERT_TRUE(box.holds(q, 1e-9)) << "kind " << kind << ": (" << q.x << ", " << q.y
                                                << ", " << q.z << ") outside " << box.describe();
        }
    }
}

// The parts sample's device (elevation 2, 3 high) and panel (elevation 1, 6 high) are drawn in
// the model lifted by their elevations and in plan on their insertion planes: their boxes, as
// the member index takes them, hold both.
TEST(ViewBlockPlacement, ADeviceOrPanelIsBoxedWhereItsElevationLiftsIt) {
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
    const SampleParts sample = sampleBuildParts(db);
    tevbFinishPendingUpdates();
    struct Case {
        const char* name;
        ZkDbObjectId id;
        double bottom, top; // drawn in the model
    } cases[] = {{"device", sample.device, 2, 5}, {"panel", sample.panel, 1, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeConnectors(c.id); // drawn where the definition puts them, not lifted
        const std::vector<ZkGePoint3d> model =
            drawnPoints(db, c.id, kModelKind, ZkGeVector3d(-1, -1, 1).normal());
        const std::vector<ZkGePoint3d> plan = drawnPoints(db, c.id, kPlanKind);
        ASSERT_FALSE(model.empty());
        ASSERT_NEAR(boxOf(model).min.z, c.bottom, 1e-9);
        ASSERT_NEAR(boxOf(model).max.z, c.top, 1e-9);
        ASSERT_NEAR(boxOf(plan).min.z, 0.0, 1e-9);
        const Box box = geomBox(c.id);
        EXPECT_LE(box.min.z, 1e-9) << box.describe();
        EXPECT_GE(box.max.z, c.top - 1e-9) << box.describe();
        for (const std::vector<ZkGePoint3d>* drawn : {&model, &plan})
            for (const ZkGePoint3d& q : *drawn)
                EXPECT_TRUE(box.holds(q, 1e-9))
                    << "(" << q.x << ", " << q.y << ", " << q.z << ") outside " << box.describe();
    }
}

// The parts sample's panel on a wall (normal -Y) seen from above draws its side outline (8 x 6,
// the block its style gives views 2 to 5), which the blocks of view 6 alone (its top outline
// 8 x 2.5 and its box) do not reach: its box, as the member index takes it, holds the side
// outline too, at the origin and turned a quarter a million units away with its blocks' base
// points off their origins.
TEST(ViewBlockPlacement, APanelOnAWallSeenFromAboveIsBoxedWithItsSideOutline) {
    struct Case {
        const char* name;
        ZkGePoint3d at;
        double rotation;
        ZkGeVector3d base;
    } cases[] = {{"at the origin", {0, 0, 0}, 0.0, {0, 0, 0}},
                 {"far, turned, base points moved", {-1e6, -1e6, -1e6}, M_PI / 2, {-50, -50, -20}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestDrawing drawing;
        ZkDbDatabase* db = drawing.get();
        ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
        const SampleParts sample = sampleBuildParts(db);
        tevbFinishPendingUpdates();
        removeConnectors(sample.panel);
        moveBasePoints(sample.panel, c.base);
        {
            ZkDbObjectPointer<TevbDbPanel> panel(sample.panel, ZkDb::kForWrite);
            ASSERT_TRUE(panel);
            TevbImpMvPartBase* imp = panel->getImpForWrite();
            ASSERT_EQ(imp->setNormal(-ZkGeVector3d::kYAxis), Zkad::eOk);
            ASSERT_EQ(imp->setRotation(c.rotation), Zkad::eOk);
            ASSERT_EQ(imp->setLocation(c.at), Zkad::eOk);
        }
        tevbFinishPendingUpdates();
        const Box box = geomBox(sample.panel);
        ASSERT_FALSE(box.empty());
        const std::vector<ZkGePoint3d> plan = drawnPoints(db, sample.panel, kPlanKind);
        ASSERT_FALSE(plan.empty());
        // The side outline is what plan draws: 6 across one way, 8 the other.
        const ZkGeVector3d span = boxOf(plan).max - boxOf(plan).min;
        std::vector<double> sides{span.x, span.y, span.z};
        std::sort(sides.begin(), sides.end());
        ASSERT_NEAR(sides[1], 6, 1e-6) << boxOf(plan).describe();
        ASSERT_NEAR(sides[2], 8, 1e-6) << boxOf(plan).describe();
        for (const ZkGePoint3d& q : plan)
            EXPECT_TRUE(box.holds(q, 1e-6))
                << "(" << q.x << ", " << q.y << ", " << q.z << ") outside " << box.describe();
    }
}

// A part scaled by its own scale, its views using neither the annotation scale nor their own: the
// drawers scale its blocks by all three factors, and the box with them, whatever its X factor;
// a view that uses its own scale is drawn at that scale alone, and boxed so.
TEST(ViewBlockPlacement, APartsOwnScaleBoxesItsBlocksAsTheyAreDrawn) {
    struct Case {
        ZkGeScale3d partScale;
        bool ownScale;   // the views use their own scale (1, 1, 1)
        ZkGePoint3d max; // of the box: the AHU's box block 10 x 6 x 4, scaled as drawn
    } cases[] = {{{1, 2, 1}, false, {10, 12, 4}},
                 {{1, 1, 3}, false, {10, 6, 12}},
                 {{2, 1, 1}, false, {20, 6, 4}},
                 {{2, 1, 1}, true, {10, 6, 4}},
                 {{1, 2, 1}, true, {10, 6, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "part scale (" << c.partScale.sx << ", " << c.partScale.sy << ", "
                     << c.partScale.sz << "), own scale " << c.ownScale);
        TestDrawing drawing;
        ZkDbDatabase* db = drawing.get();
        ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
        const SampleParts sample = sampleBuildParts(db);
        tevbFinishPendingUpdates();
        removeConnectors(sample.part);
        scaleViews(sample.part, false, 0.0, c.ownScale, ZkGeScale3d(1, 1, 1));
        {
            ZkDbObjectPointer<TevbDbMvPart> part(sample.part, ZkDb::kForWrite);
            ASSERT_TRUE(part);
            ASSERT_EQ(part->getImpForWrite()->setScale(c.partScale), Zkad::eOk);
        }
        tevbFinishPendingUpdates();
        // The plan outline as drawn: the top block scaled in X and Y.
        const Box plan = boxOf(drawnPoints(db, sample.part, kPlanKind));
        ASSERT_FALSE(plan.empty());
        EXPECT_NEAR(plan.max.x, c.max.x, 1e-9) << plan.describe();
        EXPECT_NEAR(plan.max.y, c.max.y, 1e-9) << plan.describe();
        const Box model =
            boxOf(drawnPoints(db, sample.part, kModelKind, ZkGeVector3d(-1, -1, 1).normal()));
        EXPECT_NEAR(model.max.z, c.max.z, 1e-9) << model.describe();
        const Box box = geomBox(sample.part);
        EXPECT_TRUE(box.min.isEqualTo({0, 0, 0})) << box.describe();
        EXPECT_TRUE(box.max.isEqualTo(c.max)) << box.describe();
    }
}

// The parts sample's part, device and panel mark each connector (at the ends of the long side,
// pointing out of the part) with a stroke 1e-4 long in the model, from the connector's point
// along its direction: it reaches past the part's blocks. The box, as the member index takes
// it, holds the strokes, at the origin and standing on a wall ten million units away, where
// the properties over generated members found a stroke outside it.
TEST(ViewBlockPlacement, ThePartsBoxHoldsTheStrokesItsConnectorsAreMarkedWith) {
    struct Case {
        const char* name;
        ZkGePoint3d at;
        ZkGeVector3d normal;
    } cases[] = {{"at the origin", {0, 0, 0}, ZkGeVector3d::kZAxis},
                 {"on a wall far out", {-1e7, 0, 0}, -ZkGeVector3d::kYAxis},
                 {"upside down far out", {3e6, -1e7, 0.5}, -ZkGeVector3d::kZAxis}};
    for (const Case& c : cases) {
        TestDrawing drawing;
        ZkDbDatabase* db = drawing.get();
        ASSERT_EQ(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db), ZkRx::kRetOK);
        const SampleParts sample = sampleBuildParts(db);
        tevbFinishPendingUpdates();
        const std::pair<const char*, ZkDbObjectId> parts[] = {
            {"part", sample.part}, {"device", sample.device}, {"panel", sample.panel}};
        for (const auto& [name, id] : parts) {
            SCOPED_TRACE(::testing::Message() << c.name << ", " << name);
            Box blocks;
            {
                ZkDbObjectPointer<TevbDbMvPartBase> part(id, ZkDb::kForWrite);
                ASSERT_TRUE(part);
                TevbImpMvPartBase* imp = part->getImpForWrite();
                ASSERT_EQ(imp->setNormal(c.normal), Zkad::eOk);
                ASSERT_EQ(imp->setLocation(c.at), Zkad::eOk);
            }
            tevbFinishPendingUpdates();
            {
                ZkDbObjectPointer<TevbDbMvPartBase> part(id, ZkDb::kForRead);
                ZkGeBoundBlock3d block;
                ASSERT_EQ(part->getImpForRead()->getWorldExtents(block), Zkad::eOk);
                ZkGePoint3d low, high;
                block.getMinMaxPoints(low, high);
                blocks = boxOf({low, high});
            }
            const Box box = geomBox(id);
            ASSERT_FALSE(box.empty());
            const double tol = 1e-9 + 1e-12 * c.at.asVector().length();
            size_t strokes = 0;
            bool pastTheBlocks = false;
            for (const ZkGeVector3d& view :
                 {ZkGeVector3d::kZAxis, ZkGeVector3d(-1, -1, 1).normal()})
                for (const ZkGiPrimitive& p :
                     drawnPrimitives(db, id, DrawOptions().view(view).viewKind(kModelKind))) {
                    const std::vector<ZkGePoint3d> points = p.worldPoints();
                    if (p.kind != ZkGiPrimitiveKind::kPolyline || points.size() != 2 ||
                        std::fabs(points[0].distanceTo(points[1]) - 1e-4) > 1e-6)
                        continue;
                    ++strokes;
                    pastTheBlocks = pastTheBlocks || !blocks.holds(points[1], 5e-5);
                    for (const ZkGePoint3d& q : points)
                        EXPECT_TRUE(box.holds(q, tol)) << "(" << q.x << ", " << q.y << ", " << q.z
                                                       << ") outside " << box.describe();
                }
            // Both connectors are marked, past the blocks' box.
            ASSERT_GE(strokes, 2u);
            ASSERT_TRUE(pastTheBlocks) << blocks.describe();
        }
    }
}

// Properties over generated parts: the parts sample's part, device or panel placed anywhere out
// to 1e6, turned about Z, standing on a wall or seen from below; its views scaling by their own
// scale and by the annotation scale (0.25 to 8 each) or neither; the part scaled by its own
// scale (each factor apart) or not; its blocks' base points moved off their origins; round values
// (integers, halves, quarter turns) as often as random ones. The styles are given no connectors: a
// connector is drawn at its definition's position, which the view blocks' scale and base point do
// not move, so it is no part of the blocks' box.
namespace {

rc::Gen<double> scaleFactor() {
    return roundOr({0.25, 0.5, 1, 2, 3, 4, 8}, between(0.25, 8, true));
}

rc::Gen<double> baseCoordinate() {
    return rc::gen::oneOf(rc::gen::map(anyIn(-40, 41), [](int i) { return i / 2.0; }),
                          between(-50, 50));
}

struct GeneratedPart {
    int family = 0; // part, device, panel
    ZkGePoint3d at;
    double rotation = 0.0;
    ZkGeVector3d normal = ZkGeVector3d::kZAxis;
    bool annotation = false, own = false;
    double annotationScale = 1.0, reference = 0.0;
    ZkGeScale3d ownScale{1, 1, 1};
    ZkGeVector3d base;
    ZkGeScale3d partScale{1, 1, 1}; // the part's own scale, drawn where no view scale is used

    std::string describe() const {
        std::ostringstream out;
        out.precision(17);
        out << "family " << family << " at (" << at.x << ", " << at.y << ", " << at.z << ") turned "
            << rotation << " normal (" << normal.x << ", " << normal.y << ", " << normal.z
            << "); annotation " << annotation << " " << annotationScale << " over " << reference
            << "; own " << own << " (" << ownScale.sx << ", " << ownScale.sy << ", " << ownScale.sz
            << "); base point moved (" << base.x << ", " << base.y << ", " << base.z
            << "); part scale (" << partScale.sx << ", " << partScale.sy << ", " << partScale.sz
            << ")";
        return out.str();
    }
};

rc::Gen<GeneratedPart> generatedParts() {
    const double q = M_PI / 2;
    const std::vector<ZkGeVector3d> normals{ZkGeVector3d::kZAxis,  ZkGeVector3d::kZAxis,
                                            -ZkGeVector3d::kZAxis, ZkGeVector3d::kXAxis,
                                            -ZkGeVector3d::kYAxis, ZkGeVector3d(1, 2, 3).normal()};
    return rc::gen::apply(
        [](int family, double x, double y, double z, double rotation, const ZkGeVector3d& normal,
           int scaling, double s, double r, double sx, double sy, double sz, double bx, double by,
           double bz, const ZkGeScale3d& partScale) {
            GeneratedPart g;
            g.family = family;
            g.at = ZkGePoint3d(x, y, z);
            g.rotation = rotation;
            g.normal = normal;
            g.annotation = (scaling & 1) != 0;
            g.own = (scaling & 2) != 0;
            g.annotationScale = s;
            g.reference = r;
            g.ownScale = ZkGeScale3d(sx, sy, sz);
            g.base = ZkGeVector3d(bx, by, bz);
            g.partScale = partScale;
            return g;
        },
        anyIn(0, 3), coordinate(), coordinate(), coordinate(),
        roundOr({0.0, q, 2 * q, 3 * q, 0.5}, between(0, 4 * q)), rc::gen::elementOf(normals),
        anyIn(0, 4), scaleFactor(), roundOr({0.0, 1.0, 2.0, 0.5}, scaleFactor()), scaleFactor(),
        scaleFactor(), scaleFactor(), baseCoordinate(), baseCoordinate(),
        roundOr({0.0, 0.0, 1.0}, baseCoordinate()),
        rc::gen::oneOf(
            rc::gen::just(ZkGeScale3d(1, 1, 1)),
            rc::gen::apply([](double x, double y, double z) { return ZkGeScale3d(x, y, z); },
                           scaleFactor(), scaleFactor(), scaleFactor())));
}

// The sample's part of the family, placed, scaled and moved as generated, its style without
// connectors (see removeConnectors) unless they are kept.
ZkDbObjectId buildGenerated(ZkDbDatabase* db, const GeneratedPart& g, bool keepConnectors = false) {
    const SampleParts sample = sampleBuildParts(db);
    tevbFinishPendingUpdates();
    const ZkDbObjectId id = g.family == 0   ? sample.part
                            : g.family == 1 ? sample.device
                                            : sample.panel;
    if (!keepConnectors) removeConnectors(id);
    moveBasePoints(id, g.base);
    scaleViews(id, g.annotation, g.reference, g.own, g.ownScale);
    ZkDbObjectPointer<TevbDbMvPartBase> part(id, ZkDb::kForWrite);
    if (part) {
        TevbImpMvPartBase* imp = part->getImpForWrite();
        imp->setNormal(g.normal);
        imp->setRotation(g.rotation);
        imp->setLocation(g.at);
        imp->setScale(g.partScale);
    }
    part.close();
    tevbFinishPendingUpdates();
    return id;
}

// The tolerance of a drawn point against a box: the rounding of the coordinates and of the work.
double toleranceFor(const ZkGePoint3d& p, const Box& box) {
    const double size = (box.max - box.min).length();
    const double magnitude = std::max({std::fabs(p.x), std::fabs(p.y), std::fabs(p.z), 1.0});
    return 1e-9 * (magnitude + size);
}

} // namespace

RC_GTEST_PROP(ViewBlockPlacement, ThePartsBoxHoldsEverythingItDrawsInEveryViewKind, ()) {
    const GeneratedPart g = *generatedParts();
    RC_LOG() << g.describe();
    RC_TAG(g.annotation ? "annotation scale" : "no annotation scale");
    RC_TAG(g.own ? "own scale" : "no own scale");
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    RC_ASSERT(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db) == ZkRx::kRetOK);
    const AnnotationScale scale(g.annotationScale);
    const ZkDbObjectId id = buildGenerated(db, g);
    const Box box = geomBox(id);
    RC_ASSERT(!box.empty());
    size_t count = 0;
    // Every view kind from above, plan and model from the south-west too.
    for (int kind : {kPlanKind, kModelKind, 4, 11, 15})
        for (const ZkGeVector3d& view : {ZkGeVector3d::kZAxis, ZkGeVector3d(-1, -1, 1).normal()}) {
            if (kind != kPlanKind && kind != kModelKind && view != ZkGeVector3d::kZAxis) continue;
            // A view no block is defined for draws nothing (a part on a wall seen in 1-line).
            const std::vector<ZkGePoint3d> drawn = drawnPoints(db, id, kind, view);
            count += drawn.size();
            for (ZkGePoint3d p : drawn) {
                // Seen from above, the haloed 2-line view and streamed draws lay the part on the
                // view plane (height 0), as their Parts fix: compared along the view there.
                if (view == ZkGeVector3d::kZAxis) p.z = std::clamp(p.z, box.min.z, box.max.z);
                if (box.holds(p, toleranceFor(p, box))) continue;
                RC_FAIL("kind " + std::to_string(kind) + " drawn (" + std::to_string(p.x) + ", " +
                        std::to_string(p.y) + ", " + std::to_string(p.z) + ") outside " +
                        box.describe());
            }
        }
    RC_ASSERT(count > 0u);
}

// A generated part with the sample's connectors kept: its box holds the strokes its connectors
// are marked with in the model (1e-4 long, within the rounding of the coordinates) and
// everything else it draws there (the property above looks at every view kind, loosely).
RC_GTEST_PROP(ViewBlockPlacement, ThePartsBoxHoldsItsConnectorMarksWherever, ()) {
    GeneratedPart g = *generatedParts();
    // Out to ten million.
    g.at = ZkGePoint3d(*coordinate(1e7), *coordinate(1e7), *coordinate(1e7));
    RC_LOG() << g.describe();
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    RC_ASSERT(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db) == ZkRx::kRetOK);
    const AnnotationScale scale(g.annotationScale);
    const ZkDbObjectId id = buildGenerated(db, g, true);
    const Box box = geomBox(id);
    RC_ASSERT(!box.empty());
    const double tol = 1e-9 * (1.0 + (box.max - box.min).length()) +
                       1e-12 * std::max({std::fabs(g.at.x), std::fabs(g.at.y), std::fabs(g.at.z)});
    size_t strokes = 0;
    for (const ZkGeVector3d& view : {ZkGeVector3d::kZAxis, ZkGeVector3d(-1, -1, 1).normal()})
        for (const ZkGiPrimitive& p :
             drawnPrimitives(db, id, DrawOptions().view(view).viewKind(kModelKind))) {
            if (p.kind == ZkGiPrimitiveKind::kText) continue;
            const std::vector<ZkGePoint3d> points = p.worldPoints();
            if (points.size() == 2 && std::fabs(points[0].distanceTo(points[1]) - 1e-4) < 1e-6)
                ++strokes;
            for (const ZkGePoint3d& q : points)
                if (!box.holds(q, tol))
                    RC_FAIL("drawn (" + std::to_string(q.x) + ", " + std::to_string(q.y) + ", " +
                            std::to_string(q.z) + ") outside " + box.describe());
        }
    // Two connectors, each marked seen from either direction.
    RC_ASSERT(strokes >= 4u);
}

// A line run up to the insertion point of a generated part is cut, in the symbol's own-entities
// mode, at a point the part draws in plan: on one of its drawn lines.
RC_GTEST_PROP(ViewBlockPlacement, ALineIsCutWhereThePartIsDrawn, ()) {
    GeneratedPart g = *generatedParts();
    // Plan: the part lies in the world's XY plane, seen from above, as a symbol a line ends at.
    g.normal = ZkGeVector3d::kZAxis;
    g.family = 0;
    g.base.z = 0.0; // the symbol's outline in the plane the line runs in
    // Within 1e3 of the origin: farther out the curves' crossing test, which takes the host's
    // absolute point tolerance, misses crossings the rounding of the coordinates lifts off the
    // block's plane (a fault of the crossing test's tolerance, open; see the fixed cases of the
    // far-from-origin tolerance sweep).
    g.at = ZkGePoint3d(std::fmod(g.at.x, 1e3), std::fmod(g.at.y, 1e3), std::fmod(g.at.z, 1e3));
    RC_LOG() << g.describe();
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    RC_ASSERT(zkrxEntryPoint(ZkRx::kLoadDwgMsg, db) == ZkRx::kRetOK);
    const AnnotationScale scale(g.annotationScale);
    const ZkDbObjectId id = buildGenerated(db, g);
    ZkGeMatrix3d placement;
    {
        ZkDbObjectPointer<TevbDbMvPartBase> part(id, ZkDb::kForRead);
        RC_ASSERT(static_cast<bool>(part));
        placement = part->getImpForRead()->placement();
    }
    std::vector<std::vector<ZkGePoint3d>> lines;
    Box plan;
    for (const ZkGiPrimitive& p : drawnPrimitives(db, id, DrawOptions().viewKind(kPlanKind)))
        if (p.kind != ZkGiPrimitiveKind::kText) {
            lines.push_back(p.worldPoints());
            for (const ZkGePoint3d& q : lines.back())
                plan.add(q);
        }
    RC_ASSERT(!plan.empty());
    // From far outside the drawn outline, in the placement's plane, to the outline's middle.
    const ZkGePoint3d middle((plan.min.x + plan.max.x) / 2, (plan.min.y + plan.max.y) / 2,
                             placement.getCsOrigin().z);
    const double reach = (plan.max - plan.min).length() + 1.0;
    ZkGeLineSeg3d line(middle - ZkGeVector3d(reach, 0.3 * reach, 0), middle);
    const double end = 1.0;
    RC_ASSERT(tevbTrimCurveAtSymbolGeometry(&line, &end, placement, nullptr, &id,
                                            ZkGeScale3d(1, 1, 1), false) == Zkad::eOk);
    const ZkGePoint3d cut = line.endPoint();
    double nearest = std::numeric_limits<double>::max();
    for (const std::vector<ZkGePoint3d>& points : lines)
        for (size_t i = 1; i < points.size(); ++i) {
            const ZkGeLineSeg3d piece(points[i - 1], points[i]);
            if (piece.length() > 0)
                nearest = std::min(nearest, piece.closestPointTo(cut).distanceTo(cut));
        }
    RC_ASSERT(nearest <= toleranceFor(cut, plan) * 10);
}

// A generic part whose any-direction view block holds a box solid, placed, turned and scaled
// as generated (the scales are even: a solid takes no uneven scale), its block's base point
// moved off the block's origin: the solid the member walks unite (what the interference check
// tests) and the facet body of its view blocks fill the part's box, as its drawing does.
RC_GTEST_PROP(ViewBlockPlacement, ThePartsSolidAndFacetBodyFillItsBox, ()) {
    GeneratedPart g = *generatedParts();
    g.family = 0;
    g.ownScale = ZkGeScale3d(g.ownScale.sx, g.ownScale.sx, g.ownScale.sx);
    g.partScale = ZkGeScale3d(g.partScale.sx, g.partScale.sx, g.partScale.sx);
    const ZkGeVector3d size = *rc::gen::apply(
        [](double x, double y, double z) { return ZkGeVector3d(x, y, z); },
        roundOr({10.0, 1.0}, between(0.5, 20)), roundOr({6.0, 1.0}, between(0.5, 20)),
        roundOr({4.0, 1.0}, between(0.5, 20)));
    RC_LOG() << g.describe() << "; solid (" << size.x << ", " << size.y << ", " << size.z << ")";
    RC_TAG(g.annotation ? "annotation scale" : "no annotation scale");
    RC_TAG(g.own ? "own scale" : "no own scale");
    TestDrawing drawing;
    ZkDbDatabase* db = drawing.get();
    const AnnotationScale scale(g.annotationScale);
    const ZkDbObjectId block = drawing.addBlock("SOLID");
    BODY* kernelBody = nullptr;
    RC_ASSERT(api_solid_block(ZkGePoint3d(0, 0, 0), ZkGePoint3d::kOrigin + size, kernelBody).ok());
    auto* solid = new ZkDb3dSolid;
    RC_ASSERT(solid->setBody(kernelBody) == Zkad::eOk);
    drawing.appendToBlock(block, solid);
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> record(block, ZkDb::kForWrite);
        RC_ASSERT(record && record->setOrigin(ZkGePoint3d::kOrigin + g.base) == Zkad::eOk);
    }
    auto* style = new TevbDbMvPartStyle;
    auto* view = new TevbMvPartViewDef;
    view->setBlockId(block);
    view->setViewDirection(6, true);
    view->setUsesAnnotationScale(g.annotation ? 1 : 0);
    view->setReferenceScale(g.reference);
    view->setUsesOwnScale(g.own ? 1 : 0);
    view->setScale(g.ownScale);
    RC_ASSERT(style->addViewDef(view) == Zkad::eOk);
    auto* part = new TevbDbMvPart;
    RC_ASSERT(part->setStyleId(drawing.addToNamedObjects("SOLIDSTYLE", style)) == Zkad::eOk);
    TevbImpMvPartBase* imp = part->getImpForWrite();
    imp->setNormal(g.normal);
    imp->setRotation(g.rotation);
    imp->setLocation(g.at);
    imp->setScale(g.partScale);
    const ZkDbObjectId id = drawing.appendToModelSpace(part);
    tevbFinishPendingUpdates();

    const Box box = geomBox(id);
    RC_ASSERT(!box.empty());
    const double tol = 1e-6 * (1.0 + (box.max - box.min).length()) +
                       1e-12 * std::max({std::fabs(g.at.x), std::fabs(g.at.y), std::fabs(g.at.z)});
    const auto same = [&](const char* what, const ZkGePoint3d& low, const ZkGePoint3d& high) {
        const Box got = boxOf({low, high});
        if (!got.min.isEqualTo(box.min, ZkGeTol(tol, tol)) ||
            !got.max.isEqualTo(box.max, ZkGeTol(tol, tol)))
            RC_FAIL(std::string(what) + " " + got.describe() + " against the box " +
                    box.describe());
    };
    TevbAcisBody united;
    RC_ASSERT(tevbAddMemberListBodies(united, 0, {id}, db) == Zkad::eOk);
    ZkGeBoundBlock3d solidBox;
    RC_ASSERT(united.getBoundingBox(solidBox) == Zkad::eOk);
    same("solid", solidBox.getMinPoint(), solidBox.getMaxPoint());
    // The facet body takes some 0.4 s to build: one case in sixteen checks it (the fixed case of
    // the part tests checks it always).
    const bool facetsToo = *rc::gen::weightedElement<bool>({{1, true}, {15, false}});
    RC_TAG(facetsToo ? "facet body too" : "solid only");
    if (!facetsToo) return;
    Facetmodeler::Body facets;
    {
        ZkDbObjectPointer<TevbDbMvPart> reading(id, ZkDb::kForRead);
        RC_ASSERT(reading && reading->buildViewBlockBody(facets) == Zkad::eOk);
    }
    ZkGePoint3d low, high;
    RC_ASSERT(facets.extents(low, high));
    same("facet body", low, high);
}

} // namespace mvpart_viewblockplacement_test
