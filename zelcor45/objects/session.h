#pragma once

#include "zk/db/objectid.h"
#include "zk/db/object.h"
#include "zk/errorstatus.h"

#include <map>
#include <memory>

class TevbDbColObject;
class ZkDbDatabase;
class ZkDbTransactionManager;

// The solve session of one drawing: it brackets a group of solver changes in one host
// transaction, opens objects through that transaction (so the solver's callbacks need not close
// what they open) and, during a drag, answers the dragged object and the in-memory copies of
// the geometries the solver moves.
//
// An object obtained through the session answers eObjectFromSession (-26): it belongs to the
// transaction or the session's cache and the caller must not close it. 0 means the caller
// opened it itself and closes it.
class ZelcorSession {
public:
    explicit ZelcorSession(ZkDbDatabase* db);
    virtual ~ZelcorSession();
    ZelcorSession(const ZelcorSession&) = delete;
    ZelcorSession& operator=(const ZelcorSession&) = delete;

    ZkDbDatabase* database() const { return database_; }
    bool isDeferringUpdates() const { return deferringUpdates_; }
    Zkad::ErrorStatus setDeferringUpdates(bool on);
    bool auxiliaryFlag() const { return auxiliaryFlag_; }
    Zkad::ErrorStatus setAuxiliaryFlag(bool on);
    ZkDbObject* dragObject() const { return dragObject_; }
    Zkad::ErrorStatus setDragObject(ZkDbObject* obj);
    ZkDbObjectId dragObjectId() const { return dragObjectId_; }
    Zkad::ErrorStatus setDragObjectId(const ZkDbObjectId& id);
    bool inTransaction() const { return inTransaction_; }

    // Starts a transaction on the drawing's transaction manager, else on the host's working
    // one: 124 without a drawing, 3 when neither manager exists; 0, also when the session is in
    // a transaction already (begin does not nest).
    Zkad::ErrorStatus begin();
    // Ends the transaction begin started; the first end ends it whoever began. The session
    // counts as out of the transaction before the host ends it, so the notices of the objects
    // the end closes (and the propagation they start) open and end transactions of their own.
    // Answers 0.
    Zkad::ErrorStatus end();

    // Deletes the in-memory copies. Answers 0.
    Zkad::ErrorStatus discardCopies();
    // Keeps an in-memory copy for id (the session owns it from here), replacing an earlier one.
    void keepCopy(const ZkDbObjectId& id, std::unique_ptr<ZkDbObject> copy);
    size_t numCopies() const { return copies_.size(); }

    // Opens id as a parametric object. While deferring: the drag object for its id, a copy for
    // an id the session keeps one of (null when of another class), each with -26. Otherwise, in
    // a transaction, through it (-26, or the transaction's status, 46 for another class);
    // outside one, the class's open (0, the caller closes).
    Zkad::ErrorStatus openObject(TevbDbColObject*& out, const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                 bool openErased = false);

    // The same without the drag and the copies, for any class T of the family.
    template <class T>
    Zkad::ErrorStatus openPlain(T*& out, const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                bool openErased = false) {
        out = nullptr;
        if (!inTransaction_) return T::openAndCast(out, id, mode, openErased);
        ZkDbObject* obj = nullptr;
        Zkad::ErrorStatus es = openThroughTransaction(obj, id, mode, openErased);
        if (es != Zkad::eOk) return es;
        out = T::cast(obj);
        return out ? Zkad::eObjectFromSession : Zkad::eWrongObjectType;
    }

private:
    // The open through the transaction begin started: 16 for a null id, the manager's status.
    Zkad::ErrorStatus openThroughTransaction(ZkDbObject*& obj, const ZkDbObjectId& id,
                                             ZkDb::OpenMode mode, bool openErased);

    bool deferringUpdates_ = false;
    bool auxiliaryFlag_ = false;
    bool inTransaction_ = false;
    ZkDbDatabase* database_;
    ZkDbTransactionManager* transactionManager_ = nullptr;
    ZkDbObject* dragObject_ = nullptr;
    ZkDbObjectId dragObjectId_;
    std::map<ZkDbObjectId, std::unique_ptr<ZkDbObject>> copies_;
};
