#include "tevbase/drawingsetup.h"

#include "zk/db/database.h"
#include "zk/db/dictionary.h"

ZK_RX_DEFINE_MEMBERS(TevDbDrawingSetup, ZkDbObject)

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
