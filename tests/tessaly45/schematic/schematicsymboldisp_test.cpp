// The display of schematic symbols: the properties' components, the isometric block chosen by
// plane and rotation (drawn unturned), the fallback to the part's blocks, connector stubs.

#include "tessaly45/schematic/schematicsymboldisp.h"

#include "tessaly45/base/viewindex.h"
#include "tessaly45/graph/graphfixture.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/schematic/schematicsymbol.h"
#include "support/drawone.h"
#include "support/turnedviews.h"
#include "support/ownedlists.h"
#include "tevbase/filing.h"
#include "tevbase/objectcheck.h"
#include "tevdisplay/dispconfig.h"
#include "tevdisplay/display.h"
#include "tevdisplay/dispprops.h"
#include "tevdisplay/drawcontext.h"
#include "zk/db/dictionary.h"
#include "zk/db/line.h"
#include "zk/db/point.h"
#include "zk/db/symboltable.h"
#include "zk/db/text.h"
#include "zk/gi/recorder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace schematic_schematicsymboldisp_test {

namespace {

constexpr double kDegree = 3.14159265358979323846 / 180.0;

class SchematicSymbolDisplayTest : public GraphDrawingTest {
protected:
    void SetUp() override {
        GraphDrawingTest::SetUp();
        services->getDatabaseData(db.get())->openProcessed = true;
        tevDisplayConfigId(db.get(), true);
        ZkDbObjectPointer<TevDbDisplayConfig> config(tevDisplayConfigId(db.get(), true),
                                                     ZkDb::kForWrite);
        config->configForWrite()->setRepresentation(kTevViewKindPlan, "TevbDbSchematicSymbol",
                                                    "TevbDbDispRepSchematicSymbol");
    }

    // A square block of half size h about its base point.
    ZkDbObjectId square(double h) {
        ZkDbObjectPointer<ZkDbBlockTable> table(db->blockTableId(), ZkDb::kForWrite);
        auto* record = new ZkDbBlockTableRecord;
        record->setName("SQ" + std::to_string(++count_));
        ZkDbObjectId block, id;
        EXPECT_EQ(table->add(block, record), Zkad::eOk);
        const ZkGePoint3d c[] = {{-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}};
        for (int i = 0; i < 4; ++i) {
            auto* line = new ZkDbLine(c[i], c[(i + 1) % 4]);
            record->appendZkDbEntity(id, line);
            line->close();
        }
        record->close();
        blocks_.push_back(block);
        return block;
    }

    // A style with a plain top block of half size 1 and, for each plane given, isometric blocks
    // of half size 10 + index for the view indexes 0, 1, 4 and 5; connectors at x = -1 and 1.
    ZkDbObjectId addStyle(const std::vector<int>& planes) {
        auto* style = new TevbDbSchematicSymbolStyle;
        auto* plain = new TevbMvPartViewDef;
        plain->setBlockId(square(1.0));
        plain->setViewDirection(0, true);
        plain->setAppliesToAllReps(1);
        EXPECT_EQ(style->addViewDef(plain), Zkad::eOk);
        for (int plane : planes)
            for (int index : {0, 1, 4, 5}) {
                auto* view = new TevbMvPartViewDef;
                view->setBlockId(square(10.0 + index));
                view->setViewKind(plane);
                view->setViewDirection(index, true);
                view->setAppliesToAllReps(1);
                EXPECT_EQ(style->addViewDef(view), Zkad::eOk);
            }
        for (double x : {-1.0, 1.0}) {
            auto* c = new TevbMvPartConnector;
            c->setPosition({x, 0, 0});
            c->setDirection({x, 0, 0});
            style->addConnector(c);
        }
        ZkDbObjectPointer<ZkDbDictionary> nod(db->namedObjectsDictionaryId(), ZkDb::kForWrite);
        ZkDbObjectId id;
        nod->setAt("STYLE" + std::to_string(++count_), style, id);
        style->close();
        return id;
    }

    // A symbol at (100,0,0) in model space, or in the block given.
    ZkDbObjectId addSymbol(const ZkDbObjectId& style, int plane, double degrees,
                           const ZkGeScale3d& scale = ZkGeScale3d(1, 1, 1),
                           const ZkDbObjectId& owner = ZkDbObjectId()) {
        auto* symbol = new TevbDbSchematicSymbol;
        TevbImpSchematicSymbol* imp = symbol->getImpForWrite();
        imp->setLocation({100, 0, 0});
        imp->setRotation(degrees * kDegree);
        // The part's own scale: the one its view blocks, connectors and end points follow.
        EXPECT_EQ(imp->setScale(scale), Zkad::eOk);
        imp->setStyleId(style);
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(owner.isNull() ? db->modelSpaceId() : owner,
                                                      ZkDb::kForWrite);
        ZkDbObjectId id;
        EXPECT_EQ(space->appendZkDbEntity(id, symbol), Zkad::eOk);
        if (plane >= 0) {
            EXPECT_EQ(symbol->setIsoPlane(plane), Zkad::eOk);
        }
        symbol->close();
        return id;
    }

    // What the symbol draws in plan; with lineTaken, whether a line drawn after it in the same
    // context is taken; with linetype, that linetype is in force.
    std::vector<ZkGiPrimitive> drawn(const ZkDbObjectId& id, bool* lineTaken = nullptr,
                                     const std::string& linetype = std::string()) {
        OneDraw draw(db.get(), DrawOptions().viewKind(kTevViewKindPlan));
        if (!linetype.empty()) draw.context().pushLinetype(linetype);
        draw.object(id);
        std::vector<ZkGiPrimitive> got = draw.primitives();
        if (lineTaken) {
            draw.context().drawPolyline({ZkGePoint3d(500, 0, 0), ZkGePoint3d(501, 0, 0)});
            *lineTaken = draw.primitives().size() == got.size() + 1;
        }
        return got;
    }
    // The half size of the square drawn about the symbol's location (0 for none).
    double drawnSquare(const ZkDbObjectId& id) {
        double half = 0.0;
        for (const ZkGiPrimitive& p : drawn(id))
            for (const ZkGePoint3d& q : p.worldPoints()) {
                const double dx = q.x - 100.0, dy = q.y;
                // Squares drawn unturned have their corners on the diagonals.
                if (std::fabs(std::fabs(dx) - std::fabs(dy)) < 1e-9 && std::fabs(dx) > half)
                    half = std::fabs(dx);
            }
        return half;
    }

    // The display properties the plan representation draws symbols with, open for write.
    ZkDbObjectId planProps() {
        ZkDbObjectPointer<TevDbDispRep> rep(
            tevRepresentationObjectId(db.get(), TevbDbDispRepSchematicSymbol::desc(), true),
            ZkDb::kForRead);
        EXPECT_TRUE(rep);
        return rep ? tevDefaultDisplayPropsId(db.get(), rep.object(), true) : ZkDbObjectId();
    }
    void setComponent(int index, bool visible, std::int16_t colour = 256,
                      const std::string& linetype = std::string()) {
        ZkDbObjectPointer<TevbDbDispPropsSchematicSymbol> props(planProps(), ZkDb::kForWrite);
        ASSERT_TRUE(props);
        TevDispComp* c = TevImpDispProps::cast(props->imp())->component(index);
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(c->setVisible(visible), Zkad::eOk);
        ASSERT_EQ(c->setColor(colour), Zkad::eOk);
        if (!linetype.empty()) {
            ASSERT_EQ(c->setLinetype(linetype), Zkad::eOk);
        }
    }
    int count_ = 0;
    std::vector<ZkDbObjectId> blocks_; // every square made, in order
};

} // namespace

TEST(SchematicSymbolDisplayProps, HaveThreeFixedAndThirtyViewBlockComponents) {
    TevbDbDispPropsSchematicSymbol props;
    const TevImpDispProps* imp = TevImpDispProps::cast(props.imp());
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(imp->getDisplayComponents().count(), 33);
    EXPECT_EQ(props.getConnectorsComponent(), imp->component(1));
    EXPECT_EQ(props.getViewBlockComponent(0), imp->component(3));
    EXPECT_EQ(props.getViewBlockComponent(29), imp->component(32));
    EXPECT_EQ(props.getViewBlockComponent(30), nullptr);
}

TEST_F(SchematicSymbolDisplayTest, PlaneAndRotationChooseTheIsometricBlockAtTheEdges) {
    const ZkDbObjectId style = addStyle({0, 1, 2});
    struct Case {
        int plane;
        double degrees;
        int index; // view index of the block drawn
    };
    const Case cases[] = {
        {0, 30.0, 0},  {0, 29.9, 5}, {0, 119.9, 0}, {0, 120.0, 4}, {0, 210.0, 1},
        {0, 300.0, 5}, {1, 89.9, 5}, {1, 90.0, 0},  {1, 270.0, 1}, {1, 360.0, 1},
        {2, 60.0, 0},  {2, 59.9, 5}, {2, 240.0, 1}, {0, 45.0, 0},
    };
    for (const Case& c : cases) {
        const ZkDbObjectId id = addSymbol(style, c.plane, c.degrees);
        EXPECT_NEAR(drawnSquare(id), 10.0 + c.index, 1e-9) << c.plane << " at " << c.degrees;
    }
}

// A rotation below 0 or beyond a turn turns the symbol as the angle a turn round does, so it
// shows that angle's face, not the plan one. A symbol placed by two axes (as one joined between
// two connectors is placed again) stores an angle from -half a turn to half a turn.
TEST_F(SchematicSymbolDisplayTest, ARotationOutsideATurnShowsTheFaceOfTheSameDirection) {
    const ZkDbObjectId style = addStyle({0, 1, 2});
    struct Case {
        int plane;
        double degrees; // as stored
        double within;  // the same direction within a turn
    };
    const Case cases[] = {
        {1, -90.0, 270.0},         {1, -179.0, 181.0}, {0, -60.0, 300.0},
        {0, -150.0, 210.0},        {2, -200.0, 160.0}, {1, 450.0, 90.0},
        {0, 720.0 + 130.0, 130.0}, {2, -0.0, 0.0},     {1, -360.0 - 45.0, 315.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "plane " << c.plane << " at " << c.degrees);
        const ZkDbObjectId reference = addSymbol(style, c.plane, c.within);
        const double want = drawnSquare(reference);
        // The reference shows an isometric block: one of 10, 11, 14 and 15.
        ASSERT_GE(want, 10.0);
        const ZkDbObjectId turned = addSymbol(style, c.plane, c.degrees);
        EXPECT_NEAR(drawnSquare(turned), want, 1e-9);
    }
    // Placed by its axes with X along -Y: stored as -90 degrees, shown as 270 (the -Z face).
    const ZkDbObjectId placed = addSymbol(style, 1, 0.0);
    {
        ZkDbObjectPointer<TevbDbSchematicSymbol> symbol(placed, ZkDb::kForWrite);
        TevbImpSchematicSymbol* imp = symbol->getImpForWrite();
        ASSERT_EQ(imp->setCoordSystem(ZkGePoint3d(100, 0, 0), ZkGeVector3d(0, -1, 0),
                                      ZkGeVector3d::kZAxis),
                  Zkad::eOk);
        ASSERT_LT(imp->rotation(), 0.0);
    }
    EXPECT_NEAR(drawnSquare(placed), 10.0 + kTevbViewBottom, 1e-9);
}

TEST_F(SchematicSymbolDisplayTest, WithoutBlocksOfItsPlaneASymbolDrawsLikeAPart) {
    // Isometric blocks for plane 0 only: a symbol in plane 2 falls back to the plain block.
    const ZkDbObjectId style = addStyle({0, 2});
    const ZkDbObjectId plain = addSymbol(style, -1, 0.0);
    EXPECT_NEAR(drawnSquare(plain), 1.0, 1e-9);
    const ZkDbObjectId top = addStyle({0});
    const ZkDbObjectId other = addSymbol(top, 0, 0.0);
    EXPECT_NEAR(drawnSquare(other), 15.0, 1e-9);
}

TEST_F(SchematicSymbolDisplayTest, ConnectorStubsKeepTheirLengthWhateverTheScale) {
    const ZkDbObjectId style = addStyle({});
    const ZkDbObjectId id = addSymbol(style, -1, 0.0, ZkGeScale3d(5, 5, 5));
    std::vector<double> starts;
    for (const ZkGiPrimitive& p : drawn(id)) {
        const std::vector<ZkGePoint3d> pts = p.worldPoints();
        if (pts.size() == 2 && std::fabs(pts[0].distanceTo(pts[1]) -
                                         TevbDbDispRepSchematicSymbol::kStubLength) < 1e-12)
            starts.push_back(pts[0].x);
    }
    // The stubs start at the scaled connector points, 5 either side of the location.
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NEAR(std::fabs(starts[0] - 100.0), 5.0, 1e-9);
    EXPECT_NEAR(std::fabs(starts[1] - 100.0), 5.0, 1e-9);
    EXPECT_NEAR(starts[0] + starts[1], 200.0, 1e-9);
    // The plain block is drawn at the part's scale too.
    EXPECT_NEAR(drawnSquare(id), 5.0, 1e-9);
}

TEST_F(SchematicSymbolDisplayTest,
       AnAnnotationScaledBlockFollowsTheAnnotationScaleNotTheDisplayScale) {
    const ZkDbObjectId style = addStyle({});
    {
        // The plain top block follows the annotation scale, at reference scale 2.
        ZkDbObjectPointer<TevbDbSchematicSymbolStyle> s(style, ZkDb::kForWrite);
        ASSERT_TRUE(s);
        TevbMvPartViewDef* view = s->getViewDef(0);
        ASSERT_NE(view, nullptr);
        view->setUsesAnnotationScale(true);
        ASSERT_EQ(view->setReferenceScale(2.0), Zkad::eOk);
    }
    const ZkDbObjectId id = addSymbol(style, -1, 0.0);
    // The two scales of the drawing set apart: the block is drawn at annotation / reference.
    ASSERT_EQ(tevSetDrawingScale(db.get(), 7.0), Zkad::eOk);
    ASSERT_EQ(db->setAnnotationScale(6.0), Zkad::eOk);
    EXPECT_NEAR(drawnSquare(id), 3.0, 1e-9);
    ASSERT_EQ(db->setAnnotationScale(10.0), Zkad::eOk);
    EXPECT_NEAR(drawnSquare(id), 5.0, 1e-9);
    {
        // Its own scale on top of it.
        ZkDbObjectPointer<TevbDbSchematicSymbolStyle> s(style, ZkDb::kForWrite);
        TevbMvPartViewDef* view = s->getViewDef(0);
        view->setUsesOwnScale(true);
        ASSERT_EQ(view->setScale(ZkGeScale3d(0.5, 0.5, 0.5)), Zkad::eOk);
    }
    EXPECT_NEAR(drawnSquare(id), 2.5, 1e-9);
}

TEST_F(SchematicSymbolDisplayTest, GripsArePartGripsForPlainSymbolsOnly) {
    const ZkDbObjectId style = addStyle({0});
    TevbDbDispRepSchematicSymbol rep;
    struct Case {
        int plane;
        Zkad::ErrorStatus status;
        bool any;
    };
    for (const Case& c : {Case{-1, Zkad::eOk, true}, Case{0, Zkad::eNotApplicable, false}}) {
        const ZkDbObjectId id = addSymbol(style, c.plane, 0.0);
        ZkDbObjectPointer<ZkDbEntity> symbol(id, ZkDb::kForRead);
        std::vector<ZkGePoint3d> grips;
        EXPECT_EQ(rep.getGripPoints(symbol.object(), grips) == Zkad::eOk, c.status == Zkad::eOk)
            << c.plane;
        EXPECT_EQ(!grips.empty(), c.any) << c.plane;
    }
    ZkDbLine line(ZkGePoint3d(0, 0, 0), ZkGePoint3d(1, 0, 0));
    std::vector<ZkGePoint3d> points;
    EXPECT_EQ(rep.getGripPoints(&line, points), Zkad::eWrongObjectType);
    EXPECT_EQ(rep.getStretchPoints(&line, points), Zkad::eWrongObjectType);
    EXPECT_EQ(rep.moveStretchPointsAt(&line, {0}, ZkGeVector3d(1, 0, 0)), Zkad::eWrongObjectType);
}

// A text inside an isometric block keeps reading from left to right when the view definition
// keeps texts readable or horizontal, though the symbol's scale turns the block by a half turn;
// without either rule it is drawn as the block turns it. The text stays at its place in the
// block.
TEST_F(SchematicSymbolDisplayTest, TextsInAnIsometricBlockTurnToStayReadable) {
    struct Case {
        const char* what;
        bool readable;
        bool horizontal;
        ZkGeScale3d scale;
        double degrees; // the drawn text's reading direction in plan
    };
    const Case cases[] = {
        {"readable, half turn by scale", true, false, ZkGeScale3d(-1, -1, 1), 0.0},
        {"horizontal, half turn by scale", false, true, ZkGeScale3d(-1, -1, 1), 0.0},
        {"neither rule, half turn by scale", false, false, ZkGeScale3d(-1, -1, 1), 180.0},
        {"readable, unturned", true, false, ZkGeScale3d(1, 1, 1), 0.0},
    };
    for (const Case& c : cases) {
        // A block with a text 0.5 high starting at (3, 0) and reading along +X.
        ZkDbObjectId block;
        {
            ZkDbObjectPointer<ZkDbBlockTable> table(db->blockTableId(), ZkDb::kForWrite);
            auto* record = new ZkDbBlockTableRecord;
            record->setName("TEXT" + std::to_string(++count_));
            ASSERT_EQ(table->add(block, record), Zkad::eOk);
            ZkDbObjectId id;
            auto* text = new ZkDbText(ZkGePoint3d(3, 0, 0), "V1", 0.5);
            ASSERT_EQ(record->appendZkDbEntity(id, text), Zkad::eOk);
            text->close();
            record->close();
        }
        auto* style = new TevbDbSchematicSymbolStyle;
        auto* view = new TevbMvPartViewDef;
        view->setBlockId(block);
        ASSERT_EQ(view->setViewKind(0), Zkad::eOk);
        for (int index = 0; index < 6; ++index)
            view->setViewDirection(index, true);
        view->setAppliesToAllReps(1);
        view->setUsesAnnotationScale(0);
        ASSERT_EQ(view->setKeepsTextReadable(c.readable ? 1 : 0), Zkad::eOk);
        ASSERT_EQ(view->setKeepsTextHorizontal(c.horizontal ? 1 : 0), Zkad::eOk);
        ASSERT_EQ(style->addViewDef(view), Zkad::eOk);
        ZkDbObjectId styleId;
        {
            ZkDbObjectPointer<ZkDbDictionary> nod(db->namedObjectsDictionaryId(), ZkDb::kForWrite);
            ASSERT_EQ(nod->setAt("TEXTSTYLE" + std::to_string(++count_), style, styleId),
                      Zkad::eOk);
            style->close();
        }
        const ZkDbObjectId id = addSymbol(styleId, 0, 30.0);
        {
            ZkDbObjectPointer<TevbDbSchematicSymbol> symbol(id, ZkDb::kForWrite);
            ASSERT_EQ(symbol->getImpForWrite()->setScale(c.scale), Zkad::eOk);
            ASSERT_EQ(symbol->getImpForRead()->getScale(), c.scale);
        }
        int texts = 0;
        for (const ZkGiPrimitive& p : drawn(id)) {
            if (p.kind != ZkGiPrimitiveKind::kText) continue;
            ++texts;
            ZkGeVector3d dir = p.startVector;
            dir.transformBy(p.transform);
            const double diff = std::remainder(std::atan2(dir.y, dir.x) - c.degrees * kDegree,
                                               2 * 3.14159265358979323846);
            EXPECT_NEAR(diff, 0.0, 1e-9) << c.what;
            // The text's anchor: 3 along the block's (scaled) X axis from the location.
            const ZkGePoint3d anchor = p.worldCenter();
            EXPECT_NEAR(anchor.distanceTo(ZkGePoint3d(100 + 3 * c.scale.sx, 0, 0)), 0.0, 1e-9)
                << c.what << ": " << anchor.x << ", " << anchor.y;
        }
        EXPECT_EQ(texts, 1) << c.what;
    }
}

// The properties file the base level, their own version word 45, then the component list; the
// layout stored before (the list inside the base library's level) still reads.
TEST(SchematicSymbolDisplayProps, TheComponentsFollowTheOwnVersionWordAndTheEarlierLayoutReads) {
    TevbDbDispPropsSchematicSymbol props;
    TevImpDispProps::cast(props.imp())->component(1)->setColor(6);
    ownedlists::expectListsAfterTheOwnLevel<TevbDbDispPropsMvPartBase>(
        props, [] { return std::make_unique<TevbDbDispPropsSchematicSymbol>(); },
        [](ZkDbDwgFiler& f) { f.writeInt16(45); },
        [&props](ZkDbDxfFiler& f) { ASSERT_EQ(tevDxfOutBegin(&f, props.isA()), Zkad::eOk); });
}

// With the connectors component switched off a plain symbol still draws its view block (the
// four lines of its square) and no stubs; the refused bracket is ended, so what is drawn next in
// the same context is taken.
TEST_F(SchematicSymbolDisplayTest, ConnectorsSwitchedOffLeaveTheViewBlockDrawn) {
    const ZkDbObjectId style = addStyle({});
    const ZkDbObjectId id = addSymbol(style, -1, 0.0);
    setComponent(1, false);
    bool lineTaken = false;
    const std::vector<ZkGiPrimitive> got = drawn(id, &lineTaken);
    EXPECT_EQ(got.size(), 4u);
    EXPECT_NEAR(drawnSquare(id), 1.0, 1e-9);
    EXPECT_TRUE(lineTaken);
}

// An isometric symbol whose view-blocks component is switched off (its own block component off
// too) draws no block, and the refused bracket is ended all the same.
TEST_F(SchematicSymbolDisplayTest, AnIsometricSymbolEndsTheRefusedViewBlocksBracket) {
    const ZkDbObjectId style = addStyle({0});
    const ZkDbObjectId id = addSymbol(style, 0, 30.0);
    setComponent(0, false);
    bool lineTaken = false;
    drawn(id, &lineTaken);
    EXPECT_DOUBLE_EQ(drawnSquare(id), 0.0);
    EXPECT_TRUE(lineTaken);
}

// The points of an isometric block are left out (the block takes the symbol's traits by block)
// when the view-blocks component is by block and the block's own component is off, or by block
// with the linetype in force "ByBlock"; with another linetype in force they are drawn.
TEST_F(SchematicSymbolDisplayTest, PointsOfAnIsometricBlockFollowTheSymbolsByBlockRule) {
    const ZkDbObjectId style = addStyle({0});
    // A point in the block of plane 0, view index 0 (half size 10): the second square made.
    {
        ASSERT_GE(blocks_.size(), 5u);
        const ZkDbObjectId block = blocks_[blocks_.size() - 4];
        ZkDbObjectPointer<ZkDbBlockTableRecord> record(block, ZkDb::kForWrite);
        ASSERT_TRUE(record);
        auto* point = new ZkDbPoint(ZkGePoint3d(3, 3, 0));
        ZkDbObjectId id;
        ASSERT_EQ(record->appendZkDbEntity(id, point), Zkad::eOk);
        point->close();
    }
    const ZkDbObjectId id = addSymbol(style, 0, 30.0);
    {
        ZkDbObjectPointer<ZkDbEntity> symbol(id, ZkDb::kForWrite);
        ASSERT_EQ(symbol->setLinetype("ByBlock"), Zkad::eOk);
    }
    // The points drawn with the linetype in force (the symbol's own is by block: it takes it).
    auto points = [&](const std::string& linetype) {
        size_t n = 0;
        // A point draws as a polyline of no length.
        for (const ZkGiPrimitive& p : drawn(id, nullptr, linetype)) {
            const std::vector<ZkGePoint3d> pts = p.worldPoints();
            if (pts.size() == 2 && pts[0].isEqualTo(pts[1])) ++n;
        }
        return n;
    };
    struct Case {
        const char* name;
        bool ownOn;
        std::int16_t ownColour;
        const char* linetype;
        size_t points;
    } cases[] = {
        {"own component off", false, 256, "Continuous", 0u},
        {"own component by block, linetype ByBlock", true, 0, "ByBlock", 0u},
        {"own component by block, linetype Continuous", true, 0, "Continuous", 1u},
        {"own component red", true, 1, "ByBlock", 1u},
    };
    setComponent(0, true, 0);
    // The block drawn is view definition 1 (the first isometric one): component 3 + 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setComponent(4, c.ownOn, c.ownColour);
        EXPECT_EQ(points(c.linetype), c.points);
    }
}

// The display editor lists a view-block component for each view definition the plan
// representation offers, in order; a definition kept for another representation is not offered
// and takes no component. The isometric block drawn is switched by the component listed for it.
TEST_F(SchematicSymbolDisplayTest, AnIsometricBlockFollowsTheComponentListedForIt) {
    // Definition 0 is kept for the model only; 1 is the plain top; 2 to 5 are plane 0's blocks.
    auto* style = new TevbDbSchematicSymbolStyle;
    auto* model = new TevbMvPartViewDef;
    model->setBlockId(square(2.0));
    model->setViewDirection(0, true);
    model->setDisplayRepName("Model");
    model->setName("model");
    ASSERT_EQ(style->addViewDef(model), Zkad::eOk);
    auto* plain = new TevbMvPartViewDef;
    plain->setBlockId(square(1.0));
    plain->setViewDirection(0, true);
    plain->setAppliesToAllReps(1);
    plain->setName("plain");
    ASSERT_EQ(style->addViewDef(plain), Zkad::eOk);
    for (int index : {0, 1, 4, 5}) {
        auto* view = new TevbMvPartViewDef;
        view->setBlockId(square(10.0 + index));
        view->setViewKind(0);
        view->setViewDirection(index, true);
        view->setAppliesToAllReps(1);
        view->setName("iso " + std::to_string(index));
        ASSERT_EQ(style->addViewDef(view), Zkad::eOk);
    }
    ZkDbObjectId styleId;
    {
        ZkDbObjectPointer<ZkDbDictionary> nod(db->namedObjectsDictionaryId(), ZkDb::kForWrite);
        ASSERT_EQ(nod->setAt("LISTED", style, styleId), Zkad::eOk);
        style->close();
    }
    // Plane 0 turned 30 degrees draws the block of view index 0 (half size 10).
    const ZkDbObjectId id = addSymbol(styleId, 0, 30.0);
    ASSERT_DOUBLE_EQ(drawnSquare(id), 10.0);
    // The component the editor lists under that block's definition: 3 + its place among the
    // definitions the plan representation is offered (as the listing numbers them).
    int listedIndex = -1;
    {
        ZkDbObjectPointer<TevbDbMvPartBaseDef> s(styleId, ZkDb::kForRead);
        TevbViewBlockMap offered;
        ASSERT_EQ(s->collectRepViewBlocks(tevStandardDisplayName(kTevViewKindPlan), offered),
                  Zkad::eOk);
        // The model's definition is not offered: the k-th entry is definition k + 1.
        ASSERT_EQ(offered.size(), 5u);
        ASSERT_EQ(offered.begin()->first, 1);
        int k = 0;
        for (const auto& entry : offered) {
            if (entry.first == 2) listedIndex = 3 + k;
            ++k;
        }
    }
    ASSERT_EQ(listedIndex, 4);
    // The block's lines take the colour of the component they are drawn in (by block).
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> block(blocks_[2], ZkDb::kForRead);
        ASSERT_TRUE(block);
        for (const ZkDbObjectId& line : block->entityIds()) {
            ZkDbObjectPointer<ZkDbEntity> e(line, ZkDb::kForWrite);
            ASSERT_EQ(e->setColorIndex(0), Zkad::eOk);
        }
    }
    // The colours the block's lines (half size 10) are drawn in.
    auto colours = [&] {
        std::set<int> seen;
        for (const ZkGiPrimitive& p : drawn(id))
            for (const ZkGePoint3d& q : p.worldPoints())
                if (std::fabs(std::fabs(q.x - 100.0) - 10.0) < 1e-9 &&
                    std::fabs(std::fabs(q.y) - 10.0) < 1e-9)
                    seen.insert(p.traits.color);
        return seen;
    };
    setComponent(0, true, 0);
    struct Case {
        const char* name;
        std::int16_t listed, next; // the colours of the listed component and the one after it
    } cases[] = {{"green, blue", 3, 5}, {"blue, green", 5, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setComponent(listedIndex, true, c.listed);
        setComponent(listedIndex + 1, true, c.next);
        EXPECT_EQ(colours(), std::set<int>{c.listed});
    }
}

// A symbol drawn like a part (no isometric plane), seen through block references moved, turned,
// tilted and mirrored, from five directions: it draws what the same symbol placed in model space
// with the reference's transform draws. Its style has a block for the view from its +X side only,
// so the view must be classified in the symbol's own axes to choose as the placed one does. Its
// connector stubs leave their ends as the symbol is turned.
TEST_F(SchematicSymbolDisplayTest, ASymbolThroughTurnedReferencesDrawsAsPlacedInModelSpace) {
    const ZkDbObjectId style = addStyle({});
    {
        ZkDbObjectPointer<TevbDbSchematicSymbolStyle> open(style, ZkDb::kForWrite);
        auto* side = new TevbMvPartViewDef;
        side->setBlockId(square(3.0));
        side->setViewDirection(5, true);
        side->setAppliesToAllReps(1);
        ASSERT_EQ(open->addViewDef(side), Zkad::eOk);
    }
    ZkDbObjectId block;
    ASSERT_EQ(zkdbCreateBlock(db.get(), "TURNED SYMBOL", ZkGePoint3d::kOrigin, block), Zkad::eOk);
    addSymbol(style, -1, 20.0, ZkGeScale3d(1, 1, 1), block);
    expectTurnedReferencesDrawAsPlacedCopies(db.get(), block,
                                             DrawOptions().viewKind(kTevViewKindPlan));
}

} // namespace schematic_schematicsymboldisp_test
