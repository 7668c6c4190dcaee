#pragma once

// A draw changes nothing in its drawing: drawn between an undo and a redo, every entity of the
// model space, in each view kind and seen from above and at a slant, leaves the redo whole and
// marks no object modified.
//
// Header-only, as support/drawone.h, which it draws with.

#include "support/drawone.h"

#include "zk/db/database.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The objects of db marked modified, as "handle class" texts.
inline std::vector<std::string> modifiedObjects(ZkDbDatabase* db) {
    std::vector<std::string> out;
    for (const ZkDbObjectId& id : db->objectIds()) {
        ZkDbObjectPointer<ZkDbObject> obj(id, ZkDb::kForRead);
        if (obj && obj->isModified())
            out.push_back(std::to_string(id.handle()) + " " + obj->isA()->name());
    }
    return out;
}

// Draws every model-space entity of db in each of kinds, seen from above and along (1, -1, 1);
// then makes one recorded change (touched opened for write and closed), undoes it, draws all
// again twice over (the second draw from what the first one kept), and checks that the draws
// kept the redo and marked nothing modified; then redoes.
inline void expectDrawsBetweenUndoAndRedoRecordNothing(ZkDbDatabase* db,
                                                       const ZkDbObjectId& touched,
                                                       const std::vector<int>& kinds) {
    std::vector<ZkDbObjectId> ids;
    {
        ZkDbObjectPointer<ZkDbBlockTableRecord> space(db->modelSpaceId(), ZkDb::kForRead);
        ASSERT_TRUE(space);
        ids = space->entityIds();
    }
    auto drawAll = [&] {
        for (int kind : kinds)
            for (const ZkGeVector3d& view : {ZkGeVector3d::kZAxis, ZkGeVector3d(1, -1, 1).normal()})
                for (const ZkDbObjectId& id : ids)
                    drawnPrimitives(db, id, DrawOptions().viewKind(kind).view(view));
    };
    // The drawing as its user has seen it: drawn once in each view (the first draw of a view
    // kind makes the drawing's display representations of the classes it draws).
    drawAll();
    db->setUndoRecording(true);
    { ZkDbObjectPointer<ZkDbObject> obj(touched, ZkDb::kForWrite); }
    ASSERT_EQ(db->undo(), Zkad::eOk);
    const size_t redoStates = db->numRedoStates();
    ASSERT_GT(redoStates, 0u);
    db->clearModifiedMarks();
    drawAll();
    drawAll();
    EXPECT_EQ(db->numRedoStates(), redoStates);
    EXPECT_EQ(modifiedObjects(db), std::vector<std::string>());
    EXPECT_EQ(db->redo(), Zkad::eOk);
    db->setUndoRecording(false);
}
