#include "tessaly45/schematic/schematicsymbol.h"
#include "support/currentdrawing.h"

#include "support/drawing.h"
#include "support/filing.h"
#include "tessaly45/anchor/anchors.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/frame/lifecycle.h"
#include "tessaly45/geometry/curve.h"
#include "tessaly45/definitions/blockviewdef.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/mvpart/symboltrim.h"
#include "tessaly45/base/viewindex.h"
#include "zk/db/line.h"
#include "zk/ge/interval.h"
#include "tessaly45/schematic/schematic.h"
#include "tevbase/anchor.h"
#include "tevbase/impobj.h"
#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"
#include "zk/ge/line3d.h"
#include "zk/ge/matrix3d.h"
#include "tevbase/objectcheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace schematic_schematicsymbol_test {

namespace {

struct ViewEntry {
    int32_t kind;      // view kind 0 to 2, -1 for none
    int32_t direction; // view index in the direction mask
    bool annotationScaled = false;
};

class SchematicSymbolTest : public ::testing::Test {
protected:
    // A symbol style with connectors at the points and one view definition per entry.
    // A block of a square 2 x half across about its origin, named name.
    ZkDbObjectId squareBlock(const std::string& name, double half) {
        const ZkDbObjectId block = d.addBlock(name);
        const ZkGePoint3d c[] = {
            {-half, -half, 0}, {-half, half, 0}, {half, half, 0}, {half, -half, 0}};
        for (int i = 0; i < 4; ++i)
            d.appendToBlock(block, new ZkDbLine(c[i], c[(i + 1) % 4]));
        return block;
    }

    ZkDbObjectId addStyle(const std::string& key, const std::vector<ViewEntry>& views,
                          const std::vector<ZkGePoint3d>& connectors = {}) {
        auto* style = new TevbDbSchematicSymbolStyle;
        for (const ZkGePoint3d& p : connectors) {
            auto* c = new TevbMvPartConnector;
            c->setPosition(p);
            EXPECT_EQ(style->addConnector(c), Zkad::eOk);
        }
        for (const ViewEntry& v : views) {
            auto* view = new TevbMvPartViewDef;
            if (v.kind >= 0) {
                EXPECT_EQ(view->setViewKind(v.kind), Zkad::eOk);
            }
            view->setViewDirection(v.direction, true);
            view->setUsesAnnotationScale(v.annotationScaled ? 1 : 0);
            EXPECT_EQ(style->addViewDef(view), Zkad::eOk);
        }
        return d.addToNamedObjects(key, style);
    }
    ZkDbObjectId addSymbol(const ZkDbObjectId& style) {
        auto* symbol = new TevbDbSchematicSymbol;
        EXPECT_EQ(symbol->setStyleId(style), Zkad::eOk);
        return d.appendToModelSpace(symbol);
    }

    TestDrawing d;
};

} // namespace

TEST_F(SchematicSymbolTest, PlaneSetsExactlyOneBitAndNeedsAViewOfItsKind) {
    const ZkDbObjectId style = addStyle("LR", {{0, 0}, {2, 0}});
    ZkDbObjectPointer<TevbDbSchematicSymbol> symbol(addSymbol(style), ZkDb::kForWrite);
    int32_t plane = 9;
    EXPECT_FALSE(symbol->isIsometric());
    EXPECT_EQ(symbol->getIsoPlane(plane), Zkad::eNotApplicable);
    EXPECT_EQ(plane, 9);
    ASSERT_EQ(symbol->setIsoPlaneFixed(true), Zkad::eOk);
    ASSERT_EQ(symbol->setIsoPlane(0), Zkad::eOk);
    struct Case {
        int32_t plane;
        Zkad::ErrorStatus status;
        uint32_t flags; // after the call
    };
    const Case cases[] = {
        {1, Zkad::eNotApplicable, 0x9}, // the style has no top view: the plane stays
        {2, Zkad::eOk, 0xC},            // exactly bit 2 of the three; bit 3 stays
        {2, Zkad::eOk, 0xC},            // the same plane again changes nothing
        {5, Zkad::eInvalidInput, 0xC},  // no such plane
        {-1, Zkad::eInvalidInput, 0xC},
        {0, Zkad::eOk, 0x9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(symbol->setIsoPlane(c.plane), c.status) << c.plane;
        EXPECT_EQ(symbol->getSymbolFlags(), c.flags) << c.plane;
    }
    EXPECT_EQ(symbol->getIsoPlane(plane), Zkad::eOk);
    EXPECT_EQ(plane, 0);
    EXPECT_EQ(symbol->clearIsoPlane(), Zkad::eOk);
    EXPECT_EQ(symbol->getSymbolFlags(), 0x8u);
    EXPECT_TRUE(symbol->isIsoPlaneFixed());
    // Without a style: 3.
    TevbDbSchematicSymbol loose;
    EXPECT_EQ(loose.setIsoPlane(0), Zkad::eInvalidInput);
}

TEST_F(SchematicSymbolTest, PlaneFollowsTheNearestPieceUnlessFixed) {
    const ZkDbObjectId style = addStyle("ALL", {{0, 0}, {1, 0}, {2, 0}});
    // Three pieces: along X in the left plane, along Y in the right plane, then one without a
    // plane code.
    auto* line = new TevbDbSchematic;
    const ZkGePoint3d corners[] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {20, 10, 0}};
    for (int i = 0; i < 3; ++i) {
        std::unique_ptr<ZkGeCurve3d> c =
            std::make_unique<ZkGeLineSeg3d>(corners[i], corners[i + 1]);
        ASSERT_EQ(line->appendPieceCurve(c, ZkGeVector3d::kZAxis), Zkad::eOk);
    }
    ASSERT_EQ(line->getImpForWrite()->getPiece(0)->setTypeCode(0), Zkad::eOk);
    ASSERT_EQ(line->getImpForWrite()->getPiece(1)->setTypeCode(2), Zkad::eOk);
    const ZkDbObjectId lineId = d.appendToModelSpace(line);

    struct Case {
        bool fixed;
        ZkGePoint3d to;
        int32_t plane; // after the move, starting in plane 1
    };
    const Case cases[] = {
        {false, {10, 5, 0}, 2},  // on the right-plane piece
        {false, {3, 0, 0}, 0},   // on the left-plane piece
        {false, {15, 10, 0}, 1}, // a piece without a code: the plane stays
        {true, {10, 5, 0}, 1},   // fixed: the plane stays
    };
    for (const Case& c : cases) {
        const ZkDbObjectId id = addSymbol(style);
        {
            auto* anchor = new TevbDbAnchorEntToCurve;
            ASSERT_EQ(anchor->setReferenceId(lineId), Zkad::eOk);
            ZkDbObjectPointer<TevbDbSchematicSymbol> symbol(id, ZkDb::kForWrite);
            ASSERT_EQ(symbol->setAnchor(anchor), Zkad::eOk);
            ASSERT_EQ(symbol->setIsoPlane(1), Zkad::eOk);
            ASSERT_EQ(symbol->setIsoPlaneFixed(c.fixed), Zkad::eOk);
        }
        ZkDbObjectPointer<TevbDbSchematicSymbol> symbol(id, ZkDb::kForWrite);
        EXPECT_EQ(symbol->setLocation(c.to), Zkad::eOk);
        int32_t plane = -1;
        EXPECT_EQ(symbol->getIsoPlane(plane), Zkad::eOk);
        EXPECT_EQ(plane, c.plane) << c.to.x << "," << c.to.y << " fixed " << c.fixed;
    }
}

// A symbol's connector points and box follow the annotation scale of its own drawing, whichever
// drawing the host works in: another one at another scale, or none.
TEST_F(SchematicSymbolTest, ConnectorPointsFollowTheSymbolsOwnDrawingsAnnotationScale) {
    ASSERT_EQ(d.db().setAnnotationScale(2.0), Zkad::eOk);
    const ZkDbObjectId style = addStyle("A", {{-1, 0, true}}, {{-1, 0, 0}, {1, 0, 0}});
    const ZkDbObjectId id = addSymbol(style);
    TestDrawing other(false);
    ASSERT_EQ(other.db().setAnnotationScale(5.0), Zkad::eOk);
    ScopedWorkingDrawing working;
    for (const DrawingInForce& c : workingDrawingCases(d.get(), other.get())) {
        SCOPED_TRACE(c.what);
        working.set(c.drawing);
        ZkDbObjectPointer<TevbDbSchematicSymbol> symbol(id, ZkDb::kForRead);
        const TevbImpSchematicSymbol* imp = symbol->getImpForRead();
        ZkGePoint3d p;
        ASSERT_EQ(imp->getConnectorPoint(2, p), Zkad::eOk);
        EXPECT_TRUE(p.isEqualTo(ZkGePoint3d(2, 0, 0))) << p.x;
        ZkGeBoundBlock3d box;
        ASSERT_EQ(imp->getExtents(box), Zkad::eOk);
        EXPECT_NEAR(box.getMaxPoint().x, 2.0, 1e-9);
    }
}

TEST_F(SchematicSymbolTest, ConnectorPointsAreTheEndPointsCountedFromOne) {
    const ZkDbObjectId style = addStyle("C", {{-1, 0}}, {{-1, 0, 0}, {1, 0, 0}});
    ZkDbObjectPointer<TevbDbSchematicSymbol> symbol(addSymbol(style), ZkDb::kForWrite);
    ASSERT_EQ(symbol->setLocation(ZkGePoint3d(5, 5, 0)), Zkad::eOk);
    const TevbImpSchematicSymbol* imp = symbol->getImpForRead();
    std::vector<ZkGePoint3d> ends;
    ASSERT_EQ(imp->getEndPoints(ends), Zkad::eOk);
    ASSERT_EQ(ends.size(), 2u);
    struct Case {
        int32_t index;
        Zkad::ErrorStatus status;
    };
    for (const Case& c : {Case{1, Zkad::eOk}, Case{2, Zkad::eOk}, Case{3, Zkad::eInvalidInput},
                          Case{0, Zkad::eInvalidInput}}) {
        ZkGePoint3d p(99, 99, 99);
        EXPECT_EQ(imp->getConnectorPoint(c.index, p), c.status) << c.index;
        if (c.status == Zkad::eOk) {
            EXPECT_TRUE(p.isEqualTo(ends[c.index - 1])) << c.index;
        }
    }
    EXPECT_TRUE(ends[0].isEqualTo(ZkGePoint3d(4, 5, 0)));
    // The extents hold the end points and are never flat.
    ZkGeBoundBlock3d box;
    ASSERT_EQ(imp->getWorldExtents(box), Zkad::eOk);
    ZkGePoint3d lo, hi;
    box.getMinMaxPoints(lo, hi);
    EXPECT_LE(lo.x, 4.0 + 1e-9);
    EXPECT_GE(hi.x, 6.0 - 1e-9);
    EXPECT_GT(hi.z - lo.z, 0.5);
}

TEST_F(SchematicSymbolTest, AnnotationBlocksAreRemadeOnlyOnARealStyleChange) {
    auto styleWithAnnotations = [&](const std::string& key, int count) {
        const ZkDbObjectId style = addStyle(key, {{0, 0}}, {{0, 0, 0}});
        ZkDbObjectPointer<TevbDbSchematicSymbolStyle> open(style, ZkDb::kForWrite);
        for (int i = 0; i < count; ++i) {
            auto* view = new TevbMvPartViewDef;
            view->setBlockId(d.addBlock(key + std::to_string(i)));
            view->setIsAnnotation(1);
            EXPECT_EQ(open->addViewDef(view), Zkad::eOk);
        }
        return style;
    };
    const ZkDbObjectId one = styleWithAnnotations("ONE", 1);
    const ZkDbObjectId two = styleWithAnnotations("TWO", 2);
    ZkDbObjectPointer<TevbDbSchematicSymbol> symbol(addSymbol(one), ZkDb::kForWrite);
    TevbImpSchematicSymbol* imp = symbol->getImpForWrite();
    ASSERT_EQ(imp->getAnnotationBlockCount(), 1);
    const TevbMvPartAnnotationBlock* first = imp->getAnnotationBlockAt(0);
    ASSERT_EQ(imp->setStyleId(one), Zkad::eOk);
    ASSERT_EQ(imp->getAnnotationBlockCount(), 1);
    EXPECT_EQ(imp->getAnnotationBlockAt(0), first);
    ASSERT_EQ(imp->setStyleId(two), Zkad::eOk);
    EXPECT_EQ(imp->getAnnotationBlockCount(), 2);
}

TEST_F(SchematicSymbolTest, OldStreamsHaveNoFlagsAndOlderFilesMarkTheAnchor) {
    const ZkDbObjectId id = addSymbol(addStyle("S", {{0, 0}}));
    {
        ZkDbObjectPointer<TevbDbSchematicSymbol> symbol(id, ZkDb::kForWrite);
        ASSERT_EQ(symbol->setIsoPlane(0), Zkad::eOk);
        ASSERT_EQ(symbol->setSystemName("Chilled"), Zkad::eOk);
    }
    struct Case {
        ZkDb::FilerType type;
        int16_t version;
        bool isometric;
        bool marked;
    };
    const Case cases[] = {{ZkDb::kFileFiler, 32, false, true},
                          {ZkDb::kFileFiler, 40, true, true},
                          {ZkDb::kFileFiler, 45, true, false},
                          {ZkDb::kCopyFiler, 40, true, false}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        {
            ZkDbObjectPointer<TevbDbSchematicSymbol> symbol(id, ZkDb::kForRead);
            ZkDbDwgFiler out(c.type, d.get());
            ASSERT_EQ(symbol->getImpForRead()->dwgOutFields(&out), Zkad::eOk);
            bytes = out.bytes();
        }
        // The symbol's own version word is the last one.
        std::vector<size_t> versions = int16ItemsHolding(bytes, 45);
        ASSERT_FALSE(versions.empty());
        TevbImpSchematicSymbol imp;
        ZkDbDwgFiler in(c.type, d.get());
        ASSERT_EQ(in.setBytes(withInt16Item(bytes, versions.back(), c.version)), Zkad::eOk);
        ASSERT_EQ(imp.dwgInFields(&in), Zkad::eOk);
        EXPECT_EQ(imp.isIsometric(), c.isometric) << c.version;
        EXPECT_EQ(imp.isLegacyAnchorPending(), c.marked) << c.type << " " << c.version;
        std::string name;
        imp.getSystemName(name);
        EXPECT_EQ(name, "Chilled");
    }
}

TEST_F(SchematicSymbolTest, PostOpenStepClearsTheAnchorsRotationFlagOnce) {
    const ZkDbObjectId source = addSymbol(addStyle("S", {{0, 0}}));
    std::vector<uint8_t> bytes = dwgBytesOf(source, ZkDb::kFileFiler);
    // The symbol's own version word is the one whose change marks it.
    TevbDbSchematicSymbol* read = nullptr;
    for (size_t at : int16ItemsHolding(bytes, 45)) {
        auto* candidate = new TevbDbSchematicSymbol;
        if (readDwgBytes(*candidate, withInt16Item(bytes, at, 44), ZkDb::kFileFiler, d.get()) ==
                Zkad::eOk &&
            candidate->getImpForRead()->isLegacyAnchorPending()) {
            read = candidate;
            break;
        }
        delete candidate;
    }
    ASSERT_NE(read, nullptr);
    const ZkDbObjectId id = d.appendToModelSpace(read);
    ZkDbObjectId anchorId;
    {
        ZkDbObjectPointer<TevbDbSchematicSymbol> symbol(id, ZkDb::kForWrite);
        ASSERT_EQ(symbol->setAnchor(new TevbDbAnchorEntToBSMember), Zkad::eOk);
        anchorId = symbol->getAnchorId();
    }
    {
        ZkDbObjectPointer<TevbDbAnchorEntToBSMember> anchor(anchorId, ZkDb::kForWrite);
        ASSERT_TRUE(anchor);
        anchor->getImpForWrite()->setFlagBit(kTevbAnchorRotationChanged, true);
    }
    // The frame's pass over an opened drawing: the system from the text, then the anchor.
    ASSERT_TRUE(tevbUpgradeSchematicObject(id, d.get(), true, nullptr));
    {
        ZkDbObjectPointer<TevbDbSchematicSymbol> symbol(id, ZkDb::kForRead);
        EXPECT_FALSE(symbol->getImpForRead()->isLegacyAnchorPending());
        ZkDbObjectPointer<TevbDbAnchorEntToBSMember> anchor(anchorId, ZkDb::kForWrite);
        EXPECT_FALSE(anchor->getImpForRead()->hasFlag(kTevbAnchorRotationChanged));
        // Set again, the flag stays: the step runs once.
        anchor->getImpForWrite()->setFlagBit(kTevbAnchorRotationChanged, true);
    }
    ASSERT_TRUE(tevbUpgradeSchematicObject(id, d.get(), true, nullptr));
    ZkDbObjectPointer<TevbDbAnchorEntToBSMember> anchor(anchorId, ZkDb::kForRead);
    EXPECT_TRUE(anchor->getImpForRead()->hasFlag(kTevbAnchorRotationChanged));
}

// A style without catalog data: defaults, audit, copy and filing take it as an empty record.
TEST_F(SchematicSymbolTest, StyleWithoutCatalogDataReadsAsEmpty) {
    const ZkDbObjectId id = addStyle("BARE", {{0, 0}});
    {
        ZkDbObjectPointer<TevbDbSchematicSymbolStyle> style(id, ZkDb::kForWrite);
        ASSERT_EQ(style->setCode(12), Zkad::eOk);
        ASSERT_EQ(style->getImpForWrite()->setPartCatalogData(nullptr), Zkad::eOk);
        EXPECT_EQ(style->getImpForWrite()->getPartCatalogData(), nullptr);
        EXPECT_EQ(style->getImpForWrite()->setObjectDefaults(style.object()), Zkad::eOk);
        TevAuditInfo info(true);
        EXPECT_EQ(style->getImpForWrite()->audit(&info), Zkad::eOk);
    }
    // Copying a bare style gives a bare style; a style with a record copies into a bare one.
    ZkDbObjectPointer<TevbDbSchematicSymbolStyle> bare(id, ZkDb::kForRead);
    TevbDbSchematicSymbolStyle copy;
    ASSERT_EQ(copy.getImpForWrite()->copyFrom(bare->getImpForRead()), Zkad::eOk);
    EXPECT_EQ(copy.getImpForWrite()->getPartCatalogData(), nullptr);
    EXPECT_EQ(copy.getCode(), 12);
    TevbDbSchematicSymbolStyle full;
    ASSERT_EQ(copy.getImpForWrite()->copyFrom(full.getImpForRead()), Zkad::eOk);
    EXPECT_NE(copy.getImpForWrite()->getPartCatalogData(), nullptr);
    // The bare style files the empty record: it reads back as a style with an empty one.
    EXPECT_TRUE(
        givesBack(dwgRoundTrip(*bare.object(), ZkDb::kCopyFiler), dwgBytes(*bare.object())));
    RoundTrip trip = dwgRoundTrip(*bare.object(), ZkDb::kCopyFiler);
    ASSERT_EQ(trip.status, Zkad::eOk) << trip.failedStep;
    EXPECT_EQ(dxfCopyRoundTrip(*bare.object()).status, Zkad::eOk);
}

TEST_F(SchematicSymbolTest, CategoriesListSymbolStylesOnly) {
    const ZkDbObjectId style = addStyle("S", {{0, 0}});
    auto* category = new TevbDbSchematicSymbolCategoryDef;
    const ZkDbObjectId id = d.addToNamedObjects("CAT", category);
    ZkDbObjectPointer<TevbDbSchematicSymbolCategoryDef> open(id, ZkDb::kForWrite);
    EXPECT_EQ(open->addMember(style), Zkad::eOk);
    EXPECT_EQ(open->addMember(addSymbol(style)), Zkad::eInvalidInput);
}

TEST_F(SchematicSymbolTest, DefaultsAuditAndTheStyleCreatorReachTheDictionaries) {
    const ZkDbObjectId defaultStyle = TevbDictSchematicSymbolStyle(d.get()).getDefaultId();
    const ZkDbObjectId defaultSystem = TevbDictSchematicSystemDef(d.get()).getDefaultId();
    ASSERT_FALSE(defaultStyle.isNull());
    ASSERT_FALSE(defaultSystem.isNull());
    {
        ZkDbObjectId id = d.appendToModelSpace(new TevbDbSchematicSymbol);
        ZkDbObjectPointer<TevbDbSchematicSymbol> open(id, ZkDb::kForWrite);
        EXPECT_EQ(open->getImpForWrite()->setObjectDefaults(open.object()), Zkad::eOk);
        EXPECT_EQ(open->getStyleId(), defaultStyle);
        // A style of another class is reported and, when fixing, replaced by the default.
        open->getImpForWrite()->TevbImpMvPartBase::setStyleId(defaultSystem);
        TevAuditInfo info(true);
        EXPECT_EQ(open->getImpForWrite()->audit(&info), Zkad::eOk);
        EXPECT_GE(info.numErrors(), 1);
        EXPECT_EQ(open->getStyleId(), defaultStyle);
    }
    // The style creator now makes a symbol style in the symbol styles' dictionary.
    auto* view = new TevbMvPartViewDef;
    view->setViewKind(1);
    ASSERT_EQ(tevbCreateSchematicSymbolStyle("Valve", {view}, {}, d.get()), Zkad::eOk);
    TevbDictSchematicSymbolStyle dict(d.get());
    ZkDbObjectId made;
    ASSERT_EQ(dict.getAt("Valve", made), Zkad::eOk);
    ZkDbObjectPointer<TevbDbSchematicSymbolStyle> style(made, ZkDb::kForRead);
    ASSERT_TRUE(style);
    EXPECT_EQ(style->getViewDefCount(), 1);
    std::unique_ptr<TevbDbSchematicSymbol> symbol(style->createObject());
    EXPECT_EQ(symbol->getStyleId(), made);
}

// Lines are trimmed at an isometric symbol's isometric blocks, at a plain symbol's other blocks.
TEST_F(SchematicSymbolTest, TrimmingSeesIsometricSymbols) {
    const ZkDbObjectId style = addStyle("TRIM", {});
    {
        ZkDbObjectPointer<TevbDbSchematicSymbolStyle> open(style, ZkDb::kForWrite);
        auto* plain = new TevbMvPartViewDef;
        plain->setBlockId(squareBlock("SMALL", 1.0));
        plain->setViewDirection(tevbViewIndexOfObject(nullptr, ZkGeMatrix3d()), true);
        ASSERT_EQ(open->addViewDef(plain), Zkad::eOk);
        // The top-plane block shown at rotation 0, also flagged for the plain view.
        auto* iso = new TevbMvPartViewDef;
        iso->setBlockId(squareBlock("LARGE", 3.0));
        iso->setViewKind(1);
        iso->setViewDirection(tevbIsoViewIndex(0.0, 1), true);
        iso->setViewDirection(tevbViewIndexOfObject(nullptr, ZkGeMatrix3d()), true);
        ASSERT_EQ(open->addViewDef(iso), Zkad::eOk);
    }
    struct Case {
        bool isometric;
        double cutAt;
    };
    for (const Case& c : {Case{false, -1.0}, Case{true, -3.0}}) {
        const ZkDbObjectId id = addSymbol(style);
        if (c.isometric) {
            ZkDbObjectPointer<TevbDbSchematicSymbol> symbol(id, ZkDb::kForWrite);
            ASSERT_EQ(symbol->setIsoPlane(1), Zkad::eOk);
        }
        ZkGeLineSeg3d line(ZkGePoint3d(-10, 0, 0), ZkGePoint3d(0, 0, 0));
        ZkGeInterval range;
        line.getInterval(range);
        const double end = range.upperBound();
        ASSERT_EQ(tevbTrimCurveAtSymbolBox(&line, &end, ZkGeMatrix3d(), nullptr, &id,
                                           ZkGeScale3d(1, 1, 1), false),
                  Zkad::eOk);
        EXPECT_NEAR(line.endPoint().x, c.cutAt, 1e-9) << c.isometric;
    }
}

// The trim takes the isometric block of the face the symbol's direction shows: a rotation below
// 0 or beyond a turn is the angle a turn round.
TEST_F(SchematicSymbolTest, TrimmingTakesTheIsometricBlockOfTheRotationATurnRound) {
    const ZkDbObjectId style = addStyle("TURNS", {});
    {
        ZkDbObjectPointer<TevbDbSchematicSymbolStyle> open(style, ZkDb::kForWrite);
        auto* plain = new TevbMvPartViewDef;
        plain->setBlockId(squareBlock("PLAIN", 1.0));
        plain->setViewDirection(tevbViewIndexOfObject(nullptr, ZkGeMatrix3d()), true);
        ASSERT_EQ(open->addViewDef(plain), Zkad::eOk);
        // The top-plane block of the -Z face only: shown from 270 to 360 degrees.
        auto* iso = new TevbMvPartViewDef;
        iso->setBlockId(squareBlock("BOTTOM", 3.0));
        iso->setViewKind(1);
        iso->setViewDirection(kTevbViewBottom, true);
        ASSERT_EQ(open->addViewDef(iso), Zkad::eOk);
    }
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    struct Case {
        double degrees;
        double cutAt;
    };
    // 300 degrees is the reference: it shows the -Z face.
    for (const Case& c : {Case{300.0, -3.0}, Case{-60.0, -3.0}, Case{-90.0, -3.0},
                          Case{660.0, -3.0}, Case{-300.0, -1.0}}) {
        SCOPED_TRACE(c.degrees);
        const ZkDbObjectId id = addSymbol(style);
        {
            ZkDbObjectPointer<TevbDbSchematicSymbol> symbol(id, ZkDb::kForWrite);
            ASSERT_EQ(symbol->setIsoPlane(1), Zkad::eOk);
            ASSERT_EQ(symbol->getImpForWrite()->setRotation(c.degrees * kDegree), Zkad::eOk);
        }
        ZkGeLineSeg3d line(ZkGePoint3d(-10, 0, 0), ZkGePoint3d(0, 0, 0));
        ZkGeInterval range;
        line.getInterval(range);
        const double end = range.upperBound();
        ASSERT_EQ(tevbTrimCurveAtSymbolBox(&line, &end, ZkGeMatrix3d(), nullptr, &id,
                                           ZkGeScale3d(1, 1, 1), false),
                  Zkad::eOk);
        EXPECT_NEAR(line.endPoint().x, c.cutAt, 1e-9);
    }
}

// A symbol turned onto a sector's bound by transformBy (210 degrees on plane 0, 240 on plane 2)
// at the origin and far from it: its rotation comes out a unit of the last place below the
// bound, and the trim takes the block of the face the bound shows, as for the symbol whose
// rotation is set to the bound.
TEST_F(SchematicSymbolTest, ASymbolTurnedOntoASectorBoundTrimsByTheBoundsFace) {
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    struct Case {
        int plane;
        double degrees, before; // the bound, and a rotation in the sector below it
    };
    for (const Case& c : {Case{0, 210.0, 200.0}, Case{2, 240.0, 230.0}}) {
        const ZkDbObjectId style = addStyle("BOUND" + std::to_string(c.plane), {});
        {
            ZkDbObjectPointer<TevbDbSchematicSymbolStyle> open(style, ZkDb::kForWrite);
            auto* plain = new TevbMvPartViewDef;
            plain->setBlockId(squareBlock("PLAIN" + std::to_string(c.plane), 1.0));
            plain->setViewDirection(tevbViewIndexOfObject(nullptr, ZkGeMatrix3d()), true);
            ASSERT_EQ(open->addViewDef(plain), Zkad::eOk);
            // The -Z face large, the -X face (the sector below) small.
            const struct {
                int index;
                double half;
            } faces[] = {{kTevbViewBottom, 3.0}, {kTevbViewLeft, 2.0}};
            for (const auto& f : faces) {
                auto* iso = new TevbMvPartViewDef;
                iso->setBlockId(squareBlock(
                    "FACE" + std::to_string(c.plane) + "_" + std::to_string(f.index), f.half));
                iso->setViewKind(c.plane);
                iso->setViewDirection(f.index, true);
                ASSERT_EQ(open->addViewDef(iso), Zkad::eOk);
            }
        }
        for (const ZkGePoint3d at : {ZkGePoint3d(0, 0, 0), ZkGePoint3d(4e5, -2e5, 0)}) {
            SCOPED_TRACE(testing::Message() << "plane " << c.plane << " at " << at.x);
            // Where the line to the symbol is cut: the symbol turned by setting its rotation,
            // or turned from 0 by transformBy.
            auto cutAt = [&](double degrees, bool byTransform) {
                const ZkDbObjectId id = addSymbol(style);
                ZkDbObjectPointer<TevbDbSchematicSymbol> symbol(id, ZkDb::kForWrite);
                EXPECT_EQ(symbol->setIsoPlane(c.plane), Zkad::eOk);
                if (byTransform) {
                    EXPECT_EQ(symbol->transformBy(
                                  ZkGeMatrix3d::translation(at.asVector()) *
                                  ZkGeMatrix3d::rotation(degrees * kDegree, ZkGeVector3d::kZAxis)),
                              Zkad::eOk);
                } else {
                    EXPECT_EQ(symbol->transformBy(ZkGeMatrix3d::translation(at.asVector())),
                              Zkad::eOk);
                    EXPECT_EQ(symbol->getImpForWrite()->setRotation(degrees * kDegree), Zkad::eOk);
                }
                symbol->close();
                ZkGeLineSeg3d line(at + ZkGeVector3d(-10, 0, 0), at);
                ZkGeInterval range;
                line.getInterval(range);
                const double end = range.upperBound();
                // The trim places the symbol's box by the placement it is given: the symbol's
                // location, its turn left to the isometric block.
                EXPECT_EQ(tevbTrimCurveAtSymbolBox(&line, &end,
                                                   ZkGeMatrix3d::translation(at.asVector()),
                                                   nullptr, &id, ZkGeScale3d(1, 1, 1), false),
                          Zkad::eOk);
                return line.endPoint().x - at.x;
            };
            const double reference = cutAt(c.degrees, false);
            ASSERT_GT(std::fabs(reference - cutAt(c.before, false)), 0.1)
                << "the bound's face and the sector's below cut alike";
            EXPECT_NEAR(cutAt(c.degrees, true), reference, 1e-6);
        }
    }
}

TEST_F(SchematicSymbolTest, SymbolRoundTripsThroughDwgAndDxfCopyFilers) {
    const ZkDbObjectId id = addSymbol(addStyle("S", {{0, 0}, {2, 0}}));
    ZkDbObjectPointer<TevbDbSchematicSymbol> symbol(id, ZkDb::kForWrite);
    ASSERT_EQ(symbol->setIsoPlane(2), Zkad::eOk);
    ASSERT_EQ(symbol->setIsoPlaneFixed(true), Zkad::eOk);
    ASSERT_EQ(symbol->setSystemName("Hot water"), Zkad::eOk);
    ASSERT_EQ(symbol->setAnnotation("V-12"), Zkad::eOk);
    const std::vector<uint8_t> expected = dwgBytes(*symbol.object());
    EXPECT_TRUE(givesBack(dwgRoundTrip(*symbol.object(), ZkDb::kCopyFiler), expected));
    // DXF carries no cached extents of the part base: the symbol's own items (version word,
    // texts, flags), the stream's last four, come back as they were.
    const RoundTrip dxf = dxfCopyRoundTrip(*symbol.object());
    ASSERT_EQ(dxf.status, Zkad::eOk) << dxf.failedStep;
    const std::vector<std::string> want = dwgItemTexts(expected);
    const std::vector<std::string> got = dwgItemTexts(dxf.bytes);
    ASSERT_GE(got.size(), 4u);
    ASSERT_EQ(got.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(got.end() - 4, got.end()),
              std::vector<std::string>(want.end() - 4, want.end()));
    std::string text;
    EXPECT_EQ(symbol->getImpForRead()->getAnnotationText(text), Zkad::eOk);
    EXPECT_EQ(text, "V-12");
}

// A symbol takes over another entity's layer, colour, linetype, linetype scale and visibility;
// open for read it refuses (410) and without another entity answers 16, changing nothing.
TEST_F(SchematicSymbolTest, TakesTheCommonSettingsOfAnotherEntity) {
    auto* source = new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(1, 0, 0));
    ASSERT_EQ(source->setLayer("P-VALV"), Zkad::eOk);
    ASSERT_EQ(source->setColorIndex(3), Zkad::eOk);
    ASSERT_EQ(source->setLinetype("HIDDEN"), Zkad::eOk);
    ASSERT_EQ(source->setLinetypeScale(2.5), Zkad::eOk);
    ASSERT_EQ(source->setVisibility(ZkDb::kInvisible), Zkad::eOk);
    const ZkDbObjectId sourceId = d.appendToModelSpace(source);
    const ZkDbObjectId id = addSymbol(addStyle("S", {{0, 0}}));
    ZkDbObjectPointer<ZkDbEntity> other(sourceId, ZkDb::kForRead);
    {
        ZkDbObjectPointer<TevbDbSchematicSymbol> symbol(id, ZkDb::kForRead);
        EXPECT_EQ(symbol->takeSettingsFrom(other.object()), Zkad::eWasNotOpen);
        EXPECT_EQ(symbol->layer(), "0");
    }
    ZkDbObjectPointer<TevbDbSchematicSymbol> symbol(id, ZkDb::kForWrite);
    EXPECT_EQ(symbol->takeSettingsFrom(nullptr), Zkad::eNullObjectId);
    EXPECT_EQ(symbol->layer(), "0");
    ASSERT_EQ(symbol->takeSettingsFrom(other.object()), Zkad::eOk);
    EXPECT_EQ(symbol->layer(), "P-VALV");
    EXPECT_EQ(symbol->colorIndex(), 3);
    EXPECT_EQ(symbol->linetype(), "HIDDEN");
    EXPECT_DOUBLE_EQ(symbol->linetypeScale(), 2.5);
    EXPECT_EQ(symbol->visibility(), ZkDb::kInvisible);
}

// A symbol's box, kept from its last close, against a symbol made afresh: after its style's
// connector is moved in the style itself and after the drawing's annotation scale changes, the
// kept box equals the fresh one.
TEST_F(SchematicSymbolTest, TheKeptBoxFollowsItsStyleAndTheAnnotationScale) {
    const ZkDbObjectId style = addStyle("B", {{-1, 0, true}}, {{-1, 0, 0}, {1, 0, 0}});
    const ZkDbObjectId kept = addSymbol(style);
    auto box = [](const ZkDbObjectId& id) {
        ZkDbObjectPointer<TevbDbSchematicSymbol> symbol(id, ZkDb::kForRead);
        ZkGeBoundBlock3d b;
        EXPECT_EQ(symbol->getImpForRead()->getWorldExtents(b), Zkad::eOk);
        ZkGePoint3d lo, hi;
        b.getMinMaxPoints(lo, hi);
        return std::make_pair(lo, hi);
    };
    box(kept);
    auto expectLikeAFreshSymbol = [&] {
        const auto fresh = box(addSymbol(style));
        const auto old = box(kept);
        EXPECT_TRUE(old.first.isEqualTo(fresh.first));
        EXPECT_TRUE(old.second.isEqualTo(fresh.second));
    };
    {
        SCOPED_TRACE("the style's connector moved");
        {
            ZkDbObjectPointer<TevbDbSchematicSymbolStyle> s(style, ZkDb::kForWrite);
            ASSERT_EQ(s->getConnectorAt(1)->setPosition({3, 0, 0}), Zkad::eOk);
        }
        expectLikeAFreshSymbol();
    }
    {
        SCOPED_TRACE("the annotation scale changed");
        // The display scale set apart: the box follows the annotation scale only.
        ASSERT_EQ(tevSetDrawingScale(&d.db(), 9.0), Zkad::eOk);
        ASSERT_EQ(d.db().setAnnotationScale(4.0), Zkad::eOk);
        expectLikeAFreshSymbol();
    }
}

} // namespace schematic_schematicsymbol_test
