#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/line.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace drawingfile_undo_test {

TEST(UndoRecording, UndoRestoresTheStateFiledAtTheFirstOpenForWriteAndErasesWhatWasAdded) {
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
    // A second open keeps the first state (undo goes back to the unlocked layer, not to the
    // locked one this open found); reading records nothing.
    {
        ZkDbObjectPointer<ZkDbLayerTableRecord> layer(layer0, ZkDb::kForWrite);
        EXPECT_TRUE(layer->isLocked());
    }
    { ZkDbObjectPointer<ZkDbBlockTable> blocks(db.blockTableId(), ZkDb::kForRead); }
    EXPECT_EQ(db.numUndoStates(), 3u); // the layer, the dictionary and the added dictionary

    ASSERT_EQ(db.undo(), Zkad::eOk);
    EXPECT_EQ(db.numUndoStates(), 0u);
    ZkDbObjectPointer<ZkDbLayerTableRecord> layer(layer0, ZkDb::kForRead);
    EXPECT_FALSE(layer->isLocked());
    EXPECT_EQ(layer->getName(), "0");
    ZkDbObjectPointer<ZkDbDictionary> nod(db.namedObjectsDictionaryId(), ZkDb::kForRead);
    EXPECT_FALSE(nod->has("TEVB_DUCT_STYLES"));
    EXPECT_TRUE(added.isErased()); // an object added while recording is taken away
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

// An entity appended and a layer changed under recording: undo takes both back, redo puts both
// back, and a second undo takes them back again.
TEST(UndoRecording, RedoPutsBackWhatUndoTookAndUndoTakesItAgain) {
    ZkDbDatabase db;
    ZkDbObjectId layer0;
    {
        ZkDbObjectPointer<ZkDbLayerTable> layers(db.layerTableId(), ZkDb::kForRead);
        ASSERT_EQ(layers->getAt("0", layer0), Zkad::eOk);
    }
    db.setUndoRecording(true);
    ZkDbObjectId entityId;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
        auto* ent = new ZkDbEntity;
        ent->setLayer("Walls");
        ASSERT_EQ(ms->appendZkDbEntity(entityId, ent), Zkad::eOk);
        ent->close();
    }
    {
        ZkDbObjectPointer<ZkDbEntity> ent(entityId, ZkDb::kForWrite);
        ent->setLayer("Pipes"); // a later open of a new object keeps it new
    }
    {
        ZkDbObjectPointer<ZkDbLayerTableRecord> layer(layer0, ZkDb::kForWrite);
        layer->setIsLocked(true);
    }
    auto state = [&](bool& locked, bool& entityErased, std::string& entityLayer) {
        ZkDbObjectPointer<ZkDbLayerTableRecord> layer(layer0, ZkDb::kForRead);
        locked = layer->isLocked();
        entityErased = entityId.isErased();
        ZkDbObject* obj = nullptr;
        ASSERT_EQ(zkdbOpenObject(obj, entityId, ZkDb::kForRead, true), Zkad::eOk);
        entityLayer = ZkDbEntity::cast(obj)->layer();
        obj->close();
    };
    struct Step {
        Zkad::ErrorStatus (ZkDbDatabase::*act)();
        bool locked, erased;
    };
    const Step steps[] = {{&ZkDbDatabase::undo, false, true},
                          {&ZkDbDatabase::redo, true, false},
                          {&ZkDbDatabase::undo, false, true},
                          {&ZkDbDatabase::redo, true, false}};
    for (const Step& step : steps) {
        ASSERT_EQ((db.*step.act)(), Zkad::eOk);
        bool locked = false, erased = false;
        std::string layer;
        state(locked, erased, layer);
        EXPECT_EQ(locked, step.locked);
        EXPECT_EQ(erased, step.erased);
        EXPECT_EQ(layer, "Pipes");
    }
    // The model space's entity list follows: after a redo the entity is listed again.
    ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForRead);
    std::vector<ZkDbObjectId> ids = ms->entityIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), entityId), ids.end());
}

TEST(UndoRecording, AChangeAfterAnUndoForgetsTheRedoAndRedoOfNothingIsHarmless) {
    ZkDbDatabase db;
    EXPECT_EQ(db.redo(), Zkad::eOk);
    db.setUndoRecording(true);
    { ZkDbObjectPointer<ZkDbDictionary> nod(db.namedObjectsDictionaryId(), ZkDb::kForWrite); }
    ASSERT_EQ(db.undo(), Zkad::eOk);
    EXPECT_EQ(db.numRedoStates(), 1u);
    { ZkDbObjectPointer<ZkDbDictionary> nod(db.namedObjectsDictionaryId(), ZkDb::kForWrite); }
    EXPECT_EQ(db.numRedoStates(), 0u);
    ASSERT_EQ(db.undo(), Zkad::eOk);
    EXPECT_EQ(db.numRedoStates(), 1u);
    db.setUndoRecording(false);
    EXPECT_EQ(db.numRedoStates(), 0u);
}

// A step with nothing to take: a redo before any undo, or an undo after everything was undone,
// answers 0 and changes nothing, so the line moved (and the text size changed) under recording
// still goes back with the undo and comes again with the redo.
TEST(UndoRecording, AStepWithNothingToTakeKeepsTheOtherStep) {
    ZkDbDatabase db;
    ZkDbObjectId lineId;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
        auto* line = new ZkDbLine(ZkGePoint3d(0, 0, 0), ZkGePoint3d(10, 0, 0));
        ASSERT_EQ(ms->appendZkDbEntity(lineId, line), Zkad::eOk);
        line->close();
    }
    const double textsize = db.textsize();
    db.setUndoRecording(true);
    {
        ZkDbObjectPointer<ZkDbLine> line(lineId, ZkDb::kForWrite);
        ASSERT_EQ(line->setStartPoint(ZkGePoint3d(0, 5, 0)), Zkad::eOk);
    }
    ASSERT_EQ(db.setTextsize(textsize + 2.0), Zkad::eOk);
    auto startY = [&] {
        ZkDbObjectPointer<ZkDbLine> line(lineId, ZkDb::kForRead);
        return line->startPoint().y;
    };
    ASSERT_EQ(startY(), 5.0);

    EXPECT_EQ(db.redo(), Zkad::eOk); // nothing undone yet
    EXPECT_EQ(startY(), 5.0);
    ASSERT_EQ(db.undo(), Zkad::eOk);
    EXPECT_EQ(startY(), 0.0);
    EXPECT_EQ(db.textsize(), textsize);

    EXPECT_EQ(db.undo(), Zkad::eOk); // everything already undone
    EXPECT_EQ(startY(), 0.0);
    ASSERT_EQ(db.redo(), Zkad::eOk);
    EXPECT_EQ(startY(), 5.0);
    EXPECT_EQ(db.textsize(), textsize + 2.0);
}

// A reactor that hears the first object come back inside the undo changes the second before the
// undo restores it. The undo still puts the second back as it was recorded, and redo returns
// both to the states the undo found, not to the reactor's change.
TEST(UndoRecording, RedoReturnsToWhatTheUndoFoundNotToChangesMadeInsideIt) {
    ZkDbDatabase db;
    ZkDbObjectId first, second;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
        for (ZkDbObjectId* id : {&first, &second}) {
            auto* ent = new ZkDbEntity;
            ASSERT_EQ(ms->appendZkDbEntity(*id, ent), Zkad::eOk);
            ent->close();
        }
    }
    ASSERT_LT(first.handle(), second.handle()); // the undo puts the first back first
    db.setUndoRecording(true);
    {
        ZkDbObjectPointer<ZkDbEntity> ent(first, ZkDb::kForWrite);
        ASSERT_EQ(ent->erase(), Zkad::eOk);
    }
    {
        ZkDbObjectPointer<ZkDbEntity> ent(second, ZkDb::kForWrite);
        ent->setLayer("Walls");
    }
    struct Follower : ZkDbDatabaseReactor {
        ZkDbObjectId first, second;
        bool changed = false;
        void objectErased(const ZkDbDatabase*, const ZkDbObject* obj, bool erased) override {
            if (erased || obj->objectId() != first) return;
            ZkDbObjectPointer<ZkDbEntity> ent(second, ZkDb::kForWrite);
            if (!ent) return;
            ent->setLayer("Pipes");
            changed = true;
        }
    } follower;
    follower.first = first;
    follower.second = second;
    auto layerOfSecond = [&] {
        ZkDbObjectPointer<ZkDbEntity> ent(second, ZkDb::kForRead);
        return ent ? ent->layer() : std::string("?");
    };
    db.addReactor(&follower);
    const Zkad::ErrorStatus undone = db.undo();
    db.removeReactor(&follower);
    ASSERT_EQ(undone, Zkad::eOk);
    ASSERT_TRUE(follower.changed);
    EXPECT_FALSE(first.isErased());
    EXPECT_EQ(layerOfSecond(), "0");
    ASSERT_EQ(db.redo(), Zkad::eOk);
    EXPECT_TRUE(first.isErased());
    EXPECT_EQ(layerOfSecond(), "Walls");
}

// An open for read raised to write records the object as an open for write does: undo takes
// the change back and redo puts it back, and a second raised open (or one raised twice) in the
// same step keeps the first state.
TEST(UndoRecording, AnOpenRaisedToWriteIsRecordedAsAnOpenForWrite) {
    enum class Open { kForWrite, kRaised, kRaisedTwice };
    for (Open how : {Open::kForWrite, Open::kRaised, Open::kRaisedTwice}) {
        SCOPED_TRACE(static_cast<int>(how));
        ZkDbDatabase db;
        ZkDbObjectId layer0;
        {
            ZkDbObjectPointer<ZkDbLayerTable> layers(db.layerTableId(), ZkDb::kForRead);
            ASSERT_EQ(layers->getAt("0", layer0), Zkad::eOk);
        }
        db.setUndoRecording(true);
        auto change = [&](bool locked, const std::string& name) {
            ZkDbObjectPointer<ZkDbLayerTableRecord> layer(
                layer0, how == Open::kForWrite ? ZkDb::kForWrite : ZkDb::kForRead);
            ASSERT_TRUE(layer);
            if (how != Open::kForWrite) ASSERT_EQ(layer->upgradeOpen(), Zkad::eOk);
            layer->setIsLocked(locked);
            if (how == Open::kRaisedTwice) {
                ASSERT_EQ(layer->downgradeOpen(), Zkad::eOk);
                ASSERT_EQ(layer->upgradeOpen(), Zkad::eOk);
            }
            EXPECT_EQ(layer->setName(name), Zkad::eOk);
        };
        change(true, "Walls");
        change(true, "Pipes");
        EXPECT_EQ(db.numUndoStates(), 1u);
        auto layer = [&] {
            ZkDbObjectPointer<ZkDbLayerTableRecord> open(layer0, ZkDb::kForRead);
            return std::make_pair(open->isLocked(), open->getName());
        };
        ASSERT_EQ(db.undo(), Zkad::eOk);
        EXPECT_EQ(layer(), std::make_pair(false, std::string("0")));
        ASSERT_EQ(db.redo(), Zkad::eOk);
        EXPECT_EQ(layer(), std::make_pair(true, std::string("Pipes")));
        ASSERT_EQ(db.undo(), Zkad::eOk);
        EXPECT_EQ(layer(), std::make_pair(false, std::string("0")));
    }
}

} // namespace drawingfile_undo_test
