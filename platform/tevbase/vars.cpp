#include "tevbase/vars.h"

#include "zk/db/database.h"
#include "zk/db/dictionary.h"

ZK_RX_DEFINE_MEMBERS(TevDbVars, TevDbDictRecord)

bool TevDbVars::isLocked() const {
    ZkDbDatabase* db = database();
    return db && !db->xrefBlockId().isNull();
}

Zkad::ErrorStatus TevDbVars::setDefaults(ZkDbDatabase*) {
    return Zkad::eOk;
}

ZkDbObjectId tevVarsFindId(ZkDbDatabase* db, const char* key, ZkRxClass* cls, bool create) {
    if (!db || !key) return {};
    ZkDbObjectId id;
    {
        ZkDbObjectPointer<ZkDbDictionary> nod(db->namedObjectsDictionaryId(), ZkDb::kForRead);
        if (!nod) return {};
        // A save adds no object to the drawing it writes (a filing that reads a setting makes
        // none), and opens nothing for write that would drop what redo would put back.
        if (nod->getAt(key, id) == Zkad::eOk || !create || db->isBeingSaved()) return id;
    }
    ZkRxObject* made = cls ? cls->create() : nullptr;
    TevDbVars* vars = TevDbVars::cast(made);
    if (!vars) {
        delete made;
        return {};
    }
    ZkDbObjectPointer<ZkDbDictionary> nod(db->namedObjectsDictionaryId(), ZkDb::kForWrite);
    if (!nod || nod->setAt(key, vars, id) != Zkad::eOk) {
        delete vars;
        return {};
    }
    // The defaults may look in the dictionary themselves (the drawing setup lives there).
    nod.close();
    vars->setDefaults(db);
    vars->close();
    return id;
}
