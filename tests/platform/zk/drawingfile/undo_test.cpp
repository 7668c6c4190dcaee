#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

TEST(UndoRecording, UndoRestoresTheStateFiledAtTheLastOpenForWrite) {
    ZkDbDatabase db;
    ZkDbObjectId layer0;
    {
        ZkDbObjectPointer<ZkDbLayerTable> layers(db.layerTableId(), ZkDb::kForRead);
        ASSERT_EQ(layers->getAt("0", layer0), Zkad::eOk);
    }
    db.setUndoRecording(true);
    ASSERT_TRUE(db.undoRecordingOn());
    {
        ZkDbObjectPointer<ZkDbLayerTableRecord> layer(layer0, ZkDb::kForWrite);
        layer->setIsLocked(true);
    }
    ZkDbObjectId added;
    {
        ZkDbObjectPointer<ZkDbDictionary> nod(db.namedObjectsDictionaryId(), ZkDb::kForWrite);
        ASSERT_EQ(nod->setAt("TEVB_DUCT_STYLES", new ZkDbDictionary, added), Zkad::eOk);
        db.objectAt(added.handle())->close();
    }
    // Reading records nothing.
    { ZkDbObjectPointer<ZkDbBlockTable> blocks(db.blockTableId(), ZkDb::kForRead); }
    EXPECT_EQ(db.numUndoStates(), 2u);

    ASSERT_EQ(db.undo(), Zkad::eOk);
    EXPECT_EQ(db.numUndoStates(), 0u);
    ZkDbObjectPointer<ZkDbLayerTableRecord> layer(layer0, ZkDb::kForRead);
    EXPECT_FALSE(layer->isLocked());
    EXPECT_EQ(layer->getName(), "0");
    ZkDbObjectPointer<ZkDbDictionary> nod(db.namedObjectsDictionaryId(), ZkDb::kForRead);
    EXPECT_FALSE(nod->has("TEVB_DUCT_STYLES"));
    EXPECT_TRUE(added.isValid()); // objects added while recording stay
}

TEST(UndoRecording, UndoBringsBackAnErasedObject) {
    ZkDbDatabase db;
    ZkDbObjectId entityId;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
        auto* ent = new ZkDbEntity;
        ASSERT_EQ(ms->appendZkDbEntity(entityId, ent), Zkad::eOk);
        ent->close();
    }
    db.setUndoRecording(true);
    {
        ZkDbObjectPointer<ZkDbEntity> ent(entityId, ZkDb::kForWrite);
        ent->setLayer("Walls");
        ASSERT_EQ(ent->erase(), Zkad::eOk);
    }
    ASSERT_TRUE(entityId.isErased());
    ASSERT_EQ(db.undo(), Zkad::eOk);
    EXPECT_FALSE(entityId.isErased());
    ZkDbObjectPointer<ZkDbEntity> ent(entityId, ZkDb::kForRead);
    EXPECT_EQ(ent->layer(), "0");
}

TEST(UndoRecording, NothingIsRecordedWhileRecordingIsOffAndTurningItOffForgets) {
    ZkDbDatabase db;
    { ZkDbObjectPointer<ZkDbDictionary> nod(db.namedObjectsDictionaryId(), ZkDb::kForWrite); }
    EXPECT_EQ(db.numUndoStates(), 0u);
    db.setUndoRecording(true);
    { ZkDbObjectPointer<ZkDbDictionary> nod(db.namedObjectsDictionaryId(), ZkDb::kForWrite); }
    EXPECT_EQ(db.numUndoStates(), 1u);
    db.setUndoRecording(false);
    EXPECT_EQ(db.numUndoStates(), 0u);
    EXPECT_EQ(db.undo(), Zkad::eOk);
}
