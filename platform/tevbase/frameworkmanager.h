#pragma once

#include "zk/db/objectid.h"
#include "zk/errorstatus.h"
#include "zk/ge/vector.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class ZkDbCurve;
class ZkDbDatabase;
class ZkDbEntity;
class ZkDbObject;
class ZkRxClass;
class TevDatabaseIndex;
class TevProfileLoop;

// The object framework's manager: what one interactive operation shares with the objects it
// edits. It keeps
//   - the transform set: the objects one operation transforms together, with the lists the
//     anchors fill and read while it lasts, and the operation's modes;
//   - the id mapping of a copy (an original's id to its copy's);
//   - the transform records: per drawing, two id lists of objects counted as transformed;
//   - the per-drawing index of anchors and objects, which also drives the anchors: a reference
//     that closes modified has its anchored entities placed again;
//   - the name of the running command ("OFFSET", "BREAK", ...), which the curve edits read;
//   - the editing mode of the running operation, which decides what grips an object offers.

// The objects of one group transformation in one drawing.
class TevTransformSet {
public:
    // The two operation modes in which anchors do not place their entities.
    enum Mode { kDragging = 1, kPreviewing = 2 };

    explicit TevTransformSet(ZkDbDatabase* db) : db_(db) {}

    bool isActive(const ZkDbDatabase* db) const { return active_ && db == db_; }
    void setActive(bool active) { active_ = active; }
    // The ids being transformed, appended to ids (none for another drawing).
    void collectIds(std::vector<ZkDbObjectId>& ids, const ZkDbDatabase* db) const;
    void addId(const ZkDbObjectId& id) { ids_.push_back(id); }
    bool hasMode(Mode mode) const { return (modes_ & mode) != 0; }
    void setMode(Mode mode, bool on) { modes_ = on ? (modes_ | mode) : (modes_ & ~mode); }

    // The lists exist only once the operation asks for them (`keepLists`): the entities whose
    // anchors were asked to re-derive, the references the operation moves, and the entities
    // moved without their reference. Null for another drawing or before keepLists.
    void keepLists() { listsKept_ = true; }
    std::vector<ZkDbObjectId>* getRequestedIds(const ZkDbDatabase* db);
    std::vector<ZkDbObjectId>* getMovingReferenceIds(const ZkDbDatabase* db);
    std::vector<ZkDbObjectId>* getDeferredIds(const ZkDbDatabase* db);

private:
    ZkDbDatabase* db_;
    bool active_ = true;
    unsigned modes_ = 0;
    bool listsKept_ = false;
    std::vector<ZkDbObjectId> ids_;
    std::vector<ZkDbObjectId> requested_;
    std::vector<ZkDbObjectId> moving_;
    std::vector<ZkDbObjectId> deferred_;
};

// Two lists of ids counted as transformed in one drawing.
struct TevTransformRecord {
    std::vector<ZkDbObjectId> first;
    std::vector<ZkDbObjectId> second;
    bool contains(const ZkDbObjectId& id) const;
};

class TevFrameworkManager {
public:
    TevFrameworkManager();
    ~TevFrameworkManager();
    TevFrameworkManager(const TevFrameworkManager&) = delete;
    TevFrameworkManager& operator=(const TevFrameworkManager&) = delete;

    // The transform set of the operation under way; null when none.
    TevTransformSet* getTransformSet() const { return transformSet_.get(); }
    // Starts a group transformation in db (replacing one under way); ends it.
    TevTransformSet* beginTransformSet(ZkDbDatabase* db);
    void endTransformSet() { transformSet_.reset(); }

    // The copy of id under the current mapping; the null id when id is not mapped.
    ZkDbObjectId mapId(const ZkDbObjectId& id) const;
    void addIdMapping(const ZkDbObjectId& from, const ZkDbObjectId& to) { idMap_[from] = to; }
    void clearIdMapping() { idMap_.clear(); }

    // The record of db; null when it has none.
    TevTransformRecord* getTransformRecord(const ZkDbDatabase* db);
    TevTransformRecord* addTransformRecord(const ZkDbDatabase* db);
    void removeTransformRecord(const ZkDbDatabase* db) { records_.erase(db); }

    // The index of db, made (and set to follow the drawing) the first time it is asked for; null
    // for a null drawing.
    TevDatabaseIndex* getDatabaseIndex(ZkDbDatabase* db);
    // Forgets the index of a drawing that goes away.
    void dropDatabaseIndex(const ZkDbDatabase* db);

    // The running command's name, upper case; empty when none runs.
    const std::string& commandName() const { return commandName_; }
    void setCommandName(const std::string& name);

    // The editing mode of the running operation: 0 when none is set. While mode
    // kTevConnectorEditingMode holds, placed objects offer the points they connect at (each
    // with a short stub) as their grip and stretch points.
    int editingMode() const { return editingMode_; }
    bool isEditingMode(int mode) const { return editingMode_ == mode; }
    void setEditingMode(int mode) { editingMode_ = mode; }

private:
    std::unique_ptr<TevTransformSet> transformSet_;
    std::map<ZkDbObjectId, ZkDbObjectId> idMap_;
    std::map<const ZkDbDatabase*, TevTransformRecord> records_;
    std::map<const ZkDbDatabase*, std::unique_ptr<TevDatabaseIndex>> indexes_;
    std::string commandName_;
    int editingMode_ = 0;
};

constexpr int kTevConnectorEditingMode = 1;

// The process-wide manager.
TevFrameworkManager* tevFrameworkManager();

// A command running for the length of a scope: the manager names it, and names the one before
// it again at the end.
class TevCommandScope {
public:
    explicit TevCommandScope(const std::string& name);
    ~TevCommandScope();
    TevCommandScope(const TevCommandScope&) = delete;
    TevCommandScope& operator=(const TevCommandScope&) = delete;

private:
    std::string previous_;
};

// An editing mode set for the length of a scope; the one before it comes back at the end.
class TevEditingModeScope {
public:
    explicit TevEditingModeScope(int mode) : previous_(tevFrameworkManager()->editingMode()) {
        tevFrameworkManager()->setEditingMode(mode);
    }
    ~TevEditingModeScope() { tevFrameworkManager()->setEditingMode(previous_); }
    TevEditingModeScope(const TevEditingModeScope&) = delete;
    TevEditingModeScope& operator=(const TevEditingModeScope&) = delete;

private:
    int previous_;
};

// The index of one drawing. It answers from the drawing's objects as they stand, so it never
// goes stale; it follows the drawing as a database reactor, placing the entities anchored to an
// object that closed modified (not during undo, which restores the entities themselves).
class TevDatabaseIndex {
public:
    explicit TevDatabaseIndex(ZkDbDatabase* db);
    ~TevDatabaseIndex();
    TevDatabaseIndex(const TevDatabaseIndex&) = delete;
    TevDatabaseIndex& operator=(const TevDatabaseIndex&) = delete;

    ZkDbDatabase* database() const { return db_; }
    // The ids of every object of cls or a class derived from it, not erased, in handle order.
    Zkad::ErrorStatus getObjectsOfClass(const ZkRxClass* cls, std::vector<ZkDbObjectId>& ids) const;
    // The same among the objects that owner owns (the entities of a block), answered in time
    // proportional to their number.
    Zkad::ErrorStatus getObjectsOfClass(const ZkRxClass* cls, const ZkDbObjectId& owner,
                                        std::vector<ZkDbObjectId>& ids) const;
    // The entities not erased whose anchors refer to id, in the order of their anchors' handles.
    Zkad::ErrorStatus getDependents(const ZkDbObjectId& id, std::vector<ZkDbObjectId>& ids) const;
    // The anchor an entity owns (the last one not erased); null for none.
    ZkDbObjectId anchorOf(const ZkDbObjectId& entity) const;
    // An anchor is about to leave the reference: the change is recorded.
    void noteReferenceChange(const ZkDbObjectId& oldReference);
    const std::vector<ZkDbObjectId>& referenceChanges() const { return referenceChanges_; }
    void noteAnchorAdded(const ZkDbObjectId& anchor) { anchorsAdded_.push_back(anchor); }

    // Places the entities anchored to the object again (each opened for write; those that
    // cannot be opened are left).
    void evaluateDependents(const ZkDbObjectId& id);

private:
    class Reactor;
    ZkDbDatabase* db_;
    std::unique_ptr<Reactor> reactor_;
    std::vector<ZkDbObjectId> referenceChanges_;
    std::vector<ZkDbObjectId> anchorsAdded_;
    std::vector<ZkDbObjectId> evaluating_;
};

// Helpers of the base library that the anchors and the curve edits share.

// The drawing's attachment registry: the entities anchored to the object, as the framework's
// index of the object's drawing lists them, appended to ids. The anchors are filed, so a
// reopened drawing answers as before saving. 0; 3 for a null object or one outside a drawing.
Zkad::ErrorStatus tevGetAnchoredEntities(const ZkDbObject* object, std::vector<ZkDbObjectId>& ids);

// The curve's parameter at a distance from its start; the curve's own status.
Zkad::ErrorStatus tevParamAtDist(const ZkDbCurve* curve, double dist, double& param);
// The points where the 2D line from start to end crosses the loop's boundary, in the order of
// the loop's curves; answers whether there were any.
bool tevIntersectLoop(const ZkGePoint2d& start, const ZkGePoint2d& end, const TevProfileLoop& loop,
                      std::vector<ZkGePoint2d>& points);
// Reports a failed open of id on the command line.
void tevReportOpenError(Zkad::ErrorStatus es, const ZkDbObjectId& id);
// Whether the entity's layer is unusable: option 1 counts a locked layer, option 2 also one that
// is off or frozen. An entity of no drawing or on a missing layer is usable.
bool tevIsLayerUnusable(const ZkDbEntity* entity, int option = 1);
// Whether the entity sits on a locked layer (87 is the status an edit answers then).
bool tevIsOnLockedLayer(const ZkDbEntity* entity);
