#pragma once

// A style's sample entity stands in the style's drawing even while another drawing is working.

#include "support/drawing.h"
#include "tevbase/layerkey.h"
#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// Gives the type word the layer "Other <word>" in the current layer-key style of other (the
// style's drawing), makes the sample, and checks that it is in no drawing, stands on that layer,
// that other's layer table has the layer and that working gains no object.
inline void expectSampleOnItsStylesLayer(TestDrawing& working, TestDrawing& other,
                                         const std::string& word,
                                         const std::function<ZkDbEntity*()>& makeSample) {
    SCOPED_TRACE(word);
    const std::string layer = "Other " + word;
    {
        ZkDbObjectPointer<TevDbLayerKeyStyle> keys(tevCurrentLayerKeyStyleId(other.get()),
                                                   ZkDb::kForWrite);
        ASSERT_TRUE(keys);
        ASSERT_EQ(keys->setLayerKey(word, layer), Zkad::eOk);
    }
    const size_t before = working.db().numObjects();
    std::unique_ptr<ZkDbEntity> sample(makeSample());
    ASSERT_TRUE(sample);
    EXPECT_TRUE(sample->objectId().isNull());
    EXPECT_EQ(sample->layer(), layer);
    EXPECT_EQ(working.db().numObjects(), before);
    ZkDbObjectPointer<ZkDbLayerTable> layers(other.db().layerTableId(), ZkDb::kForRead);
    ASSERT_TRUE(layers);
    EXPECT_TRUE(layers->has(layer));
}
