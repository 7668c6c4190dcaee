#pragma once

#include "zk/errorstatus.h"
#include "zk/rx/object.h"

#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class TevDatabaseData;
class ZkDbDatabase;

// Names one kind of per-drawing part. Each part class defines one, once, as
// `static const TevDatabaseDataPartKey kPartKey;`, and parts are found by its address.
struct TevDatabaseDataPartKey {
    const char* name;
};

// One folder's share of a module's per-drawing data: the folder keeps its state about a drawing
// in a part of its own, made the first time the folder asks for it, so that the class the
// module registers need not know every folder's state.
class TevDatabaseDataPart {
public:
    virtual ~TevDatabaseDataPart();
    TevDatabaseData* owner() const { return owner_; }
    ZkDbDatabase* database() const;
    // Called once, right after the part joined its data (so a lookup during the call finds it).
    virtual Zkad::ErrorStatus initialize() { return Zkad::eOk; }

private:
    friend class TevDatabaseData;
    TevDatabaseData* owner_ = nullptr;
};

// What a module keeps about one open drawing without storing it in the drawing. The base
// library creates it through the module's registered class when the data is first asked for,
// tells it its drawing, and deletes it when the drawing goes away. The data holds typed parts
// in the order they were made and destroys them in the reverse order, after the registered
// class's own members.
class TevDatabaseData : public ZkRxObject {
    ZK_RX_DECLARE_MEMBERS(TevDatabaseData);

public:
    ~TevDatabaseData() override;
    ZkDbDatabase* database() const { return db_; }
    // Called once the data knows its drawing.
    virtual Zkad::ErrorStatus initialize() { return Zkad::eOk; }

    // The part of type T, made (default-constructed, joined, initialized) when there is none.
    template <class T> T* part() {
        T* out = nullptr;
        addPart(out);
        return out;
    }
    // The part of type T when it exists; null otherwise (nothing is made).
    template <class T> T* findPart() const { return static_cast<T*>(findPart(&T::kPartKey)); }
    // Makes the part of type T when there is none and answers its initialize status; 0 when
    // the part existed already. out is the part either way.
    template <class T> Zkad::ErrorStatus addPart(T*& out) {
        out = findPart<T>();
        if (out) return Zkad::eOk;
        out = new T;
        return joinPart(&T::kPartKey, out);
    }
    // The keys of the parts, in the order they were made.
    std::vector<const TevDatabaseDataPartKey*> partKeys() const;

private:
    friend class TevDatabaseDataMap;
    TevDatabaseDataPart* findPart(const TevDatabaseDataPartKey* key) const;
    Zkad::ErrorStatus joinPart(const TevDatabaseDataPartKey* key, TevDatabaseDataPart* part);

    ZkDbDatabase* db_ = nullptr;
    std::vector<std::pair<const TevDatabaseDataPartKey*, std::unique_ptr<TevDatabaseDataPart>>>
        parts_;
};

// One module's data per drawing, ordered by the drawing's address only for lookup: nothing
// iterates it where order could be seen.
class TevDatabaseDataMap {
public:
    explicit TevDatabaseDataMap(ZkRxClass* dataClass) : dataClass_(dataClass) {}
    ~TevDatabaseDataMap();

    // The drawing's data, created on first request; null for a null drawing, when the data
    // class cannot create an object, and for a drawing that is being destroyed or was destroyed
    // (tevIsDatabaseGone) or whose data is being released: data made then would outlive its
    // drawing.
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
    std::set<ZkDbDatabase*> releasing_;
};

// True for a drawing from the host's notice that it is about to be destroyed until a new
// drawing is made at the same address; false for a null drawing. Known once a module has
// registered per-drawing data (the base library watches the drawings from then on).
bool tevIsDatabaseGone(const ZkDbDatabase* db);

// Fault injection: while set, no new per-drawing data can be created (get answers null), as
// when the data class's creation fails.
void tevFailDatabaseDataCreation(bool fail);

// Registers a module's per-drawing data class, keyed by the module's handle, and hands out its
// map. 15 for a null class or handle, 23 when the module has registered already.
Zkad::ErrorStatus tevRegisterDatabaseDataClass(const void* moduleHandle, ZkRxClass* dataClass,
                                               TevDatabaseDataMap*& map);
// Deletes the module's map and every data object in it; 22 when the module has none.
Zkad::ErrorStatus tevUnregisterDatabaseDataClass(const void* moduleHandle);
