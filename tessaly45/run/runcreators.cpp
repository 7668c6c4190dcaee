#include "tessaly45/run/runcreators.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/run/runs.h"
#include "zk/db/database.h"

namespace {

ZkDbDatabase* drawingOrCurrent(ZkDbDatabase* db) {
    if (db) return db;
    const TevbServiceState* state = tevbServiceState();
    return state && state->currentDatabase ? state->currentDatabase : zkdbWorkingDatabase();
}

// A style of class Style in dictionary Dict, as the style creators make it.
template <class Style, class Dict>
Zkad::ErrorStatus createStyle(ZkDbObjectId& id, const std::string& name,
                              const std::string& profileName, double rotation, ZkDbDatabase* db) {
    db = drawingOrCurrent(db);
    ZkDbObjectId profileId;
    if (!profileName.empty()) {
        TevbDictProfileDef profiles(db);
        if (profiles.isUsable()) {
            const Zkad::ErrorStatus es = profiles.getAt(profileName, profileId);
            if (es != Zkad::eOk) return es;
        }
    }
    Dict dict(db);
    if (!db || !dict.isUsable()) return Zkad::eInvalidInput;
    if (dict.has(name)) return Zkad::eDuplicateKey;
    auto* style = new Style;
    style->setObjectDefaults();
    if (!profileId.isNull()) style->setProfileId(profileId);
    style->setRotation(rotation);
    ZkDbObjectId added;
    const Zkad::ErrorStatus es = dict.add(name, style, added);
    if (es != Zkad::eOk) {
        delete style;
        return es;
    }
    style->close();
    id = added;
    return Zkad::eOk;
}

} // namespace

Zkad::ErrorStatus tevbCreateCableTrayStyleWithProfile(ZkDbObjectId& id, const std::string& name,
                                                      const std::string& profileName,
                                                      double rotation, ZkDbDatabase* db) {
    return createStyle<TevbDbCableTrayStyle, TevbDictCableTrayStyle>(id, name, profileName,
                                                                     rotation, db);
}

Zkad::ErrorStatus tevbCreateCableTrayStyle(ZkDbObjectId& id, const std::string& name,
                                           const std::string& profileName, ZkDbDatabase* db) {
    return tevbCreateCableTrayStyleWithProfile(id, name, profileName, 0.0, db);
}

Zkad::ErrorStatus tevbCreateConduitStyleWithProfile(ZkDbObjectId& id, const std::string& name,
                                                    const std::string& profileName, double rotation,
                                                    ZkDbDatabase* db) {
    return createStyle<TevbDbConduitStyle, TevbDictConduitStyle>(id, name, profileName, rotation,
                                                                 db);
}

Zkad::ErrorStatus tevbCreateConduitStyle(ZkDbObjectId& id, const std::string& name,
                                         const std::string& profileName, ZkDbDatabase* db) {
    return tevbCreateConduitStyleWithProfile(id, name, profileName, 0.0, db);
}

// No fitting-style or preference-style dictionary exists before those classes do.
Zkad::ErrorStatus tevbCreateCableTrayFittingStyle(ZkDbDatabase*, ZkDbObjectId&, const std::string&,
                                                  uint16_t, const std::vector<TevbPartStyleData*>&,
                                                  double, double, double, double, double) {
    return Zkad::eInvalidInput;
}

Zkad::ErrorStatus tevbCreateConduitFittingStyle(ZkDbDatabase*, ZkDbObjectId&, const std::string&,
                                                uint16_t, const std::vector<TevbPartStyleData*>&,
                                                double, double, double, double, double) {
    return Zkad::eInvalidInput;
}

Zkad::ErrorStatus tevbCreateCableTrayPartCatPrefStyle(ZkDbObjectId&, const std::string&,
                                                      ZkDbDatabase*) {
    return Zkad::eInvalidInput;
}

Zkad::ErrorStatus tevbCreateCableTrayPartCatPrefStyleWithValue(ZkDbObjectId&, const std::string&,
                                                               uint16_t, ZkDbDatabase*) {
    return Zkad::eInvalidInput;
}

Zkad::ErrorStatus tevbCreateConduitPartCatPrefStyle(ZkDbObjectId&, const std::string&,
                                                    ZkDbDatabase*) {
    return Zkad::eInvalidInput;
}

Zkad::ErrorStatus tevbCreateConduitPartCatPrefStyleWithValue(ZkDbObjectId&, const std::string&,
                                                             uint16_t, ZkDbDatabase*) {
    return Zkad::eInvalidInput;
}
