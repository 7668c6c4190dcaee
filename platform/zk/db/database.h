#pragma once

#include "zk/db/object.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ZkDbDatabase;

// Receives the notices of one database. Every notice does nothing unless overridden.
class ZkDbDatabaseReactor : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(ZkDbDatabaseReactor);

public:
    virtual void objectAppended(const ZkDbDatabase*, const ZkDbObject*) {}
    virtual void objectModified(const ZkDbDatabase*, const ZkDbObject*) {}
    virtual void objectErased(const ZkDbDatabase*, const ZkDbObject*, bool /*erased*/) {}
    virtual void goodbye(const ZkDbDatabase*) {}
};

// A drawing: the objects it owns, keyed by handle, with the named-object dictionary and the
// symbol tables every drawing has.
class ZkDbDatabase : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(ZkDbDatabase);

public:
    // A new drawing holds the named-object dictionary and the block table with "*Model_Space"
    // and "*Paper_Space", and the layer table with layer "0". An empty database holds nothing
    // (it is what a drawing file is read into).
    explicit ZkDbDatabase(bool buildDefaultDrawing = true);
    ~ZkDbDatabase() override;
    ZkDbDatabase(const ZkDbDatabase&) = delete;
    ZkDbDatabase& operator=(const ZkDbDatabase&) = delete;

    // Takes ownership of obj, gives it the next handle and leaves it open for write.
    Zkad::ErrorStatus addZkDbObject(ZkDbObjectId& id, ZkDbObject* obj,
                                    const ZkDbObjectId& owner = ZkDbObjectId());
    // Enters obj under a given handle (used when a drawing is read); 23 when it is taken. The
    // object is not left open.
    Zkad::ErrorStatus addZkDbObjectWithHandle(ZkDbObject* obj, uint64_t handle,
                                              const ZkDbObjectId& owner);

    ZkDbObjectId namedObjectsDictionaryId() const { return namedObjectsDictionaryId_; }
    ZkDbObjectId blockTableId() const { return blockTableId_; }
    ZkDbObjectId layerTableId() const { return layerTableId_; }
    ZkDbObjectId modelSpaceId() const;
    ZkDbObjectId paperSpaceId() const;
    void setRootIds(const ZkDbObjectId& namedObjects, const ZkDbObjectId& blockTable,
                    const ZkDbObjectId& layerTable);

    ZkDbObjectId getObjectId(uint64_t handle) const;
    bool hasHandle(uint64_t handle) const { return objects_.count(handle) != 0; }
    size_t numObjects() const { return objects_.size(); }
    // Every id of the drawing, in handle order, erased ones included.
    std::vector<ZkDbObjectId> objectIds() const;
    uint64_t nextHandle() const { return nextHandle_; }

    const std::string& fileName() const { return fileName_; }
    void setFileName(const std::string& name) { fileName_ = name; }

    // An external-reference drawing knows the block that references it in the host drawing.
    ZkDbObjectId xrefBlockId() const { return xrefBlockId_; }
    void setXrefBlockId(const ZkDbObjectId& id) { xrefBlockId_ = id; }

    void addReactor(ZkDbDatabaseReactor* reactor);
    void removeReactor(ZkDbDatabaseReactor* reactor);

    // Internal to the runtime: the object behind a handle, open or not.
    ZkDbObject* objectAt(uint64_t handle) const;
    void notifyModified(const ZkDbObject* obj);
    void notifyErased(const ZkDbObject* obj, bool erased);

private:
    std::map<uint64_t, std::unique_ptr<ZkDbObject>> objects_;
    uint64_t nextHandle_ = 1;
    ZkDbObjectId namedObjectsDictionaryId_;
    ZkDbObjectId blockTableId_;
    ZkDbObjectId layerTableId_;
    ZkDbObjectId xrefBlockId_;
    std::string fileName_;
    std::vector<ZkDbDatabaseReactor*> reactors_;
};

// The host's working drawing: the one the user is editing. Null when no drawing is open.
ZkDbDatabase* zkdbWorkingDatabase();
void zkdbSetWorkingDatabase(ZkDbDatabase* db);
