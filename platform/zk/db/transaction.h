#pragma once

#include "zk/db/object.h"

#include <cstdint>
#include <vector>

// Nesting transactions. Objects fetched through a transaction stay open until the outermost
// transaction ends, which closes them all; the caller never closes them. Ending an inner
// transaction hands its objects to the one around it. Aborting a transaction restores every
// object it opened (or raised) for write to the state it had when that happened, then lets it
// go the same way.
//
// A manager is not tied to one drawing: each held object carries its own. Every drawing may
// have its own manager (ZkDbDatabase::transactionManager), and the host may install a working
// one (zkdbWorkingTransactionManager).
class ZkDbTransactionManager {
public:
    ZkDbTransactionManager();
    // Ends every transaction still open, as endTransaction would.
    ~ZkDbTransactionManager();
    ZkDbTransactionManager(const ZkDbTransactionManager&) = delete;
    ZkDbTransactionManager& operator=(const ZkDbTransactionManager&) = delete;

    // Starts a transaction inside the current one (or the outermost one). Answers 0.
    Zkad::ErrorStatus startTransaction();
    // Ends the innermost transaction. 2 when none is open.
    Zkad::ErrorStatus endTransaction();
    // Ends the innermost transaction, undoing its changes. 2 when none is open.
    Zkad::ErrorStatus abortTransaction();
    int numActiveTransactions() const { return static_cast<int>(levels_.size()); }

    // Fetches id in mode through the innermost transaction. The same object fetched again
    // answers the same pointer; a read object fetched for write is raised to write (83 when
    // somebody else has it open too). 2 without an open transaction, 16 for a null id, and the
    // host's open status otherwise. A notify fetch is taken as a read.
    Zkad::ErrorStatus getObject(ZkDbObject*& obj, const ZkDbObjectId& id, ZkDb::OpenMode mode,
                                bool openErased = false);
    // Whether the manager holds the object (in any open transaction).
    bool holds(const ZkDbObjectId& id) const;
    size_t numHeldObjects() const { return held_.size(); }

private:
    struct Held {
        ZkDbObject* obj;
        int level; // the transaction that owns the open (0 = outermost)
        bool forWrite;
        bool raised = false;        // raised from read to write after the fetch
        int stateLevel = -1;        // the transaction whose abort restores the kept state
        std::vector<uint8_t> state; // the object's fields when it first became writable
        bool erased = false;
    };
    Held* find(const ZkDbObjectId& id);
    static void keepState(Held& h, int level);
    static void restoreState(Held& h);

    std::vector<int> levels_; // one entry per open transaction
    std::vector<Held> held_;  // in the order fetched
};

// The host's working transaction manager: the one a caller falls back on when a drawing has
// none of its own. Null unless the host installed one; not owned here.
ZkDbTransactionManager* zkdbWorkingTransactionManager();
void zkdbSetWorkingTransactionManager(ZkDbTransactionManager* manager);
