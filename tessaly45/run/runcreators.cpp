#include "tessaly45/run/runcreators.h"

#include "tessaly45/base/frameaccess.h"
#include "tessaly45/definitions/partcatpref.h"
#include "tessaly45/definitions/profiledef.h"
#include "tessaly45/definitions/stylecreate.h"
#include "tessaly45/definitions/systemdef.h"
#include "tessaly45/run/runs.h"
#include "tevbase/objectdefaults.h"
#include "zk/db/database.h"

namespace {

// A style of class Style in dictionary Dict of the drawing db (resolved by the caller), as the
// style creators make it: with the drawing's object defaults, the profile definition of the name
// (none for an empty name; a failed look-up in a usable dictionary is answered) and the rotation.
template <class Style, class Dict>
Zkad::ErrorStatus createStyle(ZkDbObjectId& id, const std::string& name,
                              const std::string& profileName, double rotation, ZkDbDatabase* db,
                              bool nameExisting = false) {
    ZkDbObjectId profileId;
    if (!profileName.empty() && db) {
        TevbDictProfileDef profiles(db);
        if (profiles.isUsable()) {
            const Zkad::ErrorStatus es = profiles.getAt(profileName, profileId);
            if (es != Zkad::eOk) return es;
        }
    }
    return tevbAddNewStyle<Style, Dict>(db, id, name, nameExisting, [&](Style& style) {
        if (!profileId.isNull()) style.setProfileId(profileId);
        style.setRotation(rotation);
        return Zkad::eOk;
    });
}

} // namespace

Zkad::ErrorStatus tevbCreateCableTrayStyleWithProfile(ZkDbObjectId& id, const std::string& name,
                                                      const std::string& profileName,
                                                      double rotation, ZkDbDatabase* db) {
    return createStyle<TevbDbCableTrayStyle, TevbDictCableTrayStyle>(
        id, name, profileName, rotation, tevbTrayOrConduitCreatorDrawing(db));
}

Zkad::ErrorStatus tevbCreateCableTrayStyle(ZkDbObjectId& id, const std::string& name,
                                           const std::string& profileName, ZkDbDatabase* db) {
    return tevbCreateCableTrayStyleWithProfile(id, name, profileName, 0.0, db);
}

Zkad::ErrorStatus tevbCreateConduitStyleWithProfile(ZkDbObjectId& id, const std::string& name,
                                                    const std::string& profileName, double rotation,
                                                    ZkDbDatabase* db) {
    return createStyle<TevbDbConduitStyle, TevbDictConduitStyle>(
        id, name, profileName, rotation, tevbTrayOrConduitCreatorDrawing(db));
}

Zkad::ErrorStatus tevbCreateConduitStyle(ZkDbObjectId& id, const std::string& name,
                                         const std::string& profileName, ZkDbDatabase* db) {
    return tevbCreateConduitStyleWithProfile(id, name, profileName, 0.0, db);
}

namespace {

// The 16-bit value a preference code is filed as is read back signed; the creators store it so
// at once, so the style is the same before and after a save.
//
// A record of class Record with the object defaults of the drawing db (resolved by the caller,
// and given to the defaults before the record is added), set up by setUp, added under name to
// dictionary Dict; the existing entry's id is given out (nameExisting) when the name is taken.
// 3 without a drawing, a usable dictionary or for a taken name; a refused record is deleted and
// the dictionary's status (refusedAnswer when not 0) answered.
template <class Record, class Dict, class SetUp>
Zkad::ErrorStatus createRecord(ZkDbObjectId& id, const std::string& name, ZkDbDatabase* db,
                               bool nameExisting, Zkad::ErrorStatus refusedAnswer, SetUp&& setUp) {
    if (!db) return Zkad::eInvalidInput;
    Dict dict(db);
    if (!dict.isUsable()) return Zkad::eInvalidInput;
    if (dict.has(name)) {
        if (nameExisting) dict.getAt(name, id);
        return Zkad::eInvalidInput;
    }
    auto* record = new Record;
    tevSetDefaultsIfWritable(record, db);
    setUp(*record);
    ZkDbObjectId added;
    const Zkad::ErrorStatus es = dict.add(name, record, added);
    if (es != Zkad::eOk) {
        delete record;
        return refusedAnswer != Zkad::eOk ? refusedAnswer : es;
    }
    record->close();
    id = added;
    return Zkad::eOk;
}

// A plain preference style. The duct and pipe creators give out the entry's id for a taken name
// and answer the dictionary's status when it refuses the style (ductOrPipe); the cable tray and
// conduit creators leave the id alone and answer 3.
template <class Style, class Dict>
Zkad::ErrorStatus createPreferenceStyle(ZkDbObjectId& id, const std::string& name, ZkDbDatabase* db,
                                        bool ductOrPipe) {
    db = ductOrPipe ? tevbDuctOrPipeCreatorDrawing(db) : tevbTrayOrConduitCreatorDrawing(db);
    return createRecord<Style, Dict>(id, name, db, ductOrPipe,
                                     ductOrPipe ? Zkad::eOk : Zkad::eInvalidInput, [](Style&) {});
}

// A preference style of the domain whose second code is the value (cable trays and conduits).
template <class Style, class Dict>
Zkad::ErrorStatus createPreferenceStyleWithValue(ZkDbObjectId& id, const std::string& name,
                                                 int32_t domain, uint16_t value, ZkDbDatabase* db) {
    return createRecord<Style, Dict>(id, name, tevbTrayOrConduitCreatorDrawing(db), false,
                                     Zkad::eInvalidInput, [&](Style& style) {
                                         style.setDomain(domain);
                                         style.setSecondCode(static_cast<int16_t>(value));
                                     });
}

} // namespace

Zkad::ErrorStatus tevbCreateCableTrayPartCatPrefStyle(ZkDbObjectId& id, const std::string& name,
                                                      ZkDbDatabase* db) {
    return createPreferenceStyle<TevbDbCableTrayPartCatPrefStyle,
                                 TevbDictCableTrayPartCatPrefStyle>(id, name, db, false);
}

Zkad::ErrorStatus tevbCreateCableTrayPartCatPrefStyleWithValue(ZkDbObjectId& id,
                                                               const std::string& name,
                                                               uint16_t value, ZkDbDatabase* db) {
    return createPreferenceStyleWithValue<TevbDbCableTrayPartCatPrefStyle,
                                          TevbDictCableTrayPartCatPrefStyle>(id, name, 5, value,
                                                                             db);
}

Zkad::ErrorStatus tevbCreateConduitPartCatPrefStyle(ZkDbObjectId& id, const std::string& name,
                                                    ZkDbDatabase* db) {
    return createPreferenceStyle<TevbDbConduitPartCatPrefStyle, TevbDictConduitPartCatPrefStyle>(
        id, name, db, false);
}

Zkad::ErrorStatus tevbCreateConduitPartCatPrefStyleWithValue(ZkDbObjectId& id,
                                                             const std::string& name,
                                                             uint16_t value, ZkDbDatabase* db) {
    return createPreferenceStyleWithValue<TevbDbConduitPartCatPrefStyle,
                                          TevbDictConduitPartCatPrefStyle>(id, name, 6, value, db);
}

// --- Ducts and pipes ----------------------------------------------------------------------------

Zkad::ErrorStatus tevbCreatePipeSystemDef(const std::string& name, ZkDbDatabase* db) {
    ZkDbObjectId unused;
    return createRecord<TevbDbPipeSystemDef, TevbDictPipeSystemDef>(
        unused, name, tevbDuctOrPipeCreatorDrawing(db), false, Zkad::eOk,
        [](TevbDbPipeSystemDef&) {});
}

Zkad::ErrorStatus tevbCreateDuctSystemDef(const std::string& name, ZkDbDatabase* db) {
    ZkDbObjectId unused;
    return createRecord<TevbDbDuctSystemDef, TevbDictDuctSystemDef>(
        unused, name, tevbDuctOrPipeCreatorDrawing(db), false, Zkad::eOk,
        [](TevbDbDuctSystemDef&) {});
}

Zkad::ErrorStatus tevbCreatePipePartCatPrefStyle(ZkDbObjectId& id, const std::string& name,
                                                 ZkDbDatabase* db) {
    return createPreferenceStyle<TevbDbPipePartCatPrefStyle, TevbDictPipePartCatPrefStyle>(
        id, name, db, true);
}

Zkad::ErrorStatus tevbCreateDuctPartCatPrefStyle(ZkDbObjectId& id, const std::string& name,
                                                 ZkDbDatabase* db) {
    return createPreferenceStyle<TevbDbDuctPartCatPrefStyle, TevbDictDuctPartCatPrefStyle>(
        id, name, db, true);
}

namespace {

// A preference style of the duct or pipe family made with its keys: setKeys sets them, in the
// family's order; a taken name gives out the entry's id.
template <class Style, class Dict, class SetKeys>
Zkad::ErrorStatus createPreferenceStyleWithKeys(ZkDbObjectId& id, const std::string& name,
                                                ZkDbDatabase* db, SetKeys&& setKeys) {
    return createRecord<Style, Dict>(id, name, tevbDuctOrPipeCreatorDrawing(db), true,
                                     Zkad::eInvalidInput, setKeys);
}

} // namespace

Zkad::ErrorStatus tevbCreatePipePartCatPrefStyleWithKeys(ZkDbObjectId& id, const std::string& name,
                                                         const std::string& text3,
                                                         int32_t firstCode, int32_t secondCode,
                                                         ZkDbDatabase* db) {
    return createPreferenceStyleWithKeys<TevbDbPipePartCatPrefStyle, TevbDictPipePartCatPrefStyle>(
        id, name, db, [&](TevbDbPipePartCatPrefStyle& style) {
            style.setDomain(2);
            style.setSecondCode(secondCode);
            style.setFirstCode(firstCode);
            style.setText3(text3);
        });
}

Zkad::ErrorStatus tevbCreateDuctPartCatPrefStyleWithKeys(ZkDbObjectId& id, const std::string& name,
                                                         int32_t firstCode, int32_t secondCode,
                                                         ZkDbDatabase* db) {
    return createPreferenceStyleWithKeys<TevbDbDuctPartCatPrefStyle, TevbDictDuctPartCatPrefStyle>(
        id, name, db, [&](TevbDbDuctPartCatPrefStyle& style) {
            style.setDomain(1);
            style.setFirstCode(firstCode);
            style.setSecondCode(secondCode);
        });
}

Zkad::ErrorStatus tevbCreatePipeStyle(ZkDbObjectId& id, const std::string& name,
                                      const std::string& profileName, double rotation,
                                      ZkDbDatabase* db) {
    return createStyle<TevbDbPipeStyle, TevbDictPipeStyle>(id, name, profileName, rotation,
                                                           tevbDuctOrPipeCreatorDrawing(db), true);
}

Zkad::ErrorStatus tevbCreateDuctStyle(ZkDbObjectId& id, const std::string& name,
                                      const std::string& profileName, double rotation,
                                      ZkDbDatabase* db) {
    return createStyle<TevbDbDuctStyle, TevbDictDuctStyle>(id, name, profileName, rotation,
                                                           tevbDuctOrPipeCreatorDrawing(db), true);
}

Zkad::ErrorStatus tevbCreatePipeStyleUnrotated(ZkDbObjectId& id, const std::string& name,
                                               const std::string& profileName, ZkDbDatabase* db) {
    return tevbCreatePipeStyle(id, name, profileName, 0.0, db);
}

Zkad::ErrorStatus tevbCreateDuctStyleUnrotated(ZkDbObjectId& id, const std::string& name,
                                               const std::string& profileName, ZkDbDatabase* db) {
    return tevbCreateDuctStyle(id, name, profileName, 0.0, db);
}
