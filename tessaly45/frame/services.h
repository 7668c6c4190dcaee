#pragma once

#include "tessaly45/base/drawingdata.h"
#include "tessaly45/base/frameaccess.h"
#include "tessaly45/graph/graphdata.h"
#include "tevbase/classrecord.h"
#include "tevbase/databasedata.h"
#include "tevbase/objectpath.h"
#include "zk/db/objectid.h"
#include "zk/rx/service.h"

#include <memory>
#include <string>
#include <vector>

class TevAppZor;
class TevDatabaseDataMap;
class TessalyEventReactor;
class TevbAppEditorServices;
class ZkDbDatabase;

// What Tessaly45 keeps about one open drawing without storing it in the drawing: the frame's
// own state (the pending member updates and the drawing's open and DXF-in marks) here, each
// lower folder's state in its part. Initializing makes the settings' part and then the graph's;
// a family keeps its state in a part of its own, made on its first request.
class TevbDatabaseDataTessaly : public TevDatabaseData {
    TEV_RX_DECLARE_MEMBERS(TevbDatabaseDataTessaly);

public:
    TevbDatabaseDataTessaly();
    ~TevbDatabaseDataTessaly() override;
    // Makes the settings' part and the graph's part (the graph manager, the two member
    // indexes, the message object and the database reactor); the graph part's status.
    Zkad::ErrorStatus initialize() override;

    TevbSettingsDrawingData* settings() { return part<TevbSettingsDrawingData>(); }
    TevbGraphDrawingData* graph() const { return findPart<TevbGraphDrawingData>(); }

    // The graph part's objects; null before the part is made.
    TevbRgGraphManager* graphManager() const { return graph() ? graph()->graphManager() : nullptr; }
    TevSpatialIndex* getMemberIndex() const {
        return graph() ? graph()->getMemberIndex() : nullptr;
    }
    TevSpatialIndex* getForeignMemberIndex() const {
        return graph() ? graph()->getForeignMemberIndex() : nullptr;
    }
    TevbRgGraphDatabaseReactor* getDatabaseReactor() const {
        return graph() ? graph()->getDatabaseReactor() : nullptr;
    }
    TevbRgMsgGraph* getMessageObject() const {
        return graph() ? graph()->getMessageObject() : nullptr;
    }
    // For their flags alone, without running a registration put off
    // (TevbGraphDrawingData::graphManagerForFlags).
    TevbRgGraphManager* graphManagerForFlags() const {
        return graph() ? graph()->graphManagerForFlags() : nullptr;
    }
    TevbRgMsgGraph* messageObjectForFlags() const {
        return graph() ? graph()->messageObjectForFlags() : nullptr;
    }

    // The settings part's id.
    ZkDbObjectId settingsId() { return settings()->settingsId(); }
    Zkad::ErrorStatus setSettingsId(const ZkDbObjectId& id) {
        return settings()->setSettingsId(id);
    }

    int pendingObjectCount() const { return static_cast<int>(pendingObjects.size()); }
    void clearPendingSets();

    bool openProcessed = false;
    bool dxfInProcessed = false;
    bool updatesOutstanding = false;
    bool extraFlag = false;
    std::vector<TevObjectPath> pendingPaths;
    std::vector<TevObjectPath> pendingObjects;
    std::string fileName;
};

// The module's one service object, shared with the plumbing module through the host's
// "ServiceDictionary": twelve mode flags that the display and update code reads (kept in a
// base-level object that the lower folders reach through `tevbServiceState`), the link to each
// drawing's data, and the pending member updates of the current drawing.
class TessalyServices : public ZkRxService {
    TEV_RX_DECLARE_MEMBERS(TessalyServices);

public:
    // The singleton. Stops the process through the host's abort when it does not exist or was
    // shut down; should the abort return, the answer is null and callers do nothing.
    static TessalyServices* instance();
    // Creates the singleton on first call and registers it as "TessalyServices"; every call
    // adds one dependency. A missing service dictionary makes this a no-op.
    static Zkad::ErrorStatus createOrAddRef(TevAppZor* app);
    // Drops one dependency; the last one takes the singleton out of the dictionary and deletes
    // it, after which every access aborts.
    static void release(TevAppZor* app);

    ~TessalyServices() override;

    // The drawing's data, made on first request; null without a drawing or per-drawing data.
    TevbDatabaseDataTessaly* getDatabaseData(ZkDbDatabase* db) const;
    // The drawing's data when it exists already; null otherwise (nothing is made).
    TevbDatabaseDataTessaly* findDatabaseData(ZkDbDatabase* db) const;
    TevbAppEditorServices* editorServices();
    TessalyEventReactor* eventReactor() const { return eventReactor_.get(); }
    bool hasDatabaseDataMap() const { return databaseDataMap_ != nullptr; }

    ZkDbDatabase* currentDatabase() const { return state_.currentDatabase; }
    // A drawing that is being destroyed or was destroyed is not taken: the current drawing
    // becomes null instead.
    void setCurrentDatabase(ZkDbDatabase* db);
    // Forgets a drawing that is about to be destroyed (the event reactor calls it): it stops
    // being the current drawing, and the current drawing's pending updates and the queued
    // regenerations lose what lies in it (members of an external reference's drawing). Its own
    // data goes with the drawing, through the base library.
    void forgetDatabase(ZkDbDatabase* db);

    Zkad::ErrorStatus addPendingPaths(const std::vector<TevObjectPath>& paths);
    void addPendingObject(const TevObjectPath& path);
    bool hasPendingObjects() const;
    void clearPendingUpdates();
    void setDeferredUpdates(bool value, bool regenerate);
    // Registers a drawing's members (null: the working drawing) with the member indexes and
    // the connectivity graph: mode 0 every member, including those nested in block
    // references; mode 1 the members nested in block references not known yet; mode 2 those
    // of the block references whose queued events the message object processes.
    void processMemberUpdates(ZkDbDatabase* db, int mode);
    // Mode 0 put off, for a drawing opened to be read: what it sets in the services and the
    // message object is set now, and the members are placed in the indexes and the graph when
    // the graph part runs its put-off registration (TevbGraphDrawingData::deferRegistration),
    // as they would be placed now (under the graph manager's flags as they are now). The
    // working drawing is registered at once.
    void deferMemberRegistration(ZkDbDatabase* db);
    // Whether a registration (processMemberUpdates, deferMemberRegistration) is running: the
    // plan caches it updates query the member index, and such a query must not start another.
    bool isUpdatingMembers() const { return updatingMembers_; }

    bool isVisitingDependents() const { return state_.visitingDependents; }
    void setVisitingDependents(bool v) { state_.visitingDependents = v; }
    bool isDrawModeOverride() const { return state_.drawModeOverride; }
    void setDrawModeOverride(bool v) { state_.drawModeOverride = v; }
    bool isSpareFlagA() const { return state_.spareFlagA; }
    void setSpareFlagA(bool v) { state_.spareFlagA = v; }
    bool isSpareFlagB() const { return state_.spareFlagB; }
    void setSpareFlagB(bool v) { state_.spareFlagB = v; }
    bool isDeferringUpdates() const { return state_.deferringUpdates; }
    // The body-cache mode is the deferred-updates mode.
    bool isBodyCacheEnabled() const { return state_.deferringUpdates; }
    TevbServiceState& state() { return state_; }
    bool isPlanCacheResetSuppressed() const { return state_.planCacheResetSuppressed; }
    void setPlanCacheResetSuppressed(bool v) { state_.planCacheResetSuppressed = v; }
    bool isWorkingDrawingOnly() const { return state_.workingDrawingOnly; }
    void setWorkingDrawingOnly(bool v) { state_.workingDrawingOnly = v; }
    bool isPendingObjectsSuppressed() const { return state_.pendingObjectsSuppressed; }
    void setPendingObjectsSuppressed(bool v) { state_.pendingObjectsSuppressed = v; }
    bool isOpeningDrawing() const { return state_.openingDrawing; }
    void setOpeningDrawing(bool v) { state_.openingDrawing = v; }
    bool isPlanCacheInUse() const { return state_.planCacheInUse; }
    void setPlanCacheInUse(bool v) { state_.planCacheInUse = v; }
    // Haloed lines were drawn: the plan caches are in use from then on.
    void setHaloedLinesDrawn() { state_.planCacheInUse = true; }
    bool isCopyOperationActive() const { return state_.copyOperationActive; }
    void setCopyOperationActive(bool v) { state_.copyOperationActive = v; }
    bool isHaloedCacheMode() const { return state_.haloedCacheMode; }
    void setHaloedCacheMode(bool v) { state_.haloedCacheMode = v; }

private:
    explicit TessalyServices(TevAppZor* app);
    void updateMembers(ZkDbDatabase* db, int mode, bool defer);
    // The members (and foreign members, of class foreign) of the paths collected under the
    // entities looked at, placed in the indexes and the graph (mode as processMemberUpdates's;
    // working: the drawing is the working drawing; bulk: the members are connected in bulk
    // where the graph reconnects them from stored connections, as after an open).
    void placeMembers(ZkDbDatabase* db, const TevbGraphDrawingData& graph,
                      const std::vector<TevObjectPath>& paths, ZkRxClass* foreign, int mode,
                      bool working, bool bulk);
    void applyPendingObjects(TevbDatabaseDataTessaly* data);
    void applyPendingPaths(TevbDatabaseDataTessaly* data, bool regenerate);

    const void* moduleKey_ = nullptr;
    TevDatabaseDataMap* databaseDataMap_ = nullptr;
    std::unique_ptr<TessalyEventReactor> eventReactor_;
    std::unique_ptr<TevbAppEditorServices> defaultEditorServices_;
    TevbAppEditorServices* registeredEditorServices_ = nullptr;
    TevbServiceState state_;
    bool updatingMembers_ = false;

    friend class TevbAppEditorServices;
};

// Installs the frame's answers to the lower folders' questions (the drawing's data, the
// services' modes, the editor's notices, the application) through the services; the library
// load calls it before anything else runs.
void tessalyInstallFrameAccess();
// Takes back what the install gave the host runtime (the module unloads).
void tessalyRemoveFrameAccess();
