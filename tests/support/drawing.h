#pragma once

#include "zk/db/objectid.h"

#include <memory>
#include <string>

class ZkDbDatabase;
class ZkDbEntity;
class ZkDbObject;

// Appends entity to the block given (its id names the drawing) and closes it: its id, or, with a
// test failure, the null id (the entity deleted) when the block does not open or refuses it.
ZkDbObjectId testAppendToBlock(const ZkDbObjectId& block, ZkDbEntity* entity);

// Erases the drawing's standard text style, as its user could, for a test of a drawing without
// it; a test failure when the drawing has none or it does not erase.
void testEraseStandardTextStyle(ZkDbDatabase* db);

// A new drawing for a test, made the working drawing for the fixture's lifetime (the drawing
// that was working before is restored at the end). The helpers add objects the way the modules
// do and close them again, so a test starts from closed objects it opens itself; a failed add
// is reported as a test failure and answers the null id.
class TestDrawing {
public:
    // makeWorking clear: the drawing is not made the working one.
    explicit TestDrawing(bool makeWorking = true);
    ~TestDrawing();
    TestDrawing(const TestDrawing&) = delete;
    TestDrawing& operator=(const TestDrawing&) = delete;

    ZkDbDatabase& db() { return *db_; }
    ZkDbDatabase* get() { return db_.get(); }

    // Adds obj to the drawing with no owner (addZkDbObject).
    ZkDbObjectId add(ZkDbObject* obj);
    // Appends entity to model space, or to the block given.
    ZkDbObjectId appendToModelSpace(ZkDbEntity* entity);
    ZkDbObjectId appendToBlock(const ZkDbObjectId& block, ZkDbEntity* entity);
    // Adds a block named name to the block table.
    ZkDbObjectId addBlock(const std::string& name);
    // Adds obj under key to the dictionary given, or to the named-object dictionary.
    ZkDbObjectId addToDictionary(const ZkDbObjectId& dictionary, const std::string& key,
                                 ZkDbObject* obj);
    ZkDbObjectId addToNamedObjects(const std::string& key, ZkDbObject* obj);
    // Puts obj where an object of its kind belongs: an entity in model space, any other object
    // in the named-object dictionary under key.
    ZkDbObjectId place(ZkDbObject* obj, const std::string& key);

private:
    std::unique_ptr<ZkDbDatabase> db_;
    ZkDbDatabase* previous_ = nullptr;
    bool working_ = false;
};
