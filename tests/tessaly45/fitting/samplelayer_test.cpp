// A run's or a fitting's sample shows itself in its style's drawing: with another drawing
// working, the sample takes the layer the style's drawing gives its type word, and the working
// drawing gains nothing (no layer, no layer-key styles).

#include "support/drawing.h"
#include "support/samplelayer.h"
#include "tessaly45/fitting/fittingfamilies.h"
#include "tessaly45/run/runs.h"

#include <gtest/gtest.h>

#include <memory>

namespace fitting_samplelayer_test {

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
        const ZkDbObjectId styleId = c.style(other.get());
        ASSERT_FALSE(styleId.isNull());
        expectSampleOnItsStylesLayer(working, other, c.word,
                                     [&]() -> ZkDbEntity* { return c.sample(styleId); });
    }
}

} // namespace fitting_samplelayer_test
