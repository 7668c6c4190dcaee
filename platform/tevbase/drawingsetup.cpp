#include "tevbase/drawingsetup.h"

#include "zk/db/database.h"
#include "zk/db/dictionary.h"
#include "zk/filer/dwgfiler.h"

ZK_RX_DEFINE_MEMBERS(TevDbDrawingSetup, ZkDbObject, &TevDbDrawingSetup::create)

namespace {
const char* const kSetupKey = "TEV_DRAWINGSETUP";
}

Zkad::ErrorStatus TevDbDrawingSetup::setUnitCode(int code) {
    if (!assertWriteEnabled()) return Zkad::eWasNotOpen;
    if (code == unitCode_) return Zkad::eOk;
    unitCode_ = code;
    recordModified();
    return Zkad::eOk;
}

Zkad::ErrorStatus TevDbDrawingSetup::dwgInFields(ZkDbDwgFiler* filer) {
    Zkad::ErrorStatus es = ZkDbObject::dwgInFields(filer);
    if (es != Zkad::eOk) return es;
    int32_t code = 0;
    es = filer->readInt32(&code);
    if (es != Zkad::eOk) return es;
    unitCode_ = code;
    return Zkad::eOk;
}

Zkad::ErrorStatus TevDbDrawingSetup::dwgOutFields(ZkDbDwgFiler* filer) const {
    Zkad::ErrorStatus es = ZkDbObject::dwgOutFields(filer);
    if (es != Zkad::eOk) return es;
    filer->writeInt32(unitCode_);
    return filer->filerStatus();
}

ZkDbObjectId tevDrawingSetupId(ZkDbDatabase* db, bool create) {
    if (!db) return {};
    ZkDbObjectPointer<ZkDbDictionary> nod(db->namedObjectsDictionaryId(),
                                          create ? ZkDb::kForWrite : ZkDb::kForRead);
    if (!nod) return {};
    ZkDbObjectId id;
    if (nod->getAt(kSetupKey, id) == Zkad::eOk || !create) return id;
    auto* setup = new TevDbDrawingSetup;
    if (nod->setAt(kSetupKey, setup, id) != Zkad::eOk) {
        delete setup;
        return {};
    }
    setup->close();
    return id;
}

bool tevDrawingUnitCode(ZkDbDatabase* db, int& code) {
    ZkDbObjectPointer<TevDbDrawingSetup> setup(tevDrawingSetupId(db, false), ZkDb::kForRead);
    if (!setup) return false;
    code = setup->unitCode();
    return true;
}
