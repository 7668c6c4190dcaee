#pragma once

#include "tevbase/classrecord.h"
#include "tevbase/msgobject.h"
#include "tevbase/objectpath.h"
#include "tevbase/pathset.h"
#include "zk/db/database.h"

#include <map>
#include <memory>
#include <set>
#include <vector>

class TevSpatialIndex;
class TevbRgGraphManager;
class TevbRgMsgGraph;

// The events of block references the message object queues: the strongest per reference.
enum TevbRgEvent : int {
    kTevbRgModified = 0,
    kTevbRgUnerased = 1,
    kTevbRgAppended = 2,
    kTevbRgErased = 3,
};

// Any other object appended to the reactor's drawing is repaired, once complete (outside the
// object's first open, or when that first open closes), by the member kind of its class
// (TevbMemberKind::repairAppended).

// What the reactor does with any other object of its drawing once a write open that changed it
// has closed (not while undoing): the folders that need it add a notice (the engineering spaces
// tell the objects that refer to them, dictionary records the collection definitions holding
// them). Each notice runs once per change, in the order added; adding one twice keeps one.
using TevbModifiedObjectNotice = void (*)(const ZkDbObject* obj);
void tevbAddModifiedObjectNotice(TevbModifiedObjectNotice notice);
void tevbRemoveModifiedObjectNotice(TevbModifiedObjectNotice notice);

// The notices run for every drawing that may hold members, whether or not its graph data has
// been made: a drawing never made working, or read without the host's open events, has none,
// yet its joined members must follow each other all the same. The drawing is heard from the
// first call to its end (each call after the first changes nothing); the module makes the call
// as a drawing is made and whenever it first looks at one.
void tevbHearModifiedObjects(ZkDbDatabase* db);
// Every drawing stops being heard (the module is unloaded).
void tevbStopHearingModifiedObjects();

// Listens to the drawing's database notices and queues the changes of block references with
// the drawing's message object: members shown inside blocks are indexed by their nested paths,
// which a changed reference changes.
class TevbRgGraphDatabaseReactor : public ZkDbDatabaseReactor {
    TEV_RX_DECLARE_MEMBERS(TevbRgGraphDatabaseReactor);

public:
    explicit TevbRgGraphDatabaseReactor(ZkDbDatabase* db);
    ~TevbRgGraphDatabaseReactor() override;
    TevbRgGraphDatabaseReactor(const TevbRgGraphDatabaseReactor&) = delete;
    TevbRgGraphDatabaseReactor& operator=(const TevbRgGraphDatabaseReactor&) = delete;

    ZkDbDatabase* database() const { return db_; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    void objectAppended(const ZkDbDatabase* db, const ZkDbObject* obj) override;
    void objectModified(const ZkDbDatabase* db, const ZkDbObject* obj) override;
    void newObjectClosed(const ZkDbDatabase* db, const ZkDbObject* obj) override;
    void objectErased(const ZkDbDatabase* db, const ZkDbObject* obj, bool erased) override;
    void goodbye(const ZkDbDatabase* db) override;
    // Before the first change of a drawing whose member registration was put off, the members
    // are registered (TevbGraphDrawingData::deferRegistration), so that the change is met by
    // the graph and the indexes as after a plain open.
    void aboutToChange(const ZkDbDatabase* db) override;

private:
    TevbRgMsgGraph* messageObject() const;
    void queue(const ZkDbObject* obj, int code);

    ZkDbDatabase* db_;
    bool enabled_ = true;
};

// Receives the base library's notices about the member classes and keeps the graph and the
// two member indexes current at once (while graph tracking is on). It also keeps the queue of
// block-reference events and the nested member paths each block reference shows.
class TevbRgMsgGraph : public TevMsgObject {
    TEV_RX_DECLARE_MEMBERS(TevbRgMsgGraph);

public:
    TevbRgMsgGraph(TevbRgGraphManager* manager, TevSpatialIndex* memberIndex,
                   TevSpatialIndex* foreignMemberIndex);
    ~TevbRgMsgGraph() override;

    void onMessage(ZkDbObject* obj, int code) override;
    virtual Zkad::ErrorStatus subscribeClasses(const std::vector<ZkRxClass*>& classes);
    // Subscribes to the member classes, the drawing-settings class and the foreign member
    // class at the drawing's record.
    virtual Zkad::ErrorStatus start();
    virtual Zkad::ErrorStatus unsubscribeClasses(const std::vector<ZkRxClass*>& classes);
    // Unsubscribes again and leaves the record; the removal's status (0 without a record).
    virtual Zkad::ErrorStatus stop();

    TevbRgGraphManager* getGraphManager() const { return manager_; }
    Zkad::ErrorStatus setGraphManager(TevbRgGraphManager* manager);
    TevSpatialIndex* getMemberIndex() const { return memberIndex_; }
    Zkad::ErrorStatus setMemberIndex(TevSpatialIndex* index);
    TevSpatialIndex* getForeignMemberIndex() const { return foreignMemberIndex_; }
    bool getGraphTracking() const { return tracking_; }
    Zkad::ErrorStatus setGraphTracking(bool on);
    void setHandOffSuppressed(bool value) { handOffSuppressed_ = value; }
    bool isRegistered() const { return registered_; }
    int unitCode() const { return unitCode_; }

    // The notice flags the frame sets before it asks for processing; finishEvents clears them.
    void setFirstNoticeFlag(bool v) { noticeFlags_[0] = v; }
    void setSecondNoticeFlag(bool v) { noticeFlags_[1] = v; }
    void setThirdNoticeFlag(bool v) { noticeFlags_[2] = v; }
    void setFourthNoticeFlag(bool v) { noticeFlags_[3] = v; }
    bool noticeFlag(int i) const { return i >= 0 && i < 4 && noticeFlags_[i]; }
    void setNestedUpdate(bool v) { nestedUpdate_ = v; }
    bool isNestedUpdate() const { return nestedUpdate_; }
    bool isMarkedState() const { return markedState_; }

    // One entry per id holding the strongest event: an erase outweighs an append, which
    // outweighs an un-erase, which outweighs a modification; of an append and an un-erase the
    // later one stays, and an un-erase after an erase leaves the reference un-erased.
    void queueEvent(const ZkDbObjectId& id, int code);
    // The queued event of the id; -1 when none.
    int queuedEvent(const ZkDbObjectId& id) const;
    size_t queuedEventCount() const { return queue_.size(); }
    // Brings the member indexes up to date with the queued events and appends the ids the
    // caller must look at (appended references, un-erased ones whose members were never indexed
    // under them, and modified ones not seen before).
    void processNestedEvents(std::vector<ZkDbObjectId>& ids);
    // Settles paths recorded while the drawing was marked, takes the paths of queued erases no
    // processing took up out of the indexes, clears the flags and the queue.
    void finishEvents();
    // The events no processing took up that still need one: every kind but an erase (whose paths
    // finishEvents takes out) and an append whose reference a registration walk has placed; after
    // a walk of the whole drawing (wholeDrawingWalked), un-erases only.
    std::vector<std::pair<ZkDbObjectId, int>>
    eventsLeftForProcessing(bool wholeDrawingWalked) const;

    void recordNestedPath(const TevObjectPath& path, const ZkDbObjectId& reference);
    bool isNestedReference(const ZkDbObjectId& id) const;
    // The paths recorded under a reference; null when none.
    const TevObjectPathSet* nestedPaths(const ZkDbObjectId& id) const;
    void removeNestedPaths(const ZkDbObjectId& id);
    // Ends the paths recorded under the reference: its set is removed, and each of its paths is
    // taken from the set of every other reference it passes through (a set left empty goes), so
    // that no reference keeps a path through a drawing about to go.
    // The outermost references of the paths ended are kept to be walked again (those that keep
    // other paths are known, and a registration would pass them by).
    void endNestedPaths(const ZkDbObjectId& id);
    // The drawing a reference shows goes: the paths recorded under it leave the indexes and end.
    // With queueErase, its erase is queued as taken up; no other queued event is processed.
    void releaseReference(const ZkDbObjectId& id, bool queueErase);
    // The references some of whose paths ended with a drawing that went, for the next
    // registration walk to look at again, and emptied.
    std::vector<ZkDbObjectId> takeReferencesToRevisit();
    bool hasReferencesToRevisit() const { return !revisit_.empty(); }
    void clearNestedPaths();
    const TevObjectPathSet& pendingPaths() const { return pendingPaths_; }

private:
    std::vector<ZkRxClass*> subscribedClasses() const;
    ZkDbDatabase* database() const;
    void unitCheck(ZkDbObject* obj);
    void reindexNestedPaths(const TevObjectPathSet& set, bool adding, bool planCache);
    void takeOutPendingErases();
    void appendedMember(ZkDbObject* obj);
    void appendedForeign(ZkDbObject* obj);

    TevbRgGraphManager* manager_;
    TevSpatialIndex* memberIndex_;
    TevSpatialIndex* foreignMemberIndex_;
    bool registered_ = false;
    bool tracking_ = false;
    bool handOffSuppressed_ = false;
    int unitCode_ = 31;
    bool noticeFlags_[4] = {false, false, false, false};
    // A queued event, and whether a processing has taken it up since it was queued (or
    // changed).
    struct QueuedEvent {
        int code;
        bool takenUp;
    };
    std::map<ZkDbObjectId, QueuedEvent> queue_;
    std::map<ZkDbObjectId, std::unique_ptr<TevObjectPathSet>> nested_;
    TevObjectPathSet pendingPaths_;
    std::set<ZkDbObjectId> revisit_;
    bool markedState_ = false;
    bool nestedUpdate_ = false;
};
