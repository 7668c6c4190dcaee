#include "runnel45/base/strings.h"
#include "runnel45/definitions/fittingstyle.h"
#include "runnel45/definitions/plumbingsystemdef.h"
#include "runnel45/fitting/schematicpipefitting.h"

#include "../frame/loaded_module.h"
#include "support/currentdrawing.h"
#include "support/drawing.h"
#include "support/filing.h"
#include "support/placements.h"
#include "support/viewdefs.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/definitions/profileshape.h"
#include "tessaly45/frame/services.h"
#include "tevbase/frameworkmanager.h"
#include "tevbase/objectcheck.h"
#include "zk/db/database.h"
#include "zk/db/line.h"
#include "zk/filer/dwgfiler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fitting_fitting_test {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A fitting style with connectors at the points given and, when scaled, one top-view
// definition that scales by the annotation scale.
class RunnelFittingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(runnelLoadedApp(), nullptr); }

    // A fitting style in the drawing given, the fixture's when none is.
    ZkDbObjectId addStyle(const std::string& key, const std::vector<ZkGePoint3d>& connectors,
                          bool scaled, TestDrawing* in = nullptr) {
        auto* style = new TevbDbSchematicPipeFittingStyle;
        style->setTypeCode(301);
        for (const ZkGePoint3d& p : connectors) {
            auto* c = new TevbMvPartConnector;
            c->setPosition(p);
            EXPECT_EQ(style->addConnector(c), Zkad::eOk);
        }
        if (scaled) {
            auto* view = new TevbMvPartViewDef;
            view->setViewDirection(0, true);
            view->setUsesAnnotationScale(1);
            EXPECT_EQ(style->addViewDef(view), Zkad::eOk);
        }
        return (in ? *in : drawing).addToNamedObjects(key, style);
    }
    ZkDbObjectId addFitting(const ZkDbObjectId& style) {
        auto* fitting = new TevbDbSchematicPipeFitting;
        EXPECT_EQ(fitting->setStyleId(style), Zkad::eOk);
        return drawing.appendToModelSpace(fitting);
    }

    // The fitting's layout line (its connector polyline, a line) and, under the connector
    // editing mode, its grips and stretch points: both the line's two ends, start and end.
    void expectLayoutLine(const ZkDbObjectId& id, const ZkGePoint3d& start,
                          const ZkGePoint3d& end) {
        ZkDbObjectPointer<TevbDbSchematicPipeFitting> fitting(id, ZkDb::kForRead);
        ASSERT_TRUE(fitting);
        std::unique_ptr<ZkDbEntity> layout(fitting->getImpForRead()->getConnectorPolyline());
        const auto* line = ZkDbLine::cast(layout.get());
        ASSERT_NE(line, nullptr);
        const ZkGePoint3d a = line->startPoint(), b = line->endPoint();
        EXPECT_TRUE(a.isEqualTo(start)) << a.x << " " << a.y << " " << a.z;
        EXPECT_TRUE(b.isEqualTo(end)) << b.x << " " << b.y << " " << b.z;
        TevEditingModeScope mode(kTevConnectorEditingMode);
        std::vector<ZkGePoint3d> grips, stretch;
        ASSERT_EQ(fitting->getGripPoints(grips), Zkad::eOk);
        ASSERT_EQ(fitting->getStretchPoints(stretch), Zkad::eOk);
        ASSERT_EQ(grips.size(), 2u);
        EXPECT_TRUE(grips[0].isEqualTo(start));
        EXPECT_TRUE(grips[1].isEqualTo(end));
        EXPECT_EQ(stretch, grips);
    }

    TestDrawing drawing;
};

} // namespace

TEST_F(RunnelFittingTest, EndPointsComeFromScaledTopViewsOnly) {
    const std::vector<ZkGePoint3d> ends{{0, 0, 0}, {2, 0, 0}};
    struct Case {
        bool scaled;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        ZkDbObjectId style = addStyle(c.scaled ? "S" : "P", ends, c.scaled);
        ZkDbObjectId id = addFitting(style);
        ZkDbObjectPointer<TevbDbSchematicPipeFitting> fitting(id, ZkDb::kForRead);
        ASSERT_TRUE(fitting);
        const TevbImpSchematicPipeFitting* imp = fitting->getImpForRead();
        std::vector<ZkGePoint3d> points, expected;
        EXPECT_EQ(imp->getEndPoints(points), Zkad::eOk);
        if (c.scaled)
            imp->getConnectorPointsForView(expected, 0);
        else
            imp->TevbImpMvPartBase::getEndPoints(expected);
        EXPECT_EQ(points, expected) << c.scaled;
        ASSERT_EQ(points.size(), 2u);
        // Numbered from 1.
        ZkGePoint3d p;
        for (int32_t index : {0, 3})
            EXPECT_EQ(fitting->getConnectionPoint(index, p), Zkad::eInvalidInput) << index;
        EXPECT_EQ(fitting->getConnectionPoint(2, p), Zkad::eOk);
        EXPECT_EQ(p, points[1]);
    }
}

// The fitting's layout geometry is the line from its location along its X axis, whatever its
// connectors: under the connector editing mode its grips and stretch points are that line's
// two ends.
TEST_F(RunnelFittingTest, ConnectorEditingGripsFollowTheLineAlongTheFittingsXAxis) {
    const ZkDbObjectId id = addFitting(addStyle("S", {{0, 0, 0}, {2, 0, 0}, {1, 1, 0}}, false));
    {
        ZkDbObjectPointer<TevbDbSchematicPipeFitting> fitting(id, ZkDb::kForWrite);
        ASSERT_TRUE(fitting);
        TevbImpSchematicPipeFitting* imp = fitting->getImpForWrite();
        ASSERT_EQ(imp->setLocation(ZkGePoint3d(5, 2, 0)), Zkad::eOk);
        ASSERT_EQ(imp->setRotation(kPi / 2), Zkad::eOk);
    }
    expectLayoutLine(id, {5, 2, 0}, {5, 3, 0});
}

// The layout line runs from the fitting's location along the X axis of its placement and is as
// long as the placement's X scale: a tee scaled by 2 as a whole answers (0,0,0)-(2,0,0), and the
// same tee carried anywhere answers that line carried there; the tee of the drawing below (at
// (5000,3000,0), its normal -Z, turned 0.7, scaled by 2 about its location) answers the line 2
// long from its location along (-cos 0.7, sin 0.7). The part's own 3D scale sizes its connectors
// and view blocks within the placement and leaves the line as it is; neither the annotation
// scale (4) nor the display scale (7) sizes it. The connector-editing grips are the line's ends.
TEST_F(RunnelFittingTest, TheLayoutLineIsThePlacementsXAxisAsLongAsItsXScale) {
    drawing.db().setAnnotationScale(4.0);
    ASSERT_EQ(tevSetDrawingScale(drawing.get(), 7.0), Zkad::eOk);
    const ZkDbObjectId style = addStyle("TEE", {{-2, 0, 0}, {2, 0, 0}, {0, 2, 0}}, true);
    // A tee with its own 3D scale, placed by place(imp), then scaled by 2 about its location.
    auto tee = [&](const ZkGeScale3d& own,
                   const std::function<void(TevbImpSchematicPipeFitting&)>& place) {
        const ZkDbObjectId id = addFitting(style);
        ZkDbObjectPointer<TevbDbSchematicPipeFitting> fitting(id, ZkDb::kForWrite);
        TevbImpSchematicPipeFitting* imp = fitting->getImpForWrite();
        EXPECT_EQ(imp->setScale(own), Zkad::eOk);
        place(*imp);
        EXPECT_EQ(fitting->transformBy(ZkGeMatrix3d::scaling(2.0, imp->location())), Zkad::eOk);
        return id;
    };
    const auto atOrigin = [](TevbImpSchematicPipeFitting&) {};
    for (const ZkGeScale3d& own : {ZkGeScale3d(1, 1, 1), ZkGeScale3d(2, 3, 1)}) {
        SCOPED_TRACE("own scale x " + std::to_string(own.sx));
        const ZkDbObjectId canonical = tee(own, atOrigin);
        // The reference: the scaled tee's line is 2 long, not the unit line of an unscaled tee.
        {
            ZkDbObjectPointer<TevbDbSchematicPipeFitting> fitting(canonical, ZkDb::kForRead);
            ASSERT_NEAR(fitting->getImpForRead()->placement().getCsXAxis().length(), 2.0, 1e-12);
        }
        expectLayoutLine(canonical, {0, 0, 0}, {2, 0, 0});
        for (const Placement& p : placements()) {
            SCOPED_TRACE(p.name);
            const ZkDbObjectId id = tee(own, atOrigin);
            {
                ZkDbObjectPointer<TevbDbSchematicPipeFitting> fitting(id, ZkDb::kForWrite);
                ASSERT_EQ(fitting->transformBy(p.xform), Zkad::eOk);
            }
            expectLayoutLine(id, p.xform * ZkGePoint3d(0, 0, 0), p.xform * ZkGePoint3d(2, 0, 0));
        }
        const ZkDbObjectId far = tee(own, [](TevbImpSchematicPipeFitting& imp) {
            EXPECT_EQ(imp.setLocation({5000, 3000, 0}), Zkad::eOk);
            EXPECT_EQ(imp.setNormal({0, 0, -1}), Zkad::eOk);
            EXPECT_EQ(imp.setRotation(0.7), Zkad::eOk);
        });
        expectLayoutLine(far, {5000, 3000, 0},
                         {5000 - 2 * std::cos(0.7), 3000 + 2 * std::sin(0.7), 0});
    }
}

TEST_F(RunnelFittingTest, ExtentsAreNeverFlatAndStayCachedUntilStale) {
    ZkDbObjectId style = addStyle("S", {{0, 0, 0}, {2, 0, 0}}, false);
    ZkDbObjectId id = addFitting(style);
    ZkDbObjectPointer<TevbDbSchematicPipeFitting> fitting(id, ZkDb::kForWrite);
    ASSERT_TRUE(fitting);
    TevbImpSchematicPipeFitting* imp = fitting->getImpForWrite();
    ZkGeBoundBlock3d box;
    ASSERT_EQ(imp->getExtents(box), Zkad::eOk);
    ZkGePoint3d min, max;
    box.getMinMaxPoints(min, max);
    EXPECT_NEAR(max.x - min.x, 2.0, 1e-9);
    EXPECT_GE(max.y - min.y, 1.0 - 1e-9);
    EXPECT_GE(max.z - min.z, 1.0 - 1e-9);
    ASSERT_EQ(imp->updateExtents(), Zkad::eOk);
    EXPECT_FALSE(imp->isFittingExtentsStale());
    // The same style again changes nothing; units conversion makes the box stale.
    EXPECT_EQ(fitting->setStyleId(style), Zkad::eOk);
    EXPECT_FALSE(imp->isFittingExtentsStale());
    EXPECT_EQ(imp->convertUnits(TevScaleData(2.0)), Zkad::eOk);
    EXPECT_TRUE(imp->isFittingExtentsStale());
}

TEST_F(RunnelFittingTest, ConversionScalesLengthOrPartByTheFlag) {
    ZkDbObjectId id = addFitting(addStyle("S", {{0, 0, 0}}, false));
    ZkDbObjectPointer<TevbDbSchematicPipeFitting> fitting(id, ZkDb::kForWrite);
    TevbImpSchematicPipeFitting* imp = fitting->getImpForWrite();
    ASSERT_NE(imp, nullptr);
    fitting->setLengthValue(3.0);
    TevScaleData flagged(2.0);
    EXPECT_EQ(imp->convertUnits(flagged), Zkad::eOk);
    EXPECT_EQ(fitting->getLengthValue(), 6.0);
    EXPECT_EQ(imp->getScale().sx, 1.0);
    TevScaleData plain(2.0);
    plain.hasScale = false;
    EXPECT_EQ(imp->convertUnits(plain), Zkad::eOk);
    EXPECT_EQ(fitting->getLengthValue(), 6.0);
    EXPECT_EQ(imp->getScale().sx, 2.0);
}

TEST_F(RunnelFittingTest, OlderDrawingFilesAloneMarkTheFittingForReanchoring) {
    ZkDbObjectId id = addFitting(addStyle("S", {{0, 0, 0}}, false));
    {
        ZkDbObjectPointer<TevbDbSchematicPipeFitting> fitting(id, ZkDb::kForWrite);
        fitting->setTextValue("WC");
        fitting->setLengthValue(1.5);
    }
    struct Case {
        ZkDb::FilerType type;
        int16_t version;
        bool marked;
    };
    const Case cases[] = {{ZkDb::kFileFiler, 40, true},
                          {ZkDb::kFileFiler, 45, false},
                          {ZkDb::kCopyFiler, 40, false},
                          {ZkDb::kUndoFiler, 40, false}};
    for (const Case& c : cases) {
        TevbImpSchematicPipeFitting imp;
        std::vector<uint8_t> bytes;
        {
            ZkDbObjectPointer<TevbDbSchematicPipeFitting> fitting(id, ZkDb::kForRead);
            ZkDbDwgFiler out(c.type, drawing.get());
            ASSERT_EQ(fitting->getImpForRead()->dwgOutFields(&out), Zkad::eOk);
            bytes = out.bytes();
        }
        // The fitting's own version word is the last one.
        std::vector<size_t> versions = int16ItemsHolding(bytes, 45);
        ASSERT_FALSE(versions.empty());
        ZkDbDwgFiler in(c.type, drawing.get());
        ASSERT_EQ(in.setBytes(withInt16Item(bytes, versions.back(), c.version)), Zkad::eOk);
        ASSERT_EQ(imp.dwgInFields(&in), Zkad::eOk);
        EXPECT_EQ(imp.isLegacyAnchorPending(), c.marked) << c.type << " " << c.version;
        EXPECT_EQ(imp.getLengthValue(), 1.5);
    }
    // The re-anchoring pass clears the mark once.
    ZkDbObjectPointer<TevbDbSchematicPipeFitting> fitting(id, ZkDb::kForWrite);
    EXPECT_EQ(runnelUpdateFittingAnchor(fitting.object(), drawing.get()), Zkad::eOk);
    EXPECT_FALSE(fitting->getImpForWrite()->isLegacyAnchorPending());
    std::string text;
    EXPECT_EQ(fitting->getImpForWrite()->getAnnotationText(text), Zkad::eOk);
    EXPECT_EQ(text, "WC");
}

TEST_F(RunnelFittingTest, DefaultsAndAuditTakeTheDrawingsDefaults) {
    const ZkDbObjectId defaultStyle =
        TevbDictSchematicPipeFittingStyle::getDefaultId(drawing.get());
    const ZkDbObjectId defaultSystem = TevbDictPlumbingSystemDef::getDefaultId(drawing.get());
    ASSERT_FALSE(defaultStyle.isNull());
    ASSERT_FALSE(defaultSystem.isNull());
    {
        // Without a style the drawing's default fitting style.
        ZkDbObjectId id = drawing.appendToModelSpace(new TevbDbSchematicPipeFitting);
        ZkDbObjectPointer<TevbDbSchematicPipeFitting> open(id, ZkDb::kForWrite);
        EXPECT_EQ(open->getImpForWrite()->setObjectDefaults(open.object()), Zkad::eOk);
        EXPECT_EQ(open->getStyleId(), defaultStyle);
    }
    // A style with a connector keeps it; its component gets the default system.
    const ZkDbObjectId style = addStyle("S", {{0, 0, 0}}, false);
    ZkDbObjectId id = addFitting(style);
    ZkDbObjectPointer<TevbDbSchematicPipeFitting> open(id, ZkDb::kForWrite);
    TevbImpSchematicPipeFitting* imp = open->getImpForWrite();
    EXPECT_EQ(imp->setObjectDefaults(open.object()), Zkad::eOk);
    EXPECT_EQ(open->getStyleId(), style);
    ASSERT_GE(open->getConnectionComponentCount(), 1);
    EXPECT_EQ(open->getSystemId(), defaultSystem);
    // A style of another class is reported under the fitting's own name for its style and,
    // when fixing, replaced by the default one.
    imp->TevbImpMvPartBase::setStyleId(defaultSystem);
    TevAuditInfo info(true);
    EXPECT_EQ(imp->audit(&info), Zkad::eOk);
    EXPECT_GE(info.numErrors(), 1);
    EXPECT_EQ(info.numFixes(), 1);
    EXPECT_TRUE(
        std::any_of(info.reports().begin(), info.reports().end(), [](const TevAuditReport& r) {
            return r.message == runnelText(kRunnelFittingStyleName);
        }));
    EXPECT_EQ(open->getStyleId(), defaultStyle);
}

TEST_F(RunnelFittingTest, AnnotationBlocksAreRebuiltOnlyWhenTheStyleReallyChanges) {
    auto styleWithAnnotations = [&](const std::string& key, int count) {
        const ZkDbObjectId style = addStyle(key, {{0, 0, 0}, {2, 0, 0}}, false);
        ZkDbObjectPointer<TevbDbSchematicPipeFittingStyle> open(style, ZkDb::kForWrite);
        for (int i = 0; i < count; ++i) {
            auto* view = new TevbMvPartViewDef;
            view->setBlockId(drawing.addBlock(key + std::to_string(i)));
            view->setIsAnnotation(1);
            EXPECT_EQ(open->addViewDef(view), Zkad::eOk);
        }
        return style;
    };
    const ZkDbObjectId one = styleWithAnnotations("ONE", 1);
    const ZkDbObjectId two = styleWithAnnotations("TWO", 2);
    const ZkDbObjectId id = addFitting(one);
    ZkDbObjectPointer<TevbDbSchematicPipeFitting> fitting(id, ZkDb::kForWrite);
    TevbImpSchematicPipeFitting* imp = fitting->getImpForWrite();
    ASSERT_EQ(imp->getAnnotationBlockCount(), 1);
    const TevbMvPartAnnotationBlock* first = imp->getAnnotationBlockAt(0);
    // The same style again keeps the blocks as they are (a user may have moved them).
    ASSERT_EQ(imp->setStyleId(one), Zkad::eOk);
    ASSERT_EQ(imp->getAnnotationBlockCount(), 1);
    EXPECT_EQ(imp->getAnnotationBlockAt(0), first);
    ASSERT_EQ(imp->setStyleId(two), Zkad::eOk);
    EXPECT_EQ(imp->getAnnotationBlockCount(), 2);
}

// A fitting made from a style of a drawing of annotation scale 2 (outside any drawing, as the
// style makes it), while another drawing (scale 48) is the working one and the services hold no
// drawing, that one, or the style's as current: its tag, centred at (12, 21) under its scale, sits
// there (at (24, 42) when it scales by the annotation scale) once the fitting is in the style's
// drawing, and keeps scale 2.
TEST_F(RunnelFittingTest, ATagIsPlacedAtTheScaleOfTheDrawingTheFittingIsMadeIn) {
    TestDrawing own(false);
    ASSERT_EQ(own.db().setAnnotationScale(2.0), Zkad::eOk);
    ASSERT_EQ(drawing.db().setAnnotationScale(48.0), Zkad::eOk);
    ScopedCurrentDrawing current;
    ASSERT_TRUE(current.usable());
    int n = 0;
    for (bool annotationScaled : {false, true}) {
        const ZkGePoint3d want = annotationScaled ? ZkGePoint3d(24, 42, 0) : ZkGePoint3d(12, 21, 0);
        const std::string key = "TAGGED" + std::to_string(++n);
        const ZkDbObjectId styleId = addStyle(key, {{-1, 0, 0}, {1, 0, 0}}, false, &own);
        {
            const ZkDbObjectId block = own.addBlock(key + "_TAG");
            own.appendToBlock(block, new ZkDbLine({10, 20, 0}, {14, 22, 0}));
            ZkDbObjectPointer<TevbDbSchematicPipeFittingStyle> style(styleId, ZkDb::kForWrite);
            ASSERT_TRUE(style);
            auto* view = new TevbMvPartViewDef;
            view->setBlockId(block);
            view->setIsAnnotation(1);
            view->setUsesAnnotationScale(annotationScaled ? 1 : 0);
            view->setReferenceScale(1.0);
            ASSERT_EQ(style->addViewDef(view), Zkad::eOk);
        }
        for (const DrawingInForce& c : currentDrawingCases(own.get(), drawing.get())) {
            SCOPED_TRACE(std::string(annotationScaled ? "annotation-scaled, " : "") + c.what);
            current.set(c.drawing);
            std::unique_ptr<TevbDbSchematicPipeFitting> made;
            {
                ZkDbObjectPointer<TevbDbSchematicPipeFittingStyle> style(styleId, ZkDb::kForRead);
                ASSERT_TRUE(style);
                made.reset(style->createEntity());
            }
            ASSERT_NE(made, nullptr);
            const ZkDbObjectId id = own.appendToModelSpace(made.release());
            current.set(own.get());
            ZkDbObjectPointer<TevbDbSchematicPipeFitting> fitting(id, ZkDb::kForRead);
            ASSERT_TRUE(fitting);
            const TevbMvPartAnnotationBlock* tag =
                fitting->getImpForRead()->getAnnotationBlockAt(0);
            ASSERT_NE(tag, nullptr);
            EXPECT_TRUE(tag->getPosition().isEqualTo(want))
                << tag->getPosition().x << ", " << tag->getPosition().y;
            EXPECT_EQ(tag->getStoredAnnotationScale(), 2.0);
        }
    }
}

// A style makes new fittings of itself, outside any drawing, on the layer of their layer key.
TEST_F(RunnelFittingTest, AStyleMakesNewFittingsOfItself) {
    const ZkDbObjectId styleId = addStyle("ELBOW", {{-1, 0, 0}, {1, 0, 0}}, false);
    ZkDbObjectPointer<TevbDbSchematicPipeFittingStyle> style(styleId, ZkDb::kForRead);
    std::unique_ptr<TevbDbSchematicPipeFitting> fitting(style->createEntity());
    ASSERT_NE(fitting, nullptr);
    EXPECT_TRUE(fitting->objectId().isNull());
    EXPECT_EQ(fitting->getStyleId(), styleId);
    EXPECT_FALSE(fitting->layer().empty());
}

// A fitting takes its defaults in the style's drawing, or in its own, never in the drawing the
// user works in: a style of another drawing gives its new fitting that drawing's default system,
// and a fitting in no drawing keeps its null style and system.
TEST_F(RunnelFittingTest, DefaultsComeFromTheStylesDrawingAndNeverFromTheWorkingOne) {
    TestDrawing other(false);
    const ZkDbObjectId styleId = addStyle("ELBOW", {{-1, 0, 0}, {1, 0, 0}}, false, &other);
    auto workingDictionaries = [&] {
        return !TevbDictPlumbingSystemDef(drawing.get()).dictionaryId().isNull() ||
               !TevbDictSchematicPipeFittingStyle(drawing.get()).dictionaryId().isNull();
    };
    {
        ZkDbObjectPointer<TevbDbSchematicPipeFittingStyle> style(styleId, ZkDb::kForRead);
        std::unique_ptr<TevbDbSchematicPipeFitting> fitting(style->createEntity());
        ASSERT_NE(fitting, nullptr);
        EXPECT_EQ(fitting->getStyleId(), styleId);
        EXPECT_EQ(fitting->getSystemId(), TevbDictPlumbingSystemDef::getDefaultId(other.get()));
        EXPECT_EQ(fitting->getSystemId().database(), other.get());
        // The style was set before the defaults: the drawing keeps no default fitting style.
        EXPECT_FALSE(TevbDictSchematicPipeFittingStyle(other.get()).has("Standard"));
    }
    EXPECT_FALSE(workingDictionaries());

    TevbDbSchematicPipeFitting loose;
    EXPECT_EQ(loose.setObjectDefaults(), Zkad::eOk);
    EXPECT_TRUE(loose.getStyleId().isNull());
    EXPECT_TRUE(loose.getSystemId().isNull());
    EXPECT_FALSE(workingDictionaries());
}

// The length lists in the base listing's default form; the system by its handle's text.
TEST_F(RunnelFittingTest, ListingShowsTheLengthInTheDefaultFormAndTheSystemsHandle) {
    const ZkDbObjectId system = TevbDictPlumbingSystemDef::getDefaultId(drawing.get());
    ZkDbObjectPointer<TevbDbSchematicPipeFitting> open(
        addFitting(addStyle("ELBOW", {{-1, 0, 0}, {1, 0, 0}}, false)), ZkDb::kForWrite);
    ASSERT_TRUE(open);
    open->setLengthValue(1234.5678);
    ASSERT_EQ(open->getImpForWrite()->setSystemId(system), Zkad::eOk);
    TevListWriter out;
    open->getImpForRead()->list(out);
    const auto& lines = out.lines();
    for (const std::string& line :
         {std::string("Length: 1234.5678"), "System: " + system.asString()})
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
}

// A changed profile definition reaches the fitting styles whose connectors name it through
// the drawing's reference index; a style naming another profile is not told.
TEST_F(RunnelFittingTest, AChangedProfileMarksTheStylesNamingIt) {
    // The drawing's events reach the notices, as in a drawing the module set up.
    ASSERT_NE(TessalyServices::instance()->getDatabaseData(drawing.get()), nullptr);
    TevbDictProfileDef dict(drawing.get());
    auto addDef = [&](const char* name) {
        auto* def = new TevbDbProfileDef;
        ZkDbObjectId id;
        EXPECT_EQ(dict.add(name, def, id), Zkad::eOk);
        std::unique_ptr<TevProfile> shape = tevbMakeProfileShape(6, 3, 1);
        EXPECT_EQ(def->setProfile(shape.get()), Zkad::eOk);
        def->close();
        return id;
    };
    const ZkDbObjectId named = addDef("Named"), other = addDef("Other");
    auto styleNaming = [&](const char* key, const ZkDbObjectId& profile) {
        auto* style = new TevbDbSchematicPipeFittingStyle;
        auto* c = new TevbMvPartConnector;
        EXPECT_EQ(c->setProfileId(profile), Zkad::eOk);
        EXPECT_EQ(style->addConnector(c), Zkad::eOk);
        return drawing.addToNamedObjects(key, style);
    };
    const ZkDbObjectId told = styleNaming("TOLD", named), untold = styleNaming("UNTOLD", other);
    for (const ZkDbObjectId& id : {told, untold}) {
        ZkDbObjectPointer<ZkDbObject> style(id, ZkDb::kForWrite);
        style->clearModified();
    }
    {
        ZkDbObjectPointer<TevbDbProfileDef> def(named, ZkDb::kForWrite);
        std::unique_ptr<TevProfile> shape = tevbMakeProfileShape(8, 4, 1);
        ASSERT_EQ(def->setProfile(shape.get()), Zkad::eOk);
    }
    ZkDbObjectPointer<ZkDbObject> a(told, ZkDb::kForRead), b(untold, ZkDb::kForRead);
    EXPECT_TRUE(a->isModified());
    EXPECT_FALSE(b->isModified());
}

namespace {

// The fitting's box in the world, x and y, read through a fresh open as the host reads it.
struct Span {
    double minX, maxX, minY, maxY;
};
Span worldBox(const ZkDbObjectId& id) {
    ZkDbObjectPointer<TevbDbSchematicPipeFitting> fitting(id, ZkDb::kForRead);
    ZkDbExtents e;
    EXPECT_TRUE(fitting);
    if (!fitting) return {};
    EXPECT_EQ(fitting->getGeomExtents(e), Zkad::eOk);
    return {e.minPoint.x, e.maxPoint.x, e.minPoint.y, e.maxPoint.y};
}
// The box also holds the marks the connectors are drawn with, 0.0001 long from each end point
// along its direction: a side reaches at most that far past the span of the symbol.
void expectSpan(const Span& got, const Span& want, const char* what) {
    const double mark = 1e-4 + 1e-9;
    EXPECT_NEAR(got.minX, want.minX, mark) << what;
    EXPECT_NEAR(got.maxX, want.maxX, mark) << what;
    EXPECT_NEAR(got.minY, want.minY, mark) << what;
    EXPECT_NEAR(got.maxY, want.maxY, mark) << what;
}

} // namespace

// A tee placed at (10, 10) whose style's connectors are then moved in the style itself: its box
// follows the edited style, as a new tee of that style has it. The annotation and display scales
// are set apart so that the scale the connectors follow shows.
TEST_F(RunnelFittingTest, TheBoxFollowsAnEditOfTheStyleInItsOwnObject) {
    drawing.db().setAnnotationScale(1.0);
    ASSERT_EQ(tevSetDrawingScale(drawing.get(), 3.0), Zkad::eOk);
    const ZkDbObjectId style = addStyle("TEE", {{-2, 0, 0}, {2, 0, 0}, {0, 2, 0}}, true);
    auto teeAt = [&](const ZkGePoint3d& at) {
        const ZkDbObjectId id = addFitting(style);
        ZkDbObjectPointer<TevbDbSchematicPipeFitting> fitting(id, ZkDb::kForWrite);
        EXPECT_EQ(fitting->getImpForWrite()->setLocation(at), Zkad::eOk);
        return id;
    };
    const ZkDbObjectId tee = teeAt({10, 10, 0});
    expectSpan(worldBox(tee), {8, 12, 10, 12}, "as placed");
    {
        ZkDbObjectPointer<TevbDbSchematicPipeFittingStyle> def(style, ZkDb::kForWrite);
        ASSERT_TRUE(def);
        ASSERT_EQ(def->getConnectorCount(), 3);
        ASSERT_EQ(def->getConnectorAt(0)->setPosition({-6, 0, 0}), Zkad::eOk);
        ASSERT_EQ(def->getConnectorAt(1)->setPosition({6, 0, 0}), Zkad::eOk);
    }
    const Span fresh = worldBox(teeAt({10, 10, 0}));
    expectSpan(fresh, {4, 16, 10, 12}, "a new tee of the edited style");
    expectSpan(worldBox(tee), fresh, "the tee placed before the edit");
    // The box is kept again once computed: a second look answers the same.
    expectSpan(worldBox(tee), fresh, "asked again");
}

// A box computed at annotation scale 1 does not survive a change of the drawing's annotation
// scale to 4: the fitting's box is a new fitting's at 4, whatever the display scale.
TEST_F(RunnelFittingTest, TheBoxFollowsTheAnnotationScaleNotTheDisplayScale) {
    drawing.db().setAnnotationScale(1.0);
    ASSERT_EQ(tevSetDrawingScale(drawing.get(), 2.0), Zkad::eOk);
    const ZkDbObjectId style = addStyle("TEE", {{-2, 0, 0}, {2, 0, 0}, {0, 2, 0}}, true);
    const ZkDbObjectId tee = addFitting(style);
    expectSpan(worldBox(tee), {-2, 2, 0, 2}, "at scale 1");
    ASSERT_EQ(drawing.db().setAnnotationScale(4.0), Zkad::eOk);
    const Span fresh = worldBox(addFitting(style));
    expectSpan(fresh, {-8, 8, 0, 8}, "a new tee at scale 4");
    expectSpan(worldBox(tee), fresh, "the tee boxed at scale 1");
    // The display scale sizes nothing of the box.
    ASSERT_EQ(tevSetDrawingScale(drawing.get(), 7.0), Zkad::eOk);
    expectSpan(worldBox(tee), fresh, "after a display-scale change");
}

// After each edit of a boxed fitting (its placement, its scale, its style) and after its undo,
// the fitting's box is a new fitting's of the same placement, scale and style, whether asked in
// the open that made the edit or afterwards.
TEST_F(RunnelFittingTest, AfterEveryEditAndItsUndoAFittingHasANewOnesBox) {
    drawing.db().setAnnotationScale(2.0);
    ASSERT_EQ(tevSetDrawingScale(drawing.get(), 5.0), Zkad::eOk);
    const ZkDbObjectId tee = addStyle("TEE", {{-2, 0, 0}, {2, 0, 0}, {0, 2, 0}}, true);
    const ZkDbObjectId wide = addStyle("WIDE", {{-5, 0, 0}, {5, 0, 0}}, false);
    struct Placing {
        ZkDbObjectId style;
        ZkGePoint3d at;
        double rotation = 0.0;
        double scale = 1.0;
    };
    auto place = [](TevbImpSchematicPipeFitting& imp, const Placing& p) {
        EXPECT_EQ(imp.setStyleId(p.style), Zkad::eOk);
        EXPECT_EQ(imp.setLocation(p.at), Zkad::eOk);
        EXPECT_EQ(imp.setRotation(p.rotation), Zkad::eOk);
        EXPECT_EQ(imp.setScale(ZkGeScale3d(p.scale, p.scale, p.scale)), Zkad::eOk);
    };
    auto newBox = [&](const Placing& p) {
        auto* fresh = new TevbDbSchematicPipeFitting;
        place(*fresh->getImpForWrite(), p);
        const ZkDbObjectId id = drawing.appendToModelSpace(fresh);
        const Span box = worldBox(id);
        ZkDbObjectPointer<ZkDbEntity> gone(id, ZkDb::kForWrite);
        gone->erase();
        return box;
    };
    Placing now{tee, {10, 10, 0}};
    const ZkDbObjectId id = addFitting(tee);
    {
        ZkDbObjectPointer<TevbDbSchematicPipeFitting> f(id, ZkDb::kForWrite);
        place(*f->getImpForWrite(), now);
    }
    worldBox(id);
    const Placing steps[] = {{tee, {30, -5, 0}, 0.0, 1.0},
                             {tee, {30, -5, 0}, kPi / 2, 1.0},
                             {tee, {30, -5, 0}, kPi / 2, 3.0},
                             {wide, {30, -5, 0}, kPi / 2, 3.0}};
    // The new fittings' boxes are had before each edit: a change after the undo would forget
    // what the redo puts back. Each edit is an undo step of its own.
    for (const Placing& next : steps) {
        SCOPED_TRACE(std::to_string(next.rotation) + " " + std::to_string(next.scale));
        const Span before = newBox(now), after = newBox(next);
        drawing.db().setUndoRecording(true);
        {
            ZkDbObjectPointer<TevbDbSchematicPipeFitting> f(id, ZkDb::kForWrite);
            place(*f->getImpForWrite(), next);
            ZkDbExtents inOpen;
            ASSERT_EQ(f->getGeomExtents(inOpen), Zkad::eOk);
            expectSpan({inOpen.minPoint.x, inOpen.maxPoint.x, inOpen.minPoint.y, inOpen.maxPoint.y},
                       after, "in the open");
        }
        expectSpan(worldBox(id), after, "edited");
        ASSERT_EQ(drawing.db().undo(), Zkad::eOk);
        expectSpan(worldBox(id), before, "undone");
        ASSERT_EQ(drawing.db().redo(), Zkad::eOk);
        expectSpan(worldBox(id), after, "redone");
        drawing.db().setUndoRecording(false);
        now = next;
    }
}

// A fitting saved and opened again keeps the box it filed only until what it is made from
// changes: a line of its style's view block moved, or the view's reference scale changed, in
// their own objects, asked before the edit or first after it, gives a new fitting's box.
TEST_F(RunnelFittingTest, AReopenedFittingsBoxFollowsAnEditOfItsViewBlockOrStyle) {
    struct Edit {
        const char* name;
        bool lineMoved; // else the reference scale is set to 2
        Span fresh;
    };
    const Edit edits[] = {{"the view-block line moved to (6, 3)", true, {0, 6, 0, 3}},
                          {"the reference scale set to 2", false, {0, 1, 0, 0.5}}};
    for (const Edit& edit : edits)
        for (bool askedBefore : {true, false}) {
            SCOPED_TRACE(std::string(edit.name) + (askedBefore ? ", asked before" : ""));
            TestDrawing d;
            ASSERT_EQ(d.db().setAnnotationScale(1.0), Zkad::eOk);
            const ZkDbObjectId block = d.addBlock("VIEW");
            const ZkDbObjectId line =
                d.appendToBlock(block, new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(2, 1, 0)));
            auto* style = new TevbDbSchematicPipeFittingStyle;
            ASSERT_EQ(style->addViewDef(newAnnotationScaledViewOfEveryView(block)), Zkad::eOk);
            const ZkDbObjectId styleId = d.addToNamedObjects("STYLE", style);
            auto* fitting = new TevbDbSchematicPipeFitting;
            ASSERT_EQ(fitting->setStyleId(styleId), Zkad::eOk);
            const ZkDbObjectId id = d.appendToModelSpace(fitting);
            expectSpan(worldBox(id), {0, 2, 0, 1}, "as made");
            const ReopenedDrawing reopened = saveAndReopen(d.db());
            ASSERT_EQ(reopened.status, Zkad::eOk);
            const ZkDbObjectId opened = reopened.idOf(id);
            if (askedBefore) expectSpan(worldBox(opened), {0, 2, 0, 1}, "as opened");
            if (edit.lineMoved) {
                ZkDbObjectPointer<ZkDbLine> moved(reopened.idOf(line), ZkDb::kForWrite);
                ASSERT_TRUE(moved);
                moved->setEndPoint(ZkGePoint3d(6, 3, 0));
            } else {
                ZkDbObjectPointer<TevbDbSchematicPipeFittingStyle> def(reopened.idOf(styleId),
                                                                       ZkDb::kForWrite);
                ASSERT_TRUE(def);
                ASSERT_EQ(def->getViewDef(0)->setReferenceScale(2.0), Zkad::eOk);
            }
            auto* fresh = new TevbDbSchematicPipeFitting;
            ASSERT_EQ(fresh->setStyleId(reopened.idOf(styleId)), Zkad::eOk);
            const ZkDbObjectId freshId = testAppendToBlock(reopened.db->modelSpaceId(), fresh);
            expectSpan(worldBox(freshId), edit.fresh, "a new fitting");
            expectSpan(worldBox(opened), edit.fresh, "the fitting opened");
        }
}

// A fitting without a style has no box to make (3), and none after a save and reopen either.
TEST_F(RunnelFittingTest, AFittingWithoutAStyleHasNoBoxAlsoAfterAReopen) {
    auto* fitting = new TevbDbSchematicPipeFitting;
    fitting->getImpForWrite()->setLocation({0, 40, 0});
    const ZkDbObjectId id = drawing.appendToModelSpace(fitting);
    auto status = [](const ZkDbObjectId& of) {
        ZkDbObjectPointer<TevbDbSchematicPipeFitting> f(of, ZkDb::kForRead);
        EXPECT_TRUE(f);
        ZkGeBoundBlock3d block;
        return f ? f->getImpForRead()->getWorldExtents(block) : Zkad::eNullObjectPointer;
    };
    EXPECT_EQ(status(id), Zkad::eInvalidInput);
    const ReopenedDrawing reopened = saveAndReopen(drawing.db());
    ASSERT_EQ(reopened.status, Zkad::eOk);
    EXPECT_EQ(status(reopened.idOf(id)), Zkad::eInvalidInput);
}

} // namespace fitting_fitting_test
