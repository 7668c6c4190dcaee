// A run's or a fitting's sample shows itself in its style's drawing: with another drawing
// working, the sample takes the layer the style's drawing gives its type word, and the working
// drawing gains nothing (no layer, no layer-key styles).

#include "support/drawing.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/run/runs.h"
#include "tevbase/layerkey.h"
#include "zk/db/database.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

template <class Dict> ZkDbObjectId defaultOf(ZkDbDatabase* db) {
    Dict dict(db);
    return dict.TevDict::getDefaultId();
}

template <class Style> TevDbEntity* sampleOf(const ZkDbObjectId& id) {
    ZkDbObjectPointer<Style> style(id, ZkDb::kForRead);
    return style ? style->createSampleEntity() : nullptr;
}

} // namespace

TEST(FamilySamples, ARunOrFittingSampleTakesItsLayerFromTheStylesDrawing) {
    TestDrawing working;
    TestDrawing other(false);
    struct Case {
        const char* word;
        ZkDbObjectId (*style)(ZkDbDatabase*);
        TevDbEntity* (*sample)(const ZkDbObjectId&);
    } cases[] = {
        {"DUCT", &defaultOf<TevbDictDuctStyle>, &sampleOf<TevbDbDuctStyle>},
        {"DUCTFITTING", &defaultOf<TevbDictDuctFittingStyle>, &sampleOf<TevbDbDuctFittingStyle>},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const std::string layer = std::string("Other ") + c.word;
        {
            ZkDbObjectPointer<TevDbLayerKeyStyle> keys(tevCurrentLayerKeyStyleId(other.get()),
                                                       ZkDb::kForWrite);
            ASSERT_TRUE(keys);
            ASSERT_EQ(keys->setLayerKey(c.word, layer), Zkad::eOk);
        }
        const ZkDbObjectId styleId = c.style(other.get());
        ASSERT_FALSE(styleId.isNull());
        const size_t before = working.db().numObjects();
        std::unique_ptr<TevDbEntity> sample(c.sample(styleId));
        ASSERT_TRUE(sample);
        EXPECT_TRUE(sample->objectId().isNull());
        EXPECT_EQ(sample->layer(), layer);
        EXPECT_EQ(working.db().numObjects(), before);
        ZkDbObjectPointer<ZkDbLayerTable> layers(other.db().layerTableId(), ZkDb::kForRead);
        ASSERT_TRUE(layers);
        EXPECT_TRUE(layers->has(layer));
    }
}
