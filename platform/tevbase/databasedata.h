#pragma once

#include "zk/errorstatus.h"
#include "zk/rx/object.h"

#include <map>
#include <memory>

class ZkDbDatabase;

// What a module keeps about one open drawing without storing it in the drawing. The base
// library creates it through the module's registered class when the data is first asked for,
// tells it its drawing, and deletes it when the drawing goes away.
class TevDatabaseData : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(TevDatabaseData);

public:
    ~TevDatabaseData() override;
    ZkDbDatabase* database() const { return db_; }
    // Called once the data knows its drawing.
    virtual Zkad::ErrorStatus initialize() { return Zkad::eOk; }

private:
    friend class TevDatabaseDataMap;
    ZkDbDatabase* db_ = nullptr;
};

// One module's data per drawing, ordered by the drawing's address only for lookup: nothing
// iterates it where order could be seen.
class TevDatabaseDataMap {
public:
    explicit TevDatabaseDataMap(ZkRxClass* dataClass) : dataClass_(dataClass) {}
    ~TevDatabaseDataMap();

    // The drawing's data, created on first request; null for a null drawing or when the data
    // class cannot create an object.
    TevDatabaseData* get(ZkDbDatabase* db);
    // The drawing's data when it exists, without creating it.
    TevDatabaseData* find(ZkDbDatabase* db) const;
    // Deletes the drawing's data (when the drawing goes away, or when a module asks).
    void release(ZkDbDatabase* db);
    size_t size() const { return data_.size(); }
    ZkRxClass* dataClass() const { return dataClass_; }

private:
    ZkRxClass* dataClass_;
    std::map<ZkDbDatabase*, std::unique_ptr<TevDatabaseData>> data_;
};

// Fault injection: while set, no new per-drawing data can be created (get answers null), as
// when the data class's creation fails.
void tevFailDatabaseDataCreation(bool fail);

// Registers a module's per-drawing data class, keyed by the module's handle, and hands out its
// map. 15 for a null class or handle, 23 when the module has registered already.
Zkad::ErrorStatus tevRegisterDatabaseDataClass(const void* moduleHandle, ZkRxClass* dataClass,
                                               TevDatabaseDataMap*& map);
// Deletes the module's map and every data object in it; 22 when the module has none.
Zkad::ErrorStatus tevUnregisterDatabaseDataClass(const void* moduleHandle);
