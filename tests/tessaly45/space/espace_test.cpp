#include "tessaly45/space/espace.h"

#include "support/drawing.h"
#include "support/placements.h"
#include "tessaly45/graph/graphevents.h"
#include "tessaly45/member/layerkey.h"
#include "tessaly45/space/espacestyle.h"
#include "tevarchbase/archstyles.h"
#include "tevbase/drawingsetup.h"
#include "tevbase/layerkey.h"
#include "tevbase/units.h"
#include "zk/db/database.h"
#include "zk/db/idmapping.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <limits>

namespace space_espace_test {

namespace {

// Profiles are records owned where they live: handed out on the heap.
std::unique_ptr<TevSegmentProfile> makeRectangle(double x0, double y0, double w, double d) {
    auto p = std::make_unique<TevSegmentProfile>();
    EXPECT_EQ(p->addRing(TevSegmentRing::fromPoints(
                  {{x0, y0}, {x0 + w, y0}, {x0 + w, y0 + d}, {x0, y0 + d}})),
              Zkad::eOk);
    return p;
}

// A space of plain segments (made surfaces by the profile setter), in the drawing.
ZkDbObjectId addSpace(TestDrawing& drawing, double x0, double w, double d = 4.0,
                      double height = 3.0) {
    auto* space = new TevbDbESpace;
    TevbImpESpace* imp = space->getImpForWrite();
    imp->setProfile(*makeRectangle(x0, 0, w, d), height);
    return drawing.appendToModelSpace(space);
}

void setUnits(TestDrawing& drawing, int unitCode) {
    ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(drawing.get(), true),
                                               ZkDb::kForWrite);
    ASSERT_TRUE(setup);
    setup->setUnitCode(unitCode);
}

struct Link {
    ZkDbObjectId space;
    int32_t surface = -1;
};

Link linkOf(const ZkDbObjectId& spaceId, int32_t surfaceId) {
    ZkDbObjectPointer<TevbDbESpace> space(spaceId, ZkDb::kForWrite);
    Link out;
    EXPECT_TRUE(space);
    if (!space) return out;
    TevbESpaceSurface* s = space->getSurfaceById(surfaceId);
    EXPECT_NE(s, nullptr);
    if (s) s->getLink(out.space, out.surface);
    return out;
}

// Surface sa of space a and surface sb of space b each link to the other.
void expectLinkedBothWays(const ZkDbObjectId& a, int32_t sa, const ZkDbObjectId& b, int32_t sb) {
    EXPECT_EQ(linkOf(a, sa).space, b);
    EXPECT_EQ(linkOf(a, sa).surface, sb);
    EXPECT_EQ(linkOf(b, sb).space, a);
    EXPECT_EQ(linkOf(b, sb).surface, sa);
}

Zkad::ErrorStatus link(const ZkDbObjectId& from, int32_t surface, const ZkDbObjectId& to,
                       int32_t other, bool reciprocal) {
    ZkDbObjectPointer<TevbDbESpace> space(from, ZkDb::kForWrite);
    if (!space) return space.openStatus();
    return space->linkSurface(surface, to, other, reciprocal);
}

} // namespace

TEST(TevbDbESpace, SurfacesByIndexWithAndWithoutRings) {
    TevbDbESpace empty;
    struct Case {
        int32_t index;
        bool found;
    } cases[] = {{0, false}, {-3, false}, {-1, true}, {-2, true}, {4, false}};
    for (const auto& c : cases)
        EXPECT_EQ(empty.getSurface(c.index) != nullptr, c.found) << c.index;
    EXPECT_EQ(empty.getSurfaceCount(), 0);
    EXPECT_EQ(empty.getSurface(-1)->getType(), kTevbSurfaceTypeFloor);
    EXPECT_EQ(empty.getSurface(-2)->getType(), kTevbSurfaceTypeCeiling);

    TevbDbESpace space;
    ASSERT_EQ(space.getImpForWrite()->setProfile(*makeRectangle(0, 0, 4, 3)), Zkad::eOk);
    ASSERT_EQ(space.getSurfaceCount(), 4);
    // Plain segments became named surfaces, numbered in profile order.
    for (int32_t i = 0; i < 4; ++i) {
        const TevbESpaceSurface* s = space.getSurface(i);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getName(), "Surface " + std::to_string(i + 1));
        EXPECT_EQ(s->getSurfaceId(), i);
        int32_t index = -9;
        EXPECT_EQ(space.getSurfaceIndex(s, index), Zkad::eOk);
        EXPECT_EQ(index, i);
    }
    int32_t ring = -1, edge = -1, index = -1;
    EXPECT_EQ(space.getRingEdgeOfIndex(-1, ring, edge), Zkad::eInvalidInput);
    EXPECT_EQ(space.getRingEdgeOfIndex(3, ring, edge), Zkad::eOk);
    EXPECT_EQ(edge, 3);
    EXPECT_EQ(space.getIndexOfRingEdge(0, 4, index), Zkad::eInvalidInput);
    // Outside a drawing no surface style is offered: the surfaces stay incomplete.
    EXPECT_FALSE(space.checkSurfaces(*space.getImpForRead()->getProfile()));
    EXPECT_FALSE(space.checkSurfaces(*makeRectangle(0, 0, 1, 1)));
}

TEST(TevbDbESpace, SurfacesTakeTheDrawingsSurfaceStylesAndCheckWantsThem) {
    TestDrawing drawing;
    auto* made = new TevbDbESpace;
    made->getImpForWrite()->setDatabaseDefaults(drawing.get());
    made->getImpForWrite()->setProfile(*makeRectangle(0, 0, 4, 4), 3.0);
    // Made outside the drawing, the boundary surfaces get their style when the space's first
    // open in the drawing ends.
    TevbRgGraphDatabaseReactor reactor(drawing.get());
    const ZkDbObjectId id = drawing.appendToModelSpace(made);
    ZkDbObjectPointer<TevbDbESpace> space(id, ZkDb::kForWrite);
    ASSERT_TRUE(space);
    const ZkDbObjectId standard = tevArchSurfaceDefaultId(drawing.get());
    const ZkDbObjectId floor = tevArchFloorDefaultId(drawing.get());
    const ZkDbObjectId ceiling = tevArchCeilingDefaultId(drawing.get());
    ASSERT_FALSE(standard.isNull());
    EXPECT_NE(floor, standard);
    EXPECT_NE(ceiling, floor);
    EXPECT_EQ(space->getSurface(0)->getStyleId(), standard);
    EXPECT_EQ(space->getSurface(-1)->getStyleId(), floor);
    EXPECT_EQ(space->getSurface(-2)->getStyleId(), ceiling);
    EXPECT_TRUE(space->checkSurfaces(*space->getImpForRead()->getProfile()));

    // Each way a boundary segment can be incomplete, and its repair.
    struct Case {
        const char* name;
        void (*spoil)(TevSegmentRing&);
    } cases[] = {
        {"a plain segment",
         [](TevSegmentRing& r) {
             r.replace(1, std::make_unique<TevGeSegment2d>(ZkGePoint2d(4, 0), ZkGePoint2d(4, 4)));
         }},
        {"an empty name", [](TevSegmentRing& r) { TevbESpaceSurface::cast(r.at(2))->setName(""); }},
        {"no style",
         [](TevSegmentRing& r) { TevbESpaceSurface::cast(r.at(3))->setStyleId(ZkDbObjectId()); }},
    };
    for (const auto& c : cases) {
        std::unique_ptr<TevSegmentProfile> profile = space->getImpForRead()->getProfile()->copy();
        c.spoil(*profile->ring(0));
        EXPECT_FALSE(space->checkSurfaces(*profile)) << c.name;
        ASSERT_TRUE(space->getImpForWrite()->repairSurfaces(*profile)) << c.name;
        EXPECT_TRUE(space->checkSurfaces(*profile)) << c.name;
        for (int32_t i = 0; i < 4; ++i) {
            const auto* s = TevbESpaceSurface::cast(profile->ring(0)->at(static_cast<size_t>(i)));
            ASSERT_NE(s, nullptr) << c.name;
            EXPECT_EQ(s->getStyleId(), standard) << c.name << " " << i;
            EXPECT_FALSE(s->getName().empty()) << c.name << " " << i;
        }
    }
}

TEST(TevbDbESpace, ReadingNumbersSurfacesWithoutIdsAndMovesDuplicates) {
    struct Case {
        const char* name;
        std::vector<int32_t> stored;
        std::vector<int32_t> expected;
    } cases[] = {
        {"no ids", {-1, -1, -1, -1}, {0, 1, 2, 3}},
        {"a duplicate", {0, 0, 1, -1}, {0, 1, 2, 3}},
        {"kept ids", {7, 3, 9, 1}, {7, 3, 9, 1}},
        {"the largest id",
         {std::numeric_limits<int32_t>::max(), -1, -1, -1},
         {std::numeric_limits<int32_t>::max(), 1, 2, 3}},
        {"the largest id twice",
         {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::max(), 5, -1},
         {std::numeric_limits<int32_t>::max(), 0, 5, 3}},
    };
    for (const auto& c : cases) {
        TevbDbESpace space;
        TevbImpESpace* imp = space.getImpForWrite();
        ASSERT_EQ(imp->setProfile(*makeRectangle(0, 0, 4, 3)), Zkad::eOk);
        for (int32_t i = 0; i < 4; ++i)
            imp->getSurface(i)->setSurfaceId(c.stored[i]);
        ZkDbDwgFiler filer(ZkDb::kCopyFiler);
        ASSERT_EQ(space.dwgOutFields(&filer), Zkad::eOk) << c.name;
        filer.rewind();
        TevbDbESpace back;
        ASSERT_EQ(back.dwgInFields(&filer), Zkad::eOk) << c.name;
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(back.getSurface(i)->getSurfaceId(), c.expected[i]) << c.name << " " << i;
    }
}

TEST(TevbDbESpace, CountsTheStoredFormCannotHoldAreRefused) {
    struct Case {
        int32_t value;
        Zkad::ErrorStatus percentStatus;
        int32_t percent;
        Zkad::ErrorStatus shareStatus;
        int32_t shares;
    } cases[] = {
        {-4, Zkad::eOk, -4, Zkad::eOk, 4},
        {32767, Zkad::eOk, 32767, Zkad::eOk, 32767},
        {32768, Zkad::eInvalidInput, 0, Zkad::eInvalidInput, 0},
        {-32768, Zkad::eOk, -32768, Zkad::eInvalidInput, 0},
        {std::numeric_limits<int32_t>::min(), Zkad::eInvalidInput, 0, Zkad::eInvalidInput, 0},
    };
    for (const auto& c : cases) {
        TevbDbESpace space;
        EXPECT_EQ(space.setFlowPercent(c.value), c.percentStatus) << c.value;
        EXPECT_EQ(space.getFlowPercent(), c.percent) << c.value;
        EXPECT_EQ(space.setShareCount(c.value), c.shareStatus) << c.value;
        EXPECT_EQ(space.getShareCount(), c.shares) << c.value;
        // What is kept survives the stored form.
        ZkDbDwgFiler filer(ZkDb::kCopyFiler);
        ASSERT_EQ(space.dwgOutFields(&filer), Zkad::eOk);
        filer.rewind();
        TevbDbESpace back;
        ASSERT_EQ(back.dwgInFields(&filer), Zkad::eOk);
        EXPECT_EQ(back.getFlowPercent(), c.percent);
        EXPECT_EQ(back.getShareCount(), c.shares);
    }
}

TEST(TevbDbESpace, FlowsInBothUnitSystemsAndWithoutSetup) {
    // A 4 x 5 room 3 high: 60 cubic units, two changes per hour.
    struct Case {
        const char* name;
        int unitCode; // 0: no setup
        double unitFlow;
    } cases[] = {
        {"metres: litres per second", kTevUnitMeters, 60.0 * 1000.0 / 3600.0},
        {"feet: cubic feet per minute", kTevUnitFeet, 60.0 / 60.0},
        {"no setup: the volume as it is", 0, 60.0},
    };
    for (const auto& c : cases) {
        TestDrawing drawing;
        if (c.unitCode) setUnits(drawing, c.unitCode);
        const ZkDbObjectId id = addSpace(drawing, 0, 4, 5, 3);
        ZkDbObjectPointer<TevbDbESpace> space(id, ZkDb::kForWrite);
        ASSERT_TRUE(space);
        EXPECT_NEAR(space->getVolume(), 60.0, 1e-9) << c.name;
        EXPECT_NEAR(space->getUnitChangeFlow(), c.unitFlow, 1e-9) << c.name;
        space->setChangeRate(2.0);
        space->setFlowPercent(50);
        EXPECT_NEAR(space->getFlow(), 2.0 * c.unitFlow, 1e-9) << c.name;
        EXPECT_NEAR(space->getPercentFlow(), c.unitFlow, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(space->getFlowPerShare(), 0.0) << "no shares";
        // Without shares the flow per share cannot be set; the change rate stays.
        EXPECT_EQ(space->setFlowPerShare(10.0), Zkad::eInvalidInput);
        EXPECT_DOUBLE_EQ(space->getChangeRate(), 2.0);
        space->setShareCount(4);
        ASSERT_EQ(space->setFlowPerShare(space->getFlow() / 2.0), Zkad::eOk);
        EXPECT_NEAR(space->getChangeRate(), 4.0, 1e-9) << c.name;
        ASSERT_EQ(space->setFlowPerArea(space->getFlowPerArea()), Zkad::eOk);
        EXPECT_NEAR(space->getChangeRate(), 4.0, 1e-9) << c.name;
    }
}

TEST(TevbDbESpace, ReciprocalLinksClearThirdOnes) {
    TestDrawing drawing;
    const ZkDbObjectId a = addSpace(drawing, 0, 4);
    const ZkDbObjectId b = addSpace(drawing, 4, 4);
    const ZkDbObjectId c = addSpace(drawing, 8, 4);
    // B.1 goes to C.3 and A.2 goes to B.1 beforehand.
    ASSERT_EQ(link(b, 1, c, 3, true), Zkad::eOk);
    ASSERT_EQ(link(a, 2, b, 1, false), Zkad::eOk);
    ASSERT_EQ(link(a, 3, b, 1, true), Zkad::eOk);
    expectLinkedBothWays(a, 3, b, 1);
    EXPECT_TRUE(linkOf(c, 3).space.isNull()) << "the third space lost its link";
    // Refusals: no such surface here, none there, a null space for the sweep.
    EXPECT_EQ(link(a, 17, b, 1, true), Zkad::eInvalidIndex);
    EXPECT_EQ(link(a, 0, b, 17, true), Zkad::eNullObjectPointer);
    ZkDbObjectPointer<TevbDbESpace> space(a, ZkDb::kForWrite);
    EXPECT_EQ(space->unlinkSurfacesTo(ZkDbObjectId()), Zkad::eNullObjectId);
}

// The partner surface already points at the surface being linked (a one-sided link made
// from its side): the reciprocal link ends two-sided, and the partner's old link is not
// taken as a third one to clear.
TEST(TevbDbESpace, AReciprocalLinkToAPartnerThatAlreadyPointsHereEndsTwoSided) {
    TestDrawing drawing;
    const ZkDbObjectId a = addSpace(drawing, 0, 4);
    const ZkDbObjectId b = addSpace(drawing, 4, 4);
    ASSERT_EQ(link(b, 1, a, 3, false), Zkad::eOk);
    ASSERT_EQ(link(a, 3, b, 1, true), Zkad::eOk);
    expectLinkedBothWays(a, 3, b, 1);
}

TEST(TevbDbESpace, CopiesLoseTheLinksOfTheirSourceAndAuditMendsLinks) {
    TestDrawing drawing;
    const ZkDbObjectId a = addSpace(drawing, 0, 4);
    const ZkDbObjectId b = addSpace(drawing, 4, 4);
    ASSERT_EQ(link(a, 1, b, 3, true), Zkad::eOk);
    ZkDbIdMapping mapping;
    ASSERT_EQ(drawing.db().deepCloneObjects({a}, drawing.db().modelSpaceId(), mapping), Zkad::eOk);
    ZkDbIdPair pair(a, ZkDbObjectId(), false);
    ASSERT_TRUE(mapping.compute(pair));
    tevbDropCopiedSpaceLinks(mapping);
    EXPECT_TRUE(linkOf(pair.value(), 1).space.isNull());
    EXPECT_EQ(linkOf(a, 1).space, b) << "the source keeps its link";

    // A link to a space that no longer has the surface is reported and cleared. The space is
    // open while the other changes, so the change's notice cannot verify its links (as in a
    // drawing whose file holds such a link).
    ZkDbObjectPointer<TevbDbESpace> space(a, ZkDb::kForWrite);
    {
        ZkDbObjectPointer<TevbDbESpace> other(b, ZkDb::kForWrite);
        other->getImpForWrite()->setProfile(*makeRectangle(4, 0, 1, 1));
        other->getImpForWrite()->getSurface(3)->setSurfaceId(30);
        other->getImpForWrite()->rebuildSurfaceMap(false);
    }
    TevAuditInfo check(false);
    space->getImpForWrite()->audit(&check);
    EXPECT_EQ(check.numErrors(), 1);
    EXPECT_TRUE(space->getSurfaceById(1)->hasLink());
    TevAuditInfo fix(true);
    space->getImpForWrite()->audit(&fix);
    EXPECT_EQ(fix.numFixes(), 1);
    EXPECT_FALSE(space->getSurfaceById(1)->hasLink());
}

TEST(TevbDbESpaceStyle, SampleIsARectangleOfSurfacesAndSpacesTakeTheDefault) {
    TestDrawing drawing;
    {
        auto* space = new TevbDbESpace;
        const ZkDbObjectId id = drawing.appendToModelSpace(space);
        ZkDbObjectPointer<TevbDbESpace> open(id, ZkDb::kForWrite);
        EXPECT_EQ(open->subSetDatabaseDefaults(), Zkad::eOk);
        EXPECT_TRUE(open->styleId().isNull()) << "no style dictionary: no style";
    }
    TevbDbESpaceStyle style;
    style.setValue(TevImpSpaceStyle::kDefaultWidth, 10.0);
    style.setValue(TevImpSpaceStyle::kDefaultDepth, 12.0);
    std::unique_ptr<TevbDbESpace> sample(style.createSampleObject());
    ASSERT_NE(sample, nullptr);
    ASSERT_EQ(sample->getSurfaceCount(), 4);
    const ZkGePoint2d corners[] = {{0, 0}, {10, 0}, {10, 12}, {0, 12}};
    for (int32_t i = 0; i < 4; ++i) {
        const TevbESpaceSurface* s = sample->getSurface(i);
        EXPECT_TRUE(s->startPoint().isEqualTo(corners[i]));
        EXPECT_EQ(s->getName(), "Surface " + std::to_string(i + 1));
    }
    EXPECT_NEAR(sample->getImpForRead()->getArea(1), 120.0, 1e-9);
}

// The style's own DXF level is its marker and version alone: the extra text is filed in DWG
// only, and a DXF read leaves it as it was.
TEST(TevbDbESpaceStyle, ItsDxfLevelHasNoFields) {
    TevbDbESpaceStyle style;
    ASSERT_EQ(style.setExtraText("Note"), Zkad::eOk);
    ZkDbDxfFiler filer(ZkDb::kCopyFiler);
    ASSERT_EQ(style.dxfOutFields(&filer), Zkad::eOk);
    const std::vector<ZkDbDxfItem>& items = filer.items();
    const auto marker = std::find_if(items.begin(), items.end(), [](const ZkDbDxfItem& item) {
        return item.groupCode == 100 && item.text == "TevbImpESpaceStyle";
    });
    ASSERT_NE(marker, items.end());
    ASSERT_NE(marker + 1, items.end());
    EXPECT_EQ((marker + 1)->groupCode, 170);
    EXPECT_EQ((marker + 1)->integer, 45);
    EXPECT_TRUE(marker + 2 == items.end() || (marker + 2)->groupCode == 100);
    for (const ZkDbDxfItem& item : items)
        EXPECT_NE(item.text, "Note") << item.groupCode;
    filer.rewind();
    TevbDbESpaceStyle back;
    ASSERT_EQ(back.setExtraText("Old"), Zkad::eOk);
    ASSERT_EQ(back.dxfInFields(&filer), Zkad::eOk);
    EXPECT_EQ(back.getExtraText(), "Old");
}

TEST(TevbDbESpace, AnArchitecturalSpaceTurnsEngineering) {
    TestDrawing drawing;
    auto* archStyle = new TevDbSpaceStyle;
    archStyle->setValue(TevImpSpaceStyle::kDefaultWidth, 7.0);
    const ZkDbObjectId archStyleId = drawing.addToNamedObjects("Office", archStyle);
    auto* arch = new TevDbSpace;
    {
        auto* imp = TevImpSpace::cast(arch->imp());
        imp->setProfile(*makeRectangle(0, 0, 6, 5), 2.5);
        imp->setHeightBelow(0.25);
        imp->setStyleId(archStyleId);
    }
    const ZkDbObjectId archId = drawing.appendToModelSpace(arch);
    const ZkDbObjectId id = drawing.appendToModelSpace(new TevbDbESpace);
    ZkDbObjectPointer<TevbDbESpace> space(id, ZkDb::kForWrite);
    ASSERT_EQ(space->initFromArchitecturalSpace(archId), Zkad::eOk);
    EXPECT_EQ(space->getSurfaceCount(), 4);
    EXPECT_DOUBLE_EQ(space->getTotalHeight(), 2.75);
    ZkDbObjectId styleId = space->styleId();
    ZkDbObjectPointer<TevbDbESpaceStyle> style(styleId, ZkDb::kForRead);
    ASSERT_TRUE(style);
    std::string name;
    style->getName(name);
    EXPECT_EQ(name, "Office");
    EXPECT_DOUBLE_EQ(style->getValue(TevImpSpaceStyle::kDefaultWidth), 7.0);
    // Not an architectural space: the open status, nothing changed.
    EXPECT_EQ(space->initFromArchitecturalSpace(archStyleId), Zkad::eWrongObjectType);
}

// Counts the modified notices per object.
class ModifiedCounter : public ZkDbDatabaseReactor {
public:
    explicit ModifiedCounter(ZkDbDatabase* db) : db_(db) { db_->addReactor(this); }
    ~ModifiedCounter() override { db_->removeReactor(this); }
    void objectModified(const ZkDbDatabase*, const ZkDbObject* obj) override {
        ++counts[obj->objectId()];
    }
    std::map<ZkDbObjectId, int> counts;

private:
    ZkDbDatabase* db_;
};

TEST(TevbDbESpace, NeighboursHearOfAChangedSpaceAfterItCloses) {
    TestDrawing drawing;
    TevbRgGraphDatabaseReactor reactor(drawing.get());
    ModifiedCounter modified(drawing.get());
    const ZkDbObjectId a = addSpace(drawing, 0, 4);
    const ZkDbObjectId b = addSpace(drawing, 4, 4);
    const ZkDbObjectId c = addSpace(drawing, 8, 4);
    ASSERT_EQ(link(a, 1, b, 3, true), Zkad::eOk);
    ASSERT_EQ(link(b, 1, c, 3, true), Zkad::eOk);
    struct Case {
        const char* name;
        void (*change)(TevbDbESpace&);
        bool keepsLink;
    } cases[] = {
        {"a new height", [](TevbDbESpace& s) { s.getImpForWrite()->setHeight(5.0); }, true},
        // A new boundary numbers its surfaces afresh: surface 3 is gone.
        {"a new boundary",
         [](TevbDbESpace& s) { s.getImpForWrite()->setProfile(*makeRectangle(4, 0, 5, 5)); },
         false},
    };
    for (const auto& c : cases) {
        TevbDbESpace* space = nullptr;
        ASSERT_EQ(TevbDbESpace::openAndCast(space, b, ZkDb::kForWrite), Zkad::eOk) << c.name;
        c.change(*space);
        // While the space is open its neighbour is not told (it could not read it).
        EXPECT_EQ(linkOf(a, 1).space, b) << c.name;
        modified.counts.clear();
        space->close();
        // A neighbour whose link holds hears without changing; one whose link broke changes.
        EXPECT_EQ(modified.counts[a], c.keepsLink ? 0 : 1) << c.name;
        EXPECT_EQ(linkOf(a, 1).space == b, c.keepsLink) << c.name;
    }
    // The other neighbour heard of the new boundary as well: its partner surface is gone.
    EXPECT_EQ(linkOf(c, 3).space, ZkDbObjectId());
}

TEST(TevbDbESpace, OpeningsAddedToALinkedSurfaceReachThePartnerAtTheirPlaceInTheWall) {
    TestDrawing drawing;
    const ZkDbObjectId a = addSpace(drawing, 0, 4);
    const ZkDbObjectId b = addSpace(drawing, 4, 4);
    // A's right wall runs up from (4, 0), B's left wall down from (4, 4): one wall.
    ASSERT_EQ(link(a, 1, b, 3, true), Zkad::eOk);
    auto offsets = [](const ZkDbObjectId& space, int32_t surface) {
        // Surfaces are found by id in a space open for write (the id map may be rebuilt).
        ZkDbObjectPointer<TevbDbESpace> open(space, ZkDb::kForWrite);
        std::vector<double> out;
        const TevbESpaceSurface* s = open ? open->getSurfaceById(surface) : nullptr;
        for (int32_t i = 0; s && i < s->getOpeningCount(); ++i)
            out.push_back(s->getOpening(i)->getStartOffset());
        return out;
    };
    {
        ZkDbObjectPointer<TevbDbESpace> space(a, ZkDb::kForWrite);
        ASSERT_TRUE(space);
        TevbESpaceSurface* wall = space->getSurfaceById(1);
        ASSERT_NE(wall, nullptr);
        int32_t at = -1;
        ASSERT_EQ(wall->addOpeningAt(2.0, 0.5, 0.0, 3.0, at), Zkad::eOk);
        EXPECT_EQ(at, 0);
        ASSERT_EQ(wall->addOpeningAt(2.0, 1.0, 0.0, 0.5, at), Zkad::eOk);
        EXPECT_EQ(at, 0) << "kept in order of start offset";
        EXPECT_EQ(wall->getOpening(0)->getName(), "Opening 2");
    }
    // Adding leaves the partner as it was; it hears of the openings when they are copied over.
    EXPECT_EQ(offsets(a, 1), (std::vector<double>{0.5, 3.0}));
    EXPECT_TRUE(offsets(b, 3).empty());
    {
        ZkDbObjectPointer<TevbDbESpace> space(a, ZkDb::kForWrite);
        ASSERT_EQ(space->getSurfaceById(1)->copyToLinkedSurface(), Zkad::eOk);
    }
    // Seen from B the wall runs the other way: y 0.5..1.5 lies 2.5 from its start, y 3..3.5
    // lies 0.5 from it.
    EXPECT_EQ(offsets(b, 3), (std::vector<double>{0.5, 2.5}));
    EXPECT_EQ(offsets(a, 1), (std::vector<double>{0.5, 3.0}));
    // Linking again copies the same way.
    ASSERT_EQ(link(b, 3, a, 1, true), Zkad::eOk);
    EXPECT_EQ(offsets(a, 1), (std::vector<double>{0.5, 3.0}));
}

// The type word is the space's layer key: applied without a key, a space lands on the layer the
// drawing's layer-key style gives "ESPACE".
TEST(TevbDbESpace, ItsTypeWordIsItsDefaultLayerKey) {
    TestDrawing drawing;
    {
        ZkDbObjectPointer<TevDbLayerKeyStyle> style(tevCurrentLayerKeyStyleId(drawing.get()),
                                                    ZkDb::kForWrite);
        ASSERT_EQ(style->setLayerKey("ESPACE", "M-Space"), Zkad::eOk);
    }
    const ZkDbObjectId id = addSpace(drawing, 0.0, 4.0);
    ZkDbObjectPointer<TevbDbESpace> space(id, ZkDb::kForWrite);
    EXPECT_EQ(space->defaultLayerKey(), "ESPACE");
    EXPECT_EQ(space->getLayerKey(), "ESPACE");
    EXPECT_EQ(tevbApplyLayerKey(space.object(), nullptr), Zkad::eOk);
    EXPECT_EQ(space->layer(), "M-Space");
}

// The point a zone joins a space at: the centre of its floor area, or, when that centre lies
// outside the outline (a U-shaped room), the nearest point of the outline; placed anywhere the
// space gives that point carried with it.
TEST(TevbDbESpace, ItsZoneConnectionPointIsTheCanonicalPointCarriedWhereverPlaced) {
    TestDrawing drawing;
    auto uShape = [&] {
        auto* space = new TevbDbESpace;
        TevSegmentProfile profile;
        EXPECT_EQ(profile.addRing(TevSegmentRing::fromPoints(
                      {{0, 0}, {9, 0}, {9, 6}, {6, 6}, {6, 2}, {3, 2}, {3, 6}, {0, 6}})),
                  Zkad::eOk);
        // Its area's centre (4.5, 2.714) lies in the notch, outside the room.
        EXPECT_EQ(profile.contains(profile.centroid()), 1);
        space->getImpForWrite()->setProfile(profile, 3.0);
        return drawing.appendToModelSpace(space);
    };
    auto pointOf = [](const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbESpace> space(id, ZkDb::kForRead);
        EXPECT_TRUE(space);
        return space ? space->getZoneConnectionPoint() : ZkGePoint3d(-1, -1, -1);
    };
    const ZkGePoint3d canonical = pointOf(uShape());
    ASSERT_TRUE(canonical.isEqualTo(ZkGePoint3d(4.5, 2.0, 0.0)))
        << canonical.x << "," << canonical.y << "," << canonical.z;
    for (const Placement& p : placements()) {
        SCOPED_TRACE(p.name);
        const ZkDbObjectId id = uShape();
        {
            ZkDbObjectPointer<TevbDbESpace> space(id, ZkDb::kForWrite);
            ASSERT_TRUE(space);
            ASSERT_EQ(space->transformBy(p.xform), Zkad::eOk);
        }
        const ZkGePoint3d got = pointOf(id), want = p.xform * canonical;
        EXPECT_NEAR(got.distanceTo(want), 0.0, 1e-9)
            << "(" << got.x << "," << got.y << "," << got.z << ") where (" << want.x << ","
            << want.y << "," << want.z << ")";
    }
}

} // namespace space_espace_test
