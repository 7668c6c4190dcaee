/*
 * Keeps a drawing's layout scale in an object of the named-object dictionary, finding it or making
 * it on demand. tevLayoutScale looks the object up without creating it, so asking for the scale
 * adds nothing to the drawing. validScale guards both the setter and the DWG read, which keeps
 * scale_ finite and above zero from its initial 1.
 */
#include "tevbase/layoutsettings.h"

#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"

#include <cmath>

ZK_RX_DEFINE_MEMBERS(TevDbLayoutSettings, ZkDbObject, &TevDbLayoutSettings::create)

namespace {
const char* const kSettingsKey = "TEV_LAYOUTSETTINGS";

bool validScale(double scale) {
    return std::isfinite(scale) && scale > 0.0;
}
} // namespace

Zkad::ErrorStatus TevDbLayoutSettings::setLayoutScale(double scale) {
    if (!validScale(scale)) return Zkad::eInvalidInput;
    // Setting the current value succeeds before the write check and records no change.
    if (scale == scale_) return Zkad::eOk;
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    scale_ = scale;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevDbLayoutSettings::dwgInFields(ZkDbDwgFiler* filer) {
    Zkad::ErrorStatus es = ZkDbObject::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    double scale = 0.0;
    filer->readDouble(&scale);
    if (filer->filerStatus() != Zkad::eOk) return filer->filerStatus();
    if (!validScale(scale)) return Zkad::eFilerError;
    scale_ = scale;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevDbLayoutSettings::dwgOutFields(ZkDbDwgFiler* filer) const {
    Zkad::ErrorStatus es = ZkDbObject::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeDouble(scale_);
    return filer->filerStatus();
}

ZkDbObjectId tevLayoutSettingsId(ZkDbDatabase* db, bool create) {
    if (!db) return {};
    ZkDbObjectPointer<ZkDbDictionary> nod(db->namedObjectsDictionaryId(),
                                          create ? ZkDb::kForWrite : ZkDb::kForRead);
    if (!nod) return {};
    ZkDbObjectId id;
    if (nod->getAt(kSettingsKey, id) == Zkad::eOk || !create) return id;
    auto* settings = new TevDbLayoutSettings;
    if (nod->setAt(kSettingsKey, settings, id) != Zkad::eOk) {
        // The dictionary has not taken the object when setAt fails, so it is still ours to delete.
        // After a success it must be closed instead, so that later calls can open it by id.
        delete settings;
        return {};
    }
    settings->close();
    return id;
}

double tevLayoutScale(ZkDbDatabase* db) {
    const ZkDbObjectId id = tevLayoutSettingsId(db, false);
    if (id.isNull()) return 1.0;
    ZkDbObjectPointer<TevDbLayoutSettings> settings(id, ZkDb::kForRead);
    return settings ? settings->layoutScale() : 1.0;
}
