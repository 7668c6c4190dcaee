/*
 * Keeps a record for each known drawing that answers queries of its objects by class and passes
 * its object notices on to subscribed receivers. Host events reach the manager's watcher, which
 * adds or removes records; a record registers itself as a reactor when it is built, and its notice
 * handlers filter what arrives and hand it to one dispatch routine that calls the receivers.
 * Subscriptions by class, subscriptions by id and handed-off ids share one entry per receiver, so
 * any of the three makes a receiver known. Once its drawing says goodbye a record holds a null
 * drawing and ignores later notices.
 */
#include "tevbase/dbrecord.h"

#include "tevbase/msgobject.h"
#include "zk/rx/event.h"

#include <algorithm>

TevDbRecord::TevDbRecord(ZkDbDatabase* db) : db_(db) {
    if (db_) db_->addReactor(this);
}

// The pointer is already null when goodbye came first, so a drawing that is going away is not
// asked to drop the reactor a second time.
TevDbRecord::~TevDbRecord() {
    if (db_) db_->removeReactor(this);
}

// Works in two steps: the census gives candidate ids by class, then each object is looked up for
// its present state. The ids are appended, so what the caller's vector already holds stays.
Zkad::ErrorStatus TevDbRecord::getObjectIds(const ZkRxClass* cls,
                                            std::vector<ZkDbObjectId>& ids) const {
    if (!cls) return Zkad::eNullObjectPointer;
    if (!db_) return Zkad::eNoDatabase;
    std::vector<const std::vector<ZkDbObjectId>*> lists;
    size_t count = 0;
    for (const auto& [objectClass, list] : census().byClass) {
        if (!objectClass->isDerivedFrom(cls)) continue;
        lists.push_back(&list);
        count += list.size();
    }
    std::vector<ZkDbObjectId> found;
    found.reserve(count);
    for (const std::vector<ZkDbObjectId>* list : lists)
        found.insert(found.end(), list->begin(), list->end());
    // Each census list is in handle order by itself, but joined lists are not: handles 1, 5 of one
    // class and 3 of another join as 1, 5, 3 and need the sort. A single list can skip it.
    if (lists.size() > 1)
        std::sort(found.begin(), found.end(), [](const ZkDbObjectId& a, const ZkDbObjectId& b) {
            return a.handle() < b.handle();
        });
    // The census keeps erased objects too, because erasing changes neither number it is checked
    // against; the mark must therefore be read here at every query.
    for (const ZkDbObjectId& id : found) {
        const ZkDbObject* obj = db_->objectAt(id.handle());
        if (obj && !obj->isErased()) ids.push_back(id);
    }
    return Zkad::eOk;
}

const TevDbRecord::Census& TevDbRecord::census() const {
    // Objects are added (the next handle rises, or a read enters them) or a new one is taken
    // out again (the count falls); none changes its class.
    if (census_.taken && census_.objects == db_->numObjects() &&
        census_.nextHandle == db_->nextHandle())
        return census_;
    census_ = Census();
    // Walking in handle order is what leaves every class list sorted, which getObjectIds relies on
    // when only one class matches.
    for (const ZkDbObject* obj : db_->objectsInHandleOrder())
        if (obj && obj->isA()) census_.byClass[obj->isA()].push_back(obj->objectId());
    census_.taken = true;
    census_.objects = db_->numObjects();
    census_.nextHandle = db_->nextHandle();
    return census_;
}

// The pointer goes into the receivers vector, so adding or removing a receiver invalidates it;
// look it up again after anything that may do so.
TevDbRecord::Receiver* TevDbRecord::find(const TevMsgObject* receiver) {
    for (Receiver& r : receivers_)
        if (r.receiver == receiver) return &r;
    return nullptr;
}

const TevDbRecord::Receiver* TevDbRecord::find(const TevMsgObject* receiver) const {
    return const_cast<TevDbRecord*>(this)->find(receiver);
}

Zkad::ErrorStatus TevDbRecord::subscribe(TevMsgObject* receiver, ZkRxClass* cls) {
    if (!receiver || !cls) return Zkad::eNullObjectPointer;
    Receiver* r = find(receiver);
    // A new receiver goes to the end, which fixes its place in the order of dispatch.
    if (!r) {
        receivers_.push_back(Receiver{receiver, {}, {}, {}});
        r = &receivers_.back();
    }
    // Only the same class counts as a duplicate. A class and its base may both be subscribed, and
    // dispatch still tells the receiver once.
    if (std::find(r->classes.begin(), r->classes.end(), cls) != r->classes.end())
        return Zkad::eDuplicateKey;
    r->classes.push_back(cls);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevDbRecord::unsubscribe(TevMsgObject* receiver, ZkRxClass* cls) {
    Receiver* r = find(receiver);
    if (!r) return Zkad::eKeyNotFound;
    auto it = std::find(r->classes.begin(), r->classes.end(), cls);
    if (it == r->classes.end()) return Zkad::eKeyNotFound;
    r->classes.erase(it);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevDbRecord::removeReceiver(TevMsgObject* receiver) {
    auto it = std::find_if(receivers_.begin(), receivers_.end(),
                           [&](const Receiver& r) { return r.receiver == receiver; });
    if (it == receivers_.end()) return Zkad::eKeyNotFound;
    receivers_.erase(it);
    return Zkad::eOk;
}

bool TevDbRecord::hasReceiver(const TevMsgObject* receiver) const {
    return find(receiver) != nullptr;
}

std::vector<ZkRxClass*> TevDbRecord::subscriptions(const TevMsgObject* receiver) const {
    const Receiver* r = find(receiver);
    return r ? r->classes : std::vector<ZkRxClass*>{};
}

Zkad::ErrorStatus TevDbRecord::handOff(const ZkDbObjectId& id, TevMsgObject* receiver) {
    if (!receiver) return Zkad::eNullObjectPointer;
    if (id.isNull()) return Zkad::eNullObjectId;
    Receiver* r = find(receiver);
    if (!r) {
        receivers_.push_back(Receiver{receiver, {}, {}, {}});
        r = &receivers_.back();
    }
    // An id handed off twice is dropped quietly and still answers eOk, unlike a repeated
    // subscribeId.
    r->handedOff.add(id);
    return Zkad::eOk;
}

Zkad::ErrorStatus TevDbRecord::subscribeId(TevMsgObject* receiver, const ZkDbObjectId& id) {
    if (!receiver) return Zkad::eNullObjectPointer;
    if (id.isNull()) return Zkad::eNullObjectId;
    Receiver* r = find(receiver);
    if (!r) {
        receivers_.push_back(Receiver{receiver, {}, {}, {}});
        r = &receivers_.back();
    }
    return r->ids.insert(id).second ? Zkad::eOk : Zkad::eDuplicateKey;
}

Zkad::ErrorStatus TevDbRecord::unsubscribeId(TevMsgObject* receiver, const ZkDbObjectId& id) {
    Receiver* r = find(receiver);
    if (!r || r->ids.erase(id) == 0) return Zkad::eKeyNotFound;
    return Zkad::eOk;
}

bool TevDbRecord::isSubscribedToId(const TevMsgObject* receiver, const ZkDbObjectId& id) const {
    const Receiver* r = find(receiver);
    return r && r->ids.count(id) != 0;
}

void TevDbRecord::notifyChanged(const ZkDbObject* obj) {
    if (!obj || obj->database() != db_ || db_->isInFirstOpen(obj)) return;
    // This is the code objectErased sends for an unerase, so a receiver cannot tell the two apart
    // by the code.
    dispatch(obj, kTevMsgUnerased);
}

std::vector<ZkDbObjectId> TevDbRecord::handedOffIds(const TevMsgObject* receiver) const {
    const Receiver* r = find(receiver);
    return r ? r->handedOff.ids() : std::vector<ZkDbObjectId>{};
}

std::vector<ZkDbObjectId> TevDbRecord::takeHandedOffIds(const TevMsgObject* receiver) {
    Receiver* r = find(receiver);
    return r ? r->handedOff.take() : std::vector<ZkDbObjectId>{};
}

// Handing off 5, 8, 8, 6 shows the paths: 5 and 8 are appended, the second 8 is found by the
// binary search, and 6 is new but out of order, so the set is filled with 5 and 8 and then takes
// 6. The ids stay in the order 5, 8, 6, and from then on the set alone decides what is new.
void TevDbRecord::HandedOff::add(const ZkDbObjectId& id) {
    if (rising_) {
        if (ids_.empty() || ids_.back() < id) {
            ids_.push_back(id);
            return;
        }
        if (std::binary_search(ids_.begin(), ids_.end(), id)) return;
        rising_ = false;
        index_.insert(ids_.begin(), ids_.end());
    }
    if (index_.insert(id).second) ids_.push_back(id);
}

std::vector<ZkDbObjectId> TevDbRecord::HandedOff::take() {
    std::vector<ZkDbObjectId> taken;
    taken.swap(ids_);
    // The set must be emptied with the list, or an id handed off again after a switch to the set
    // could be taken for a duplicate and lost.
    index_.clear();
    rising_ = true;
    return taken;
}

void TevDbRecord::dispatch(const ZkDbObject* obj, int code) {
    if (!obj || receivers_.empty()) return;
    // Receivers may subscribe, leave or go away while a notice runs: each is looked up again
    // before it is told.
    std::vector<TevMsgObject*> snapshot;
    // Only pointers are copied, and they are compared before use, so a receiver removed during a
    // notice is skipped without being touched. One that is first added meanwhile is not told of
    // this notice.
    for (const Receiver& r : receivers_)
        snapshot.push_back(r.receiver);
    ZkDbObject* target = const_cast<ZkDbObject*>(obj);
    bool openedHere = false;
    for (TevMsgObject* receiver : snapshot) {
        const Receiver* r = find(receiver);
        if (!r) continue;
        bool wanted = r->ids.count(obj->objectId()) != 0 ||
                      std::any_of(r->classes.begin(), r->classes.end(),
                                  [&](const ZkRxClass* cls) { return obj->isKindOf(cls); });
        if (!wanted) continue;
        // Notices that come after an open closed find the object closed; the receiver gets it
        // open for notify.
        if (!openedHere && !target->isReadEnabled()) {
            ZkDbObject* opened = nullptr;
            // Erased objects are opened as well, since erase notices concern them. If the open
            // fails the remaining receivers are not told, and there is nothing to close yet.
            if (zkdbOpenObject(opened, obj->objectId(), ZkDb::kForNotify, true) != Zkad::eOk)
                return;
            openedHere = true;
        }
        receiver->onMessage(target, code);
    }
    // One open serves all the receivers, and only an open made here is closed here; an object that
    // was already readable stays as its opener left it.
    if (openedHere) target->close();
}

void TevDbRecord::objectModified(const ZkDbDatabase* db, const ZkDbObject* obj) {
    if (db != db_ || db_->isInFirstOpen(obj)) return;
    dispatch(obj, kTevMsgModified);
}

void TevDbRecord::objectErased(const ZkDbDatabase* db, const ZkDbObject* obj, bool erased) {
    if (db != db_ || db_->isInFirstOpen(obj)) return;
    dispatch(obj, erased ? kTevMsgErased : kTevMsgUnerased);
}

void TevDbRecord::newObjectClosed(const ZkDbDatabase* db, const ZkDbObject* obj) {
    // There is no first-open test as in the other handlers, because this notice marks the end of
    // that open.
    if (db != db_ || !obj || obj->isErased()) return;
    dispatch(obj, kTevMsgAppended);
}

void TevDbRecord::goodbye(const ZkDbDatabase* db) {
    // The drawing goes away: the record stops listening; the manager drops it.
    if (db != db_) return;
    db_->removeReactor(this);
    // Clearing the pointer makes getObjectIds answer eNoDatabase and keeps the destructor away
    // from the drawing.
    db_ = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Manager

class TevDbManager::EventWatcher : public ZkRxEventReactor {
public:
    explicit EventWatcher(TevDbManager* manager) : manager_(manager) {}
    void databaseConstructed(ZkDbDatabase* db) override { manager_->addRecord(db); }
    void databaseToBeDestroyed(ZkDbDatabase* db) override { manager_->removeRecord(db); }
    void dwgFileOpened(ZkDbDatabase* db, const std::string&) override {
        // addRecord returns the existing record or makes one, so a drawing constructed before the
        // manager started still gets its record and state here.
        if (TevDbRecord* r = manager_->addRecord(db)) r->setOpenState(kTevDbOpened);
    }
    void dxfInComplete(ZkDbDatabase* db) override {
        if (TevDbRecord* r = manager_->addRecord(db)) r->setOpenState(kTevDbDxfIn);
    }

private:
    TevDbManager* manager_;
};

TevDbManager::TevDbManager() : watcher_(std::make_unique<EventWatcher>(this)) {
    zkrxEvent()->addReactor(watcher_.get());
}

TevDbManager::~TevDbManager() {
    // The host must let go of the watcher before the members are destroyed, or it would keep a
    // pointer to a dead reactor.
    zkrxEvent()->removeReactor(watcher_.get());
}

TevDbRecord* TevDbManager::findRecord(const ZkDbDatabase* db) const {
    auto it = records_.find(db);
    return it == records_.end() ? nullptr : it->second.get();
}

TevDbRecord* TevDbManager::addRecord(ZkDbDatabase* db) {
    // Tested before the map is indexed, since indexing would leave an entry under the null key.
    if (!db) return nullptr;
    auto& slot = records_[db];
    if (!slot) slot = std::make_unique<TevDbRecord>(db);
    return slot.get();
}

Zkad::ErrorStatus TevDbManager::removeRecord(const ZkDbDatabase* db) {
    auto it = records_.find(db);
    if (it == records_.end()) return Zkad::eKeyNotFound;
    // Taken out of the map first, so that nothing finds the record while it goes.
    std::unique_ptr<TevDbRecord> record = std::move(it->second);
    records_.erase(it);
    return Zkad::eOk;
}

void TevDbManager::removeReceiverEverywhere(TevMsgObject* receiver) {
    // Records that do not know the receiver answer eKeyNotFound, which is of no interest here.
    for (auto& r : records_)
        r.second->removeReceiver(receiver);
}

namespace {
TevDbManager* gManager = nullptr;
}

TevDbManager* tevDbManager() {
    if (!gManager) gManager = new TevDbManager;
    return gManager;
}

TevDbManager* tevDbManagerIfStarted() {
    return gManager;
}

TevDbRecord* tevDbRecordOf(const ZkDbDatabase* db) {
    // Asking for a record does not start the manager, so a mere query never registers a watcher
    // with the host.
    return gManager ? gManager->findRecord(db) : nullptr;
}
