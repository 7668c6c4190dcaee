/*
 * Makes a drawing for a test and fills it. Each helper tries one add with its container (the
 * database, a block, the block table or a dictionary) and hands the status to closeAdded, which
 * closes the object or deletes it. Either way the caller gives up its pointer and goes on by id.
 * Containers are opened for write through pointers local to the helper, so they close again on
 * return.
 */
#include "support/drawing.h"

#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/db/symboltable.h"

#include <gtest/gtest.h>

TestDrawing::TestDrawing(bool makeWorking)
    : db_(std::make_unique<ZkDbDatabase>()), working_(makeWorking) {
    // previous_ then stays null, and the destructor tests the same flag, so the working drawing is
    // left alone at both ends.
    if (!working_) return;
    previous_ = zkdbWorkingDatabase();
    zkdbSetWorkingDatabase(db_.get());
}

TestDrawing::~TestDrawing() {
    // The destructor body runs before db_ is destroyed, so the working drawing is switched back
    // while this one still exists.
    if (working_) zkdbSetWorkingDatabase(previous_);
}

namespace {

// Closes a newly added object and answers its id, or reports the failed add and deletes the
// object, which the drawing did not take.
ZkDbObjectId closeAdded(Zkad::ErrorStatus es, ZkDbObject* obj, const ZkDbObjectId& id,
                        const char* what) {
    EXPECT_EQ(es, Zkad::eOk) << what;
    if (es != Zkad::eOk) {
        delete obj;
        return ZkDbObjectId();
    }
    obj->close();
    return id;
}

} // namespace

void testEraseStandardTextStyle(ZkDbDatabase* db) {
    ZkDbObjectId standard;
    ASSERT_EQ(zkdbFindTextStyle(db, kZkDbStandardTextStyleName, standard), Zkad::eOk);
    ZkDbObjectPointer<ZkDbTextStyleTableRecord> style(standard, ZkDb::kForWrite);
    ASSERT_TRUE(style);
    ASSERT_EQ(style->erase(), Zkad::eOk);
}

ZkDbObjectId TestDrawing::add(ZkDbObject* obj) {
    ZkDbObjectId id;
    return closeAdded(db_->addZkDbObject(id, obj), obj, id, "adding an object");
}

ZkDbObjectId TestDrawing::appendToModelSpace(ZkDbEntity* entity) {
    return appendToBlock(db_->modelSpaceId(), entity);
}

ZkDbObjectId testAppendToBlock(const ZkDbObjectId& block, ZkDbEntity* entity) {
    ZkDbObjectPointer<ZkDbBlockTableRecord> record(block, ZkDb::kForWrite);
    ZkDbObjectId id;
    // A block that does not open passes on its open status, so closeAdded deletes the entity just
    // as after a refused append.
    Zkad::ErrorStatus es = record ? record->appendZkDbEntity(id, entity) : record.openStatus();
    return closeAdded(es, entity, id, "appending an entity to a block");
}

ZkDbObjectId TestDrawing::appendToBlock(const ZkDbObjectId& block, ZkDbEntity* entity) {
    return testAppendToBlock(block, entity);
}

ZkDbObjectId TestDrawing::addBlock(const std::string& name) {
    ZkDbObjectPointer<ZkDbBlockTable> table(db_->blockTableId(), ZkDb::kForWrite);
    auto* record = new ZkDbBlockTableRecord;
    record->setName(name);
    ZkDbObjectId id;
    Zkad::ErrorStatus es = table ? table->add(id, record) : table.openStatus();
    return closeAdded(es, record, id, "adding a block");
}

ZkDbObjectId TestDrawing::addToDictionary(const ZkDbObjectId& dictionary, const std::string& key,
                                          ZkDbObject* obj) {
    ZkDbObjectPointer<ZkDbDictionary> dict(dictionary, ZkDb::kForWrite);
    ZkDbObjectId id;
    Zkad::ErrorStatus es = dict ? dict->setAt(key, obj, id) : dict.openStatus();
    return closeAdded(es, obj, id, "adding an object to a dictionary");
}

ZkDbObjectId TestDrawing::addToNamedObjects(const std::string& key, ZkDbObject* obj) {
    return addToDictionary(db_->namedObjectsDictionaryId(), key, obj);
}

ZkDbObjectId TestDrawing::place(ZkDbObject* obj, const std::string& key) {
    // The cast answers null for anything but an entity; for an entity the key goes unused.
    if (ZkDbEntity* entity = ZkDbEntity::cast(obj)) return appendToModelSpace(entity);
    return addToNamedObjects(key, obj);
}
