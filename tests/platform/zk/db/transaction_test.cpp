/*
 * Checks how a transaction manager holds database objects open through nested transactions, and
 * what ending or aborting each level does to them. Objects are fetched by id through the manager,
 * changed, and then examined with ordinary opens once the manager has let go. An object stays held
 * until its outermost transaction finishes, so the order of start, fetch, end and abort decides
 * each result. The last tests cover cloning, which works on an open object without a transaction.
 */
#include "zk/db/database.h"
#include "zk/db/entity.h"
#include "zk/db/symboltable.h"
#include "zk/db/transaction.h"

#include <gtest/gtest.h>

namespace db_transaction_test {

namespace {

// The entity is still open after the append, which allows the layer to be set directly. It must be
// closed before returning, or the later opens in the tests would be refused.
ZkDbObjectId addEntity(ZkDbDatabase& db, const char* layer) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> ms(db.modelSpaceId(), ZkDb::kForWrite);
    auto* ent = new ZkDbEntity;
    ZkDbObjectId id;
    EXPECT_EQ(ms->appendZkDbEntity(id, ent), Zkad::eOk);
    ent->setLayer(layer);
    ent->close();
    return id;
}

// Erased objects are opened too. An object that cannot be opened gives the marker text, so a
// leftover write open shows up as a failed comparison and not as a null access.
std::string layerOf(const ZkDbObjectId& id) {
    ZkDbObjectPointer<ZkDbEntity> ent(id, ZkDb::kForRead, true);
    return ent ? ent->layer() : std::string("<not open>");
}

// Asks for a write open because that one is exclusive: a remaining reader refuses it just as a
// writer does. The probe closes the object again and so leaves no trace.
bool isClosed(const ZkDbObjectId& id) {
    ZkDbObject* obj = nullptr;
    if (zkdbOpenObject(obj, id, ZkDb::kForWrite, true) != Zkad::eOk) return false;
    obj->close();
    return true;
}

} // namespace

TEST(Transaction, ObjectsStayOpenUntilTheOutermostTransactionEnds) {
    ZkDbDatabase db;
    ZkDbObjectId id = addEntity(db, "A");
    ZkDbTransactionManager tm;
    ZkDbObject* obj = nullptr;
    // Without an active transaction there is nothing that could hold the object, so the fetch is
    // refused even for a valid id.
    EXPECT_EQ(tm.getObject(obj, id, ZkDb::kForRead), Zkad::eNotApplicable);
    ASSERT_EQ(tm.startTransaction(), Zkad::eOk);
    EXPECT_EQ(tm.getObject(obj, ZkDbObjectId(), ZkDb::kForRead), Zkad::eNullObjectId);
    ASSERT_EQ(tm.getObject(obj, id, ZkDb::kForRead), Zkad::eOk);
    ASSERT_EQ(tm.startTransaction(), Zkad::eOk);
    ZkDbObject* again = nullptr;
    // The same object again, raised to write in the inner transaction.
    ASSERT_EQ(tm.getObject(again, id, ZkDb::kForWrite), Zkad::eOk);
    // A second fetch gives the same pointer and raises the existing open, so obj from the outer
    // transaction becomes writable as well.
    EXPECT_EQ(again, obj);
    EXPECT_TRUE(obj->isWriteEnabled());
    // Ending the inner transaction closes nothing, because the outer one fetched the object first.
    EXPECT_EQ(tm.endTransaction(), Zkad::eOk);
    EXPECT_EQ(tm.numActiveTransactions(), 1);
    EXPECT_FALSE(isClosed(id));
    EXPECT_EQ(tm.endTransaction(), Zkad::eOk);
    EXPECT_EQ(tm.numHeldObjects(), 0u);
    EXPECT_TRUE(isClosed(id));
    EXPECT_EQ(tm.endTransaction(), Zkad::eNotApplicable);
    EXPECT_EQ(tm.abortTransaction(), Zkad::eNotApplicable);
}

TEST(Transaction, AnAbortRestoresOnlyWhatItsOwnTransactionChanged) {
    ZkDbDatabase db;
    ZkDbObjectId outer = addEntity(db, "Outer");
    ZkDbObjectId inner = addEntity(db, "Inner");
    ZkDbTransactionManager tm;
    tm.startTransaction();
    ZkDbObject* obj = nullptr;
    ASSERT_EQ(tm.getObject(obj, outer, ZkDb::kForWrite), Zkad::eOk);
    ZkDbEntity::cast(obj)->setLayer("OuterChanged");
    // Fetched for read by the outer transaction before the inner one raises it. The abort must
    // therefore lower it again and not close it.
    ZkDbObject* readInOuter = nullptr;
    ASSERT_EQ(tm.getObject(readInOuter, inner, ZkDb::kForRead), Zkad::eOk);

    tm.startTransaction();
    ASSERT_EQ(tm.getObject(obj, inner, ZkDb::kForWrite), Zkad::eOk);
    ZkDbEntity::cast(obj)->setLayer("InnerChanged");
    // Two different kinds of change, a field and the erased state, both have to be taken back by
    // the one abort.
    ASSERT_EQ(obj->erase(), Zkad::eOk);
    ASSERT_EQ(tm.abortTransaction(), Zkad::eOk);
    // The raised object is back to its state and to read; it still belongs to the outer one.
    EXPECT_FALSE(readInOuter->isErased());
    EXPECT_FALSE(readInOuter->isWriteEnabled());
    EXPECT_EQ(ZkDbEntity::cast(readInOuter)->layer(), "Inner");
    EXPECT_TRUE(tm.holds(inner));

    ASSERT_EQ(tm.endTransaction(), Zkad::eOk);
    // The abort rolled back the inner level alone, so the outer change is kept when the outer
    // transaction ends.
    EXPECT_EQ(layerOf(outer), "OuterChanged");
    EXPECT_EQ(layerOf(inner), "Inner");
    EXPECT_TRUE(isClosed(outer));
    EXPECT_TRUE(isClosed(inner));
}

TEST(Transaction, AnInnerEndHandsItsChangesToTheOuterAbort) {
    ZkDbDatabase db;
    ZkDbObjectId id = addEntity(db, "Before");
    ZkDbTransactionManager* tm = db.createTransactionManager();
    ASSERT_EQ(db.transactionManager(), tm);
    // A drawing has one manager: asking again returns the existing one, with its state.
    EXPECT_EQ(db.createTransactionManager(), tm);
    tm->startTransaction();
    tm->startTransaction();
    ZkDbObject* obj = nullptr;
    ASSERT_EQ(tm->getObject(obj, id, ZkDb::kForWrite), Zkad::eOk);
    ZkDbEntity::cast(obj)->setLayer("After");
    tm->endTransaction();
    // The pointer is still valid after the inner end, since the outer transaction has taken over
    // the hold.
    EXPECT_EQ(ZkDbEntity::cast(obj)->layer(), "After");
    tm->abortTransaction();
    EXPECT_EQ(layerOf(id), "Before");
    EXPECT_TRUE(isClosed(id));
}

TEST(Transaction, AFetchRefusedByTheHostLeavesNothingHeld) {
    ZkDbDatabase db;
    ZkDbObjectId id = addEntity(db, "A");
    // This reader is outside the manager and blocks any write open for as long as it lives.
    ZkDbObjectPointer<ZkDbEntity> elsewhere(id, ZkDb::kForRead);
    ZkDbTransactionManager tm;
    tm.startTransaction();
    ZkDbObject* obj = nullptr;
    EXPECT_EQ(tm.getObject(obj, id, ZkDb::kForWrite), Zkad::eWasOpenedForWrite);
    EXPECT_EQ(obj, nullptr);
    // Held for read through the transaction, then refused the raise while another reader has it.
    ASSERT_EQ(tm.getObject(obj, id, ZkDb::kForRead), Zkad::eOk);
    EXPECT_EQ(tm.getObject(obj, id, ZkDb::kForWrite), Zkad::eWasOpenedForWrite);
    // The refused raise does not cost the object its read hold, nor is it counted twice.
    EXPECT_EQ(tm.numHeldObjects(), 1u);
    tm.endTransaction();
    // The outside reader has to go first, as isClosed needs an exclusive open.
    elsewhere.close();
    EXPECT_TRUE(isClosed(id));
}

TEST(Transaction, TheWorkingManagerIsTheHostsAndForgottenWhenItGoes) {
    EXPECT_EQ(zkdbWorkingTransactionManager(), nullptr);
    {
        ZkDbTransactionManager tm;
        // The registered pointer refers to a local object. Its destructor must clear the
        // registration, or the check after the block would find a dangling pointer.
        zkdbSetWorkingTransactionManager(&tm);
        EXPECT_EQ(zkdbWorkingTransactionManager(), &tm);
    }
    EXPECT_EQ(zkdbWorkingTransactionManager(), nullptr);
}

TEST(Transaction, ADrawingClosesWhatItsManagerHoldsBeforeItsObjectsGo) {
    auto db = std::make_unique<ZkDbDatabase>();
    ZkDbObjectId id = addEntity(*db, "A");
    ZkDbTransactionManager* tm = db->createTransactionManager();
    tm->startTransaction();
    ZkDbObject* obj = nullptr;
    // Left open for write in an unfinished transaction on purpose: the drawing's destructor has to
    // deal with both.
    ASSERT_EQ(tm->getObject(obj, id, ZkDb::kForWrite), Zkad::eOk);
    db.reset(); // under the sanitizers: no use of a deleted object
}

TEST(ObjectClone, ACloneCopiesTheFieldsAndBelongsToNoDrawing) {
    ZkDbDatabase db;
    ZkDbObjectId id = addEntity(db, "Pipes");
    ZkDbObjectPointer<ZkDbEntity> ent(id, ZkDb::kForRead);
    // The caller owns the clone. It is in no database, so the unique_ptr deletes it directly.
    std::unique_ptr<ZkDbObject> copy(ent->clone());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->isA(), ZkDbEntity::desc());
    EXPECT_TRUE(copy->objectId().isNull());
    EXPECT_EQ(ZkDbEntity::cast(copy.get())->layer(), "Pipes");
    // The copy changes alone.
    EXPECT_EQ(ZkDbEntity::cast(copy.get())->setLayer("Other"), Zkad::eOk);
    EXPECT_EQ(ent->layer(), "Pipes");
}

TEST(ObjectClone, AClassWithoutCreationFunctionGivesNoClone) {
    ZkDbObject plain;
    EXPECT_EQ(plain.clone(), nullptr);
}

} // namespace db_transaction_test
