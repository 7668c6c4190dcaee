/*
 * Checks how default connector styles are put on building service members and how a view
 * definition's scale is looked up. Each test builds its objects in a fresh in-memory drawing held
 * by the fixture, files them there, and then works from their object ids. The styling tests open
 * the filed entity for read, pass it to the call under test, and compare its connection components
 * with the default style the drawing's dictionary gives. The scale test needs no entity: it files
 * one style with several view definitions and queries it by representation name.
 */
#include "runnel45/utilities/plumbingutils.h"

#include "runnel45/definitions/fittingstyle.h"
#include "runnel45/fitting/schematicpipefitting.h"

#include "../frame/loaded_module.h"
#include "support/drawing.h"
#include "tessaly45/flex/customfittings.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/definitions/partrecords.h"
#include "tevbase/objectdefaults.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"
#include "zk/ge/line3d.h"

#include <gtest/gtest.h>

namespace utilities_plumbingutils_test {

namespace {

class PlumbingUtilsTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so no test runs without the loaded
    // application.
    void SetUp() override { ASSERT_NE(runnelLoadedApp(), nullptr); }

    // Files a style with two connectors and a fitting that uses it, and returns the fitting's id.
    // The two connectors are why a styled fitting is later expected to have two connection
    // components. The layer is part of the style's name, so "Locked" files "SLocked" and the empty
    // layer files "S", and the two cases do not collide. An empty layer leaves the fitting's layer
    // unset.
    ZkDbObjectId addFitting(const std::string& layer) {
        auto* style = new TevbDbSchematicPipeFittingStyle;
        for (const ZkGePoint3d& p : {ZkGePoint3d(0, 0, 0), ZkGePoint3d(1, 0, 0)}) {
            auto* c = new TevbMvPartConnector;
            c->setPosition(p);
            style->addConnector(c);
        }
        const ZkDbObjectId styleId = drawing.addToNamedObjects("S" + layer, style);
        auto* fitting = new TevbDbSchematicPipeFitting;
        fitting->setStyleId(styleId);
        if (!layer.empty()) fitting->setLayer(layer);
        return drawing.appendToModelSpace(fitting);
    }
    // Returns void because ASSERT_EQ can only be used in a function that does. Call it before
    // adding a fitting that names the layer.
    void addLockedLayer(const std::string& name) {
        ZkDbObjectPointer<ZkDbLayerTable> layers(drawing.db().layerTableId(), ZkDb::kForWrite);
        auto* layer = new ZkDbLayerTableRecord;
        layer->setName(name);
        ZkDbObjectId id;
        ASSERT_EQ(layers->add(id, layer), Zkad::eOk);
        // The record is still open after the add, so the lock is set on it before the close.
        layer->setIsLocked(true);
        layer->close();
    }

    TestDrawing drawing;
};

} // namespace

TEST_F(PlumbingUtilsTest, FittingsGetThePipeConnectorStyleUnlessTheirLayerIsLocked) {
    addLockedLayer("Locked");
    ZkDbObjectId pipeStyle;
    TevbDictConnectorStyle::getDefaultPipeStyle(pipeStyle, drawing.get());
    // If this id were null, a component that never got a style would pass the comparison below.
    ASSERT_FALSE(pipeStyle.isNull());
    struct Case {
        std::string layer;
        Zkad::ErrorStatus want;
        bool styled;
    };
    // The locked row expects a refusal and 0 components; the row with no layer expects success and
    // 2.
    const Case cases[] = {{"Locked", Zkad::eOnLockedLayer, false}, {"", Zkad::eOk, true}};
    for (const Case& c : cases) {
        const ZkDbObjectId id = addFitting(c.layer);
        ZkDbEntity* entity = nullptr;
        ASSERT_EQ(zkdbOpenObject(entity, id, ZkDb::kForRead), Zkad::eOk);
        EXPECT_EQ(tevbApplyDefaultConnectorStyles(entity, drawing.get()), c.want) << c.layer;
        // Refused: still open as it came; done: upgraded in place for the caller.
        EXPECT_EQ(entity->isWriteEnabled(), c.want == Zkad::eOk);
        auto* member = TevbDbBuildingServiceMember::cast(entity);
        ASSERT_NE(member, nullptr);
        // Reads go through a const reference because in the locked case the entity is still open
        // only for read.
        const TevbDbBuildingServiceMember& reading = *member;
        EXPECT_EQ(reading.getConnectionComponentCount(), c.styled ? 2 : 0);
        if (c.styled) {
            const TevbConnectionComponentMember* comp = reading.getConnectionComponent(0);
            ASSERT_NE(comp, nullptr);
            EXPECT_EQ(comp->getStyleId(), pipeStyle);
        }
        // The call used above leaves the entity open whatever its result, so the test closes it,
        // unlike the AndClose form.
        entity->close();
    }
    // A null entity must come back as a status, with nothing to style or close.
    EXPECT_EQ(tevbApplyDefaultConnectorStylesAndClose(nullptr, drawing.get()),
              Zkad::eNullObjectPointer);
}

// Custom fitting styles carry no part-catalog data: the duct family's fittings take the duct
// kind (1), the pipe family's the pipe kind (2), on every connector of a two-line fitting.
TEST_F(PlumbingUtilsTest, CustomFittingsTakeTheConnectorKindOfTheirFamily) {
    struct Case {
        bool duct;
        int32_t kind;
    };
    for (const Case& c : {Case{true, 1}, Case{false, 2}}) {
        TevbDbMultiSegment* fitting = nullptr;
        if (c.duct)
            fitting = new TevbDbDuctCustomFitting;
        else
            fitting = new TevbDbPipeCustomFitting;
        // Three points give two joined segments: i = 0 runs from (0,0,0) to (30,0,0), and i = 1
        // from there to (60,30,0), a 45 degree bend.
        const ZkGePoint3d p[] = {{0, 0, 0}, {30, 0, 0}, {60, 30, 0}};
        for (int32_t i = 0; i < 2; ++i) {
            std::unique_ptr<ZkGeCurve3d> curve = std::make_unique<ZkGeLineSeg3d>(p[i], p[i + 1]);
            ASSERT_EQ(fitting->setSegmentCurve(curve, ZkGeVector3d::kZAxis, i), Zkad::eOk);
        }
        fitting->setDatabaseDefaults(drawing.get());
        tevSetDefaultsIfWritable(fitting, drawing.get());
        // The defaults must have supplied a style before the fitting is filed, since the test sets
        // none itself.
        ASSERT_FALSE(fitting->getStyleId().isNull());
        const ZkDbObjectId id = drawing.appendToModelSpace(fitting);
        ZkDbObjectId expected;
        TevbDictConnectorStyle::getDefaultStyleOfKind(expected, drawing.get(), c.kind);
        ASSERT_FALSE(expected.isNull());
        ZkDbEntity* entity = nullptr;
        ASSERT_EQ(zkdbOpenObject(entity, id, ZkDb::kForRead), Zkad::eOk);
        EXPECT_EQ(tevbApplyDefaultConnectorStylesAndClose(entity, drawing.get()), Zkad::eOk);
        // The call has already closed the entity, so the member is opened again by id to read what
        // was stored.
        ZkDbObjectPointer<TevbDbBuildingServiceMember> member(id, ZkDb::kForRead);
        ASSERT_TRUE(member);
        const TevbDbBuildingServiceMember& reading = *member.object();
        // Both ends, and the component bound to the chain's geometry.
        ASSERT_EQ(reading.getConnectionComponentCount(), 3) << c.duct;
        for (int32_t i = 0; i < reading.getConnectionComponentCount(); ++i) {
            const TevbConnectionComponentMember* comp = reading.getConnectionComponent(i);
            ASSERT_NE(comp, nullptr);
            EXPECT_EQ(comp->getDomain(), c.kind) << c.duct;
            EXPECT_EQ(comp->getStyleId(), expected) << c.duct;
        }
    }
}

// A view definition scales only when it follows the annotation scale; the result is then the given
// scale divided by its reference scale.
TEST_F(PlumbingUtilsTest, ViewDefinitionScaleFindsItsRepresentationIgnoringCase) {
    auto* def = new TevbDbSchematicPipeFittingStyle;
    auto* plain = new TevbMvPartViewDef;
    plain->setDisplayRepName("Plan");
    def->addViewDef(plain);
    auto* annotated = new TevbMvPartViewDef;
    annotated->setDisplayRepName("General");
    annotated->setUsesAnnotationScale(1);
    annotated->setReferenceScale(4.0);
    def->addViewDef(annotated);
    auto* unreferenced = new TevbMvPartViewDef;
    unreferenced->setDisplayRepName("Model");
    unreferenced->setUsesAnnotationScale(1);
    def->addViewDef(unreferenced);
    const ZkDbObjectId id = drawing.addToNamedObjects("D", def);
    struct Case {
        std::string rep;
        double expected;
    };
    // With a scale of 12, "general" matches "General" and gives 12 / 4 = 3. "model" sets no
    // reference scale and gives the full 12. "Plan" does not follow the annotation scale and
    // "Missing" matches nothing, so both give 1.
    const Case cases[] = {{"general", 12.0 / 4.0}, {"GENERAL", 3.0}, {"model", 12.0},
                          {"Plan", 1.0}, {"Missing", 1.0}};
    for (const Case& c : cases) {
        const ZkGeScale3d s = tevbGetViewDefScale(12.0, c.rep, id);
        EXPECT_DOUBLE_EQ(s.sx, c.expected) << c.rep;
        EXPECT_DOUBLE_EQ(s.sz, c.expected) << c.rep;
    }
    // A null style id falls back to 1, even for a name that gives 3 in the filed style.
    EXPECT_DOUBLE_EQ(tevbGetViewDefScale(12.0, "General", ZkDbObjectId()).sx, 1.0);
}

} // namespace utilities_plumbingutils_test
