#include "zk/db/transaction.h"

#include "zk/db/database.h"
#include "zk/filer/dwgfiler.h"

#include <algorithm>

namespace {
ZkDbTransactionManager* gWorkingTransactionManager = nullptr;
}

ZkDbTransactionManager* zkdbWorkingTransactionManager() {
    return gWorkingTransactionManager;
}

void zkdbSetWorkingTransactionManager(ZkDbTransactionManager* manager) {
    gWorkingTransactionManager = manager;
}

ZkDbTransactionManager::ZkDbTransactionManager() = default;

ZkDbTransactionManager::~ZkDbTransactionManager() {
    if (gWorkingTransactionManager == this) gWorkingTransactionManager = nullptr;
    while (!levels_.empty())
        endTransaction();
}

Zkad::ErrorStatus ZkDbTransactionManager::startTransaction() {
    levels_.push_back(0);
    return Zkad::eOk;
}

ZkDbTransactionManager::Held* ZkDbTransactionManager::find(const ZkDbObjectId& id) {
    for (Held& h : held_)
        if (h.obj->objectId() == id) return &h;
    return nullptr;
}

bool ZkDbTransactionManager::holds(const ZkDbObjectId& id) const {
    return std::any_of(held_.begin(), held_.end(),
                       [&](const Held& h) { return h.obj->objectId() == id; });
}

// Files the object's fields and erased mark through an undo filer, for an abort to put back.
void ZkDbTransactionManager::keepState(Held& h, int level) {
    ZkDbDwgFiler filer(ZkDb::kUndoFiler, h.obj->database());
    h.state.clear();
    h.stateLevel = level;
    h.erased = h.obj->isErased();
    if (h.obj->dwgOutFields(&filer) == Zkad::eOk && filer.filerStatus() == Zkad::eOk)
        h.state = filer.bytes();
}

void ZkDbTransactionManager::restoreState(Held& h) {
    if (!h.state.empty()) {
        ZkDbDwgFiler filer(ZkDb::kUndoFiler, h.obj->database());
        if (filer.setBytes(std::move(h.state)) == Zkad::eOk) h.obj->dwgInFields(&filer);
    }
    h.state.clear();
    h.stateLevel = -1;
    if (h.obj->isErased() != h.erased) h.obj->erase(h.erased);
}

Zkad::ErrorStatus ZkDbTransactionManager::getObject(ZkDbObject*& obj, const ZkDbObjectId& id,
                                                    ZkDb::OpenMode mode, bool openErased) {
    obj = nullptr;
    if (levels_.empty()) return Zkad::eNotApplicable;
    if (id.isNull()) return Zkad::eNullObjectId;
    const int top = numActiveTransactions() - 1;
    const bool write = mode == ZkDb::kForWrite;
    if (Held* h = find(id)) {
        if (h->obj->isErased() && !openErased) return Zkad::eWasErased;
        if (write && !h->forWrite) {
            Zkad::ErrorStatus es = h->obj->upgradeOpen();
            if (es != Zkad::eOk) return es;
            h->forWrite = true;
            h->raised = true;
            keepState(*h, top);
        }
        obj = h->obj;
        return Zkad::eOk;
    }
    ZkDbObject* opened = nullptr;
    Zkad::ErrorStatus es =
        zkdbOpenObject(opened, id, write ? ZkDb::kForWrite : ZkDb::kForRead, openErased);
    if (es != Zkad::eOk) return es;
    Held h{};
    h.obj = opened;
    h.level = top;
    h.forWrite = write;
    held_.push_back(std::move(h));
    if (write) keepState(held_.back(), top);
    obj = opened;
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbTransactionManager::endTransaction() {
    if (levels_.empty()) return Zkad::eNotApplicable;
    const int top = numActiveTransactions() - 1;
    levels_.pop_back();
    if (top > 0) {
        // The transaction around this one takes over its objects and what an abort restores.
        for (Held& h : held_) {
            if (h.level == top) h.level = top - 1;
            if (h.stateLevel == top) h.stateLevel = top - 1;
        }
        return Zkad::eOk;
    }
    // The outermost one lets every object go. Closing sends notices, whose receivers may fetch
    // objects again through a new transaction: the list is taken first.
    std::vector<Held> closing;
    closing.swap(held_);
    for (Held& h : closing)
        h.obj->close();
    return Zkad::eOk;
}

Zkad::ErrorStatus ZkDbTransactionManager::abortTransaction() {
    if (levels_.empty()) return Zkad::eNotApplicable;
    const int top = numActiveTransactions() - 1;
    levels_.pop_back();
    // Latest changes first, so an object is restored to its state before the transaction.
    for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
        if (it->stateLevel != top) continue;
        restoreState(*it);
        if (it->raised && it->level < top) {
            // Raised here from a read an outer transaction owns: it goes back to being read.
            it->obj->downgradeOpen();
            it->forWrite = false;
            it->raised = false;
        }
    }
    std::vector<Held> keep;
    std::vector<Held> closing;
    for (Held& h : held_)
        (h.level == top ? closing : keep).push_back(std::move(h));
    held_.swap(keep);
    for (Held& h : closing)
        h.obj->close();
    return Zkad::eOk;
}
