/*
 * Copies an object by filing its fields out and back into a fresh instance of its class.
 */
#include "zk/db/object.h"

#include "zk/filer/dwgfiler.h"
#include "zk/rx/object.h"

#include <memory>

ZkDbObject* ZkDbObject::clone() const {
    const ZkRxClass* cls = isA();
    ZkRxObject* made = cls ? cls->create() : nullptr;
    std::unique_ptr<ZkDbObject> copy(ZkDbObject::cast(made));
    // A null cast leaves copy owning nothing, so made has to be deleted by hand.
    if (!copy) {
        delete made;
        return nullptr;
    }
    ZkDbDwgFiler filer(ZkDb::kCopyFiler, database());
    if (dwgOutFields(&filer) != Zkad::eOk || filer.filerStatus() != Zkad::eOk) return nullptr;
    filer.rewind();
    if (copy->dwgInFields(&filer) != Zkad::eOk || filer.filerStatus() != Zkad::eOk) return nullptr;
    return copy.release();
}
