#include "tessaly45/frame/layerkey.h"

#include "tevbase/dbobject.h"
#include "tevbase/layerkey.h"
#include "zk/db/object.h"

Zkad::ErrorStatus tevbApplyLayerKey(ZkDbObject* obj, const char* layerKey) {
    std::string key;
    if (layerKey) {
        key = layerKey;
    } else {
        // Without a key the object's own default key applies; only the base library's entities
        // have one.
        if (!obj) return Zkad::eNoInputObject;
        const TevDbEntity* entity = TevDbEntity::cast(obj);
        if (!entity) return Zkad::eWrongObjectType;
        key = entity->defaultLayerKey();
    }
    return tevApplyLayerKey(obj, key);
}
