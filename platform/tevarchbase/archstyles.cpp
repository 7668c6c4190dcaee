/*
 * Keeps a drawing's door, window and surface styles as records in three dictionaries, and finds or
 * makes their default entries. The style kind picks the dictionary name, and a new dictionary
 * accessor is built for each call, so nothing is cached between calls. Floor and ceiling defaults
 * are named entries of the surface dictionary, made on first request.
 */
#include "tevarchbase/archstyles.h"

#include "tevbase/dict.h"
#include "tevbase/filing.h"
#include "zk/db/database.h"

ZK_RX_DEFINE_MEMBERS(TevDbArchStyle, TevDbDictRecord, &zkrxCreate<TevDbArchStyle>, 129,
                     "TEV_ARCH_STYLE")

namespace {
// The initialiser runs while the library loads, which enters the class without a call from
// outside.
const bool kArchStyleClassesEntered = (tevInitArchStyleClasses(), true);

TevDict dictionaryOf(ZkDbDatabase* db, TevArchStyleKind kind) {
    return TevDict(db, tevArchStyleDictionaryName(kind), TevDbArchStyle::desc(), true);
}

// The entry under name, made with the drawing's defaults when it is missing.
ZkDbObjectId namedSurfaceStyle(ZkDbDatabase* db, const char* name) {
    TevDict dict = dictionaryOf(db, TevArchStyleKind::kSurface);
    if (!dict.isUsable()) return {};
    ZkDbObjectId id;
    if (dict.getAt(name, id) == Zkad::eOk) return id;
    auto* record = new TevDbArchStyle;
    // Until add succeeds the record belongs to this function, so a failure deletes it. Once added
    // it belongs to the database and is closed instead.
    if (dict.add(name, record, id) != Zkad::eOk) {
        delete record;
        return {};
    }
    record->setDatabaseDefaults(db);
    record->setObjectDefaults();
    record->close();
    return id;
}
} // namespace

void tevInitArchStyleClasses() {
    TevDbArchStyle::desc();
}

TevDbArchStyle::TevDbArchStyle() : TevDbDictRecord(1) {
    attachImp(new TevImpDictRecord);
}

Zkad::ErrorStatus TevDbArchStyle::dwgInFields(ZkDbDwgFiler* filer) {
    TevFilerScope scope(filer, this, desc());
    Zkad::ErrorStatus es = TevDbDictRecord::dwgInFields(filer);
    if (es != Zkad::eOk || !imp()) return es;
    return imp()->dwgInFields(filer);
}

Zkad::ErrorStatus TevDbArchStyle::dwgOutFields(ZkDbDwgFiler* filer) const {
    Zkad::ErrorStatus es = TevDbDictRecord::dwgOutFields(filer);
    if (es != Zkad::eOk || !imp()) return es;
    return imp()->dwgOutFields(filer);
}

// Surface is the fallback, so a value outside the enumeration also gets the surface name.
const char* tevArchStyleDictionaryName(TevArchStyleKind kind) {
    switch (kind) {
    case TevArchStyleKind::kDoor: return "TEV_DOOR_STYLE";
    case TevArchStyleKind::kWindow: return "TEV_WINDOW_STYLE";
    case TevArchStyleKind::kSurface: break;
    }
    return "TEV_SURFACE_STYLE";
}

bool tevArchStyleDictionaryAvailable(ZkDbDatabase* db, TevArchStyleKind kind, int create) {
    TevDict dict = dictionaryOf(db, kind);
    if (!dict.isUsable()) return false;
    // Asking for the default entry makes what is missing; the lookup with false leaves the drawing
    // as it is.
    if (create) return !dict.getDefaultId().isNull();
    return !dict.dictionaryId(false).isNull();
}

ZkDbObjectId tevArchDefaultStyleId(ZkDbDatabase* db, TevArchStyleKind kind) {
    TevDict dict = dictionaryOf(db, kind);
    return dict.getDefaultId();
}

ZkDbObjectId tevArchSurfaceDefaultId(ZkDbDatabase* db) {
    return tevArchDefaultStyleId(db, TevArchStyleKind::kSurface);
}

ZkDbObjectId tevArchFloorDefaultId(ZkDbDatabase* db) {
    return namedSurfaceStyle(db, "Floor");
}

ZkDbObjectId tevArchCeilingDefaultId(ZkDbDatabase* db) {
    return namedSurfaceStyle(db, "Ceiling");
}
