#include "tevbase/objectdefaults.h"

#include "tevbase/dbobject.h"

namespace {

// The object whose object defaults are running, and the drawing they were given. Defaults can
// give defaults to other new objects (a system definition makes its default rise and drop
// styles), so each call keeps the one it replaced and puts it back.
struct DefaultsCall {
    const ZkDbObject* object = nullptr;
    ZkDbDatabase* db = nullptr;
};

DefaultsCall gRunning;

class DefaultsScope {
public:
    DefaultsScope(const ZkDbObject* object, ZkDbDatabase* db) : saved_(gRunning) {
        gRunning = {object, db};
    }
    ~DefaultsScope() { gRunning = saved_; }
    DefaultsScope(const DefaultsScope&) = delete;
    DefaultsScope& operator=(const DefaultsScope&) = delete;

private:
    DefaultsCall saved_;
};

TevImpObj* writableImp(ZkDbObject* object) {
    if (TevDbObject* obj = TevDbObject::cast(object)) return obj->impForWrite();
    if (TevDbEntity* entity = TevDbEntity::cast(object)) return entity->impForWrite();
    return nullptr;
}

} // namespace

Zkad::ErrorStatus tevSetDefaultsIfWritable(ZkDbObject* object, ZkDbDatabase* db) {
    if (!object || !object->assertWriteEnabled()) return Zkad::eOk;
    TevImpObj* imp = writableImp(object);
    if (!imp) return Zkad::eOk;
    DefaultsScope scope(object, db);
    return imp->setObjectDefaults(object);
}

ZkDbDatabase* tevDefaultsDatabase(const ZkDbObject* object) {
    if (!object) return nullptr;
    if (ZkDbDatabase* db = object->database()) return db;
    return object == gRunning.object ? gRunning.db : nullptr;
}
