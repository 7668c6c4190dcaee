#include "tessaly45/mvpart/mvpartbase.h"
#include "tessaly45/frame/services.h"
#include "tessaly45/graph/graphevents.h"
#include "tevbase/dbrecord.h"
#include "tevbase/spatialindex.h"

#include "solidkernel/api.h"
#include "solidkernel/outcome.h"
#include "support/drawing.h"
#include "support/filing.h"
#include "support/viewdefs.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/base/drawingdata.h"
#include "tessaly45/geometry/acisbody.h"
#include "tessaly45/geometry/bodydraw.h"
#include "tessaly45/family/memberbodies.h"
#include "tessaly45/definitions/annotationscale.h"
#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/mvpart/panel.h"
#include "tessaly45/definitions/partrecords.h"
#include "tevbase/dependents.h"
#include "tevbase/impobj.h"
#include "tevbase/objectcheck.h"
#include "tevmodeler/body.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"
#include "zk/db/object.h"
#include "zk/db/solid3d.h"
#include "zk/db/text.h"
#include "zk/filer/dwgfiler.h"
#include "zk/filer/dxffiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace mvpart_mvpartbase_test {

namespace {

struct ViewRow {
    ViewRow(std::vector<int32_t> v, bool a = false, double r = 0.0, bool o = false,
            ZkGeScale3d s = ZkGeScale3d())
        : views(std::move(v)), annotation(a), referenceScale(r), own(o), scale(s) {}
    std::vector<int32_t> views;
    bool annotation;       // scales by annotation scale
    double referenceScale; // of the annotation scaling
    bool own;              // scales by its own 3D scale
    ZkGeScale3d scale;
};

double fixedAnnotationScale(const ZkDbDatabase*) {
    return 4.0;
}

// A drawing with a generic part whose style the test gives (each view definition showing a
// block with one unit line along X), annotation scale 4.
class MvPartTest : public ::testing::Test {
protected:
    void SetUp() override { tevbSetAnnotationScaleQuery(&fixedAnnotationScale); }
    void TearDown() override { tevbSetAnnotationScaleQuery(nullptr); }

    ZkDbObjectId addStyle(const std::vector<ViewRow>& views,
                          const std::vector<ZkGePoint3d>& connectors) {
        auto* style = new TevbDbMvPartStyle;
        int n = 0;
        for (const ViewRow& v : views) {
            const ZkDbObjectId block = drawing.addBlock("B" + std::to_string(++blocks_));
            drawing.appendToBlock(block, new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(2, 1, 0)));
            auto* view = new TevbMvPartViewDef;
            view->setBlockId(block);
            view->setName("V" + std::to_string(++n));
            for (int32_t index : v.views)
                view->setViewDirection(index, true);
            view->setUsesAnnotationScale(v.annotation ? 1 : 0);
            view->setReferenceScale(v.referenceScale);
            view->setUsesOwnScale(v.own ? 1 : 0);
            view->setScale(v.scale);
            EXPECT_EQ(style->addViewDef(view), Zkad::eOk);
        }
        for (const ZkGePoint3d& p : connectors) {
            auto* connector = new TevbMvPartConnector;
            connector->setPosition(p);
            connector->setDirection(ZkGeVector3d::kXAxis);
            EXPECT_EQ(style->addConnector(connector), Zkad::eOk);
        }
        return drawing.addToNamedObjects("STYLE" + std::to_string(++styles_), style);
    }

    ZkDbObjectId addPart(const ZkDbObjectId& style, const ZkGePoint3d& at = ZkGePoint3d()) {
        auto* part = new TevbDbMvPart;
        EXPECT_EQ(part->setStyleId(style), Zkad::eOk);
        part->getImpForWrite()->setLocation(at);
        return drawing.appendToModelSpace(part);
    }

    TestDrawing drawing;

private:
    int blocks_ = 0;
    int styles_ = 0;
};

std::vector<ZkGePoint3d>
pointsOf(const ZkDbObjectId& id,
         Zkad::ErrorStatus (TevbDbMvPartBase::*query)(std::vector<ZkGePoint3d>&) const) {
    ZkDbObjectPointer<TevbDbMvPartBase> part(id, ZkDb::kForRead);
    std::vector<ZkGePoint3d> points;
    EXPECT_EQ(((*part.object()).*query)(points), Zkad::eOk);
    return points;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Data

TEST(TevbDbMvPartBase, ItsOwnCreationFunctionMakesNoImplementation) {
    std::unique_ptr<ZkDbObject> bare = newObjectOfClass(TevbDbMvPartBase::desc());
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(static_cast<TevbDbMvPartBase*>(bare.get())->imp(), nullptr);
    TevbDbMvPart part;
    EXPECT_NE(TevbImpMvPart::cast(part.imp()), nullptr);
}

TEST(TevbImpMvPartBase, DefaultViewKeepsZeroToFiveAndStoresOthersAsNone) {
    TevbImpMvPartBase imp;
    struct Case {
        uint32_t set, got;
    } cases[] = {{5, 5}, {0, 0}, {9, 6}, {6, 6}, {0xffffffffu, 6}};
    for (const Case& c : cases) {
        EXPECT_EQ(imp.setDefaultView(c.set), Zkad::eOk);
        EXPECT_EQ(imp.getDefaultView(), c.got) << c.set;
    }
}

TEST(TevbImpMvPartBase, StoredExtentsAreABlockFromTheBoxMinimum) {
    TevbImpMvPartBase imp;
    ASSERT_EQ(imp.setExtentsMode(1), Zkad::eOk);
    ASSERT_EQ(imp.setStoredExtents(ZkGeBoundBlock3d(ZkGePoint3d(0, 0, 0), ZkGePoint3d(1, 2, 3))),
              Zkad::eOk);
    ZkGeBoundBlock3d block;
    ASSERT_EQ(imp.getStoredExtents(block), Zkad::eOk);
    EXPECT_EQ(block.getBasePoint(), ZkGePoint3d(0, 0, 0));
    EXPECT_EQ(block.getDirection1(), ZkGeVector3d(1, 0, 0));
    EXPECT_EQ(block.getDirection2(), ZkGeVector3d(0, 2, 0));
    EXPECT_EQ(block.getDirection3(), ZkGeVector3d(0, 0, 3));
    // Mode 2 keeps box 2, which is still empty.
    ASSERT_EQ(imp.setExtentsMode(2), Zkad::eOk);
    ASSERT_EQ(imp.getStoredExtents(block), Zkad::eOk);
    EXPECT_EQ(block.getDirection1(), ZkGeVector3d(0, 0, 0));
}

TEST(TevbImpMvPartBase, AJointNeedsAMemberAndClearingItForgetsBoth) {
    TestDrawing d;
    const ZkDbObjectId member = d.appendToModelSpace(new ZkDbLine);
    TevbImpMvPartBase imp;
    EXPECT_EQ(imp.setJoined(true), Zkad::eInvalidInput);
    EXPECT_EQ(imp.setJoinedMember1(ZkDbObjectId(), 1), Zkad::eNullObjectId);
    ASSERT_EQ(imp.setJoinedMember1(member, 2), Zkad::eOk);
    ASSERT_EQ(imp.setJoined(true), Zkad::eOk);
    EXPECT_TRUE(imp.isReattachPending());
    ASSERT_EQ(imp.setJoined(false), Zkad::eOk);
    ZkDbObjectId id;
    uint32_t index = 9;
    imp.getJoinedMember1(id, index);
    EXPECT_TRUE(id.isNull());
    EXPECT_EQ(index, 0u);
    EXPECT_FALSE(imp.isReattachPending());
}

// ---------------------------------------------------------------------------------------------
// Filing

TEST_F(MvPartTest, CopiesAreNeverJoinedFilesKeepTheJoint) {
    auto* member = new TevbDbBuildingServiceMember;
    member->getImpForWrite()->addConnector(2, ZkGePoint3d(3, 0, 0));
    const ZkDbObjectId memberId = drawing.appendToModelSpace(member);
    const ZkDbObjectId id = addPart(addStyle({{{0}}}, {{0, 0, 0}}));
    {
        ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForWrite);
        ASSERT_EQ(part->setJoinedMember1(memberId, 2), Zkad::eOk);
        ASSERT_EQ(part->setJoined(true), Zkad::eOk);
        ASSERT_EQ(part->setDefaultView(3), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForRead);
    struct Case {
        ZkDb::FilerType type;
        bool joined;
    } cases[] = {{ZkDb::kCopyFiler, false},
                 {ZkDb::kDeepCloneFiler, false},
                 {ZkDb::kFileFiler, true},
                 {ZkDb::kUndoFiler, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        std::unique_ptr<ZkDbObject> copy = newObjectOfClass(TevbDbMvPart::desc());
        ASSERT_EQ(readDwgBytes(*copy, dwgBytes(*part.object(), c.type), c.type), Zkad::eOk);
        const TevbImpMvPart* imp = TevbDbMvPart::cast(copy.get())->getImpForRead();
        ZkDbObjectId joined;
        uint32_t index = 7;
        imp->getJoinedMember1(joined, index);
        EXPECT_EQ(imp->isJoined(), c.joined);
        EXPECT_EQ(joined.handle(), c.joined ? memberId.handle() : ZkDbObjectId().handle());
        EXPECT_EQ(index, c.joined ? 2u : 0u);
        EXPECT_EQ(imp->getDefaultView(), 3u);
    }
}

// Version 44 reads its extents mode as 0; version 32 stops after the four box points.
TEST_F(MvPartTest, OlderVersionsGateTheExtentsModeAndTheTail) {
    const ZkDbObjectId id = addPart(addStyle({{{0}}}, {}));
    {
        ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForWrite);
        ASSERT_EQ(part->setExtentsMode(2), Zkad::eOk);
    }
    const std::vector<uint8_t> bytes = dwgBytesOf(id, ZkDb::kFileFiler);
    const std::vector<size_t> words = int16ItemsHolding(bytes, 45);
    // Each level's version word patched in turn: only the part base's drops the mode.
    bool found = false;
    for (size_t w : words) {
        std::unique_ptr<ZkDbObject> copy = newObjectOfClass(TevbDbMvPart::desc());
        if (readDwgBytes(*copy, withInt16Item(bytes, w, 44), ZkDb::kFileFiler, drawing.get()) !=
            Zkad::eOk)
            continue;
        const TevbImpMvPart* imp = TevbDbMvPart::cast(copy.get())->getImpForRead();
        if (imp->getExtentsMode() == 0) found = true;
    }
    EXPECT_TRUE(found);
}

TEST_F(MvPartTest, APartOfAnOlderFileWaitsForTheUpgradePass) {
    const ZkDbObjectId id = addPart(addStyle({{{0}}}, {}));
    const std::vector<uint8_t> bytes = dwgBytesOf(id, ZkDb::kFileFiler);
    for (ZkDb::FilerType type : {ZkDb::kFileFiler, ZkDb::kUndoFiler}) {
        SCOPED_TRACE(static_cast<int>(type));
        // Each level's version word set to 44 in turn: the generic part's marks the part.
        int pending = 0;
        for (size_t w : int16ItemsHolding(bytes, 45)) {
            auto* part = new TevbDbMvPart;
            if (readDwgBytes(*part, withInt16Item(bytes, w, 44), type, drawing.get()) !=
                Zkad::eOk) {
                delete part;
                continue;
            }
            if (!part->getImpForRead()->isUpgradePending()) {
                delete part;
                continue;
            }
            ++pending;
            const ZkDbObjectId read = drawing.appendToModelSpace(part);
            ZkDbObjectPointer<TevbDbMvPart> open(read, ZkDb::kForWrite);
            EXPECT_EQ(open->upgradeLegacyData(), Zkad::eOk);
            EXPECT_FALSE(open->getImpForRead()->isUpgradePending());
        }
        EXPECT_EQ(pending, type == ZkDb::kFileFiler ? 1 : 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Geometry

// Annotation scale 4: two annotated definitions apply it once; so do two with their own
// scales, the first one's (each block is drawn at its own scale, none at their product).
TEST_F(MvPartTest, ConnectorPointsScaleLikeTheChosenViewBlocks) {
    struct Case {
        std::vector<ViewRow> views;
        ZkGePoint3d expected;
    } cases[] = {
        {{{{0}, true, 0.0}, {{0}, true, 2.0}}, {4, 4, 4}},
        {{{{0}, false, 0.0, true, ZkGeScale3d(2)}, {{0}, false, 0.0, true, ZkGeScale3d(3)}},
         {2, 2, 2}},
        // A zero factor keeps its coordinate unscaled.
        {{{{0}, false, 0.0, true, ZkGeScale3d(0, 2, 2)}}, {1, 2, 2}},
    };
    for (const Case& c : cases) {
        const ZkDbObjectId id = addPart(addStyle(c.views, {{1, 1, 1}}));
        const std::vector<ZkGePoint3d> points = pointsOf(id, &TevbDbMvPartBase::getConnectorPoints);
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0], c.expected);
    }
}

TEST_F(MvPartTest, EndPointsTakeThePartScaleOnlyWhenItScalesAlongX) {
    const ZkDbObjectId style = addStyle({{{0}}}, {{1, 1, 1}});
    struct Case {
        ZkGeScale3d scale;
        ZkGePoint3d expected;
    } cases[] = {{ZkGeScale3d(1, 2, 2), {1, 1, 1}}, {ZkGeScale3d(2, 1, 1), {2, 1, 1}}};
    for (const Case& c : cases) {
        const ZkDbObjectId id = addPart(style);
        {
            ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForWrite);
            ASSERT_EQ(part->setScale(c.scale), Zkad::eOk);
        }
        const std::vector<ZkGePoint3d> points = pointsOf(id, &TevbDbMvPartBase::getEndPoints);
        ASSERT_EQ(points.size(), 1u);
        EXPECT_EQ(points[0], c.expected);
    }
}

TEST_F(MvPartTest, TheFirstOfEquallyNearConnectorsIsTheNearest) {
    const ZkDbObjectId id = addPart(addStyle({{{0}}}, {{-1, 0, 0}, {1, 0, 0}, {5, 0, 0}}));
    ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForRead);
    const TevbImpMvPart* imp = part->getImpForRead();
    EXPECT_EQ(imp->getNearestConnectorIndex(ZkGePoint3d(0, 0, 0)), 1);
    EXPECT_EQ(imp->getNearestConnectorIndex(ZkGePoint3d(4, 0, 0)), 3);
}

// A part turned and placed far out, asked at its insertion point, equally near its four
// connectors: its nearest connector is the first, as at the origin, and the point, the index
// and the connector's own point agree.
TEST_F(MvPartTest, TheFirstOfEquallyNearConnectorsIsTheNearestWhereverThePartStands) {
    const ZkDbObjectId style = addStyle({{{0}}}, {{5, 0, 0}, {-5, 0, 0}, {0, 5, 0}, {0, -5, 0}});
    struct Case {
        const char* what;
        ZkGePoint3d at;
        ZkGeVector3d x, z;
    } cases[] = {
        {"at the origin", {0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
        {"turned at (5000, 3000, 0)", {5000, 3000, 0}, {0.6, 0.8, 0}, {0, 0, 1}},
        {"tilted a million out", {1e6 + 0.1, -1e6 + 0.3, 7}, {2, -1, 0}, {1, 2, 3}},
        {"upside down ten million out", {-3e6, 1e7, 0.5}, {0.28, 0.96, 0}, {0, 0, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZkDbObjectId id = addPart(style);
        {
            ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForWrite);
            const ZkGeVector3d z = c.z.normal();
            const ZkGeVector3d x = (c.x - z * c.x.dotProduct(z)).normal();
            ASSERT_EQ(part->getImpForWrite()->setCoordSystem(c.at, x, z), Zkad::eOk);
        }
        ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForRead);
        const TevbImpMvPart* imp = part->getImpForRead();
        ZkGePoint3d first;
        ASSERT_EQ(imp->getConnectorPoint(1, first), Zkad::eOk);
        ZkGePoint3d point;
        int32_t index = 0;
        ZkDbObjectId system, profile;
        ZkGeVector3d direction;
        part->getNearestConnector(c.at, point, index, system, profile, direction);
        EXPECT_EQ(index, 1);
        EXPECT_LT(point.distanceTo(first), 1e-6) << point.x << " " << point.y << " " << point.z;
    }
}

// Connector indices count from 1: one below, however far below, names no connector, and the
// lookups answer 3 without the index - 1 overflowing (the sanitizer build sees it).
TEST_F(MvPartTest, AnIndexBelowOneNamesNoConnector) {
    const ZkDbObjectId id = addPart(addStyle({{{0}}}, {{-1, 0, 0}, {1, 0, 0}}));
    ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForRead);
    const TevbImpMvPart* imp = part->getImpForRead();
    for (int32_t index : {INT32_MIN, -1, 0, 3, INT32_MAX}) {
        ZkGePoint3d point;
        EXPECT_EQ(imp->getConnectorPoint(index, point), Zkad::eInvalidInput) << index;
        ZkGeMatrix3d matrix;
        EXPECT_EQ(imp->getConnectorMatrix(index, matrix), Zkad::eInvalidInput) << index;
    }
    ZkGePoint3d point;
    EXPECT_EQ(imp->getConnectorPoint(2, point), Zkad::eOk);
}

// Extents from the view blocks (a line from (0,0,0) to (2,1,0): flat in Z, so 1 there); a block
// of texts only gives the unit box; mode 2 takes its extents from box 1 and its body from box 2.
TEST_F(MvPartTest, ExtentsFollowTheThreeModes) {
    const ZkDbObjectId id = addPart(addStyle({{{6}}}, {}));
    ZkGeBoundBlock3d block;
    {
        ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForRead);
        ASSERT_EQ(part->getExtents(block), Zkad::eOk);
        EXPECT_EQ(block.getMinPoint(), ZkGePoint3d(0, 0, 0));
        EXPECT_EQ(block.getMaxPoint(), ZkGePoint3d(2, 1, 1));
    }
    // Texts only.
    const ZkDbObjectId textBlock = drawing.addBlock("TEXTS");
    drawing.appendToBlock(textBlock, new ZkDbText(ZkGePoint3d(5, 5, 0), "A", 1.0));
    auto* style = new TevbDbMvPartStyle;
    auto* view = new TevbMvPartViewDef;
    view->setBlockId(textBlock);
    view->setViewDirection(0, true);
    style->addViewDef(view);
    const ZkDbObjectId textPart = addPart(drawing.addToNamedObjects("TEXTSTYLE", style));
    {
        ZkDbObjectPointer<TevbDbMvPart> part(textPart, ZkDb::kForRead);
        ASSERT_EQ(part->getExtents(block), Zkad::eOk);
        EXPECT_EQ(block.getMinPoint(), ZkGePoint3d(0, 0, 0));
        EXPECT_EQ(block.getMaxPoint(), ZkGePoint3d(1, 1, 1));
    }
    ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForWrite);
    ASSERT_EQ(part->setExtentsMode(1), Zkad::eOk);
    ASSERT_EQ(part->setStoredExtents(ZkGeBoundBlock3d(ZkGePoint3d(0, 0, 0), ZkGePoint3d(1, 1, 1))),
              Zkad::eOk);
    ASSERT_EQ(part->setExtentsMode(2), Zkad::eOk);
    ASSERT_EQ(part->setStoredExtents(ZkGeBoundBlock3d(ZkGePoint3d(0, 0, 0), ZkGePoint3d(3, 3, 3))),
              Zkad::eOk);
    ASSERT_EQ(part->getExtents(block), Zkad::eOk);
    EXPECT_EQ(block.getMaxPoint(), ZkGePoint3d(1, 1, 1));
    Facetmodeler::Body body;
    ASSERT_EQ(part->buildViewBlockBody(body), Zkad::eOk);
    ZkGePoint3d low, high;
    ASSERT_TRUE(body.extents(low, high));
    EXPECT_NEAR(high.x, 3.0, 1e-6);
}

// A part that depends on an object through the first dependents query has the body of its
// view blocks cut out of that object's facet body; through the second query it is no dependent
// body.
TEST_F(MvPartTest, ADependentPartIsCutOutOfTheFirstQuerysBodies) {
    const ZkDbObjectId id = addPart(addStyle({{{6}}}, {}));
    double partVolume = 0.0;
    {
        ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForRead);
        Facetmodeler::Body body;
        ASSERT_EQ(part->buildViewBlockBody(body), Zkad::eOk);
        partVolume = body.volume();
    }
    ASSERT_GT(partVolume, 0.0);
    const ZkDbObjectId owner = drawing.appendToModelSpace(new ZkDbLine({0, 9, 0}, {1, 9, 0}));
    auto* service = tevbDrawingPart<TevDependencyService>(drawing.get());
    ASSERT_TRUE(service);
    ASSERT_EQ(service->addDependent(owner, id), Zkad::eOk);
    ASSERT_EQ(service->addSecondDependent(owner, id), Zkad::eOk);
    const double boxVolume = 4.0 * 3.0 * 3.0;
    struct Case {
        const char* name;
        Zkad::ErrorStatus (*subtract)(Facetmodeler::Body&, const ZkDbObject*, bool);
        double expected;
    } cases[] = {
        {"first query", &tevbSubtractDependentBodies, boxVolume - partVolume},
        {"second query", &tevbSubtractSecondDependentBodies, boxVolume},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZkDbObjectPointer<ZkDbObject> object(owner, ZkDb::kForRead);
        Facetmodeler::Body body = Facetmodeler::Body::box({-1, -1, -1}, {4, 3, 3});
        EXPECT_EQ(c.subtract(body, object.object(), true), Zkad::eOk);
        EXPECT_NEAR(body.volume(), c.expected, 1e-6);
    }
}

// A display holds the part open for read: the queries it asks answer.
TEST_F(MvPartTest, QueriesAnswerAPartOpenForRead) {
    const ZkDbObjectId id = addPart(addStyle({{{6}}}, {{1, 0, 0}}));
    {
        ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForWrite);
        auto* block = new TevbMvPartAnnotationBlock;
        block->setPosition(ZkGePoint3d(0, 2, 0));
        ASSERT_EQ(part->addAnnotationBlock(block), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForRead);
    const TevbDbMvPart& reading = *part.object();
    EXPECT_NE(reading.getAnnotationBlockAt(0), nullptr);
    EXPECT_EQ(reading.getAnnotationBlockAt(1), nullptr);
    ZkGePoint3d point;
    int32_t index = 0;
    ZkDbObjectId system, profile;
    ZkGeVector3d direction;
    EXPECT_EQ(
        reading.getNearestConnector(ZkGePoint3d(2, 0, 0), point, index, system, profile, direction),
        Zkad::eOk);
    EXPECT_EQ(point, ZkGePoint3d(1, 0, 0));
    EXPECT_EQ(index, 1);
    // The block holds a line only: no solid, so the body is the box of the extents.
    Facetmodeler::Body body;
    EXPECT_EQ(reading.buildViewBlockBody(body), Zkad::eOk);
    EXPECT_FALSE(body.isEmpty());
}

// ---------------------------------------------------------------------------------------------
// Re-placement between the joined members

namespace {

ZkDbObjectId addMemberWithConnector(TestDrawing& d, int32_t index, const ZkGePoint3d& at) {
    auto* member = new TevbDbBuildingServiceMember;
    member->getImpForWrite()->addConnector(index, at);
    return d.appendToModelSpace(member);
}

// Joins the part to m1's connector 2 and m2's connector 1.
void joinPart(const ZkDbObjectId& id, const ZkDbObjectId& m1, const ZkDbObjectId& m2) {
    ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForWrite);
    ASSERT_EQ(part->setJoinedMember1(m1, 2), Zkad::eOk);
    ASSERT_EQ(part->setJoinedMember2(m2, 1), Zkad::eOk);
    ASSERT_EQ(part->setJoined(true), Zkad::eOk);
}

} // namespace

TEST_F(MvPartTest, AJoinedPartSitsBetweenItsMembersAndStaysWhenOneIsErased) {
    const ZkDbObjectId m1 = addMemberWithConnector(drawing, 2, ZkGePoint3d(0, 0, 0));
    const ZkDbObjectId m2 = addMemberWithConnector(drawing, 1, ZkGePoint3d(0, 4, 0));
    const ZkDbObjectId id = addPart(addStyle({{{0}}}, {}), ZkGePoint3d(9, 9, 0));
    joinPart(id, m1, m2);
    {
        ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForRead);
        const ZkGeMatrix3d m = part->getImpForRead()->placement();
        EXPECT_EQ(m.getCsOrigin(), ZkGePoint3d(0, 0, 0));
        EXPECT_TRUE(m.getCsXAxis().isEqualTo(ZkGeVector3d(0, 1, 0)));
    }
    {
        ZkDbObjectPointer<ZkDbObject> member(m1, ZkDb::kForWrite);
        ASSERT_EQ(member->erase(true), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForWrite);
    ASSERT_EQ(part->setScale(ZkGeScale3d(2, 2, 2)), Zkad::eOk);
    part.close();
    ZkDbObjectPointer<TevbDbMvPart> moved(id, ZkDb::kForRead);
    ASSERT_TRUE(moved);
    const ZkGeMatrix3d m = moved->getImpForRead()->placement();
    EXPECT_EQ(m.getCsOrigin(), ZkGePoint3d(0, 4, 0));
    EXPECT_TRUE(m.getCsXAxis().isEqualTo(ZkGeVector3d(0, 1, 0)));
}

// A part joined to two members follows them: when member 1 moves, the joint notice lays the
// part between its members again; a part whose joint is cleared stays where it is.
TEST_F(MvPartTest, AJoinedPartFollowsAMovedMember) {
    const ZkDbObjectId m1 = addMemberWithConnector(drawing, 2, ZkGePoint3d(0, 0, 0));
    const ZkDbObjectId m2 = addMemberWithConnector(drawing, 1, ZkGePoint3d(0, 4, 0));
    const ZkDbObjectId id = addPart(addStyle({{{0}}}, {}), ZkGePoint3d(9, 9, 0));
    joinPart(id, m1, m2);
    auto origin = [&] {
        ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForRead);
        return part->getImpForRead()->placement().getCsOrigin();
    };
    auto move = [&](const ZkGePoint3d& to) {
        ZkDbObjectPointer<TevbDbBuildingServiceMember> member(m1, ZkDb::kForWrite);
        member->getImpForWrite()->setLocation(to);
    };
    EXPECT_EQ(origin(), ZkGePoint3d(0, 0, 0));
    move(ZkGePoint3d(3, 0, 0));
    EXPECT_EQ(origin(), ZkGePoint3d(3, 0, 0));
    {
        ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForWrite);
        ASSERT_EQ(part->setJoined(false), Zkad::eOk);
    }
    move(ZkGePoint3d(5, 0, 0));
    EXPECT_EQ(origin(), ZkGePoint3d(3, 0, 0));
}

// Only the part's two joined members count as connected to it, and only while it is joined.
TEST_F(MvPartTest, APartIsConnectedOnlyToItsJoinedMembers) {
    const ZkDbObjectId m1 = addMemberWithConnector(drawing, 2, ZkGePoint3d(0, 0, 0));
    const ZkDbObjectId other = addMemberWithConnector(drawing, 1, ZkGePoint3d(0, 4, 0));
    const ZkDbObjectId id = addPart(addStyle({{{0}}}, {}));
    ZkDbObjectPointer<ZkDbObject> joined(m1, ZkDb::kForRead);
    ZkDbObjectPointer<ZkDbObject> stranger(other, ZkDb::kForRead);
    ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForWrite);
    ASSERT_EQ(part->setJoinedMember1(m1, 2), Zkad::eOk);
    EXPECT_FALSE(part->isConnectedTo(joined.object())); // not joined yet
    ASSERT_EQ(part->setJoined(true), Zkad::eOk);
    EXPECT_TRUE(part->isConnectedTo(joined.object()));
    EXPECT_FALSE(part->isConnectedTo(stranger.object()));
    EXPECT_FALSE(part->isConnectedTo(nullptr));
}

// The listing names the part's style by its display text and description.
TEST_F(MvPartTest, TheListingNamesTheStyle) {
    const ZkDbObjectId style = addStyle({{{0}}}, {ZkGePoint3d(1, 0, 0)});
    {
        ZkDbObjectPointer<TevbDbMvPartStyle> open(style, ZkDb::kForWrite);
        ASSERT_EQ(open->setDisplayName("Damper"), Zkad::eOk);
        ASSERT_EQ(open->setDescription("fire"), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbMvPart> part(addPart(style), ZkDb::kForRead);
    TevListWriter out;
    part->getImpForRead()->list(out);
    EXPECT_NE(std::find(out.lines().begin(), out.lines().end(), "Style: Damper (fire)"),
              out.lines().end());
}

// Only a member that says the stored index names none of its connectors takes the part with it;
// a member whose point query fails for another reason leaves the part where it is.
TEST_F(MvPartTest, APartIsErasedOnlyWhenItsConnectorHasGone) {
    const ZkDbObjectId style = addStyle({{{0}}}, {});
    struct Case {
        const char* what;
        bool bare;     // the member cannot answer the point query at all
        int32_t index; // the joined index; the member has connector 2
        bool erased;
    } cases[] = {{"named connector", false, 2, false},
                 {"connector gone", false, 5, true},
                 {"query fails", true, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ZkDbObjectId member = c.bare
                                        ? drawing.appendToModelSpace(new TevbDbMvPartBase)
                                        : addMemberWithConnector(drawing, 2, ZkGePoint3d(1, 1, 0));
        const ZkDbObjectId id = addPart(style, ZkGePoint3d(7, 7, 0));
        {
            ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForWrite);
            ASSERT_EQ(part->setJoinedMember1(member, static_cast<uint32_t>(c.index)), Zkad::eOk);
            ASSERT_EQ(part->setJoined(true), Zkad::eOk);
        }
        ZkDbObjectPointer<ZkDbObject> part(id, ZkDb::kForRead, true);
        ASSERT_TRUE(part);
        EXPECT_EQ(part->isErased(), c.erased);
    }
}

// The style's catalog field 250 names the part's layer key; without it the part's own key.
TEST_F(MvPartTest, APartLandsOnTheLayerItsStyleNames) {
    const ZkDbObjectId style = addStyle({{{0}}}, {});
    const ZkDbObjectId plain = addPart(style);
    {
        ZkDbObjectPointer<TevbDbMvPartStyle> open(style, ZkDb::kForWrite);
        auto* field = new TevbPartCatalogDataField;
        field->setPropertyId(250);
        field->setStringValue("DUCT");
        ASSERT_EQ(open->getPartCatalogData()->addField(field), Zkad::eOk);
    }
    ZkDbObjectPointer<TevbDbMvPart> part(plain, ZkDb::kForWrite);
    EXPECT_EQ(tevbApplyPartLayerKey(part.object()), Zkad::eOk);
    EXPECT_EQ(part->layer(), "M-Duct");
    EXPECT_EQ(tevbApplyPartLayerKey(nullptr), Zkad::eNoInputObject);
    // A part the style makes takes its own key: the catalog's key is asked for by name only.
    ZkDbObjectPointer<TevbDbMvPartStyle> open(style, ZkDb::kForRead);
    std::unique_ptr<TevbDbMvPart> made(open->createObject());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->layer(), "M-Equipment");
}

// A part style always holds one catalog record: null is refused, the record it holds handed in
// again stays held (and alive), a new record replaces it.
TEST(TevbImpMvPartStyle, ItsCatalogRecordIsNeverNullNorLetGo) {
    TevbImpMvPartStyle style;
    TevbPartCatalogData* held = style.getPartCatalogData();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(style.setPartCatalogData(nullptr), Zkad::eNullObjectPointer);
    EXPECT_EQ(style.setPartCatalogData(held), Zkad::eOk);
    EXPECT_EQ(style.partCatalogData(), held);
    EXPECT_EQ(held->getFieldCount(), 0);
    auto* replacement = new TevbPartCatalogData;
    ASSERT_EQ(style.setPartCatalogData(replacement), Zkad::eOk);
    EXPECT_EQ(style.getPartCatalogData(), replacement);
}

// A style open for read refuses a record and deletes a new one it was given, but never the one
// it holds.
TEST_F(MvPartTest, AStyleOpenForReadKeepsTheRecordItHolds) {
    const ZkDbObjectId id = drawing.addToNamedObjects("HELD", new TevbDbMvPartStyle);
    ZkDbObjectPointer<TevbDbMvPartStyle> style(id, ZkDb::kForRead);
    ASSERT_EQ(style.openStatus(), Zkad::eOk);
    auto* imp = const_cast<TevbImpMvPartStyle*>(style->getImpForRead());
    const TevbPartCatalogData* held = imp->partCatalogData();
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(imp->setPartCatalogData(const_cast<TevbPartCatalogData*>(held)), Zkad::eWasNotOpen);
    EXPECT_EQ(imp->partCatalogData(), held);
    EXPECT_EQ(held->getFieldCount(), 0);
    EXPECT_EQ(imp->setPartCatalogData(new TevbPartCatalogData), Zkad::eWasNotOpen);
    EXPECT_EQ(imp->partCatalogData(), held);
}

// The member-body walks reach a part through the calls its family installed: its box body
// joins a union of members.
TEST_F(MvPartTest, TheMemberWalksTakeAPartsBody) {
    const ZkDbObjectId id = addPart(addStyle({{{0}}}, {}), ZkGePoint3d(10, 0, 0));
    {
        ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForWrite);
        ASSERT_EQ(part->setExtentsMode(2), Zkad::eOk);
        ASSERT_EQ(
            part->setStoredExtents(ZkGeBoundBlock3d(ZkGePoint3d(0, 0, 0), ZkGePoint3d(2, 2, 2))),
            Zkad::eOk);
    }
    Facetmodeler::Body body;
    ASSERT_EQ(tevbUniteMemberBodies(body, 0, {id}, {}, drawing.get()), Zkad::eOk);
    ZkGePoint3d low, high;
    ASSERT_TRUE(body.extents(low, high));
    EXPECT_NEAR(low.x, 10.0, 1e-6);
    EXPECT_NEAR(high.x, 12.0, 1e-6);
}

// A member list that holds a part unites the box of its stored extents, placed, in every mode:
// a part has no end parts, so the end filter does not leave it out.
TEST_F(MvPartTest, AMemberListTakesAPartsSolid) {
    const ZkDbObjectId id = addPart(addStyle({{{0}}}, {}), ZkGePoint3d(10, 0, 0));
    {
        ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForWrite);
        ASSERT_EQ(part->setExtentsMode(1), Zkad::eOk);
        ASSERT_EQ(
            part->setStoredExtents(ZkGeBoundBlock3d(ZkGePoint3d(0, 0, 0), ZkGePoint3d(2, 2, 2))),
            Zkad::eOk);
    }
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        TevbAcisBody solid;
        ASSERT_EQ(tevbAddMemberListBodies(solid, mode, {id}, drawing.get()), Zkad::eOk);
        ZkGeBoundBlock3d box;
        ASSERT_EQ(solid.getBoundingBox(box), Zkad::eOk);
        EXPECT_NEAR(box.getMinPoint().x, 10.0, 1e-6);
        EXPECT_NEAR(box.getMaxPoint().x, 12.0, 1e-6);
    }
}

// A part whose view block holds a 10 x 6 x 4 solid, its base point moved to (10, 10, 0) and its
// view scaled by its own scale 2: the solid the member walks unite (the interference check's)
// and the facet body of its view blocks lie where the part is drawn and boxed, about the
// insertion point, not where the block's contents lie in the block.
TEST_F(MvPartTest, ItsSolidAndFacetBodyLieInItsBoxWithTheBasePointMovedAndTheViewScaled) {
    const ZkDbObjectId block = drawing.addBlock("SOLID");
    BODY* kernelBody = nullptr;
    ASSERT_TRUE(api_solid_block(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 6, 4), kernelBody).ok());
    auto* solid = new ZkDb3dSolid;
    ASSERT_EQ(solid->setBody(kernelBody), Zkad::eOk);
    drawing.appendToBlock(block, solid);
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> record(block, ZkDb::kForWrite);
        ASSERT_TRUE(record);
        ASSERT_EQ(record->setOrigin(ZkGePoint3d(10, 10, 0)), Zkad::eOk);
    }
    auto* style = new TevbDbMvPartStyle;
    auto* view = new TevbMvPartViewDef;
    view->setBlockId(block);
    view->setViewDirection(6, true);
    view->setUsesOwnScale(1);
    view->setScale(ZkGeScale3d(2.0, 2.0, 2.0));
    ASSERT_EQ(style->addViewDef(view), Zkad::eOk);
    const ZkDbObjectId id =
        addPart(drawing.addToNamedObjects("SOLIDSTYLE", style), ZkGePoint3d(100, 50, 0));

    // The part's box: (-20, -20, 0)-(0, -8, 8) about its insertion point.
    ZkGePoint3d min, max;
    {
        ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForRead);
        ZkDbExtents extents;
        ASSERT_EQ(part->getGeomExtents(extents), Zkad::eOk);
        min = extents.minPoint;
        max = extents.maxPoint;
    }
    ASSERT_EQ(min, ZkGePoint3d(80, 30, 0));
    ASSERT_EQ(max, ZkGePoint3d(100, 42, 8));

    TevbAcisBody united;
    ASSERT_EQ(tevbAddMemberListBodies(united, 0, {id}, drawing.get()), Zkad::eOk);
    ZkGeBoundBlock3d box;
    ASSERT_EQ(united.getBoundingBox(box), Zkad::eOk);
    EXPECT_TRUE(box.getMinPoint().isEqualTo(min, ZkGeTol(1e-6, 1e-6)))
        << box.getMinPoint().x << ", " << box.getMinPoint().y << ", " << box.getMinPoint().z;
    EXPECT_TRUE(box.getMaxPoint().isEqualTo(max, ZkGeTol(1e-6, 1e-6)))
        << box.getMaxPoint().x << ", " << box.getMaxPoint().y << ", " << box.getMaxPoint().z;
    EXPECT_NEAR(united.getVolume(), 10 * 6 * 4 * 8.0, 1e-3);

    Facetmodeler::Body facets;
    {
        ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForRead);
        ASSERT_EQ(part->buildViewBlockBody(facets), Zkad::eOk);
    }
    ZkGePoint3d low, high;
    ASSERT_TRUE(facets.extents(low, high));
    EXPECT_TRUE(low.isEqualTo(min, ZkGeTol(1e-6, 1e-6))) << low.x << ", " << low.y << ", " << low.z;
    EXPECT_TRUE(high.isEqualTo(max, ZkGeTol(1e-6, 1e-6)))
        << high.x << ", " << high.y << ", " << high.z;
}

// The two stored boxes are sizes: a conversion that carries a scale scales their four points; a
// change of units that keeps sizes leaves them where they were.
TEST(TevbImpMvPartBase, BoxPointsFollowAConversionOnlyWhenItCarriesAScale) {
    struct Case {
        const char* name;
        bool hasScale;
        double box1High, box2High;
    } cases[] = {{"with a scale", true, 6.0, 4.0}, {"keeping sizes", false, 3.0, 2.0}};
    for (const Case& c : cases) {
        TevbImpMvPartBase imp;
        ASSERT_EQ(imp.setExtentsMode(1), Zkad::eOk);
        ASSERT_EQ(
            imp.setStoredExtents(ZkGeBoundBlock3d(ZkGePoint3d(0, 0, 0), ZkGePoint3d(3, 3, 3))),
            Zkad::eOk);
        ASSERT_EQ(imp.setExtentsMode(2), Zkad::eOk);
        ASSERT_EQ(
            imp.setStoredExtents(ZkGeBoundBlock3d(ZkGePoint3d(1, 1, 1), ZkGePoint3d(2, 2, 2))),
            Zkad::eOk);
        TevScaleData data(2.0);
        data.hasScale = c.hasScale;
        ASSERT_EQ(imp.convertUnits(data), Zkad::eOk) << c.name;
        ZkGeBoundBlock3d block;
        ASSERT_EQ(imp.getStoredExtents(block), Zkad::eOk);
        EXPECT_DOUBLE_EQ(block.getMaxPoint().x, c.box2High) << c.name;
        ASSERT_EQ(imp.setExtentsMode(1), Zkad::eOk);
        ASSERT_EQ(imp.getStoredExtents(block), Zkad::eOk);
        EXPECT_DOUBLE_EQ(block.getMaxPoint().z, c.box1High) << c.name;
    }
}

// The part styles convert their catalog record with the definition: its lengths follow a
// conversion that carries a scale, as every other owned record does.
TEST(TevbImpMvPartStyle, TheCatalogRecordConvertsWithTheStyle) {
    TevbImpMvPartStyle mvPart;
    TevbImpDeviceStyle device;
    TevbImpPanelStyle panel;
    for (TevbImpPartStyleBase* style :
         std::vector<TevbImpPartStyleBase*>{&mvPart, &device, &panel}) {
        SCOPED_TRACE(style->isA()->name());
        auto* length = new TevbPartCatalogDataField;
        length->setPropertyId(600);
        length->setDoubleValue(2.0);
        style->getPartCatalogData()->addField(length);
        ASSERT_EQ(style->convertUnits(TevScaleData(25.4)), Zkad::eOk);
        double v = 0.0;
        ASSERT_EQ(style->getPartCatalogData()->getFieldAt(0)->getDoubleValue(v), Zkad::eOk);
        EXPECT_DOUBLE_EQ(v, 50.8);
    }
}

namespace {

// A generic part at the origin in drawing d whose only view block (a line from the origin to
// (2, 1), its id in line when asked) is scaled by the annotation scale over a reference scale
// of 1.
ZkDbObjectId addAnnotatedPart(TestDrawing& d, ZkDbObjectId* line = nullptr) {
    const ZkDbObjectId block = d.addBlock("ANNOTATED");
    const ZkDbObjectId drawn =
        d.appendToBlock(block, new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(2, 1, 0)));
    if (line) *line = drawn;
    auto* style = new TevbDbMvPartStyle;
    EXPECT_EQ(style->addViewDef(newAnnotationScaledViewOfEveryView(block)), Zkad::eOk);
    const ZkDbObjectId styleId = d.addToNamedObjects("ANNOTATED", style);
    auto* part = new TevbDbMvPart;
    EXPECT_EQ(part->setStyleId(styleId), Zkad::eOk);
    return d.appendToModelSpace(part);
}

ZkGePoint3d extentsMax(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForRead);
    ZkGeBoundBlock3d block;
    EXPECT_EQ(part->getExtents(block), Zkad::eOk);
    return block.getMaxPoint();
}

} // namespace

// The box follows the annotation scale it was made at: a part already measured (and closed, which
// keeps its box) is measured again after its drawing's annotation scale changes, as a new part
// is. The display scale, set apart, plays no part.
TEST(TevbImpMvPartBase, TheBoxFollowsTheAnnotationScaleItWasMadeAt) {
    TestDrawing d;
    ASSERT_EQ(tevSetDrawingScale(d.get(), 3.0), Zkad::eOk);
    ASSERT_EQ(d.db().setAnnotationScale(1.0), Zkad::eOk);
    const ZkDbObjectId id = addAnnotatedPart(d);
    EXPECT_EQ(extentsMax(id), ZkGePoint3d(2, 1, 1));
    EXPECT_EQ(extentsMax(id), ZkGePoint3d(2, 1, 1)); // kept by the close
    ASSERT_EQ(d.db().setAnnotationScale(4.0), Zkad::eOk);
    EXPECT_EQ(extentsMax(id), ZkGePoint3d(8, 4, 1));
    {
        ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForRead);
        ZkGeBoundBlock3d world;
        ASSERT_EQ(part->getWorldExtents(world), Zkad::eOk);
        EXPECT_EQ(world.getMaxPoint(), ZkGePoint3d(8, 4, 1));
    }
    ASSERT_EQ(d.db().setAnnotationScale(1.0), Zkad::eOk);
    EXPECT_EQ(extentsMax(id), ZkGePoint3d(2, 1, 1));
}

// The member index follows what a part's box is made from: after the drawing's annotation
// scale grows the part, and after its view block's line is drawn longer, a box query over the
// part's new area finds it, and one over the area it left does not.
TEST(TevbImpMvPartBase, TheMemberIndexFindsAPartWhereItsScaleOrViewBlockPutsIt) {
    TestDrawing d;
    ASSERT_NE(tevDbManager()->addRecord(d.get()), nullptr);
    TevbDatabaseDataTessaly* data = TessalyServices::instance()->getDatabaseData(d.get());
    ASSERT_NE(data, nullptr);
    data->getMessageObject()->subscribeClasses({TevbDbMvPart::desc()});
    data->getMessageObject()->setGraphTracking(true);
    ASSERT_EQ(d.db().setAnnotationScale(1.0), Zkad::eOk);
    ZkDbObjectId line;
    const ZkDbObjectId id = addAnnotatedPart(d, &line);
    auto foundAt = [&](double x, double y) {
        std::vector<TevObjectPath> paths;
        data->getMemberIndex()->queryBox(ZkGePoint3d(x - 0.1, y - 0.1, 0),
                                         ZkGePoint3d(x + 0.1, y + 0.1, 0.5), paths);
        return std::find(paths.begin(), paths.end(), TevObjectPath(id)) != paths.end();
    };
    EXPECT_TRUE(foundAt(1.5, 0.75));
    EXPECT_FALSE(foundAt(6, 3));
    ASSERT_EQ(d.db().setAnnotationScale(4.0), Zkad::eOk);
    EXPECT_TRUE(foundAt(6, 3)) << "grown by the annotation scale";
    ASSERT_EQ(d.db().setAnnotationScale(1.0), Zkad::eOk);
    EXPECT_FALSE(foundAt(6, 3)) << "the scale set back";
    {
        ZkDbObjectPointer<ZkDbLine> drawn(line, ZkDb::kForWrite);
        ASSERT_TRUE(drawn);
        ASSERT_EQ(drawn->setEndPoint(ZkGePoint3d(6, 3, 0)), Zkad::eOk);
    }
    EXPECT_TRUE(foundAt(5, 2.5)) << "its view block's line drawn longer";
}

// A part in a drawing that is not the working one is measured at its own drawing's annotation
// scale, the scale its drawing draws its view blocks at, whatever the working drawing's is.
TEST(TevbImpMvPartBase, APartOutsideTheWorkingDrawingIsMeasuredAtItsOwnDrawingsScale) {
    TestDrawing working;
    TestDrawing other(false);
    ASSERT_EQ(working.db().setAnnotationScale(4.0), Zkad::eOk);
    ASSERT_EQ(other.db().setAnnotationScale(1.0), Zkad::eOk);
    ASSERT_EQ(tevSetDrawingScale(other.get(), 3.0), Zkad::eOk);
    const ZkDbObjectId id = addAnnotatedPart(other);
    EXPECT_EQ(extentsMax(id), ZkGePoint3d(2, 1, 1));
    ASSERT_EQ(other.db().setAnnotationScale(2.0), Zkad::eOk);
    EXPECT_EQ(extentsMax(id), ZkGePoint3d(4, 2, 1));
}

// The box follows an edit of what it is measured from, made in its own object: a view block's
// line lengthened, then the view's reference scale changed in the style, as a new part is measured.
TEST(TevbImpMvPartBase, TheBoxFollowsItsStyleAndViewBlockEditedInTheirOwnObjects) {
    TestDrawing d;
    ASSERT_EQ(tevSetDrawingScale(d.get(), 3.0), Zkad::eOk);
    const ZkDbObjectId id = addAnnotatedPart(d);
    EXPECT_EQ(extentsMax(id), ZkGePoint3d(2, 1, 1));
    EXPECT_EQ(extentsMax(id), ZkGePoint3d(2, 1, 1)); // kept by the close
    ZkDbObjectId lineId, styleId;
    {
        ZkDbObjectPointer<TevbDbMvPart> part(id, ZkDb::kForRead);
        styleId = part->getStyleId();
        ZkDbObjectPointer<TevbDbMvPartStyle> style(styleId, ZkDb::kForRead);
        ASSERT_TRUE(style);
        const TevbDbMvPartStyle* reading = style.object();
        ZkDbObjectPointer<ZkDbBlockTableRecord> block(reading->getViewDef(0)->getBlockId(),
                                                      ZkDb::kForRead);
        ASSERT_TRUE(block);
        lineId = block->entityIds().front();
    }
    {
        ZkDbObjectPointer<ZkDbLine> line(lineId, ZkDb::kForWrite);
        ASSERT_TRUE(line);
        line->setEndPoint(ZkGePoint3d(6, 3, 0));
    }
    EXPECT_EQ(extentsMax(id), ZkGePoint3d(6, 3, 1));
    EXPECT_EQ(extentsMax(id), ZkGePoint3d(6, 3, 1));
    {
        ZkDbObjectPointer<TevbDbMvPartStyle> style(styleId, ZkDb::kForWrite);
        ASSERT_TRUE(style);
        ASSERT_EQ(style->getViewDef(0)->setReferenceScale(2.0), Zkad::eOk);
    }
    EXPECT_EQ(extentsMax(id), ZkGePoint3d(3, 1.5, 1));
}

} // namespace mvpart_mvpartbase_test
