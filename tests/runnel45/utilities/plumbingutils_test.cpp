#include "runnel45/utilities/plumbingutils.h"

#include "runnel45/definitions/fittingstyle.h"
#include "runnel45/fitting/schematicpipefitting.h"

#include "../frame/loaded_module.h"
#include "support/drawing.h"
#include "tessaly45/graph/connectorstyle.h"
#include "tessaly45/member/connectioncomponent.h"
#include "tessaly45/mvpart/partrecords.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

namespace {

class PlumbingUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(runnelLoadedApp(), nullptr); }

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
    void addLockedLayer(const std::string& name) {
        ZkDbObjectPointer<ZkDbLayerTable> layers(drawing.db().layerTableId(), ZkDb::kForWrite);
        auto* layer = new ZkDbLayerTableRecord;
        layer->setName(name);
        ZkDbObjectId id;
        ASSERT_EQ(layers->add(id, layer), Zkad::eOk);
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
    ASSERT_FALSE(pipeStyle.isNull());
    struct Case {
        std::string layer;
        Zkad::ErrorStatus want;
        bool styled;
    };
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
        const TevbDbBuildingServiceMember& reading = *member;
        EXPECT_EQ(reading.getConnectionComponentCount(), c.styled ? 2 : 0);
        if (c.styled) {
            const TevbConnectionComponentMember* comp = reading.getConnectionComponent(0);
            ASSERT_NE(comp, nullptr);
            EXPECT_EQ(comp->getStyleId(), pipeStyle);
        }
        entity->close();
    }
    EXPECT_EQ(tevbApplyDefaultConnectorStylesAndClose(nullptr, drawing.get()),
              Zkad::eNullObjectPointer);
}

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
    const Case cases[] = {{"general", 12.0 / 4.0}, {"GENERAL", 3.0}, {"model", 12.0},
                          {"Plan", 1.0}, {"Missing", 1.0}};
    for (const Case& c : cases) {
        const ZkGeScale3d s = tevbGetViewDefScale(12.0, c.rep, id);
        EXPECT_DOUBLE_EQ(s.sx, c.expected) << c.rep;
        EXPECT_DOUBLE_EQ(s.sz, c.expected) << c.rep;
    }
    EXPECT_DOUBLE_EQ(tevbGetViewDefScale(12.0, "General", ZkDbObjectId()).sx, 1.0);
}
