#pragma once

// Every entity class of the loaded modules that names a type word finds that word among the
// standard layer keys of a new drawing: a new object put on the layer of its layer key, with no
// key given, lands on the standard style's layer for its word. The classes are those of the class
// dictionary, so a class added later with a word the standard style lacks fails here.

#include "support/drawing.h"
#include "support/filing.h"
#include "tessaly45/member/layerkey.h"
#include "tevbase/dbobject.h"
#include "tevbase/layerkey.h"
#include "zk/db/database.h"
#include "zk/rx/dictionary.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// Answers how many classes with a type word were checked.
inline int expectEveryTypeWordFindsAStandardLayer() {
    TestDrawing drawing;
    int checked = 0;
    ZkRxDictionary* classes = zkrxClassDictionary();
    for (const std::string& name : classes->keys()) {
        const ZkRxClass* cls = static_cast<const ZkRxClass*>(classes->at(name));
        if (!cls || !cls->constructor() || !cls->isDerivedFrom(TevDbEntity::desc())) continue;
        std::unique_ptr<ZkDbObject> made = newObjectOfClass(cls);
        TevDbEntity* entity = made ? TevDbEntity::cast(made.get()) : nullptr;
        if (!entity) continue;
        const std::string word = entity->defaultLayerKey();
        if (word.empty()) continue;
        SCOPED_TRACE(name + " (" + word + ")");
        ++checked;
        std::string layer;
        {
            ZkDbObjectPointer<TevDbLayerKeyStyle> style(tevCurrentLayerKeyStyleId(drawing.get()),
                                                        ZkDb::kForRead);
            EXPECT_TRUE(style);
            if (!style) continue;
            EXPECT_EQ(style->getLayerKey(word, layer), Zkad::eOk);
        }
        made.release();
        const ZkDbObjectId id = drawing.appendToModelSpace(entity);
        ZkDbObjectPointer<ZkDbEntity> placed(id, ZkDb::kForWrite);
        EXPECT_TRUE(placed);
        if (!placed) continue;
        EXPECT_EQ(tevbApplyLayerKey(placed.object(), nullptr), Zkad::eOk);
        EXPECT_EQ(placed->layer(), layer);
    }
    return checked;
}
