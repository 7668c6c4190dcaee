#pragma once

#include "zk/db/object.h"

#include <cstdint>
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
    // object is not left open; `erased` enters it erased, as it was saved.
    Zkad::ErrorStatus addZkDbObjectWithHandle(ZkDbObject* obj, uint64_t handle,
                                              const ZkDbObjectId& owner, bool erased = false);
    // Used when a drawing is read: puts obj in the place of the object under handle, with its
    // owner and erased mark, and deletes the one it replaces (a read that became a proxy). 22
    // when the handle names nothing, 83 while the old object is open.
    Zkad::ErrorStatus replaceObjectWithHandle(ZkDbObject* obj, uint64_t handle);
    // Raises the next handle to at least `handle` (it never goes down, so no handle is reused).
    void setNextHandle(uint64_t handle);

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
    // Clears the modified mark of every object; a save does this once the file is written.
    void clearModifiedMarks();

    // Undo of open-for-write: while recording is on, every open for write first files the
    // object's state through an undo filer, with its erased mark (the last such state per
    // object is kept), and
    // `undo` reads each kept state back into its object and forgets them all. Objects added
    // while recording stay. Turning recording off forgets the kept states.
    void setUndoRecording(bool on);
    bool undoRecordingOn() const { return undoRecording_; }
    size_t numUndoStates() const { return undoStates_.size(); }
    // Restores every kept state; the first failure is returned (the other objects are still
    // restored).
    Zkad::ErrorStatus undo();

    // An external-reference drawing knows the block that references it in the host drawing.
    ZkDbObjectId xrefBlockId() const { return xrefBlockId_; }
    void setXrefBlockId(const ZkDbObjectId& id) { xrefBlockId_ = id; }

    void addReactor(ZkDbDatabaseReactor* reactor);
    void removeReactor(ZkDbDatabaseReactor* reactor);

    // Internal to the runtime: the object behind a handle, open or not.
    ZkDbObject* objectAt(uint64_t handle) const;
    // Internal to the runtime: called by an open for write while recording undo.
    void recordUndoState(const ZkDbObject* obj);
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
    bool undoRecording_ = false;
    bool restoring_ = false;
    struct UndoState {
        std::vector<uint8_t> fields; // the object's fields through an undo filer
        bool erased = false;
    };
    std::map<uint64_t, UndoState> undoStates_;
};

// The host's working drawing: the one the user is editing. Null when no drawing is open.
ZkDbDatabase* zkdbWorkingDatabase();
void zkdbSetWorkingDatabase(ZkDbDatabase* db);
