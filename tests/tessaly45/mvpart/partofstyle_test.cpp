#include "tessaly45/mvpart/device.h"
#include "tessaly45/mvpart/mvpart.h"
#include "tessaly45/mvpart/panel.h"
#include "tessaly45/schematic/schematicsymbol.h"

#include "support/drawing.h"
#include "tessaly45/definitions/partcatalogdata.h"
#include "tessaly45/definitions/partrecords.h"
#include "tessaly45/definitions/systemdef.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace mvpart_partofstyle_test {

namespace {

// Adds a style of class Style with two connectors to its dictionary in db, whose catalog names
// the layer key layerKey when one is given (a key the style's parts are not made with).
template <class Style, class Dict> ZkDbObjectId addStyle(ZkDbDatabase* db, const char* layerKey) {
    auto* style = new Style;
    for (int i = 0; i < 2; ++i) {
        auto* c = new TevbMvPartConnector;
        c->setPosition(ZkGePoint3d(i, 0, 0));
        EXPECT_EQ(style->addConnector(c), Zkad::eOk);
    }
    if (layerKey) {
        auto* field = new TevbPartCatalogDataField;
        field->setPropertyId(250);
        field->setStringValue(layerKey);
        EXPECT_EQ(style->getPartCatalogData()->addField(field), Zkad::eOk);
    }
    Dict dict(db);
    ZkDbObjectId id;
    EXPECT_EQ(dict.add("Made", style, id), Zkad::eOk);
    style->close();
    return id;
}

// The part a style makes, and its system definition (null for a family without one).
struct Made {
    std::unique_ptr<TevbDbMvPartBase> part;
    ZkDbObjectId system;
};

template <class Style, class Dict>
Made makePart(ZkDbDatabase* db, const char* layerKey,
              ZkDbObjectId (*systemOf)(const TevbDbMvPartBase&)) {
    const ZkDbObjectId id = addStyle<Style, Dict>(db, layerKey);
    ZkDbObjectPointer<Style> style(id, ZkDb::kForRead);
    EXPECT_TRUE(style);
    Made made;
    if (!style) return made;
    made.part.reset(style->createObject());
    EXPECT_TRUE(made.part);
    if (made.part && systemOf) made.system = systemOf(*made.part);
    return made;
}

ZkDbObjectId deviceSystem(const TevbDbMvPartBase& part) {
    return static_cast<const TevbDbDevice&>(part).getSystemId();
}

ZkDbObjectId symbolSystem(const TevbDbMvPartBase& part) {
    return static_cast<const TevbDbSchematicSymbol&>(part).getSystemId();
}

// A part made from a style of a drawing that is not the working one takes that drawing's
// defaults: its style, its system definition and the layer of its own layer key, also when the
// style's catalog names another key. The working drawing gains nothing.
TEST(PartOfStyle, APartMadeFromAStyleTakesTheStylesDrawing) {
    struct Case {
        const char* family;
        std::function<Made(ZkDbDatabase*, const char*)> make;
        bool hasSystem;
        const char* layer; // the layer of the standard key of the family
    };
    const Case cases[] = {
        {"generic part",
         [](ZkDbDatabase* db, const char* key) {
             return makePart<TevbDbMvPartStyle, TevbDictMvPartStyle>(db, key, nullptr);
         },
         false, "M-Equipment"},
        {"device",
         [](ZkDbDatabase* db, const char* key) {
             return makePart<TevbDbDeviceStyle, TevbDictDeviceStyle>(db, key, &deviceSystem);
         },
         true, "E-Device"},
        {"panel",
         [](ZkDbDatabase* db, const char* key) {
             return makePart<TevbDbPanelStyle, TevbDictPanelStyle>(db, key, nullptr);
         },
         false, "E-Panel"},
        {"schematic symbol",
         [](ZkDbDatabase* db, const char* key) {
             return makePart<TevbDbSchematicSymbolStyle, TevbDictSchematicSymbolStyle>(
                 db, key, &symbolSystem);
         },
         true, "M-Schematic Symbol"},
    };
    for (const Case& c : cases) {
        for (const char* key : {static_cast<const char*>(nullptr), "DUCT"}) {
            SCOPED_TRACE(std::string(c.family) + (key ? " with a catalog key" : ""));
            TestDrawing working;
            TestDrawing other(false);
            const uint64_t before = working.db().nextHandle();
            Made made = c.make(other.get(), key);
            ASSERT_TRUE(made.part);
            EXPECT_EQ(working.db().nextHandle(), before);
            EXPECT_EQ(made.part->getStyleId().database(), other.get());
            if (c.hasSystem) {
                EXPECT_FALSE(made.system.isNull());
                EXPECT_EQ(made.system.database(), other.get());
            }
            const std::string layer = c.layer;
            EXPECT_EQ(made.part->layer(), layer);
            ZkDbObjectPointer<ZkDbLayerTable> layers(other.db().layerTableId(), ZkDb::kForRead);
            ASSERT_TRUE(layers);
            EXPECT_TRUE(layers->has(layer));
        }
    }
}

} // namespace

} // namespace mvpart_partofstyle_test
