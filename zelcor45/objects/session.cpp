#include "zelcor45/objects/session.h"

#include "zelcor45/objects/colobject.h"
#include "zk/db/database.h"
#include "zk/db/transaction.h"

ZelcorSession::ZelcorSession(ZkDbDatabase* db) : database_(db) {}

ZelcorSession::~ZelcorSession() {
    discardCopies();
}

Zkad::ErrorStatus ZelcorSession::setDeferringUpdates(bool on) {
    deferringUpdates_ = on;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorSession::setAuxiliaryFlag(bool on) {
    auxiliaryFlag_ = on;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorSession::setDragObject(ZkDbObject* obj) {
    dragObject_ = obj;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorSession::setDragObjectId(const ZkDbObjectId& id) {
    dragObjectId_ = id;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorSession::begin() {
    if (!database_) return Zkad::eNoDatabase;
    if (inTransaction_) return Zkad::eOk;
    ZkDbTransactionManager* tm = database_->transactionManager();
    if (!tm) tm = zkdbWorkingTransactionManager();
    if (!tm) return Zkad::eInvalidInput;
    tm->startTransaction();
    transactionManager_ = tm;
    inTransaction_ = true;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorSession::end() {
    if (!inTransaction_ || !transactionManager_) return Zkad::eOk;
    ZkDbTransactionManager* tm = transactionManager_;
    transactionManager_ = nullptr;
    inTransaction_ = false;
    tm->endTransaction();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZelcorSession::discardCopies() {
    copies_.clear();
    return Zkad::eOk;
}

void ZelcorSession::keepCopy(const ZkDbObjectId& id, std::unique_ptr<ZkDbObject> copy) {
    if (id.isNull() || !copy) return;
    copies_[id] = std::move(copy);
}

Zkad::ErrorStatus ZelcorSession::openThroughTransaction(ZkDbObject*& obj, const ZkDbObjectId& id,
                                                        ZkDb::OpenMode mode, bool openErased) {
    obj = nullptr;
    if (id.isNull()) return Zkad::eNullObjectId;
    return transactionManager_->getObject(obj, id, mode, openErased);
}

Zkad::ErrorStatus ZelcorSession::openObject(TevbDbColObject*& out, const ZkDbObjectId& id,
                                            ZkDb::OpenMode mode, bool openErased) {
    out = nullptr;
    if (deferringUpdates_) {
        if (!id.isNull() && id == dragObjectId_) {
            out = TevbDbColObject::cast(dragObject_);
            return Zkad::eObjectFromSession;
        }
        auto it = copies_.find(id);
        if (it != copies_.end()) {
            out = TevbDbColObject::cast(it->second.get());
            return Zkad::eObjectFromSession;
        }
    }
    return openPlain(out, id, mode, openErased);
}
