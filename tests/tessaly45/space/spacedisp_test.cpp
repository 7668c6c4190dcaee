// The displays of engineering spaces and zones: surfaces and openings in the model view, link
// lines in plan, the zone's united outline, hatch, marker, name and member lines, the reduced
// draw, a mirrored zone, and a sample drawing of two linked spaces in a zone.
#include "tessaly45/space/spacedisp.h"

#include "samples.h"

#include "host/host.h"
#include "platform/zk/gi/xmlreader.h"
#include "support/drawing.h"
#include "support/drawone.h"
#include "support/filing.h"
#include "support/misc_blockviews.h"
#include "support/ownedlists.h"
#include "support/placements.h"
#include "tessaly45/frame/app.h"
#include "tevbase/dxflevel.h"
#include "tevbase/filing.h"
#include "tevdisplay/dispprops.h"
#include "tessaly45/space/espace.h"
#include "tessaly45/space/ezone.h"
#include "tessaly45/space/spacesurface.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/units.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/database.h"
#include "zk/db/drawingfile.h"
#include "zk/db/entity.h"
#include "zk/db/text.h"
#include "zk/gi/recorder.h"
#include "zk/win/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace space_spacedisp_test {

namespace fs = std::filesystem;

namespace {

ZkDbObjectId addZone(TestDrawing& drawing, const std::vector<ZkDbObjectId>& members,
                     const ZkGePoint3d& at, const std::string& name, double offset,
                     bool mirrored = false) {
    auto* zone = new TevbDbEZone;
    TevbImpEZone* imp = zone->getImpForWrite();
    imp->setLocation(at);
    if (mirrored) imp->setNormal({0, 0, -1});
    imp->setName(name);
    imp->setBoundaryOffset(offset);
    const ZkDbObjectId id = drawing.appendToModelSpace(zone);
    ZkDbObjectPointer<TevbDbEZone> open(id, ZkDb::kForWrite);
    for (const ZkDbObjectId& m : members)
        EXPECT_EQ(open->addMember(m), Zkad::eOk);
    return id;
}

class SpaceDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sample (samples/spaces.cpp): two linked spaces in a zone.
        const int refused = sampleRefusedSteps();
        const SampleSpaces sample = sampleBuildSpaces(drawing.get());
        EXPECT_EQ(sampleRefusedSteps(), refused);
        zone = sample.zone;
        a = sample.a;
        b = sample.b;
    }

    std::vector<ZkGiPrimitive> drawn(const ZkDbObjectId& id, int kind, bool reduced = false,
                                     TevDrawContextClass cls = TevDrawContextClass::kViewportDraw) {
        return drawnPrimitives(drawing.get(), id,
                               DrawOptions().drawClass(cls).viewKind(kind).reduced(reduced));
    }

    // The zone's default properties shown the way the zone tests read them: its hatch a solid
    // fill and its member lines on (the sample draws section lines and leaves the lines off).
    void showSolidHatchAndMemberLines() {
        ZkDbObjectPointer<TevDbDispRep> rep(
            tevRepresentationObjectId(drawing.get(), TevbDbDispRepEZone::desc(), true),
            ZkDb::kForRead);
        ASSERT_TRUE(rep);
        ZkDbObjectPointer<TevbDbDispPropsEZone> props(
            tevDefaultDisplayPropsId(drawing.get(), rep.object(), true), ZkDb::kForWrite);
        ASSERT_TRUE(props);
        auto* hatch = TevDispCompHatch::cast(props->componentForWrite(1));
        ASSERT_NE(hatch, nullptr);
        ASSERT_EQ(hatch->setKind(kTevHatchSolidFill), Zkad::eOk);
        ASSERT_EQ(props->componentForWrite(4)->setVisible(true), Zkad::eOk);
    }

    TestDrawing drawing;
    ZkDbObjectId a, b, zone;
};

size_t count(const std::vector<ZkGiPrimitive>& prims, ZkGiPrimitiveKind kind, size_t points = 0) {
    size_t n = 0;
    for (const ZkGiPrimitive& p : prims)
        if (p.kind == kind && (points == 0 || p.points.size() == points)) ++n;
    return n;
}

bool hasLine(const std::vector<ZkGiPrimitive>& prims, const ZkGePoint3d& p, const ZkGePoint3d& q) {
    for (const ZkGiPrimitive& prim : prims) {
        if (prim.kind != ZkGiPrimitiveKind::kPolyline || prim.points.size() != 2) continue;
        const auto w = prim.worldPoints();
        if (w[0].distanceTo(p) < 1e-9 && w[1].distanceTo(q) < 1e-9) return true;
    }
    return false;
}

} // namespace

TEST_F(SpaceDisplayTest, ModelShowsEverySurfaceAndItsOpenings) {
    struct Case {
        const char* name;
        ZkDbObjectId* space;
        size_t faces, openings;
    } cases[] = {{"with a door", &a, 4, 1}, {"without openings", &b, 4, 0}};
    for (const Case& c : cases) {
        const auto prims = drawn(*c.space, kTevViewKindModel);
        // Closed quadrilaterals: faces, openings and the base's ceiling outline (its floor
        // outline is off).
        EXPECT_EQ(count(prims, ZkGiPrimitiveKind::kPolyline, 5), c.faces + c.openings + 1)
            << c.name;
    }
    // The door in A's front wall (y = 0): 1 wide from 1.5 along, 2 high.
    const auto prims = drawn(a, kTevViewKindModel);
    bool door = false;
    for (const ZkGiPrimitive& p : prims) {
        const auto w = p.worldPoints();
        if (w.size() == 5 && w[0].distanceTo({1.5, 0, 0}) < 1e-9 &&
            w[2].distanceTo({2.5, 0, 2}) < 1e-9)
            door = true;
    }
    EXPECT_TRUE(door);
}

namespace {

// The spaces sample with its spaces and its zone moved by m, as a user moves them together.
SampleSpaces placedSpacesSample(ZkDbDatabase* db, const ZkGeMatrix3d& m) {
    const SampleSpaces sample = sampleBuildSpaces(db);
    for (const ZkDbObjectId& id : {sample.zone, sample.a, sample.b}) {
        ZkDbObjectPointer<ZkDbEntity> member(id, ZkDb::kForWrite);
        EXPECT_TRUE(member);
        if (member) EXPECT_EQ(member->transformBy(m), Zkad::eOk);
    }
    return sample;
}

bool hasLoopThrough(const std::vector<ZkGiPrimitive>& prims, const ZkGePoint3d& p,
                    const ZkGePoint3d& q) {
    for (const ZkGiPrimitive& prim : prims) {
        const auto w = prim.worldPoints();
        auto through = [&](const ZkGePoint3d& x) {
            return std::any_of(w.begin(), w.end(),
                               [&](const ZkGePoint3d& y) { return y.distanceTo(x) < 1e-9; });
        };
        if (w.size() >= 4 && through(p) && through(q)) return true;
    }
    return false;
}

// The zone's closed outlines (its marker among them), without the hatch's pattern lines.
std::vector<ZkGiPrimitive> closedOutlines(const std::vector<ZkGiPrimitive>& prims) {
    std::vector<ZkGiPrimitive> out;
    for (const ZkGiPrimitive& p : prims)
        if (p.kind == ZkGiPrimitiveKind::kPolyline && p.points.size() >= 4) out.push_back(p);
    return out;
}

} // namespace

// Spaces and their zone placed anywhere, in a wall's plane or tilted too, draw as the sample's
// carried there, seen along the carried view: the space's door stands in its wall and the
// zone's outline lies in the zone's plane around its spaces.
TEST(SpaceDisplayPlacements, PlacedSpacesAndTheirZoneDrawAsTheCanonicalOnesCarried) {
    const ZkGeVector3d view = ZkGeVector3d(1, -1, 1).normal();
    auto drawnAs = [](ZkDbDatabase* db, const ZkDbObjectId& id, int kind,
                      const ZkGeVector3d& from) {
        return drawnPrimitives(db, id, DrawOptions().viewKind(kind).view(from));
    };
    TestDrawing canonical;
    const SampleSpaces made = sampleBuildSpaces(canonical.get());
    const std::vector<ZkGiPrimitive> space =
        drawnAs(canonical.get(), made.a, kTevViewKindModel, view);
    // The references show what is compared: the door in A's front wall (1 wide from 1.5 along,
    // 2 high), and the zone's outline 0.5 outside both spaces.
    ASSERT_TRUE(hasLoopThrough(space, {1.5, 0, 0}, {2.5, 0, 2}));
    const std::vector<ZkGiPrimitive> zone =
        closedOutlines(drawnAs(canonical.get(), made.zone, kTevViewKindPlan, view));
    ASSERT_TRUE(hasLoopThrough(zone, {-0.5, -0.5, 0}, {10.5, 4.5, 0}));
    for (const Placement& p : placements()) {
        SCOPED_TRACE(p.name);
        TestDrawing drawing;
        const SampleSpaces placed = placedSpacesSample(drawing.get(), p.xform);
        const ZkGeVector3d carried = p.xform * view;
        EXPECT_TRUE(
            placedBy(drawnPlaces(space), p.xform,
                     drawnPlaces(drawnAs(drawing.get(), placed.a, kTevViewKindModel, carried))))
            << "space";
        EXPECT_TRUE(placedBy(drawnPlaces(zone), p.xform,
                             drawnPlaces(closedOutlines(
                                 drawnAs(drawing.get(), placed.zone, kTevViewKindPlan, carried)))))
            << "zone";
    }
}

TEST_F(SpaceDisplayTest, PlanDrawsOneLinkLinePerSideAndNoneWhenReduced) {
    // Each side: from the end of its own wall to the middle of its partner's.
    EXPECT_TRUE(hasLine(drawn(a, kTevViewKindPlan), {4, 4, 0}, {4, 2, 0}));
    EXPECT_TRUE(hasLine(drawn(b, kTevViewKindPlan), {4, 0, 0}, {4, 2, 0}));
    EXPECT_FALSE(hasLine(drawn(a, kTevViewKindPlan, true), {4, 4, 0}, {4, 2, 0}));
}

TEST_F(SpaceDisplayTest, ALinkThatCannotBeFollowedLeavesTheSpaceDrawn) {
    {
        ZkDbObjectPointer<TevbDbESpace> space(a, ZkDb::kForWrite);
        ASSERT_EQ(space->getSurface(1)->setLink(b, 99), Zkad::eOk);
    }
    OneDraw draw(drawing.get());
    ZkDbObjectPointer<TevDbDispRep> rep(
        tevRepresentationObjectId(drawing.get(), TevbDbDispRepESpacePlan::desc(), true),
        ZkDb::kForRead);
    TevbDispRepTDataESpace data;
    const Zkad::ErrorStatus begun = draw.representation(rep.object(), a, data, [&] {
        EXPECT_EQ(data.linkStatus, Zkad::eInvalidInput);
        EXPECT_TRUE(data.linkLines.empty());
    });
    EXPECT_EQ(begun, Zkad::eOk);
    EXPECT_TRUE(draw.drew());
    // The boundary is drawn; no link line.
    EXPECT_EQ(count(draw.primitives(), ZkGiPrimitiveKind::kPolyline, 5), 1u);
    EXPECT_EQ(count(draw.primitives(), ZkGiPrimitiveKind::kPolyline, 2), 0u);
}

// The tags of the base's plan display: each space's area, two decimals, centred on the middle
// of its outline at the drawing's text size; an engineering space's tag reads along the world x
// axis however the space is turned, the base's turns with the space.
TEST_F(SpaceDisplayTest, PlanTagsEachSpaceWithItsAreaAtItsMiddle) {
    const double h = drawing.get()->textsize();
    auto tagOf = [&](const ZkDbObjectId& id) {
        const auto prims = drawn(id, kTevViewKindPlan);
        EXPECT_EQ(count(prims, ZkGiPrimitiveKind::kText), 1u);
        for (const ZkGiPrimitive& p : prims)
            if (p.kind == ZkGiPrimitiveKind::kText) return p;
        return ZkGiPrimitive();
    };
    // The middle of the text: its start, half its estimated width along it, half its height up.
    auto middleOf = [](const ZkGiPrimitive& p) {
        const ZkGeVector3d along = (p.transform * p.startVector).normal();
        const ZkGeVector3d up = (p.transform * p.normal).crossProduct(along).normal();
        const double width = static_cast<double>(p.string.size()) * kZkDbCharWidthFactor * p.radius;
        return p.worldCenter() + along * (width / 2) + up * (p.radius / 2);
    };
    struct Case {
        const char* name;
        ZkDbObjectId* space;
        const char* text;
        ZkGePoint3d middle;
    } cases[] = {{"A, 4 x 4", &a, "16.00", {2, 2, 0}}, {"B, 6 x 4", &b, "24.00", {7, 2, 0}}};
    for (const Case& c : cases) {
        const ZkGiPrimitive tag = tagOf(*c.space);
        EXPECT_EQ(tag.string, c.text) << c.name;
        EXPECT_DOUBLE_EQ(tag.radius, h) << c.name;
        EXPECT_LT(middleOf(tag).distanceTo(c.middle), 1e-9) << c.name;
    }
    // Turned a quarter round about the origin: the tag moves with the space's middle and still
    // reads along x; with the base's setting back on it turns with the space.
    {
        ZkDbObjectPointer<TevbDbESpace> space(a, ZkDb::kForWrite);
        ASSERT_EQ(space->transformBy(ZkGeMatrix3d::rotation(M_PI / 2, ZkGeVector3d::kZAxis)),
                  Zkad::eOk);
    }
    ZkGiPrimitive tag = tagOf(a);
    EXPECT_LT(middleOf(tag).distanceTo({-2, 2, 0}), 1e-9);
    EXPECT_TRUE((tag.transform * tag.startVector).isParallelTo(ZkGeVector3d::kXAxis));
    {
        ZkDbObjectPointer<TevDbDispRep> rep(
            tevRepresentationObjectId(drawing.get(), TevbDbDispRepESpacePlan::desc(), true),
            ZkDb::kForRead);
        ZkDbObjectPointer<TevbDbDispPropsESpacePlan> props(
            tevDefaultDisplayPropsId(drawing.get(), rep.object(), true), ZkDb::kForWrite);
        ASSERT_TRUE(props);
        ASSERT_NE(props->tagComponentForWrite(), nullptr);
        EXPECT_FALSE(props->getTagComponent()->turnsWithSpace());
        ASSERT_EQ(props->tagComponentForWrite()->setTurnsWithSpace(true), Zkad::eOk);
    }
    tag = tagOf(a);
    EXPECT_LT(middleOf(tag).distanceTo({-2, 2, 0}), 1e-9);
    EXPECT_TRUE((tag.transform * tag.startVector).isParallelTo(ZkGeVector3d::kYAxis));
}

// The tag gives the area in the drawing's area unit, as the space schedules do: square feet in a
// drawing in inches or feet, square metres in a metric one, square drawing units without a setup.
// The building's rooms (140 x 210 in) read 204.17 sq ft, not 29400 sq in.
TEST_F(SpaceDisplayTest, PlanTagGivesTheAreaInTheDrawingsAreaUnit) {
    auto tagOf = [&](ZkDbDatabase* db, const ZkDbObjectId& id) {
        for (const ZkGiPrimitive& p :
             drawnPrimitives(db, id, DrawOptions().viewKind(kTevViewKindPlan)))
            if (p.kind == ZkGiPrimitiveKind::kText) return p.string;
        return std::string("(no tag)");
    };
    // Space B, 6 x 4.
    struct Case {
        const char* name;
        int unitCode; // 0: no setup
        const char* text;
    } cases[] = {{"no setup", 0, "24.00"},
                 {"feet", kTevUnitFeet, "24.00"},
                 {"inches", kTevUnitInches, "0.17"},
                 {"metres", kTevUnitMeters, "24.00"},
                 {"centimetres", kTevUnitCentimeters, "0.00"}};
    for (const Case& c : cases) {
        if (c.unitCode != 0) {
            ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(drawing.get(), true),
                                                       ZkDb::kForWrite);
            ASSERT_TRUE(setup) << c.name;
            ASSERT_EQ(setup->setUnitCode(c.unitCode), Zkad::eOk) << c.name;
        }
        EXPECT_EQ(tagOf(drawing.get(), b), c.text) << c.name;
    }

    TestDrawing building;
    const int refused = sampleRefusedSteps();
    const SampleBuilding sample = sampleBuildBuilding(building.get());
    EXPECT_EQ(sampleRefusedSteps(), refused);
    ASSERT_EQ(sample.spaces.size(), 2u);
    for (const ZkDbObjectId& space : sample.spaces)
        EXPECT_EQ(tagOf(building.get(), space), "204.17");
}

// The tag is the base's component 1 with its own filed setting. An engineering space's plan
// properties clear the setting in their defaults and on every read; a list written before the
// tag existed (the boundary, then the link lines) gets a tag at entry 1 and keeps its link lines
// at entry 2.
TEST_F(SpaceDisplayTest, PlanPropertiesKeepTheirTagUprightAndTakeOldListsIn) {
    TevDbDispPropsSpacePlan base;
    ASSERT_NE(base.getTagComponent(), nullptr);
    EXPECT_TRUE(base.getTagComponent()->turnsWithSpace());
    EXPECT_TRUE(base.getTagComponent()->isVisible());

    TevbDbDispPropsESpacePlan plan;
    plan.setDefaults();
    ASSERT_NE(plan.getTagComponent(), nullptr);
    EXPECT_FALSE(plan.getTagComponent()->turnsWithSpace());

    // Written with the setting on, read back with it off; the base keeps it.
    ASSERT_EQ(plan.tagComponentForWrite()->setTurnsWithSpace(true), Zkad::eOk);
    for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kCopyFiler}) {
        TevbDbDispPropsESpacePlan read;
        ASSERT_EQ(readDwgBytes(read, dwgBytes(plan, type), type), Zkad::eOk);
        ASSERT_NE(read.getTagComponent(), nullptr);
        EXPECT_FALSE(read.getTagComponent()->turnsWithSpace()) << type;
    }
    ASSERT_EQ(base.tagComponentForWrite()->setTurnsWithSpace(false), Zkad::eOk);
    ASSERT_EQ(base.tagComponentForWrite()->setTurnsWithSpace(true), Zkad::eOk);
    {
        TevDbDispPropsSpacePlan read;
        ASSERT_EQ(readDwgBytes(read, dwgBytes(base), ZkDb::kCopyFiler), Zkad::eOk);
        EXPECT_TRUE(read.getTagComponent()->turnsWithSpace());
    }

    TevbDbDispPropsESpacePlan old;
    ASSERT_EQ(old.propsForWrite()->getDisplayComponents().removeAt(1), Zkad::eOk);
    ASSERT_EQ(old.propsForWrite()->component(1)->setColor(3), Zkad::eOk); // the link lines
    // Such lists were filed in the base library's level.
    old.propsForWrite()->setListsFiledByOwner(false);
    TevbDbDispPropsESpacePlan read;
    ASSERT_EQ(readDwgBytes(read, dwgBytes(old), ZkDb::kCopyFiler), Zkad::eOk);
    ASSERT_EQ(read.numComponents(), 3);
    ASSERT_NE(read.getTagComponent(), nullptr);
    EXPECT_FALSE(read.getTagComponent()->turnsWithSpace());
    EXPECT_EQ(read.getLinkLineComponent()->color(), 3);
}

TEST_F(SpaceDisplayTest, ZoneDrawsOutlineHatchMarkerNameAndMemberLines) {
    showSolidHatchAndMemberLines();
    const auto prims = drawn(zone, kTevViewKindPlan);
    // The united outline of the two spaces (0..10 x 0..4) grown by 0.5.
    bool outline = false;
    for (const ZkGiPrimitive& p : prims) {
        const auto w = p.worldPoints();
        if (p.kind == ZkGiPrimitiveKind::kPolyline && w.size() == 5) {
            bool corners = true;
            for (const ZkGePoint3d& c : {ZkGePoint3d(-0.5, -0.5, 0), ZkGePoint3d(10.5, -0.5, 0),
                                         ZkGePoint3d(10.5, 4.5, 0), ZkGePoint3d(-0.5, 4.5, 0)}) {
                bool found = false;
                for (const ZkGePoint3d& q : w)
                    found = found || q.distanceTo(c) < 1e-9;
                corners = corners && found;
            }
            outline = outline || corners;
        }
    }
    EXPECT_TRUE(outline);
    // Hatches: two members and the marker.
    size_t fills = 0;
    for (const ZkGiPrimitive& p : prims)
        fills += p.isFilled() ? 1 : 0;
    EXPECT_EQ(fills, 3u);
    // Member lines from the zone's location.
    size_t lines = 0;
    for (const ZkGiPrimitive& p : prims)
        if (p.kind == ZkGiPrimitiveKind::kPolyline && p.points.size() == 2 &&
            p.worldPoints()[0].distanceTo({5, 8, 0}) < 1e-9)
            ++lines;
    EXPECT_EQ(lines, 2u);
    // The name right of the marker (2 wide).
    ASSERT_EQ(count(prims, ZkGiPrimitiveKind::kText), 1u);
    for (const ZkGiPrimitive& p : prims)
        if (p.kind == ZkGiPrimitiveKind::kText) {
            EXPECT_EQ(p.string, "Zone A");
            EXPECT_GT(p.worldCenter().x, 5 + 1);
        }
}

// The sample's plan leaves each space's area tag clear: no line the zone draws comes into the
// tag's box (its member lines would end at the tag's centre).
TEST_F(SpaceDisplayTest, TheSamplesZoneLeavesTheAreaTagsClear) {
    const auto zonePrims = drawn(zone, kTevViewKindPlan);
    for (const ZkDbObjectId& space : {a, b}) {
        size_t tags = 0;
        for (const ZkGiPrimitive& tag : drawn(space, kTevViewKindPlan)) {
            if (tag.kind != ZkGiPrimitiveKind::kText) continue;
            ++tags;
            const ZkGePoint3d lo = tag.worldCenter();
            const ZkGePoint3d hi = lo + ZkGeVector3d(static_cast<double>(tag.string.size()) *
                                                         kZkDbCharWidthFactor * tag.radius,
                                                     tag.radius, 0);
            for (const ZkGiPrimitive& p : zonePrims) {
                if (p.kind != ZkGiPrimitiveKind::kPolyline || p.isFilled()) continue;
                const std::vector<ZkGePoint3d> w = p.worldPoints();
                for (size_t k = 0; k + 1 < w.size(); ++k)
                    for (int step = 0; step <= 100; ++step) {
                        const ZkGePoint3d q = w[k] + (w[k + 1] - w[k]) * (step / 100.0);
                        EXPECT_FALSE(q.x > lo.x && q.x < hi.x && q.y > lo.y && q.y < hi.y)
                            << tag.string;
                    }
            }
        }
        EXPECT_EQ(tags, 1u);
    }
}

TEST_F(SpaceDisplayTest, ReducedMirroredAndBitmapDraws) {
    showSolidHatchAndMemberLines();
    struct Case {
        const char* name;
        bool reduced;
        TevDrawContextClass cls;
        size_t texts, fills;
    } cases[] = {
        // The marker keeps its component-1 hatch in the reduced draw.
        {"reduced: marker and member lines", true, TevDrawContextClass::kViewportDraw, 0, 1},
        {"filled bitmap: outline and hatch", false, TevDrawContextClass::kBitmapFilled, 0, 2},
    };
    for (const Case& c : cases) {
        const auto prims = drawn(zone, kTevViewKindPlan, c.reduced, c.cls);
        EXPECT_EQ(count(prims, ZkGiPrimitiveKind::kText), c.texts) << c.name;
        size_t fills = 0;
        for (const ZkGiPrimitive& p : prims)
            fills += p.isFilled() ? 1 : 0;
        EXPECT_EQ(fills, c.fills) << c.name;
    }
    const auto reduced = drawn(zone, kTevViewKindPlan, true);
    EXPECT_EQ(count(reduced, ZkGiPrimitiveKind::kPolyline, 5), 1u); // the marker
    EXPECT_EQ(count(reduced, ZkGiPrimitiveKind::kPolyline, 2), 2u); // member lines
    // The fill is the marker's: about the zone's location.
    for (const ZkGiPrimitive& p : reduced) {
        if (!p.isFilled()) continue;
        ZkDbExtents box;
        for (const ZkGePoint3d& q : p.worldPoints())
            box.addPoint(q);
        EXPECT_LT((box.minPoint + (box.maxPoint - box.minPoint) / 2.0).distanceTo({5, 8, 0}), 1e-9);
    }

    const ZkDbObjectId mirrored = addZone(drawing, {}, {30, 8, 0}, "Mirrored", 0.0, true);
    const auto prims = drawn(mirrored, kTevViewKindPlan);
    ASSERT_EQ(count(prims, ZkGiPrimitiveKind::kText), 1u);
    for (const ZkGiPrimitive& p : prims)
        if (p.kind == ZkGiPrimitiveKind::kText) {
            EXPECT_LT(p.worldCenter().x, 30 - 1);
        }
}

// The sample's mirrored zone writes its name to the left of its marker in the zone's mirrored
// frame. The picture shows the name reading the right way round (the drawing's MIRRTEXT is 0),
// ending where the mirrored text starts, beside the marker; with MIRRTEXT 1 it stays mirrored.
TEST_F(SpaceDisplayTest, MirroredZoneNameReadsTheRightWayRoundInThePicture) {
    const ZkDbObjectId mirrored = sampleAddMirroredZone(drawing.get());
    // Where the zone draws its name: the start of the mirrored text, left of the marker.
    double start = 0.0;
    for (const ZkGiPrimitive& p : drawn(mirrored, kTevViewKindPlan))
        if (p.kind == ZkGiPrimitiveKind::kText) start = p.worldCenter().x;
    ZkGePoint3d location;
    {
        ZkDbObjectPointer<TevbDbEZone> zone(mirrored, ZkDb::kForRead);
        ASSERT_TRUE(zone);
        location = zone->location();
    }
    ASSERT_LT(start, location.x);
    for (std::int16_t mirrText : {0, 1}) {
        SCOPED_TRACE(mirrText);
        ASSERT_EQ(drawing.get()->setMirrText(mirrText), Zkad::eOk);
        std::ostringstream svg;
        ASSERT_EQ(vhRenderDrawing(drawing.get(), kTevViewKindPlan, ZkGeVector3d::kZAxis, svg),
                  Zkad::eOk);
        std::vector<testxml::Element> elements;
        ASSERT_TRUE(testxml::parseXml(svg.str(), elements));
        const testxml::Element* name = nullptr;
        for (const testxml::Element* t : testxml::named(elements, "text"))
            if (t->text == "Mirrored") name = t;
        ASSERT_NE(name, nullptr);
        const auto& a = name->attributes;
        EXPECT_DOUBLE_EQ(std::stod(a.at("x")), start);
        if (mirrText == 0) {
            EXPECT_EQ(a.count("transform"), 0u); // reads rightwards, upright
            ASSERT_EQ(a.count("text-anchor"), 1u);
            EXPECT_EQ(a.at("text-anchor"), "end");
        } else {
            ASSERT_EQ(a.count("transform"), 1u);
            EXPECT_NE(a.at("transform").find("scale(1 -1)"), std::string::npos);
            EXPECT_EQ(a.count("text-anchor"), 0u);
        }
    }
}

TEST_F(SpaceDisplayTest, PropertiesListTheirComponentsUnderTheirNames) {
    TevbDbDispPropsEZone zoneProps;
    std::vector<std::string> names;
    std::vector<const TevDispComp*> components;
    zoneProps.getComponentNames(names, components);
    EXPECT_EQ(names, (std::vector<std::string>{"Zone Boundary", "Zone Hatch", "Zone Name",
                                               "Zone Marker", "Member Lines"}));
    EXPECT_FALSE(components[1]->isVisible());
    EXPECT_TRUE(TevDispCompHatch::cast(components[1]));
    EXPECT_DOUBLE_EQ(zoneProps.getMarker().size.x, 40.0);

    TevbDbDispPropsESpacePlan plan;
    names.clear();
    components.clear();
    plan.getComponentNames(names, components);
    EXPECT_EQ(names, (std::vector<std::string>{"Space Boundary", "Tag", "Hatch", "Link Lines"}));
    EXPECT_TRUE(TevDispCompSpaceTag::cast(components[1]));
    EXPECT_FALSE(components[2]->isVisible());

    TevbDbDispPropsESpaceModel model;
    names.clear();
    components.clear();
    model.getComponentNames(names, components);
    EXPECT_EQ(names.back(), "Openings");
    EXPECT_FALSE(model.getFloorComponent()->isVisible());

    // The representations' view categories: the zone is a plan drawing in every view.
    EXPECT_EQ(TevbDbDispRepEZone().getViewCategory(), 1);
    EXPECT_EQ(TevbDbDispRepESpacePlan().getViewCategory(), 1);
    EXPECT_EQ(TevbDbDispRepESpaceModel().getViewCategory(), 2);
}

TEST(SpaceDisplayDefaults, NewPropertiesTakeTheirDrawingsDefaultsOnceAndConvertUnits) {
    TestDrawing working; // imperial, the working drawing
    TestDrawing metric(false);
    {
        ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(metric.get(), true),
                                                   ZkDb::kForWrite);
        ASSERT_TRUE(setup);
        setup->setUnitCode(kTevUnitMillimeters);
    }
    auto defaultProps = [&](ZkRxClass* repClass) {
        ZkDbObjectPointer<TevDbDispRep> rep(tevRepresentationObjectId(metric.get(), repClass, true),
                                            ZkDb::kForRead);
        return tevDefaultDisplayPropsId(metric.get(), rep.object(), true);
    };
    // The zone's: the marker of the metric drawing, not of the working one; the hatch at 1.4
    // times the standard scale however often the defaults are given; the drawing's text size.
    const ZkDbObjectId zoneId = defaultProps(TevbDbDispRepEZone::desc());
    {
        ZkDbObjectPointer<TevbDbDispPropsEZone> props(zoneId, ZkDb::kForWrite);
        ASSERT_TRUE(props);
        EXPECT_DOUBLE_EQ(props->getMarker().size.x, 200.0);
        EXPECT_DOUBLE_EQ(props->getMarker().size.y, 100.0);
        EXPECT_DOUBLE_EQ(props->getTextRecord().textHeight, 0.0);
        props->textRecordForWrite()->textHeight = 5.0;
        props->setDefaultsIfWritable();
        EXPECT_DOUBLE_EQ(props->getTextRecord().textHeight, 0.0);
        const auto* hatch = TevDispCompHatch::cast(props->getComponent1());
        ASSERT_NE(hatch, nullptr);
        EXPECT_DOUBLE_EQ(hatch->patternScale(), 1.4);
        EXPECT_FALSE(hatch->isVisible());
        props->textRecordForWrite()->textHeight = 2.0;
        ASSERT_EQ(props->convertUnits(TevScaleData(25.4)), Zkad::eOk);
        EXPECT_DOUBLE_EQ(hatch->patternScale(), 1.4 * 25.4);
        EXPECT_DOUBLE_EQ(props->getTextRecord().textHeight, 2.0 * 25.4);
        EXPECT_DOUBLE_EQ(props->getMarker().size.x, 200.0 * 25.4);
    }
    // Read only: nothing changes.
    {
        ZkDbObjectPointer<TevbDbDispPropsEZone> props(zoneId, ZkDb::kForRead);
        const_cast<TevbDbDispPropsEZone*>(props.object())->setDefaultsIfWritable();
        EXPECT_DOUBLE_EQ(props->getMarker().size.x, 200.0 * 25.4);
    }
    // The space plan's: its hatch once at 1.4, the link lines there and on; all convert.
    const ZkDbObjectId planId = defaultProps(TevbDbDispRepESpacePlan::desc());
    {
        ZkDbObjectPointer<TevbDbDispPropsESpacePlan> props(planId, ZkDb::kForWrite);
        ASSERT_TRUE(props);
        props->setDefaultsIfWritable();
        ASSERT_NE(props->getLinkLineComponent(), nullptr);
        EXPECT_TRUE(props->getLinkLineComponent()->isVisible());
        const auto* hatch = props->propsForRead()->hatchComponent(0);
        ASSERT_NE(hatch, nullptr);
        EXPECT_DOUBLE_EQ(hatch->patternScale(), 1.4);
        ASSERT_EQ(props->convertUnits(TevScaleData(1.0 / 25.4)), Zkad::eOk);
        EXPECT_DOUBLE_EQ(hatch->patternScale(), 1.4 / 25.4);
        EXPECT_EQ(props->convertUnits(TevScaleData(0.0)), Zkad::eOk);
        EXPECT_DOUBLE_EQ(hatch->patternScale(), 1.4 / 25.4) << "no scale of 0";
    }
    // The space model's: the surfaces and openings on, the floor drawn by the surfaces.
    {
        ZkDbObjectPointer<TevbDbDispPropsESpaceModel> props(
            defaultProps(TevbDbDispRepESpaceModel::desc()), ZkDb::kForRead);
        ASSERT_TRUE(props);
        EXPECT_TRUE(props->getSurfaceComponent()->isVisible());
        EXPECT_TRUE(props->getOpeningComponent()->isVisible());
        EXPECT_FALSE(props->getFloorComponent()->isVisible());
    }
}

// The sample drawing: two linked spaces in a zone, and a mirrored zone holding a third space.
TEST_F(SpaceDisplayTest, SampleDrawingReopensAndDrawsTheSame) {
    sampleAddMirroredZone(drawing.get());
    const auto before = drawn(zone, kTevViewKindPlan);
    const fs::path dir = fs::path(::testing::TempDir()) / "space_display_sample";
    const std::string file = (dir / "spaces.vdw").string();
    fs::create_directories(dir);
    ASSERT_EQ(zkdbSaveDrawingFile(drawing.get(), file), Zkad::eOk);
    std::unique_ptr<ZkDbDatabase> owned;
    ASSERT_EQ(zkdbOpenDrawingFile(file, owned), Zkad::eOk);
    ZkDbDatabase* reopened = owned.get();
    const ZkDbObjectId again = reopened->getObjectId(zone.handle());
    {
        OneDraw draw(reopened, DrawOptions().viewKind(kTevViewKindPlan));
        draw.object(again);
        ASSERT_TRUE(draw.opened());
        ASSERT_EQ(draw.primitives().size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
            EXPECT_EQ(draw.primitives()[i].worldPoints(), before[i].worldPoints()) << i;
    }
    owned.reset();
    fs::remove_all(dir);
}

// Both space properties file the base level, their own version word 45, then the lists (the
// components, then the hatches); the layout stored before (the lists inside the base library's
// level) still reads.
TEST(SpaceDisplayProps, TheListsFollowTheOwnVersionWordAndTheEarlierLayoutReads) {
    auto head = [](ZkDbDwgFiler& f) { f.writeInt16(45); };
    auto headDxf = [](const ZkRxClass* cls) {
        return [cls](ZkDbDxfFiler& f) { ASSERT_EQ(tevDxfOutBegin(&f, cls), Zkad::eOk); };
    };
    {
        SCOPED_TRACE("model");
        TevbDbDispPropsESpaceModel props;
        TevImpDispProps::cast(props.imp())->component(1)->setColor(6);
        ownedlists::expectListsAfterTheOwnLevel<TevDbDispPropsSpaceModel>(
            props, [] { return std::make_unique<TevbDbDispPropsESpaceModel>(); }, head,
            headDxf(props.isA()));
    }
    {
        SCOPED_TRACE("plan");
        TevbDbDispPropsESpacePlan props;
        TevImpDispProps::cast(props.imp())->component(1)->setColor(6);
        ownedlists::expectListsAfterTheOwnLevel<TevDbDispPropsSpacePlan>(
            props, [] { return std::make_unique<TevbDbDispPropsESpacePlan>(); }, head,
            headDxf(props.isA()));
    }
}

// The zone's properties file their lists after their own version word and before the marker and
// the text record; a zone's properties written before, with the lists in the base library's
// level, read the same and are filed in the new layout again.
TEST(SpaceDisplayProps, TheZonesListsFollowItsVersionWordAndTheEarlierLayoutReads) {
    TevbDbDispPropsEZone props;
    TevImpDispProps* imp = TevImpDispProps::cast(props.imp());
    ASSERT_NE(imp, nullptr);
    ASSERT_TRUE(imp->listsFiledByOwner());
    imp->component(1)->setColor(6);
    imp->hatchComponent(0)->setColor(3);
    props.markerForWrite()->size = ZkGePoint3d(7, 8, 9);
    props.textRecordForWrite()->textHeight = 2.5;
    const TevAreaMarkerRecord& marker = props.getMarker();
    auto tail = [&](ZkDbDwgFiler& f) {
        f.writePoint3d(marker.size);
        f.writeInt32(marker.flag);
        f.writeHardPointerId(ZkDbObjectId());
        f.writeDouble(2.5);
        f.writeInt32(0);
    };
    auto tailDxf = [&](ZkDbDxfFiler& f) {
        f.writePoint3d(10, marker.size);
        f.writeInt32(90, marker.flag);
        f.writeObjectId(340, ZkDbObjectId());
        f.writeDouble(40, 2.5);
    };

    ZkDbDwgFiler current(ZkDb::kFileFiler, nullptr);
    ASSERT_EQ(props.dwgOutFields(&current), Zkad::eOk);
    ZkDbDwgFiler expected(ZkDb::kFileFiler, nullptr);
    ASSERT_EQ(props.TevDbDispProps::dwgOutFields(&expected), Zkad::eOk);
    expected.writeInt16(45);
    ASSERT_EQ(imp->getDisplayComponents().dwgOutFields(&expected), Zkad::eOk);
    ASSERT_EQ(imp->getHatchComponents().dwgOutFields(&expected), Zkad::eOk);
    tail(expected);
    EXPECT_EQ(current.bytes(), expected.bytes());

    // The layout written before: the lists in the base library's level.
    imp->setListsFiledByOwner(false);
    ZkDbDwgFiler earlier(ZkDb::kFileFiler, nullptr);
    ASSERT_EQ(props.TevDbDispProps::dwgOutFields(&earlier), Zkad::eOk);
    earlier.writeInt16(45);
    tail(earlier);
    ZkDbDxfFiler earlierDxf(ZkDb::kCopyFiler, nullptr);
    ASSERT_EQ(props.TevDbDispProps::dxfOutFields(&earlierDxf), Zkad::eOk);
    ASSERT_EQ(tevDxfOutBegin(&earlierDxf, props.isA()), Zkad::eOk);
    tailDxf(earlierDxf);
    imp->setListsFiledByOwner(true);
    ZkDbDxfFiler currentDxf(ZkDb::kCopyFiler, nullptr);
    ASSERT_EQ(props.dxfOutFields(&currentDxf), Zkad::eOk);

    auto expectBack = [&](TevbDbDispPropsEZone& back) {
        const TevImpDispProps* got = TevImpDispProps::cast(back.imp());
        ASSERT_EQ(got->getDisplayComponents().count(), imp->getDisplayComponents().count());
        ASSERT_EQ(got->getHatchComponents().count(), imp->getHatchComponents().count());
        EXPECT_EQ(got->component(1)->color(), 6);
        EXPECT_EQ(got->hatchComponent(0)->color(), 3);
        EXPECT_TRUE(back.getMarker().size.isEqualTo(ZkGePoint3d(7, 8, 9)));
        EXPECT_DOUBLE_EQ(back.getTextRecord().textHeight, 2.5);
        ZkDbDwgFiler again(ZkDb::kFileFiler, nullptr);
        ASSERT_EQ(back.dwgOutFields(&again), Zkad::eOk);
        EXPECT_EQ(again.bytes(), current.bytes());
    };
    for (ZkDbDwgFiler* filer : {&current, &earlier}) {
        SCOPED_TRACE(filer == &current ? "current layout" : "earlier layout");
        filer->rewind();
        TevbDbDispPropsEZone back;
        ASSERT_EQ(back.dwgInFields(filer), Zkad::eOk);
        EXPECT_TRUE(filer->atEnd());
        expectBack(back);
    }
    for (ZkDbDxfFiler* filer : {&currentDxf, &earlierDxf}) {
        SCOPED_TRACE(filer == &currentDxf ? "current DXF layout" : "earlier DXF layout");
        filer->rewind();
        TevbDbDispPropsEZone back;
        ASSERT_EQ(back.dxfInFields(filer), Zkad::eOk);
        EXPECT_TRUE(filer->atEndOfObject());
        expectBack(back);
    }
}

// The zone marker's size comes from the drawing's object defaults of section "EZone" (keys
// MarkerWidth, MarkerDepth, MarkerHeight); a key that is not there takes the built-in size of
// the drawing's unit system.
TEST(SpaceDisplayDefaults, TheZoneMarkerSizeReadsTheZonesObjectDefaults) {
    const std::string appKey = "HKEY_LOCAL_MACHINE\\" + tevbApp()->registryKeyText();
    auto clear = [&] {
        if (ZkRegKey* key = zkRegistry()->open(appKey)) key->removeSubKey("EZone");
    };
    clear();
    TestDrawing imperial;
    TestDrawing metric(false);
    {
        ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(metric.get(), true),
                                                   ZkDb::kForWrite);
        ASSERT_TRUE(setup);
        setup->setUnitCode(kTevUnitMillimeters);
    }
    struct Case {
        const char* name;
        bool metric;
        std::vector<std::pair<const char*, const char*>> keys;
        ZkGePoint3d size;
    } cases[] = {
        {"imperial, no keys", false, {}, {40, 20, 0}},
        {"metric, no keys", true, {}, {200, 100, 0}},
        {"all three keys",
         true,
         {{"MarkerWidth", "55"}, {"MarkerDepth", "33"}, {"MarkerHeight", "7"}},
         {55, 33, 7}},
        {"the width alone", false, {{"MarkerWidth", "12.5"}}, {12.5, 20, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clear();
        if (!c.keys.empty()) {
            ZkRegKey* key = zkRegistry()->create(appKey + "\\EZone");
            ASSERT_NE(key, nullptr);
            for (const auto& [name, value] : c.keys)
                key->setValue(name, std::string(value));
        }
        ZkDbDatabase* db = c.metric ? metric.get() : imperial.get();
        EXPECT_TRUE(tevbZoneMarkerDefaults(db).isEqualTo(c.size));
        TevbDbDispPropsEZone props;
        props.setDefaults(db);
        EXPECT_TRUE(props.getMarker().size.isEqualTo(c.size));
    }
    clear();
}

} // namespace space_spacedisp_test
