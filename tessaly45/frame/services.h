#pragma once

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
class TevSpatialIndex;
class TevbRgGraphDatabaseReactor;
class TevbRgGraphManager;
class TevbRgMsgGraph;
class TessalyEventReactor;
class TevbAppEditorServices;
class ZkDbDatabase;

// What Tessaly45 keeps about one open drawing without storing it in the drawing.
class TevbDatabaseDataTessaly : public TevDatabaseData {
    TEV_RX_DECLARE_MEMBERS(TevbDatabaseDataTessaly);

public:
    static ZkRxObject* create();
    TevbDatabaseDataTessaly();
    ~TevbDatabaseDataTessaly() override;
    // Makes the drawing's graph manager, the two member indexes, the message object and the
    // database reactor, and starts the message object (its status).
    Zkad::ErrorStatus initialize() override;

    TevbRgGraphManager* graphManager() const { return graphManager_.get(); }
    TevSpatialIndex* getMemberIndex() const { return memberIndex_.get(); }
    TevSpatialIndex* getForeignMemberIndex() const { return foreignMemberIndex_.get(); }
    TevbRgGraphDatabaseReactor* getDatabaseReactor() const { return databaseReactor_.get(); }
    TevbRgMsgGraph* getMessageObject() const { return messageObject_.get(); }

    ZkDbObjectId settingsId() const { return settingsId_; }
    // Keeps the id when it belongs to this data's drawing (0); 35 otherwise, keeping the old id.
    Zkad::ErrorStatus setSettingsId(const ZkDbObjectId& id);

    int pendingObjectCount() const { return static_cast<int>(pendingObjects.size()); }
    void clearPendingSets();

    bool openProcessed = false;
    bool dxfInProcessed = false;
    bool updatesOutstanding = false;
    bool extraFlag = false;
    int currentVersion = 45;
    int storedVersion = 45;
    std::vector<TevObjectPath> pendingPaths;
    std::vector<TevObjectPath> pendingObjects;
    std::string fileName;

private:
    ZkDbObjectId settingsId_;
    std::unique_ptr<TevbRgMsgGraph> messageObject_;
    std::unique_ptr<TevbRgGraphManager> graphManager_;
    std::unique_ptr<TevSpatialIndex> memberIndex_;
    std::unique_ptr<TevSpatialIndex> foreignMemberIndex_;
    std::unique_ptr<TevbRgGraphDatabaseReactor> databaseReactor_;
};

// The module's one service object, shared with the plumbing module through the host's
// "ServiceDictionary": thirteen mode flags that the display and update code reads, the link to
// each drawing's data, and the pending member updates of the current drawing.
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

    ZkDbDatabase* currentDatabase() const { return currentDatabase_; }
    void setCurrentDatabase(ZkDbDatabase* db);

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

    bool isVisitingDependents() const { return visitingDependents_; }
    void setVisitingDependents(bool v) { visitingDependents_ = v; }
    bool isDrawModeOverride() const { return drawModeOverride_; }
    void setDrawModeOverride(bool v) { drawModeOverride_ = v; }
    bool isSpareFlagA() const { return spareFlagA_; }
    void setSpareFlagA(bool v) { spareFlagA_ = v; }
    bool isSpareFlagB() const { return spareFlagB_; }
    void setSpareFlagB(bool v) { spareFlagB_ = v; }
    bool isDeferringUpdates() const { return deferringUpdates_; }
    bool isPlanCacheResetSuppressed() const { return planCacheResetSuppressed_; }
    void setPlanCacheResetSuppressed(bool v) { planCacheResetSuppressed_ = v; }
    bool isWorkingDrawingOnly() const { return workingDrawingOnly_; }
    void setWorkingDrawingOnly(bool v) { workingDrawingOnly_ = v; }
    bool isPendingObjectsSuppressed() const { return pendingObjectsSuppressed_; }
    void setPendingObjectsSuppressed(bool v) { pendingObjectsSuppressed_ = v; }
    bool isOpeningDrawing() const { return openingDrawing_; }
    void setOpeningDrawing(bool v) { openingDrawing_ = v; }
    bool isPlanCacheInUse() const { return planCacheInUse_; }
    void setPlanCacheInUse(bool v) { planCacheInUse_ = v; }
    bool isCopyOperationActive() const { return copyOperationActive_; }
    void setCopyOperationActive(bool v) { copyOperationActive_ = v; }
    bool isHaloedCacheMode() const { return haloedCacheMode_; }
    void setHaloedCacheMode(bool v) { haloedCacheMode_ = v; }

private:
    explicit TessalyServices(TevAppZor* app);
    void applyPendingObjects(TevbDatabaseDataTessaly* data);
    void applyPendingPaths(TevbDatabaseDataTessaly* data, bool regenerate);

    const void* moduleKey_ = nullptr;
    TevDatabaseDataMap* databaseDataMap_ = nullptr;
    std::unique_ptr<TessalyEventReactor> eventReactor_;
    std::unique_ptr<TevbAppEditorServices> defaultEditorServices_;
    TevbAppEditorServices* registeredEditorServices_ = nullptr;
    bool visitingDependents_ = false;
    bool drawModeOverride_ = false;
    bool spareFlagA_ = false;
    bool spareFlagB_ = false;
    bool deferringUpdates_ = false;
    bool planCacheResetSuppressed_ = false;
    bool workingDrawingOnly_ = false;
    bool pendingObjectsSuppressed_ = false;
    bool idleFlag_ = false;
    bool openingDrawing_ = false;
    bool planCacheInUse_ = false;
    bool copyOperationActive_ = false;
    bool haloedCacheMode_ = false;
    ZkDbDatabase* currentDatabase_ = nullptr;

    friend class TevbAppEditorServices;
};

// The services' tolerance by the drawing's unit code: 24 gives 0.1, 23 gives 0.01, 2 gives
// 0.001, 30 gives 1/12, any other code (31 when the drawing has no setup) 1.0; 1.0 for no
// drawing.
double tevbUnitToleranceFactor(ZkDbDatabase* db);
