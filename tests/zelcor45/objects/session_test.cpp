/*
 * Checks how a session brackets a transaction on a drawing and which object it hands out for an
 * id. Between begin and end, opens go through the transaction and answer eObjectFromSession;
 * outside it they answer eOk and the caller closes the object. While updates are deferred, the
 * drag object and kept copies are answered in place of the drawing's own objects. The status
 * therefore tells a caller both that the open worked and who must close the result.
 */
#include "zelcor45/objects/session.h"

#include "objects_support.h"
#include "zelcor45/frame/services.h"
#include "zelcor45/objects/frameaccess.h"
#include "zk/db/database.h"
#include "zk/db/transaction.h"

#include <gtest/gtest.h>

#include <memory>

namespace objects_session_test {

namespace {
struct Session : ::testing::Test, ParametricDrawing {};

// Records whether the session counted as in its transaction when an object's change was told.
struct SeenInTransaction : ZkDbDatabaseReactor {
    // Must be set before the reactor is added, since the callback dereferences it unchecked.
    ZelcorSession* session = nullptr;
    std::vector<bool> seen;
    void objectModified(const ZkDbDatabase*, const ZkDbObject*) override {
        seen.push_back(session->inTransaction());
    }
};
} // namespace

TEST_F(Session, BeginNeedsADrawingAndATransactionManager) {
    ZelcorSession none(nullptr);
    EXPECT_EQ(none.begin(), Zkad::eNoDatabase);
    ZelcorSession session(drawing.get());
    EXPECT_EQ(session.begin(), Zkad::eInvalidInput);
    EXPECT_FALSE(session.inTransaction());
    // Ending when nothing was begun is not an error, so callers may call end after a failed begin.
    EXPECT_EQ(session.end(), Zkad::eOk);

    // The host's working manager serves a drawing without one.
    ZkDbTransactionManager working;
    // The working manager is a local, so the global pointer to it is cleared again before the test
    // returns.
    zkdbSetWorkingTransactionManager(&working);
    EXPECT_EQ(session.begin(), Zkad::eOk);
    EXPECT_EQ(working.numActiveTransactions(), 1);
    EXPECT_EQ(session.end(), Zkad::eOk);
    EXPECT_EQ(working.numActiveTransactions(), 0);
    zkdbSetWorkingTransactionManager(nullptr);
}

TEST_F(Session, BeginDoesNotNestAndTheFirstEndEndsIt) {
    ZkDbTransactionManager* tm = drawing.db().createTransactionManager();
    ZelcorSession* session = tevbGetSession(drawing.get());
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session, data()->session());
    EXPECT_EQ(tevbGetSession(nullptr), nullptr);
    EXPECT_EQ(session->begin(), Zkad::eOk);
    // The repeated begin answers eOk but starts nothing: the count stays 1, so a single end brings
    // it to 0 and the next end does nothing.
    EXPECT_EQ(session->begin(), Zkad::eOk);
    EXPECT_EQ(tm->numActiveTransactions(), 1);
    EXPECT_TRUE(session->inTransaction());
    EXPECT_EQ(session->end(), Zkad::eOk);
    EXPECT_EQ(tm->numActiveTransactions(), 0);
    EXPECT_FALSE(session->inTransaction());
    EXPECT_EQ(session->end(), Zkad::eOk);
}

TEST_F(Session, ObjectsOpenedInTheTransactionBelongToIt) {
    ZkDbObjectId id = add();
    drawing.db().createTransactionManager();
    ZelcorSession session(drawing.get());
    TevbDbColObject* obj = nullptr;
    ASSERT_EQ(session.openObject(obj, id, ZkDb::kForRead), Zkad::eOk);
    // With no transaction begun the open is the caller's; left open for read, it would stand in
    // the way of the write open below.
    obj->close();
    ASSERT_EQ(session.begin(), Zkad::eOk);
    ASSERT_EQ(session.openObject(obj, id, ZkDb::kForWrite), Zkad::eObjectFromSession);
    EXPECT_TRUE(obj->isWriteEnabled());
    EXPECT_EQ(session.openObject(obj, drawing.db().modelSpaceId(), ZkDb::kForRead),
              Zkad::eWrongObjectType);
    EXPECT_EQ(session.openObject(obj, ZkDbObjectId(), ZkDb::kForRead), Zkad::eNullObjectId);
    session.end();
    // A second write open succeeds only if end closed the one made inside the transaction.
    ZkDbObjectPointer<TevbDbColObject> again(id, ZkDb::kForWrite);
    EXPECT_TRUE(again);
}

TEST_F(Session, EndLeavesTheTransactionBeforeTheHostClosesItsObjects) {
    ZkDbObjectId id = add();
    drawing.db().createTransactionManager();
    ZelcorSession session(drawing.get());
    SeenInTransaction spy;
    spy.session = &session;
    drawing.db().addReactor(&spy);
    ASSERT_EQ(session.begin(), Zkad::eOk);
    TevbDbColObject* obj = nullptr;
    ASSERT_EQ(session.openObject(obj, id, ZkDb::kForWrite), Zkad::eObjectFromSession);
    // Gives the close a modification to report; without a change the spy would have nothing to
    // record.
    obj->setParameterName("Length");
    session.end();
    drawing.db().removeReactor(&spy);
    // Told once, at the close the end made, with the session already out of the transaction.
    EXPECT_EQ(spy.seen, std::vector<bool>{false});
}

TEST_F(Session, WhileDeferringTheDragObjectAndTheCopiesAnswer) {
    ZkDbObjectId dragged = add();
    ZkDbObjectId copied = drawing.appendToModelSpace(new TevbDbColObject);
    ZkDbObjectId plain = add();
    ZelcorSession session(drawing.get());
    // Held open for the whole test, so the raw pointer given to the session stays valid.
    ZkDbObjectPointer<TevbDbColObject> drag(dragged, ZkDb::kForRead);
    session.setDragObject(drag.object());
    session.setDragObjectId(dragged);
    {
        ZkDbObjectPointer<TevbDbColObject> src(copied, ZkDb::kForRead);
        // The clone was never added to a drawing, so its null object id later tells the copy from
        // the original.
        session.keepCopy(copied, std::unique_ptr<ZkDbObject>(src->clone()));
    }
    EXPECT_EQ(session.numCopies(), 1u);
    TevbDbColObject* obj = nullptr;
    // Not deferring: the drawing's objects, opened by the caller.
    ASSERT_EQ(session.openObject(obj, copied, ZkDb::kForRead), Zkad::eOk);
    obj->close();

    EXPECT_EQ(session.setDeferringUpdates(true), Zkad::eOk);
    EXPECT_EQ(session.openObject(obj, dragged, ZkDb::kForRead), Zkad::eObjectFromSession);
    EXPECT_EQ(obj, drag.object());
    EXPECT_EQ(session.openObject(obj, copied, ZkDb::kForRead), Zkad::eObjectFromSession);
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->objectId().isNull());
    // An id that is neither dragged nor copied still opens from the drawing while deferring, and
    // the caller closes it.
    ASSERT_EQ(session.openObject(obj, plain, ZkDb::kForRead), Zkad::eOk);
    obj->close();
    // A drag object of another class answers null, still from the session.
    session.setDragObject(nullptr);
    // The drag id is still set, so the session answers for it even without an object:
    // eObjectFromSession alone does not promise a non-null pointer.
    EXPECT_EQ(session.openObject(obj, dragged, ZkDb::kForRead), Zkad::eObjectFromSession);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(session.discardCopies(), Zkad::eOk);
    EXPECT_EQ(session.numCopies(), 0u);
}

} // namespace objects_session_test
