#pragma once

#include "zk/db/database.h"
#include "zk/db/objectidhash.h"
#include "zk/errorstatus.h"

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

class TevMsgObject;
class ZkRxClass;

// How a drawing came to be open, as the base library records it.
enum TevDbOpenState : int {
    kTevDbCreated = 0, // made in the session (a new drawing, or one a file is still read into)
    kTevDbDxfIn = 2,   // read from DXF
    kTevDbOpened = 4,  // read from a drawing file and open
};

// The base library's record of one drawing: how the drawing was opened, its state byte, the
// query of its objects by class, and the dispatch of object notices to message objects that
// subscribed by class.
//
// Dispatch: the record is a reactor on its drawing and turns the drawing's notices into
// message codes for every receiver subscribed to a class the object is a kind of, in the
// order the receivers first subscribed, once per receiver. A new object is announced once its
// first open closes (code 5), so receivers always meet complete objects; the notices of that
// first open itself (modified, erased) are not passed on, and an object erased before it
// closed is not announced at all.
class TevDbRecord : public ZkDbDatabaseReactor {
public:
    explicit TevDbRecord(ZkDbDatabase* db);
    ~TevDbRecord() override;
    TevDbRecord(const TevDbRecord&) = delete;
    TevDbRecord& operator=(const TevDbRecord&) = delete;

    ZkDbDatabase* database() const { return db_; }

    int openState() const { return openState_; }
    void setOpenState(int state) { openState_ = state; }
    // The first open-state query: the drawing was read from a drawing file.
    bool isOpenedFromFile() const { return openState_ == kTevDbOpened; }
    // The second open-state query: the drawing was read from DXF.
    bool isDxfIn() const { return openState_ == kTevDbDxfIn; }

    // The state byte: non-zero while the base library runs an operation that copies objects
    // into the drawing (the drawing is "marked").
    uint8_t stateByte() const { return stateByte_; }
    void setStateByte(uint8_t value) { stateByte_ = value; }
    bool isMarked() const { return stateByte_ != 0; }

    // Appends the ids of the drawing's objects that are of cls or a class derived from it, in
    // handle order, erased ones left out. 15 for a null class. The objects are sorted by class
    // once, at the first question, and again only when objects were added or taken out since
    // (an object keeps its class; erased marks are looked at each time): an open asks this of
    // a dozen classes.
    Zkad::ErrorStatus getObjectIds(const ZkRxClass* cls, std::vector<ZkDbObjectId>& ids) const;

    // 15 for a null receiver or class; 23 when the receiver has that class already.
    Zkad::ErrorStatus subscribe(TevMsgObject* receiver, ZkRxClass* cls);
    // 22 when the receiver does not have that class. The receiver stays known (with no
    // classes it hears nothing) until it is removed.
    Zkad::ErrorStatus unsubscribe(TevMsgObject* receiver, ZkRxClass* cls);
    // Forgets the receiver, its classes and the ids handed to it; 22 when it is not known.
    Zkad::ErrorStatus removeReceiver(TevMsgObject* receiver);
    bool hasReceiver(const TevMsgObject* receiver) const;
    // The receiver's classes in the order it subscribed them.
    std::vector<ZkRxClass*> subscriptions(const TevMsgObject* receiver) const;

    // Subscriptions by id: the receiver hears about that one object whatever its class (once
    // per notice, also when a class of it is subscribed too). 15 for a null receiver, 16 for a
    // null id, 23 when the receiver has the id already; unsubscribing an id it lacks: 22.
    Zkad::ErrorStatus subscribeId(TevMsgObject* receiver, const ZkDbObjectId& id);
    Zkad::ErrorStatus unsubscribeId(TevMsgObject* receiver, const ZkDbObjectId& id);
    bool isSubscribedToId(const TevMsgObject* receiver, const ZkDbObjectId& id) const;
    // The change notice of an object open for write (tevNotifyChanged): code 3 to every
    // receiver that listens to it, at once.
    void notifyChanged(const ZkDbObject* obj);

    // The hand-off: a receiver gives back the id of an appended object it has taken in. The
    // record keeps the ids per receiver, in order and each once, until they are taken. 16 for
    // a null id, 15 for a null receiver.
    Zkad::ErrorStatus handOff(const ZkDbObjectId& id, TevMsgObject* receiver);
    std::vector<ZkDbObjectId> handedOffIds(const TevMsgObject* receiver) const;
    // The receiver's handed-off ids, which the record then forgets (an id handed off again
    // later is kept again).
    std::vector<ZkDbObjectId> takeHandedOffIds(const TevMsgObject* receiver);

    // The object the record designates while an undo restores one: the one the undo holds
    // open for write (other opens of it answer 84). Null when no undo runs.
    ZkDbObject* designatedObject() const { return db_ ? db_->objectBeingUndone() : nullptr; }

    void objectModified(const ZkDbDatabase* db, const ZkDbObject* obj) override;
    void objectErased(const ZkDbDatabase* db, const ZkDbObject* obj, bool erased) override;
    void newObjectClosed(const ZkDbDatabase* db, const ZkDbObject* obj) override;
    void goodbye(const ZkDbDatabase* db) override;

private:
    // Ids handed off, in order and each once. Appended objects come in rising handle order,
    // so while the ids rise a binary search finds them; once one comes out of order a hash
    // set takes over.
    class HandedOff {
    public:
        void add(const ZkDbObjectId& id);
        const std::vector<ZkDbObjectId>& ids() const { return ids_; }
        std::vector<ZkDbObjectId> take();

    private:
        std::vector<ZkDbObjectId> ids_;
        bool rising_ = true;
        std::unordered_set<ZkDbObjectId> index_; // used once the ids stop rising
    };
    struct Receiver {
        TevMsgObject* receiver;
        std::vector<ZkRxClass*> classes;
        HandedOff handedOff;
        std::unordered_set<ZkDbObjectId> ids; // subscriptions by id
    };
    Receiver* find(const TevMsgObject* receiver);
    const Receiver* find(const TevMsgObject* receiver) const;
    void dispatch(const ZkDbObject* obj, int code);

    // The drawing's objects by class, in handle order, and the object count and next handle
    // they were taken at.
    struct Census {
        bool taken = false;
        size_t objects = 0;
        uint64_t nextHandle = 0;
        std::map<const ZkRxClass*, std::vector<ZkDbObjectId>> byClass;
    };
    const Census& census() const;

    ZkDbDatabase* db_;
    mutable Census census_;
    int openState_ = kTevDbCreated;
    uint8_t stateByte_ = 0;
    std::vector<Receiver> receivers_;
};

// The base library's database manager: one record per drawing it knows. Once started it
// watches the host's drawing events: a drawing that is constructed gets a record, one whose
// file was read becomes "opened" (4), one read from DXF "DXF in" (2), and a drawing that goes
// away loses its record.
class TevDbManager {
public:
    TevDbManager();
    ~TevDbManager();
    TevDbManager(const TevDbManager&) = delete;
    TevDbManager& operator=(const TevDbManager&) = delete;

    // The drawing's record; null when the manager has none.
    TevDbRecord* findRecord(const ZkDbDatabase* db) const;
    // The drawing's record, made when missing; null for a null drawing.
    TevDbRecord* addRecord(ZkDbDatabase* db);
    // 22 when the drawing has no record.
    Zkad::ErrorStatus removeRecord(const ZkDbDatabase* db);
    size_t recordCount() const { return records_.size(); }
    // Removes a receiver from every record (a message object that goes away).
    void removeReceiverEverywhere(TevMsgObject* receiver);

private:
    class EventWatcher;
    std::map<const ZkDbDatabase*, std::unique_ptr<TevDbRecord>> records_;
    std::unique_ptr<EventWatcher> watcher_;
};

// The manager, started on first use. Start it before drawings are made, so that each gets
// its record when it is constructed.
TevDbManager* tevDbManager();
// The manager when it has been started; null otherwise.
TevDbManager* tevDbManagerIfStarted();
// The drawing's record; null without a started manager or record.
TevDbRecord* tevDbRecordOf(const ZkDbDatabase* db);
