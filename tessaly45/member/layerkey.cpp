#include "tessaly45/member/layerkey.h"

#include "tessaly45/member/member.h"
#include "tessaly45/definitions/systemdef.h"
#include "tevbase/dbobject.h"
#include "tevbase/layerkey.h"
#include "zk/db/database.h"

#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// The layer key and the overrides of a member's system definition; false when it has none or it
// does not open.
bool systemLayerKey(const ZkDbObjectId& systemId, std::string& key, Pairs& overrides) {
    if (systemId.isNull()) return false;
    TevbDbSystemDef* def = nullptr;
    if (TevbDbSystemDef::openAndCast(def, systemId, ZkDb::kForRead) != Zkad::eOk) return false;
    def->getLayerKey(key);
    if (const TevbImpSystemDef* imp = def->impForRead<TevbImpSystemDef>()) {
        for (int32_t i = 0; i < imp->getLayerOverrideCount(); ++i) {
            std::string k, v;
            imp->getLayerOverrideAt(i, k, v);
            if (!k.empty()) overrides.emplace_back(k, v);
        }
    }
    def->close();
    return true;
}

// Lends a system definition's overrides to the drawing's layer-key style for one application
// of a key: a key the style lacks or leaves empty takes the system's value. The style gets back
// exactly what it had when the lending ends, keys it did not have included.
class LentOverrides {
public:
    LentOverrides(const ZkDbObjectId& styleId, const Pairs& systemOverrides) : styleId_(styleId) {
        ZkDbObjectPointer<TevDbLayerKeyStyle> style(styleId_, ZkDb::kForWrite);
        if (!style) return;
        for (const auto& o : systemOverrides) {
            bool had = style->hasOverride(o.first);
            std::string before = style->overrideValue(o.first);
            if (had && !before.empty()) continue;
            if (style->setOverride(o.first, o.second) != Zkad::eOk) continue;
            changed_.push_back({o.first, had, before});
        }
    }

    ~LentOverrides() {
        if (changed_.empty()) return;
        ZkDbObjectPointer<TevDbLayerKeyStyle> style(styleId_, ZkDb::kForWrite);
        if (!style) return;
        for (auto it = changed_.rbegin(); it != changed_.rend(); ++it) {
            if (it->had)
                style->setOverride(it->key, it->before);
            else
                style->removeOverride(it->key);
        }
    }

private:
    struct Change {
        std::string key;
        bool had;
        std::string before;
    };
    ZkDbObjectId styleId_;
    std::vector<Change> changed_;
};

Zkad::ErrorStatus applyMemberLayerKey(TevbDbBuildingServiceMember* member, std::string key,
                                      ZkDbDatabase* db) {
    if (key.empty()) return Zkad::eEmptyLayerKey;
    if (member->database()) db = member->database();
    if (!db) db = zkdbWorkingDatabase();
    std::string systemKey;
    Pairs systemOverrides;
    bool hasSystem = systemLayerKey(member->getSystemId(), systemKey, systemOverrides);
    if (!systemKey.empty()) key = systemKey;

    bool upgraded = false;
    if (!member->isWriteEnabled() && member->upgradeOpen() == Zkad::eOk) upgraded = true;
    Zkad::ErrorStatus es;
    if (hasSystem) {
        LentOverrides lent(tevCurrentLayerKeyStyleId(db), systemOverrides);
        es = tevApplyLayerKey(member, key, db);
    } else {
        es = tevApplyLayerKey(member, key, db);
    }
    if (upgraded) member->downgradeOpen();
    return es;
}

} // namespace

Zkad::ErrorStatus tevbApplyLayerKey(ZkDbObject* obj, const char* layerKey, ZkDbDatabase* db) {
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
    if (TevbDbBuildingServiceMember* member = TevbDbBuildingServiceMember::cast(obj))
        return applyMemberLayerKey(member, key, db);
    return tevApplyLayerKey(obj, key, db);
}
